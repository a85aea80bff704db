// A search of the kit over a collection larger than one step's window: the search is done step
// by step, each step's hits readable at once, the counts a caller polls never promising more
// documents than the collection holds; and the bounds of a query's size.
#include <gtest/gtest.h>
#include <xapian.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fulltext/FullText.h"
#include "platform/fulltext/FullTextTestSupport.h"
#include "platform/fulltext/QueryParser.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::fulltext;
using plat::Result;
using quillora::testing::FileTest;
using quillora::testing::MapGateway;

// More documents than the first steps' windows; every 500th holds "harbour".
constexpr int kSteppedDocuments = 2600;

class SearchStepsTest : public FileTest {
protected:
    void SetUp() override {
        m_pSession = quillora::testing::OpenEnglishSession(TempPath(""), m_Gateway);
        ASSERT_NE(m_pSession, nullptr);
        std::vector<std::string> keys;
        for (int i = 0; i < kSteppedDocuments; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "k%04d", i);
            const std::string title = "t" + std::to_string(i);
            const std::string body = i % 500 == 0 ? "a quiet harbour at dawn" : "open water";
            m_Gateway.m_Documents[key] = {title, "4",
                                          "<HTML><HEAD><MEDIA>XXX4XXX</MEDIA><ST>" + title +
                                              "</ST></HEAD><BODY>" + body + " </BODY></HTML>"};
            keys.push_back(key);
        }
        Result<std::unique_ptr<Collection>> collection =
            m_pSession->OpenCollection({nullptr, TempPath("coll"), {}, true});
        ASSERT_TRUE(collection) << collection.Message();
        m_pCollection = std::move(collection).Value();
        ASSERT_TRUE(m_pCollection->Submit(keys, SubmitKind::kIndex));
        ASSERT_TRUE(m_pCollection->Commit());
    }

    std::string TitlesSoFar(Search& io_Search) {
        std::string titles;
        for (std::uint32_t i = 0; i < io_Search.Info().m_lHitsKept; ++i) {
            Result<SearchHit> hit = io_Search.Hit(i);
            Result<std::string> title =
                hit ? io_Search.FieldValue(hit->m_lDocument, "TITLE") : Result<std::string>("?");
            titles += (titles.empty() ? "" : " ") + (title ? *title : std::string("?"));
        }
        return titles;
    }

    MapGateway m_Gateway;
    std::unique_ptr<Session> m_pSession;
    std::unique_ptr<Collection> m_pCollection;
};

