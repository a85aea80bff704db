// The book compiler's table builders (the tree pass, the media query table, copies and
// deletions of a compiled book's files), its progress stepping and its identity completion:
// the book's template set name, name and ISBN from the compile folder's library entry or from
// the book source's metadata.
#include <chrono>
#include <string>
#include <thread>

#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdMetaData.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQueryDS.h"
#include "foundation/KruException.h"
#include "foundation/KruNormalise.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "platform/fs/ReplaceNotice.h"
#include "search/KrdQryHandler.h"
#include "search/KrdQryHandlerMedia.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

const wstring kTreeTableName = u"tree";
const wstring kViewdataTableName = u"viewdata";

// The progress phases of the media query table and of the tree pass.
constexpr std::int32_t kMediaQueryPhase = 9;
constexpr std::int32_t kTreePassPhase = 11;
// The options of the sort key NAMESORT: lower case and the folding of the name tags.
constexpr std::uint16_t kNameSortOptions = 0x405c;
// The longest sort key the NAMESORT field keeps.
constexpr std::size_t kNameSortWidth = 80;
// The wait for the all-media search: one round is 500 ms; the full-text engine answers at
// once, so the rounds are bounded (a minute) rather than endless.
constexpr auto kPollInterval = std::chrono::milliseconds(500);
constexpr int kMaxPollRounds = 120;

// Tells every table manager that the file is about to be replaced, so none keeps it open.
void AnnounceReplaced(const wstring& in_sPath) {
    std::string path;
    if (NarrowPath(in_sPath, path)) {
        plat::fs::NotifyFileReplaced(path);
    }
}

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
    if (m_Folder1.empty()) {
        return nullptr;  // an installed book is completed without its source
    }
    if (!m_pMetaData) {
        CreateMetaData();
        if (!m_pMetaData) {
            return nullptr;
        }
        OpenMetaData();
    }
    return m_pMetaData.get();
}

void KrdBookCompiler::OpenMetaData() {
    m_pMetaData->SetSourceFolder(m_Folder1);
    if (m_pMetaData->IsOpen()) {
        return;  // read, and its refusals reported, before
    }
    m_pMetaData->Open();
    for (const wstring& path : m_pMetaData->GetRefusedFiles()) {
        AskMessage(kOutsideSourceMessage, &path);
    }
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
    std::unique_ptr<KrdTable> pTable = OpenLibraryEntry(false);
    if (!pTable || pTable->Top(nullptr) != 0 || pTable->IsEof()) {
        return;  // no record: the ISBN stays as it is
    }
    wstring isbn;
    if (pTable->GetString("ISBN", isbn) == 0) {
        pDO->SetISBN(isbn);
    }
}

