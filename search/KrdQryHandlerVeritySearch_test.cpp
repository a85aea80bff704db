// The full-text handler over a real collection: the media fixture book with items of its own
// (search words no other item holds) indexed through the handler's own batches, then queries
// built as the engine layer builds them, run, counted, paged, found by title and highlighted.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/fulltext/FullTextTestSupport.h"
#include "search/IndexBookItems.h"
#include "search/IndexFixtureItems.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"
#include "storage/KrdTableCodebase.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::AppendIndexFixtureItems;
using quillora::testing::IndexFixtureItem;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::RecordingSink;
using quillora::testing::WinPath;

// Items whose words no other item of the fixture holds. Period dates: 41 in the common era,
// 42 before it. 44 has its two words 31 positions apart, in one sentence.
const std::vector<IndexFixtureItem>& QueryItems() {
    static const std::vector<IndexFixtureItem> s_Items = {
        {40, 1, 4, u"Ocelots and wolves",
         u"<!keyword=Wild cats;Predators;Cats &amp; dogs><p>Ocelots and wolves hunt together "
         u"at night.</p><p>Herons fly away.</p>"},
        {41, 1, 4, u"Wolf days",
         u"<!keyword=Predators><!Period (date)=07/01/1990|08/31/1995>"
         u"<p>The wolf chased an ocelot. Then it slept.</p>"},
        {42, 1, 4, u"Roman herons",
         u"<!Period (date)=-03/15/0044|-03/15/0044>"
         u"<p>Herons sing in the morning. Ocelots watch the herons.</p>"},
        {43, 3, 77, u"Ocelot picture", u"<!Photographer=Lee>An ocelot on a wall"},
        {44, 1, 4, u"Far apart",
         u"<p>Ocelots w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18 w19 w20 "
         u"w21 w22 w23 w24 w25 w26 w27 w28 w29 w30 wolves.</p>"},
        // Accented, dotted and hyphenated words, for the reader's query builder.
        {45, 1, 4, u"Accented words",
         u"<p>Le caf\u00e9 du matin, \u00e0 l'\u00e9cole. Ma\u00f1ana: Stra\u00dfe und "
         u"cr&egrave;me.</p>"},
        {46, 1, 4, u"Dotted words", u"<p>A cafe for node.js users, e.g. a well-known crowd.</p>"},
        {47, 1, 4, u"Node guide", u"<p>Install Node.js first; e.g. node and js alone.</p>"},
        // As the native tree build writes an article's head: the marker's name as the source
        // wrote it, its values normalised, the head closed by "<!>".
        {48, 1, 4, u"Marsh notes",
         u"<!Keyword=bitterns;reed beds>\r\n<!>\r\n<P>Bitterns boom.</p>"},
    };
    return s_Items;
}

// One condition of a query as the tests write it.
struct Condition {
    wstring m_QueryName;  // QRYNAME
    int m_lType = 0;      // QRYTYPE
    wstring m_Value;      // a string criterion; empty: see m_lMediaType and m_lDateKind
    char m_cConnector = '0';
    bool m_bNegated = false;
    int m_lGrouping = 1;
    std::uint32_t m_lMediaType = 0;  // a media-type criterion when not 0
    int m_lDateKind = 0;             // a date criterion when not 0: from m_From to m_To
    KruDate m_From{false};
    KruDate m_To{false};
    bool m_bNoCriterion = false;
};

KruDate Date(std::uint16_t in_wMonth, std::uint16_t in_wDay, long in_lYear) {
    return KruDate(in_wMonth, in_wDay, static_cast<std::uint32_t>(std::labs(in_lYear)), 0,
                   in_lYear < 0 ? 1 : 0, 0);
}

class VeritySearchTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(AppendIndexFixtureItems(m_Library, error)) << error;
        ASSERT_TRUE(AppendIndexFixtureItems(m_Library, QueryItems(), error)) << error;
        KrdQryControlVerity::ResetForTest();
        fs::create_directories(TempPath("QryConfig") / "Verity" / "english");
        ASSERT_TRUE(m_Control.Open(WinPath(TempPath("QryConfig")), u"", nullptr));
        m_pHandler = std::make_unique<KrdQryHandlerVerity>(Book(), &m_Control);
        // A small announced count: the batches are submitted when full all the same.
        ASSERT_TRUE(m_pHandler->BeginIndexUpdate(3, 1, true));
        ASSERT_TRUE(m_pHandler->AddAllDocuments());
        ASSERT_TRUE(m_pHandler->EndIndexUpdate(true));
        // The source of query hits over the book's tree table.
        m_pSource.reset(Book()->CreateDS(3, nullptr));
        ASSERT_TRUE(m_pSource);
        m_pHandler->SetDataSource(m_pSource.get());
        MakeFieldTypeTable();
    }
    void TearDown() override {
        m_pHandler.reset();
        m_pSource.reset();
        m_pTypes.reset();
        KrdQryControlVerity::ResetForTest();
        MediaFixtureBookTest::TearDown();
    }

    // A table of one field type per row, read back as the book's query-type table would be.
    void MakeFieldTypeTable() {
        m_pTypes = std::make_unique<KrdTableCodebase>();
        EXPECT_EQ(0, m_pTypes->AddField("NAME", 'C', 20, 0));
        EXPECT_EQ(0, m_pTypes->AddField("QRYNAME", 'C', 35, 0));
        EXPECT_EQ(0, m_pTypes->AddField("QRYTYPE", 'C', 1, 0));
        ASSERT_EQ(0, m_pTypes->Open(WinPath(TempPath("querytypes")), 1, 0, 0, 0));
    }
    KrdQryTypeDO FieldType(const wstring& in_Name, int in_lType) {
        KrdTable& table = *m_pTypes;
        EXPECT_EQ(0, table.AppendStart());
        EXPECT_EQ(0, table.Blank());
        EXPECT_EQ(0, table.AssignString("NAME", u"field"));
        EXPECT_EQ(0, table.AssignString("QRYNAME", in_Name));
        EXPECT_EQ(0, table.AssignByte("QRYTYPE",
                                      KrdKindByte::Copied(static_cast<std::uint8_t>(in_lType))));
        EXPECT_EQ(0, table.Append());
        KrdQryTypeDO type;
        EXPECT_TRUE(type.ReadRecord(table));
        return type;
    }

    static Condition Field(const wstring& in_QueryName, int in_lType, const wstring& in_Value,
                           char in_cConnector = '0') {
        Condition c;
        c.m_QueryName = in_QueryName;
        c.m_lType = in_lType;
        c.m_Value = in_Value;
        c.m_cConnector = in_cConnector;
        return c;
    }
    static Condition Text(const wstring& in_Value, char in_cConnector = '0') {
        return Field(u"TEXT", 6, in_Value, in_cConnector);
    }

    void Fill(KrdQuery& io_Query, const std::vector<Condition>& in_Conditions) {
        for (const Condition& c : in_Conditions) {
            const KrdQryTypeDO type = FieldType(c.m_QueryName, c.m_lType);
            std::unique_ptr<KrdDO> pCriterion;
            if (c.m_lMediaType != 0) {
                auto pMedia = std::make_unique<KrdQryIDDO>();
                pMedia->SetID(KrdMediaTypeID(c.m_lMediaType));
                pCriterion = std::move(pMedia);
            } else if (c.m_lDateKind != 0) {
                auto pDate = std::make_unique<KrdQryDateDO>();
                pDate->SetRange(c.m_lDateKind, c.m_From, c.m_lDateKind == 1 ? &c.m_To : nullptr);
                pCriterion = std::move(pDate);
            } else if (!c.m_bNoCriterion) {
                auto pString = std::make_unique<KrdQryStringDO>();
                pString->SetName(c.m_Value);
                pCriterion = std::move(pString);
            }
            KrdQueryCondition condition(pCriterion.get(), type, c.m_cConnector, c.m_bNegated);
            condition.SetGrouping(c.m_lGrouping);
            io_Query.AddCondition(&condition);
        }
    }

    // The ids of the hits, in order, joined by blanks; "<failed>" when the query did not run.
    std::string Run(KrdQuery& io_Query) {
        if (!m_pHandler->RunQuery(io_Query)) {
            return "<failed>";
        }
        return HitIds();
    }
    // The ids of the hits counted so far, in order, joined by blanks.
    // More items than one step's window (ids 1000 on, "Many <n>"); every 500th holds
    // "mooring"; the collection is made anew with them.
    static constexpr std::uint32_t kManyItems = 1200;
    void IndexManyItems() {
        std::vector<wstring> texts;
        texts.reserve(kManyItems * 2);
        std::vector<IndexFixtureItem> items;
        for (std::uint32_t i = 0; i < kManyItems; ++i) {
            texts.push_back(u"Many " + WidenText(std::to_string(i)));
            texts.push_back(i % 500 == 0 ? u"<p>A quiet mooring.</p>" : u"<p>Open water.</p>");
        }
        for (std::uint32_t i = 0; i < kManyItems; ++i) {
            items.push_back({1000 + i, 1, 4, texts[i * 2].c_str(), texts[i * 2 + 1].c_str()});
        }
        std::string error;
        ASSERT_TRUE(AppendIndexFixtureItems(m_Library, items, error)) << error;
        ASSERT_TRUE(m_pHandler->BeginIndexUpdate(kManyItems, 3, true));
        ASSERT_TRUE(m_pHandler->AddAllDocuments());
        ASSERT_TRUE(m_pHandler->EndIndexUpdate(true));
    }

    std::string HitIds() {
        std::string ids;
        std::uint8_t score = 0;
        for (std::unique_ptr<KrdDO> pHit = m_pHandler->FirstResult(score); pHit;
             pHit = m_pHandler->NextResult(score)) {
            ids += (ids.empty() ? "" : " ") + std::to_string(IdOf(*pHit));
        }
        return ids;
    }
    std::string Run(const std::vector<Condition>& in_Conditions, int in_lOrder = 0,
                    int in_lProximity = 0, int in_lWordForm = 0, bool in_bTitlePrefix = false) {
        KrdQuery query;
        Fill(query, in_Conditions);
        query.SetOrderMode(in_lOrder);
        query.SetProximityMode(in_lProximity);
        query.SetWordFormMode(in_lWordForm);
        query.SetTitlePrefix(in_bTitlePrefix);
        return Run(query);
    }

    static std::uint32_t IdOf(KrdDO& io_Item) {
        const KrdDOID* pID = io_Item.GetID(nullptr, false);
        return pID != nullptr ? pID->GetValue() : 0;
    }

    KrdQryControlVerity m_Control;
    std::unique_ptr<KrdQryHandlerVerity> m_pHandler;
    std::unique_ptr<KrdDS> m_pSource;
    std::unique_ptr<KrdTableCodebase> m_pTypes;
};