TEST_F(SearchStepsTest, ASearchRunsAWindowAStepWithItsHitsReadableBetween) {
    struct Case {
        const char* m_pQuery;
        QueryParserKind m_Kind;
        std::int32_t m_lMax;
        const char* m_pFirstStep;  // the hits after the first step, in title order
        const char* m_pAll;
    };
    const Case cases[] = {
        {"harbour", QueryParserKind::kQueryLanguage, -1, "t0 t1000 t500",
         "t0 t1000 t1500 t2000 t2500 t500"},
        {"harbour", QueryParserKind::kFreeText, -1, "t0 t1000 t500",
         "t0 t1000 t1500 t2000 t2500 t500"},
        // The most kept are the best of all the windows, not of the first.
        {"harbour", QueryParserKind::kQueryLanguage, 4, "t0 t1000 t500", "t0 t1000 t1500 t2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pQuery);
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({c.m_pQuery, c.m_Kind, c.m_lMax, "TITLE asc"});
        ASSERT_TRUE(search) << search.Message();
        Result<bool> more = (*search)->Step();
        ASSERT_TRUE(more) << more.Message();
        EXPECT_TRUE(*more);
        const SearchInfo first = (*search)->Info();
        EXPECT_GT(first.m_lSearched, 0u);
        EXPECT_LT(first.m_lSearched, static_cast<std::uint32_t>(kSteppedDocuments));
        EXPECT_LT(first.m_lProgress, 1000u);
        EXPECT_EQ(TitlesSoFar(**search), c.m_pFirstStep);
        int lSteps = 1;
        while (more && *more) {
            const SearchInfo info = (*search)->Info();
            // A caller's estimate of the whole, searched * 1000 / progress, never overshoots.
            ASSERT_GT(info.m_lProgress, 0u);
            EXPECT_LE(std::uint64_t{info.m_lSearched} * 1000 / info.m_lProgress,
                      static_cast<std::uint64_t>(kSteppedDocuments));
            more = (*search)->Step();
            ++lSteps;
        }
        ASSERT_TRUE(more) << more.Message();
        EXPECT_GE(lSteps, 2);
        const SearchInfo last = (*search)->Info();
        EXPECT_EQ(last.m_lSearched, static_cast<std::uint32_t>(kSteppedDocuments));
        EXPECT_EQ(last.m_lProgress, 1000u);
        EXPECT_EQ(TitlesSoFar(**search), c.m_pAll);
        if (c.m_Kind == QueryParserKind::kFreeText) {
            // The percentages are those of the whole search: the best hit is 100.
            EXPECT_EQ((*search)->Hit(0)->m_bScore, 100);
        }
    }
}

// A step's share of the collection follows the time steps take against the request's budget:
// with no time at all, every step after the first searches only a few dozen documents and the
// search goes on step by step; with time to spare, the second step searches the rest. The hits
// are the same either way.
TEST_F(SearchStepsTest, EachStepKeepsToTheStepBudget) {
    const struct {
        std::chrono::nanoseconds m_Budget;
        bool m_bSpare;
    } cases[] = {{std::chrono::nanoseconds(0), false}, {std::chrono::hours(1), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_bSpare);
        SearchRequest request{"harbour", QueryParserKind::kQueryLanguage, -1, "TITLE asc"};
        request.m_StepBudget = c.m_Budget;
        Result<std::unique_ptr<Search>> search = m_pCollection->NewSearch(request);
        ASSERT_TRUE(search) << search.Message();
        std::vector<std::uint32_t> searched;
        for (Result<bool> more = true; more && *more;) {
            more = (*search)->Step();
            ASSERT_TRUE(more) << more.Message();
            searched.push_back((*search)->Info().m_lSearched);
        }
        ASSERT_GE(searched.size(), 2u);
        EXPECT_EQ(searched.back(), static_cast<std::uint32_t>(kSteppedDocuments));
        for (std::size_t i = 1; i < searched.size(); ++i) {
            const std::uint32_t lStep = searched[i] - searched[i - 1];
            if (c.m_bSpare) {
                EXPECT_EQ(lStep, kSteppedDocuments - searched[0]);
            } else {
                EXPECT_LT(lStep, 100u) << "step " << i;
            }
        }
        EXPECT_EQ(TitlesSoFar(**search), "t0 t1000 t1500 t2000 t2500 t500");
    }
}

// Ranked orders break ties of relevance by their fields, though a hit's weight may first meet
// its equal a step later: every order of the table gives its list whole, after each step and
// at the end, and keeps it when the collection then changes. The harbour documents (t0, t500,
// ... t2500) weigh the same; "zz" (document k0100, in the first window, which ends after t1000)
// weighs as much as "ab" (added after the fixture, in the second), more than the harbours; "mm"
// most of all, and its media is the only 3.
TEST_F(SearchStepsTest, RankedOrdersBreakTiesByTheirFieldsAcrossSteps) {
    const auto document = [&](const std::string& in_Key, const std::string& in_Title,
                              const std::string& in_Media, const std::string& in_Body) {
        m_Gateway.m_Documents[in_Key] = {in_Title, in_Media,
                                         "<HTML><HEAD><MEDIA>XXX" + in_Media + "XXX</MEDIA><ST>" +
                                             in_Title + "</ST></HEAD><BODY>" + in_Body +
                                             " </BODY></HTML>"};
    };
    document("k0100", "zz", "4", "harbour harbour at the dawn");
    document("x1", "ab", "4", "harbour harbour at the dawn");
    document("x2", "mm", "3", "harbour harbour harbour at dawn");
    const std::vector<std::string> changed = {"k0100", "x1", "x2"};
    ASSERT_TRUE(m_pCollection->Submit(changed, SubmitKind::kIndex));
    ASSERT_TRUE(m_pCollection->Commit());
    ASSERT_EQ(*m_pCollection->FindDocument("k0100"), 101u);  // replaced in place
    const std::uint32_t lAb = *m_pCollection->FindDocument("x1");
    const std::uint32_t lMm = *m_pCollection->FindDocument("x2");

    struct Case {
        const char* m_pQuery;
        const char* m_pSort;
        const char* m_pFirstStep;
        const char* m_pAll;
    };
    const Case cases[] = {
        {"(<MANY><WORD>harbour)", "Score desc TITLE asc", "zz t0 t1000 t500",
         "mm ab zz t0 t1000 t1500 t2000 t2500 t500"},
        {"(<MANY><WORD>harbour)", "Score desc TITLE desc", "zz t500 t1000 t0",
         "mm zz ab t500 t2500 t2000 t1500 t1000 t0"},
        {"(<MANY><WORD>harbour)", "Score desc MEDIA desc TITLE asc", "zz t0 t1000 t500",
         "mm ab zz t0 t1000 t1500 t2000 t2500 t500"},
        {"(<MANY><WORD>harbour)", "TITLE asc Score desc", "t0 t1000 t500 zz",
         "ab mm t0 t1000 t1500 t2000 t2500 t500 zz"},
        {"(<MANY><WORD>harbour)", "MEDIA asc Score desc", "zz t0 t500 t1000",
         "mm zz ab t0 t500 t1000 t1500 t2000 t2500"},
        {"(<MANY><WORD>harbour)", "", "zz t0 t500 t1000",
         "mm zz ab t0 t500 t1000 t1500 t2000 t2500"},
        // Unranked: every hit weighs nothing, so the fields order them all.
        {"(<WORD>harbour)", "Score desc TITLE asc", "t0 t1000 t500 zz",
         "ab mm t0 t1000 t1500 t2000 t2500 t500 zz"},
    };
    std::vector<std::unique_ptr<Search>> searches;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_pQuery) + " " + c.m_pSort);
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({c.m_pQuery, QueryParserKind::kQueryLanguage, -1, c.m_pSort});
        ASSERT_TRUE(search) << search.Message();
        Result<bool> more = (*search)->Step();
        ASSERT_TRUE(more && *more) << more.Message();
        EXPECT_EQ(TitlesSoFar(**search), c.m_pFirstStep);
        while (more && *more) {
            more = (*search)->Step();
        }
        ASSERT_TRUE(more) << more.Message();
        EXPECT_EQ(TitlesSoFar(**search), c.m_pAll);
        searches.push_back(std::move(search).Value());
    }
    // Tied documents deleted, retitled and indexed again, over three commits: each search
    // still gives the list it found (its hits' keys as it read them).
    ASSERT_TRUE(m_pCollection->Submit(changed, SubmitKind::kDelete));
    ASSERT_TRUE(m_pCollection->Commit());
    document("k0100", "aa", "4", "harbour harbour at the dawn");
    document("x1", "zz", "4", "harbour harbour at the dawn");
    ASSERT_TRUE(m_pCollection->Submit(changed, SubmitKind::kIndex));
    ASSERT_TRUE(m_pCollection->Commit());
    ASSERT_TRUE(m_pCollection->Submit(std::vector<std::string>{"k0500"}, SubmitKind::kDelete));
    ASSERT_TRUE(m_pCollection->Commit());
    for (std::size_t i = 0; i < searches.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].m_pQuery) + " " + cases[i].m_pSort + " after changes");
        std::string keys;
        for (std::uint32_t n = 0; n < searches[i]->Info().m_lHitsKept; ++n) {
            Result<SearchHit> hit = searches[i]->Hit(n);
            ASSERT_TRUE(hit) << hit.Message();
            keys += (keys.empty() ? "" : " ") + std::to_string(hit->m_lDocument);
        }
        // The documents of the titles the search found at first.
        std::string expected;
        const std::string titles = std::string(cases[i].m_pAll) + " ";
        for (std::size_t lAt = 0, lEnd = 0; (lEnd = titles.find(' ', lAt)) != std::string::npos;
             lAt = lEnd + 1) {
            const std::string title = titles.substr(lAt, lEnd - lAt);
            const std::uint32_t lDocument = title == "zz"   ? 101u
                                            : title == "ab" ? lAb
                                            : title == "mm" ? lMm
                                                            : 1 + std::stoul(title.substr(1));
            expected += (expected.empty() ? "" : " ") + std::to_string(lDocument);
        }
        EXPECT_EQ(keys, expected);
    }
}

