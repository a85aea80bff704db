/*
 * Keeps picked members as sorted lists of disjoint ranges and walks them one by one. Both sets
 * hand InsertMerging their own relation and two small functions that widen a range, so plain
 * values and tree navigators share one merge. KreRelateRanges decides on plain 64-bit numbers: the
 * values themselves, or the accumulated weights of the navigators. The walk state is a list
 * iterator whose end position means "at rest"; it is put at rest before ranges are erased, as it
 * could otherwise be left on an erased one. Membership tests look at the "all" flag first, while
 * the walks see just the stored ranges.
 */
#include "engines/KreRangeSets.h"

#include <iterator>
#include <utility>

#include "Navigator/Source/KrnDONav.h"

// Branches on the starts first, then on the ends. Both ends are inclusive and no start may exceed
// its own end. Ranges that touch, such as [1,3] and [4,6], share no member and so come out as
// kBefore.
KreRangeRelation KreRelateRanges(std::int64_t in_lStartX, std::int64_t in_lEndX,
                                 std::int64_t in_lStartY, std::int64_t in_lEndY) {
    if (in_lStartX == in_lStartY) {
        if (in_lEndX == in_lEndY) {
            return KreRangeRelation::kEqual;
        }
        // With equal starts the ends decide: against [4,6], [4,5] is kInside and [4,8] is kAround.
        return in_lEndX < in_lEndY ? KreRangeRelation::kInside : KreRangeRelation::kAround;
    }
    if (in_lStartX < in_lStartY) {
        // Reaching Y's end is enough to span it: [2,6] against [4,6] is kAround. That leaves
        // kOverlapsStart for an X that stops short of Y's end, as [2,5] does.
        if (in_lEndX >= in_lEndY) {
            return KreRangeRelation::kAround;
        }
        return in_lEndX >= in_lStartY ? KreRangeRelation::kOverlapsStart
                                      : KreRangeRelation::kBefore;
    }
    if (in_lEndX <= in_lEndY) {
        return KreRangeRelation::kInside;
    }
    // X ends after Y here, so its start tells whether they meet: against [4,6], [6,8] still shares
    // 6, while [7,9] is kAfter.
    return in_lStartX <= in_lEndY ? KreRangeRelation::kOverlapsEnd : KreRangeRelation::kAfter;
}

