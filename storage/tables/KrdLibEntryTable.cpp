/*
 * Fills one record from a borrowed metadata source and prints records as tab-separated text. An
 * import checks table and source, opens the source, starts a blank record, assigns the values
 * through ReadImportRecord and then appends. The source pointer is the state that links SetSource,
 * the import and ReadSourceRecord.
 */
#include "storage/tables/KrdLibEntryTable.h"

#include <ostream>

#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdMetaDataSource.h"

// The source belongs to the caller, so it is let go here and not deleted.
KrdLibEntryTable::~KrdLibEntryTable() {
    m_pSource = nullptr;
}

bool KrdLibEntryTable::CreateTable() {
    // NAME is a memo, so a title is not cut to a fixed column width.
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'M', 10},    {"TEMPNAME", 'C', 20},  {"ISBN", 'C', 30},
        {"BOOKTYPE", 'C', 1}, {"BOOKCHANGE", 'C', 1},
    };
    return CreateTableWithFields(*this, kFields);
}

bool KrdLibEntryTable::ImportRecord() {
    KrdTable* pTable = GetTable();
    // Checked before the source is opened, so a refused import leaves the source unloaded.
    if (pTable == nullptr || !pTable->IsOpen() || m_pSource == nullptr) {
        return false;
    }
    // A source that cannot read its files (or was opened before) still answers its getters.
    m_pSource->Open();
    // Blank matters for BOOKCHANGE: nothing assigns it, so it is stored as a space (0x20).
    if (pTable->AppendStart() != 0 || pTable->Blank() != 0) {
        return false;
    }
    // Counted before the values are read, so an attempt that fails later is counted too.
    ++m_lImportCount;
    // A record whose values cannot all be stored is not appended; the table keeps the cause.
    return ReadImportRecord() && pTable->Append() == 0;
}

bool KrdLibEntryTable::ReadSourceRecord() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || m_pSource == nullptr) {
        return false;
    }
    // The chain stops at the first value refused, and the caller then skips Append.
    return pTable->AssignString("NAME", m_pSource->GetTitle()) == 0 &&
           pTable->AssignString("TEMPNAME", m_pSource->GetTemplateName()) == 0 &&
           pTable->AssignString("ISBN", m_pSource->GetIsbn()) == 0 &&
           pTable->AssignByte("BOOKTYPE", m_pSource->GetBookType()) == 0;
}

bool KrdLibEntryTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "QuilloraID\tBType\tBChange\tTEMPLATE\tNAME\t\n\n";
    return true;
}

bool KrdLibEntryTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    // Without a table no row is written, yet the result is true.
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    // The order follows the header line, not the stored field order.
    io_Stream << DumpText(table, "ISBN") << '\t' << DumpHexByteOr(table, "BOOKTYPE", "   ") << '\t'
              << DumpHexByteOr(table, "BOOKCHANGE", "   ") << '\t' << DumpText(table, "TEMPNAME")
              << '\t' << DumpText(table, "NAME") << '\n';
    return true;
}
