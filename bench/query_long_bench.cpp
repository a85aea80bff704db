// Long queries on the handler's whole road: a query of 1,000 and one of 10,000 distinct words,
// built from a KrdQuery, parsed, started (RunQuery) and polled to its end (GetSearchCounts until
// every document is searched), over a generated book of a few thousand articles:
// - query-long-free: the words as a free-text query (any of them, ranked);
// - query-long-free-or: the words joined by "or" as a free-text query (the "or" a word too);
// - query-long-or:   the words joined by "or" in a TEXT condition (a boolean query).
// A query's cost should grow with its length, not with its square: each line gives the time of
// both lengths and their ratio (10 times the words within 12 times the time).
//
// Each length is timed in several rounds (three unless told) and the median round is reported.
//
//   query_long_bench [articles] [rounds]
//
// Prints: <measure> 1000 <seconds> 10000 <seconds> ratio <10000/1000>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "bench/FullTextBenchBook.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "search/IndexFixtureItems.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"

namespace {

using bench::Clock;
using bench::Seconds;

constexpr char kProgram[] = "query_long_bench";
constexpr int kShortQuery = 1000;
constexpr int kLongQuery = 10000;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep(kProgram, in_bOk, in_pWhat);
}

// The i-th of many distinct words: letters only, so that the tokenizer keeps each whole.
std::string DistinctWord(int in_lIndex) {
    std::string word = "q";
    for (int l = in_lIndex + 1; l > 0; l /= 26) {
        word += static_cast<char>('a' + l % 26);
    }
    return word;
}

// An article holds a few of the words, so that the long queries find hits.
std::vector<quillora::testing::IndexFixtureItem> Articles(int in_lArticles,
                                                          std::vector<wstring>& io_Texts) {
    io_Texts.reserve(static_cast<std::size_t>(in_lArticles) * 2);
    for (int i = 0; i < in_lArticles; ++i) {
        std::string text = "<p>";
        for (int w = 0; w < 40; ++w) {
            text += DistinctWord((i * 41 + w * 97) % (2 * kLongQuery)) + " ";
        }
        text += "</p>";
        io_Texts.push_back(WidenText("Article " + std::to_string(i)));
        io_Texts.push_back(WidenText(text));
    }
    std::vector<quillora::testing::IndexFixtureItem> items;
    for (int i = 0; i < in_lArticles; ++i) {
        const auto l = static_cast<std::size_t>(i) * 2;
        items.push_back({static_cast<std::uint32_t>(1000 + i), 1, 4, io_Texts[l].c_str(),
                         io_Texts[l + 1].c_str()});
    }
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const int lArticles = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int lRounds = argc > 2 ? std::atoi(argv[2]) : 3;
    Check(lArticles > 0 && lRounds > 0, "arguments");

    bench::FullTextBenchBook fixture;
    fixture.Start();
    std::vector<wstring> texts;
    std::string error;
    Check(quillora::testing::AppendIndexFixtureItems(fixture.GetLibrary(),
                                                     Articles(lArticles, texts), error),
          "writing the articles");
    KrdQryControlVerity control;
    Check(fixture.OpenControl(control), "control");
    KrdQryHandlerVerity handler(fixture.GetBook(), &control);
    Check(handler.BeginIndexUpdate(static_cast<std::uint32_t>(lArticles), 1, true) &&
              handler.AddAllDocuments() && handler.EndIndexUpdate(true),
          "indexing");
    std::unique_ptr<KrdDS> pSource(fixture.GetBook()->CreateDS(3, nullptr));
    Check(pSource != nullptr, "hit source");
    handler.SetDataSource(pSource.get());

    bench::FieldTypeTable types;
    Check(types.Open(fixture.TempWindowsPath("types")), "type table");
    const KrdQryTypeDO text = types.Add(u"TEXT", KrdQueryType::kText);

    // One query run to its end: the hits it counted.
    const auto run = [&](const std::string& in_Words, bool in_bFreeText) {
        KrdQryStringDO value;
        value.SetName(WidenText(in_Words));
        const KrdQueryCondition condition(&value, text, '0', false);
        KrdQuery query;
        query.AddCondition(&condition);
        query.SetFreeText(in_bFreeText);
        Check(handler.RunQuery(query), "run query");
        int lSearched = 0;
        int lTotal = 0;
        std::uint32_t lHits = 0;
        do {
            lHits = handler.GetSearchCounts(&lSearched, &lTotal);
        } while (lSearched != lTotal);
        return lHits;
    };
    const auto words = [](int in_lCount, const char* in_pJoiner) {
        std::string out;
        for (int i = 0; i < in_lCount; ++i) {
            out += (i == 0 ? "" : in_pJoiner) + DistinctWord(i);
        }
        return out;
    };
    const auto median = [&](const std::string& in_Words, bool in_bFreeText) {
        std::vector<double> rounds;
        for (int r = 0; r < lRounds; ++r) {
            const Clock::time_point start = Clock::now();
            Check(run(in_Words, in_bFreeText) > 0, "hits");
            rounds.push_back(Seconds(start));
        }
        std::sort(rounds.begin(), rounds.end());
        return rounds[rounds.size() / 2];
    };
    struct Measure {
        const char* m_pName;
        const char* m_pJoiner;
        bool m_bFreeText;
    };
    for (const Measure& measure :
         {Measure{"query-long-free", " ", true}, Measure{"query-long-free-or", " or ", true},
          Measure{"query-long-or", " or ", false}}) {
        run(words(kShortQuery, measure.m_pJoiner), measure.m_bFreeText);  // warms the caches
        const double dShort = median(words(kShortQuery, measure.m_pJoiner), measure.m_bFreeText);
        const double dLong = median(words(kLongQuery, measure.m_pJoiner), measure.m_bFreeText);
        std::printf("%s %d %.4f %d %.4f ratio %.2f\n", measure.m_pName, kShortQuery, dShort,
                    kLongQuery, dLong, dLong / dShort);
        std::fflush(stdout);
    }
    handler.FreeSearch();
    fixture.Stop();
    return 0;
}
