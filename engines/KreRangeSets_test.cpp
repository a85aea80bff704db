// The range sets: relations, merging inserts, removal, clicks with modifiers and the walk,
// over values and over the positions of a flat list of ten items (position n has weight n).

#include "engines/KreRangeSets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/NavigatorTestSupport.h"
#include "library/KrdLibrary.h"

namespace {

using krn::testing::CheckCapture;
using krn::testing::CreatorSettings;
using krn::testing::TestCreator;

// Test data with both ends always given. The sets mark a single member by a missing last instead,
// so ToBasic and the fixture's Range translate between the two forms.
struct Span {
    std::int32_t m_lFirst;
    std::int32_t m_lLast;  // equal to m_lFirst: one member
};

// Leaves m_lLast unset for a single member, so that Describe prints "[9]" and not "[9,9]".
BasicRange ToBasic(const Span& in_Span) {
    BasicRange range{in_Span.m_lFirst, {}};
    if (in_Span.m_lLast != in_Span.m_lFirst) {
        range.m_lLast = in_Span.m_lLast;
    }
    return range;
}

// Reads the stored ranges directly rather than walking the members, so ranges that merely touch
// show up apart, as in "[5,7] [8,9]".
std::string Describe(const BasicSet& in_Set) {
    std::string text;
    for (const BasicRange& range : in_Set.Ranges()) {
        text += (text.empty() ? "[" : " [") + std::to_string(range.m_lFirst) +
                (range.m_lLast ? "," + std::to_string(*range.m_lLast) : "") + "]";
    }
    return text;
}

std::vector<std::int32_t> Forward(BasicSet& io_Set) {
    std::vector<std::int32_t> values;
    // The loop tests whether the optional holds something, not the value in it, so a member 0
    // would not end the walk.
    for (auto value = io_Set.First(); value; value = io_Set.Next()) {
        values.push_back(*value);
    }
    return values;
}

std::vector<std::int32_t> Backward(BasicSet& io_Set) {
    std::vector<std::int32_t> values;
    // Starts from the far end with Last; the walk is left at rest afterwards, just as Forward
    // leaves it.
    for (auto value = io_Set.Last(); value; value = io_Set.Previous()) {
        values.push_back(*value);
    }
    return values;
}

TEST(RangeRelationTest, EveryCodeFollowsTheStartsAndEnds) {
    struct Case {
        Span m_X, m_Y;
        KreRangeRelation m_Expected;
    };
    // Y is mostly [4,6], and X is moved and stretched across it so that shared starts, shared ends
    // and single shared members are covered. [2,4] and [6,8] each share exactly one member with Y
    // and still count as overlaps.
    const Case cases[] = {
        {{3, 5}, {3, 5}, KreRangeRelation::kEqual},
        {{4, 4}, {4, 4}, KreRangeRelation::kEqual},
        {{1, 2}, {4, 6}, KreRangeRelation::kBefore},
        {{1, 3}, {4, 6}, KreRangeRelation::kBefore},  // touching shares no member
        {{7, 9}, {4, 6}, KreRangeRelation::kAfter},
        {{4, 5}, {4, 6}, KreRangeRelation::kInside},
        {{5, 6}, {4, 6}, KreRangeRelation::kInside},
        {{5, 5}, {4, 6}, KreRangeRelation::kInside},
        {{4, 8}, {4, 6}, KreRangeRelation::kAround},
        {{2, 6}, {4, 6}, KreRangeRelation::kAround},
        {{2, 4}, {4, 6}, KreRangeRelation::kOverlapsStart},
        {{2, 5}, {4, 6}, KreRangeRelation::kOverlapsStart},
        {{6, 8}, {4, 6}, KreRangeRelation::kOverlapsEnd},
        {{5, 9}, {4, 6}, KreRangeRelation::kOverlapsEnd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m_Expected, BasicSet::Relate(ToBasic(c.m_X), ToBasic(c.m_Y)))
            << c.m_X.m_lFirst << "-" << c.m_X.m_lLast << " to " << c.m_Y.m_lFirst << "-"
            << c.m_Y.m_lLast;
    }
    // Default-made ranges have no first navigator, which is the one way Relate can answer
    // kNotComparable.
    EXPECT_EQ(KreRangeRelation::kNotComparable, NavSet::Relate(NavRange(), NavRange()));
}

// The inserts of the sets, as ranges before, the range inserted and the ranges after.
struct InsertCase {
    std::vector<Span> m_Before;
    Span m_New;
    std::string m_After;
};

// Shared by the value set and the position set. The numbers stay within 0 to 9, because the
// position tests run on a list of ten items; larger cases belong in the value test alone. In the
// last row [2,8] replaces [3,4], swallows [6] and takes its end from [8,9], which gives [2,9].
const std::vector<InsertCase>& InsertCases() {
    static const std::vector<InsertCase> cases = {
        {{}, {5, 7}, "[5,7]"},
        {{{5, 7}}, {5, 7}, "[5,7]"},
        {{{5, 7}}, {6, 6}, "[5,7]"},
        {{{5, 7}}, {8, 9}, "[5,7] [8,9]"},
        {{{5, 7}}, {1, 2}, "[1,2] [5,7]"},
        {{{2, 3}, {5, 6}, {9, 9}}, {1, 8}, "[1,8] [9]"},
        {{{1, 2}, {4, 5}, {6, 8}, {9, 9}}, {3, 7}, "[1,2] [3,8] [9]"},
        {{{5, 9}}, {4, 6}, "[4,9]"},
        {{{2, 5}, {7, 8}}, {4, 7}, "[2,8]"},
        {{{1, 1}, {3, 4}, {6, 6}, {8, 9}}, {2, 8}, "[1] [2,9]"},
    };
    return cases;
}

TEST(BasicSetTest, InsertMergesEveryRangeThatSharesAMember) {
    // A copy, so the larger cases added here do not reach the position test.
    std::vector<InsertCase> cases = InsertCases();
    // The larger values of the description: [3, 9] into {[1, 2], [4, 5], [8, 12], [20]}.
    cases.push_back({{{1, 2}, {4, 5}, {8, 12}, {20, 20}}, {3, 9}, "[1,2] [3,12] [20]"});
    cases.push_back({{{2, 3}, {5, 6}, {25, 25}}, {1, 20}, "[1,20] [25]"});
    // Two overlaps in one insert: [5,9] grows to [5,12], which then meets [11,14] and ends as
    // [5,14].
    cases.push_back({{{5, 9}, {11, 14}}, {6, 12}, "[5,14]"});
    for (const InsertCase& c : cases) {
        BasicSet set;
        for (const Span& span : c.m_Before) {
            set.Insert(ToBasic(span));
        }
        set.Insert(ToBasic(c.m_New));
        EXPECT_EQ(c.m_After, Describe(set)) << c.m_New.m_lFirst << "-" << c.m_New.m_lLast;
        // Each member once, in order both ways.
        std::vector<std::int32_t> forward = Forward(set);
        // Strictly rising values prove both the order and that no member turns up twice; a merge
        // that left two overlapping ranges would fail here. Starting at 1 also copes with walks of
        // fewer than two members.
        for (std::size_t i = 1; i < forward.size(); ++i) {
            EXPECT_LT(forward[i - 1], forward[i]) << c.m_After;
        }
        std::vector<std::int32_t> backward = Backward(set);
        // Both walks must agree on the members, so the backward one is compared with the forward
        // one reversed.
        EXPECT_EQ(std::vector<std::int32_t>(forward.rbegin(), forward.rend()), backward);
    }
}

TEST(BasicSetTest, ContainsWalksAndAll) {
    BasicSet set;
    EXPECT_FALSE(set.Contains(1));
    // On an empty set the four walk methods all return nothing, whether they start afresh or step
    // from rest.
    EXPECT_FALSE(set.First());
    EXPECT_FALSE(set.Next());
    EXPECT_FALSE(set.Last());
    EXPECT_FALSE(set.Previous());
    // Inserted out of order, so the expected text also shows the sorting.
    set.Insert({5, {}});
    set.Insert({1, 3});
    EXPECT_EQ("[1,3] [5]", Describe(set));
    // The probes include the neighbours just outside: 0 before the first range, 4 in the gap and 6
    // past the end.
    for (std::int32_t lValue = 0; lValue <= 6; ++lValue) {
        EXPECT_EQ(lValue >= 1 && lValue != 4 && lValue != 6, set.Contains(lValue)) << lValue;
    }
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3, 5}), Forward(set));
    EXPECT_EQ((std::vector<std::int32_t>{5, 3, 2, 1}), Backward(set));
    // After the end the walk is at rest: Next starts again at the first member, Previous at
    // the last.
    EXPECT_EQ(1, set.Next());
    // Changing direction inside a range works from the same current value: 1, 2, then back to 1. A
    // further step back leaves the set and puts the walk at rest, so the Previous after that
    // starts over at 5.
    EXPECT_EQ(2, set.Next());
    EXPECT_EQ(1, set.Previous());
    EXPECT_FALSE(set.Previous());
    EXPECT_EQ(5, set.Previous());

    set.SetAll();
    EXPECT_TRUE(set.IsAll());
    EXPECT_TRUE(set.Contains(-7));
    EXPECT_TRUE(set.Contains(1000));
    // SetAll drops the ranges, and the flag alone answers Contains.
    EXPECT_EQ("", Describe(set));
    // An insert does not lower the flag: 9 lies outside [2,4] and is still held. Clear then
    // removes the flag and the range together.
    set.Insert({2, 4});
    EXPECT_TRUE(set.Contains(9));
    set.Clear();
    EXPECT_FALSE(set.IsAll());
    EXPECT_FALSE(set.Contains(3));
    EXPECT_EQ("", Describe(set));
}

