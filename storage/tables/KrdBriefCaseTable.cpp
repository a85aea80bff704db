#include "storage/tables/KrdBriefCaseTable.h"

#include <ostream>

#include "foundation/KruNormalise.h"
#include "storage/KrdDOType.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableMakers.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdIndexExpressions.h"

namespace {

// True when the old table has the field and its value cannot be read: a field an older
// layout lacks is copied as its default, one whose value is lost fails the copy.
bool ReadFailed(KrdTable& io_Old, const char* in_pField, std::int16_t in_sRead) {
    return in_sRead != 0 && io_Old.HasField(in_pField);
}

// Copies the current record of the old table into the record buffer of the new one.
bool CopyRecord(KrdTable& io_Old, KrdTable& io_New) {
    for (const char* pField : {"ID", "PARENTID", "NUMCHILD", "CHILDNUM", "BOOKID", "MOID"}) {
        std::uint32_t lValue = 0;
        if (ReadFailed(io_Old, pField, io_Old.GetUInt32(pField, lValue)) ||
            io_New.AssignUInt32(pField, lValue) != 0) {
            return false;
        }
    }
    char cType = 0;
    if (ReadFailed(io_Old, "DOTYPE", io_Old.GetChar("DOTYPE", cType)) ||
        io_New.AssignByte("DOTYPE", KrdKindByte::Copied(static_cast<std::uint8_t>(cType))) != 0) {
        return false;
    }
    wstring name;
    for (const char* pField : {"NAME", "DESCRIPT", "URL"}) {
        wstring value;
        if (ReadFailed(io_Old, pField, io_Old.GetString(pField, value)) ||
            io_New.AssignString(pField, value) != 0) {
            return false;
        }
        if (pField[0] == 'N') {
            name = value;
        }
    }
    return io_New.AssignString("NAMESORT", MakeCompareKey(name)) == 0;
}

}  // namespace

bool KrdBriefCaseTable::CreateWithFields() {
    static const KrdFieldSpec kFields[] = {
        {"ID", 'C', 4},        {"NAME", 'M', 10},  {"PARENTID", 'C', 4},  {"NUMCHILD", 'C', 4},
        {"CHILDNUM", 'C', 4},  {"DOTYPE", 'C', 1}, {"BOOKID", 'C', 4},    {"MOID", 'C', 4},
        {"DESCRIPT", 'M', 10}, {"URL", 'M', 10},   {"NAMESORT", 'C', 80},
    };
    return CreateTableWithFields(*this, kFields);
}

bool KrdBriefCaseTable::CreateTable() {
    return CreateWithFields() && AddRootRecord();
}

bool KrdBriefCaseTable::AddRootRecord() {
    KrdTable* pTable = GetTable();
    return pTable != nullptr && pTable->AppendStart() == 0 && pTable->Blank() == 0 &&
           pTable->AssignByte("DOTYPE", StoredDOType(KrdDOType::kBinder)) == 0 &&
           pTable->AssignUInt32("ID", 1) == 0 && pTable->AssignUInt32("PARENTID", 0) == 0 &&
           pTable->AssignUInt32("NUMCHILD", 0) == 0 && pTable->AssignUInt32("CHILDNUM", 1) == 0 &&
           pTable->Append() == 0;
}

void KrdBriefCaseTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("NAME", "NAMESORT", nullptr, false, false, true));
    static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    static_cast<void>(pTable->AddTag("BOOKID", "BOOKID", nullptr, false, false, false));
    static_cast<void>(
        pTable->AddTag("TREE", MakeParentChildIndexExpr().c_str(), nullptr, true, false, false));
    static_cast<void>(
        pTable->AddTag("FULLMOID", MakeBookMOIDIndexExpr().c_str(), nullptr, true, false, false));
    static_cast<void>(
        pTable->AddTag("BINDIMP", MakeTypeNameIndexExpr().c_str(), nullptr, false, false, false));
}

bool KrdBriefCaseTable::CopyFromOldTable(const wstring& in_Path, std::uint16_t in_wVersion) {
    KrdTable* pNew = GetTable();
    std::unique_ptr<KrdTable> pOld = KrdTableMakers::CreateTable(GetTableTypeKey());
    if (pNew == nullptr || !pOld || pOld->Open(in_Path, 0, 0, 0, 1) != 0) {
        return false;
    }
    // Answering true with nothing copied would let the caller put an empty briefcase in
    // place of the user's.
    if (in_wVersion != kCopyableVersion) {
        return false;
    }
    for (int rc = pOld->Top(nullptr); rc == 0 && !pOld->IsEof(); rc = pOld->Skip(nullptr, 1)) {
        if (pNew->AppendStart() != 0 || pNew->Blank() != 0 || !CopyRecord(*pOld, *pNew) ||
            pNew->Append() != 0) {
            return false;
        }
    }
    return true;
}

bool KrdBriefCaseTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream
        << "ID       \tParentID \tChildNum \tNumOfChil\tDO\tBookID   \tMOID     \tURL\tName\n";
    return true;
}

bool KrdBriefCaseTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << DumpULong(table, "ID") << '\t' << DumpULong(table, "PARENTID") << '\t'
              << DumpULong(table, "CHILDNUM") << '\t' << DumpULong(table, "NUMCHILD") << '\t'
              << DumpHexByte(table, "DOTYPE") << '\t' << DumpULong(table, "BOOKID") << '\t'
              << DumpULong(table, "MOID") << '\t' << DumpText(table, "URL") << '\t'
              << DumpText(table, "NAME") << '\n';
    return true;
}