// Hits come in title order ("far apart", "ocelot picture", "ocelots and wolves", "roman
// herons", "wolf days"): 44 43 40 42 41.
TEST_F(VeritySearchTest, QueriesFindExactlyTheirItems) {
    const Condition keyword = Field(u"KEYWORD", 1, u"Predators");
    Condition media = Field(u"MEDIA", 4, u"");
    media.m_lMediaType = 77;
    const Condition period = Field(u"Period", 7, u"");
    const auto dated = [&](int in_lKind, KruDate in_From, KruDate in_To) {
        Condition c = period;
        c.m_lDateKind = in_lKind;
        c.m_From = in_From;
        c.m_To = in_To;
        return c;
    };
    Condition negatedHerons = Text(u"herons", '&');
    negatedHerons.m_bNegated = true;

    struct Case {
        const char* m_pWhat;
        std::vector<Condition> m_Conditions;
        int m_lProximity;
        const char* m_pIds;
    };
    const Case cases[] = {
        {"a word", {Text(u"ocelots")}, 0, "44 40 42"},
        {"and", {Text(u"ocelots and wolves")}, 0, "44 40"},
        {"or", {Text(u"herons or slept")}, 0, "40 42 41"},
        {"and not", {Text(u"ocelots and not herons")}, 0, "44"},
        {"negated condition", {Text(u"ocelots"), negatedHerons}, 0, "44"},
        {"keyword zone", {keyword}, 0, "40 41"},
        {"keyword and text", {keyword, Text(u"slept", '&')}, 0, "41"},
        // The book's "&amp;" is the "&" a reader types, not the word "amp".
        {"keyword with a reference", {Field(u"KEYWORD", 1, u"Cats & dogs")}, 0, "40"},
        {"keyword without the reference", {Field(u"KEYWORD", 1, u"Cats amp dogs")}, 0, ""},
        {"media type", {media}, 0, "43"},
        {"date range in the era", {dated(1, Date(1, 1, 1991), Date(12, 31, 1992))}, 0, "41"},
        {"date range before the era", {dated(1, Date(1, 1, -50), Date(1, 1, -40))}, 0, "42"},
        {"date range over both eras", {dated(1, Date(1, 1, -100), Date(1, 1, 2000))}, 0, "42 41"},
        {"one date", {dated(3, Date(3, 15, -44), Date(3, 15, -44))}, 0, "42"},
        {"one date outside", {dated(3, Date(3, 16, -44), Date(3, 16, -44))}, 0, ""},
        {"day of the year", {dated(2, Date(3, 15, 2020), Date(3, 15, 2020))}, 0, "42"},
        {"phrase", {Text(u"hunt together")}, 1, "40"},
        {"phrase out of order", {Text(u"together hunt")}, 1, ""},
        {"sentence", {Text(u"ocelots night")}, 3, "40"},
        {"sentence, ordered", {Text(u"night ocelots")}, 2, ""},
        {"sentence, too far apart", {Text(u"ocelots wolves")}, 3, "40"},
        {"paragraph", {Text(u"ocelots wolves")}, 5, "44 40"},
        {"all words", {Text(u"herons ocelots")}, 6, "40 42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.m_Conditions, 0, c.m_lProximity), c.m_pIds) << c.m_pWhat;
    }
    // Word forms: the stem finds "ocelot" too (43's name and text, 41's text).
    EXPECT_EQ(Run({Text(u"ocelots")}, 0, 0, 5), "44 43 40 42 41");
    // A title search looks in the items' names only.
    Condition title = Field(u"TITLE", 5, u"ocelots");
    EXPECT_EQ(Run({title}), "40");
    // A title prefix: the names that start with the text.
    title.m_Value = u"ocel";
    EXPECT_EQ(Run({title}, 0, 0, 0, true), "43 40");
    title.m_Value = u"Wolf";
    EXPECT_EQ(Run({title}, 0, 0, 0, true), "41");
    // The start of a title is literal: its "and" is a word of the title.
    title.m_Value = u"Ocelots and wol";
    EXPECT_EQ(Run({title}, 0, 0, 0, true), "40");
    title.m_Value = u"Ocelots and herons";
    EXPECT_EQ(Run({title}, 0, 0, 0, true), "");
}

// The reader's query builder finds what the kit's own query language finds for the same words:
// accents kept, and a word cut where the index's tokenizer cuts it.
TEST_F(VeritySearchTest, TypedWordsFindWhatTheKitFinds) {
    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(Book(), false, pCollection));
    // The kit's hits in title order, as Run gives the handler's.
    const auto kit = [&](const std::string& in_Query) {
        plat::fulltext::SearchRequest request;
        request.m_Query = in_Query;
        request.m_Sort = "TITLE asc";
        plat::Result<std::unique_ptr<plat::fulltext::Search>> search =
            pCollection->NewSearch(request);
        if (!search) {
            return std::string("<failed>");
        }
        while (true) {
            plat::Result<bool> more = (*search)->Step();
            if (!more || !*more) {
                break;
            }
        }
        std::string ids;
        for (std::uint32_t i = 0; i < (*search)->Info().m_lHitsKept; ++i) {
            plat::Result<plat::fulltext::SearchHit> hit = (*search)->Hit(i);
            std::uint32_t lId = 0;
            if (hit) {
                plat::Result<std::string> key = (*search)->DocumentKey(hit->m_lDocument);
                lId = key ? KrdQryControlVerity::ParseDocumentKey(*key) : 0;
            }
            ids += (ids.empty() ? "" : " ") + std::to_string(lId);
        }
        return ids;
    };
    struct Case {
        const char16_t* m_pTyped;
        int m_lProximity;
        const char* m_pKitQuery;  // code page 1252
        const char* m_pIds;
    };
    const Case cases[] = {
        {u"caf\u00e9", 0, "caf\xE9", "45"},
        {u"ma\u00f1ana", 0,
         "ma\xF1"
         "ana",
         "45"},
        {u"stra\u00dfe", 0,
         "stra\xDF"
         "e",
         "45"},
        {u"\u00e9cole", 0,
         "\xE9"
         "cole",
         "45"},
        {u"CR\u00c8ME", 0, "cr\xE8me", "45"},
        {u"caf\u00e9 du matin", 1, "caf\xE9 du matin", "45"},
        // Without its accent a word is another word, in the index as in the kit's language.
        {u"cafe", 0, "cafe", "46"},
        {u"node.js", 0, "node.js", "46 47"},
        {u"Node.JS", 0, "node.js", "46 47"},
        {u"e.g", 0, "e.g", "46 47"},
        {u"e.g.", 0, "e.g", "46 47"},
        {u"node", 0, "node", "47"},
        {u"well-known", 0, "well-known", "46"},
        {u"well-known crowd", 1, "well known crowd", "46"},
        {u"node.js and users", 0, "node.js <AND> users", "46"},
    };
    for (const Case& c : cases) {
        const std::string typed = Run({Text(c.m_pTyped)}, 0, c.m_lProximity);
        EXPECT_EQ(typed, kit(c.m_pKitQuery)) << c.m_pKitQuery;
        EXPECT_EQ(typed, c.m_pIds) << c.m_pKitQuery;
    }
}

