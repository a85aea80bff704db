// KrdBookUpdater: the run's frame (Prepare, Finish), the template name and the rewrite of one
// media object.
#include "compiler/KrdBookUpdater.h"

#include <memory>
#include <utility>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "search/KrdQryHandler.h"
#include "storage/KrdThreadTableState.h"
#include "storage/tables/KrdQryTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

// Id lists of a run grow in steps of 4000 bytes.
constexpr std::int32_t kIdListBytes = 4000;
// The index update modes of the full-text handler.
constexpr std::int32_t kIndexChanged = 3;

// A text field of the first record of the table at the path (table type 1, shareable); false
// when the table or the field cannot be read.
bool ReadFirstRecordText(const wstring& in_sPath, const char* in_pField, wstring& io_sValue) {
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(KrdBookCompiler::kTableType, in_sPath);
    return pTable != nullptr && pTable->HasField(in_pField) && pTable->Top(nullptr) == 0 &&
           !pTable->IsEof() && pTable->GetString(in_pField, io_sValue) == 0;
}

}  // namespace

KrdBookUpdater::KrdBookUpdater(KrdLibrary* in_pLibrary) : KrdBookOperator(in_pLibrary) {}

KrdBookUpdater::~KrdBookUpdater() {
    m_pHandler.reset();
    if (m_pCompiler != nullptr) {
        m_pCompiler->CloseQueryTables(m_QueryTables);
        m_QueryTypes.clear();
    }
    m_pOwnCompiler.reset();
    m_pCompiler = nullptr;
    m_pUpdateViewData.reset();
    if (m_pTreeSource) {
        m_pTreeSource.reset();
        NotifyBookFolder();
    }
}

std::unique_ptr<KrdIdList> KrdBookUpdater::MakeIdList() {
    auto pList = std::make_unique<KrdIdList>();
    pList->SetBuffer(nullptr, 0, kIdListBytes, kIdListBytes);
    return pList;
}

void KrdBookUpdater::NotifyBookFolder() {
    wstring folder;
    if (m_pLibrary != nullptr &&
        m_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kBookFolder, m_sBookPath,
                                    KrdPathLocation::kDataOnly, true) &&
        !folder.empty()) {
        NotifyFileReplaced(folder);
    }
}

void KrdBookUpdater::ReadTemplateName(const wstring* in_pSuffix) {
    if (m_pLibrary == nullptr) {
        return;
    }
    wstring entry;
    m_pLibrary->GetBookKindPath(entry, KrdLibraryKind::kLibEntryTable, m_sBookPath,
                                KrdPathLocation::kDataOnly, true);
    if (entry.empty()) {
        return;
    }
    wstring name;
    bool bFound =
        in_pSuffix != nullptr && ReadFirstRecordText(entry + *in_pSuffix, "TEMPNAME", name);
    if (!bFound) {
        // The book's own entry names the ISBN; the library record of that ISBN the set.
        wstring isbn;
        wstring library;
        if (!ReadFirstRecordText(entry, "ISBN", isbn) ||
            !m_pLibrary->GetKindPath(library, KrdLibraryKind::kLibraryTable,
                                     KrdPathLocation::kDataOnly, false)) {
            return;
        }
        std::unique_ptr<KrdTable> pLibrary =
            OpenExistingTable(KrdBookCompiler::kTableType, library);
        if (pLibrary == nullptr || !pLibrary->PadToFieldWidth("ISBN", isbn) ||
            pLibrary->SeekString(isbn, "ISBN", true) != 0 ||
            pLibrary->GetString("TEMPNAME", name) != 0) {
            return;
        }
    }
    // The set's name names folders that are removed: only one plain name is taken.
    while (!name.empty() && name.back() == u' ') {
        name.pop_back();
    }
    m_sTemplateName = IsSingleName(name) ? name : wstring();
}

