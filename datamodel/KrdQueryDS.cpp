/*
 * Serves the hits of a search by passing list calls to the attached handler and stamping the hits
 * that come back. AttachQuery makes, binds, opens and runs a handler, in that order; SetHandler
 * takes one that is ready. The current position is kept by the handler, so Next and Previous
 * ignore their argument and every fetch, including those made by FindLike and FindInResults, can
 * move it.
 */
#include "datamodel/KrdQueryDS.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdListedMedia.h"
#include "datamodel/KrdQryHitSource.h"
#include "datamodel/KrdQryRequest.h"
#include "datamodel/KrdSearchedBook.h"
#include "storage/KrdTable.h"

KrdQueryDS::KrdQueryDS(int in_lDSType, KrdSearchedBook* in_pBook)
    : KrdListDS(in_lDSType), m_pBook(in_pBook) {}

KrdQueryDS::~KrdQueryDS() = default;

bool KrdQueryDS::AttachQuery(KrdQryRequest& io_Query) {
    // Dropped before anything can fail, so a failed attach never goes on serving the previous
    // search's hits.
    m_pHandler.reset();
    if (m_pBook == nullptr) {
        return false;
    }
    int lKind = io_Query.IsMediaSearch() ? m_pBook->GetMediaSearchEngineType()
                                         : m_pBook->GetSearchEngineType();
    m_pHandler = KrdFactory().CreateQryHandler(lKind, m_pBook, nullptr);
    if (!m_pHandler) {
        return false;
    }
    m_pHandler->SetDataSource(this);
    m_pHandler->BindTarget(GetTable(), false);
    if (!m_pHandler->Open()) {
        return false;
    }
    // Stored before the query runs, for StampResult to put on each hit. If an earlier step fails,
    // the old value stays.
    m_lSortKind = io_Query.GetOrderMode();
    return m_pHandler->RunQuery(io_Query);
}

void KrdQueryDS::SetHandler(std::unique_ptr<KrdQryHitSource> in_pHandler) {
    m_pHandler = std::move(in_pHandler);
}

std::unique_ptr<KrdDO> KrdQueryDS::StampResult(std::unique_ptr<KrdDO> in_pResult,
                                               const std::uint8_t& in_Rank) {
    // The cast gives null for a missing result as well as for an object of another class, so both
    // pass through unstamped.
    if (auto* pMedia = dynamic_cast<KrdListedMedia*>(in_pResult.get())) {
        pMedia->SetResultRank(in_Rank);
        pMedia->SetSortKind(m_lSortKind);
        // A plain pointer: the handler stays owned here and is destroyed when AttachQuery or
        // SetHandler replaces it.
        pMedia->SetQueryHandler(m_pHandler.get());
    }
    return in_pResult;
}

bool KrdQueryDS::UpdateDO(KrdDO&) {
    return false;
}

std::unique_ptr<KrdDO> KrdQueryDS::Next(KrdDO*) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->NextResult(rank), rank) : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::Previous(KrdDO*) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->PreviousResult(rank), rank) : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                              bool in_bAllowLast) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->FindResultByText(in_Name, in_lLow, in_lHigh,
                                                                 in_bAllowLast, rank),
                                    rank)
                      : nullptr;
}

namespace {

// The rank byte of a hit (0 for an object that is not a media object).
std::uint8_t RankOf(const KrdDO& in_Object) {
    const auto* pMedia = dynamic_cast<const KrdListedMedia*>(&in_Object);
    return pMedia != nullptr ? pMedia->GetResultRank() : 0;
}

// Whether the hit sorts before a target of rank in_Rank and sort key in_Key: a higher rank
// first, then a sort key that the target's comes after (code-unit order, a prefix first).
bool SortsBefore(const KrdDO& in_Hit, std::uint8_t in_Rank, const wstring& in_Key) {
    const std::uint8_t rank = RankOf(in_Hit);
    wstring key;
    // For a target of rank 5 with key "c", hits of rank 6, or of rank 5 with key "b", sort before
    // it. A hit with the same rank and key does not, which makes the bisection stop at the first
    // of several equals.
    return rank > in_Rank || (rank == in_Rank && in_Key > in_Hit.GetSortKey(key));
}

}  // namespace

