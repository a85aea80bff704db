#include "datamodel/KrdDSSelection.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdListDS.h"

struct KrdDSSelection::List {
    KrdListDS* m_pList = nullptr;
    int m_lCount = 0;
    // Items known to go before the answer: the first m_lPassed of the list (searching from the
    // end: the last m_lPassed, which go after it).
    int m_lPassed = 0;
    // The item read ahead of the passed ones, at the 1-based position m_lCandidateAt (none
    // past the end).
    std::unique_ptr<KrdDO> m_pCandidate;
    int m_lCandidateAt = 0;
    // The candidate of the step before, kept: after a block of the halved step is passed, the
    // next candidate is that item, which need not be read again.
    std::unique_ptr<KrdDO> m_pAhead;
    int m_lAheadAt = 0;
    // The position the list stands on: the one read last.
    int m_lReadAt = 0;
    // The last passed item, when it was read.
    std::unique_ptr<KrdDO> m_pLastPassed;
};

KrdDSSelection::KrdDSSelection() = default;

KrdDSSelection::~KrdDSSelection() = default;

void KrdDSSelection::AddList(KrdListDS* in_pList, int in_lCount) {
    List& list = m_Lists.emplace_back();
    list.m_pList = in_pList;
    list.m_lCount = std::max(in_lCount, 0);
}

int KrdDSSelection::GetPassed(std::size_t in_lList) const {
    return in_lList < m_Lists.size() ? m_Lists[in_lList].m_lPassed : 0;
}

bool KrdDSSelection::EndsEqual(std::size_t in_lList) const {
    if (in_lList >= m_Lists.size() || !m_pItem) {
        return false;
    }
    const List& list = m_Lists[in_lList];
    return list.m_pLastPassed && list.m_pLastPassed->Compare(*m_pItem, true) == kDOEqual;
}

std::unique_ptr<KrdDO> KrdDSSelection::TakeNext(std::size_t in_lList) {
    if (in_lList >= m_Lists.size()) {
        return nullptr;
    }
    List& list = m_Lists[in_lList];
    // A candidate kept from an earlier step is read again, so that the list stands on it.
    if (list.m_pCandidate && list.m_lReadAt != list.m_lCandidateAt) {
        list.m_pCandidate = list.m_pList->GoTo(static_cast<std::uint32_t>(list.m_lCandidateAt));
        list.m_lReadAt = list.m_lCandidateAt;
    }
    return std::move(list.m_pCandidate);
}

bool KrdDSSelection::Select(int in_lIndex) {
    m_pItem.reset();
    std::int64_t lTotal = 0;
    for (List& list : m_Lists) {
        KrdListDS* pList = list.m_pList;
        int lCount = list.m_lCount;
        list = List();
        list.m_pList = pList;
        list.m_lCount = lCount;
        lTotal += list.m_lCount;
    }
    if (in_lIndex < 0 || in_lIndex >= lTotal) {
        return false;
    }
    const auto lLists = static_cast<std::int64_t>(m_Lists.size());
    // Items still to pass before the answer, from the nearer end.
    const std::int64_t lFromEnd = lTotal - 1 - in_lIndex;
    m_bFromEnd = lFromEnd < in_lIndex;
    std::int64_t lLeft = m_bFromEnd ? lFromEnd : in_lIndex;
    std::int64_t lStep = 1;
    while (2 * lStep * lLists <= lLeft) {
        lStep *= 2;
    }
    for (; lStep > 1; lStep /= 2) {
        if (lLeft < lStep * lLists) {
            continue;
        }
        if (!ReadCandidates(static_cast<int>(lStep))) {
            return false;
        }
        std::vector<std::size_t> heap = CandidateHeap();
        // While this many items are left, the first candidate and the items before it in its
        // list all go before the answer: at most lStep items of each list go before it.
        for (; lLeft >= lStep * lLists; lLeft -= lStep) {
            if (!PassBlock(heap, static_cast<int>(lStep))) {
                return false;
            }
        }
    }
    // Fewer than twice as many items as lists are left to pass: a merge of the lists' next
    // items passes them.
    if (!ReadCandidates(1)) {
        return false;
    }
    std::vector<std::size_t> heap = CandidateHeap();
    for (; lLeft > 0; --lLeft) {
        if (!PassBlock(heap, 1)) {
            return false;
        }
    }
    if (heap.empty()) {
        return false;
    }
    m_pItem = m_Lists[heap.front()].m_pCandidate->Clone();
    return !m_bFromEnd || TurnToFront(heap.front());
}