// A title order reads each hit's title as the search found it, step after step: hits without a
// title (they sort first, by number) stand before and after titled ones in a window and in the
// next window, the last documents lack one and a titled one follows them; a commit between
// steps changes nothing that the search reads. The harbour documents are 1, 501, ..., 2501;
// k0500 and k2500 lose their titles, x1 (2601, untitled) and x2 (2602, "a0") are added.
TEST_F(SearchStepsTest, TitleOrdersReadEveryHitsOwnTitleAcrossSteps) {
    const auto document = [&](const std::string& in_Key, const std::string& in_Title) {
        m_Gateway.m_Documents[in_Key] = {in_Title, "4",
                                         "<HTML><HEAD><MEDIA>XXX4XXX</MEDIA><ST>" + in_Title +
                                             "</ST></HEAD><BODY>a quiet harbour at dawn "
                                             "</BODY></HTML>"};
    };
    document("k0500", "");
    document("k2500", "");
    document("x1", "");
    document("x2", "a0");
    const std::vector<std::string> changed = {"k0500", "k2500", "x1", "x2"};
    ASSERT_TRUE(m_pCollection->Submit(changed, SubmitKind::kIndex));
    ASSERT_TRUE(m_pCollection->Commit());
    ASSERT_EQ(*m_pCollection->FindDocument("x2"), 2602u);

    const char* const kFound = "k0500 k2500 x1 x2 k0000 k1000 k1500 k2000";
    for (const bool bChangeBetween : {false, true}) {
        SCOPED_TRACE(bChangeBetween ? "a commit between steps" : "no change");
        Result<std::unique_ptr<Search>> search = m_pCollection->NewSearch(
            {"(<WORD>harbour)", QueryParserKind::kQueryLanguage, -1, "TITLE asc"});
        ASSERT_TRUE(search) << search.Message();
        Result<bool> more = (*search)->Step();
        ASSERT_TRUE(more && *more) << more.Message();
        if (bChangeBetween) {
            // Titles given to the untitled and taken from a titled one, after the first window.
            document("k2500", "b0");
            document("x1", "c0");
            document("x2", "");
            ASSERT_TRUE(m_pCollection->Submit(std::vector<std::string>{"k2500", "x1", "x2"},
                                              SubmitKind::kIndex));
            ASSERT_TRUE(m_pCollection->Commit());
        }
        while (more && *more) {
            more = (*search)->Step();
        }
        ASSERT_TRUE(more) << more.Message();
        std::string keys;
        for (std::uint32_t i = 0; i < (*search)->Info().m_lHitsKept; ++i) {
            Result<SearchHit> hit = (*search)->Hit(i);
            ASSERT_TRUE(hit) << hit.Message();
            keys += (keys.empty() ? "" : " ") + *(*search)->DocumentKey(hit->m_lDocument);
        }
        EXPECT_EQ(keys, kFound);
    }
}