namespace {

// Inserts io_New into the sorted ranges and merges every range that shares a member with it
// into one. in_Relate gives the relation of two ranges; in_TakeFirst(to, from) gives "to" the
// first member of "from", in_TakeLast(to, from) its last.
template <class Range, class Relate, class TakeFirst, class TakeLast>
void InsertMerging(std::list<Range>& io_Ranges, Range&& io_New, Relate in_Relate,
                   TakeFirst in_TakeFirst, TakeLast in_TakeLast) {
    using Iterator = typename std::list<Range>::iterator;
    // The ranges after io_Merged that share members with it go into it.
    auto absorb = [&](Iterator io_Merged) {
        // The ranges are sorted, so those to take in follow directly, and the first one wholly
        // after the merged range ends the loop through the default case. The loop goes on from the
        // iterator erase returns; io_Merged stays usable, because erasing from a list leaves
        // iterators to other elements valid.
        for (Iterator it = std::next(io_Merged); it != io_Ranges.end();) {
            switch (in_Relate(*it, *io_Merged)) {
                case KreRangeRelation::kEqual:
                    io_Ranges.erase(it);
                    return;
                case KreRangeRelation::kInside:
                case KreRangeRelation::kBefore:
                    it = io_Ranges.erase(it);
                    break;
                // The later range sticks out past the merged one: with [3,9] merged, [8,12] gives
                // its last member and the result is [3,12]. The next turn compares against this
                // widened range.
                case KreRangeRelation::kOverlapsEnd:
                    in_TakeLast(*io_Merged, *it);
                    it = io_Ranges.erase(it);
                    break;
                case KreRangeRelation::kOverlapsStart:
                    in_TakeFirst(*io_Merged, *it);
                    it = io_Ranges.erase(it);
                    break;
                case KreRangeRelation::kAround:
                    io_Ranges.erase(io_Merged);
                    return;
                default:
                    return;
            }
        }
    };
    // Finds the first range that is not wholly before the new one. For [3,7] into [1,2] [4,5]
    // [6,8] [9], the first range is passed, [4,5] is replaced by [3,7], absorb widens that to
    // [3,8] with the help of [6,8] and stops at [9].
    for (Iterator it = io_Ranges.begin(); it != io_Ranges.end(); ++it) {
        switch (in_Relate(*it, io_New)) {
            // The members are held already, so the list stays as it is and the new range is
            // discarded.
            case KreRangeRelation::kEqual:
            case KreRangeRelation::kAround:
                return;
            case KreRangeRelation::kBefore:
                continue;
            case KreRangeRelation::kAfter:
                // The ranges before this one all end before the new range, so inserting here keeps
                // the order.
                io_Ranges.insert(it, std::move(io_New));
                return;
            case KreRangeRelation::kInside:
                *it = std::move(io_New);
                absorb(it);
                return;
            case KreRangeRelation::kOverlapsStart:
                // The stored range keeps its first member and grows at the end: [2,5] with [4,7]
                // becomes [2,7]. It may now reach the ranges after it, hence absorb.
                in_TakeLast(*it, io_New);
                absorb(it);
                return;
            case KreRangeRelation::kOverlapsEnd:
                // Only the start moves: [5,9] with [4,6] becomes [4,9]. The end is unchanged, so
                // no later range can have come within reach and absorb is not needed.
                in_TakeFirst(*it, io_New);
                return;
            default:
                return;
        }
    }
    io_Ranges.push_back(std::move(io_New));
}

std::unique_ptr<KrnDONav> CopyOf(KrnDONav* in_pNav) {
    return std::make_unique<KrnDONav>(*in_pNav, true);
}

std::int64_t Weight(KrnDONav* in_pNav) {
    return in_pNav->GetAccumulatedWeight();
}

// A range without a last member ends at its first.
std::int64_t EndWeight(const NavRange& in_Range) {
    return Weight(in_Range.m_pLast ? in_Range.m_pLast.get() : in_Range.m_pFirst.get());
}

// A range whose bounds stand at one place holds one member: its first.
void DropEqualLast(NavRange& io_Range) {
    if (io_Range.m_pLast && io_Range.m_pFirst->IsAtSameLocation(io_Range.m_pLast.get())) {
        io_Range.m_pLast.reset();
    }
}

}  // namespace

// ---- BasicSet --------------------------------------------------------------------------------

KreRangeRelation BasicSet::Relate(const BasicRange& in_X, const BasicRange& in_Y) {
    return KreRelateRanges(in_X.m_lFirst, in_X.End(), in_Y.m_lFirst, in_Y.End());
}

bool BasicSet::Contains(std::int32_t in_lValue) const {
    if (m_bAll) {
        return true;
    }
    for (const BasicRange& range : m_Ranges) {
        // A lone member has no last, so it can match by its first alone; m_lLast is read only
        // after it is known to be set.
        if (range.m_lFirst == in_lValue ||
            (range.m_lFirst < in_lValue && range.m_lLast && *range.m_lLast >= in_lValue)) {
            return true;
        }
    }
    return false;
}

void BasicSet::Insert(BasicRange in_Range) {
    ResetIteration();
    InsertMerging(
        m_Ranges, std::move(in_Range), &BasicSet::Relate,
        [](BasicRange& io_To, const BasicRange& in_From) { io_To.m_lFirst = in_From.m_lFirst; },
        [](BasicRange& io_To, const BasicRange& in_From) { io_To.m_lLast = in_From.End(); });
}

