// The book compiler's identity completion: the book's template set name, name and ISBN from
// the compile folder's library entry or from the book source's metadata.
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdMetaData.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"

namespace {

const wstring kEntryTableName = u"libentry";

}  // namespace

bool KrdBookCompiler::AcceptFolderName(const wstring& in_sName, wstring& io_sTarget) {
    if (!in_sName.empty() && !IsSingleName(in_sName)) {
        AskMessage(kRefusedNameMessage, &in_sName);
        return false;
    }
    io_sTarget = in_sName;
    return true;
}

KrdMetaData* KrdBookCompiler::OpenSourceMetaData() {
    if (!m_pMetaData) {
        CreateMetaData();
        if (!m_pMetaData) {
            return nullptr;
        }
        m_pMetaData->SetSourceFolder(m_Folder1);
        m_pMetaData->Open();
    }
    return m_pMetaData.get();
}

void KrdBookCompiler::SetBookIdentity(KrdBookDO* in_pBookDO) {
    KrdBookDO* pDO = in_pBookDO;
    if (pDO == nullptr && m_pBook) {
        pDO = m_pBook->GetBookDO();
    }
    if (pDO == nullptr) {
        return;
    }
    pDO->SetTempName(m_sTemplateName);
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kTableType, CompilePath(kEntryTableName));
    if (!pTable || pTable->Top(nullptr) != 0 || pTable->IsEof()) {
        return;  // no record: the ISBN stays as it is
    }
    wstring isbn;
    if (pTable->GetString("ISBN", isbn) == 0) {
        pDO->SetISBN(isbn);
    }
}

void KrdBookCompiler::ReadLibraryEntryIdentity() {
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kTableType, CompilePath(kEntryTableName));
    if (!pTable || pTable->Top(nullptr) != 0 || pTable->IsEof()) {
        return;
    }
    wstring value;
    if (pTable->GetString("ISBN", value) == 0) {
        m_sIsbn = value;
    }
    value.clear();
    if (pTable->GetString("TEMPNAME", value) == 0) {
        AcceptFolderName(value, m_sTemplateName);
    }
    value.clear();
    if (pTable->GetString("NAME", value) == 0) {
        m_sName = value;
    }
}

void KrdBookCompiler::ReadLibraryEntryTempName(wstring& io_sTempName) {
    const wstring path = CompilePath(kEntryTableName);
    if (!FileExists(path, false)) {
        AskMessage(146, &path);
        return;
    }
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kTableType, path);
    if (!pTable) {
        AskMessage(31, &path);
        return;
    }
    wstring value;
    if (pTable->Top(nullptr) == 0 && !pTable->IsEof() &&
        pTable->GetString("TEMPNAME", value) == 0) {
        AcceptFolderName(value, io_sTempName);
    }
}

void KrdBookCompiler::ReadSourceTempName() {
    wstring name;
    GetSourceTempName(name);
    m_sTemplateName = name;
}

void KrdBookCompiler::GetSourceTempName(wstring& io_sTempName) {
    if (KrdMetaData* pMeta = OpenSourceMetaData()) {
        AcceptFolderName(pMeta->GetTemplateName(), io_sTempName);
    }
}

bool KrdBookCompiler::ReadSourceIsbn(wstring& io_sIsbn) {
    if (KrdMetaData* pMeta = OpenSourceMetaData()) {
        io_sIsbn = pMeta->GetIsbn();
    }
    return true;
}

bool KrdBookCompiler::ReadSourceBookVersion(wstring& io_sBookVersion) {
    if (KrdMetaData* pMeta = OpenSourceMetaData()) {
        io_sBookVersion = pMeta->GetBookVersion();
    }
    return true;
}

bool KrdBookCompiler::ReadSourceIdentity(wstring& io_sTitle, wstring& io_sIsbn,
                                         wstring& io_sBookVersion) {
    if (!m_pMetaData) {
        CreateMetaData();
    }
    if (m_pMetaData) {
        m_pMetaData->Close();
        m_pMetaData->SetSourceFolder(m_Folder1);
        m_pMetaData->Open();
        io_sIsbn = m_pMetaData->GetIsbn();
        io_sTitle = m_pMetaData->GetTitle();
        io_sBookVersion = m_pMetaData->GetBookVersion();
    }
    return true;
}
