#include "storage/tables/KrdLibraryTable.h"

#include <ostream>

#include "storage/tables/DumpColumns.h"
#include "storage/tables/TableLayout.h"

namespace {

using dump_columns::HexByte;
using dump_columns::HexByteOr;
using dump_columns::Padded32;
using dump_columns::Text;

}  // namespace

bool KrdLibraryTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},        {"NAME", 'C', 200},   {"BOOKSTAT", 'C', 1},   {"NEWSTAT", 'C', 1},
        {"BOOKPATH", 'C', 30}, {"BOOKTYPE", 'C', 1}, {"BOOKCHANGE", 'C', 1}, {"DOTYPE", 'C', 1},
        {"TEMPNAME", 'C', 20}, {"TBLTYPE", 'C', 1},  {"ISBN", 'C', 30},
    };
    return CreateFromLayout(*this, kFields, true, 0) == 0;
}

void KrdLibraryTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    pTable->AddTag("ID", "ID", nullptr, true, false, false);
    pTable->AddTag("ISBN", "ISBN", nullptr, true, false, false);
    pTable->AddTag("NAME", "NAME", nullptr, true, false, true);
}

bool KrdLibraryTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "ID      \tBS\tNS\tBType\tBChange\tDO\tTB\tPATH    \tTEMPLATE\tISBN\tNAME\t\n\n";
    return true;
}

bool KrdLibraryTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << Padded32(table, "ID") << '\t' << HexByte(table, "BOOKSTAT") << '\t'
              << HexByte(table, "NEWSTAT") << '\t' << HexByteOr(table, "BOOKTYPE", "absent") << '\t'
              << HexByteOr(table, "BOOKCHANGE", "absent") << '\t' << HexByte(table, "DOTYPE")
              << '\t' << HexByte(table, "TBLTYPE") << '\t' << Text(table, "BOOKPATH") << '\t'
              << Text(table, "TEMPNAME") << '\t' << Text(table, "ISBN") << '\t'
              << Text(table, "NAME") << '\n';
    return true;
}