// Words of scripts beyond code page 1252, as an imported book holds them (the characters as
// references; sentences of the Polish and the Japanese live manual): a word typed in its own
// script finds its item, in either case; a Japanese word is the phrase of its characters.
TEST_F(VeritySearchTest, WordsOfOtherScriptsAreFoundAsTyped) {
    const std::vector<IndexFixtureItem> items = {
        {60, 1, 4, u"O podr&#281;czniku",
         u"<p>Ten podr&#281;cznik s&#322;u&#380;y jako punkt dost&#281;pu do ca&#322;ej "
         u"dokumentacji.</p>"},
        {61, 1, 4,
         u"&#12371;&#12398;&#12510;&#12491;&#12517;&#12450;&#12523;&#12395;&#12388;"
         u"&#12356;&#12390;",
         u"<p>&#12371;&#12398;&#12510;&#12491;&#12517;&#12450;&#12523;&#12399;Debian Live "
         u"&#12503;&#12525;&#12472;&#12455;&#12463;&#12488;&#12395;&#38306;&#12431;&#12427;"
         u"&#12489;&#12461;&#12517;&#12513;&#12531;&#12488;&#12391;&#12377;&#12290;</p>"},
    };
    std::string error;
    ASSERT_TRUE(AppendIndexFixtureItems(m_Library, items, error)) << error;
    ASSERT_TRUE(m_pHandler->BeginIndexUpdate(2, 1, true));
    ASSERT_TRUE(m_pHandler->AddAllDocuments());
    ASSERT_TRUE(m_pHandler->EndIndexUpdate(true));
    const struct {
        const char16_t* m_pTyped;
        const char* m_pIds;
    } cases[] = {
        {u"podr\u0119cznik", "60"},
        {u"PODR\u0118CZNIK", "60"},
        {u"s\u0142u\u017cy", "60"},
        {u"podr", ""},  // no word of its own
        // "manual" and "document": the phrase of their characters
        {u"\u30de\u30cb\u30e5\u30a2\u30eb", "61"},
        {u"\u30c9\u30ad\u30e5\u30e1\u30f3\u30c8", "61"},
        {u"\u30c9\u30ad\u30e5\u30a2\u30eb", ""},  // the same characters, not in that order
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run({Text(c.m_pTyped)}), c.m_pIds) << NarrowText(c.m_pTyped);
    }
}

TEST_F(VeritySearchTest, AllMediaFindsEveryArticleOfTheBook) {
    Condition all = Field(u"MEDIA", 4, u"");
    all.m_bNoCriterion = true;
    KrdQuery query;
    Fill(query, {all});
    ASSERT_TRUE(m_pHandler->RunQuery(query));
    int lSearched = 0;
    int lTotal = 0;
    const std::uint32_t lHits = m_pHandler->GetSearchCounts(&lSearched, &lTotal);
    EXPECT_EQ(lSearched, lTotal);
    EXPECT_EQ(static_cast<std::size_t>(lSearched), BookItemKeys(Book()).size());
    std::set<std::uint32_t> ids;
    std::uint8_t score = 0;
    for (std::uint32_t i = 1; i <= lHits; ++i) {
        std::unique_ptr<KrdDO> pHit = m_pHandler->FetchResult(i, score);
        ASSERT_TRUE(pHit) << i;
        ids.insert(IdOf(*pHit));
    }
    EXPECT_EQ(ids.size(), lHits);
    for (const std::uint32_t lArticle : {40u, 41u, 42u, 44u, 45u, 46u, 47u}) {
        EXPECT_EQ(ids.count(lArticle), 1u) << lArticle;
    }
    EXPECT_EQ(ids.count(43u), 0u);  // media type 77 is no article type
}