void BasicSet::SetAll() {
    // Clear lowers the flag, so it has to run before the flag is raised.
    Clear();
    m_bAll = true;
}

void BasicSet::Clear() {
    m_bAll = false;
    ResetIteration();
    m_Ranges.clear();
}

void BasicSet::ResetIteration() {
    m_itCurrent = m_Ranges.end();
    m_lCurrent = 0;
}

std::optional<std::int32_t> BasicSet::First() {
    ResetIteration();
    return Next();
}

// Steps inside the current range while its end is not reached, otherwise moves to the next range.
// The increment cannot overflow, because m_lCurrent is below the range's end at that point.
std::optional<std::int32_t> BasicSet::Next() {
    if (m_itCurrent == m_Ranges.end()) {
        m_itCurrent = m_Ranges.begin();
    } else if (m_lCurrent < m_itCurrent->End()) {
        return ++m_lCurrent;
    } else {
        ++m_itCurrent;
    }
    if (m_itCurrent == m_Ranges.end()) {
        ResetIteration();
        return std::nullopt;
    }
    m_lCurrent = m_itCurrent->m_lFirst;
    return m_lCurrent;
}

std::optional<std::int32_t> BasicSet::Last() {
    ResetIteration();
    return Previous();
}

std::optional<std::int32_t> BasicSet::Previous() {
    if (m_itCurrent == m_Ranges.end()) {
        // Stepping back from the end of an empty list is undefined, so this test comes before
        // std::prev.
        if (m_Ranges.empty()) {
            return std::nullopt;
        }
        m_itCurrent = std::prev(m_Ranges.end());
    } else if (m_lCurrent > m_itCurrent->m_lFirst) {
        return --m_lCurrent;
    } else if (m_itCurrent == m_Ranges.begin()) {
        ResetIteration();
        return std::nullopt;
    } else {
        --m_itCurrent;
    }
    m_lCurrent = m_itCurrent->End();
    return m_lCurrent;
}

// ---- NavSet ----------------------------------------------------------------------------------

NavRange::NavRange() = default;

// Without a first position the range stays empty, whatever in_pLast is; Insert drops such a range.
NavRange::NavRange(KrnDONav* in_pFirst, KrnDONav* in_pLast) {
    if (in_pFirst == nullptr) {
        return;
    }
    m_pFirst = CopyOf(in_pFirst);
    if (in_pLast != nullptr) {
        m_pLast = CopyOf(in_pLast);
        DropEqualLast(*this);
    }
}

NavRange::NavRange(NavRange&&) noexcept = default;
NavRange& NavRange::operator=(NavRange&&) noexcept = default;
NavRange::~NavRange() = default;

NavSet::NavSet() = default;
NavSet::~NavSet() = default;

KreRangeRelation NavSet::Relate(const NavRange& in_X, const NavRange& in_Y) {
    if (!in_X.m_pFirst || !in_Y.m_pFirst) {
        return KreRangeRelation::kNotComparable;
    }
    return KreRelateRanges(Weight(in_X.m_pFirst.get()), EndWeight(in_X),
                           Weight(in_Y.m_pFirst.get()), EndWeight(in_Y));
}

bool NavSet::Contains(KrnDONav* in_pPosition) const {
    if (m_bAll) {
        return true;
    }
    if (in_pPosition == nullptr) {
        return false;
    }
    const std::int64_t lWeight = Weight(in_pPosition);
    for (const NavRange& range : m_Ranges) {
        const std::int64_t lFirst = Weight(range.m_pFirst.get());
        // Without a last member only an equal weight matches, as EndWeight would just return the
        // first's weight again.
        if (lFirst == lWeight ||
            (lFirst < lWeight && range.m_pLast && EndWeight(range) >= lWeight)) {
            return true;
        }
    }
    return false;
}