void KrdBookUpdater::AttachCompiler(KrdBookCompiler* in_pCompiler) {
    m_pOwnCompiler.reset();
    m_pCompiler = nullptr;
    if ((m_wOptions & kOwnCompiler) != 0) {
        // The compiler joins its folders with "\": the book folder without its own.
        wstring folder = m_sBookFolderPath;
        if (!folder.empty() && folder.back() == u'\\') {
            folder.pop_back();
        }
        m_pOwnCompiler = std::make_unique<KrdBookCompiler>();
        m_pOwnCompiler->SetFolders(wstring(), folder, folder, KrdBookCompiler::kTableType);
        m_pCompiler = m_pOwnCompiler.get();
    } else {
        m_pCompiler = in_pCompiler;
    }
    if (m_pCompiler != nullptr && (m_wOptions & kCompilerProgress) != 0) {
        m_pCompiler->SetProgressCallback(m_pProgress);
    }
}

bool KrdBookUpdater::OpenUpdateViewData() {
    wstring path;
    if (!m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kUpdateViewdataTable, m_sBookPath,
                                     KrdPathLocation::kDataOnly, false)) {
        wstring folder;
        m_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kUpdateFolder, m_sBookPath,
                                    KrdPathLocation::kDataOnly, true);
        m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kUpdateViewdataTable, m_sBookPath,
                                    KrdPathLocation::kDataOnly, true);
        if (folder.empty() || path.empty() || !CreateFolderPath(folder)) {
            return false;
        }
        KrdViewdataTable schema;
        schema.Attach(path, KrdBookCompiler::kTableType, nullptr);
        if (!schema.CreateTable()) {
            return false;
        }
        m_pLibrary->RefreshBookPath(KrdLibraryKind::kUpdateFolder, m_sBookPath, true);
        m_pLibrary->RefreshBookPath(KrdLibraryKind::kUpdateViewdataTable, m_sBookPath, true);
    }
    m_pUpdateViewData = OpenExistingTable(KrdBookCompiler::kTableType, path);
    return m_pUpdateViewData != nullptr;
}

bool KrdBookUpdater::Prepare(KrdBookCompiler* in_pCompiler) {
    if ((m_wOptions & kExpandArchive) != 0 && !ExpandArchive(false)) {
        return false;
    }
    if (m_pLibrary == nullptr) {
        return false;
    }
    m_pLibrary->GetBookKindPath(m_sBookFolderPath, KrdLibraryKind::kBookFolder, m_sBookPath,
                                KrdPathLocation::kDataOnly, true);
    if (m_pBook == nullptr) {
        AttachCompiler(in_pCompiler);
        if (m_pCompiler == nullptr) {
            return false;
        }
        if ((m_wOptions & kCreateBook) != 0) {
            wstring program;
            m_pLibrary->GetKindPath(program, KrdLibraryKind::kProgramFolder,
                                    KrdPathLocation::kDataOnly, true);
            if (!m_pCompiler->CreateBook(program, m_pLibrary, static_cast<std::int32_t>(m_lBookId),
                                         true, false)) {
                return false;
            }
            m_pBook = m_pCompiler->GetBook();
            if (m_pBook != nullptr && m_pBook->GetBookDO() != nullptr) {
                m_pBook->GetBookDO()->SetBookPath(m_sBookPath);
            }
        } else {
            m_pBook = m_pCompiler->GetBook();
            m_pCompiler->ReadLibraryEntry(nullptr);
        }
    }
    if (m_pBook == nullptr) {
        return false;
    }
    if ((m_wOptions & kOpenUpdateViewData) != 0 && !OpenUpdateViewData()) {
        return false;
    }
    if ((m_wOptions & kMakeHandler) != 0) {
        m_pHandler = KrdFactory().CreateQryHandler<KrdQryHandler>(m_pBook->GetSearchEngineType(),
                                                                  m_pBook, nullptr);
        if (!m_pHandler) {
            return false;
        }
    }
    if ((m_wOptions & kMakeChangedIds) != 0) {
        m_pChangedIds = MakeIdList();
    }
    if ((m_wOptions & kOpenQueryTables) != 0 && m_pCompiler != nullptr) {
        m_pCompiler->LoadQueryTypes(m_QueryTypes);
        m_pCompiler->OpenQueryTables(m_QueryTypes, false, m_QueryTables);
    }
    return true;
}