// Positions of a flat list of ten items on a tree of its own.
class NavSetTest : public ::testing::Test {
protected:
    NavSetTest() : m_Tower(&m_Library) {
        CreatorSettings settings;
        settings.m_lRootSons = 10;
        m_pList = std::make_unique<KrnDONav>(
            std::make_unique<KrnImpDONav>(&m_Tower, TestCreator::Maker(&m_Tower, settings)));
    }

    // A navigator at position in_lPosition, kept until the test ends.
    KrnDONav* At(std::int32_t in_lPosition) {
        // The vector owns the navigators through pointers, so its growth does not move them and
        // the pointers handed out earlier stay valid. Range depends on this when it calls At
        // twice.
        m_Positions.push_back(std::make_unique<KrnDONav>(*m_pList, true));
        EXPECT_TRUE(m_Positions.back()->GoToPosition(in_lPosition));
        return m_Positions.back().get();
    }

    // Passes a null last for a single member. NavRange copies what it is given, so the sets do not
    // share these navigators.
    NavRange Range(const Span& in_Span) {
        return NavRange(At(in_Span.m_lFirst),
                        in_Span.m_lLast == in_Span.m_lFirst ? nullptr : At(in_Span.m_lLast));
    }

    static std::string Describe(NavSet& io_Set) {
        // The ranges are read back through the walk: a new range starts where the weight
        // does not follow the one before.
        std::string text;
        // -1 stands for "none yet", which works because the weights in this list start at 0.
        std::int32_t lStart = -1, lPrevious = -1;
        auto close = [&] {
            if (lStart >= 0) {
                text += (text.empty() ? "[" : " [") + std::to_string(lStart) +
                        (lPrevious != lStart ? "," + std::to_string(lPrevious) : "") + "]";
            }
        };
        for (KrnDONav* pNav = io_Set.First(); pNav; pNav = io_Set.Next()) {
            const std::int32_t lWeight = pNav->GetAccumulatedWeight();
            // The test on lStart is needed for a walk that begins at weight 0: 0 equals lPrevious
            // + 1 while lPrevious is still -1, and without it no range would be opened. Weights 0,
            // 3, 4, 5, 6 give "[0] [3,6]".
            if (lWeight != lPrevious + 1 || lStart < 0) {
                close();
                lStart = lWeight;
            }
            lPrevious = lWeight;
        }
        // The last range has no successor to close it, so it is closed here; after an empty walk
        // lStart is still -1 and nothing is added.
        close();
        return text;
    }

