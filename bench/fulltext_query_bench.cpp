// Searching a book's full-text collection, over a generated book of 50,000 articles (written
// straight into the media fixture book's tree and view data, then indexed through the
// full-text handler's batches):
// - query-word, query-ranked3, query-phrase, query-zone, query-date: each measure runs the
//   same queries many times on the engine path (the query text built from a KrdQuery, parsed,
//   run with its exact hit count, the first 50 document keys read), against the same searches
//   written directly with the Xapian API on the same database (the same terms, weights, sort
//   and exact count, the first 50 keys read);
// - query-e2e-<measure>: the handler's whole road (RunQuery, then the first 50 hits as data
//   objects of the book), against the same Xapian searches.
// - query-walk-sorted: every hit of one-word queries read in title order, as a reader pages
//   through a whole hit list (the engine path: one search, each hit's document key), against
//   one Xapian search of all hits sorted by the same value, every key read.
//
// Each side of a measure is timed in several rounds (three unless told) and the median round
// is reported, so that one round slowed by other work on the machine does not decide it.
//
//   fulltext_query_bench [articles] [queries per measure] [rounds]
//
// Prints: <measure> ours <seconds> xapian-raw <seconds> ratio <ours/xapian-raw>
#include <xapian.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchRows.h"
#include "bench/FullTextBenchBook.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "platform/fulltext/FullText.h"
#include "search/IndexFixtureItems.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"

namespace {

using bench::Clock;
using bench::Seconds;

// Also stands at the head of the progress lines on stderr, so the result lines on stdout stay
// apart from them.
constexpr char kProgram[] = "fulltext_query_bench";
// Both sides stop after this many hits in the five basic measures; the engine side takes the
// smaller of this and the hits it kept.
constexpr unsigned kFetched = 50;
// Must stay at or below 4096 (16 * 16 * 16), the number of different words that three syllables
// can spell; above that, two indexes would give the same word.
constexpr int kVocabulary = 4000;
constexpr int kKeywords = 300;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep(kProgram, in_bOk, in_pWhat);
}

// The i-th word of the vocabulary: two or three syllables.
std::string VocabularyWord(int in_lIndex) {
    static const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "ta", "vo", "si",
                                             "de", "po", "an", "el", "or", "ub", "ix", "ze"};
    // The index is read as three base-16 digits, lowest first. Index 17 has the digits 1, 1, 0 and
    // gives "loloka"; index 3999 has 15, 9, 15 and gives "zepoze". Each syllable has two letters,
    // so different digits give different words.
    std::string word = kSyllables[in_lIndex % 16];
    word += kSyllables[(in_lIndex / 16) % 16];
    word += kSyllables[(in_lIndex / 256) % 16];
    return word;
}

// A date as the marker of a period writes it; the year 0 is taken as 1.
std::string DateText(int in_lMonth, int in_lDay, int in_lYear) {
    char text[24];
    // The minus sign goes before the month, not before the year: the first of January of the year
    // -500 becomes "-01/01/0500".
    std::snprintf(text, sizeof text, "%s%02d/%02d/%04d", in_lYear < 0 ? "-" : "", in_lMonth,
                  in_lDay, in_lYear < 0 ? -in_lYear : std::max(in_lYear, 1));
    return text;
}

// The generated articles in the form the fixture writer takes, with the plain word numbers beside
// them, from which main later draws its queries. The items are filled from c_str() pointers into
// m_Names and m_Texts, so those two vectors must not change or go away while the items are in use.
struct Generated {
    std::vector<wstring> m_Names;
    std::vector<wstring> m_Texts;
    std::vector<std::vector<int>> m_Words;  // the words of each article, in order
    std::vector<quillora::testing::IndexFixtureItem> m_Items;
};