TEST_F(VeritySearchTest, CountsPagingAndFindingByTitle) {
    std::uint8_t score = 0;
    // Nothing before a search.
    EXPECT_EQ(m_pHandler->FetchResult(1, score), nullptr);
    EXPECT_EQ(m_pHandler->GetSearchCounts(nullptr, nullptr), 0u);

    KrdQuery query;
    Fill(query, {Text(u"ocelot or wolf or herons or ocelots")});
    ASSERT_TRUE(m_pHandler->RunQuery(query));
    EXPECT_EQ(m_pHandler->GetSearchCounts(nullptr, nullptr), 5u);
    const auto id = [&](std::unique_ptr<KrdDO> in_pHit) { return in_pHit ? IdOf(*in_pHit) : 0u; };
    // Forwards, backwards, and off both ends.
    EXPECT_EQ(id(m_pHandler->LastResult(score)), 41u);
    EXPECT_EQ(m_pHandler->GetCurrentIndex(), 5u);
    EXPECT_EQ(id(m_pHandler->PreviousResult(score)), 42u);
    EXPECT_EQ(id(m_pHandler->PreviousResult(score)), 40u);
    EXPECT_EQ(id(m_pHandler->FirstResult(score)), 44u);
    EXPECT_EQ(m_pHandler->PreviousResult(score), nullptr);
    EXPECT_EQ(m_pHandler->GetCurrentIndex(), 1u);
    EXPECT_EQ(id(m_pHandler->FetchResult(3, score)), 40u);
    EXPECT_EQ(score, 0);  // not ranked
    EXPECT_EQ(m_pHandler->FetchResult(6, score), nullptr);
    wstring title;
    ASSERT_TRUE(m_pHandler->GetResultText(4, title));
    EXPECT_EQ(title.substr(0, 15), u"roman herons - ");

    struct Case {
        const char16_t* m_pText;
        int m_lFirst;
        int m_lLast;
        bool m_bClamp;
        std::uint32_t m_lId;  // 0: none
    };
    const Case cases[] = {
        {u"Roman", 0, 0, false, 42},           // normalised, between two titles
        {u"ocelot picture", 0, 0, false, 43},  // a prefix of a title is not below it
        {u"Far apart x", 0, 0, false, 43},     // just past a title: the next one
        {u"a", 0, 0, false, 44},               // before the first: the first
        {u"far apart", 0, 0, false, 44},       // a prefix of the first title
        {u"zebra", 0, 0, false, 0},            // past the last
        {u"zebra", 0, 0, true, 41},            // clamped to the last
        {u"ocelots", 2, 3, false, 40},         // within bounds
        {u"roman", 2, 3, false, 0},            // past the bounds' last
        {u"roman", 2, 3, true, 40},            //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            id(m_pHandler->FindResultByText(c.m_pText, c.m_lFirst, c.m_lLast, c.m_bClamp, score)),
            c.m_lId)
            << NarrowText(c.m_pText);
    }

    // A ranked query scores its hits above the unranked 0, by the wrapper's offset and more.
    KrdQuery ranked;
    Fill(ranked, {Text(u"herons")});
    ranked.SetOrderMode(2);
    ASSERT_TRUE(m_pHandler->RunQuery(ranked));
    ASSERT_TRUE(m_pHandler->FirstResult(score));
    EXPECT_GT(score, KrdQryHandlerVerity::kRankedScoreOffset);
    ASSERT_TRUE(m_pHandler->RunQuery(query));
    ASSERT_TRUE(m_pHandler->FirstResult(score));
    EXPECT_EQ(score, 0);

    // No hits: no result and no title.
    KrdQuery none;
    Fill(none, {Text(u"elephants")});
    ASSERT_TRUE(m_pHandler->RunQuery(none));
    EXPECT_EQ(m_pHandler->GetSearchCounts(nullptr, nullptr), 0u);
    EXPECT_EQ(m_pHandler->FirstResult(score), nullptr);
    EXPECT_EQ(m_pHandler->FindResultByText(u"a", 0, 0, true, score), nullptr);
}

// A keyword marker is one reading for the index and for the item's own keyword list, whatever
// the letter case of its name: the keyword search finds the item, and the item lists the
// keywords the search tab shows for it.
TEST_F(VeritySearchTest, AKeywordMarkerIsReadAlikeByTheIndexAndTheItem) {
    EXPECT_EQ(Run({Field(u"KEYWORD", 1, u"Reed beds")}), "48");
    KrdQLMediaDO item(Book(), KrdLocalMOID(48));
    std::vector<wstring> keywords;
    EXPECT_EQ(item.GetIndexFieldText(u"KEYWORD", keywords), 1);
    EXPECT_EQ(keywords, (std::vector<wstring>{u"bitterns", u"reed beds"}));
    // Items written with the lower-case marker read as before.
    KrdQLMediaDO wolves(Book(), KrdLocalMOID(41));
    keywords.clear();
    EXPECT_EQ(wolves.GetIndexFieldText(u"KEYWORD", keywords), 1);
    EXPECT_EQ(keywords, std::vector<wstring>{u"Predators"});
}

