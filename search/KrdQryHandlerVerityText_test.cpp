// The query texts of the full-text handler, as golden texts over a table of queries. The field
// types come from a book's query table, as the engine layer reads them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQryTextTestSupport.h"
#include "search/KrdQuery.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdQryTypeTable.h"

namespace {

using quillora::testing::WriteFileBytes;
using quillora::testing::search::GoldenQueries;
using quillora::testing::search::GoldenQuery;
using quillora::testing::search::kGoldenQueryTable;
using quillora::testing::search::QueryCondition;

// The query of a golden case, each field type found by the row's display name.
template <typename FindType>
std::unique_ptr<KrdQuery> MakeGoldenQuery(const GoldenQuery& in_Case, FindType in_Find) {
    auto pQuery = std::make_unique<KrdQuery>();
    pQuery->SetOrderMode(in_Case.m_lOrder);
    pQuery->SetWordFormMode(in_Case.m_lWordForm);
    pQuery->SetProximityMode(in_Case.m_lProximity);
    pQuery->SetFreeText(in_Case.m_bFreeText);
    pQuery->SetTitlePrefix(in_Case.m_bTitlePrefix);
    for (const QueryCondition& condition : in_Case.m_Conditions) {
        // A field name that the finder does not know gives null. The failure is recorded and the
        // condition left out, so the query is still returned and the case usually fails again on
        // its text.
        const KrdQryTypeDO* pType = in_Find(condition.m_pField);
        EXPECT_NE(pType, nullptr) << condition.m_pField;
        if (pType == nullptr) {
            continue;
        }
        // The criterion and the condition built from it are locals of this pass, but the query is
        // used after the loop. This holds only while AddCondition keeps nothing that points at
        // either of them.
        std::unique_ptr<KrdDO> pCriterion = quillora::testing::search::MakeCriterion(condition);
        KrdQueryCondition made(pCriterion.get(), *pType, condition.m_cConnector,
                               condition.m_bNegated);
        made.SetGrouping(condition.m_lGrouping);
        pQuery->AddCondition(&made);
    }
    return pQuery;
}

// Builds the case's text with the handler and checks it against the golden one.
void ExpectGoldenText(KrdQryHandlerVerity& io_Handler, const GoldenQuery& in_Case,
                      const KrdQuery& in_Query) {
    // The text starts out non-empty, so that a build which merely appends, or a refusal which
    // leaves its output alone, shows up in the comparisons below.
    wstring text = u"left over";
    const bool bBuilt = io_Handler.BuildQueryText(in_Query, text);
    // A golden text of null marks a query that must be refused. The remaining golden values are
    // not looked at for such a case.
    if (in_Case.m_pText == nullptr) {
        EXPECT_FALSE(bBuilt);
        EXPECT_EQ(NarrowText(text), "");
        return;
    }
    // A fatal check leaves only this helper, so the caller's loop still goes on to its next case.
    ASSERT_TRUE(bBuilt);
    EXPECT_EQ(NarrowText(text), in_Case.m_pText);
    // The build has to come first: GetSortOrder reads the ranking flag that BuildQueryText leaves
    // in the handler, and puts "Score desc" in front only when that flag is set and the query is
    // not ordered by media.
    EXPECT_EQ(io_Handler.GetSortOrder(in_Query), in_Case.m_pSort);
    EXPECT_EQ(io_Handler.IsRanked(), in_Case.m_bRanked);
    // Being ranked does not imply an offset. A free-text query is ranked but keeps 0, since only
    // the wrapper around a ranked TEXT search sets one.
    EXPECT_EQ(io_Handler.GetScoreOffset(), in_Case.m_ScoreOffset);
    EXPECT_EQ(io_Handler.IsTitlePrefixSearch(), in_Case.m_bTitlePrefixSearch);
    // With several conditions this is the field of the last one, as AppendClause overwrites the
    // name each time.
    EXPECT_EQ(NarrowText(io_Handler.GetFieldName()), in_Case.m_pFieldName);
}

// Imports the golden query table from text and keeps each row's field type, so that the cases run
// with types read from a table and not with hand-made ones.
class QueryTextTest : public krd::testing::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        KrdQryTypeTable table;
        table.Attach(Base("query"), 1, nullptr);
        // A fatal failure during set-up keeps the test body from running, so no test sees a
        // half-filled map.
        ASSERT_TRUE(table.DefineSecondaryFields());
        WriteFileBytes(TempPath("query.txt"), kGoldenQueryTable);
        ASSERT_TRUE(table.OpenImportFile(Base("query.txt")));
        ASSERT_TRUE(table.ImportText());
        KrdTable& rows = *table.GetTable();
        // Top and Skip return 0 on success. The loop also stops on any other result, which is why
        // the end of the table is checked separately afterwards.
        for (std::int16_t sAt = rows.Top(nullptr); sAt == 0 && !rows.IsEof();
             sAt = rows.Skip(nullptr, 1)) {
            wstring name;
            EXPECT_EQ(0, rows.GetString("NAME", name));
            TrimSeparators(name, name);
            KrdQryTypeDO type;
            ASSERT_TRUE(type.ReadRecord(rows));
            // The key is the trimmed display name, which the golden cases must spell exactly. If
            // two rows share a name, emplace keeps the first.
            m_Types.emplace(NarrowText(name), type);
        }
        EXPECT_TRUE(rows.IsEof()) << "the walk stopped on a failed step";
    }

    std::unique_ptr<KrdQuery> MakeQuery(const GoldenQuery& in_Case) {
        return MakeGoldenQuery(in_Case, [this](const std::string& in_Field) {
            const auto found = m_Types.find(in_Field);
            // The address stays good while the query is built, because map entries do not move and
            // nothing is added after set-up.
            return found != m_Types.end() ? &found->second : nullptr;
        });
    }

    std::map<std::string, KrdQryTypeDO> m_Types;
};