    static std::vector<std::int32_t> Forward(NavSet& io_Set) {
        std::vector<std::int32_t> weights;
        for (KrnDONav* pNav = io_Set.First(); pNav; pNav = io_Set.Next()) {
            weights.push_back(pNav->GetAccumulatedWeight());
        }
        return weights;
    }

    static std::vector<std::int32_t> Backward(NavSet& io_Set) {
        std::vector<std::int32_t> weights;
        for (KrnDONav* pNav = io_Set.Last(); pNav; pNav = io_Set.Previous()) {
            weights.push_back(pNav->GetAccumulatedWeight());
        }
        return weights;
    }

    // Asks Contains about the ten positions one by one, which checks membership without relying on
    // the walk.
    std::vector<std::int32_t> Held(NavSet& io_Set) {
        std::vector<std::int32_t> held;
        for (std::int32_t lPosition = 0; lPosition < 10; ++lPosition) {
            if (io_Set.Contains(At(lPosition))) {
                held.push_back(lPosition);
            }
        }
        return held;
    }

    // The order of the members matters: the tower is built with the library's address, and as
    // members are destroyed in reverse, the navigators go before the tower and the tower before
    // the library.
    CheckCapture m_Checks;
    KrdLibrary m_Library;
    KrnControlTower m_Tower;
    std::unique_ptr<KrnDONav> m_pList;
    std::vector<std::unique_ptr<KrnDONav>> m_Positions;
};