bool KrdBookUpdater::ReloadLoadedBook() {
    wstring isbn = m_sIsbn;
    if (m_pBook != nullptr && m_pBook->GetBookDO() != nullptr) {
        isbn = m_pBook->GetBookDO()->GetISBN();
    }
    if (m_pLibrary == nullptr || isbn.empty()) {
        return true;
    }
    for (std::uint32_t lID = 1; lID < m_pLibrary->GetBookCount(); ++lID) {
        KrdBook* pBook = m_pLibrary->GetBookOfID(lID);
        if (pBook != nullptr && pBook->GetBookDO() != nullptr &&
            pBook->GetBookDO()->GetISBN() == isbn) {
            return pBook->ReloadAttributes();
        }
    }
    // A library that has not loaded the book holds nothing to bring up to date.
    return true;
}

bool KrdBookUpdater::Finish(bool in_bChanged) {
    if ((m_wOptions & kOpenQueryTables) != 0 && m_pCompiler != nullptr) {
        m_pCompiler->CloseQueryTables(m_QueryTables);
        m_QueryTypes.clear();
    }
    if (in_bChanged && m_pCompiler != nullptr) {
        m_pCompiler->BuildMediaQueryTable();
        NotifyStep(999, 1000, 9, 0);
        if (m_pHandler) {
            m_pHandler->EndIndexUpdate(true);
        }
        NotifyStep(1000, 1000, 9, 0);
    }
    if ((m_wOptions & kMakeChangedIds) != 0) {
        m_pChangedIds.reset();
    } else if (m_pTreeSource) {
        m_pTreeSource.reset();
        NotifyBookFolder();
    }
    if ((m_wOptions & kMakeHandler) != 0) {
        m_pHandler.reset();
    }
    const bool bResult = !in_bChanged || ReloadLoadedBook();
    m_pOwnCompiler.reset();
    m_pCompiler = nullptr;
    m_pBook = nullptr;
    if ((m_wOptions & kOpenUpdateViewData) != 0) {
        m_pUpdateViewData.reset();
    }
    if ((m_wOptions & kExpandArchive) != 0) {
        m_pEntryTable.reset();
        if (!m_sBookFolderPath.empty()) {
            DeleteFilesWithBaseName(u"libentry", m_sBookFolderPath);
        }
    }
    return bResult;
}

bool KrdBookUpdater::UpdateMediaObject(KrdQLMediaUpdateDO& io_Object,
                                       KrdBookCompiler* in_pCompiler) {
    if ((m_wOptions & kBookFromObject) != 0) {
        auto* pBook = dynamic_cast<KrdQLBook*>(io_Object.GetOwner());
        if (pBook == nullptr || pBook->GetBookDO() == nullptr) {
            return false;
        }
        m_lBookId = pBook->GetBookDO()->GetIDValue();
        m_sBookPath = pBook->GetBookDO()->GetBookPath();
        m_pBook = pBook;
    }
    if (!Prepare(in_pCompiler)) {
        Finish(false);
        return false;
    }
    const std::uint32_t lID = io_Object.GetIDValue();
    std::unique_ptr<KrdTable> pTree = m_pBook->OpenTreeTable(0);
    // Only the record of the object's own id is written: without one nothing is.
    bool bDone = lID != 0 && pTree != nullptr && pTree->SeekUInt32(lID, "ID", true) == 0 &&
                 io_Object.WriteRecord(*pTree) && pTree->Flush() == 0;
    pTree.reset();
    if (bDone && (m_wOptions & kMakeHandler) != 0 && m_pHandler) {
        if (!m_pChangedIds) {
            m_pChangedIds = MakeIdList();
        }
        m_pChangedIds->Add(lID);
        m_pHandler->SetBatchCall(false);
        bDone = m_pHandler->AddDocumentIdList(*m_pChangedIds, kIndexChanged, false);
        m_pHandler->SetBatchCall(true);
    }
    return Finish(false) && bDone;
}
