#include "storage/tables/KrdQxbSizesTable.h"

#include <ostream>

#include "storage/tables/DumpColumns.h"
#include "storage/tables/TableLayout.h"

bool KrdQxbSizesTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'C', 40},
        {"SIZEVAL", 'C', 4},
        {"RIGHTSID", 'C', 4},
    };
    return CreateFromLayout(*this, kFields, true, 1) == 0;
}

void KrdQxbSizesTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    pTable->AddTag("NAME", "NAME", nullptr, false, false, true);
    pTable->AddTag("ID", "RIGHTSID", nullptr, true, false, false);
}

bool KrdQxbSizesTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "Name\tSize\tID\n\n";
    return true;
}

bool KrdQxbSizesTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << dump_columns::Text(table, "NAME") << '\t'
              << dump_columns::Padded32(table, "SIZEVAL") << '\t'
              << dump_columns::Padded32(table, "RIGHTSID") << '\n';
    return true;
}