TEST_F(QueryTextTest, TheQueryTableGivesTheFieldTypes) {
    // Type 0 rows take 5 for TITLE and 6 for TEXT.
    EXPECT_EQ(m_Types.at("Title").GetQueryType(), KrdQueryType::kTitle);
    EXPECT_EQ(m_Types.at("Text").GetQueryType(), KrdQueryType::kText);
    // Reading the table keeps a name with brackets and an operator as it stands. It is refused
    // later, when AppendClause asks IsZoneName.
    EXPECT_EQ(m_Types.at("Bracket").GetQueryName(), u"KEY)<OR>(X");
}

// Every golden query: its text (or a refusal), its sort order, ranking and score
// offset, and the field name left for highlighting.
TEST_F(QueryTextTest, GoldenQueryTexts) {
    for (const GoldenQuery& test : GoldenQueries()) {
        SCOPED_TRACE(test.m_pLabel);
        if (test.m_lScoringMethod != 0) {
            // Cases for other ranking methods need a library's preferences: see below.
            continue;
        }
        // Without a library GetScoringMethod falls back to 2, so ranked cases with several words
        // and no operators start from <MANY> on each word and <AND> between them. A new handler
        // for each case keeps state from leaking between them.
        KrdQryHandlerVerity handler(nullptr, nullptr);
        ExpectGoldenText(handler, test, *MakeQuery(test));
    }
}

// The cases of other ranking methods, with the method in the user's preferences of the
// book's library.
class RankingMethodTest : public quillora::testing::MediaFixtureBookTest {};

TEST_F(RankingMethodTest, GoldenQueryTextsOfEachRankingMethod) {
    // One type is enough here: a case that names any field but "Text" gets null from the finder
    // below and fails.
    const KrdQryTypeDO text(KrdQueryKind::kText);
    int lCases = 0;
    for (const GoldenQuery& test : GoldenQueries()) {
        if (test.m_lScoringMethod == 0) {
            continue;
        }
        SCOPED_TRACE(test.m_pLabel);
        ++lCases;
        // The method is read anew in each BuildQueryText, so it must be stored before the build. 1
        // joins the words with <ACCRUE> and 3 with <NEAR>, unless a proximity mode replaces the
        // joiner.
        ASSERT_TRUE(m_Library.GetUserPreferences().SetScoMeth(test.m_lScoringMethod));
        KrdQryHandlerVerity handler(Book(), nullptr);
        const std::unique_ptr<KrdQuery> pQuery = MakeGoldenQuery(
            test,
            [&text](const std::string& in_Field) { return in_Field == "Text" ? &text : nullptr; });
        ExpectGoldenText(handler, test, *pQuery);
    }
    // Guards against passing with nothing tested, should the golden list lose its cases with a
    // method.
    EXPECT_GT(lCases, 0);
}

// A handler registers with the control it is given, and leaves it when it goes.
TEST(QueryHandlerRegistration, AHandlerRegistersWithItsControl) {
    // Declared before the handler, so that it is still there when the handler takes itself off.
    KrdQryControlVerity control;
    auto pHandler = std::make_unique<KrdQryHandlerVerity>(nullptr, &control);
    const KrdQryHandler* pRegistered = pHandler.get();
    EXPECT_TRUE(control.IsHandlerRegistered(pRegistered));
    EXPECT_EQ(pHandler->GetControl(), &control);
    pHandler.reset();
    // The handler is gone by now, so the pointer may serve only as an address to look up and must
    // not be followed.
    EXPECT_FALSE(control.IsHandlerRegistered(pRegistered));
    KrdQryHandlerVerity alone(nullptr, nullptr);
    EXPECT_EQ(alone.GetControl(), nullptr);
    EXPECT_EQ(alone.GetRegisteredControl(), nullptr);
}

