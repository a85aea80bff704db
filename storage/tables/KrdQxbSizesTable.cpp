#include "storage/tables/KrdQxbSizesTable.h"

#include <ostream>

#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

bool KrdQxbSizesTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'C', 40},
        {"SIZEVAL", 'C', 4},
        {"RIGHTSID", 'C', 4},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdQxbSizesTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("NAME", "NAME", nullptr, false, false, true));
    static_cast<void>(pTable->AddTag("ID", "RIGHTSID", nullptr, true, false, false));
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
    io_Stream << DumpText(table, "NAME") << '\t' << DumpULong(table, "SIZEVAL") << '\t'
              << DumpULong(table, "RIGHTSID") << '\n';
    return true;
}
