/*
 * Defines the library table's fields and tags and prints its records as tab-separated text.
 * CreateTable hands the field list to CreateTableWithFields, which calls back into DefineTags
 * before it creates the files, so fields and tags both exist by then. Header and row are written
 * separately and must keep the same column order.
 */
#include "storage/tables/KrdLibraryTable.h"

#include <ostream>

#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

bool KrdLibraryTable::CreateTable() {
    // ID takes 4 raw bytes, enough for a 32-bit number; the C1 fields hold one byte each.
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},        {"NAME", 'C', 200},   {"BOOKSTAT", 'C', 1},   {"NEWSTAT", 'C', 1},
        {"BOOKPATH", 'C', 30}, {"BOOKTYPE", 'C', 1}, {"BOOKCHANGE", 'C', 1}, {"DOTYPE", 'C', 1},
        {"TEMPNAME", 'C', 20}, {"TBLTYPE", 'C', 1},  {"ISBN", 'C', 30},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdLibraryTable::DefineTags() {
    KrdTable* pTable = GetTable();
    // With no table attached there is nothing to add tags to; CreateTableWithFields has already
    // returned false in that case.
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    static_cast<void>(pTable->AddTag("ISBN", "ISBN", nullptr, true, false, false));
    // The last flag makes the key UPPER(NAME), so "Atlas of Birds" is filed as "ATLAS OF BIRDS".
    static_cast<void>(pTable->AddTag("NAME", "NAME", nullptr, true, false, true));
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
    // BOOKTYPE and BOOKCHANGE go through DumpHexByteOr because older files lack them; the title
    // comes last, as in the header.
    io_Stream << DumpULong(table, "ID") << '\t' << DumpHexByte(table, "BOOKSTAT") << '\t'
              << DumpHexByte(table, "NEWSTAT") << '\t' << DumpHexByteOr(table, "BOOKTYPE", "absent")
              << '\t' << DumpHexByteOr(table, "BOOKCHANGE", "absent") << '\t'
              << DumpHexByte(table, "DOTYPE") << '\t' << DumpHexByte(table, "TBLTYPE") << '\t'
              << DumpText(table, "BOOKPATH") << '\t' << DumpText(table, "TEMPNAME") << '\t'
              << DumpText(table, "ISBN") << '\t' << DumpText(table, "NAME") << '\n';
    return true;
}
