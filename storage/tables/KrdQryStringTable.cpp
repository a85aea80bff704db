/*
 * Counts hits per text, treating spellings that normalise to the same key as one entry. Adding and
 * removing a hit both build the key first, then seek it in the tag: a found record has its count
 * changed, and an unknown text gets a new record only when adding. The text itself is kept beside
 * the key for the export.
 */
#include "storage/tables/KrdQryStringTable.h"

#include <ostream>

#include "foundation/KruNormalise.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

// Markup removed, folded to ASCII, punctuation removed, lower case.
constexpr auto kKeyOptions =
    static_cast<std::uint16_t>(NormFlag0004() | NormFlag0008() | NormFlag0010() | NormFlag0040());

}  // namespace

// The tag called NAME indexes the NAMESORT field, so seeks on it need a normalised key, not the
// raw text.
void KrdQryStringTable::DefineTags() {
    if (KrdTable* pTable = GetTable()) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddTag("NAME", "NAMESORT", nullptr, true, false, true));
    }
}

bool KrdQryStringTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10}, {"NAMESORT", 'C', 35}, {"COUNT", 'C', 4}};
    return CreateTableWithFields(*this, kFields);
}

bool KrdQryStringTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "Name\tCount\n\n";
    return true;
}

bool KrdQryStringTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable& table = *GetTable();
    io_Stream << DumpText(table, "NAME") << '\t' << DumpPlainULong(table, "COUNT") << '\n';
    return true;
}

bool KrdQryStringTable::MakeKey(const wstring& in_Text, wstring& io_Key) {
    KrdTable* pTable = GetTable();
    // AddHit and RemoveHit dereference GetTable() once this method succeeds, relying on this null
    // check.
    if (pTable == nullptr || !pTable->IsOpen()) {
        return false;
    }
    io_Key = in_Text;
    NormaliseText(io_Key, kKeyOptions);
    return pTable->PadToFieldWidth("NAMESORT", io_Key);
}

bool KrdQryStringTable::AddHit(const wstring& in_Text) {
    wstring key;
    if (!MakeKey(in_Text, key)) {
        return false;
    }
    KrdTable& table = *GetTable();
    if (table.SeekString(key, "NAME", true) == 0) {
        return IncrementCount(table);
    }
    // NAME keeps the first spelling: "Jazz!" then "jazz" leaves one record, "Jazz!" with COUNT 2.
    // Any refused step skips Append.
    return table.AppendStart() == 0 && table.Blank() == 0 &&
           table.AssignString("NAMESORT", key) == 0 && table.AssignString("NAME", in_Text) == 0 &&
           table.AssignUInt32("COUNT", 1) == 0 && table.Append() == 0;
}

bool KrdQryStringTable::RemoveHit(const wstring& in_Text) {
    wstring key;
    if (!MakeKey(in_Text, key)) {
        return false;
    }
    KrdTable& table = *GetTable();
    if (table.SeekString(key, "NAME", true) != 0) {
        return false;
    }
    // Records here have no parent to adjust, so the flag goes unread.
    bool bRemoved = false;
    return DecrementCount(table, bRemoved);
}
