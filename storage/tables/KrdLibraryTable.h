// KrdLibraryTable: the user's library, one record per book (the library kind "library").
//
// Layout (numbers are raw big-endian bytes in character fields):
//   ID C4 (the book's identifier), NAME C200 (title), BOOKSTAT C1, NEWSTAT C1, BOOKPATH C30
//   (the book's folder name), BOOKTYPE C1, BOOKCHANGE C1, DOTYPE C1, TEMPNAME C20 (template
//   name), TBLTYPE C1, ISBN C30
// Tags, all unique (a record whose key is in the tag already is stored but left out of it):
// "ID" on ID, "ISBN" on ISBN, "NAME" on UPPER(NAME). The table is created with keys compared
// as bytes, so a seek on "NAME" gives the name in upper case.
//
// The text dump has the header "ID      ", "BS", "NS", "BType", "BChange", "DO", "TB",
// "PATH    ", "TEMPLATE", "ISBN", "NAME", each followed by a tab, then an empty line. A row
// holds the ID as ten zero-padded digits, the byte fields as two lower-case hexadecimal
// digits ("absent" for BOOKTYPE and BOOKCHANGE in older files that lack them) and the texts
// as stored. The library table has no import of dump rows.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdLibraryTable : public KrdQLTable {
public:
    KrdLibraryTable() = default;
    ~KrdLibraryTable() override = default;

    // Creates the table at the attached path (its files replaced), leaving it open; true when
    // the create succeeded.
    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};
