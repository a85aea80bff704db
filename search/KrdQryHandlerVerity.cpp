// The full-text handler's index updates, searches and hits over the kit (the query texts are
// in KrdQryHandlerVerityText.cpp, the marking of hits in KrdQryHandlerVerityHighlight.cpp).
#include "search/KrdQryHandlerVerity.h"

#include <algorithm>
#include <chrono>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdIdList.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "search/IndexBookItems.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVeritySearch.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"

namespace {

// The collection calls that prepare a step of the kit's work.
constexpr std::int32_t kEndUpdateCall = 17;
constexpr std::int32_t kMaintenanceCall = 20;
constexpr std::int32_t kSingleDocumentCall = 34;
constexpr std::int32_t kBatchCallCleared = 59;
constexpr std::int32_t kBatchCallSet = 63;
// The update mode that takes documents out of the collection; 1 adds and 3 indexes again.
constexpr std::int32_t kRemoveMode = 2;
// The maintenance values, in the order they run.
constexpr std::int32_t kMaintenanceValues[] = {1, 4, 8, 64, 16};
// Work steps given to a started search while it has counted no hit, after the first.
constexpr int kExtraWorkRounds = 10;
// The options with which a title looked for is normalised.
constexpr std::uint16_t kTitleTextOptions = 0xFF;

KrdQryControlVerity* FullTextControlOf(KrdBook* in_pOwner, KrdQryControl* in_pControl) {
    if (in_pControl == nullptr && in_pOwner != nullptr && in_pOwner->GetLibrary() != nullptr) {
        in_pControl = dynamic_cast<KrdQryControl*>(in_pOwner->GetLibrary()->GetQryControl());
    }
    return dynamic_cast<KrdQryControlVerity*>(in_pControl);
}

}  // namespace

KrdQryHandlerVerity::KrdQryHandlerVerity(KrdBook* in_pOwner, KrdQryControl* in_pControl)
    : KrdQryHandler(in_pOwner, in_pControl),
      m_pControl(FullTextControlOf(in_pOwner, in_pControl)),
      m_pLibrary(in_pOwner != nullptr ? in_pOwner->GetLibrary() : nullptr) {}

KrdQryHandlerVerity::~KrdQryHandlerVerity() = default;

bool KrdQryHandlerVerity::Open() {
    return true;
}

bool KrdQryHandlerVerity::Close() {
    return true;
}

// ---- the collection

bool KrdQryHandlerVerity::OpenCollection(bool in_bCreate) {
    if (m_pControl == nullptr || m_pOwner == nullptr) {
        return false;
    }
    plat::fulltext::Collection* pCollection = nullptr;
    if (!m_pControl->GetBookCollection(m_pOwner, in_bCreate, pCollection) ||
        pCollection == nullptr) {
        return false;
    }
    m_pCollection = pCollection;
    return true;
}

bool KrdQryHandlerVerity::PrepareCollection(std::int32_t in_lCode) {
    if (m_pCollection == nullptr) {
        return false;
    }
    // The kit needs no preparation before a batch, a single document or maintenance; the end
    // of an update makes what was submitted visible and durable.
    if (in_lCode == kEndUpdateCall) {
        return Kept(m_pCollection->Commit());
    }
    return true;
}

// ---- index updates

bool KrdQryHandlerVerity::Kept(const plat::Status& in_Done) {
    if (!in_Done.IsOk() && m_pControl != nullptr) {
        m_pControl->NoteFailure(in_Done);
    }
    return in_Done.IsOk();
}

bool KrdQryHandlerVerity::BeginIndexUpdate(std::uint32_t in_lCount, std::int32_t in_lMode,
                                           bool in_bCreate) {
    if (!OpenCollection(in_bCreate)) {
        return false;
    }
    m_bUpdateOpen = true;
    m_lBatchCapacity = in_lCount;
    m_lBatchMode = in_lMode;
    m_BatchKeys.clear();
    m_BatchKeys.reserve(std::min<std::size_t>(in_lCount, kBatchSize));
    return true;
}

bool KrdQryHandlerVerity::AddDocumentId(std::uint32_t in_lId) {
    return m_bUpdateOpen && AddDocumentKey(KrdQryControlVerity::MakeDocumentKey(m_pOwner, in_lId));
}

bool KrdQryHandlerVerity::AddDocumentKey(std::string in_Key) {
    if (!m_bUpdateOpen) {
        return false;
    }
    // The batch goes to the kit whenever it is full, whatever number was announced.
    m_BatchKeys.push_back(std::move(in_Key));
    return m_BatchKeys.size() < kBatchSize || SubmitDocumentBatch();
}

