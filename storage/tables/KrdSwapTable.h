// KrdSwapTable: the install list of a distribution disk set, one record per book per disk.
//
// The table lies in the product folder's "Data" folder under the base name "swap". Two layouts
// exist; a table is of the current one exactly when it has the field "INSTACTION".
//
// Current layout (numbers are raw big-endian bytes in character fields):
//   NAME M10 (title), ISBN C30, DISKNAME M10, INSTACTION C1, INSTSTATUS C1, FULLSIZE C4,
//   COMPCTSIZE C4, COPYMEDIA C1, VDATASIZE C4, DATADIRSIZ C4, DISKNUM C1, ROWNUM C4,
//   DOTYPE C1, NAMESORT C200, RESERVED M10
// Older layout:
//   NAME M10, ISBN C30, DISKNAME M10, ROWNUM C4, FULLSIZE C4, COMPCTSIZE C4, COPYMEDIA C1,
//   VDATASIZE C4, DATADIRSIZ C4, DISKNUM C1, VERSION C2, NAMESORT C200, DOTYPE C1, RESERVED M10
//
// Tags of both: "ISBN" on ISBN (unique: a second record of an ISBN is stored but left out of
// the tag), "NAME" on UPPER(NAMESORT), "ROWNUMBER" on ROWNUM (unique; orders by row number).
//
// The text dump has the header "ISBN FULL COMPACT COPYMEDIA VIEWDATA DATASUBDIRS" then
// "STATUS ACTION" (current) or "VERSION" (older), then "NAME DISK DISK# ROW#", each title
// followed by a tab, then an empty line; sizes and row numbers as ten zero-padded digits,
// bytes and the version in plain decimal, texts as stored (memos expanded). The swap table
// has no import of dump rows.
#pragma once

#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdSwapTable : public KrdQLTable {
public:
    KrdSwapTable() = default;
    ~KrdSwapTable() override = default;

    // Creates the table in the current layout at the attached path (its files replaced),
    // leaving it open; true when the create succeeded.
    bool CreateTable() override;
    // The same in the older layout.
    bool CreateOldTable();
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
};
