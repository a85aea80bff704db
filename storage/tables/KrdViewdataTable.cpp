/*
 * Creates a book's viewdata table, writes its records as dump rows and fills a record's view data
 * from a media file. The create and the export rest on the base class, which supplies the table,
 * its path and the messages. StoreViewdata works on its own: it opens the table if needed, seeks
 * the record, and lets the record's LOCATION and FORMAT bytes decide between a memo and a copied
 * file.
 */
#include "storage/tables/KrdViewdataTable.h"

#include <ostream>

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

const char* const kIdField = "ID";
const char* const kViewdataField = "VIEWDATA";

// The table gets its fields in this order; a format and a location byte stand behind each group of
// memos they belong to.
constexpr KrdFieldSpec kFields[] = {
    {"ID", 'C', 4},         {"VIEWDATA", 'M', 10}, {"CAPTION", 'M', 10},
    {"HOTSPOT", 'M', 10},   {"FORMAT", 'C', 1},    {"LOCATION", 'C', 1},
    {"VIEWDATA2", 'M', 10}, {"FORMAT2", 'C', 1},   {"LOCATION2", 'C', 1},
};

}  // namespace

bool KrdViewdataTable::CreateTable() {
    if (GetTable() == nullptr) {
        return false;
    }
    NotifyMessage(kCreatingViewdataMessage);
    NotifyMessage(kOpeningTableMessage, &GetBasePath());
    return CreateTableWithFields(*this, kFields);
}

void KrdViewdataTable::DefineTags() {
    if (KrdTable* pTable = GetTable()) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddTag(kIdField, kIdField, nullptr, true, false, false));
    }
}

bool KrdViewdataTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "ID       \tFormat \tLocation \tFormat2 \tLocation2 \n";
    return true;
}

bool KrdViewdataTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    // Without a table the row is left out, but the export is not stopped.
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    wstring format, location, format2, location2;
    MediaFormatText(DumpByteValue(table, "FORMAT"), format);
    MediaLocationText(DumpByteValue(table, "LOCATION"), location);
    MediaFormatText(DumpByteValue(table, "FORMAT2"), format2);
    MediaLocationText(DumpByteValue(table, "LOCATION2"), location2);
    // Rows end in a bare '\n' here; the exported file has "\r\n".
    io_Stream << DumpULong(table, kIdField) << '\t' << NarrowText(format) << '\t'
              << NarrowText(location) << '\t' << NarrowText(format2) << '\t'
              << NarrowText(location2) << '\n';
    return true;
}

bool KrdViewdataTable::StoreViewdata(std::uint32_t in_lId, const wstring& in_SourcePath) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    KrdTable& table = *pTable;
    if (!table.IsOpen() && table.Open(GetBasePath(), 0, 0, 0, 1) != 0) {
        return false;  // the table keeps the cause
    }
    if (table.SeekUInt32(in_lId, kIdField, true) != 0) {
        return false;
    }
    // Both bytes come from the record just found, so the seek must come first. FORMAT2 and
    // LOCATION2 play no part, as only the first view data is filled.
    const MediaLocation location = DumpByteValue(table, "LOCATION");
    const MediaFormat format = DumpByteValue(table, "FORMAT");
    if (location == kMediaLocationTable) {
        bool bStored = false;
        if (format == kMediaFormatHtml) {
            wstring text;
            // An empty file maps to nothing; its text is the empty text all the same.
            const bool bRead =
                MapFileView(in_SourcePath, text, 0) != 0 ||
                (FileExists(in_SourcePath, true) && GetFileSizeOf(in_SourcePath) == 0);
            bStored = bRead && table.AssignString(kViewdataField, text) == 0;
        } else {
            // The bytes go in unconverted, so zero bytes and values above 127, as in a GIF, are
            // kept.
            bStored = table.AssignFromFile(kViewdataField, in_SourcePath) == 0;
        }
        if (!bStored) {
            ReportTwoNumbersAndText(kReadFailedMessage, in_lId, in_lId, &in_SourcePath);
            return false;
        }
    } else if (location == kMediaLocationFile) {
        wstring name;
        const bool bNamed = table.GetString(kViewdataField, name) == 0;
        // The name comes from the book's source: a copy goes only into the table's folder.
        wstring target;
        // The folder text keeps its closing separator, so the name can be appended directly:
        // "book\viewdata" gives "book\", and with "pictures.dat" the target "book\pictures.dat".
        FolderOfPath(GetBasePath(), target);
        // The order matters: the name is checked before the copy starts, so a refused name such as
        // "..\escaped.dat" touches no file.
        if (!bNamed || !IsNameInsideFolder(name) ||
            !CopyFileTo(in_SourcePath, target + name, false)) {
            ReportTwoNumbersAndText(kCopyFailedMessage, in_lId, in_lId, &in_SourcePath);
            return false;
        }
    }
    return true;
}