// Builds the whole book from one generator with a fixed seed, so that runs with the same article
// count work on the same texts. Every draw advances the same sequence: adding, dropping or moving
// one changes all the articles after it.
Generated Generate(int in_lArticles) {
    Generated out;
    std::mt19937 random(17);
    // Frequent words first: a word's index is drawn with a bias to the start.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto word = [&] {
        // Raising 4000 to a power between 0 and 1 crowds the draws at the low indexes: 0.5 gives
        // 63, so about half of all words come from the first 63 or so. The remainder keeps a
        // result that rounds up to 4000 inside the vocabulary.
        return static_cast<int>(std::pow(kVocabulary, unit(random))) % kVocabulary;
    };
    out.m_Names.reserve(static_cast<std::size_t>(in_lArticles));
    out.m_Texts.reserve(static_cast<std::size_t>(in_lArticles));
    for (int i = 0; i < in_lArticles; ++i) {
        std::vector<int> words;
        // Article 10 gets kw10 and kw70. As 7 and 300 share no factor, the second number also runs
        // through all 300 keywords. In articles whose number is a multiple of 50 the two are the
        // same: article 50 gets kw50 twice.
        std::string text = "<!keyword=kw" + std::to_string(i % kKeywords) + ";kw" +
                           std::to_string((i * 7) % kKeywords) + ">";
        // A period of up to 20 years, from 500 before the common era on.
        const int lYear = static_cast<int>(random() % 2500) - 500;
        // The end lies 0 to 19 years after the start, so it never comes before it. A period may
        // cross the era: a start of -3 with 5 drawn ends in the year 2.
        const int lEnd = lYear + static_cast<int>(random() % 20);
        text += "<!Period (date)=" + DateText(1, 1, lYear) + "|" + DateText(12, 31, lEnd) + ">";
        // Four paragraphs of 15 words make 60 words an article. The queries rely on this: they
        // take words 3 and 4, neighbours in the first paragraph, and word 20, which stands in the
        // second.
        for (int s = 0; s < 4; ++s) {
            text += "<p>";
            for (int w = 0; w < 15; ++w) {
                const int lWord = word();
                words.push_back(lWord);
                text += (w == 0 ? "" : " ") + VocabularyWord(lWord);
            }
            text += ".</p>";
        }
        // The running number makes every title different, so a sort by title leaves no ties
        // between the generated articles.
        const std::string name = "Article " + VocabularyWord(word()) + " " + std::to_string(i);
        out.m_Names.push_back(WidenText(name));
        out.m_Texts.push_back(WidenText(text));
        out.m_Words.push_back(std::move(words));
    }
    // A second loop, run only when the names and texts are complete: growing a vector of strings
    // can move them and leave earlier c_str() pointers dangling. Returning the struct moves the
    // vectors or builds them in place, and neither moves their strings.
    for (int i = 0; i < in_lArticles; ++i) {
        // Every tenth article gets 9 in the third field, the others 4; the Xapian side of the
        // ranked measure asks for the term XMEDIA:9 in one of its branches.
        out.m_Items.push_back({static_cast<std::uint32_t>(1000 + i), 1,
                               static_cast<std::uint8_t>(i % 10 == 0 ? 9 : 4),
                               out.m_Names[static_cast<std::size_t>(i)].c_str(),
                               out.m_Texts[static_cast<std::size_t>(i)].c_str()});
    }
    return out;
}

// One query of a measure: how the handler is asked, and the same search in Xapian terms.
Xapian::Query Combine(Xapian::Query::op in_Op, const std::vector<Xapian::Query>& in_Parts,
                      Xapian::termcount in_lWindow = 0) {
    // The window matters only to positional operators such as OP_PHRASE; with OP_AND the default 0
    // has no effect.
    return Xapian::Query(in_Op, in_Parts.begin(), in_Parts.end(), in_lWindow);
}

// One search in two forms that must stay equivalent: m_Fill sets up a KrdQuery for the engine and
// the handler, m_Raw builds the Xapian query. Both are called anew in each run, so building the
// query counts in each side's time. m_bRanked is read by the Xapian side alone; the other side
// takes its order from what m_Fill sets.
struct BenchQuery {
    std::function<void(KrdQuery&)> m_Fill;
    std::function<Xapian::Query()> m_Raw;
    bool m_bRanked = false;
};

}  // namespace