// The inserts merge as the value set's do (also the ranges after a range that the new one
// replaced or extended): the walk meets each position once, both ways.
TEST_F(NavSetTest, InsertMergesAndTheWalkMeetsEachPositionOnce) {
    for (const InsertCase& c : InsertCases()) {
        NavSet set;
        for (const Span& span : c.m_Before) {
            set.Insert(Range(span));
        }
        set.Insert(Range(c.m_New));
        // Describe joins adjacent ranges; the value set's description tells them apart.
        BasicSet values;
        for (const Span& span : c.m_Before) {
            values.Insert(ToBasic(span));
        }
        values.Insert(ToBasic(c.m_New));
        // The walk cannot tell [5,7] [8,9] from [5,9], so the number of ranges is compared on its
        // own.
        EXPECT_EQ(values.Ranges().size(), set.RangeCount()) << c.m_After;
        std::vector<std::int32_t> expected;
        for (auto value = values.First(); value; value = values.Next()) {
            expected.push_back(*value);
        }
        EXPECT_EQ(expected, Forward(set)) << c.m_After;
        EXPECT_EQ(std::vector<std::int32_t>(expected.rbegin(), expected.rend()), Backward(set))
            << c.m_After;
        std::vector<std::int32_t> held = Held(set);
        EXPECT_EQ(expected, held) << c.m_After;
    }
    EXPECT_EQ("", m_Checks.Take());
}

TEST_F(NavSetTest, RemoveShrinksCutsOrLeavesEveryOtherPosition) {
    struct Case {
        bool m_bAll;
        std::vector<Span> m_Before;
        std::int32_t m_lRemoved;
        std::string m_After;
        std::size_t m_lRanges;
    };
    // The first rows remove from an "all" set: in the middle, at either end, and at 1, where the
    // part before shrinks to the single member [0]. The others take out a lone member, a first, a
    // last and a middle member, reduce a pair to one, and try a position in the gap and an empty
    // set, both of which change nothing.
    const Case cases[] = {
        {true, {}, 4, "[0,3] [5,9]", 2},
        {true, {}, 0, "[1,9]", 1},
        {true, {}, 9, "[0,8]", 1},
        {true, {}, 1, "[0] [2,9]", 2},
        {false, {{3, 3}, {6, 8}}, 3, "[6,8]", 1},
        {false, {{3, 3}, {6, 8}}, 6, "[3] [7,8]", 2},
        {false, {{3, 3}, {6, 8}}, 8, "[3] [6,7]", 2},
        {false, {{3, 3}, {6, 8}}, 7, "[3] [6] [8]", 3},
        {false, {{3, 3}, {6, 7}}, 7, "[3] [6]", 2},
        {false, {{3, 3}, {6, 8}}, 5, "[3] [6,8]", 2},
        {false, {}, 5, "", 0},
    };
    for (const Case& c : cases) {
        NavSet set;
        if (c.m_bAll) {
            set.SetAll();
        }
        for (const Span& span : c.m_Before) {
            set.Insert(Range(span));
        }
        set.Remove(At(c.m_lRemoved));
        // Removing a position from an "all" set turns it into an ordinary set of ranges, so the
        // flag must be down in the other rows and in these.
        EXPECT_FALSE(set.IsAll());
        EXPECT_FALSE(set.Contains(At(c.m_lRemoved)));
        // Tells a real cut from a mere gap in the walk: taking 7 out of [3] [6,8] must leave three
        // stored ranges.
        EXPECT_EQ(c.m_lRanges, set.RangeCount()) << c.m_After;
        // Describe runs adjacent ranges together: "[3] [6] [8]" is how the three read.
        EXPECT_EQ(c.m_After, Describe(set)) << c.m_lRemoved;
    }
    EXPECT_EQ("", m_Checks.Take());
}