bool KrdQryHandlerVerity::AddDocument(KrdDO& io_Item) {
    const KrdDOID* pID = io_Item.GetID(nullptr, false);
    return pID != nullptr && AddDocumentId(pID->GetValue());
}

bool KrdQryHandlerVerity::SubmitDocumentBatch() {
    if (m_pCollection == nullptr) {
        m_BatchKeys.clear();
        return false;
    }
    bool bDone = PrepareCollection(GetBatchCall() ? kBatchCallSet : kBatchCallCleared);
    if (bDone && !m_BatchKeys.empty()) {
        const auto kind = m_lBatchMode == kRemoveMode ? plat::fulltext::SubmitKind::kDelete
                                                      : plat::fulltext::SubmitKind::kIndex;
        bDone = Kept(m_pCollection->Submit(m_BatchKeys, kind));
    }
    // A failed batch is discarded too: its keys are not submitted twice.
    m_BatchKeys.clear();
    return bDone;
}

bool KrdQryHandlerVerity::EndIndexUpdate(bool in_bCommit) {
    if (!m_bUpdateOpen) {
        return false;
    }
    const bool bSubmitted = m_BatchKeys.empty() || SubmitDocumentBatch();
    m_bUpdateOpen = false;
    m_BatchKeys = {};
    m_lBatchCapacity = 0;
    if (in_bCommit && !OptimiseCollection()) {
        return false;
    }
    // The end of every update makes its documents visible to searches.
    return PrepareCollection(kEndUpdateCall) && bSubmitted;
}

bool KrdQryHandlerVerity::AddAllDocuments() {
    if (!m_bUpdateOpen || m_pOwner == nullptr) {
        return false;
    }
    // The items that are documents of their own, in the tree's sequence.
    bool bAdded = true;
    plat::Status cause;
    for (std::string& key : BookItemKeys(m_pOwner, &cause)) {
        bAdded = AddDocumentKey(std::move(key)) && bAdded;
    }
    if (!cause.IsOk()) {
        // The items the tree gave are added all the same; the answer says the rest is not.
        if (m_pControl != nullptr) {
            m_pControl->NoteFailure(cause);
        }
        return false;
    }
    return bAdded;
}

bool KrdQryHandlerVerity::AddDocumentIdList(KrdIdList& io_List, std::int32_t in_lMode,
                                            bool in_bCreate) {
    if (!BeginIndexUpdate(io_List.GetIdCount(), in_lMode, in_bCreate)) {
        return false;
    }
    bool bAdded = true;
    for (std::uint32_t lId = io_List.First(); lId != 0; lId = io_List.Next()) {
        bAdded = AddDocumentId(lId) && bAdded;
    }
    return EndIndexUpdate(false) && bAdded;
}

bool KrdQryHandlerVerity::UpdateDocument(KrdDO& io_Item, std::int32_t in_lMode) {
    const KrdDOID* pID = io_Item.GetID(nullptr, false);
    if (pID == nullptr || !OpenCollection(false) || !PrepareCollection(kSingleDocumentCall)) {
        return false;
    }
    const std::string key = KrdQryControlVerity::MakeDocumentKey(m_pOwner, pID->GetValue());
    const auto kind = in_lMode == kRemoveMode ? plat::fulltext::SubmitKind::kDelete
                                              : plat::fulltext::SubmitKind::kIndex;
    return Kept(m_pCollection->Submit({&key, 1}, kind)) && PrepareCollection(kEndUpdateCall);
}

bool KrdQryHandlerVerity::OptimiseCollection() {
    // A handler made for the maintenance alone has not opened the collection yet.
    if (m_pCollection == nullptr && !OpenCollection(false)) {
        return false;
    }
    for (const std::int32_t lValue : kMaintenanceValues) {
        static_cast<void>(lValue);  // the kit's maintenance is one step whatever is asked
        if (!PrepareCollection(kMaintenanceCall) || !Kept(m_pCollection->Maintain())) {
            return false;
        }
    }
    return true;
}

// ---- queries

