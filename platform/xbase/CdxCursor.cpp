/*
 * Moves through the entries of one index tag in the tag's order and answers record numbers, 0 when
 * it runs off an end. The tree stores entries ascending, so a descending tag swaps ends and
 * directions. Top, Bottom, Seek and SetPosition settle through Land; Skip tries a step inside the
 * leaf first and falls back to Step. The current key may still lie in m_Place (m_bKeyInPlace), so
 * Current must copy it out before a search moves the place.
 */
#include "platform/xbase/CdxCursor.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/xbase/CdxPackedNode.h"
#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

namespace {

// An empty key matches every entry; an entry shorter than the key does not match.
bool BeginsWith(const CdxEntry& in_Entry, const std::string& in_Key) {
    return in_Entry.m_Key.compare(0, in_Key.size(), in_Key) == 0;
}

}  // namespace

Result<const CdxEntry*> CdxCursor::FirstInOrder(const CdxTree& in_Tree) {
    return Ascending() ? in_Tree.First(m_Place) : in_Tree.Last(m_Place);
}

Result<const CdxEntry*> CdxCursor::LastInOrder(const CdxTree& in_Tree) {
    return Ascending() ? in_Tree.Last(m_Place) : in_Tree.First(m_Place);
}

// Fills in the key on demand, even though const, so a walk that asks only for record numbers
// copies no keys for its steps within a leaf.
const CdxEntry& CdxCursor::Current() const {
    if (m_bKeyInPlace) {
        const CdxEntry* pEntry = m_Place.Entry();
        assert(pEntry != nullptr && pEntry->m_lRecord == m_Current.m_lRecord);
        CdxPackedNode::CopyKey(pEntry->m_Key, m_Current.m_Key);
        m_bKeyInPlace = false;
    }
    return m_Current;
}

// Answers the neighbouring entry, or null at the end, and leaves it to the caller to Take it;
// m_Current still holds the old entry for the comparison below.
Result<const CdxEntry*> CdxCursor::Step(const CdxTree& in_Tree, bool in_bForward) {
    assert(m_bOnEntry);
    // Stored order is ascending; a descending tag walks it backwards.
    bool bUp = in_bForward == Ascending();
    // The place moves (or is searched afresh) below: the current entry becomes the cursor's
    // own first.
    const CdxEntry& current = Current();
    // When the place can no longer be used, the neighbour is searched for by the current key and
    // record instead.
    Result<bool> bResumed = in_Tree.Resume(m_Place);
    if (!bResumed) {
        return bResumed.GetStatus();
    }
    // Made in place (a step is taken for every entry a walk passes).
    Result<const CdxEntry*> pNext =
        *bResumed
            ? (bUp ? in_Tree.Next(m_Place) : in_Tree.Previous(m_Place))
            : (bUp ? in_Tree.LowerBound(current, true, m_Place) : in_Tree.Before(current, m_Place));
    if (pNext && *pNext != nullptr) {
        // The neighbour must lie strictly beyond the current entry. Without this check, pages that
        // lead back to themselves would keep a walk going for ever.
        int c = CompareEntries(**pNext, current);
        if (bUp ? c <= 0 : c >= 0) {
            m_Place.Reset();
            return CorruptFile("damaged index " + m_Index.Path() + ": tag " +
                               m_Index.Tag(m_lTag).m_Name + " does not move on from record " +
                               std::to_string(current.m_lRecord) + " (reindex it)");
        }
    }
    return pNext;
}

// Takes over just the record number; m_Current's key is out of date until Current is called.
bool CdxCursor::StepWithinLeaf(const CdxTree& in_Tree, bool in_bUp) {
    if (!in_Tree.StepInLeaf(m_Place, in_bUp)) {
        return false;
    }
    m_Current.m_lRecord = m_Place.Record();
    m_bKeyInPlace = true;
    return true;
}

void CdxCursor::Take(const CdxEntry* in_pEntry) {
    m_bOnEntry = in_pEntry != nullptr;
    m_bKeyInPlace = false;
    if (m_bOnEntry) {
        m_Current.m_lRecord = in_pEntry->m_lRecord;
        // An entry that belongs to the place can stay there uncopied; one from elsewhere may not
        // outlive the caller.
        if (in_pEntry == m_Place.Entry()) {
            m_bKeyInPlace = true;
        } else {
            // Reuses the cursor's own key storage (the entry is never the cursor's own).
            CdxPackedNode::CopyKey(in_pEntry->m_Key, m_Current.m_Key);
        }
    } else {
        m_Place.Reset();
    }
}