// A ranked query adds 13 to its hits' scores; the next query that is not ranked adds nothing,
// and a refused query leaves no ranking behind.
TEST_F(QueryTextTest, TheScoreOffsetFollowsTheLastQuery) {
    // One handler serves all the builds, since the test is about what one query leaves behind for
    // the next.
    KrdQryHandlerVerity handler(nullptr, nullptr);
    GoldenQuery ranked{.m_pLabel = "ranked",
                       .m_Conditions = {{.m_pField = "Text", .m_pValue = u"cats"}},
                       .m_lOrder = 2};
    GoldenQuery plain{.m_pLabel = "plain",
                      .m_Conditions = {{.m_pField = "Text", .m_pValue = u"cats"}}};
    GoldenQuery refused{.m_pLabel = "refused",
                        .m_Conditions = {{.m_pField = "Text", .m_pValue = u"cats not dogs"}},
                        .m_lOrder = 2};
    wstring text;
    ASSERT_TRUE(handler.BuildQueryText(*MakeQuery(ranked), text));
    EXPECT_EQ(handler.GetScoreOffset(), 13);
    ASSERT_TRUE(handler.BuildQueryText(*MakeQuery(plain), text));
    EXPECT_EQ(handler.GetScoreOffset(), 0);
    EXPECT_FALSE(handler.IsRanked());
    // Ranks again, so that the refusal has a ranking to clear. AppendClause sets the flag before
    // it reads the words, and "cats not dogs" fails only after that, because "not" follows a plain
    // word.
    ASSERT_TRUE(handler.BuildQueryText(*MakeQuery(ranked), text));
    EXPECT_FALSE(handler.BuildQueryText(*MakeQuery(refused), text));
    EXPECT_EQ(handler.GetScoreOffset(), 0);
    EXPECT_FALSE(handler.IsRanked());
}

// The free-text checks and conversions on their own.
TEST(QueryTextWords, FreeTextIsValidatedAndConverted) {
    struct Case {
        const char16_t* m_pText;
        const char* m_pValidated;  // null: refused
        const char* m_pConverted;
    };
    // Operators count only as whole words, so "sandy" and "notwithstanding" pass untouched. In
    // "cats and or dogs" the second connector follows the first and is refused. A lone " Or " is
    // quoted inside its blanks, and the quotes then keep the conversion from matching it.
    const Case cases[] = {
        {u"cats", "cats", "cats"},
        {u"cats and not dogs", "cats and not dogs", "cats <AND> <NOT> dogs"},
        {u"Cats AND NOT Dogs", "Cats AND NOT Dogs", "Cats <AND> <NOT> Dogs"},
        {u"cats or not dogs", "cats or not dogs", "cats <OR> <NOT> dogs"},
        {u"cats or dogs and mice", "cats or dogs and mice", "cats <OR> dogs <AND> mice"},
        {u"cats  and   dogs", "cats  and   dogs", "cats  <AND>   dogs"},
        {u"black cats", "black cats", "black cats"},
        {u"sandy orchards notwithstanding", "sandy orchards notwithstanding",
         "sandy orchards notwithstanding"},
        {u"and", "\"and\"", "\"and\""},
        {u" Or ", " \"Or\" ", " \"Or\" "},
        {u"NOT", "\"NOT\"", "\"NOT\""},
        {u"cats not dogs", nullptr, nullptr},
        {u"not cats", nullptr, nullptr},
        {u"and cats", nullptr, nullptr},
        {u"cats and", nullptr, nullptr},
        {u"cats and not", nullptr, nullptr},
        {u"cats and or dogs", nullptr, nullptr},
        {u"cats not not dogs", nullptr, nullptr},
        {u"cats and not not dogs", nullptr, nullptr},
        {u"cats\tdogs", nullptr, nullptr},
        {u"cat\t", nullptr, nullptr},
        {u"", nullptr, nullptr},
        {u"   ", nullptr, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pText));
        wstring text = test.m_pText;
        // Validation changes the text only for a lone operator word. Conversion must work on that
        // result, as it does in AppendClause, or the lone word's quotes would be missing.
        const bool bValid = KrdQryHandlerVerity::ValidateFreeText(text);
        if (test.m_pValidated == nullptr) {
            EXPECT_FALSE(bValid);
            continue;
        }
        ASSERT_TRUE(bValid);
        EXPECT_EQ(NarrowText(text), test.m_pValidated);
        KrdQryHandlerVerity::ConvertFreeText(text);
        EXPECT_EQ(NarrowText(text), test.m_pConverted);
    }
}

