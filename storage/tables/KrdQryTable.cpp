/*
 * Carries the steps query tables share: opening or creating the table, running a list file through
 * it, and counting hits in its ID and COUNT fields. ImportList drives the load and hands the
 * class-specific work to BeginList, ReadListLine and EndList, which answer false here until a
 * class overrides them. The counting helpers change the record the table stands on, so a
 * successful seek must come before them. Table calls give 0 on success, which is turned into true.
 */
#include "storage/tables/KrdQryTable.h"

#include "foundation/KruText.h"
#include "storage/KrdTable.h"

bool KrdQryTable::CreateTable() {
    return false;
}

void KrdQryTable::AttachInFolder(const wstring& in_Path, const wstring& in_Folder,
                                 std::int32_t in_lTableTypeKey, KrdCompiler* in_pOwner) {
    m_TreeFolder = in_Folder;
    Attach(in_Path, in_lTableTypeKey, in_pOwner);
}

bool KrdQryTable::ImportList(const wstring& in_Path) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || !pTable->IsOpen()) {
        return false;
    }
    KrdInputFile reader;
    if (!reader.Open(in_Path)) {
        return false;
    }
    // List lines are "identifier <tab> name" or "level <tab> identifier <tab> name".
    reader.SetDelimiter(u"\t");
    // Messages number the lines of this file.
    m_lImportCount = 0;
    // The result is not looked at, so a class that keeps the base's false can still import its
    // list.
    BeginList();
    bool bOk = true;
    while (bOk && reader.ReadLine()) {
        // The record is started and blanked before the line goes in, so a field the line does not
        // fill stays blank. The first failing step clears bOk and ends the loop.
        bOk = pTable->AppendStart() == 0 && pTable->Blank() == 0;
        if (bOk) {
            bOk = ReadListLine(reader) && pTable->Append() == 0;
        }
    }
    reader.Close();
    // The counts gathered so far are written even after a failed append.
    EndList();
    return bOk;
}

bool KrdQryTable::BeginList() {
    return false;
}

bool KrdQryTable::EndList() {
    return false;
}

bool KrdQryTable::OpenIfClosed(const wstring& /*in_Name*/) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    if (!pTable->IsOpen() && pTable->Open(GetBasePath(), 0, 0, 0, 1) != 0) {
        return false;  // the table keeps the cause
    }
    return pTable->IsOpen();
}

bool KrdQryTable::AddHit(const wstring& /*in_Text*/) {
    return false;
}

bool KrdQryTable::RemoveHit(const wstring& /*in_Text*/) {
    return false;
}

bool KrdQryTable::CloseTree() {
    return true;
}

bool KrdQryTable::ReadListLine(KrdInputFile& /*io_Reader*/) {
    return false;
}

KrdTable* KrdQryTable::ListTable() const {
    return m_pSecondaryTable ? m_pSecondaryTable.get() : GetTable();
}

bool KrdQryTable::CreateListLayout(std::span<const KrdFieldSpec> in_Fields, TagAdder in_AddTags) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    for (const KrdFieldSpec& field : in_Fields) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddField(field.m_pName, field.m_cType, field.m_wLength, 0));
    }
    in_AddTags(*pTable);
    // The fields and tags must be on the table by now, as the create builds the files from them.
    // The 1 after the path asks for that create, where OpenIfClosed passes 0.
    return pTable->Open(GetBasePath(), 1, 0, GetCreationOption(), 1) == 0;
}

bool KrdQryTable::AddListTags(TagAdder in_AddTags) {
    KrdTable* pTable = ListTable();
    if (pTable == nullptr) {
        return false;
    }
    in_AddTags(*pTable);
    return true;
}

std::uint32_t KrdQryTable::ReadListIdentifier(const wstring& in_Token) {
    const auto lId = static_cast<std::uint32_t>(ParseDecimal(in_Token));
    // A token of "0" looks the same as an unreadable one here, so it is reported too.
    if (lId == 0) {
        ReportTwoNumbersAndText(kBadIdentifierMessage, LineCount(), 0, &in_Token);
    }
    return lId;
}

bool KrdQryTable::ReadListName(KrdInputFile& io_Reader, std::uint32_t in_lId) {
    wstring name;
    io_Reader.NextToken(name);
    if (name.empty()) {
        ReportTwoNumbers(kEmptyNameMessage, LineCount(), in_lId);
    }
    return GetTable()->AssignString("NAME", name) == 0;
}

bool KrdQryTable::SeekId(KrdTable& io_Table, std::uint32_t in_lId) {
    return io_Table.SeekUInt32(in_lId, "ID", true) == 0;
}

bool KrdQryTable::IncrementCount(KrdTable& io_Table) {
    std::uint32_t lCount = 0;
    return io_Table.GetUInt32("COUNT", lCount) == 0 &&
           io_Table.AssignUInt32("COUNT", lCount + 1) == 0;
}

bool KrdQryTable::DecrementCount(KrdTable& io_Table, bool& io_bRemoved) {
    io_bRemoved = false;
    std::uint32_t lCount = 0;
    if (io_Table.GetUInt32("COUNT", lCount) != 0) {
        return false;
    }
    if (lCount > 1) {
        return io_Table.AssignUInt32("COUNT", lCount - 1) == 0;
    }
    // Set before the delete is tried, so it tells which branch ran and not that the delete worked;
    // the return value tells that.
    io_bRemoved = true;
    return io_Table.DeleteRecord(-1) == 0 && io_Table.Pack() == 0;
}

bool KrdQryTable::AppendFirstHit(KrdTable& io_Table, std::uint32_t in_lId) {
    // The chain stops at the first failure, so a half-filled record is never appended.
    return io_Table.AppendStart() == 0 && io_Table.Blank() == 0 &&
           io_Table.AssignUInt32("ID", in_lId) == 0 && io_Table.AssignUInt32("COUNT", 1) == 0 &&
           io_Table.Append() == 0;
}