// With no entry both flags are set, which is how an empty tag shows.
std::uint32_t CdxCursor::Land(const CdxEntry* in_pEntry) {
    Take(in_pEntry);
    m_bBof = !m_bOnEntry;
    m_bEof = !m_bOnEntry;
    return Record();
}

// A failure is passed on before the entry and flags are touched.
Result<std::uint32_t> CdxCursor::Land(const Result<const CdxEntry*>& in_Found) {
    if (!in_Found) {
        return in_Found.GetStatus();
    }
    return Land(*in_Found);
}

Result<std::uint32_t> CdxCursor::Top() {
    Current();  // the place moves: a failure leaves the cursor where it stood
    CdxTree tree = m_Index.Tree(m_lTag);
    return Land(FirstInOrder(tree));
}

Result<std::uint32_t> CdxCursor::Bottom() {
    Current();
    CdxTree tree = m_Index.Tree(m_lTag);
    return Land(LastInOrder(tree));
}

// Counts in tag order, negative backwards. Running off the end leaves no entry; running off the
// start stays on the first entry but still answers 0. From the third entry, Skip(-5) takes two
// steps, finds nothing on the next and stops on the first with m_bBof set.
Result<std::uint32_t> CdxCursor::Skip(long in_lCount) {
    CdxTree tree = m_Index.Tree(m_lTag);
    long lCount = in_lCount;
    if (!m_bOnEntry) {
        if (lCount >= 0) {
            m_bEof = true;
            return 0u;
        }
        // Backwards from the end of file: the first step lands on the last entry.
        Result<const CdxEntry*> pLast = LastInOrder(tree);
        if (!pLast || *pLast == nullptr) {
            return Land(pLast);
        }
        Take(*pLast);
        // Landing on the last entry used up one step: Skip(-1) from the end becomes 0 and answers
        // that entry.
        ++lCount;
    }
    m_bBof = false;
    m_bEof = false;
    // Stored order is ascending; a descending tag walks it backwards.
    bool bUp = Ascending();
    for (; lCount > 0; --lCount) {
        if (StepWithinLeaf(tree, bUp)) {
            continue;
        }
        Result<const CdxEntry*> pNext = Step(tree, true);
        if (!pNext) {
            return pNext.GetStatus();
        }
        if (*pNext == nullptr) {
            Take(nullptr);
            m_bEof = true;
            return 0u;
        }
        Take(*pNext);
    }
    for (; lCount < 0; ++lCount) {
        if (StepWithinLeaf(tree, !bUp)) {
            continue;
        }
        Result<const CdxEntry*> pPrevious = Step(tree, false);
        if (!pPrevious) {
            return pPrevious.GetStatus();
        }
        if (*pPrevious == nullptr) {
            // Before the first entry: stay on the first one (it may have been another entry
            // when ours was removed meanwhile).
            Result<const CdxEntry*> pFirst = FirstInOrder(tree);
            if (!pFirst) {
                return pFirst.GetStatus();
            }
            Take(*pFirst);
            m_bBof = true;
            // Both flags are set if the tag has become empty meanwhile.
            m_bEof = !m_bOnEntry;
            return 0u;
        }
        Take(*pPrevious);
    }
    return Record();
}

std::uint32_t CdxCursor::UpcomingBeyondLeaf(bool in_bUp, std::size_t in_lSteps) const {
    return m_Index.Tree(m_lTag).Upcoming(m_Place, in_bUp, in_lSteps, m_Hint);
}

// The rank in tag order over the count less one, so 0.0 is the first entry and 1.0 the last.
// Stored rank 1 of 5 gives 1 / 4 = 0.25, or (4 - 1) / 4 = 0.75 in a descending tag.
Result<double> CdxCursor::Position() const {
    if (!m_bOnEntry) {
        // An empty tag has both flags set and answers 0.0.
        return m_bEof && !m_bBof ? 1.0 : 0.0;
    }
    CdxTree tree = m_Index.Tree(m_lTag);
    Result<std::uint64_t> lCount = tree.Count();
    if (!lCount) {
        return lCount.GetStatus();
    }
    // A single entry would divide by zero below.
    if (*lCount <= 1) {
        return 0.0;
    }
    Result<std::uint64_t> lFound = tree.Rank(Current(), m_RankSums);
    if (!lFound) {
        return lFound.GetStatus();
    }
    // The count and the rank are found separately, and the current entry need not be in the tree,
    // so the rank can reach the count. The limit also keeps the descending subtraction from
    // wrapping.
    std::uint64_t lRank = std::min(*lFound, *lCount - 1);
    if (!Ascending()) {
        lRank = *lCount - 1 - lRank;
    }
    return static_cast<double>(lRank) / static_cast<double>(*lCount - 1);
}

