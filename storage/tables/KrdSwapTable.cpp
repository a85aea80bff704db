#include "storage/tables/KrdSwapTable.h"

#include <ostream>

#include "storage/tables/KrdDumpValues.h"

namespace {

const char* const kInstallAction = "INSTACTION";

}  // namespace

template <std::size_t N>
bool KrdSwapTable::CreateWithFields(const KrdFieldSpec (&in_Fields)[N]) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    AddFieldSpecs(*pTable, in_Fields);
    DefineTags();
    return pTable->Open(GetBasePath(), 1, 0, 0, 1) == 0;
}

bool KrdSwapTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10},      {"ISBN", 'C', 30},      {"DISKNAME", 'M', 10},
        {"INSTACTION", 'C', 1}, {"INSTSTATUS", 'C', 1}, {"FULLSIZE", 'C', 4},
        {"COMPCTSIZE", 'C', 4}, {"COPYMEDIA", 'C', 1},  {"VDATASIZE", 'C', 4},
        {"DATADIRSIZ", 'C', 4}, {"DISKNUM", 'C', 1},    {"ROWNUM", 'C', 4},
        {"DOTYPE", 'C', 1},     {"NAMESORT", 'C', 200}, {"RESERVED", 'M', 10},
    };
    return CreateWithFields(kFields);
}

bool KrdSwapTable::CreateOldTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10},     {"ISBN", 'C', 30},     {"DISKNAME", 'M', 10},
        {"ROWNUM", 'C', 4},    {"FULLSIZE", 'C', 4},  {"COMPCTSIZE", 'C', 4},
        {"COPYMEDIA", 'C', 1}, {"VDATASIZE", 'C', 4}, {"DATADIRSIZ", 'C', 4},
        {"DISKNUM", 'C', 1},   {"VERSION", 'C', 2},   {"NAMESORT", 'C', 200},
        {"DOTYPE", 'C', 1},    {"RESERVED", 'M', 10},
    };
    return CreateWithFields(kFields);
}

void KrdSwapTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    pTable->AddTag("ISBN", "ISBN", nullptr, true, false, false);
    pTable->AddTag("NAME", "NAMESORT", nullptr, false, false, true);
    pTable->AddTag("ROWNUMBER", "ROWNUM", nullptr, true, false, false);
}

bool KrdSwapTable::WriteExportHeader(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    const bool bCurrent = pTable != nullptr && pTable->HasField(kInstallAction);
    io_Stream << "ISBN\tFULL\tCOMPACT\tCOPYMEDIA\tVIEWDATA\tDATASUBDIRS\t"
              << (bCurrent ? "STATUS\tACTION\t" : "VERSION\t") << "NAME\tDISK\tDISK#\tROW#\t\n\n";
    return true;
}

bool KrdSwapTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << dump::Text(table, "ISBN") << '\t' << dump::PaddedNumber(table, "FULLSIZE") << '\t'
              << dump::PaddedNumber(table, "COMPCTSIZE") << '\t'
              << dump::PlainByte(table, "COPYMEDIA") << '\t'
              << dump::PaddedNumber(table, "VDATASIZE") << '\t'
              << dump::PaddedNumber(table, "DATADIRSIZ") << '\t';
    if (table.HasField(kInstallAction)) {
        io_Stream << dump::PlainByte(table, "INSTSTATUS") << '\t'
                  << dump::PlainByte(table, kInstallAction) << '\t';
    } else {
        io_Stream << dump::PlainShort(table, "VERSION") << '\t';
    }
    io_Stream << dump::Text(table, "NAME") << '\t' << dump::Text(table, "DISKNAME") << '\t'
              << dump::PlainByte(table, "DISKNUM") << '\t' << dump::PaddedNumber(table, "ROWNUM")
              << '\n';
    return true;
}
