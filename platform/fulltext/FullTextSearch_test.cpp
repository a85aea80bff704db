// Searches of the kit over a real collection: a handful of index documents written through
// the kit, then query texts of every operator run on them, with their hits, order, counts and
// hit words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fulltext/FullText.h"
#include "platform/fulltext/FullTextTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::fulltext;
using plat::Result;
using quillora::testing::FileTest;
using quillora::testing::MapGateway;

// A date word as the index writes it: the year moved by 2147483647, then month and day.
std::string DateWord(long in_lYear, int in_lMonth, int in_lDay) {
    char text[32];
    std::snprintf(text, sizeof text, "%010ldM%02dD%02d", 2147483647L + in_lYear, in_lMonth,
                  in_lDay);
    return text;
}

std::string IndexDocument(const std::string& in_Media, const std::string& in_Name,
                          const std::string& in_Zones, const std::string& in_Body) {
    return "<HTML><HEAD><MEDIA>XXX" + in_Media + "XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA>" +
           in_Zones + "<ST>" + in_Name + "</ST></HEAD><BODY>" + in_Body + " </BODY></HTML>";
}

class FullTextSearchTest : public FileTest {
protected:
    void SetUp() override {
        m_pSession = quillora::testing::OpenEnglishSession(TempPath(""), m_Gateway);
        ASSERT_NE(m_pSession, nullptr);
        Add("a", "cats and dogs - pets", "9", "Cats and dogs",
            "<KEYWORD>XXXfelinesXXX;XXXpetsXXX</KEYWORD>",
            "<P>Cats and dogs live together.</P><P>Birds fly away.</P>");
        Add("b", "dogs - pets", "6", "Dogs", "<KEYWORD>XXXpetsXXX</KEYWORD>",
            "The dog chased a cat. Then it slept.");
        Add("c", "birds", "10", "Birds",
            "<DStart>" + DateWord(1990, 5, 1) + "</DStart><DEnd>" + DateWord(1995, 3, 15) +
                "</DEnd>",
            "Birds sing in the morning. Cats watch birds.");
        Add("d", "old rome", "9", "Old Rome",
            "<DStart>" + DateWord(-44, 3, 15) + "</DStart><DEnd>" + DateWord(-44, 3, 15) +
                "</DEnd>",
            "Caesar crossed the river; dogs barked.");
        std::string far = "Cats";
        for (int i = 0; i < 30; ++i) {
            far += " word" + std::to_string(i);
        }
        Add("e", "far apart", "10", "Far apart", "", far + " dogs.");
        Result<std::unique_ptr<Collection>> collection =
            m_pSession->OpenCollection({nullptr, TempPath("coll"), {}, true});
        ASSERT_TRUE(collection) << collection.Message();
        m_pCollection = std::move(collection).Value();
        std::vector<std::string> keys;
        for (const auto& [key, document] : m_Gateway.m_Documents) {
            keys.push_back(key);
        }
        ASSERT_TRUE(m_pCollection->Submit(keys, SubmitKind::kIndex));
        ASSERT_TRUE(m_pCollection->Commit());
    }

    void Add(const std::string& in_Key, const std::string& in_Title, const std::string& in_Media,
             const std::string& in_Name, const std::string& in_Zones, const std::string& in_Body) {
        m_Gateway.m_Documents[in_Key] = {in_Title, in_Media,
                                         IndexDocument(in_Media, in_Name, in_Zones, in_Body)};
    }

    std::unique_ptr<Search> Start(const std::string& in_Query, const std::string& in_Sort,
                                  QueryParserKind in_Kind = QueryParserKind::kQueryLanguage,
                                  int in_lMax = -1) {
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({in_Query, in_Kind, in_lMax, in_Sort});
        EXPECT_TRUE(search) << in_Query << ": " << search.Message();
        if (!search) {
            return nullptr;
        }
        Result<bool> step = (*search)->Step();
        EXPECT_TRUE(step) << step.Message();
        EXPECT_FALSE(*step);
        return std::move(search).Value();
    }

