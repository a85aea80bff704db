// KrdQxbSizesTable: the book-size table of the library (the library kind "QXBsizes"): named
// 32-bit sizes, each tied to a purchase record.
//
// Layout (numbers are raw big-endian bytes in character fields):
//   NAME C40 (the name a size is recorded under), SIZEVAL C4 (the size), RIGHTSID C4 (the
//   identifier of the purchase record the size belongs to)
// Tags: "NAME" on UPPER(NAME), not unique; "ID" on RIGHTSID, unique (a record whose key is in
// the tag already is stored but left out of it). The table is created with the general
// collation, so a seek on "NAME" finds a name given in any letter case.
//
// The text dump has the header "Name", "Size", "ID" separated by tabs, then an empty line; a
// row holds the name, the size and the identifier, the numbers as ten zero-padded digits.
// The book-size table has no import of dump rows.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdQxbSizesTable : public KrdQLTable {
public:
    KrdQxbSizesTable() = default;
    ~KrdQxbSizesTable() override = default;

    // Creates the table at the attached path (its files replaced), leaving it open; true when
    // the create succeeded.
    bool CreateTable() override;
    // Letters without regard to case (1): books are found by name without regard to case.
    std::uint8_t GetCreationOption() const override { return 1; }
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};