// A query past the stated size is refused with a message that says so; the terms the
// collection lacks and repeated words change nothing that is found.
TEST_F(SearchStepsTest, QueriesAreBoundedAndAbsentOrRepeatedWordsChangeNothing) {
    const auto refusal = [&](const std::string& in_Query, QueryParserKind in_Kind) {
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({in_Query, in_Kind, -1, "TITLE asc"});
        return search ? std::string("accepted") : search.Message();
    };
    // A free text is limited as typed; the query language, which a program writes from a typed
    // text, kQueryLanguageGrowth times as much.
    const auto words = [](std::size_t in_lCount) {
        std::string text;
        for (std::size_t i = 0; i < in_lCount; ++i) {
            text += "w ";
        }
        return text;
    };
    const std::size_t lWrittenTerms = kMaxQueryTerms * kQueryLanguageGrowth;
    EXPECT_NE(refusal(words(kMaxQueryTerms + 1), QueryParserKind::kFreeText).find("terms"),
              std::string::npos);
    EXPECT_EQ(refusal(words(kMaxQueryTerms + 1), QueryParserKind::kQueryLanguage), "accepted");
    EXPECT_NE(refusal(words(lWrittenTerms + 1), QueryParserKind::kQueryLanguage).find("terms"),
              std::string::npos);
    EXPECT_NE(
        refusal(std::string(kMaxQueryBytes + 1, 'w'), QueryParserKind::kFreeText).find("bytes"),
        std::string::npos);
    EXPECT_NE(refusal(std::string(kMaxQueryBytes * kQueryLanguageGrowth + 1, 'w'),
                      QueryParserKind::kQueryLanguage)
                  .find("bytes"),
              std::string::npos);
    // The kit's own reason for a text it cannot read names the query.
    EXPECT_NE(refusal("(harbour", QueryParserKind::kQueryLanguage).find("\"(harbour\""),
              std::string::npos);

    struct Case {
        std::string m_Query;
        QueryParserKind m_Kind;
    };
    const Case cases[] = {
        {"harbour <OR> nowhere <OR> harbour <OR> nowhere", QueryParserKind::kQueryLanguage},
        {"nowhere harbour harbour nowhere or", QueryParserKind::kFreeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Query.substr(0, 60));
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({c.m_Query, c.m_Kind, -1, "TITLE asc"});
        ASSERT_TRUE(search) << search.Message();
        for (Result<bool> more = (*search)->Step(); more && *more; more = (*search)->Step()) {
        }
        EXPECT_EQ(TitlesSoFar(**search), "t0 t1000 t1500 t2000 t2500 t500");
    }

    // An unranked OR of many words finds what the same OR finds ranked (where the engine's
    // own OR weighs them): every title named, once.
    std::string titles;
    for (int i = 1; i <= 120; ++i) {
        titles += (i == 1 ? "" : " <OR> ") + std::string(i % 3 == 0 ? "<STEM>" : "<WORD>") + "t" +
                  std::to_string(i * 7);
    }
    std::vector<std::string> found;
    for (const std::string& query :
         {"(" + titles + ") <IN> ST <OR> absent", "<MANY>(" + titles + ") <IN> ST <OR> absent"}) {
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({query, QueryParserKind::kQueryLanguage, -1, "TITLE asc"});
        ASSERT_TRUE(search) << search.Message();
        for (Result<bool> more = (*search)->Step(); more && *more; more = (*search)->Step()) {
        }
        EXPECT_EQ((*search)->Info().m_lHits, 120u);
        found.push_back(TitlesSoFar(**search));
    }
    EXPECT_EQ(found[0], found[1]);
}

