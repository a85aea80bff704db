/*
 * Gives four annotation tables their fields, their index tags and their text dump. CreateTable
 * hands a static field list to CreateTableWithFields, and DefineTags registers tags that the
 * create following it builds. The packet table goes one step further and stores its first record
 * as part of being created. A dump is a heading from WriteExportHeader, then one tab-separated
 * line per call of WriteExportRow, taken from the table's current record. The methods that need
 * the table get it from GetTable and handle null themselves.
 */
#include "storage/tables/KrdAnnotationTables.h"

#include <ostream>

#include "foundation/KruDate.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

// The numeric form of a date, "MM/DD/YYYY".
constexpr std::uint8_t kNumericDateStyle = 0;

}  // namespace

// ---- annotations

bool KrdAnnotationsTable::CreateTable() {
    // The four-character fields ID, PACKETID and MOID hold 32-bit numbers and PARAGRPHNO a single
    // byte, which is why the dump reads them with DumpULong and DumpHexByte rather than as text.
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},         {"NAME", 'M', 10},      {"NAMESORT", 'C', 80}, {"PACKETID", 'C', 4},
        {"MOID", 'C', 4},       {"CREATDATE", 'C', 10}, {"MODDATE", 'C', 10},  {"CONTENT", 'M', 10},
        {"PARAGRPHNO", 'C', 1}, {"RESERVED", 'M', 10},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdAnnotationsTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    // The key is NAMESORT, a character field of fixed width, and not the memo NAME. The order
    // therefore depends on NAMESORT being stored along with the name.
    static_cast<void>(pTable->AddTag("NAME", "NAMESORT", nullptr, false, false, true));
    // The packet's number leads the key, so the annotations of one packet stand together and are
    // ordered by name within it. The key is 4 + 80 = 84 characters.
    static_cast<void>(
        pTable->AddTag("PACKTNAME", "PACKETID + NAMESORT", nullptr, false, false, false));
    // The same arrangement with MOID in front: annotations sharing a MOID stand together, by name.
    static_cast<void>(
        pTable->AddTag("ARTCLENAME", "MOID + NAMESORT", nullptr, false, false, false));
}

bool KrdAnnotationsTable::WriteExportHeader(std::ostream& io_Stream) {
    // Ten headings in the order of the ten columns that WriteExportRow writes; a column added to
    // one must be added to the other. Two blank lines follow.
    io_Stream << "ID\tName\tSortedName\tPkID\tMOID\tCre Date\tMod Date\tContent\tPar\tReserved\n"
                 "\n\n";
    return true;
}

bool KrdAnnotationsTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        // Without a table there is no record to write; that counts as success and leaves the
        // stream untouched.
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << DumpULong(table, "ID") << '\t' << DumpText(table, "NAME") << '\t'
              << DumpText(table, "NAMESORT") << '\t' << DumpULong(table, "PACKETID") << '\t'
              << DumpULong(table, "MOID") << '\t' << DumpText(table, "CREATDATE") << '\t'
              << DumpText(table, "MODDATE") << '\t' << DumpText(table, "CONTENT") << '\t'
              << DumpHexByte(table, "PARAGRPHNO") << '\t' << DumpText(table, "RESERVED") << '\n';
    return true;
}

// ---- packets

bool KrdAnnotationPacketTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},       {"NAME", 'M', 10},     {"NAMESORT", 'C', 80}, {"CREATDATE", 'C', 10},
        {"MODDATE", 'C', 10}, {"DESCRIPT", 'M', 10}, {"AUTHOR", 'C', 80},   {"RESERVED", 'M', 10},
    };
    // The packet is added only once the table has been created. False can therefore also mean that
    // the table exists but its first packet is missing or incomplete.
    return CreateTableWithFields(*this, kFields) && AddFirstPacket();
}

void KrdAnnotationPacketTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    // Packets of the same name are ordered by author; both parts are 80 characters wide, so the
    // author begins at the same place in each key.
    static_cast<void>(
        pTable->AddTag("NAMEAUTHOR", "NAMESORT + AUTHOR", nullptr, false, false, true));
}