void KrdBookCompiler::ReadLibraryEntryIdentity() {
    std::unique_ptr<KrdTable> pTable = OpenLibraryEntry(false);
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
    std::unique_ptr<KrdTable> pTable = OpenLibraryEntry(true);
    if (!pTable) {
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
    // The source is read afresh: a new metadata object over the source folder as it is now.
    CreateMetaData();
    if (m_pMetaData) {
        OpenMetaData();
        io_sIsbn = m_pMetaData->GetIsbn();
        io_sTitle = m_pMetaData->GetTitle();
        io_sBookVersion = m_pMetaData->GetBookVersion();
    }
    return true;
}

// ---- table builders

bool KrdBookCompiler::BuildTreeTable() {
    AskMessage(54);
    const wstring treePath = CompilePath(kTreeTableName);
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kTableType, treePath);
    if (!pTable) {
        return false;
    }
    // A table with no live record has no first one: the pass then has nothing to do.
    const bool bFirst = pTable->Top(nullptr) == 0;
    const std::int32_t lCount = std::max(pTable->GetRecordCount(), 0);
    m_lDocumentTotal = static_cast<std::uint32_t>(lCount);
    ReportProgress(1, lCount, kTreePassPhase, 0, 0);
    for (std::int32_t i = 1; bFirst && !pTable->IsEof(); ++i) {
        if (!ReportProgress(i, lCount, kTreePassPhase, 0, 0)) {
            m_lDocumentTotal = 0;
            return false;
        }
        wstring name;
        if (pTable->GetString("NAME", name) != 0) {
            m_lDocumentTotal = 0;
            return TableStepFailed(treePath, CauseOf(pTable->GetLastStatus()));
        }
        NormaliseText(name, kNameSortOptions);
        if (name.size() > kNameSortWidth) {
            std::uint32_t lId = 0;
            // A failed read leaves the default: the long name is reported without its item.
            static_cast<void>(pTable->GetUInt32("ID", lId));
            AskNumberMessage(53, lId);
        }
        if (pTable->AssignString("NAMESORT", name) != 0) {
            m_lDocumentTotal = 0;
            return TableStepFailed(treePath, CauseOf(pTable->GetLastStatus()));
        }
        KillPoint("tree-record");
        if (pTable->Skip(nullptr, 1) != 0) {
            break;
        }
    }
    ReportProgress(lCount, lCount, kTreePassPhase, 0, 0);
    m_lDocumentTotal = 0;
    // The last record's change is written back here, not by a move.
    if (pTable->Flush() != 0) {
        return TableStepFailed(treePath, CauseOf(pTable->GetLastStatus()));
    }
    pTable.reset();

    if (!ReindexTree()) {
        return false;  // the table layer refused the files it had just written
    }
    KillPoint("tree-reindexed");
    if (FileExists(CompilePath(kViewdataTableName), false)) {
        KrdViewdataTable viewdata;
        viewdata.Attach(CompilePath(kViewdataTableName), kTableType, this);
        if (!ReindexTable(viewdata, false)) {
            return false;  // the table layer refused the files it had just written
        }
    }
    KillPoint("tree-built");
    AskMessage(154);
    return true;
}

bool KrdBookCompiler::ReindexTree() {
    KrdTreeTable tree;
    tree.Attach(CompilePath(kTreeTableName), kTableType, this);
    return ReindexTable(tree, false);
}

bool KrdBookCompiler::BuildMediaQueryTable() {
    AskMessage(46);
    KrdQuery query;
    const auto lTime =
        static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
    std::uint32_t lHits = 0;
    if (m_pBook) {
        try {
            KrdQryHandlerMedia media(m_pBook.get());
            media.BindTarget(m_pBook->OpenTreeTable(0).release(), true);
            const bool bBegun = media.BeginIndexUpdate(0, 1, true);
            {
                const KrdQryTypeDO mediaType(5);
                const KrdQueryCondition condition(nullptr, mediaType,
                                                  KrdQueryCondition::kNoConnector, false);
                query.AddCondition(&condition);
            }
            // The hit source goes back to the book however the step ends.
            KrdBook* pBook = m_pBook.get();
            const auto release = [pBook](KrdDS* in_pSource) { pBook->ReleaseDS(in_pSource); };
            const std::unique_ptr<KrdDS, decltype(release)> pSource(
                pBook->CreateDS(KrdDSType::kQuery, nullptr), release);
            auto* pHits = dynamic_cast<KrdQueryDS*>(pSource.get());
            if (bBegun && pHits != nullptr && pHits->AttachQuery(query)) {
                int lSearched = 0;
                int lTotal = 0;
                for (int lRound = 1;; ++lRound) {
                    lHits = pHits->GetCount(&lSearched, &lTotal);
                    std::this_thread::sleep_for(kPollInterval);
                    if (lSearched == lTotal || lRound >= kMaxPollRounds ||
                        !ReportProgress(0, 0, kMediaQueryPhase, lTime, 0)) {
                        break;
                    }
                }
                std::unique_ptr<KrdDO> pHit = pHits->First();
                m_lDocumentTotal = lHits;
                ReportProgress(1, static_cast<std::int32_t>(lHits), kMediaQueryPhase, lTime, 0);
                m_lDocumentsIndexed = 0;
                for (std::uint32_t i = 1; i <= lHits && pHit; ++i) {
                    ++m_lDocumentsIndexed;
                    ReportProgress(static_cast<std::int32_t>(m_lDocumentsIndexed),
                                   static_cast<std::int32_t>(lHits), kMediaQueryPhase, lTime, 0);
                    media.AddDocument(*pHit);
                    KillPoint("media-hit");
                    pHit = pHits->Next(pHit.get());
                }
            }
            if (bBegun) {
                media.EndIndexUpdate(true);
                KillPoint("media-built");
            }
        } catch (const KruException&) {
            // The step never fails (its answer is always true): a book without a media query
            // table (code 13) has none to fill, and one whose table the layer refuses is left
            // as it is; a media search of the book then tells its own failure.
        }
    }
    ReportProgress(static_cast<std::int32_t>(lHits), static_cast<std::int32_t>(lHits),
                   kMediaQueryPhase, lTime, 0);
    m_lDocumentTotal = 0;
    AskMessage(153);
    return true;
}

