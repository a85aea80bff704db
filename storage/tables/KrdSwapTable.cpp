#include "storage/tables/KrdSwapTable.h"

#include <ostream>

#include "foundation/KruText.h"
#include "storage/tables/DumpColumns.h"
#include "storage/tables/TableLayout.h"

namespace {

using dump_columns::Byte;
using dump_columns::Padded32;
using dump_columns::Text;

const char* const kInstallAction = "INSTACTION";

std::string VersionOf(KrdTable& io_Table) {
    std::int16_t sValue = 0;
    io_Table.GetInt16("VERSION", sValue);
    wstring text;
    FormatUShort4(text, static_cast<std::uint16_t>(sValue), false);
    return NarrowText(text);
}

}  // namespace

bool KrdSwapTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10},      {"ISBN", 'C', 30},      {"DISKNAME", 'M', 10},
        {"INSTACTION", 'C', 1}, {"INSTSTATUS", 'C', 1}, {"FULLSIZE", 'C', 4},
        {"COMPCTSIZE", 'C', 4}, {"COPYMEDIA", 'C', 1},  {"VDATASIZE", 'C', 4},
        {"DATADIRSIZ", 'C', 4}, {"DISKNUM", 'C', 1},    {"ROWNUM", 'C', 4},
        {"DOTYPE", 'C', 1},     {"NAMESORT", 'C', 200}, {"RESERVED", 'M', 10},
    };
    return CreateFromLayout(*this, kFields, true, 0) == 0;
}

bool KrdSwapTable::CreateOldTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10},     {"ISBN", 'C', 30},     {"DISKNAME", 'M', 10},
        {"ROWNUM", 'C', 4},    {"FULLSIZE", 'C', 4},  {"COMPCTSIZE", 'C', 4},
        {"COPYMEDIA", 'C', 1}, {"VDATASIZE", 'C', 4}, {"DATADIRSIZ", 'C', 4},
        {"DISKNUM", 'C', 1},   {"VERSION", 'C', 2},   {"NAMESORT", 'C', 200},
        {"DOTYPE", 'C', 1},    {"RESERVED", 'M', 10},
    };
    return CreateFromLayout(*this, kFields, true, 0) == 0;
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
    io_Stream << Text(table, "ISBN") << '\t' << Padded32(table, "FULLSIZE") << '\t'
              << Padded32(table, "COMPCTSIZE") << '\t' << Byte(table, "COPYMEDIA") << '\t'
              << Padded32(table, "VDATASIZE") << '\t' << Padded32(table, "DATADIRSIZ") << '\t';
    if (table.HasField(kInstallAction)) {
        io_Stream << Byte(table, "INSTSTATUS") << '\t' << Byte(table, kInstallAction) << '\t';
    } else {
        io_Stream << VersionOf(table) << '\t';
    }
    io_Stream << Text(table, "NAME") << '\t' << Text(table, "DISKNAME") << '\t'
              << Byte(table, "DISKNUM") << '\t' << Padded32(table, "ROWNUM") << '\n';
    return true;
}