void NavSet::Insert(NavRange in_Range) {
    ResetIteration();
    if (!in_Range.m_pFirst) {
        return;
    }
    // The widening functions move navigators out of the range that is about to go. A range with no
    // last member offers its first as the end, and that one is copied.
    InsertMerging(
        m_Ranges, std::move(in_Range), &NavSet::Relate,
        [](NavRange& io_To, NavRange& io_From) { io_To.m_pFirst = std::move(io_From.m_pFirst); },
        [](NavRange& io_To, NavRange& io_From) {
            io_To.m_pLast =
                io_From.m_pLast ? std::move(io_From.m_pLast) : CopyOf(io_From.m_pFirst.get());
        });
}

void NavSet::Remove(KrnDONav* in_pPosition) {
    if (in_pPosition == nullptr) {
        return;
    }
    ResetIteration();
    if (m_bAll) {
        // Every position of the pane but this one: the positions before it and those after.
        m_bAll = false;
        KrnDONav before(*in_pPosition, true);
        // No previous position means the removed one is the first of the pane, so nothing is
        // stored before it. Removing 1 of ten leaves before and first both at 0, and NavRange
        // makes that the single member [0].
        if (before.GoToPrevious() != nullptr) {
            KrnDONav first(*in_pPosition, true);
            first.GoToFirst();
            Insert(NavRange(&first, &before));
        }
        KrnDONav after(*in_pPosition, true);
        if (after.GoToNext() != nullptr) {
            KrnDONav last(*in_pPosition, true);
            last.GoToLast();
            Insert(NavRange(&after, &last));
        }
        return;
    }
    const std::int64_t lWeight = Weight(in_pPosition);
    for (auto it = m_Ranges.begin(); it != m_Ranges.end(); ++it) {
        const std::int64_t lFirst = Weight(it->m_pFirst.get());
        const std::int64_t lLast = EndWeight(*it);
        if (lFirst != lWeight && !(lFirst < lWeight && it->m_pLast && lLast >= lWeight)) {
            continue;
        }
        // The erase invalidates the iterator, so the loop must be left at once. Ranges are
        // disjoint, so no other one can hold the position.
        if (!it->m_pLast) {
            m_Ranges.erase(it);
            return;
        }
        if (lFirst == lWeight) {
            it->m_pFirst->GoToNext();
        } else if (lLast == lWeight) {
            it->m_pLast->GoToPrevious();
        } else {
            // Cut in two around the position.
            NavRange after;
            // Reached only when the position lies strictly between both ends, so there are members
            // on both sides. Cutting 7 out of [6,8] yields [8] here and [6] in the old range; the
            // old last is moved away before a new one is set.
            after.m_pFirst = CopyOf(in_pPosition);
            after.m_pFirst->GoToNext();
            after.m_pLast = std::move(it->m_pLast);
            DropEqualLast(after);
            it->m_pLast = CopyOf(in_pPosition);
            it->m_pLast->GoToPrevious();
            m_Ranges.insert(std::next(it), std::move(after));
        }
        // Shrinking can bring both bounds together: [6,7] without 7 has its last at 6, and becomes
        // the single member [6].
        DropEqualLast(*it);
        return;
    }
}

void NavSet::SetAll() {
    Clear();
    m_bAll = true;
}

void NavSet::Clear() {
    m_bAll = false;
    ResetIteration();
    m_Ranges.clear();
    m_pAnchor.reset();
}

void NavSet::SetAnchor(KrnDONav* in_pPosition) {
    if (in_pPosition == nullptr) {
        return;
    }
    if (!m_pAnchor || m_pAnchor->SetLocationFrom(in_pPosition) == nullptr) {
        // No anchor yet, or one on another tree.
        m_pAnchor = CopyOf(in_pPosition);
    }
}

