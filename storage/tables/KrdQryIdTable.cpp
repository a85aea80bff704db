#include "storage/tables/KrdQryIdTable.h"

#include <ostream>

#include "foundation/KruText.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

void KrdQryIdTable::DefineTags() {
    if (KrdTable* pTable = GetTable()) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    }
}

bool KrdQryIdTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {{"ID", 'C', 4}, {"COUNT", 'C', 4}};
    return CreateTableWithFields(*this, kFields);
}

bool KrdQryIdTable::DefineSecondaryFields() {
    static const KrdFieldSpec kFields[] = {{"ID", 'C', 4}, {"NAME", 'C', 20}};
    return CreateListLayout(kFields, &AddListTagsTo);
}

bool KrdQryIdTable::DefineSecondaryTags() {
    return AddListTags(&AddListTagsTo);
}

void KrdQryIdTable::AddListTagsTo(KrdTable& io_Table) {
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(io_Table.AddTag("ID", "ID", nullptr, true, false, false));
    static_cast<void>(io_Table.AddTag("NAME", "NAME", nullptr, true, false, true));
}

bool KrdQryIdTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "Id\tCount\n\n";
    return true;
}

bool KrdQryIdTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable& table = *GetTable();
    io_Stream << DumpPlainULong(table, "ID") << '\t' << DumpPlainULong(table, "COUNT") << '\n';
    return true;
}

bool KrdQryIdTable::WriteAltExportHeader(std::ostream& io_Stream) {
    io_Stream << "Id\tName\n\n";
    return true;
}

bool KrdQryIdTable::WriteAltExportRow(std::ostream& io_Stream) {
    KrdTable& table = *GetTable();
    io_Stream << DumpPlainULong(table, "ID") << '\t' << DumpText(table, "NAME") << "\t\n";
    return true;
}

bool KrdQryIdTable::AddHit(const wstring& in_Text) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || !pTable->IsOpen()) {
        return false;
    }
    const auto lId = static_cast<std::uint32_t>(ParseDecimal(in_Text));
    return SeekId(*pTable, lId) ? IncrementCount(*pTable) : AppendFirstHit(*pTable, lId);
}

bool KrdQryIdTable::RemoveHit(const wstring& in_Text) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || !SeekId(*pTable, static_cast<std::uint32_t>(ParseDecimal(in_Text)))) {
        return false;
    }
    bool bRemoved = false;
    return DecrementCount(*pTable, bRemoved);
}

bool KrdQryIdTable::ReadListLine(KrdInputFile& io_Reader) {
    ++m_lImportCount;
    wstring token;
    io_Reader.NextToken(token);
    const std::uint32_t lId = ReadListIdentifier(token);
    // A refused ID leaves the line unread; the table keeps the cause.
    return GetTable()->AssignUInt32("ID", lId) == 0 && ReadListName(io_Reader, lId);
}

bool KrdQryFastIdTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"IDLIST", 'M', 10}, {"LOCATION", 'C', 1}, {"ID", 'C', 4}, {"COUNT", 'C', 4}};
    return CreateTableWithFields(*this, kFields);
}