// Builds and indexes the book, opens the finished index a second time as a plain Xapian database,
// prepares the query pairs, and then times three groups: the engine path, the handler's whole
// road, and the walk through whole hit lists. The queries are prepared before any clock starts, so
// drawing them costs neither side anything.
int main(int argc, char** argv) {
    RegisterAllTypes();
    const int lArticles = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int lQueries = argc > 2 ? std::atoi(argv[2]) : 200;
    const int lRounds = argc > 3 ? std::atoi(argv[3]) : 3;
    // atoi makes 0 of an argument that is not a number, so such text fails here as a zero or a
    // negative count does.
    Check(lArticles > 0 && lQueries > 0 && lRounds > 0, "arguments");

    bench::FullTextBenchBook fixture;
    fixture.Start();
    Generated generated = Generate(lArticles);
    std::string error;
    Check(
        quillora::testing::AppendIndexFixtureItems(fixture.GetLibrary(), generated.m_Items, error),
        "writing the articles");
    KrdQryControlVerity control;
    Check(fixture.OpenControl(control), "control");
    KrdQryHandlerVerity handler(fixture.GetBook(), &control);
    const Clock::time_point indexStart = Clock::now();
    // The three steps depend on each other, and the && stops at the first that fails, so documents
    // are not added to an update that did not begin.
    Check(handler.BeginIndexUpdate(static_cast<std::uint32_t>(lArticles), 1, true) &&
              handler.AddAllDocuments() && handler.EndIndexUpdate(true),
          "indexing");
    std::fprintf(stderr, "%s: %d articles indexed in %.1f s\n", kProgram, lArticles,
                 Seconds(indexStart));
    std::unique_ptr<KrdDS> pSource(fixture.GetBook()->CreateDS(3, nullptr));
    Check(pSource != nullptr, "hit source");
    // The handler is given a bare pointer; pSource keeps the ownership and has to live until the
    // last search is done.
    handler.SetDataSource(pSource.get());
    plat::fulltext::Collection* pCollection = nullptr;
    Check(control.GetBookCollection(fixture.GetBook(), false, pCollection), "collection");
    // A Xapian database shows the state committed when it was opened, so it is opened only after
    // the index update has ended. Both sides then search the same finished index.
    Xapian::Database database(pCollection->Folder().string());

    // Field types read from a table, as the book's query-type table gives them.
    bench::FieldTypeTable types;
    Check(types.Open(fixture.TempWindowsPath("types")), "type table");
    const KrdQryTypeDO text = types.Add(u"TEXT", KrdQueryType::kText);
    const KrdQryTypeDO keyword = types.Add(u"KEYWORD", KrdQueryType::kKeyword);
    const KrdQryTypeDO period = types.Add(u"Period", KrdQueryType::kDate);
    const auto addString = [](KrdQuery& io_Query, const KrdQryTypeDO& in_Type,
                              const std::string& in_Value) {
        KrdQryStringDO value;
        value.SetName(WidenText(in_Value));
        const KrdQueryCondition condition(&value, in_Type, '0', false);
        io_Query.AddCondition(&condition);
    };
    // Reads from the index's own metadata which value slot holds a zone, so the Xapian date query
    // uses the slots the indexing chose. The number is stored as text; a zone without an entry
    // gives empty text and so slot 0.
    const auto slotOf = [&](const std::string& in_Zone) {
        return static_cast<Xapian::valueno>(std::atoi(
            database.get_metadata(std::string(plat::fulltext::kZoneSlotKeyPrefix) + in_Zone)
                .c_str()));
    };
    const Xapian::valueno lStartSlot = slotOf("PERIODSTART");
    const Xapian::valueno lEndSlot = slotOf("PERIODEND");

    // A generator of its own, with a fixed seed: the choice of queries repeats from run to run and
    // does not depend on how many draws the book took.
    std::mt19937 random(5);
    const auto articleWords = [&](std::uint32_t in_lWhich) -> const std::vector<int>& {
        // The remainder maps any 32-bit draw to an article that exists.
        return generated.m_Words[in_lWhich % static_cast<std::uint32_t>(lArticles)];
    };
    struct Measure {
        const char* m_pName;
        std::vector<BenchQuery> m_Queries;
    };
    // The order is fixed: the loop below fills the measures by index, and the walk at the end
    // takes its queries from measures[0]. Each name must begin with "query-", as the end-to-end
    // lines cut off those six characters.
    std::vector<Measure> measures = {{"query-word", {}},
                                     {"query-ranked3", {}},
                                     {"query-phrase", {}},
                                     {"query-zone", {}},
                                     {"query-date", {}}};
    // The words come from an article of the book, so each word query and each phrase stands in at
    // least one text. The lambdas capture by value because they are called long after this pass of
    // the loop has ended.
    for (int q = 0; q < lQueries; ++q) {
        const std::vector<int>& words = articleWords(random());
        const std::string a = VocabularyWord(words[3]);
        const std::string b = VocabularyWord(words[4]);
        const std::string c = VocabularyWord(words[20]);
        measures[0].m_Queries.push_back({[=](KrdQuery& io_Query) { addString(io_Query, text, a); },
                                         [=] { return Xapian::Query(a); }, false});
        measures[1].m_Queries.push_back(
            {[=](KrdQuery& io_Query) {
                 addString(io_Query, text, a + " " + b + " " + c);
                 io_Query.SetOrderMode(2);
             },
             [=] {
                 const Xapian::Query words = Combine(
                     Xapian::Query::OP_AND, {Xapian::Query(a), Xapian::Query(b), Xapian::Query(c)});
                 const Xapian::Query named = Combine(
                     Xapian::Query::OP_AND, {Xapian::Query("XST:" + a), Xapian::Query("XST:" + b),
                                             Xapian::Query("XST:" + c), Xapian::Query("XMEDIA:9")});
                 // OP_OR adds the weights of the branches that match. An article that weighs 10 in
                 // the first and 5 in the second gets 8.6 + 4.95 = 13.55; one that matches only
                 // the first gets 8.6. The factors must match what the engine's query applies, or
                 // the two sides may rank different articles first.
                 return Xapian::Query(Xapian::Query::OP_OR,
                                      Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, words, 0.86),
                                      Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, named, 0.99));
             },
             true});
        measures[2].m_Queries.push_back(
            {[=](KrdQuery& io_Query) {
                 addString(io_Query, text, a + " " + b);
                 io_Query.SetProximityMode(1);
             },
             [=] {
                 // Two terms in a window of two positions must be neighbours and in this order,
                 // the counterpart of the proximity mode set above.
                 return Combine(Xapian::Query::OP_PHRASE, {Xapian::Query(a), Xapian::Query(b)}, 2);
             },
             false});
        // With 50,000 articles a keyword finds about 333 of them: kw10 is in the articles whose
        // number leaves 10 or 130 when divided by 300. A multiple of 50 such as kw50 finds only
        // about 167, as both its places fall in the same articles.
        const std::string kw = "kw" + std::to_string(random() % kKeywords);
        measures[3].m_Queries.push_back(
            {[=](KrdQuery& io_Query) { addString(io_Query, keyword, kw); },
             [=] { return Xapian::Query("XKEYWORD:" + kw); }, false});
        const int lFrom = static_cast<int>(random() % 2000);
        measures[4].m_Queries.push_back(
            {[=](KrdQuery& io_Query) {
                 KrdQryDateDO range;
                 const KruDate from(1, 1, static_cast<std::uint32_t>(lFrom), 0, 0, 0);
                 const KruDate to(12, 31, static_cast<std::uint32_t>(lFrom + 5), 0, 0, 0);
                 range.SetRange(1, from, &to);
                 const KrdQueryCondition condition(&range, period, '0', false);
                 io_Query.AddCondition(&condition);
             },
             [=] {
                 char from[32];
                 char to[32];
                 // The offset lifts years before the common era above zero, and ten digits give
                 // every year the same width, so that comparing the texts compares the dates. The
                 // years 1990 to 1995 give "2147485637M01D01" and "2147485642M12D31".
                 std::snprintf(from, sizeof from, "%010luM01D01", 2147483647UL + lFrom);
                 std::snprintf(to, sizeof to, "%010luM12D31", 2147483647UL + lFrom + 5);
                 // Two periods overlap when each begins before the other ends. For 1990 to 1995, a
                 // period from 1980 to 1992 passes both tests; one from 1996 to 2000 fails the
                 // first, as its start lies after the end asked for.
                 return Xapian::Query(Xapian::Query::OP_AND,
                                      Xapian::Query(Xapian::Query::OP_VALUE_LE, lStartSlot, to),
                                      Xapian::Query(Xapian::Query::OP_VALUE_GE, lEndSlot, from));
             },
             false});
    }

    // The reference side of the five basic measures and of their end-to-end lines. It makes a new
    // Enquire for each query, so no sort or weighting carries over from the one before.
    const auto raw = [&](const BenchQuery& in_Query) {
        Xapian::Enquire enquire(database);
        enquire.set_query(in_Query.m_Raw());
        if (in_Query.m_bRanked) {
            enquire.set_sort_by_relevance_then_value(plat::fulltext::kTitleOrderSlot, false);
        } else {
            // The order comes from the title slot alone, so no relevance weights are worked out.
            enquire.set_weighting_scheme(Xapian::BoolWeight());
            enquire.set_sort_by_value(plat::fulltext::kTitleOrderSlot, false);
        }
        // The third argument makes Xapian check at least as many matches as there are documents,
        // which turns the estimated count read next into the exact one. Without it the count could
        // be a guess and the work less than the engine's.
        const Xapian::MSet hits = enquire.get_mset(0, kFetched, database.get_doccount());
        // The result is a check sum: the exact count plus the length of each key read. With 120
        // hits and 50 keys of 10 bytes it is 620. It also makes sure that each document's data is
        // really fetched.
        std::size_t lKeys = hits.get_matches_estimated();
        for (auto it = hits.begin(); it != hits.end(); ++it) {
            lKeys += it.get_document().get_data().size();
        }
        return lKeys;
    };
    // Takes the same road as the handler up to the hit list, but reads the keys straight from the
    // search and makes no data objects. It returns the same kind of sum as raw, so the two can be
    // compared.
    const auto engine = [&](const BenchQuery& in_Query) {
        KrdQuery query;
        in_Query.m_Fill(query);
        wstring queryText;
        Check(handler.BuildQueryText(query, queryText), "query text");
        auto search = pCollection->NewSearch({NarrowText(queryText),
                                              plat::fulltext::QueryParserKind::kQueryLanguage, -1,
                                              handler.GetSortOrder(query)});
        Check(static_cast<bool>(search), "search");
        // Step does the search piece by piece, and the outer * takes the flag out of its result.
        // The counts are read only after it has turned false.
        while (*(*search)->Step()) {
        }
        const plat::fulltext::SearchInfo info = (*search)->Info();
        std::size_t lKeys = info.m_lHits;
        for (std::uint32_t i = 0; i < std::min(info.m_lHitsKept, kFetched); ++i) {
            lKeys += (*search)->DocumentKey((*search)->Hit(i)->m_lDocument)->size();
        }
        return lKeys;
    };
    // Adds the number of objects fetched to the hit count, not key lengths, so its sum cannot be
    // compared with that of raw. Hits are numbered from 1 here, from 0 in the engine's search.
    const auto endToEnd = [&](const BenchQuery& in_Query) {
        KrdQuery query;
        in_Query.m_Fill(query);
        Check(handler.RunQuery(query), "run query");
        std::size_t lObjects = handler.GetSearchCounts(nullptr, nullptr);
        std::uint8_t score = 0;
        for (std::uint32_t i = 1; i <= kFetched; ++i) {
            // A null object means that there are no more hits, so a query with fewer than 50 ends
            // early.
            if (handler.FetchResult(i, score) == nullptr) {
                break;
            }
            ++lObjects;
        }
        return lObjects;
    };
    const auto time = [](const std::vector<BenchQuery>& in_Queries,
                         const std::function<std::size_t(const BenchQuery&)>& in_Run,
                         std::size_t& io_Check) {
        const Clock::time_point start = Clock::now();
        for (const BenchQuery& query : in_Queries) {
            // Adds to the caller's sum without clearing it; a caller that wants the sum of a
            // single round sets it to zero first.
            io_Check += in_Run(query);
        }
        return Seconds(start);
    };
    // The two sides' rounds alternate, so that a slow spell of the machine falls on both.
    const auto median = [&](const std::vector<BenchQuery>& in_Queries,
                            const std::function<std::size_t(const BenchQuery&)>& in_Ours,
                            std::size_t& io_Ours, std::size_t& io_Raw) {
        std::vector<double> ours;
        std::vector<double> reference;
        for (int r = 0; r < lRounds; ++r) {
            // Cleared in every round, so that after the loop both sums stand for the last round
            // alone and can be compared however many rounds ran.
            io_Ours = 0;
            io_Raw = 0;
            ours.push_back(time(in_Queries, in_Ours, io_Ours));
            reference.push_back(time(in_Queries, raw, io_Raw));
        }
        std::sort(ours.begin(), ours.end());
        std::sort(reference.begin(), reference.end());
        // Each side is sorted by itself, so the two medians may come from different rounds. Three
        // rounds give the second time; an even number gives the upper of the middle two, the third
        // of four.
        return std::pair(ours[ours.size() / 2], reference[reference.size() / 2]);
    };
    const auto report = [](const std::string& in_Name, double in_dOurs, double in_dRaw) {
        std::printf("%s ours %.4f xapian-raw %.4f ratio %.2f\n", in_Name.c_str(), in_dOurs, in_dRaw,
                    in_dOurs / in_dRaw);
    };
    for (const Measure& measure : measures) {
        std::size_t lOurs = 0;
        std::size_t lRaw = 0;
        // A first round warms both sides' caches.
        time(measure.m_Queries, engine, lOurs);
        time(measure.m_Queries, raw, lRaw);
        const auto [dOurs, dRaw] = median(measure.m_Queries, engine, lOurs, lRaw);
        Check(lOurs == lRaw, measure.m_pName);  // the same hits counted and the same keys read
        report(measure.m_pName, dOurs, dRaw);
    }
    for (const Measure& measure : measures) {
        std::size_t lOurs = 0;
        std::size_t lRaw = 0;
        // No separate warming round here: the loop above has already run the same queries on this
        // index.
        const auto [dOurs, dRaw] = median(measure.m_Queries, endToEnd, lOurs, lRaw);
        report(std::string("query-e2e-") + (measure.m_pName + 6), dOurs, dRaw);
    }
    {
        // Whole hit lists walked in title order: the word queries of query-word.
        const std::vector<BenchQuery> walked(
            measures[0].m_Queries.begin(),
            measures[0].m_Queries.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                measures[0].m_Queries.size(), 20)));
        const auto walkOurs = [&](const BenchQuery& in_Query) {
            KrdQuery query;
            in_Query.m_Fill(query);
            wstring queryText;
            Check(handler.BuildQueryText(query, queryText), "query text");
            auto search = pCollection->NewSearch({NarrowText(queryText),
                                                  plat::fulltext::QueryParserKind::kQueryLanguage,
                                                  -1, handler.GetSortOrder(query)});
            Check(static_cast<bool>(search), "search");
            while (*(*search)->Step()) {
            }
            const plat::fulltext::SearchInfo info = (*search)->Info();
            std::size_t lKeys = info.m_lHits;
            // Goes through all hits kept, without the limit of 50. The sums can agree only if the
            // engine keeps every hit, since the Xapian side reads them all.
            for (std::uint32_t i = 0; i < info.m_lHitsKept; ++i) {
                lKeys += (*search)->DocumentKey((*search)->Hit(i)->m_lDocument)->size();
            }
            return lKeys;
        };
        const auto walkRaw = [&](const BenchQuery& in_Query) {
            Xapian::Enquire enquire(database);
            enquire.set_query(in_Query.m_Raw());
            enquire.set_weighting_scheme(Xapian::BoolWeight());
            enquire.set_sort_by_value(plat::fulltext::kTitleOrderSlot, false);
            // The database's document count as the largest number of items lets the result hold
            // every match, not just a first page.
            const Xapian::MSet hits =
                enquire.get_mset(0, database.get_doccount(), database.get_doccount());
            std::size_t lKeys = hits.get_matches_estimated();
            for (auto it = hits.begin(); it != hits.end(); ++it) {
                lKeys += it.get_document().get_data().size();
            }
            return lKeys;
        };
        std::size_t lOurs = 0;
        std::size_t lRaw = 0;
        time(walked, walkOurs, lOurs);
        time(walked, walkRaw, lRaw);
        std::vector<double> ours;
        std::vector<double> reference;
        // The rounds are written out here because median always times against raw, which stops
        // after 50 keys.
        for (int r = 0; r < lRounds; ++r) {
            lOurs = 0;
            lRaw = 0;
            ours.push_back(time(walked, walkOurs, lOurs));
            reference.push_back(time(walked, walkRaw, lRaw));
        }
        Check(lOurs == lRaw, "query-walk-sorted");
        std::sort(ours.begin(), ours.end());
        std::sort(reference.begin(), reference.end());
        std::fprintf(stderr, "%s: query-walk-sorted walks %zu hits per round\n", kProgram, lRaw);
        report("query-walk-sorted", ours[ours.size() / 2], reference[reference.size() / 2]);
    }
    // The handler's search is let go while the book is still open, before the fixture stops.
    handler.FreeSearch();
    fixture.Stop();
    return 0;
}
