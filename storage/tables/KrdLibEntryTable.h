// KrdLibEntryTable: the library-entry table of a book being compiled (the kind "libentry" of
// a book folder): the one record that the book contributes to the library.
//
// Layout: NAME M10 (the book's name), TEMPNAME C20 (template name), ISBN C30, BOOKTYPE C1,
// BOOKCHANGE C1 (byte fields as in the library table). No index tags.
//
// Its import takes no text file: ImportText appends the one record filled from the book
// source's metadata (the source), which the owner sets after attaching the table and before
// the import, and keeps owning.
//
// The text dump has the header "QuilloraID", "BType", "BChange", "TEMPLATE", "NAME", each
// followed by a tab, then an empty line; a row holds the ISBN, the two bytes as two
// lower-case hexadecimal digits (three blanks for a field older files lack), the template
// name and the name.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdMetaDataSource;

class KrdLibEntryTable : public KrdQLTable {
public:
    KrdLibEntryTable() = default;
    ~KrdLibEntryTable() override;

    // Creates the table at the attached path (its files replaced), leaving it open; true when
    // the create succeeded.
    bool CreateTable() override;
    // The ImportText of this table: lets the source load its files, then appends one record
    // filled by ReadImportRecord. False, appending nothing, when the table is not open or no
    // source is set, or a value cannot be stored; false also when the append fails.
    bool ImportRecord();
    bool ImportText() override { return ImportRecord(); }
    // The ReadImportRecord of this table: NAME, TEMPNAME, ISBN and BOOKTYPE from the source;
    // BOOKCHANGE stays blank. False when a value cannot be stored (the table keeps the cause).
    bool ReadSourceRecord();
    bool ReadImportRecord() override { return ReadSourceRecord(); }
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;

    // The book source's metadata (not owned; null for none).
    void SetSource(KrdMetaDataSource* in_pSource) { m_pSource = in_pSource; }
    KrdMetaDataSource* GetSource() const { return m_pSource; }

private:
    KrdMetaDataSource* m_pSource = nullptr;
};
