// The search handlers' queries, each compared with a golden query (as a dump of its conditions
// and options) and with the query text the full-text handler writes for it. The field types
// come from a book's query table, as the search tab reads them. Without the engine layer's
// singleton the handlers have no display navigator: the query is built all the same and the
// search answers false.
#include "engines/KreSearchHandlers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQryTextTestSupport.h"
#include "search/KrdQuery.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdQryTypeTable.h"

namespace {

using quillora::testing::WriteFileBytes;
namespace golden = quillora::testing::search;

// The criterion's class and query value, "none" without one.
std::string DumpCriterion(const KrdDO* in_pCriterion) {
    if (in_pCriterion == nullptr) {
        return "none";
    }
    const char* pClass = dynamic_cast<const KrdQryStringDO*>(in_pCriterion)  ? "string"
                         : dynamic_cast<const KrdQryDateDO*>(in_pCriterion)  ? "date"
                         : dynamic_cast<const KrdQryFixedDO*>(in_pCriterion) ? "fixed"
                         : dynamic_cast<const KrdQryIDDO*>(in_pCriterion)    ? "id"
                                                                             : "other";
    wstring value;
    std::string dump = std::string(pClass) + "(" + NarrowText(in_pCriterion->GetQueryValue(value));
    if (const auto* pDate = dynamic_cast<const KrdQryDateDO*>(in_pCriterion)) {
        std::int32_t lKind = 0;
        const KruDate* pFrom = nullptr;
        const KruDate* pTo = nullptr;
        if (pDate->GetRange(lKind, pFrom, pTo)) {
            dump += "kind " + std::to_string(lKind) + (pTo != nullptr ? " with end" : " open");
        }
    }
    return dump + ")";
}

// Every condition (connector, field, criterion, negation, grouping) and the options.
std::string DumpQuery(KrdQuery& in_Query) {
    std::string dump = in_Query.IsFreeText() ? "free text;" : "query;";
    for (std::size_t i = 0; i < in_Query.GetConditionCount(); ++i) {
        const KrdQueryCondition& condition = *in_Query.GetCondition(i);
        dump += std::string(" ") + condition.GetConnector() + " " +
                NarrowText(condition.GetFieldType().GetQueryName()) + "/" +
                std::to_string(KindNumber(condition.GetFieldType().GetQueryType())) + " " +
                DumpCriterion(condition.GetCriterion()) + (condition.IsNegated() ? " not" : "") +
                " g" + std::to_string(condition.GetGrouping()) + ";";
    }
    return dump;
}

const golden::GoldenQuery& GoldenCase(const std::string& in_Label) {
    for (const golden::GoldenQuery& test : golden::GoldenQueries()) {
        if (in_Label == test.m_pLabel) {
            return test;
        }
    }
    ADD_FAILURE() << "no golden query " << in_Label;
    static const golden::GoldenQuery s_None;
    return s_None;
}

KruDate MakeDate(const golden::TestDate& in_Date) {
    return KruDate(in_Date.m_wMonth, in_Date.m_wDay, in_Date.m_lYear, 0,
                   in_Date.m_bBeforeCommonEra ? 1 : 0, 0);
}

class SearchHandlerQueryTest : public krd::testing::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        KrdQryTypeTable table;
        table.Attach(Base("query"), 1, nullptr);
        ASSERT_TRUE(table.DefineSecondaryFields());
        WriteFileBytes(TempPath("query.txt"), golden::kGoldenQueryTable);
        ASSERT_TRUE(table.OpenImportFile(Base("query.txt")));
        ASSERT_TRUE(table.ImportText());
        KrdTable& rows = *table.GetTable();
        for (std::int16_t sAt = rows.Top(nullptr); sAt == 0 && !rows.IsEof();
             sAt = rows.Skip(nullptr, 1)) {
            wstring name;
            EXPECT_EQ(0, rows.GetString("NAME", name));
            TrimSeparators(name, name);
            KrdQryTypeDO type;
            ASSERT_TRUE(type.ReadRecord(rows));
            m_Types.emplace(NarrowText(name), type);
        }
        EXPECT_TRUE(rows.IsEof()) << "the walk stopped on a failed step";
    }

    const KrdQryTypeDO& Type(const std::string& in_Field) { return m_Types.at(in_Field); }

    // The golden case's query, made condition by condition as the search code's tests make it.
    std::unique_ptr<KrdQuery> GoldenQuery(const golden::GoldenQuery& in_Case) {
        auto pQuery = std::make_unique<KrdQuery>();
        pQuery->SetFreeText(in_Case.m_bFreeText);
        for (const golden::QueryCondition& condition : in_Case.m_Conditions) {
            std::unique_ptr<KrdDO> pCriterion = golden::MakeCriterion(condition);
            KrdQueryCondition made(pCriterion.get(), Type(condition.m_pField),
                                   condition.m_cConnector, condition.m_bNegated);
            made.SetGrouping(condition.m_lGrouping);
            pQuery->AddCondition(&made);
        }
        return pQuery;
    }

    // The handler's query is the golden one, and it leads to the golden text.
    void ExpectGolden(KreSearchHandler& io_Handler, const std::string& in_Label) {
        SCOPED_TRACE(in_Label);
        const golden::GoldenQuery& test = GoldenCase(in_Label);
        EXPECT_EQ(DumpQuery(*io_Handler.GetQuery()), DumpQuery(*GoldenQuery(test)));
        ASSERT_NE(test.m_pText, nullptr);
        ExpectText(io_Handler, test.m_pText);
    }
    static void ExpectText(KreSearchHandler& io_Handler, const std::string& in_Text) {
        KrdQryHandlerVerity verity(nullptr, nullptr);
        wstring text;
        EXPECT_TRUE(verity.BuildQueryText(*io_Handler.GetQuery(), text));
        EXPECT_EQ(NarrowText(text), in_Text);
    }

    std::map<std::string, KrdQryTypeDO> m_Types;
};

