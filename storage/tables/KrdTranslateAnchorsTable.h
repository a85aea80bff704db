// KrdTranslateAnchorsTable: the anchors of an Open eBook package being imported, with the file
// that holds each and the name under which the compiled book knows its target, so that the
// import can rewrite each reference.
//
// Layout: AnchorName C80, FileName C80, QlName C80 (texts as given; longer ones cut to 80).
// Tags (none unique): "Anchor" on AnchorName, "AnchorFile" on AnchorName + FileName.
// Lookups compare whole field values exactly (the sought texts are padded to the field width),
// so a name never matches a longer one that begins with it; of several records with one key
// the first live one in tag order answers.
//
// Text dump: the header "Anchor", "FileName", "QL Name", each followed by a tab, then a line
// end and an empty line; each record gives the three texts without trailing blanks, separated
// by tabs. The table has no import of dump rows.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdTranslateAnchorsTable : public KrdQLTable {
public:
    KrdTranslateAnchorsTable() = default;
    ~KrdTranslateAnchorsTable() override = default;

    // Adds the fields and tags and creates the table (shareable; its files replaced), leaving
    // it open. True when the create succeeded.
    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;

    // Appends a record of the three texts; false when the anchor name is empty (nothing is
    // appended) or the append fails.
    bool AddAnchor(const wstring& in_AnchorName, const wstring& in_FileName,
                   const wstring& in_QlName);
    // The QL name of the first record whose anchor name (and file name) equal the given ones;
    // false, with io_QlName empty, when there is none.
    bool FindByAnchor(const wstring& in_AnchorName, wstring& io_QlName);
    bool FindByAnchorAndFile(const wstring& in_AnchorName, const wstring& in_FileName,
                             wstring& io_QlName);
};
