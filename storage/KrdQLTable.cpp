#include "storage/KrdQLTable.h"

#include <sstream>

#include "foundation/KruText.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruSiblingPath.h"
#include "platform/TestKillPoint.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/TextFile.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableMakers.h"
#include "storage/KrdThreadTableState.h"

namespace {

// The table implementation of a table type key; null for a key that nobody registered.
std::unique_ptr<KrdTable> MakeTable(std::int32_t in_lKey) {
    return KrdTableMakers::CreateTable(in_lKey);
}

// The tests' kill hook inside a re-index (plat::KillAtTestPoint), under QUILLORA_TABLE_KILL_AT:
// the point "reindex-" + the table's name in lower case ("reindex-tree"), met when the old index
// file is gone and the new one not yet made, as a crash there leaves the table.
void KillInsideReindex(const wstring& in_BasePath) {
    const std::size_t lStart = in_BasePath.find_last_of(u"\\/:");
    const wstring name = lStart == wstring::npos ? in_BasePath : in_BasePath.substr(lStart + 1);
    plat::KillAtTestPoint("QUILLORA_TABLE_KILL_AT",
                          ("reindex-" + NarrowText(ToLowerText(name))).c_str());
}

// Switches the automatic opening of the production index off for a scope, on again after it
// (also when the open in between throws).
class AutoOpenOff {
public:
    explicit AutoOpenOff(KrdTable& io_Table) : m_Table(io_Table) { m_Table.SetAutoOpen(false); }
    ~AutoOpenOff() { m_Table.SetAutoOpen(true); }
    AutoOpenOff(const AutoOpenOff&) = delete;
    AutoOpenOff& operator=(const AutoOpenOff&) = delete;

private:
    KrdTable& m_Table;
};

// A text file written under a temporary sibling name and put in place of the target only when
// it is complete, so a failed export never leaves half a dump where the old one was.
class DumpFile {
public:
    bool Open(const wstring& in_Path) {
        m_Target = NarrowText(in_Path);
        if (!MakeSiblingPath(m_Target, "dump", m_Sibling)) {
            return false;
        }
        plat::Result<plat::fs::TextFile> file =
            plat::fs::TextFile::Open(m_Sibling, plat::fs::TextMode::Write);
        if (!file) {
            return false;
        }
        m_File.emplace(std::move(*file));
        return true;
    }
    // Writes what the stream holds and empties it; false after any failed write.
    bool Write(std::ostringstream& io_Text) {
        if (m_bOk && !m_File->Write(io_Text.str()).IsOk()) {
            m_bOk = false;
        }
        io_Text.str(std::string());
        return m_bOk;
    }
    bool Commit() {
        m_bOk =
            m_bOk && m_File->Close().IsOk() && plat::fs::MovePath(m_Sibling, m_Target, true).IsOk();
        m_bCommitted = m_bOk;
        return m_bOk;
    }
    ~DumpFile() {
        if (m_File && !m_bCommitted) {
            // A dump given up: its caller reports the failure, the clean-up is a best effort.
            m_File->Close().IgnoreError();
            plat::fs::RemoveFile(m_Sibling).IgnoreError();
        }
    }

private:
    std::string m_Target;
    std::string m_Sibling;
    std::optional<plat::fs::TextFile> m_File;
    bool m_bOk = true;
    bool m_bCommitted = false;
};

}  // namespace

KrdQLTable::KrdQLTable() = default;

KrdQLTable::~KrdQLTable() = default;

void KrdQLTable::Attach(const wstring& in_Path, std::int32_t in_lTableTypeKey,
                        KrdCompiler* in_pCompiler) {
    m_BasePath = in_Path;
    m_pTable.reset();
    if (!in_Path.empty()) {
        m_pTable = MakeTable(in_lTableTypeKey);
    }
    m_lTableTypeKey = in_lTableTypeKey;
    m_pCompiler = in_pCompiler;
}