// A free text of many words (more than the engine's own OR takes) finds exactly the documents
// that its words find one by one, across the windows, each once, however many steps read its
// postings; the document that holds the most of its words ranks first, and its score is 100;
// the query matches again after its steps.
TEST_F(SearchStepsTest, ALongFreeTextFindsTheUnionOfItsWords) {
    constexpr int kWordDocuments = 150;
    const auto word = [](int in_lWord) { return "v" + std::to_string(in_lWord); };
    std::vector<std::string> keys;
    for (int m = 0; m < kWordDocuments; ++m) {
        char key[16];
        std::snprintf(key, sizeof key, "w%03d", m);
        const std::string body = m == 77 ? "v10 v20 v30 v40 v50"
                                         : word(m) + " " + word((m + 1) % kWordDocuments) + " " +
                                               word((m * 7) % kWordDocuments) + " water";
        m_Gateway.m_Documents[key] = {key, "4",
                                      "<HTML><HEAD><MEDIA>XXX4XXX</MEDIA><ST>" + std::string(key) +
                                          "</ST></HEAD><BODY>" + body + " </BODY></HTML>"};
        keys.push_back(key);
    }
    ASSERT_TRUE(m_pCollection->Submit(keys, SubmitKind::kIndex));
    ASSERT_TRUE(m_pCollection->Commit());

    // The keys of every hit of a search run to its end, in its order.
    const auto run = [&](const std::string& in_Query, const char* in_pSort,
                         std::chrono::nanoseconds in_Budget = kStepBudget) {
        std::vector<std::string> found;
        SearchRequest request{in_Query, QueryParserKind::kFreeText, -1, in_pSort};
        request.m_StepBudget = in_Budget;
        Result<std::unique_ptr<Search>> search = m_pCollection->NewSearch(request);
        EXPECT_TRUE(search) << search.Message();
        if (!search) {
            return found;
        }
        for (Result<bool> more = (*search)->Step(); more && *more; more = (*search)->Step()) {
        }
        std::uint32_t lFirst = 0;
        for (std::uint32_t i = 0; i < (*search)->Info().m_lHitsKept; ++i) {
            const std::uint32_t lDocument = (*search)->Hit(i)->m_lDocument;
            found.push_back(*(*search)->DocumentKey(lDocument));
            lFirst = i == 0 ? lDocument : std::min(lFirst, lDocument);
        }
        // The query matched again after its steps, at a document its steps passed long ago.
        if (!found.empty()) {
            EXPECT_TRUE((*search)->HitOffsets(lFirst)) << in_Query.substr(0, 40);
        }
        if (!found.empty() && std::string(in_pSort).starts_with("Score")) {
            EXPECT_EQ((*search)->Hit(0)->m_bScore, 100) << in_Query.substr(0, 40);
        }
        return found;
    };
    std::string query = "nowhere harbour";
    std::set<std::string> expected;
    for (const std::string& single : {std::string("harbour"), std::string("nowhere")}) {
        for (const std::string& key : run(single, "TITLE asc")) {
            expected.insert(key);
        }
    }
    for (int w = 0; w < kWordDocuments; ++w) {
        query += " " + word(w) + (w % 10 == 0 ? " " + word(w) : "");
        for (const std::string& key : run(word(w), "TITLE asc")) {
            expected.insert(key);
        }
    }
    const std::vector<std::string> found = run(query, "TITLE asc");
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
    EXPECT_EQ(found.size(), expected.size());  // each once
    EXPECT_EQ(expected.size(), static_cast<std::size_t>(kWordDocuments + 6));
    EXPECT_EQ(run(query, "Score desc TITLE asc").front(), "w077");
    // Read window by window in the most steps (each of a few dozen documents), the union's
    // postings give the same hits, in the same order.
    EXPECT_EQ(run(query, "TITLE asc", std::chrono::nanoseconds(0)), found);
    EXPECT_EQ(run(query, "Score desc TITLE asc", std::chrono::nanoseconds(0)),
              run(query, "Score desc TITLE asc"));
}

