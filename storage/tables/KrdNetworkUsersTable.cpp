#include "storage/tables/KrdNetworkUsersTable.h"

#include <ostream>

#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

bool KrdNetworkUsersTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},        {"NAME", 'C', 40},      {"NAMESORT", 'C', 40},
        {"LASTNAME", 'C', 40}, {"FIRSTNAME", 'C', 40}, {"PASSWORD", 'C', 12},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdNetworkUsersTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    static_cast<void>(pTable->AddTag("NAME", "NAMESORT", nullptr, true, false, true));
}

bool KrdNetworkUsersTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "ID\tUser\tSortedUser\tLastName\tFirstName\tPassword\n\n\n";
    return true;
}

bool KrdNetworkUsersTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    // The password column stays, empty.
    io_Stream << DumpULong(table, "ID") << '\t' << DumpText(table, "NAME") << '\t'
              << DumpText(table, "NAMESORT") << '\t' << DumpText(table, "LASTNAME") << '\t'
              << DumpText(table, "FIRSTNAME") << '\t' << '\n';
    return true;
}
