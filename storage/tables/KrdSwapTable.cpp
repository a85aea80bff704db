/*
 * Creates the install list in one of two layouts and writes it as a text dump. The same tag
 * definitions serve both layouts, since each has the three tagged fields. Nothing here stores
 * which layout was made: the dump asks the attached table for its INSTACTION field, once for the
 * header and again for each row, so titles and columns agree.
 */
#include "storage/tables/KrdSwapTable.h"

#include <ostream>

#include "foundation/KruText.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

const char* const kInstallAction = "INSTACTION";

std::string ByteOf(KrdTable& io_Table, const char* in_pField) {
    char cValue = 0;
    // A failed read leaves the default: the dump shows a zero value.
    static_cast<void>(io_Table.GetChar(in_pField, cValue));
    wstring text;
    // The cast keeps a stored 255 at 255 where char is signed.
    FormatByte3(text, static_cast<std::uint8_t>(cValue), false);
    return NarrowText(text);
}

std::string VersionOf(KrdTable& io_Table) {
    std::int16_t sValue = 0;
    // A failed read leaves the default: the dump shows a zero value.
    static_cast<void>(io_Table.GetInt16("VERSION", sValue));
    wstring text;
    // The version is read as signed but shown as unsigned, so -1 is printed as 65535.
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
    return CreateTableWithFields(*this, kFields);
}

bool KrdSwapTable::CreateOldTable() {
    // Besides having VERSION in place of the two install bytes, this layout puts ROWNUM, NAMESORT
    // and DOTYPE at other positions, so fields must be reached by name, not by position.
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10},     {"ISBN", 'C', 30},     {"DISKNAME", 'M', 10},
        {"ROWNUM", 'C', 4},    {"FULLSIZE", 'C', 4},  {"COMPCTSIZE", 'C', 4},
        {"COPYMEDIA", 'C', 1}, {"VDATASIZE", 'C', 4}, {"DATADIRSIZ", 'C', 4},
        {"DISKNUM", 'C', 1},   {"VERSION", 'C', 2},   {"NAMESORT", 'C', 200},
        {"DOTYPE", 'C', 1},    {"RESERVED", 'M', 10},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdSwapTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("ISBN", "ISBN", nullptr, true, false, false));
    // The tag called NAME is built on NAMESORT, not on the field NAME, which is a memo whose text
    // lies outside the fixed-width record.
    static_cast<void>(pTable->AddTag("NAME", "NAMESORT", nullptr, false, false, true));
    // Big-endian bytes sort as the numbers do: 255 is 00 00 00 FF and comes before 256, 00 00 01
    // 00.
    static_cast<void>(pTable->AddTag("ROWNUMBER", "ROWNUM", nullptr, true, false, false));
}

bool KrdSwapTable::WriteExportHeader(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    // With no table attached the header takes the older titles.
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
    io_Stream << DumpText(table, "ISBN") << '\t' << DumpULong(table, "FULLSIZE") << '\t'
              << DumpULong(table, "COMPCTSIZE") << '\t' << ByteOf(table, "COPYMEDIA") << '\t'
              << DumpULong(table, "VDATASIZE") << '\t' << DumpULong(table, "DATADIRSIZ") << '\t';
    if (table.HasField(kInstallAction)) {
        // Status goes before action, as in the header, although the record holds them the other
        // way round.
        io_Stream << ByteOf(table, "INSTSTATUS") << '\t' << ByteOf(table, kInstallAction) << '\t';
    } else {
        io_Stream << VersionOf(table) << '\t';
    }
    io_Stream << DumpText(table, "NAME") << '\t' << DumpText(table, "DISKNAME") << '\t'
              << ByteOf(table, "DISKNUM") << '\t' << DumpULong(table, "ROWNUM") << '\n';
    return true;
}