std::unique_ptr<KrdDO> KrdQueryDS::FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) {
    std::unique_ptr<KrdDO> pFound = FindInResults(in_Object, in_lLow, in_lHigh);
    // The walks below are needed only when the landing hit compares equal to the object without
    // being the same one.
    if (!pFound || in_Object.IsSame(*pFound) || pFound->Compare(in_Object, false) != kDOEqual) {
        return pFound;
    }
    // Among the hits that compare equal to the object, look for the very same one: forward
    // first, then backward from where the search landed.
    const std::uint32_t lLanded = GetPosition();
    for (auto pNext = Next(nullptr); pNext && pNext->Compare(in_Object, false) == kDOEqual;
         pNext = Next(nullptr)) {
        if (in_Object.IsSame(*pNext)) {
            return pNext;
        }
    }
    // The forward walk has moved the handler; without this, Previous would not start from the
    // landing hit.
    GoTo(lLanded);
    std::uint32_t lFirstEqual = lLanded;
    for (auto pPrevious = Previous(nullptr);
         pPrevious && pPrevious->Compare(in_Object, false) == kDOEqual;
         pPrevious = Previous(nullptr)) {
        // Read straight after Previous, while the handler still stands on that hit; the last value
        // kept is the lowest equal number.
        lFirstEqual = GetPosition();
        if (in_Object.IsSame(*pPrevious)) {
            return pPrevious;
        }
    }
    // Suppose the ranks are 9, 6, 5, 5, 5, 1 and hits 2 to 4 compare equal to a rank 5 target
    // without being the same. The search lands on 3, the backward walk lowers lFirstEqual to 2,
    // and hit 2 is fetched again.
    return GoTo(lFirstEqual);
}

std::unique_ptr<KrdDO> KrdQueryDS::FindInResults(const KrdDO& in_Object, int in_lLow,
                                                 int in_lHigh) {
    const auto* pTarget = dynamic_cast<const KrdListedMedia*>(&in_Object);
    if (pTarget == nullptr || !m_pHandler) {
        return nullptr;
    }
    std::uint32_t lLow = in_lLow > 0 ? static_cast<std::uint32_t>(in_lLow) : 1;
    // The handler writes its two progress figures: it is given places for them.
    int lFound = 0;
    int lSearched = 0;
    std::uint32_t lHigh =
        in_lHigh > 0 ? static_cast<std::uint32_t>(in_lHigh) : GetCount(&lFound, &lSearched);
    const std::uint8_t rank = pTarget->GetResultRank();
    // Without a rank there is nothing to bisect by, since hits are ordered by rank first.
    if (rank == 0) {
        wstring text;
        in_Object.GetText(text, 0);
        return FindByName(text, static_cast<int>(lLow), static_cast<int>(lHigh), true);
    }
    wstring key;
    in_Object.GetSortKey(key);
    std::unique_ptr<KrdDO> pFirst = GoTo(lLow);
    // Settles the lower end: either this hit is already the answer, or lLow sorts before the
    // target, which the loop relies on.
    if (!pFirst || !SortsBefore(*pFirst, rank, key)) {
        return pFirst;
    }
    // Throughout, lLow sorts before the target, while lHigh is the upper bound or a middle that
    // did not. The loop ends when they are neighbours.
    while (lLow + 1 < lHigh) {
        // Adding half the distance avoids overflow in lLow + lHigh. Bounds 1 and 6 give 1 + 5 / 2
        // = 3.
        const std::uint32_t lMiddle = lLow + (lHigh - lLow) / 2;
        std::unique_ptr<KrdDO> pMiddle = GoTo(lMiddle);
        if (pMiddle && SortsBefore(*pMiddle, rank, key)) {
            lLow = lMiddle;
        } else {
            // A middle that cannot be fetched also lands here, so the range shrinks on every pass.
            lHigh = lMiddle;
        }
    }
    // Fetched again because the handler may stand on another middle; callers read GetPosition
    // afterwards.
    return GoTo(lHigh);
}

std::unique_ptr<KrdDO> KrdQueryDS::OnEvent(int in_lCode, KrdDO* in_pObject) {
    return m_pHandler ? m_pHandler->NotifyChange(in_lCode, in_pObject) : nullptr;
}

bool KrdQueryDS::HasCursor() {
    return m_pHandler && m_pHandler->HasMergedList();
}

std::unique_ptr<KrdDO> KrdQueryDS::GetPending() {
    return m_pHandler ? m_pHandler->GetLastItem() : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::GoTo(std::uint32_t in_lPosition) {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->FetchResult(in_lPosition, rank), rank) : nullptr;
}

std::uint32_t KrdQueryDS::GetCount(int* io_pFirst, int* io_pSecond) {
    if (m_pHandler) {
        return m_pHandler->GetSearchCounts(io_pFirst, io_pSecond);
    }
    // With no handler the figures are still set, so the caller's variables hold 0; either pointer
    // may be null here.
    if (io_pFirst != nullptr) {
        *io_pFirst = 0;
    }
    if (io_pSecond != nullptr) {
        *io_pSecond = 0;
    }
    return 0;
}

std::unique_ptr<KrdDO> KrdQueryDS::First() {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->FirstResult(rank), rank) : nullptr;
}

std::unique_ptr<KrdDO> KrdQueryDS::Last() {
    std::uint8_t rank = 0;
    return m_pHandler ? StampResult(m_pHandler->LastResult(rank), rank) : nullptr;
}

bool KrdQueryDS::RemoveCurrent(KrdDO&) {
    return false;
}

std::uint32_t KrdQueryDS::GetPosition() {
    // Hits are numbered from 1, so 0 cannot be mistaken for one.
    return m_pHandler ? m_pHandler->GetCurrentIndex() : 0;
}