bool KrdBookCompiler::CopyCompiledBook(const wstring& in_sTargetFolder) {
    AnnounceReplaced(CompilePath(u"attributes"));
    CopyFolderTree(m_Folder2, in_sTargetFolder, 0, nullptr, 0, nullptr);
    DeleteTableFiles(in_sTargetFolder, kTreeTableName, true);
    DeleteTableFiles(in_sTargetFolder, kViewdataTableName, true);
    wstring target = in_sTargetFolder;
    AppendBackslash(target);
    wstring query = target + u"query";
    if (FolderExists(query, true)) {
        RemoveFolderTree(query);
    }
    DeleteQueryTables(in_sTargetFolder);
    wstring temp = target + u"Temp";
    if (FolderExists(temp, true)) {
        RemoveFolderTree(temp);
    }
    return true;
}

bool KrdBookCompiler::DeleteTableFiles(const wstring& in_sFolder, const wstring& in_sBaseName,
                                       bool in_bIndexOnly) {
    wstring path = in_sFolder;
    AppendBackslash(path);
    path += in_sBaseName;
    DeleteFileAt(path + u".cdx");
    if (!in_bIndexOnly) {
        DeleteFileAt(path + u".dbf");
        DeleteFileAt(path + u".fpt");
    }
    return true;
}

bool KrdBookCompiler::OptimizeFullTextIndex() {
    AskMessage(0);
    std::unique_ptr<KrdQryHandler> pHandler =
        KrdFactory().CreateQryHandler<KrdQryHandler>(1, m_pBook.get(), FullTextControl());
    return pHandler && pHandler->OptimiseCollection();
}

// ---- progress stepping

void KrdBookCompiler::SetProgressPlan(std::uint32_t in_lStepsExpected, std::uint32_t in_lScale,
                                      std::uint32_t in_lTotal, std::int32_t in_lProgressTag) {
    m_lDocumentsSubmitted = in_lStepsExpected;
    m_lItemsWalked = in_lScale;
    m_lDocumentTotal = in_lTotal;
    m_lProgressTag = in_lProgressTag;
}

void KrdBookCompiler::StepProgress() {
    if (m_lDocumentsSubmitted == 0) {
        return;
    }
    ++m_lDocumentsIndexed;
    const auto lPosition = static_cast<std::int32_t>(static_cast<double>(m_lDocumentsIndexed) /
                                                     static_cast<double>(m_lDocumentsSubmitted) *
                                                     static_cast<double>(m_lItemsWalked));
    if (m_lDocumentTotal != 0) {
        m_bContinue = ReportProgress(lPosition, static_cast<std::int32_t>(m_lDocumentTotal), 1,
                                     m_lProgressTag, 0)
                          ? 1
                          : 0;
    }
}

// ---- identity

void KrdBookCompiler::ReconcileTempName(KrdBookDO* in_pBookDO) {
    wstring oldName;
    wstring newName;
    ReadLibraryEntryTempName(oldName);
    GetSourceTempName(newName);
    if (oldName.empty() || oldName == newName || in_pBookDO == nullptr) {
        return;
    }
    // The query types are found through the template set that TEMPNAME names.
    in_pBookDO->SetTempName(oldName);
    DeleteQueryTables(m_Folder2);
    in_pBookDO->SetTempName(newName);
    wstring folder = CompilePath(oldName);
    if (FolderExists(folder, true)) {
        RemoveFolderTree(folder);
    }
}