// String searches of the keyword and the hierarchy handlers, and the text handler's searches
// (words, title words, free text): one condition each, whatever the query held before.
TEST_F(SearchHandlerQueryTest, StringAndTextSearchesGiveTheGoldenQueries) {
    KreSrchStringHandler keywords(Type("Keywords"));
    EXPECT_EQ(keywords.GetValueListFlag(), 1);
    EXPECT_EQ(keywords.GetListNav(), nullptr);  // no singleton, no control tower
    EXPECT_FALSE(keywords.RunStringSearch(u"pets", false));
    EXPECT_FALSE(keywords.RunStringSearch(u"gardening", false));  // the earlier one replaced
    ExpectGolden(keywords, "keyword");
    keywords.RunStringSearch(u"Caf\u00E9-Society, &amp; Co.", false);
    ExpectGolden(keywords, "keyword normalised");

    KreSrchHrchyHandler subjects(Type("Subject"));
    EXPECT_EQ(subjects.GetValueListFlag(), 1);
    subjects.RunStringSearch(u"  Roses  ", false);
    ExpectGolden(subjects, "subject");

    struct Case {
        const char* m_pField;
        const char16_t* m_pText;
        bool m_bFreeText;
        const char* m_pLabel;
    } const kTextCases[] = {
        {"Text", u"cats and not dogs", false, "cats and not dogs"},
        {"Text", u"cats or not dogs", false, "cats or not dogs"},
        {"Title", u"cats and not dogs", false, "cats and not dogs, in the title"},
        {"Title", u"old house", false, "title words"},
        {"Text", u"Cats &amp; <b>dogs</b>, and mice!", true, "free text"},
    };
    for (const Case& test : kTextCases) {
        KreSrchTextHandler text(Type(test.m_pField));
        EXPECT_EQ(text.GetValueListFlag(), 0);
        text.RunStringSearch(u"left over", !test.m_bFreeText);
        EXPECT_FALSE(text.RunTextSearch(test.m_pText, test.m_bFreeText, false));
        ExpectGolden(text, test.m_pLabel);
        EXPECT_FALSE(text.IsReady());  // no library to search
    }
}

// The all-media test follows the text with "&", no criterion object and the MEDIA type; its
// text joins the two golden pieces.
TEST_F(SearchHandlerQueryTest, AllMediaAddsTheMediaTestAfterTheText) {
    KreSrchTextHandler text(Type("Text"));
    text.RunTextSearch(u"cats", false, true);
    EXPECT_EQ(DumpQuery(*text.GetQuery()), "query; 0 TEXT/6 string(cats) g1; & MEDIA/4 none g1;");
    ExpectText(text, std::string(GoldenCase("title prefix option on a text search").m_pText) +
                         "<AND> " + GoldenCase("every media item").m_pText);
    // A later search without the flag drops it again.
    text.RunTextSearch(u"cats", false, false);
    EXPECT_EQ(text.GetQuery()->GetConditionCount(), 1u);
}

// Date searches of each kind: the end date counts only for a range. The base and the other
// handlers search no dates and run no fixed search.
TEST_F(SearchHandlerQueryTest, DateSearchesKeepTheEndOnlyForARange) {
    struct Case {
        const char* m_pLabel;
        std::int32_t m_lKind;
    } const kCases[] = {
        {"date range", 1},
        {"day of the year", 2},
        {"one date before the common era", 3},
    };
    KreSrchDateHandler dates(Type("Era"));
    for (const Case& test : kCases) {
        const golden::QueryCondition& condition = GoldenCase(test.m_pLabel).m_Conditions.at(0);
        KruDate from = MakeDate(condition.m_From);
        // Every case is given an end; only the range keeps it.
        KruDate to =
            condition.m_To.m_lYear != 0 ? MakeDate(condition.m_To) : KruDate(12, 31, 2001, 0, 0, 0);
        EXPECT_FALSE(dates.RunDateSearch(test.m_lKind, &from, &to));
        ExpectGolden(dates, test.m_pLabel);
    }
    EXPECT_FALSE(dates.RunFixedSearch());

    KreSrchStringHandler keywords(Type("Keywords"));
    KruDate day(1, 1, 2000, 0, 0, 0);
    EXPECT_FALSE(keywords.RunDateSearch(1, &day, &day));
    EXPECT_FALSE(keywords.RunFixedSearch());
    EXPECT_EQ(keywords.GetQuery()->GetConditionCount(), 0u);
}

// The fixed search: one condition of the constant criterion in the handler's field.
TEST_F(SearchHandlerQueryTest, FixedSearchAddsTheConstantCriterion) {
    KreSrchFixedHandler fixed(Type("Code"));
    fixed.RunStringSearch(u"left over", false);
    EXPECT_FALSE(fixed.RunFixedSearch());
    EXPECT_EQ(DumpQuery(*fixed.GetQuery()), "query; 0 CODE/8 fixed(true) g1;");
}

}  // namespace