    // The keys of the hits, in sort order, joined by blanks.
    std::string Keys(Search& io_Search) {
        std::string keys;
        for (std::uint32_t i = 0; i < io_Search.Info().m_lHitsKept; ++i) {
            Result<SearchHit> hit = io_Search.Hit(i);
            EXPECT_TRUE(hit) << hit.Message();
            if (!hit) {
                break;
            }
            keys += (keys.empty() ? "" : " ") + *m_pCollection->DocumentKey(hit->m_lDocument);
        }
        return keys;
    }

    std::string Run(const std::string& in_Query, const std::string& in_Sort = "TITLE asc") {
        std::unique_ptr<Search> search = Start(in_Query, in_Sort);
        return search ? Keys(*search) : "<failed>";
    }

    MapGateway m_Gateway;
    std::unique_ptr<Session> m_pSession;
    std::unique_ptr<Collection> m_pCollection;
};

// Titles sort: a "birds", b "dogs - pets", c... so the expected keys below are in title order:
// c (birds), a (cats and dogs - pets), b (dogs - pets), e (far apart), d (old rome).
TEST_F(FullTextSearchTest, QueriesFindExactlyTheirDocuments) {
    struct Case {
        std::string m_Query;
        const char* m_pKeys;
    };
    const Case cases[] = {
        // words, word forms and letter case
        {"(<WORD>cats)", "c a e"},
        {"(<WORD>CATS)", "c a e"},
        {"(<CASE>Cats)", "c a e"},
        {"(<STEM>cat)", "c a b e"},
        {"(<SOUNDEX>cat)", "b"},
        {"(<THESAURUS>dog)", "b"},
        // boolean logic
        {"(<WORD>cats <AND> <NOT> <WORD>birds)", "e"},
        {"(<WORD>cats <NOT> <WORD>birds)", "e"},
        {"(<WORD>caesar <OR> <WORD>sing)", "c d"},
        {"(<WORD>cats) <AND> (<WORD>dogs)", "a e"},
        {"(<WORD>cats) <OR> <NOT> ((<WORD>dogs))", "c a b e"},
        {"<NOT> (<WORD>dogs)", "c b"},
        {"(<WORD>birds <OR> <WORD>caesar <AND> <WORD>river)", "c a d"},
        // zones and values between markers
        {"((XXXfelinesXXX)<IN>KEYWORD)", "a"},
        {"((XXXpetsXXX)<IN>KEYWORD)", "a b"},
        {"((XXXPETSXXX)<IN>KEYWORD) <AND> (XXX6XXX<IN>MEDIA)", "b"},
        {"(XXXtrueXXX<IN>ALLMEDIA)", "c a b e d"},
        {"(XXX10XXX<IN>MEDIA)", "c e"},
        {"((<WORD>rome)<IN>ST)", "d"},
        {"((<WORD>cats)<IN>ST)", "a"},
        {"((XXXpetsXXX)<IN>NOSUCHZONE)", ""},
        {"((XXXpetsXXX)<IN>BAD-ZONE)", ""},
        // dates: overlap of ranges, one date, a day of the year; before and in the era
        {"(((DStart<=" + DateWord(1992, 1, 1) + ") <AND> (DEnd>=" + DateWord(1991, 1, 1) + ")))",
         "c"},
        {"(((DStart<=" + DateWord(-40, 1, 1) + ") <AND> (DEnd>=" + DateWord(-50, 1, 1) + ")))",
         "d"},
        {"(((DStart<=" + DateWord(2000, 1, 1) + ") <AND> (DEnd>=" + DateWord(-100, 1, 1) + ")))",
         "c d"},
        {"((DStart<=" + DateWord(-44, 3, 15) + ") <AND> (DEnd>=" + DateWord(-44, 3, 15) + "))",
         "d"},
        {"((DStart<=" + DateWord(-44, 3, 16) + ") <AND> (DEnd>=" + DateWord(-44, 3, 16) + "))", ""},
        {"((DStart<SUBSTRING>M03D15) <AND> (DEnd<SUBSTRING>M03D15))", "d"},
        {"((DStart<SUBSTRING>M03D15) <OR> (DEnd<SUBSTRING>M03D15))", "c d"},
        {"((NoDate<=" + DateWord(1992, 1, 1) + "))", ""},
        // title starts
        {"((TITLE<STARTS>\"dogs -\"))", "b"},
        {"((TITLE<STARTS>\"Cats and dogs -\"))", "a"},
        {"((TITLE<STARTS>\"ca\"))", "a"},
        {"((TITLE<STARTS>\"old\"))", "d"},
        {"((TITLE<STARTS>\"rome\"))", ""},
        // phrases and windows
        {"(<WORD>cats <WORD>and <WORD>dogs)", "a"},
        {"(<PHRASE>(<WORD>dogs <WORD>and <WORD>cats))", ""},
        {"(<PHRASE>(<WORD>cats <WORD>and <WORD>dogs))", "a"},
        {"(<SENTENCE>(<WORD>dogs , <WORD>cats))", "a"},
        {"(<ORDER><SENTENCE>(<WORD>dogs , <WORD>cats))", ""},
        {"(<PARAGRAPH>(<WORD>dogs , <WORD>cats))", "a e"},
        {"(<SENTENCE>(<STEM>dog , <STEM>cat))", "a b"},
        {"(<WORD>cats <NEAR> <WORD>dogs)", "a e"},
        {"(<WORD>dog <WORD>chased)", "b"},
        {"(\"dog chased\")", "b"},
        {"(\"and\")", "a"},
        // weights and ranking do not change the hits
        {"[86]((<MANY><WORD>cats)) <OR> [99](((((<MANY><WORD>cats)))<IN>ST) <AND> "
         "(XXX9XXX<IN>MEDIA))",
         "c a e"},
        {"(<MANY><WORD>caesar <ACCRUE> <MANY><WORD>sing)", "c d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.m_Query), c.m_pKeys) << c.m_Query;
    }
}

TEST_F(FullTextSearchTest, SortOrdersOrderTheHits) {
    struct Case {
        const char* m_pSort;
        const char* m_pKeys;
    };
    const Case cases[] = {
        {"TITLE asc", "c a b e d"},
        {"TITLE desc", "d e b a c"},
        // MEDIA as a number: 6 before 9 before 10
        {"MEDIA asc TITLE asc", "b a d c e"},
        {"MEDIA desc TITLE asc", "c e a d b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("(XXXtrueXXX<IN>ALLMEDIA)", c.m_pSort), c.m_pKeys) << c.m_pSort;
    }
    // Ranked: the document that holds the word most often first.
    EXPECT_EQ(Run("(<MANY><WORD>birds)", "Score desc TITLE asc"), "c a");
    std::unique_ptr<Search> ranked = Start("(<MANY><WORD>birds)", "Score desc TITLE asc");
    ASSERT_TRUE(ranked);
    EXPECT_GT(ranked->Hit(0)->m_bScore, 0);
    std::unique_ptr<Search> unranked = Start("(<WORD>birds)", "Score desc TITLE asc");
    ASSERT_TRUE(unranked);
    EXPECT_EQ(unranked->Hit(0)->m_bScore, 0);

    for (const char* pBad : {"Colour asc", "TITLE asc Score desc MEDIA asc"}) {
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({"(<WORD>cats)", QueryParserKind::kQueryLanguage, -1, pBad});
        EXPECT_EQ(search.Code(), plat::ErrorCode::InvalidName) << pBad;
    }
}

// Titles sort by their code page 1252 units, which is not the order of their UTF-8 forms:
// "\x8Cuvre" (0x8C) comes before "\xE9t\xE9" (0xE9), though U+0152 comes after U+00E9. A
// MEDIA that is no number sorts after every number.
TEST_F(FullTextSearchTest, TitlesSortInCodePageOrder) {
    Add("f", "\xE9t\xE9", "9", "Summer", "", "Lanterns glow.");
    Add("g", "\x8Cuvre", "x", "Work", "", "Lanterns glow.");
    Add("h", "Zebra", "10", "Zebra", "", "Lanterns glow.");
    const std::vector<std::string> keys = {"f", "g", "h"};
    ASSERT_TRUE(m_pCollection->Submit(keys, SubmitKind::kIndex));
    ASSERT_TRUE(m_pCollection->Commit());
    struct Case {
        const char* m_pSort;
        const char* m_pKeys;
    };
    const Case cases[] = {
        {"TITLE asc", "h g f"},
        {"TITLE desc", "f g h"},
        {"Score desc TITLE asc", "h g f"},
        {"MEDIA asc TITLE asc", "f h g"},
        {"MEDIA desc TITLE desc", "g h f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("(<WORD>lanterns)", c.m_pSort), c.m_pKeys) << c.m_pSort;
    }
    std::unique_ptr<Search> search = Start("(<WORD>lanterns)", "TITLE asc");
    ASSERT_TRUE(search);
    EXPECT_EQ(*search->FieldValue(search->Hit(1)->m_lDocument, "TITLE"), "\x8Cuvre");
    // A title start is compared in the same units.
    EXPECT_EQ(Run("((TITLE<STARTS>\"\x8Cuv -\"))"), "g");
}

TEST_F(FullTextSearchTest, CountsPagingAndLimits) {
    std::unique_ptr<Search> search = Start("(XXXtrueXXX<IN>ALLMEDIA)", "TITLE asc");
    ASSERT_TRUE(search);
    const SearchInfo info = search->Info();
    EXPECT_EQ(info.m_lHits, 5u);
    EXPECT_EQ(info.m_lHitsKept, 5u);
    EXPECT_EQ(info.m_lSearched, 5u);
    EXPECT_EQ(info.m_lProgress, 1000u);
    // Backwards gives the same documents as forwards.
    std::string backwards;
    for (std::uint32_t i = 5; i-- > 0;) {
        backwards = *m_pCollection->DocumentKey(search->Hit(i)->m_lDocument) +
                    (backwards.empty() ? "" : " ") + backwards;
    }
    EXPECT_EQ(backwards, "c a b e d");
    EXPECT_EQ(search->Hit(5).Code(), plat::ErrorCode::NotFound);

    std::unique_ptr<Search> limited =
        Start("(XXXtrueXXX<IN>ALLMEDIA)", "TITLE asc", QueryParserKind::kQueryLanguage, 2);
    ASSERT_TRUE(limited);
    EXPECT_EQ(Keys(*limited), "c a");

    std::unique_ptr<Search> none = Start("(<WORD>elephants)", "TITLE asc");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Info().m_lHitsKept, 0u);
    EXPECT_EQ(none->Hit(0).Code(), plat::ErrorCode::NotFound);
}

TEST_F(FullTextSearchTest, FreeTextFindsAnyWordRanked) {
    std::unique_ptr<Search> search =
        Start("caesar and birds", "TITLE asc", QueryParserKind::kFreeText);
    ASSERT_TRUE(search);
    // "and" is a plain word here: a holds it too.
    EXPECT_EQ(Keys(*search), "c a d");
    EXPECT_GT(search->Hit(0)->m_bScore, 0);
}

TEST_F(FullTextSearchTest, BadQueryTextsAreRefused) {
    for (const char* pQuery : {"(<WORD>cats", "<BOGUS>cats", "(cats) <AND>", "\"open", "[x](cats)",
                               "<PHRASE>((cats))", "(cats))"}) {
        Result<std::unique_ptr<Search>> search =
            m_pCollection->NewSearch({pQuery, QueryParserKind::kQueryLanguage, -1, "TITLE asc"});
        EXPECT_EQ(search.Code(), plat::ErrorCode::InvalidName) << pQuery;
    }
}

TEST_F(FullTextSearchTest, HitListsGiveTheQueryWordsWithTheirPositions) {
    const std::uint32_t lDocument = *m_pCollection->FindDocument("b");
    std::unique_ptr<Search> search =
        Start("(<STEM>cat <OR> <WORD>slept <AND> <NOT> <WORD>then)", "TITLE asc");
    ASSERT_TRUE(search);
    Result<std::vector<HitInText>> hits = search->HitList(lDocument);
    ASSERT_TRUE(hits) << hits.Message();
    // "The dog chased a cat. Then it slept.": cat at 5, then a sentence end, slept at 9.
    ASSERT_EQ(hits->size(), 2u);
    EXPECT_EQ((*hits)[0].m_lPosition, 5u);
    EXPECT_EQ((*hits)[0].m_Word, "cat");
    EXPECT_EQ((*hits)[1].m_lPosition, 9u);
    EXPECT_EQ((*hits)[1].m_Word, "slept");

    std::unique_ptr<Search> zone = Start("((<WORD>dogs)<IN>ST)", "TITLE asc");
    ASSERT_TRUE(zone);
    hits = zone->HitList(*m_pCollection->FindDocument("a"));
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ((*hits)[0].m_Zone, "ST");
    EXPECT_EQ((*hits)[0].m_lPosition, 3u);

    std::unique_ptr<Search> title = Start("((TITLE<STARTS>\"dogs -\"))", "TITLE asc");
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->HitOffsets(lDocument));
    EXPECT_EQ(title->HitOffsets(*m_pCollection->FindDocument("a")).Code(),
              plat::ErrorCode::NotFound);
}

// A phrase's words are hits only where the whole phrase stands; the same word asked for on its
// own is a hit wherever it stands. "Birds sing in the morning. Cats watch birds.": birds at 1
// and 9, sing 2, in 3, the 4, morning 5, cats 7, watch 8.
TEST_F(FullTextSearchTest, PhraseWordsAreHitsOnlyWhereThePhraseStands) {
    struct Case {
        const char* m_pQuery;
        const char* m_pHits;  // position:word, in order
    };
    const Case cases[] = {
        {"(<PHRASE>(<WORD>watch <WORD>birds))", "8:watch 9:birds"},
        {"(<WORD>watch <WORD>birds)", "8:watch 9:birds"},
        {"(<WORD>birds <AND> <PHRASE>(<WORD>watch <WORD>birds))", "1:birds 8:watch 9:birds"},
        {"(<PHRASE>(<WORD>birds <WORD>sing) <OR> <PHRASE>(<WORD>cats <WORD>birds))",
         "1:birds 2:sing"},
        {"(<PHRASE>(<STEM>bird <WORD>sing))", "1:birds 2:sing"},
        {"(<PHRASE>(<WORD>in <WORD>the <WORD>morning))", "3:in 4:the 5:morning"},
        // A sentence end stands between "morning" and "cats".
        {"(<WORD>morning <OR> <PHRASE>(<WORD>morning <WORD>cats))", "5:morning"},
    };
    const std::uint32_t lDocument = *m_pCollection->FindDocument("c");
    for (const Case& c : cases) {
        std::unique_ptr<Search> search = Start(c.m_pQuery, "TITLE asc");
        ASSERT_TRUE(search) << c.m_pQuery;
        Result<std::vector<HitInText>> hits = search->HitList(lDocument);
        ASSERT_TRUE(hits) << hits.Message();
        std::string listed;
        for (const HitInText& hit : *hits) {
            listed +=
                (listed.empty() ? "" : " ") + std::to_string(hit.m_lPosition) + ":" + hit.m_Word;
        }
        EXPECT_EQ(listed, c.m_pHits) << c.m_pQuery;
    }
}

// Lists longer than the first page of hits (100) are read whole: every hit once, in its order,
// forwards and backwards, with and without relevance in the order, up to a hit limit beyond
// the first page, and while the collection changes between pages.
TEST_F(FullTextSearchTest, LongHitListsAreWalkedWholeInOrder) {
    // 260 lamps: shuffled titles, the last ten repeating the first ten's titles (ties go by
    // document number), media 1 to 3; the same body, so that relevance ties too.
    struct Lamp {
        std::string m_Key;
        std::string m_Title;
        int m_lMedia;
        std::uint32_t m_lDocument;
    };
    std::vector<Lamp> lamps;
    std::vector<std::string> keys;
    for (int i = 0; i < 260; ++i) {
        char title[16];
        std::snprintf(title, sizeof title, "lamp %03d", (i * 37) % 250);
        lamps.push_back({"w" + std::to_string(1000 + i), title, 1 + i % 3, 0});
        Add(lamps.back().m_Key, title, std::to_string(lamps.back().m_lMedia), "Lamp", "",
            "Lanterns glow.");
        keys.push_back(lamps.back().m_Key);
    }
    ASSERT_TRUE(m_pCollection->Submit(keys, SubmitKind::kIndex));
    ASSERT_TRUE(m_pCollection->Commit());
    for (Lamp& lamp : lamps) {
        Result<std::uint32_t> document = m_pCollection->FindDocument(lamp.m_Key);
        ASSERT_TRUE(document) << document.Message();
        lamp.m_lDocument = *document;
    }
    const auto expected = [&](auto in_Before, std::size_t in_lMax) {
        std::vector<Lamp> sorted = lamps;
        std::sort(sorted.begin(), sorted.end(), [&](const Lamp& in_A, const Lamp& in_B) {
            return in_Before(in_A, in_B) ||
                   (!in_Before(in_B, in_A) && in_A.m_lDocument < in_B.m_lDocument);
        });
        std::string out;
        for (std::size_t i = 0; i < std::min(in_lMax, sorted.size()); ++i) {
            out += (out.empty() ? "" : " ") + sorted[i].m_Key;
        }
        return out;
    };
    const auto titleAsc = [](const Lamp& in_A, const Lamp& in_B) {
        return in_A.m_Title < in_B.m_Title;
    };
    const auto titleDesc = [](const Lamp& in_A, const Lamp& in_B) {
        return in_A.m_Title > in_B.m_Title;
    };
    const auto mediaThenTitleDesc = [](const Lamp& in_A, const Lamp& in_B) {
        return in_A.m_lMedia != in_B.m_lMedia ? in_A.m_lMedia < in_B.m_lMedia
                                              : in_A.m_Title > in_B.m_Title;
    };
    // The keys of hits in_lFrom to the end, through the search's own reading of the collection.
    const auto walk = [](Search& io_Search, std::uint32_t in_lFrom, bool in_bBackwards) {
        std::vector<std::string> found;
        const std::uint32_t lKept = io_Search.Info().m_lHitsKept;
        for (std::uint32_t n = in_lFrom; n < lKept; ++n) {
            const std::uint32_t i = in_bBackwards ? lKept - 1 - (n - in_lFrom) : n;
            Result<SearchHit> hit = io_Search.Hit(i);
            Result<std::string> key = hit ? io_Search.DocumentKey(hit->m_lDocument)
                                          : Result<std::string>(hit.GetStatus());
            found.push_back(key ? *key : "<" + key.Message() + ">");
        }
        if (in_bBackwards) {
            std::reverse(found.begin(), found.end());
        }
        std::string out;
        for (const std::string& key : found) {
            out += (out.empty() ? "" : " ") + key;
        }
        return out;
    };
    struct Case {
        const char* m_pQuery;
        const char* m_pSort;
        int m_lMax;
        std::string m_Keys;
    };
    const Case cases[] = {
        {"(<WORD>lanterns)", "TITLE asc", -1, expected(titleAsc, 260)},
        {"(<WORD>lanterns)", "TITLE desc", -1, expected(titleDesc, 260)},
        {"(<WORD>lanterns)", "MEDIA asc TITLE desc", -1, expected(mediaThenTitleDesc, 260)},
        {"(<WORD>lanterns)", "TITLE asc", 150, expected(titleAsc, 150)},
        // Relevance in the order: every lamp weighs the same, so the title decides.
        {"(<MANY><WORD>lanterns)", "Score desc TITLE asc", -1, expected(titleAsc, 260)},
        {"(<MANY><WORD>lanterns)", "Score desc TITLE asc", 150, expected(titleAsc, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_pQuery) + " " + c.m_pSort + " " + std::to_string(c.m_lMax));
        for (const bool bBackwards : {false, true}) {
            std::unique_ptr<Search> search =
                Start(c.m_pQuery, c.m_pSort, QueryParserKind::kQueryLanguage, c.m_lMax);
            ASSERT_TRUE(search);
            EXPECT_EQ(search->Info().m_lHits,
                      static_cast<std::uint32_t>(c.m_lMax < 0 ? 260 : c.m_lMax));
            EXPECT_EQ(walk(*search, 0, bBackwards), c.m_Keys) << "backwards " << bBackwards;
            EXPECT_EQ(search->Hit(search->Info().m_lHitsKept).Code(), plat::ErrorCode::NotFound);
        }
    }

    // The first page read, then lamps deleted and others added, committed twice: the rest of
    // the list is the list the search started with, and a deleted lamp still answers its key.
    for (const Case& c : {cases[0], cases[4]}) {
        SCOPED_TRACE(std::string(c.m_pQuery) + " while the collection changes");
        const std::string whole = expected(titleAsc, 260);
        std::unique_ptr<Search> search = Start(c.m_pQuery, c.m_pSort);
        ASSERT_TRUE(search);
        const auto firstPage = [&] {
            std::string keys;
            for (std::uint32_t i = 0; i < 100; ++i) {
                Result<SearchHit> hit = search->Hit(i);
                Result<std::string> key = hit ? search->DocumentKey(hit->m_lDocument)
                                              : Result<std::string>(hit.GetStatus());
                keys += (keys.empty() ? "" : " ") + (key ? *key : "<" + key.Message() + ">");
            }
            return keys;
        };
        EXPECT_EQ(firstPage(), whole.substr(0, 100 * 6 - 1));
        std::vector<std::string> gone;
        for (std::size_t i = 0; i < 40; ++i) {
            gone.push_back(lamps[i * 6].m_Key);
        }
        ASSERT_TRUE(m_pCollection->Submit(gone, SubmitKind::kDelete));
        ASSERT_TRUE(m_pCollection->Commit());
        Add("z1", "lamp 000", "1", "Lamp", "", "Lanterns glow.");
        ASSERT_TRUE(m_pCollection->Submit(std::vector<std::string>{"z1"}, SubmitKind::kIndex));
        ASSERT_TRUE(m_pCollection->Commit());
        ASSERT_TRUE(m_pCollection->Submit(gone, SubmitKind::kIndex));
        ASSERT_TRUE(m_pCollection->Commit());
        EXPECT_EQ(firstPage() + " " + walk(*search, 100, false), whole);
        ASSERT_TRUE(m_pCollection->Submit(std::vector<std::string>{"z1"}, SubmitKind::kDelete));
        ASSERT_TRUE(m_pCollection->Commit());
        // The lamps deleted and indexed again have new numbers.
        for (Lamp& lamp : lamps) {
            lamp.m_lDocument = *m_pCollection->FindDocument(lamp.m_Key);
        }
    }
}

TEST_F(FullTextSearchTest, ASearchKeepsItsListWhileTheCollectionChanges) {
    std::unique_ptr<Search> search = Start("(XXXtrueXXX<IN>ALLMEDIA)", "TITLE asc");
    ASSERT_TRUE(search);
    const auto documents = [&] {
        std::vector<std::uint32_t> numbers;
        for (std::uint32_t i = 0; i < search->Info().m_lHitsKept; ++i) {
            numbers.push_back(search->Hit(i)->m_lDocument);
        }
        return numbers;
    };
    const std::vector<std::uint32_t> before = documents();
    const std::vector<std::string> gone = {"c"};
    ASSERT_TRUE(m_pCollection->Submit(gone, SubmitKind::kDelete));
    ASSERT_TRUE(m_pCollection->Commit());
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(Run("(XXXtrueXXX<IN>ALLMEDIA)"), "a b e d");
}

// A title order is that of the collection as the search found it: after titles change, by a
// commit of this collection or of another opened on the same folder, a new search orders by
// the new titles, while a search started before keeps the order it found.
TEST_F(FullTextSearchTest, TitleOrdersFollowTheCollectionEachSearchFound) {
    std::unique_ptr<Search> before = Start("(XXXtrueXXX<IN>ALLMEDIA)", "TITLE asc");
    ASSERT_TRUE(before);
    ASSERT_EQ(Keys(*before), "c a b e d");

    Result<std::unique_ptr<Collection>> other =
        m_pSession->OpenCollection({nullptr, TempPath("coll"), {}, false});
    ASSERT_TRUE(other) << other.Message();
    struct Change {
        Collection* m_pWriter;
        const char* m_pKey;
        const char* m_pTitle;
        const char* m_pKeys;
    };
    const Change changes[] = {
        {m_pCollection.get(), "d", "aardvark", "d c a b e"},
        {other->get(), "c", "zoo", "d a b e c"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.m_pTitle);
        Add(change.m_pKey, change.m_pTitle, "9", change.m_pTitle, "", "Lanterns glow.");
        ASSERT_TRUE(
            change.m_pWriter->Submit(std::vector<std::string>{change.m_pKey}, SubmitKind::kIndex));
        ASSERT_TRUE(change.m_pWriter->Commit());
        EXPECT_EQ(Run("(XXXtrueXXX<IN>ALLMEDIA)"), change.m_pKeys);
        EXPECT_EQ(Keys(*before), "c a b e d");
    }
}

}  // namespace
