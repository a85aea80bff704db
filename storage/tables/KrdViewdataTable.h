// KrdViewdataTable: the contents that a book's media items show, one record per item, in the
// table "viewdata" of the book beside its tree table (whose record of the same ID is the item).
//
// Layout (numbers are raw big-endian bytes in character fields; memos in the memo value form):
//   ID C4 (item ID, unique), VIEWDATA M10, CAPTION M10, HOTSPOT M10, FORMAT C1 (MediaFormat of
//   VIEWDATA), LOCATION C1 (MediaLocation of VIEWDATA), VIEWDATA2 M10, FORMAT2 C1, LOCATION2 C1.
// VIEWDATA holds the view data itself when its location is 3 (TABLE), the name of the file that
// holds it, relative to the table's folder, when its location is 2 (FILE).
// Tag: "ID" on ID, unique.
//
// Text dump: the header "ID       ", "Format ", "Location ", "Format2 ", "Location2 " (each
// followed by a tab, the last by the line end); each record gives ID as ten zero-padded
// decimal digits and the code words of FORMAT, LOCATION, FORMAT2 and LOCATION2. The memos are
// not dumped, and the table has no import of dump rows.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdViewdataTable : public KrdQLTable {
public:
    // Message numbers: the creation starts (announced), the table is opened at the path given
    // as text 1 (announced); a source file could not be copied next to the table, or could not
    // be read into it (asked, with the ID as texts 1 and 2 and the source path as text 3).
    static constexpr std::int32_t kCreatingViewdataMessage = 15;
    static constexpr std::int32_t kOpeningTableMessage = 21;
    static constexpr std::int32_t kCopyFailedMessage = 2;
    static constexpr std::int32_t kReadFailedMessage = 3;

    KrdViewdataTable() = default;
    ~KrdViewdataTable() override = default;

    // Announces message 15, adds the fields and the tag, announces message 21 with the base
    // path and creates the table (shareable; its files replaced), leaving it open. True when
    // the create succeeded.
    bool CreateTable() override;
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;

    // Puts the contents of a media file into the view data of the record with the ID (the
    // table is opened first when it is not open):
    // - location TABLE: an HTML file's text (a path or a "file:///" URL), any other format's
    //   bytes, into VIEWDATA; message 3 when the file cannot be read;
    // - location FILE: the file is copied (replacing) to the name that VIEWDATA holds, in the
    //   table's folder; message 2 when the copy fails or the name leads out of that folder;
    // - any other location: nothing is stored.
    // False when no live record has the ID (nothing reported) or after message 2 or 3 (the
    // record unchanged). The changed record is written when the table moves, is flushed or is
    // closed.
    bool StoreViewdata(std::uint32_t in_lId, const wstring& in_SourcePath);
};
