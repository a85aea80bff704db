// Range sets: the members a tree pane has picked, kept as sorted ranges.
//
// BasicSet holds signed 32-bit values (record identifiers); NavSet holds positions of a tree
// pane, each a navigator on the pane's node tree, compared by their depth-first weight
// (KrnDONav::GetAccumulatedWeight). A range has a first member and, when it holds more than
// one, a last member. Both sets keep their ranges sorted by first member and merge on insert
// every range that shares a member with the new one (ranges that only touch stay apart), so
// that a walk over a set meets each member exactly once. An "all" flag makes a set hold every
// member whatever its ranges.
//
// NavSet copies every navigator it keeps (a new navigator on the same tree) and never takes
// the caller's; the navigators it hands out (range bounds, its anchor, its iteration
// navigator) stay its own. One thread (the GUI thread).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

class KrnDONav;

// How range X stands to range Y.
enum class KreRangeRelation : int {
    kNotComparable = -1,  // a first member is missing
    kEqual = 0,
    kBefore = 1,         // X ends before Y starts
    kAfter = 2,          // X starts after Y ends
    kInside = 3,         // within Y, not equal
    kAround = 4,         // spans Y, not equal
    kOverlapsStart = 5,  // starts before Y, ends within Y (not at its end)
    kOverlapsEnd = 6,    // starts within Y (not at its start), ends after Y
};

// The relation of X = [in_lStartX, in_lEndX] to Y = [in_lStartY, in_lEndY]; a range of one
// member has its start as its end.
KreRangeRelation KreRelateRanges(std::int64_t in_lStartX, std::int64_t in_lEndX,
                                 std::int64_t in_lStartY, std::int64_t in_lEndY);

// A range of values: m_lFirst alone, or m_lFirst to m_lLast.
struct BasicRange {
    std::int32_t m_lFirst = 0;
    std::optional<std::int32_t> m_lLast;

    std::int32_t End() const { return m_lLast.value_or(m_lFirst); }
};

class BasicSet {
public:
    BasicSet() = default;
    virtual ~BasicSet() = default;
    BasicSet(const BasicSet&) = delete;
    BasicSet& operator=(const BasicSet&) = delete;

    static KreRangeRelation Relate(const BasicRange& in_X, const BasicRange& in_Y);

    bool Contains(std::int32_t in_lValue) const;
    // Adds the range, merging it with every range it shares a member with; the iteration is
    // put at rest.
    void Insert(BasicRange in_Range);
    // Clear, then the set holds every value.
    void SetAll();
    // No range, not all, iteration at rest.
    void Clear();
    bool IsAll() const { return m_bAll; }
    const std::list<BasicRange>& Ranges() const { return m_Ranges; }

    // Walks the members range by range, each from first to last; none past either end (the
    // iteration is then at rest again). Next and Previous at rest act as First and Last.
    std::optional<std::int32_t> First();
    std::optional<std::int32_t> Next();
    std::optional<std::int32_t> Last();
    std::optional<std::int32_t> Previous();
    void ResetIteration();

private:
    std::list<BasicRange> m_Ranges;
    bool m_bAll = false;
    std::list<BasicRange>::iterator m_itCurrent = m_Ranges.end();
    std::int32_t m_lCurrent = 0;
};

// A range of tree positions: navigators owned by the range (m_pLast null for one member).
struct NavRange {
    std::unique_ptr<KrnDONav> m_pFirst;
    std::unique_ptr<KrnDONav> m_pLast;

    NavRange();
    // A copy of each position on its tree (in_pLast null, or at in_pFirst's place: one member).
    NavRange(KrnDONav* in_pFirst, KrnDONav* in_pLast);
    NavRange(NavRange&&) noexcept;
    NavRange& operator=(NavRange&&) noexcept;
    ~NavRange();
};

class NavSet {
public:
    NavSet();
    virtual ~NavSet();
    NavSet(const NavSet&) = delete;
    NavSet& operator=(const NavSet&) = delete;

    static KreRangeRelation Relate(const NavRange& in_X, const NavRange& in_Y);

    bool Contains(KrnDONav* in_pPosition) const;
    // Adds the range, merging it with every range it shares a member with; the iteration is
    // put at rest. A range without a first member is dropped.
    void Insert(NavRange in_Range);
    // Takes the position out: from an "all" set every other position of the pane stays held;
    // a range that held it shrinks or is cut in two.
    void Remove(KrnDONav* in_pPosition);
    void SetAll();
    // No range, not all, no anchor, iteration at rest.
    void Clear();
    bool IsAll() const { return m_bAll; }
    std::size_t RangeCount() const { return m_Ranges.size(); }
    // The position a range selection starts from (moved to in_pPosition, or a copy of it).
    void SetAnchor(KrnDONav* in_pPosition);
    KrnDONav* GetAnchor() const { return m_pAnchor.get(); }

    // Results of Click.
    static constexpr int kAdded = 0;
    static constexpr int kReplaced = 1;
    static constexpr int kRemoved = 2;
    // A click on in_pPosition; in_pFocus (may be null) is the pane's selected position.
    // Both modifiers: the range from the focus (else the pane's first position) to the
    // position joins the set (kAdded). The second only: the range from the anchor to the
    // position replaces every range (kReplaced). Otherwise the position's membership is
    // toggled (kRemoved or kAdded). The anchor moves to the position, except with the second
    // modifier alone, which sets an anchor only when there is none.
    int Click(KrnDONav* in_pFocus, KrnDONav* in_pPosition, bool in_bFirstModifier,
              bool in_bSecondModifier);

    // Walks the members range by range, each from first to last (null past either end; the
    // iteration is then at rest again). Next and Previous at rest act as First and Last.
    KrnDONav* First();
    KrnDONav* Next();
    KrnDONav* Last();
    KrnDONav* Previous();
    void ResetIteration();

private:
    std::list<NavRange> m_Ranges;
    bool m_bAll = false;
    std::unique_ptr<KrnDONav> m_pAnchor;
    std::list<NavRange>::iterator m_itCurrent = m_Ranges.end();
    std::unique_ptr<KrnDONav> m_pIteration;
};