// The reverse of Position: 0.5 among 5 entries gives rank 2.
Result<std::uint32_t> CdxCursor::SetPosition(double in_Fraction) {
    Current();
    CdxTree tree = m_Index.Tree(m_lTag);
    Result<std::uint64_t> lCount = tree.Count();
    if (!lCount) {
        return lCount.GetStatus();
    }
    // Must come first, as the count less one would wrap.
    if (*lCount == 0) {
        return Land(nullptr);
    }
    // clamp lets NaN through, and llround has no defined result for it.
    double fraction = std::isnan(in_Fraction) ? 0.0 : std::clamp(in_Fraction, 0.0, 1.0);
    auto lRank =
        static_cast<std::uint64_t>(std::llround(fraction * static_cast<double>(*lCount - 1)));
    if (!Ascending()) {
        lRank = *lCount - 1 - lRank;
    }
    Result<std::optional<CdxEntry>> found = tree.AtRank(lRank, m_RankSums);
    if (!found) {
        return found.GetStatus();
    }
    m_Place.Reset();  // found by rank, not by a way down
    // The entry lives in the local result, so Take has to copy its key.
    return Land(*found ? &**found : nullptr);
}

// Without in_bFromStart, a cursor already on a match moves to the next entry, so repeated calls go
// through all matches; otherwise the search starts afresh.
Result<CdxSeekResult> CdxCursor::Seek(std::string_view in_Key, bool in_bFromStart) {
    Current();
    CdxTree tree = m_Index.Tree(m_lTag);
    m_Index.SeekKey(m_lTag, in_Key, m_Sought.m_Key);
    // Record 0 sorts before the real records, so the search finds the first entry of an equal key.
    m_Sought.m_lRecord = 0;
    const std::string& key = m_Sought.m_Key;
    Result<const CdxEntry*> pFound = nullptr;
    if (!in_bFromStart && m_bOnEntry && BeginsWith(Current(), key)) {
        pFound = Step(tree, true);
    } else if (Ascending()) {
        pFound = tree.LowerBound(m_Sought, false, m_Place, m_FoundHint ? &m_FoundHint : nullptr);
    } else {
        // Backwards order: the last stored entry not above the highest key that begins
        // with the sought one.
        std::string highest = key;
        // For a key length of 4, "AB" becomes "AB" FF FF, the highest key that begins with it.
        highest.resize(m_Index.KeyLength(m_lTag), '\xFF');
        pFound = tree.Before(CdxEntry{highest, 0xFFFFFFFFu}, m_Place);
        CdxTree::Place exactPlace;
        // Before leaves out an entry equal to its bound, so that one is looked up separately, in a
        // place of its own to keep the first result usable.
        Result<const CdxEntry*> pExact =
            pFound ? tree.LowerBound({highest, 0xFFFFFFFFu}, false, exactPlace) : pFound;
        if (!pExact) {
            return pExact.GetStatus();
        }
        if (*pExact != nullptr && (*pExact)->m_Key == highest &&
            (*pExact)->m_lRecord == 0xFFFFFFFFu) {
            m_Place = std::move(exactPlace);
            pFound = m_Place.Entry();  // the entry moved with its place
        }
    }
    if (!pFound) {
        return pFound.GetStatus();
    }
    Land(*pFound);
    if (*pFound == nullptr) {
        // Land set both flags; a seek that finds nothing stands at the end only, where Position
        // answers 1.0.
        m_bBof = false;
        return CdxSeekResult::kEnd;
    }
    return BeginsWith(Current(), key) ? CdxSeekResult::kExact : CdxSeekResult::kAfter;
}

// Builds the entry from the record without looking in the tree. The place is dropped, so the next
// step has to search by this key and record.
void CdxCursor::StandOn(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record) {
    m_Current.m_Key = m_Index.KeyOf(m_lTag, in_Record);
    m_Current.m_lRecord = in_lRecord;
    m_bKeyInPlace = false;
    m_bOnEntry = true;
    m_Place.Reset();
    m_bBof = false;
    m_bEof = false;
}

}  // namespace plat::xbase
