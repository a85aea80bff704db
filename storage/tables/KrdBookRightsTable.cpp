/*
 * Lays out the table of book purchases and writes its records as tab-separated text. CreateTable
 * hands the field list to the shared create helper, DefineTags registers the tag that the create
 * then builds, and the export methods write the titles and one line for the table's current
 * record. Titles and rows hold the same twenty columns in the same order; only position ties a
 * value to its title, so a column must be changed in both.
 */
#include "storage/tables/KrdBookRightsTable.h"

#include <ostream>

#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

bool KrdBookRightsTable::CreateTable() {
    // The names are matched as text by WriteExportRow, whose helpers ignore a failed read: a name
    // changed here alone shows up there only as an empty or zero column.
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},          {"ISBN", 'C', 30},      {"PURCHTYPE", 'C', 1},
        {"NAME", 'C', 200},      {"BOOKSOURCE", 'C', 1}, {"PRSITEID", 'M', 10},
        {"PRSITENAME", 'M', 10}, {"PURCHDATE", 'C', 10}, {"PURCHNUM", 'M', 10},
        {"REDOWNLOAD", 'C', 1},  {"DNLOADURL", 'M', 10}, {"DNLOADSIZE", 'C', 4},
        {"DNLOADUSER", 'M', 10}, {"DNLOADPWD", 'M', 10}, {"NBRUPDATES", 'C', 2},
        {"UPDPERIOD", 'C', 10},  {"MAXUPDVERS", 'C', 2}, {"MAXUPDDATE", 'C', 10},
        {"BACKEDUP", 'C', 1},    {"INSTALLED", 'C', 1},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdBookRightsTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
}

bool KrdBookRightsTable::WriteExportHeader(std::ostream& io_Stream) {
    // Each title ends in a tab, the last one too, whereas a row has no tab after its final value.
    io_Stream << "ID\tISBN\tPT\tNAME\tBS\tPSiteID\tPSiteNm\tPDate\tPNum\tRD\tURL\tSIZE\tUSER\t"
                 "PASSWORD\t#OFUPDS\tPERIOD\tUPDVERS\tUPDDATE\tBU\tIN\t\n\n";
    return true;
}

bool KrdBookRightsTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    // Without a table no line is written, and that still counts as success.
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    // The download user and password columns stay, empty.
    io_Stream << DumpULong(table, "ID") << '\t' << DumpText(table, "ISBN") << '\t'
              << DumpHexByte(table, "PURCHTYPE") << '\t' << DumpText(table, "NAME") << '\t'
              << DumpHexByte(table, "BOOKSOURCE") << '\t' << DumpText(table, "PRSITEID") << '\t'
              << DumpText(table, "PRSITENAME") << '\t' << DumpText(table, "PURCHDATE") << '\t'
              << DumpText(table, "PURCHNUM") << '\t' << DumpHexByte(table, "REDOWNLOAD") << '\t'
              << DumpText(table, "DNLOADURL") << '\t' << DumpULong(table, "DNLOADSIZE") << '\t'
              << '\t' << '\t' << DumpUnsigned5(table, "NBRUPDATES") << '\t'
              << DumpText(table, "UPDPERIOD") << '\t' << DumpUnsigned5(table, "MAXUPDVERS") << '\t'
              << DumpText(table, "MAXUPDDATE") << '\t' << DumpHexByte(table, "BACKEDUP") << '\t'
              << DumpHexByte(table, "INSTALLED") << '\n';
    return true;
}