// Stores packet 1, dated today and named by the source's title. The record is started and blanked
// first, so the fields not assigned here, such as AUTHOR and DESCRIPT, stay blank.
bool KrdAnnotationPacketTable::AddFirstPacket() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        // Unlike the dump and the tags, a missing table is a failure here, as no packet can be
        // stored.
        return false;
    }
    wstring today;
    // The numeric form is 10 characters long, exactly the width of CREATDATE and MODDATE.
    KruDate(true).FormatText(today, kNumericDateStyle);
    // The table's calls answer 0 for success. If either fails there is no fresh record to fill, so
    // nothing is assigned or appended.
    if (pTable->AppendStart() != 0 || pTable->Blank() != 0) {
        return false;
    }
    bool bResult = pTable->AssignUInt32("ID", 1) == 0;
    // Without a library there is no user to name the packet after: it is stored unnamed,
    // and the caller learns so from the answer.
    if (m_pSource != nullptr) {
        bResult = pTable->AssignString("NAME", m_pSource->GetAnnotationMyTitle()) == 0 && bResult;
    } else {
        bResult = false;
    }
    // The call stands before && bResult so that it runs even after an earlier failure; the other
    // way round, one failed field would leave the later ones unassigned.
    bResult = pTable->AssignText("NAMESORT", "", nullptr) == 0 && bResult;
    bResult = pTable->AssignString("CREATDATE", today) == 0 && bResult;
    bResult = pTable->AssignString("MODDATE", today) == 0 && bResult;
    // The record is appended whatever the assignments gave. Without a source, for example, packet
    // 1 is stored with its dates but no name, and the answer is still false.
    return pTable->Append() == 0 && bResult;
}

bool KrdAnnotationPacketTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "ID\tName\tSortedName\tCre Date\tMod Date\tDescr\tAuthor\tReserved\n\n\n";
    return true;
}

bool KrdAnnotationPacketTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << DumpULong(table, "ID") << '\t' << DumpText(table, "NAME") << '\t'
              << DumpText(table, "NAMESORT") << '\t' << DumpText(table, "CREATDATE") << '\t'
              << DumpText(table, "MODDATE") << '\t' << DumpText(table, "DESCRIPT") << '\t'
              << DumpText(table, "AUTHOR") << '\t' << DumpText(table, "RESERVED") << '\n';
    return true;
}

// ---- annotations of one packet

bool KrdAnnotationsOfPacketTable::CreateTable() {
    // There is no PACKETID, since all records belong to one packet, and no NAMESORT, so the only
    // tag is the one on ID.
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},       {"NAME", 'M', 10},    {"MOID", 'C', 4},       {"CREATDATE", 'C', 10},
        {"MODDATE", 'C', 10}, {"CONTENT", 'M', 10}, {"PARAGRPHNO", 'C', 1},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdAnnotationsOfPacketTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable != nullptr) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    }
}

bool KrdAnnotationsOfPacketTable::WriteExportHeader(std::ostream& io_Stream) {
    // The heading line ends in a tab and one blank line follows it, where the two tables above
    // leave two.
    io_Stream << "ID\tName\tMOID\tCre Date\tMod Date\tContent\tPar\t\n\n";
    return true;
}

bool KrdAnnotationsOfPacketTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << DumpULong(table, "ID") << '\t' << DumpText(table, "NAME") << '\t'
              << DumpULong(table, "MOID") << '\t' << DumpText(table, "CREATDATE") << '\t'
              << DumpText(table, "MODDATE") << '\t' << DumpText(table, "CONTENT") << '\t'
              << DumpHexByte(table, "PARAGRPHNO") << '\n';
    return true;
}

// ---- packet information

bool KrdAnnotationPacketInfoTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10},      {"ISBN", 'C', 30},     {"BOOKNAME", 'M', 10},
        {"CREATDATE", 'C', 10}, {"DESCRIPT", 'M', 10}, {"AUTHOR", 'M', 80},
    };
    return CreateTableWithFields(*this, kFields);
}

// No tags are defined, so this table offers no key order to read or search by.
void KrdAnnotationPacketInfoTable::DefineTags() {}

bool KrdAnnotationPacketInfoTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "Name\tISBN\tBookName\tCre Date\tDescr\tAuthor\t\n\n";
    return true;
}

bool KrdAnnotationPacketInfoTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    // There is no number or byte field in this table, so every column goes through DumpText.
    io_Stream << DumpText(table, "NAME") << '\t' << DumpText(table, "ISBN") << '\t'
              << DumpText(table, "BOOKNAME") << '\t' << DumpText(table, "CREATDATE") << '\t'
              << DumpText(table, "DESCRIPT") << '\t' << DumpText(table, "AUTHOR") << '\n';
    return true;
}