bool KrdQryHandlerVerity::RunQuery(KrdQuery& io_Query) {
    m_pSearch.reset();
    m_lResultCount = -1;
    m_lCurrentIndex = 0;
    m_lProgressEstimate = 1;
    m_bInterrupted = false;
    if (m_pControl == nullptr) {
        return false;
    }
    // A failure of an earlier search is not this one's.
    m_pControl->NoteFailure({});
    // The query's faults first: every book would meet them alike.
    wstring text;
    m_TextFault.clear();
    if (!BuildQueryText(io_Query, text)) {
        m_pControl->NoteFailure(plat::Status::Failure(
            plat::ErrorCode::InvalidName,
            m_TextFault.empty() ? "the query cannot be written as a search" : m_TextFault));
        return false;
    }
    if (!OpenCollection(false)) {
        if (!m_pControl->IsLastFailureTheBooks()) {
            return false;
        }
        LeaveBookOut(m_pControl->GetLastFailure());
        return true;
    }
    m_QueryText = NarrowText(text);
    plat::fulltext::SearchRequest request;
    request.m_Query = m_QueryText;
    request.m_Parser = io_Query.IsFreeText() ? plat::fulltext::QueryParserKind::kFreeText
                                             : plat::fulltext::QueryParserKind::kQueryLanguage;
    request.m_lMaxHits = io_Query.GetMaxHits() == 0 ? -1 : io_Query.GetMaxHits();
    request.m_Sort = GetSortOrder(io_Query);
    request.m_StepBudget = m_StepBudget;
    const auto end = std::chrono::steady_clock::now() + m_StepBudget;
    plat::Result<std::unique_ptr<plat::fulltext::Search>> search =
        m_pCollection->NewSearch(request);
    if (!search) {
        m_FieldName.clear();
        m_pControl->NoteFailure(search.GetStatus());
        return false;
    }
    m_pSearch = std::make_unique<RunningSearch>();
    m_pSearch->m_pSearch = std::move(search).Value();
    WorkStep();
    ReadSearchCounts(nullptr, nullptr);
    for (int i = 0;
         i < kExtraWorkRounds && m_lResultCount <= 0 && m_pSearch && m_pSearch->m_bWorkLeft &&
         !m_bInterrupted && std::chrono::steady_clock::now() < end;
         ++i) {
        WorkStep();
        ReadSearchCounts(nullptr, nullptr);
    }
    return true;
}

void KrdQryHandlerVerity::WorkStep() {
    m_pSearch->m_bWorkLeft = m_pSearch->Work();
    if (!m_pSearch->m_StepFailure.IsOk()) {
        LeaveBookOut(m_pSearch->m_StepFailure);
        return;
    }
    // A search that has taken its whole time is given no more work: it ends with the hits
    // found so far.
    m_bInterrupted = m_pSearch->m_bWorkLeft && m_pSearch->m_Worked >= m_SearchTimeLimit;
}

void KrdQryHandlerVerity::LeaveBookOut(const plat::Status& in_Cause) {
    if (m_pOwner != nullptr) {
        m_pOwner->NoteUnreadable(in_Cause);
    }
    m_pSearch.reset();
    m_lResultCount = 0;
    m_lCurrentIndex = 0;
}

bool KrdQryHandlerVerity::FreeSearch() {
    m_pSearch.reset();
    m_bInterrupted = false;
    m_FieldName.clear();
    return true;
}

std::uint32_t KrdQryHandlerVerity::GetSearchCounts(int* io_pSearched, int* io_pTotal) {
    if (m_pSearch && m_pSearch->m_bWorkLeft && !m_bInterrupted) {
        const auto end = std::chrono::steady_clock::now() + m_StepBudget;
        do {
            WorkStep();
        } while (m_pSearch && m_pSearch->m_bWorkLeft && std::chrono::steady_clock::now() < end);
    }
    return ReadSearchCounts(io_pSearched, io_pTotal);
}

std::uint32_t KrdQryHandlerVerity::ReadSearchCounts(int* io_pSearched, int* io_pTotal) {
    std::uint32_t lHits = 0;
    std::uint32_t lSearched = 0;
    if (m_pSearch) {
        const plat::fulltext::SearchInfo info = m_pSearch->m_pSearch->Info();
        lHits = std::min(info.m_lHits, info.m_lHitsKept);
        lSearched = info.m_lSearched;
        m_lResultCount = static_cast<std::int32_t>(lHits);
        if (m_bInterrupted) {
            // Ended at its time limit: the documents searched are all it will search, so a
            // caller polling until the two counts meet stops here (IsSearchPartial says the
            // rest was not searched).
            m_lProgressEstimate = lSearched;
        } else if (!m_pSearch->m_bWorkLeft) {
            // The search has ended: what it looked at is all there was (none, in an empty
            // collection), so a caller polling until the two counts meet stops here.
            m_lProgressEstimate = lSearched;
        } else if (info.m_lProgress != 0) {
            const auto lEstimate =
                static_cast<std::uint32_t>(std::uint64_t{lSearched} * 1000 / info.m_lProgress);
            m_lProgressEstimate = std::max(m_lProgressEstimate, lEstimate);
        }
    }
    if (io_pSearched != nullptr) {
        *io_pSearched = m_pSearch ? static_cast<int>(lSearched) : 0;
    }
    if (io_pTotal != nullptr) {
        *io_pTotal = m_pSearch ? static_cast<int>(m_lProgressEstimate) : 0;
    }
    return lHits;
}

bool KrdQryHandlerVerity::IsReady() {
    return true;
}