bool KrdQLTable::Reopen(std::uint8_t in_Reserved) {
    m_pTable.reset();
    m_pTable = MakeTable(1);
    return m_pTable && m_pTable->Open(m_BasePath, 0, in_Reserved, 0, 1) == 0;
}

bool KrdQLTable::OpenImportFile(const wstring& in_Path) {
    m_pInputFile = std::make_unique<KrdInputFile>();
    if (!m_pInputFile->Open(in_Path)) {
        // No input is attached, so an import that follows fails instead of reading nothing.
        m_pInputFile.reset();
        return false;
    }
    return true;
}

void KrdQLTable::DefineTags() {}

std::uint8_t KrdQLTable::GetCreationOption() const {
    return 0;
}

bool KrdQLTable::DefineSecondaryFields() {
    return false;
}

bool KrdQLTable::DefineSecondaryTags() {
    return false;
}

bool KrdQLTable::Reindex(bool in_bUseSecondary) {
    KrdTable* pTable = nullptr;
    bool bWasOpen = false;
    if (in_bUseSecondary) {
        DefineSecondaryTags();
        pTable = m_pSecondaryTable ? m_pSecondaryTable.get() : m_pTable.get();
    } else if (m_pTable) {
        // The tags go to a fresh table object: the one that created the table holds its tags
        // already, and adding them twice would make an index with every tag doubled.
        bWasOpen = m_pTable->IsOpen();
        if (m_pTable->Close() != 0) {
            return false;  // the old object keeps the cause (GetTable)
        }
        m_pTable = MakeTable(m_lTableTypeKey);
        if (m_pTable) {
            DefineTags();
        }
        pTable = m_pTable.get();
    }
    if (pTable == nullptr) {
        return false;
    }
    if (in_bUseSecondary) {
        bWasOpen = pTable->IsOpen();
        if (bWasOpen && pTable->Close() != 0) {
            return false;
        }
    }
    NotifyFileReplaced(m_BasePath);
    {
        AutoOpenOff autoOpenOff(*pTable);
        if (pTable->Open(m_BasePath, 0, 0, GetCreationOption(), 0) != 0) {
            return false;  // the index file is left as it was
        }
    }
    // The engine keeps the production index at base + ".cdx"; a "." in a folder's name is
    // no extension of the base.
    DeleteFileAt(m_BasePath + u".cdx");
    KillInsideReindex(m_BasePath);
    const bool bCreated = pTable->CreateIndex(u"") == 0;
    if (pTable->IsOpen() && !bWasOpen && pTable->Close() != 0) {
        return false;
    }
    return bCreated;
}

bool KrdQLTable::ExportText(const wstring& in_Path, bool in_bAlternate) {
    if (!m_pTable) {
        return false;
    }
    KrdTable& table = *m_pTable;
    if (table.Open(m_BasePath, 0, 0, 0, 1) != 0) {
        return false;
    }
    DumpFile file;
    if (!file.Open(in_Path)) {
        return false;
    }
    std::ostringstream text;
    if (in_bAlternate) {
        WriteAltExportHeader(text);
    } else {
        WriteExportHeader(text);
    }
    bool bOk = file.Write(text);
    // Records marked deleted and not yet packed are counted but never stood on: the dump
    // holds the live records only. A table with no live record has no first one.
    bool bMoved = table.Top(nullptr) == 0;
    const std::int32_t lCount = table.GetRecordCount();
    for (std::int32_t l = 0; bOk && bMoved && l < lCount && !table.IsEof(); ++l) {
        if (in_bAlternate) {
            WriteAltExportRow(text);
        } else {
            WriteExportRow(text);
        }
        bOk = file.Write(text);
        bMoved = table.Skip(nullptr, 1) == 0;
    }
    return bOk && file.Commit();
}