TEST(QueryTextWords, OperatorWordsPrefixesAndJoiners) {
    struct Case {
        const char16_t* m_pText;
        bool m_bOperator;
        bool m_bContains;
        const char* m_pPrefixed;  // PrefixWords with "<P>"
        const char* m_pJoined;    // JoinWords with "<J>"
    };
    // PrefixWords marks the first word even if it is an operator, while JoinWords never touches
    // the first. JoinWords does not look at the word before, hence "<NOT> <J> dogs";
    // BuildWordSearch leaves the joiner empty when the text holds operators, so it never writes
    // that.
    const Case cases[] = {
        {u"cats", false, false, "<P>cats", "cats"},
        {u"cats dogs mice", false, false, "<P>cats <P>dogs <P>mice", "cats <J> dogs <J> mice"},
        {u"cats <AND> <NOT> dogs", false, true, "<P>cats <AND> <NOT> <P>dogs",
         "cats <AND> <NOT> <J> dogs"},
        {u"<OR> cats", true, true, "<P><OR> <P>cats", "<OR> <J> cats"},
        {u"and", true, true, "<P>and", "and"},
        {u"And>", true, true, "<P>And>", "And>"},
        {u"<not", true, true, "<P><not", "<not"},
        {u"android orbit notary", false, false, "<P>android <P>orbit <P>notary",
         "android <J> orbit <J> notary"},
        {u"cats   dogs", false, false, "<P>cats   <P>dogs", "cats   <J> dogs"},
        {u"  cats", false, false, "  <P>cats", "  cats"},
        {u"", false, false, "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pText));
        // IsOperatorWord looks only at the beginning of the text, ContainsOperatorWord at every
        // word start, so "cats <AND> <NOT> dogs" gives false and then true.
        EXPECT_EQ(KrdQryHandlerVerity::IsOperatorWord(test.m_pText), test.m_bOperator);
        EXPECT_EQ(KrdQryHandlerVerity::ContainsOperatorWord(test.m_pText), test.m_bContains);
        wstring prefixed = test.m_pText;
        KrdQryHandlerVerity::PrefixWords(prefixed, u"<P>");
        EXPECT_EQ(NarrowText(prefixed), test.m_pPrefixed);
        wstring joined = test.m_pText;
        KrdQryHandlerVerity::JoinWords(joined, u"<J>");
        EXPECT_EQ(NarrowText(joined), test.m_pJoined);
    }
}

// Literals and zone names from book data cannot change the structure of a query.
TEST(QueryTextWords, LiteralsAreEscapedAndZoneNamesChecked) {
    EXPECT_EQ(NarrowText(KrdQryHandlerVerity::QuoteLiteral(u"plain")), "\"plain\"");
    EXPECT_EQ(NarrowText(KrdQryHandlerVerity::QuoteLiteral(u"a\"b")), "\"a\\\"b\"");
    // A backslash at the end must be doubled, or it would escape the closing quote and the literal
    // would run on into the query.
    EXPECT_EQ(NarrowText(KrdQryHandlerVerity::QuoteLiteral(u"end\\")), "\"end\\\\\"");
    EXPECT_EQ(NarrowText(KrdQryHandlerVerity::QuoteLiteral(u"")), "\"\"");
    struct Case {
        const char16_t* m_pName;
        bool m_bZone;
    };
    // Both names beyond ASCII are turned down on their wide units, before narrowing could replace
    // a character by another.
    const Case cases[] = {
        {u"KEYWORD", true},    {u"date_2", true},   {u"_", true},    {u"", false},
        {u"KEY WORD", false},  {u"KEY<IN>", false}, {u"A(B", false}, {u"A\"B", false},
        {u"CAF\u00C9", false}, {u"A\u0100", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pName));
        EXPECT_EQ(KrdQryHandlerVerity::IsZoneName(test.m_pName), test.m_bZone);
    }
    // The longest name accepted has 64 characters. That limit comes from IsValidZoneName, as
    // IsZoneName itself checks only for ASCII.
    EXPECT_TRUE(KrdQryHandlerVerity::IsZoneName(wstring(64, u'Z')));
    EXPECT_FALSE(KrdQryHandlerVerity::IsZoneName(wstring(65, u'Z')));
}

}  // namespace