// A ranked query's percentages are the engine's for the query matched whole, however the steps
// cut the collection into windows (the window filter is no part of the query), whether the hits
// are read after every step or at the end. The best document holds two of the three words
// ("dawn", the rarest, and "quiet"), so no hit scores 100. The documents stand at numbers within
// the first window, across the first two windows (1,024 and 65,536 numbers), and beyond them, where
// no step matches the whole collection; the best document in the first, a middle or the last
// window. The indexer numbers documents one after another, so the test writes the few documents
// straight into the collection's database at the numbers of the layout.
using RankedPercentagesTest = FileTest;

TEST_F(RankedPercentagesTest, PercentagesAreTheWholeQuerysInEveryStepPattern) {
    const char* const kBodies[] = {"dawn quiet", "harbour", "quiet water", "harbour water water",
                                   "water harbour"};
    struct Layout {
        const char* m_pName;
        std::vector<Xapian::docid> m_Documents;  // of the bodies, in their order
    };
    const Layout layouts[] = {
        {"first window", {2, 1, 3, 4, 5}},
        {"two windows, best in the first", {600, 1, 1500, 40000, 66000}},
        {"two windows, best in the second", {66000, 1, 600, 1500, 40000}},
        {"three windows, best in the second", {40000, 1, 600, 66600, 70000}},
        {"three windows, best in the third", {70000, 1, 600, 40000, 66600}},
    };
    struct Query {
        const char* m_pText;
        QueryParserKind m_Kind;
    };
    const Query queries[] = {
        {"harbour quiet dawn", QueryParserKind::kFreeText},
        {"(<WORD>harbour <ACCRUE> <WORD>quiet <ACCRUE> <WORD>dawn)",
         QueryParserKind::kQueryLanguage},
    };
    MapGateway gateway;
    std::unique_ptr<Session> pSession =
        quillora::testing::OpenEnglishSession(TempPath(""), gateway);
    ASSERT_NE(pSession, nullptr);
    const Xapian::Stem stem("english");
    int lLayout = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.m_pName);
        const fs::path folder = TempPath("coll" + std::to_string(lLayout++));
        Result<std::unique_ptr<Collection>> collection =
            pSession->OpenCollection({nullptr, folder, {}, true});
        ASSERT_TRUE(collection) << collection.Message();
        {
            Xapian::WritableDatabase writable(folder.string(), Xapian::DB_OPEN);
            for (std::size_t i = 0; i < layout.m_Documents.size(); ++i) {
                Xapian::Document document;
                Xapian::termpos lPosition = 0;
                std::istringstream words(kBodies[i]);
                for (std::string word; words >> word;) {
                    document.add_posting(word, ++lPosition);
                    document.add_term("Z" + stem(word));
                }
                writable.replace_document(layout.m_Documents[i], document);
            }
            writable.commit();
        }
        const Xapian::Database database(folder.string());
        for (const Query& query : queries) {
            SCOPED_TRACE(query.m_pText);
            QueryEnvironment environment;
            environment.m_Stem = stem;
            environment.m_pDatabase = &database;
            environment.m_SlotOf = [](const std::string&) { return -1; };
            Result<ParsedQuery> parsed = ParseQuery(query.m_pText, query.m_Kind, environment);
            ASSERT_TRUE(parsed) << parsed.Message();
            ASSERT_TRUE(parsed->m_bRanked);
            Xapian::Enquire whole(database);
            whole.set_query(parsed->m_Query);
            const Xapian::MSet expected = whole.get_mset(0, database.get_doccount());
            std::map<Xapian::docid, int> percentOf;
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                percentOf[*it] = it.get_percent();
            }
            ASSERT_EQ(percentOf.size(), layout.m_Documents.size());
            ASSERT_EQ(*expected.begin(), layout.m_Documents[0]);
            ASSERT_LT(expected.begin().get_percent(), 100);

            for (const bool bEveryStep : {false, true}) {
                SCOPED_TRACE(bEveryStep ? "read after every step" : "read at the end");
                // With time to spare, every window after the first is the largest.
                SearchRequest request{query.m_pText, query.m_Kind, -1, ""};
                request.m_StepBudget = std::chrono::hours(1);
                Result<std::unique_ptr<Search>> search = (*collection)->NewSearch(request);
                ASSERT_TRUE(search) << search.Message();
                const auto check = [&] {
                    for (std::uint32_t i = 0; i < (*search)->Info().m_lHitsKept; ++i) {
                        Result<SearchHit> hit = (*search)->Hit(i);
                        ASSERT_TRUE(hit) << hit.Message();
                        EXPECT_EQ(static_cast<int>(hit->m_bScore), percentOf[hit->m_lDocument])
                            << "document " << hit->m_lDocument;
                    }
                };
                int lSteps = 0;
                Result<bool> more = true;
                while (more && *more) {
                    more = (*search)->Step();
                    ++lSteps;
                    if (bEveryStep) {
                        check();
                    }
                }
                ASSERT_TRUE(more) << more.Message();
                const Xapian::docid lLast =
                    *std::max_element(layout.m_Documents.begin(), layout.m_Documents.end());
                EXPECT_EQ(lSteps, lLast > 1024 + 65536 ? 3 : lLast > 1024 ? 2 : 1);
                EXPECT_EQ((*search)->Info().m_lHitsKept, layout.m_Documents.size());
                check();
            }
        }
    }
}

}  // namespace