bool KrdDSSelection::TurnToFront(std::size_t in_lAnswer) {
    for (std::size_t i = 0; i < m_Lists.size(); ++i) {
        List& list = m_Lists[i];
        int lAfter = list.m_lPassed;
        if (i == in_lAnswer) {
            // The answer stays the candidate; the item before it was not needed until now.
            list.m_lPassed = list.m_lCount - lAfter - 1;
            list.m_pLastPassed.reset();
            if (list.m_lPassed > 0) {
                list.m_pLastPassed = list.m_pList->GoTo(static_cast<std::uint32_t>(list.m_lPassed));
                list.m_lReadAt = list.m_lPassed;
                if (!list.m_pLastPassed) {
                    return false;
                }
            }
        } else {
            // The first item not passed from the end is the last before the answer, and the
            // last passed from the end is the first after it.
            list.m_lPassed = list.m_lCount - lAfter;
            std::swap(list.m_pCandidate, list.m_pLastPassed);
            list.m_lCandidateAt = list.m_lPassed + 1;
        }
    }
    return true;
}

bool KrdDSSelection::ReadCandidates(int in_lStep) {
    for (std::size_t i = 0; i < m_Lists.size(); ++i) {
        List& list = m_Lists[i];
        list.m_pAhead = std::move(list.m_pCandidate);
        list.m_lAheadAt = list.m_lCandidateAt;
        if (!ReadCandidate(i, list.m_lPassed + in_lStep)) {
            return false;
        }
    }
    return true;
}

bool KrdDSSelection::ReadCandidate(std::size_t in_lList, int in_lRank) {
    List& list = m_Lists[in_lList];
    list.m_pCandidate.reset();
    if (in_lRank > list.m_lCount) {
        list.m_lCandidateAt = 0;
        return true;
    }
    const int lPosition = m_bFromEnd ? list.m_lCount + 1 - in_lRank : in_lRank;
    list.m_lCandidateAt = lPosition;
    if (list.m_pAhead && list.m_lAheadAt == lPosition) {
        list.m_pCandidate = std::move(list.m_pAhead);
        return true;
    }
    list.m_pCandidate = list.m_pList->GoTo(static_cast<std::uint32_t>(lPosition));
    list.m_lReadAt = lPosition;
    return list.m_pCandidate != nullptr;
}

bool KrdDSSelection::PassBlock(std::vector<std::size_t>& io_Heap, int in_lStep) {
    // Enough items are left to pass that some list has a candidate; none means the counts
    // did not hold.
    if (io_Heap.empty()) {
        return false;
    }
    auto after = [this](std::size_t a, std::size_t b) { return GoesAfter(a, b); };
    std::pop_heap(io_Heap.begin(), io_Heap.end(), after);
    std::size_t lFirst = io_Heap.back();
    io_Heap.pop_back();
    List& list = m_Lists[lFirst];
    list.m_lPassed += in_lStep;
    list.m_pLastPassed = std::move(list.m_pCandidate);
    if (!ReadCandidate(lFirst, list.m_lPassed + in_lStep)) {
        return false;
    }
    if (list.m_pCandidate) {
        io_Heap.push_back(lFirst);
        std::push_heap(io_Heap.begin(), io_Heap.end(), after);
    }
    return true;
}

std::vector<std::size_t> KrdDSSelection::CandidateHeap() const {
    std::vector<std::size_t> heap;
    for (std::size_t i = 0; i < m_Lists.size(); ++i) {
        if (m_Lists[i].m_pCandidate) {
            heap.push_back(i);
        }
    }
    std::make_heap(heap.begin(), heap.end(),
                   [this](std::size_t a, std::size_t b) { return GoesAfter(a, b); });
    return heap;
}

bool KrdDSSelection::GoesAfter(std::size_t a, std::size_t b) const {
    int lOrder = m_Lists[a].m_pCandidate->Compare(*m_Lists[b].m_pCandidate, true);
    if (m_bFromEnd) {
        // From the end the greater item goes first, and of equal ones the later list's.
        return lOrder == kDOBefore || (lOrder == kDOEqual && a < b);
    }
    return lOrder == kDOAfter || (lOrder == kDOEqual && a > b);
}