TEST_F(NavSetTest, ClickWithAndWithoutModifiers) {
    // One click on a prepared set, with the result code, the ranges and the anchor expected after
    // it.
    struct Case {
        std::string m_Name;
        std::vector<Span> m_Before;
        std::int32_t m_lAnchor;  // -1: none
        std::int32_t m_lFocus;   // -1: none
        std::int32_t m_lClicked;
        bool m_bFirst, m_bSecond;
        int m_lResult;
        std::string m_After;
        std::int32_t m_lAnchorAfter;
    };
    // Several rows give a focus or an anchor that must be ignored. With the second modifier,
    // anchor 3 wins over focus 9, so a click on 6 gives [3,6]. Without an anchor the last member 5
    // wins over focus 0, so a click on 8 gives [5,8]. With both modifiers, focus 6 and a click on
    // 3 give [3,6], the smaller weight first, and the old anchor 8 moves to 3.
    const Case cases[] = {
        {"plain on a free position adds it", {{1, 2}}, -1, -1, 5, false, false, 0, "[1,2] [5]", 5},
        {"plain on a held position removes it", {{1, 3}}, -1, -1, 2, false, false, 2, "[1] [3]", 2},
        {"first modifier toggles as well", {{4, 4}}, 1, 7, 4, true, false, 2, "", 4},
        {"both: focus to position joins the set", {{0, 0}}, 8, 6, 3, true, true, 0, "[0] [3,6]", 3},
        {"both without focus: from the first", {{7, 7}}, -1, -1, 2, true, true, 0, "[0,2] [7]", 2},
        {"second: anchor below the position replaces every range",
         {{0, 1}, {8, 8}},
         3,
         9,
         6,
         false,
         true,
         1,
         "[3,6]",
         3},
        {"second: anchor above", {{0, 0}}, 7, -1, 4, false, true, 1, "[4,7]", 7},
        {"second without anchor: from the last member",
         {{2, 3}, {5, 5}},
         -1,
         0,
         8,
         false,
         true,
         1,
         "[5,8]",
         5},
        {"second without anchor or ranges: from the focus",
         {},
         -1,
         6,
         2,
         false,
         true,
         1,
         "[2,6]",
         6},
        {"second with nothing: from the first position", {}, -1, -1, 2, false, true, 1, "[0,2]", 0},
    };
    for (const Case& c : cases) {
        NavSet set;
        for (const Span& span : c.m_Before) {
            set.Insert(Range(span));
        }
        // Set after the inserts and only where the row asks for one, so that the rows with -1
        // reach the fallbacks for a missing anchor.
        if (c.m_lAnchor >= 0) {
            set.SetAnchor(At(c.m_lAnchor));
        }
        EXPECT_EQ(c.m_lResult, set.Click(c.m_lFocus >= 0 ? At(c.m_lFocus) : nullptr,
                                         At(c.m_lClicked), c.m_bFirst, c.m_bSecond))
            << c.m_Name;
        EXPECT_EQ(c.m_After, Describe(set)) << c.m_Name;
        // An assertion that ends the test, because the next line reads through the pointer.
        ASSERT_NE(nullptr, set.GetAnchor()) << c.m_Name;
        EXPECT_EQ(c.m_lAnchorAfter, set.GetAnchor()->GetAccumulatedWeight()) << c.m_Name;
    }
    EXPECT_EQ("", m_Checks.Take());
}

TEST_F(NavSetTest, AllHoldsEveryPositionAndClearDropsTheAnchor) {
    NavSet set;
    // With no ranges the position walk returns null from either end.
    EXPECT_EQ(nullptr, set.First());
    EXPECT_EQ(nullptr, set.Last());
    EXPECT_FALSE(set.Contains(At(0)));
    set.Insert(Range({2, 4}));
    set.SetAnchor(At(3));
    set.SetAll();
    // SetAll goes through Clear, so the anchor and the range set just before are gone as well.
    EXPECT_EQ(nullptr, set.GetAnchor());
    EXPECT_EQ(0u, set.RangeCount());
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Held(set));
    // A plain click on a position of an "all" set takes only it out.
    EXPECT_EQ(NavSet::kRemoved, set.Click(nullptr, At(6), false, false));
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9}), Held(set));
    set.Clear();
    // The click had moved the anchor to 6; Clear drops it along with both ranges.
    EXPECT_EQ(nullptr, set.GetAnchor());
    EXPECT_TRUE(Held(set).empty());
    EXPECT_EQ("", m_Checks.Take());
}

}  // namespace