std::uint32_t KrdQryHandlerVerity::GetCurrentIndex() {
    return m_lCurrentIndex;
}

// ---- hits

std::unique_ptr<KrdDO> KrdQryHandlerVerity::FetchResult(std::uint32_t in_lIndex,
                                                        std::uint8_t& io_Score) {
    if (!m_pSearch || m_lResultCount <= 0 || in_lIndex == 0 ||
        in_lIndex > static_cast<std::uint32_t>(m_lResultCount)) {
        return nullptr;
    }
    plat::Result<plat::fulltext::SearchHit> hit = m_pSearch->m_pSearch->Hit(in_lIndex - 1);
    if (!hit) {
        return BookFailed(hit.GetStatus());
    }
    m_lCurrentIndex = in_lIndex;
    io_Score = m_bRanked ? static_cast<std::uint8_t>(hit->m_bScore + m_ScoreOffset) : 0;
    plat::Result<std::string> key = m_pSearch->m_pSearch->DocumentKey(hit->m_lDocument);
    if (!key) {
        return BookFailed(key.GetStatus());
    }
    KrdDS* pSource = GetDataSource();
    if (pSource == nullptr) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pItem =
        pSource->GetDOByID(KrdLocalMOID(KrdQryControlVerity::ParseDocumentKey(*key)));
    if (!pItem && pSource->GetTable() != nullptr) {
        // A hit whose item the tree cannot find is a tree that cannot be read, unless the
        // item is simply not there (taken out since the collection was written).
        return BookFailed(pSource->GetTable()->GetLastStatus());
    }
    return pItem;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::BookFailed(const plat::Status& in_Cause) {
    if (!in_Cause.IsOk() && in_Cause.Code() != plat::ErrorCode::NotFound) {
        LeaveBookOut(in_Cause);
    }
    return nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::FirstResult(std::uint8_t& io_Score) {
    return FetchResult(1, io_Score);
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::NextResult(std::uint8_t& io_Score) {
    return FetchResult(m_lCurrentIndex + 1, io_Score);
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::PreviousResult(std::uint8_t& io_Score) {
    return FetchResult(m_lCurrentIndex - 1, io_Score);
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::LastResult(std::uint8_t& io_Score) {
    return m_lResultCount > 0 ? FetchResult(static_cast<std::uint32_t>(m_lResultCount), io_Score)
                              : nullptr;
}

bool KrdQryHandlerVerity::GetResultText(std::uint32_t in_lIndex, wstring& io_Text) {
    if (!m_pSearch || in_lIndex == 0) {
        return false;
    }
    plat::Result<plat::fulltext::SearchHit> hit = m_pSearch->m_pSearch->Hit(in_lIndex - 1);
    if (!hit) {
        return false;
    }
    plat::Result<std::string> value =
        m_pSearch->m_pSearch->FieldValue(hit->m_lDocument, kSortField);
    if (!value) {
        return false;
    }
    io_Text = WidenText(*value);
    return true;
}

std::unique_ptr<KrdDO> KrdQryHandlerVerity::FindResultByText(const wstring& in_Text, int in_lFirst,
                                                             int in_lLast, bool in_bClamp,
                                                             std::uint8_t& io_Score) {
    if (!m_pSearch || m_lResultCount <= 0) {
        return nullptr;
    }
    wstring text = in_Text;
    NormaliseText(text, kTitleTextOptions);
    const auto lCount = static_cast<std::uint32_t>(m_lResultCount);
    std::uint32_t lFirst = in_lFirst <= 0 ? 1 : static_cast<std::uint32_t>(in_lFirst);
    std::uint32_t lLast = in_lLast <= 0 ? lCount : static_cast<std::uint32_t>(in_lLast);
    lLast = std::min(lLast, lCount);
    lFirst = std::min(lFirst, lLast);
    const auto titleOf = [this](std::uint32_t in_lIndex) {
        wstring title;
        GetResultText(in_lIndex, title);
        return title;
    };
    // A title equal to the text is not below it: the first hit is the answer then too.
    if (text.compare(titleOf(lFirst)) <= 0) {
        return FetchResult(lFirst, io_Score);
    }
    if (text.compare(titleOf(lLast)) > 0) {
        return in_bClamp ? FetchResult(lLast, io_Score) : nullptr;
    }
    // title(low) < text <= title(high).
    std::uint32_t lLow = lFirst;
    std::uint32_t lHigh = lLast;
    while (lLow + 1 < lHigh) {
        const std::uint32_t lMiddle = lLow + (lHigh - lLow) / 2;
        if (text.compare(titleOf(lMiddle)) > 0) {
            lLow = lMiddle;
        } else {
            lHigh = lMiddle;
        }
    }
    return FetchResult(lHigh, io_Score);
}
