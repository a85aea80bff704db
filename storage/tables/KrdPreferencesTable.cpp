#include "storage/tables/KrdPreferencesTable.h"

#include <ostream>

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

// Whether a file name taken from an import file stays inside the import folder: not rooted,
// no drive, no step up. Both separators count, as the file layer accepts both.
bool StaysInFolder(const wstring& in_Name) {
    if (in_Name.empty() || in_Name.front() == u'\\' || in_Name.front() == u'/' ||
        IsRootedPath(in_Name) || in_Name.find(u':') != wstring::npos) {
        return false;
    }
    std::size_t lStart = 0;
    while (lStart <= in_Name.size()) {
        std::size_t lEnd = in_Name.find_first_of(u"\\/", lStart);
        if (lEnd == wstring::npos) {
            lEnd = in_Name.size();
        }
        if (wstring_view(in_Name).substr(lStart, lEnd - lStart) == u"..") {
            return false;
        }
        lStart = lEnd + 1;
    }
    return true;
}

}  // namespace

bool KrdPreferencesTable::OpenImportFile(const wstring& in_Path) {
    ParentFolder(in_Path, m_ImportFolder);
    return KrdQLTable::OpenImportFile(in_Path);
}

void KrdPreferencesTable::DefineTags() {
    if (KrdTable* pTable = GetTable()) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddTag("NAME", "NAME", nullptr, false, false, true));
    }
}

bool KrdPreferencesTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'C', 40},
        {"VALUE", 'M', 10},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdPreferencesTable::ReadValueFile(wstring& io_Value) const {
    wstring path = m_ImportFolder;
    AppendBackslash(path);
    path += io_Value;
    const bool bInside = StaysInFolder(io_Value);
    io_Value.clear();
    if (!bInside) {
        return;
    }
    // The name as written, else the name with any extension: read the file that was found.
    if (FileExists(path, true) && ReadTextFile(path, io_Value)) {
        return;
    }
    wstring found;
    if (FindFileAnyExtension(path, found)) {
        wstring folder;
        FolderOfPath(path, folder);
        ReadTextFile(folder + found, io_Value);
    }
}

bool KrdPreferencesTable::ReadPairsFromImportFile() {
    KrdInputFile* pInput = GetInputFile();
    if (pInput == nullptr) {
        return true;
    }
    pInput->SetTabAlsoSplits(true);
    wstring name;
    wstring kind;
    wstring value;
    while (pInput->ReadLine()) {
        pInput->NextToken(name);
        pInput->NextToken(kind);
        pInput->NextToken(value);
        if (ToLowerText(kind) == u"file") {
            ReadValueFile(value);
        }
        m_Pairs.Push(name, value);
    }
    return true;
}

bool KrdPreferencesTable::ImportPairs() {
    KrdTable* pTable = GetTable();
    KrdInputFile* pInput = GetInputFile();
    if (pTable == nullptr || !pTable->IsOpen() || pInput == nullptr) {
        return false;
    }
    const bool bRead = ReadPairsFromImportFile();
    pInput->Close();
    if (!bRead) {
        return false;
    }
    m_lImportCount = 1;
    ReportProgress(0, 0, 7);
    while (m_Pairs.Pop(m_CurrentName, m_CurrentValue)) {
        if (!ReportProgress(m_lImportCount, 0, 0)) {
            ReportMessage(kImportCancelledMessage);
            // The pairs not written belong to this import only: the next import of the
            // object must not write them into its table.
            m_Pairs.Clear();
            return false;
        }
        if (!ReadImportRecord()) {
            m_Pairs.Clear();
            return false;
        }
        ++m_lImportCount;
    }
    ReportProgress(m_lImportCount, m_lImportCount, 0);
    return true;
}

bool KrdPreferencesTable::WriteImportPair() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || pTable->AppendStart() != 0 || pTable->Blank() != 0) {
        return false;
    }
    if (m_CurrentValue.empty()) {
        ReportMessage(kEmptyValueMessage, &m_CurrentName);
    }
    return pTable->AssignString("NAME", m_CurrentName) == 0 &&
           pTable->AssignString("VALUE", m_CurrentValue) == 0 && pTable->Append() == 0;
}

bool KrdPreferencesTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "Name\tValue\n\n";
    return true;
}

bool KrdPreferencesTable::WriteExportRow(std::ostream& io_Stream) {
    if (KrdTable* pTable = GetTable()) {
        io_Stream << DumpText(*pTable, "NAME") << '\t' << DumpText(*pTable, "VALUE") << '\n';
    }
    return true;
}
