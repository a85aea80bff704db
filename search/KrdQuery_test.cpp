// The query model: conditions owned and copied, the cursor, the options.
#include "search/KrdQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruText.h"

namespace {

// Gives the tests one string to compare for each state a condition can be in: "none" for a null
// pointer, "no criterion" for a condition without one, else the criterion's value, narrowed. The
// null tests come first because each later step dereferences what they checked.
std::string ValueOf(const KrdQueryCondition* in_pCondition) {
    if (in_pCondition == nullptr) {
        return "none";
    }
    if (in_pCondition->GetCriterion() == nullptr) {
        return "no criterion";
    }
    wstring value;
    in_pCondition->GetCriterion()->GetQueryValue(value);
    return NarrowText(value);
}

// A condition's data objects are its own: the originals and the copies live apart.
TEST(QueryModelTest, ConditionsOwnClonesOfTheirObjects) {
    auto pCriterion = std::make_unique<KrdQryStringDO>(u"cats");
    auto pType = std::make_unique<KrdQryTypeDO>(KrdQueryKind::kTitle);
    auto pCondition = std::make_unique<KrdQueryCondition>(pCriterion.get(), *pType,
                                                          KrdQueryCondition::kAnd, true);
    // The originals go before the first check, so a condition that had kept their pointers instead
    // of clones would read freed memory below.
    pCriterion.reset();
    pType.reset();
    EXPECT_EQ(ValueOf(pCondition.get()), "cats");
    EXPECT_EQ(pCondition->GetFieldType().GetQueryName(), u"TITLE");
    EXPECT_EQ(pCondition->GetFieldType().GetQueryType(), KrdQueryType::kTitle);
    EXPECT_EQ(pCondition->GetConnector(), '&');
    EXPECT_TRUE(pCondition->IsNegated());
    EXPECT_EQ(pCondition->GetGrouping(), KrdQueryGrouping::kPlain);

    // Moves the grouping off its default before copying; a copy that fell back to kPlain would
    // fail the kCloses check in the loop.
    pCondition->SetGrouping(KrdQueryGrouping::kCloses);
    KrdQueryCondition copy(*pCondition);
    KrdQuery query;
    query.AddCondition(pCondition.get());
    pCondition.reset();
    // One check serves both ways of copying, the copy constructor and AddCondition, after their
    // source is gone. The cast gives both list entries the same type, which the braced list needs.
    for (const KrdQueryCondition* pKept :
         {static_cast<const KrdQueryCondition*>(&copy), query.GetCondition(0)}) {
        ASSERT_NE(pKept, nullptr);
        EXPECT_EQ(ValueOf(pKept), "cats");
        EXPECT_EQ(pKept->GetFieldType().GetQueryName(), u"TITLE");
        EXPECT_EQ(pKept->GetGrouping(), KrdQueryGrouping::kCloses);
        EXPECT_TRUE(pKept->IsNegated());
    }

    // Without a criterion (every media item), and assigned over another.
    const KrdQueryCondition all(nullptr, KrdQryTypeDO(KrdQueryKind::kMedia), '0', false);
    EXPECT_EQ(ValueOf(&all), "no criterion");
    // Assigns over a condition that still holds "cats": the old criterion has to go although the
    // source has none to clone, and the grouping returns from kCloses to kPlain.
    copy = all;
    EXPECT_EQ(ValueOf(&copy), "no criterion");
    EXPECT_EQ(copy.GetFieldType().GetQueryName(), u"MEDIA");
    EXPECT_EQ(copy.GetGrouping(), KrdQueryGrouping::kPlain);
    EXPECT_FALSE(copy.IsNegated());
}

TEST(QueryModelTest, TheCursorWalksTheConditions) {
    KrdQuery query;
    // With no conditions the cursor's index 0 equals the list's size, so it already counts as past
    // the end.
    EXPECT_EQ(query.FirstCondition(), nullptr);
    EXPECT_EQ(query.NextCondition(), nullptr);
    query.AddCondition(nullptr);
    EXPECT_EQ(query.GetConditionCount(), 0u);

    const KrdQryTypeDO text(KrdQueryKind::kText);
    // The word and the condition die at the end of each pass; the walk below reads the query's
    // copies alone.
    for (const char16_t* pWord : {u"a", u"b", u"c"}) {
        const KrdQryStringDO word(pWord);
        const KrdQueryCondition condition(&word, text, KrdQueryCondition::kOr, false);
        query.AddCondition(&condition);
    }
    ASSERT_EQ(query.GetConditionCount(), 3u);
    std::string walk;
    for (const KrdQueryCondition* p = query.FirstCondition(); p != nullptr;
         p = query.NextCondition()) {
        walk += ValueOf(p);
    }
    EXPECT_EQ(walk, "abc");
    // Past the end it stays past the end; First starts again.
    EXPECT_EQ(query.NextCondition(), nullptr);
    // A second call past the end: the cursor has to stay at 3, the list's size, and not count on.
    EXPECT_EQ(query.NextCondition(), nullptr);
    EXPECT_EQ(ValueOf(query.FirstCondition()), "a");
    EXPECT_EQ(query.GetCondition(3), nullptr);

    // Leaves the cursor on index 1 before clearing, so the checks below also cover a cursor that
    // had moved when its conditions were deleted.
    query.NextCondition();
    query.ClearConditions();
    EXPECT_EQ(query.GetConditionCount(), 0u);
    EXPECT_EQ(query.FirstCondition(), nullptr);
    EXPECT_EQ(query.NextCondition(), nullptr);
}

// A new query: scope 2 and every other option 0. Assign takes copies of the conditions, the
// cursor and every option, and leaves the other query whole.
TEST(QueryModelTest, AssignCopiesConditionsCursorAndOptions) {
    KrdQuery fresh;
    EXPECT_EQ(fresh.GetScopeMode(), KrdQueryScope::kBooks);
    EXPECT_FALSE(fresh.IsFreeText());
    EXPECT_EQ(fresh.GetMaxHits(), 0);
    EXPECT_EQ(fresh.GetOrderMode(), 0);
    EXPECT_EQ(fresh.GetWordFormMode(), 0);
    EXPECT_EQ(fresh.GetProximityMode(), 0);
    EXPECT_FALSE(fresh.IsMediaSearch());
    EXPECT_FALSE(fresh.IsTitlePrefix());

    auto pOther = std::make_unique<KrdQuery>();
    const KrdQryTypeDO text(KrdQueryKind::kText);
    for (const char16_t* pWord : {u"x", u"y"}) {
        const KrdQryStringDO word(pWord);
        const KrdQueryCondition condition(&word, text, KrdQueryCondition::kAnd, false);
        pOther->AddCondition(&condition);
    }
    // First then Next puts the cursor on index 1, the last of the two conditions. Assign has to
    // carry that position over.
    pOther->FirstCondition();
    pOther->NextCondition();
    // The options that start as 0 or false get other values here, so one that Assign left out
    // would show its default below.
    pOther->SetFreeText(true);
    pOther->SetMaxHits(250);
    pOther->SetOrderMode(KrdQueryOrder::kRanked);
    pOther->SetWordFormMode(KrdQueryWordForm::kStem);
    pOther->SetProximityMode(KrdQueryProximity::kParagraph);
    pOther->SetScopeMode(KrdQueryScope::kLibraryOnly);
    pOther->SetMediaSearch(true);
    pOther->SetTitlePrefix(true);

    KrdQuery query;
    const KrdQryStringDO old(u"old");
    const KrdQueryCondition oldCondition(&old, text, '0', false);
    // Gives the target a condition of its own, which Assign has to replace: the count below is 2,
    // where appending would make it 3.
    query.AddCondition(&oldCondition);
    query.Assign(*pOther);
    // The other query stays whole, and goes without taking the copies with it.
    EXPECT_EQ(ValueOf(pOther->GetCondition(1)), "y");
    pOther.reset();

    ASSERT_EQ(query.GetConditionCount(), 2u);
    // Has to run before FirstCondition, which would reset the cursor. From the copied index 1 the
    // cursor moves to 2, the list's size, so the answer is null; an uncopied cursor at 0 would
    // answer "y".
    EXPECT_EQ(ValueOf(query.NextCondition()), "none") << "the cursor stood on the last";
    EXPECT_EQ(ValueOf(query.FirstCondition()), "x");
    EXPECT_TRUE(query.IsFreeText());
    EXPECT_EQ(query.GetMaxHits(), 250);
    EXPECT_EQ(query.GetOrderMode(), KrdQueryOrder::kRanked);
    EXPECT_EQ(query.GetWordFormMode(), KrdQueryWordForm::kStem);
    EXPECT_EQ(query.GetProximityMode(), KrdQueryProximity::kParagraph);
    EXPECT_EQ(query.GetScopeMode(), KrdQueryScope::kLibraryOnly);
    EXPECT_TRUE(query.IsMediaSearch());
    EXPECT_TRUE(query.IsTitlePrefix());

    query.ClearConditions();
    EXPECT_EQ(query.GetProximityMode(), KrdQueryProximity::kParagraph) << "options stay";
    // Assigning the emptied query to itself has to leave it empty.
    query.Assign(query);
    EXPECT_EQ(query.GetConditionCount(), 0u);
}

}  // namespace