// A text the search cannot read is refused with its reason, kept for the caller (the
// control's last failure): the reader's own check of a typed search, and the kit's bound.
TEST_F(VeritySearchTest, ARefusedQueryCarriesItsReason) {
    const auto reason = [&](const wstring& in_Value, bool in_bFreeText) {
        m_Control.NoteFailure({});
        KrdQuery query;
        Fill(query, {Text(in_Value)});
        query.SetFreeText(in_bFreeText);
        EXPECT_FALSE(m_pHandler->RunQuery(query)) << NarrowText(in_Value);
        return m_Control.GetLastFailure().Message();
    };
    EXPECT_NE(reason(u"harbour and", false).find("ends with an operator"), std::string::npos);
    EXPECT_NE(reason(u"harbour not dawn", false).find("\"not\" stands only"), std::string::npos);
    // The size limits count what the person typed, its words and bytes, whatever the query
    // written from it holds, and the refusal names the search.
    const std::size_t lMostWords = plat::fulltext::kMaxQueryTerms;
    const std::size_t lMostBytes = plat::fulltext::kMaxQueryBytes;
    const auto words = [](std::size_t in_lCount, const wstring& in_Joiner) {
        wstring text = u"w";
        for (std::size_t i = 1; i < in_lCount; ++i) {
            text += in_Joiner + u"w";
        }
        return text;
    };
    // Words of 20 letters and a blank, the last one longer, to make the bytes wanted.
    const auto bytes = [](std::size_t in_lCount) {
        wstring text;
        while (text.size() + 42 < in_lCount) {
            text += u"abcdefghijabcdefghij ";
        }
        return text + wstring(in_lCount - text.size(), u'k');
    };
    const std::string kWordsFault = "words; a search takes at most " + std::to_string(lMostWords);
    const std::string kBytesFault =
        "bytes long; a search takes at most " + std::to_string(lMostBytes) + " bytes";
    const struct {
        const char* m_pLabel;
        wstring m_Value;
        bool m_bFreeText;
        const char* m_pFault;  // null: the search runs
    } cases[] = {
        {"free text of too many words", words(lMostWords + 1, u" "), true, kWordsFault.c_str()},
        {"too many words", words(lMostWords + 1, u" "), false, kWordsFault.c_str()},
        {"an OR of the most words", words(lMostWords, u" or "), false, nullptr},
        {"the most bytes", bytes(lMostBytes), false, nullptr},
        {"a byte more", bytes(lMostBytes + 1), false, kBytesFault.c_str()},
        {"free text, a byte more", bytes(lMostBytes + 1), true, kBytesFault.c_str()},
        {"no word", u"*", false, "the search \"*\" cannot be read: it holds no word"},
        {"free text of no word", u"*", true, "no word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pLabel);
        KrdQuery query;
        Fill(query, {Text(c.m_Value)});
        query.SetFreeText(c.m_bFreeText);
        EXPECT_EQ(m_pHandler->RunQuery(query), c.m_pFault == nullptr);
        const std::string fault = m_Control.GetLastFailure().Message();
        if (c.m_pFault == nullptr) {
            EXPECT_EQ(fault, "");
            continue;
        }
        EXPECT_NE(fault.find(c.m_pFault), std::string::npos) << fault.substr(0, 200);
        EXPECT_EQ(fault.rfind("the search \"", 0), 0u) << fault.substr(0, 200);
    }
}

// RunQuery gives a long search a few steps and returns while it still runs; each poll of the
// counts gives it more, until every document is searched and every hit counted.
TEST_F(VeritySearchTest, RunQueryReturnsBeforeALongSearchEnds) {
    IndexManyItems();
    ASSERT_FALSE(HasFatalFailure());

    KrdQuery query;
    Fill(query, {Text(u"mooring")});
    ASSERT_TRUE(m_pHandler->RunQuery(query));
    // The search has not ended: the hits found so far are readable, not yet all of them.
    const std::string soFar = HitIds();
    EXPECT_FALSE(soFar.empty());
    EXPECT_LT(soFar.size(), std::string("1000 2000 1500").size());
    int lSearched = 0;
    int lTotal = 0;
    int lPolls = 0;
    std::uint32_t lHits = 0;
    for (;;) {
        lHits = m_pHandler->GetSearchCounts(&lSearched, &lTotal);
        ++lPolls;
        if (lSearched == lTotal) {
            break;
        }
        ASSERT_LT(lSearched, lTotal);
        ASSERT_LT(lPolls, 1000);
    }
    EXPECT_EQ(lHits, 3u);
    EXPECT_GE(lTotal, static_cast<int>(kManyItems));
    // In title order: "many 0", "many 1000", "many 500".
    EXPECT_EQ(HitIds(), "1000 2000 1500");
}

// RunQuery and each poll give a search's work the handler's step budget. With none, a search
// that finds nothing is given one step by RunQuery and one by each poll, each after the first
// over a few dozen documents: RunQuery returns long before the work is done, and the polls
// carry it to the end. With time to spare, RunQuery does it all.
TEST_F(VeritySearchTest, RunQueryAndEachPollKeepToTheStepBudget) {
    IndexManyItems();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        std::chrono::nanoseconds m_Budget;
        bool m_bSpare;
    } cases[] = {{std::chrono::nanoseconds(0), false}, {std::chrono::hours(1), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_bSpare);
        m_pHandler->SetStepBudget(c.m_Budget);
        KrdQuery query;
        Fill(query, {Text(u"zzyzxnowhere")});
        ASSERT_TRUE(m_pHandler->RunQuery(query));
        int lSearched = 0;
        int lTotal = 0;
        EXPECT_EQ(m_pHandler->GetSearchCounts(&lSearched, &lTotal), 0u);
        if (c.m_bSpare) {
            EXPECT_EQ(lSearched, lTotal);
            continue;
        }
        // The first step's window and one of the fewest documents.
        EXPECT_LT(lSearched, 1024 + 100);
        EXPECT_LT(lSearched, lTotal);
        int lPolls = 1;
        while (lSearched != lTotal) {
            m_pHandler->GetSearchCounts(&lSearched, &lTotal);
            ASSERT_LT(++lPolls, 1000) << lSearched << " of " << lTotal;
        }
        EXPECT_GE(lTotal, static_cast<int>(kManyItems));
        EXPECT_GT(lPolls, 2);
    }
}