int NavSet::Click(KrnDONav* in_pFocus, KrnDONav* in_pPosition, bool in_bFirstModifier,
                  bool in_bSecondModifier) {
    if (in_pPosition == nullptr) {
        return kAdded;
    }
    // The range between two positions, the one with the smaller weight first.
    auto between = [](KrnDONav* in_pA, KrnDONav* in_pB) {
        return Weight(in_pB) < Weight(in_pA) ? NavRange(in_pB, in_pA) : NavRange(in_pA, in_pB);
    };
    if (in_bFirstModifier && in_bSecondModifier) {
        NavRange range;
        if (in_pFocus != nullptr) {
            range = between(in_pFocus, in_pPosition);
        } else {
            KrnDONav first(*in_pPosition, true);
            first.GoToFirst();
            range = NavRange(&first, in_pPosition);
        }
        SetAnchor(in_pPosition);
        Insert(std::move(range));
        return kAdded;
    }
    if (in_bSecondModifier) {
        if (!m_pAnchor) {
            KrnDONav* pLast = m_Ranges.empty() ? nullptr : Last();
            if (pLast != nullptr) {
                // Last returns the set's own iteration navigator, which ResetIteration destroys
                // further down, so the anchor takes a copy.
                m_pAnchor = CopyOf(pLast);
            } else if (in_pFocus != nullptr) {
                m_pAnchor = CopyOf(in_pFocus);
            } else {
                m_pAnchor = CopyOf(in_pPosition);
                m_pAnchor->GoToFirst();
            }
        }
        // The anchor may lie on either side of the position; between puts the smaller weight
        // first, which the relation and the walk depend on.
        NavRange range = between(m_pAnchor.get(), in_pPosition);
        ResetIteration();
        m_Ranges.clear();
        Insert(std::move(range));
        return kReplaced;
    }
    // Runs before the toggle, so the anchor moves to the position even when the click removes it.
    SetAnchor(in_pPosition);
    if (Contains(in_pPosition)) {
        Remove(in_pPosition);
        return kRemoved;
    }
    Insert(NavRange(in_pPosition, nullptr));
    return kAdded;
}

void NavSet::ResetIteration() {
    m_itCurrent = m_Ranges.end();
    m_pIteration.reset();
}

KrnDONav* NavSet::First() {
    ResetIteration();
    return Next();
}

KrnDONav* NavSet::Next() {
    if (m_itCurrent == m_Ranges.end()) {
        m_itCurrent = m_Ranges.begin();
    } else if (m_itCurrent->m_pLast && Weight(m_pIteration.get()) < EndWeight(*m_itCurrent) &&
               m_pIteration->GoToNext() != nullptr) {
        return m_pIteration.get();
    } else {
        ++m_itCurrent;
    }
    if (m_itCurrent == m_Ranges.end()) {
        ResetIteration();
        return nullptr;
    }
    // The walk moves a copy, since stepping the stored navigator would change the range itself.
    m_pIteration = CopyOf(m_itCurrent->m_pFirst.get());
    return m_pIteration.get();
}

KrnDONav* NavSet::Last() {
    ResetIteration();
    return Previous();
}

KrnDONav* NavSet::Previous() {
    if (m_itCurrent == m_Ranges.end()) {
        if (m_Ranges.empty()) {
            return nullptr;
        }
        // At rest the walk enters at the last range; the empty list has been ruled out above, as
        // std::prev needs an element.
        m_itCurrent = std::prev(m_Ranges.end());
    } else if (Weight(m_pIteration.get()) > Weight(m_itCurrent->m_pFirst.get()) &&
               m_pIteration->GoToPrevious() != nullptr) {
        return m_pIteration.get();
    } else if (m_itCurrent == m_Ranges.begin()) {
        ResetIteration();
        return nullptr;
    } else {
        --m_itCurrent;
    }
    const NavRange& range = *m_itCurrent;
    m_pIteration = CopyOf(range.m_pLast ? range.m_pLast.get() : range.m_pFirst.get());
    return m_pIteration.get();
}