bool KrdQLTable::ImportText() {
    if (!m_pInputFile || !m_pTable || !m_pTable->IsOpen()) {
        return false;
    }
    KrdTable& table = *m_pTable;
    ReportProgress(0, 0, 7);
    std::int32_t lLine = 0;
    bool bOk = true;
    while (m_pInputFile->ReadLine()) {
        ++lLine;
        if (!ReportProgress(lLine, 0, 0)) {
            ReportMessage(kImportCancelledMessage);
            m_pInputFile->Close();
            return false;
        }
        if (table.AppendStart() != 0 || table.Blank() != 0) {
            bOk = false;
            break;
        }
        // A line the class cannot read gives no record.
        if (ReadImportRecord() && table.Append() != 0) {
            bOk = false;
            break;
        }
    }
    if (bOk) {
        ReportProgress(lLine + 1, lLine + 1, 0);
    }
    m_pInputFile->Close();
    return bOk;
}

bool KrdQLTable::ReadImportRecord() {
    return false;
}

bool KrdQLTable::WriteExportHeader(std::ostream& /*io_Stream*/) {
    return false;
}

bool KrdQLTable::WriteExportRow(std::ostream& /*io_Stream*/) {
    return false;
}

bool KrdQLTable::WriteAltExportHeader(std::ostream& /*io_Stream*/) {
    return false;
}

bool KrdQLTable::WriteAltExportRow(std::ostream& /*io_Stream*/) {
    return false;
}

std::int32_t KrdQLTable::ReportMessage(std::int32_t in_lNumber, const wstring* in_pText1,
                                       const wstring* in_pText2, const wstring* in_pText3) {
    if (m_pCompiler != nullptr) {
        return m_pCompiler->AskMessage(in_lNumber, in_pText1, in_pText2, in_pText3);
    }
    if (m_MessageCallback) {
        return m_MessageCallback(m_lUserData, in_lNumber, in_pText1, in_pText2, in_pText3,
                                 KrdMessageKind::kAsk);
    }
    return 0;
}

bool KrdQLTable::ReportTwoNumbersAndText(std::int32_t in_lNumber, std::uint32_t in_lValue1,
                                         std::uint32_t in_lValue2, const wstring* in_pText3) {
    const wstring value1 = MessageNumberText(in_lValue1);
    const wstring value2 = MessageNumberText(in_lValue2);
    return ReportMessage(in_lNumber, &value1, &value2, in_pText3) != 0;
}

bool KrdQLTable::ReportTwoNumbers(std::int32_t in_lNumber, std::uint32_t in_lValue1,
                                  std::uint32_t in_lValue2) {
    return ReportTwoNumbersAndText(in_lNumber, in_lValue1, in_lValue2, nullptr);
}

void KrdQLTable::NotifyMessage(std::int32_t in_lNumber, const wstring* in_pText1,
                               const wstring* in_pText2, const wstring* in_pText3) {
    if (m_pCompiler != nullptr) {
        m_pCompiler->NotifyMessage(in_lNumber, in_pText1, in_pText2, in_pText3);
    } else if (m_MessageCallback) {
        m_MessageCallback(m_lUserData, in_lNumber, in_pText1, in_pText2, in_pText3,
                          KrdMessageKind::kNotify);
    }
}

bool KrdQLTable::ReportProgress(std::int32_t in_lCurrent, std::int32_t in_lTotal,
                                std::int32_t in_lPhase) {
    if (m_pCompiler != nullptr) {
        return m_pCompiler->ReportProgress(in_lCurrent, in_lTotal, in_lPhase, 0, 0);
    }
    return !m_ProgressCallback || m_ProgressCallback(in_lCurrent, in_lTotal, in_lPhase, 0, 0);
}

void KrdQLTable::SetMessageCallback(std::uint32_t in_lUserData, KrdMessageCallback in_Callback) {
    m_lUserData = in_lUserData;
    m_MessageCallback = std::move(in_Callback);
}

void KrdQLTable::SetProgressCallback(KrdProgressCallback in_Callback) {
    m_ProgressCallback = std::move(in_Callback);
}