// A search's steps together keep to its time limit, however many the step budget makes: one
// that has taken it ends at once with the hits found so far, its counts meeting at the
// documents searched and said to be partial; a search within its time is whole.
TEST_F(VeritySearchTest, ASearchThatTakesItsWholeTimeEndsWithPartialCounts) {
    IndexManyItems();
    ASSERT_FALSE(HasFatalFailure());
    // One step for RunQuery and for each poll.
    m_pHandler->SetStepBudget(std::chrono::nanoseconds(0));
    const struct {
        std::chrono::nanoseconds m_Limit;
        bool m_bPartial;
    } cases[] = {{std::chrono::nanoseconds(0), true}, {std::chrono::hours(1), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_bPartial);
        m_pHandler->SetSearchTimeLimit(c.m_Limit);
        KrdQuery query;
        Fill(query, {Text(u"mooring")});
        ASSERT_TRUE(m_pHandler->RunQuery(query));
        int lSearched = 0;
        int lTotal = 0;
        std::uint32_t lHits = m_pHandler->GetSearchCounts(&lSearched, &lTotal);
        int lPolls = 1;
        while (lSearched != lTotal) {
            lHits = m_pHandler->GetSearchCounts(&lSearched, &lTotal);
            ASSERT_LT(++lPolls, 1000) << lSearched << " of " << lTotal;
        }
        EXPECT_EQ(m_pHandler->IsSearchPartial(), c.m_bPartial);
        if (c.m_bPartial) {
            // The first step's window alone, and its hits.
            EXPECT_EQ(lPolls, 1);
            EXPECT_LT(lSearched, static_cast<int>(kManyItems));
            EXPECT_LT(lHits, 3u);
            // The hits it found are there to read.
            const std::string ids = HitIds();
            const auto lRead = ids.empty() ? 0 : std::count(ids.begin(), ids.end(), ' ') + 1;
            EXPECT_EQ(static_cast<std::uint32_t>(lRead), lHits) << ids;
        } else {
            EXPECT_GE(lTotal, static_cast<int>(kManyItems));
            EXPECT_EQ(lHits, 3u);
            EXPECT_EQ(HitIds(), "1000 2000 1500");
        }
    }
}

// A caller polls until the searched count meets the total; a search that finds nothing (a word
// no document holds, any word of a collection emptied of its documents) must end that loop as
// one with hits does.
TEST_F(VeritySearchTest, PollingASearchThatFindsNothingEnds) {
    const std::vector<wstring> words = {u"mooring", u"zzyzxnowhere", u"", u"mooring"};
    for (const wstring& word : words) {
        if (word.empty()) {
            // Every document taken out of the collection: the words after this search an
            // empty one.
            ASSERT_TRUE(m_pHandler->BeginIndexUpdate(3, 2, false));
            ASSERT_TRUE(m_pHandler->AddAllDocuments());
            ASSERT_TRUE(m_pHandler->EndIndexUpdate(true));
            continue;
        }
        KrdQuery query;
        Fill(query, {Text(word)});
        ASSERT_TRUE(m_pHandler->RunQuery(query));
        int lSearched = -1;
        int lTotal = -2;
        int lPolls = 0;
        while (lSearched != lTotal) {
            m_pHandler->GetSearchCounts(&lSearched, &lTotal);
            ASSERT_LT(++lPolls, 1000)
                << NarrowText(word) << ": searched " << lSearched << " of " << lTotal;
        }
        EXPECT_LE(lSearched, lTotal);
    }
}

TEST_F(VeritySearchTest, HighlightMarksExactlyTheHitWords) {
    struct Case {
        const char* m_pWhat;
        std::vector<Condition> m_Conditions;
        int m_lProximity;
        std::uint32_t m_lItem;
        const char16_t* m_pPage;
        bool m_bCountTitle;
        const char16_t* m_pMarked;
    };
    const Case cases[] = {
        // The page as the index read it: its marker goes, the name counts first.
        {"markers, markup and a repeated word",
         {Text(u"herons")},
         0,
         42,
         u"<!Period (date)=-03/15/0044|-03/15/0044>"
         u"<p>Herons sing in the morning. Ocelots watch the herons.</p>",
         true,
         u"<p><FONT COLOR=RED>Herons</FONT> sing in the morning. Ocelots watch the "
         u"<FONT COLOR=RED>herons</FONT>.</p>"},
        {"a phrase marks its words",
         {Text(u"hunt together")},
         1,
         40,
         u"<!keyword=Wild cats;Predators><p>Ocelots and wolves <b>hunt</b> together at "
         u"night.</p><p>Herons fly away.</p>",
         true,
         u"<p>Ocelots and wolves <b><FONT COLOR=RED>hunt</FONT></b> <FONT "
         u"COLOR=RED>together</FONT> at night.</p><p>Herons fly away.</p>"},
        {"a phrase marks only the words that form it",
         {Text(u"the herons")},
         1,
         42,
         u"<p>Herons sing in the morning. Ocelots watch the herons.</p>",
         true,
         u"<p>Herons sing in the morning. Ocelots watch <FONT COLOR=RED>the</FONT> "
         u"<FONT COLOR=RED>herons</FONT>.</p>"},
        {"a page that shows its title",
         {Text(u"wolf or ocelot")},
         0,
         41,
         u"<h1>Wolf days</h1> <p>The wolf chased an&nbsp;ocelot. Then it slept.</p>",
         false,
         u"<h1><FONT COLOR=RED>Wolf</FONT> days</h1> <p>The <FONT COLOR=RED>wolf</FONT> chased "
         u"an&nbsp;<FONT COLOR=RED>ocelot</FONT>. Then it slept.</p>"},
        {"negated words are no hits",
         {Text(u"ocelots and not wolf")},
         0,
         44,
         u"<p>Ocelots w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18 w19 w20 "
         u"w21 w22 w23 w24 w25 w26 w27 w28 w29 w30 wolves.</p>",
         true,
         u"<p><FONT COLOR=RED>Ocelots</FONT> w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 "
         u"w16 w17 w18 w19 w20 w21 w22 w23 w24 w25 w26 w27 w28 w29 w30 wolves.</p>"},
    };
    for (const Case& c : cases) {
        KrdQuery query;
        Fill(query, c.m_Conditions);
        query.SetProximityMode(c.m_lProximity);
        ASSERT_TRUE(m_pHandler->RunQuery(query)) << c.m_pWhat;
        wstring page = c.m_pPage;
        EXPECT_TRUE(m_pHandler->HighlightDocument(c.m_lItem, page, 0, c.m_bCountTitle))
            << c.m_pWhat;
        EXPECT_EQ(NarrowText(page), NarrowText(c.m_pMarked)) << c.m_pWhat;
    }

    // A title prefix search marks the page's first word.
    KrdQuery prefix;
    Fill(prefix, {Field(u"TITLE", 5, u"roman")});
    prefix.SetTitlePrefix(true);
    ASSERT_TRUE(m_pHandler->RunQuery(prefix));
    wstring page = u"<p>Herons sing.</p>";
    EXPECT_TRUE(m_pHandler->HighlightDocument(42, page, 0, true));
    EXPECT_EQ(NarrowText(page), "<p><FONT COLOR=RED>Herons</FONT> sing.</p>");
    page = u"<p>Not a hit.</p>";
    EXPECT_FALSE(m_pHandler->HighlightDocument(40, page, 0, true));

    // Nothing to mark against: a keyword query, or no search.
    KrdQuery byKeyword;
    Fill(byKeyword, {Field(u"KEYWORD", 1, u"Predators")});
    ASSERT_TRUE(m_pHandler->RunQuery(byKeyword));
    page = u"<p>Ocelots</p>";
    EXPECT_FALSE(m_pHandler->HighlightDocument(40, page, 0, true));
    m_pHandler->FreeSearch();
    EXPECT_FALSE(m_pHandler->HighlightDocument(40, page, 0, true));
    EXPECT_EQ(NarrowText(page), "<p>Ocelots</p>");
}

// The batch goes to the kit when it holds 200 keys, whatever number was announced, and the
// end of the update submits the rest.
TEST_F(VeritySearchTest, TheKeyBatchIsSubmittedWhenFull) {
    RecordingSink sink;
    KrdQryControlVerity control;
    ASSERT_TRUE(control.Open(WinPath(TempPath("QryConfig")), u"", nullptr));
    quillora::testing::MapGateway gateway;
    control.SetIndexing(&gateway, &sink);
    KrdQryHandlerVerity handler(Book(), &control);
    // The book's collection exists already (made by SetUp): update it.
    for (std::uint32_t lId = 1000; lId < 1450; ++lId) {
        gateway.m_Documents[KrdQryControlVerity::MakeDocumentKey(Book(), lId)] = {
            "title", "9", "<HTML><HEAD></HEAD><BODY>word</BODY></HTML>"};
    }
    EXPECT_FALSE(handler.AddDocumentId(1000));  // no update open
    ASSERT_TRUE(handler.BeginIndexUpdate(3, 1, false));
    for (std::uint32_t lId = 1000; lId < 1450; ++lId) {
        ASSERT_TRUE(handler.AddDocumentId(lId)) << lId;
        const std::size_t lAdded = lId - 999;
        EXPECT_EQ(sink.m_Texts.size(), lAdded - lAdded % 200) << lId;
    }
    ASSERT_TRUE(handler.EndIndexUpdate(false));
    EXPECT_EQ(sink.m_Texts.size(), 450u);
    EXPECT_FALSE(handler.AddDocumentId(2000));  // the update is over
    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(control.GetBookCollection(Book(), false, pCollection));
    EXPECT_EQ(*pCollection->DocumentCount(), BookItemKeys(Book()).size() + 450);
}

}  // namespace
