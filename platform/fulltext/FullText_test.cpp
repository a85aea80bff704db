// The full-text kit loaded from its shared library, writing real Xapian databases in temporary
// folders; xapian-delve and xapian-metadata read them back.
#include "platform/fulltext/FullText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/File.h"
#include "platform/fulltext/FullTextTestSupport.h"
#include "platform/fulltext/IndexTerms.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::fulltext;
using plat::Result;
using plat::Status;
using quillora::testing::Delve;
using quillora::testing::DelveDocumentCount;
using quillora::testing::DelveTerms;
using quillora::testing::FileTest;
using quillora::testing::MapGateway;
using quillora::testing::ReadFileBytes;
using quillora::testing::RecordingSink;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

bool Contains(const std::vector<std::string>& in_Lines, const std::string& in_Line) {
    return std::find(in_Lines.begin(), in_Lines.end(), in_Line) != in_Lines.end();
}

// Sessions and collections get the addresses of m_Gateway and m_Sink. They are locals of the test
// body, so they go before these members do.
class FullTextTest : public FileTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests use m_pKit unchecked.
    // Only the english locale folder is made; a test of another language makes its own.
    void SetUp() override {
        Result<Kit*> kit = LoadKit();
        ASSERT_TRUE(kit) << kit.Message();
        m_pKit = *kit;
        fs::create_directories(TempPath("Verity") / "english");
    }

    // ASSERT macros cannot stand in a function that returns a value, so a failure is recorded and
    // null comes back; the caller has to check the pointer.
    std::unique_ptr<Session> OpenSession(int in_lLanguage, const std::string& in_Locale) {
        Result<std::unique_ptr<Session>> session = m_pKit->OpenSession(
            {in_lLanguage, TempPath("Verity") / in_Locale, &m_Gateway, &m_Sink});
        EXPECT_TRUE(session) << session.Message();
        return session ? std::move(session).Value() : nullptr;
    }

    // Passes the gateway's address as the collection's context and no style folder, so the default
    // zone file is used. Null after a recorded failure.
    std::unique_ptr<Collection> Create(Session& io_Session, const fs::path& in_Folder) {
        Result<std::unique_ptr<Collection>> collection =
            io_Session.OpenCollection({&m_Gateway, in_Folder, {}, true});
        EXPECT_TRUE(collection) << collection.Message();
        return collection ? std::move(collection).Value() : nullptr;
    }

    Kit* m_pKit = nullptr;
    MapGateway m_Gateway;
    RecordingSink m_Sink;
};

TEST_F(FullTextTest, SessionsNeedALanguageAndItsLocaleFolder) {
    // No folder is made for french, which its row below depends on.
    for (const char* pLocale : {"portug", "polish"}) {
        fs::create_directories(TempPath("Verity") / pLocale);
    }
    struct Case {
        int m_lLanguage;
        const char* m_pLocale;
        plat::ErrorCode m_Code;
        const char* m_pStemmer;
    };
    // Language 14 opens with an empty stemmer name, so lacking a stemmer is no error. The rows for
    // -1 and 17 name a folder that exists, so their InvalidName can come only from the number.
    const Case cases[] = {
        {0, "english", plat::ErrorCode::None, "english"},
        {2, "english", plat::ErrorCode::None, "english"},
        {6, "portug", plat::ErrorCode::None, "portuguese"},
        {14, "polish", plat::ErrorCode::None, ""},
        {3, "french", plat::ErrorCode::NotFound, ""},
        {-1, "english", plat::ErrorCode::InvalidName, ""},
        {17, "english", plat::ErrorCode::InvalidName, ""},
    };
    for (const Case& c : cases) {
        Result<std::unique_ptr<Session>> session =
            m_pKit->OpenSession({c.m_lLanguage, TempPath("Verity") / c.m_pLocale, &m_Gateway});
        EXPECT_EQ(session.Code(), c.m_Code) << c.m_lLanguage;
        if (session) {
            EXPECT_EQ((*session)->Language(), c.m_lLanguage);
            EXPECT_EQ((*session)->StemmerName(), c.m_pStemmer);
        } else {
            // A refusal has to contain the language number, such as 3 for the missing french
            // folder.
            EXPECT_NE(session.Message().find(std::to_string(c.m_lLanguage)), std::string::npos)
                << session.Message();
        }
    }
}

TEST_F(FullTextTest, CreateNeedsANewFolderAndOpenAnExistingDatabase) {
    std::unique_ptr<Session> pSession = OpenSession(2, "english");
    ASSERT_NE(pSession, nullptr);
    fs::create_directories(TempPath("plain"));
    fs::create_directories(TempPath("Styles"));
    // The name is in capitals while the copy is expected as Style.zon, so on a case-sensitive file
    // system the lookup has to ignore case.
    WriteFileBytes(TempPath("Styles") / "STYLE.ZON", "zones:\r\n{\r\n  allmedia\r\n}\r\n");
    ASSERT_NE(Create(*pSession, TempPath("made")), nullptr);

    struct Case {
        const char* m_pFolder;
        bool m_bCreate;
        plat::ErrorCode m_Code;
    };
    // The order matters: the refused creation of made comes before the row that opens it, which
    // shows that the refusal left the database usable.
    const Case cases[] = {
        {"made", true, plat::ErrorCode::Exists},
        {"plain", true, plat::ErrorCode::Exists},
        {"missing", false, plat::ErrorCode::NotFound},
        {"plain", false, plat::ErrorCode::Corrupt},  // a folder without a database
        {"made", false, plat::ErrorCode::None},
        {"styled", true, plat::ErrorCode::None},
    };
    for (const Case& c : cases) {
        // Rows that open also pass the style folder; made must still have the default zone file
        // afterwards, so opening must not replace it.
        Result<std::unique_ptr<Collection>> collection = pSession->OpenCollection(
            {nullptr, TempPath(c.m_pFolder), TempPath("Styles"), c.m_bCreate});
        EXPECT_EQ(collection.Code(), c.m_Code) << c.m_pFolder << " " << collection.Message();
        if (collection) {
            EXPECT_EQ(*(*collection)->DocumentCount(), 0u);
            EXPECT_EQ((*collection)->Folder(), TempPath(c.m_pFolder));
        }
    }
    // A failed open must not leave a folder behind, or a later creation there would be refused as
    // existing.
    EXPECT_FALSE(fs::exists(TempPath("missing")));
    // The zone file: the default one without a style folder, else the style folder's.
    EXPECT_EQ(ReadFileBytes(TempPath("made") / "Style" / "Style.zon"), kDefaultZoneFile);
    EXPECT_EQ(ReadFileBytes(TempPath("styled") / "Style" / "Style.zon"),
              "zones:\r\n{\r\n  allmedia\r\n}\r\n");
    EXPECT_EQ(DelveDocumentCount(TempPath("styled")), 0);
}

TEST_F(FullTextTest, AddReplaceAndDeleteByKeyKeepTheDatabaseInStep) {
    std::unique_ptr<Session> pSession = OpenSession(2, "english");
    ASSERT_NE(pSession, nullptr);
    std::unique_ptr<Collection> pCollection = Create(*pSession, TempPath("query"));
    ASSERT_NE(pCollection, nullptr);
    const fs::path db = TempPath("query");
    m_Gateway.m_Documents["0000000001 7"] = {"Apple", "6", "<HTML><BODY>red apples</BODY>"};
    m_Gateway.m_Documents["0000000002 7"] = {"Pear", "6", "<HTML><BODY>green pears</BODY>"};
    const std::vector<std::string> both = {"0000000001 7", "0000000002 7"};

    ASSERT_TRUE(pCollection->Submit(both, SubmitKind::kIndex));
    EXPECT_EQ(*pCollection->DocumentCount(), 2u);
    EXPECT_EQ(DelveDocumentCount(db), 0);  // not committed yet
    ASSERT_TRUE(pCollection->Commit());
    EXPECT_EQ(DelveDocumentCount(db), 2);
    EXPECT_TRUE(Contains(DelveTerms(db, 1), "apples"));
    // Xapian marks stems with a leading Z; English stemming cuts apples to appl. The unstemmed
    // word is kept beside it.
    EXPECT_TRUE(Contains(DelveTerms(db, 1), "Zappl"));

    // Adding a key again replaces its document: still two, the old words gone.
    m_Gateway.m_Documents["0000000001 7"].m_Text = "<BODY>yellow bananas</BODY>";
    ASSERT_TRUE(pCollection->Submit({both.data(), 1}, SubmitKind::kIndex));
    ASSERT_TRUE(pCollection->Commit());
    EXPECT_EQ(DelveDocumentCount(db), 2);
    EXPECT_EQ(Delve(db, {"-1", "-t", "apples"}).size(), 1u);  // the heading only: no posting
    // Two lines are the heading and one posting: the key term, Q and the key, belongs to exactly
    // one document after the replacement.
    EXPECT_EQ(Delve(db, {"-1", "-t", "Q0000000001 7"}).size(), 2u);
    EXPECT_EQ(Delve(db, {"-1", "-t", "bananas"}).size(), 2u);

    // Deleting by key; a key without a document is passed over.
    ASSERT_TRUE(pCollection->Submit(std::vector<std::string>{"0000000002 7", "0000000009 7"},
                                    SubmitKind::kDelete));
    ASSERT_TRUE(pCollection->Commit());
    EXPECT_EQ(DelveDocumentCount(db), 1);
    EXPECT_EQ(Delve(db, {"-1", "-t", "pears"}).size(), 1u);
    EXPECT_EQ(Delve(db, {"-1", "-t", "Q0000000002 7"}).size(), 1u);

    // One status text per document, of the form the gateway's status reader counts.
    ASSERT_EQ(m_Sink.m_Texts.size(), 5u);
    // Five texts so far: two for the first submission, one for the replacement and two for the
    // deletions, the unknown key included.
    for (const std::string& text : m_Sink.m_Texts) {
        EXPECT_TRUE(quillora::testing::HasDocumentStatusForm(text)) << text;
    }
    // Index 2 is the replacement. The count after "Document" starts again with each submission, so
    // it reads 1 here and not 3.
    EXPECT_EQ(m_Sink.m_Texts[2], "Document 1 (1) indexed 0000000001 7");
    // The unknown key still takes its place, 2, with 0 in the brackets, so a progress count
    // reaches the number of keys submitted.
    EXPECT_EQ(m_Sink.m_Texts[4], "Document 2 (0) deleted 0000000009 7");

    // A document the gateway cannot give stops the submission with its failure.
    const Status failed =
        pCollection->Submit(std::vector<std::string>{"0000000005 7"}, SubmitKind::kIndex);
    EXPECT_EQ(failed.Code(), plat::ErrorCode::NotFound);
    EXPECT_NE(failed.Message().find("0000000005 7"), std::string::npos);
}

// The engine writes its files itself, not through the file layer: the test hook's full disk
// reaches them where a collection is made and where it is committed, and each failure names
// the collection and the cause. With room again, the documents are committed.
TEST_F(FullTextTest, AFullDiskFailsTheEnginesOwnWritesNamingTheCollection) {
    std::unique_ptr<Session> pSession = OpenSession(2, "english");
    ASSERT_NE(pSession, nullptr);
    const auto expectFull = [](const Status& in_Failed, const fs::path& in_Folder) {
        EXPECT_EQ(in_Failed.Code(), plat::ErrorCode::DiskFull) << in_Failed.Message();
        EXPECT_NE(in_Failed.Message().find(in_Folder.string()), std::string::npos)
            << in_Failed.Message();
        EXPECT_NE(in_Failed.Message().find("No space left on device"), std::string::npos)
            << in_Failed.Message();
    };
    // Room for the zone file, none for the engine's files.
    plat::fs::File::FailWritesAfterForTesting(static_cast<std::int64_t>(kDefaultZoneFile.size()));
    Result<std::unique_ptr<Collection>> made =
        pSession->OpenCollection({&m_Gateway, TempPath("made"), {}, true});
    // The limit is set on the class, not on a file object, so it would outlast this test. It is
    // lifted before the assertion, which may leave the function.
    plat::fs::File::FailWritesAfterForTesting(-1);
    ASSERT_FALSE(made);
    expectFull(made.GetStatus(), TempPath("made"));

    std::unique_ptr<Collection> pCollection = Create(*pSession, TempPath("query"));
    ASSERT_NE(pCollection, nullptr);
    m_Gateway.m_Documents["0000000001 7"] = {"Apple", "6", "<HTML><BODY>red apples</BODY>"};
    const std::vector<std::string> keys = {"0000000001 7"};
    ASSERT_TRUE(pCollection->Submit(keys, SubmitKind::kIndex));
    // Set after Submit, which has to succeed: the failure belongs to Commit. The status is kept
    // and checked once the limit is lifted.
    plat::fs::File::FailWritesAfterForTesting(0);
    const Status committed = pCollection->Commit();
    plat::fs::File::FailWritesAfterForTesting(-1);
    expectFull(committed, TempPath("query"));

    // The same key goes in again after the failed commit. Since a key has one document, the count
    // must be 1 whether or not the first submission left anything pending.
    ASSERT_TRUE(pCollection->Submit(keys, SubmitKind::kIndex));
    ASSERT_TRUE(pCollection->Commit());
    EXPECT_EQ(DelveDocumentCount(TempPath("query")), 1);
}

TEST_F(FullTextTest, AnIndexedSetReadsBackWithItsValuesZonesAndPositions) {
    std::unique_ptr<Session> pSession = OpenSession(2, "english");
    ASSERT_NE(pSession, nullptr);
    const fs::path db = TempPath("query");
    {
        // The zone file is overwritten while this collection is open; the set is indexed through
        // one opened afterwards, which therefore reads the new file.
        std::unique_ptr<Collection> pCollection = Create(*pSession, db);
        ASSERT_NE(pCollection, nullptr);
        // The zone file declares the highlight element a zone of the body.
        WriteFileBytes(db / "Style" / "Style.zon",
                       "zones:\r\n{\r\n  allmedia\r\n\telement: high\r\n}\r\n");
    }
    // Xapian's disk databases take terms of up to 245 bytes. Both strings exceed that but are
    // treated differently: the word gets no term, the value gets one made by ValueTerm.
    const std::string longWord(300, 'w');
    const std::string longValue(400, 'v');
    // Covers the forms a zone can take: marked values, which become whole lower-case terms; plain
    // text, which becomes words and stems; a date; and a name with a blank, which yields no terms.
    m_Gateway.m_Documents["0000000003 7"] = {
        "Caf\xE9 Noir", "6",
        "<HTML><HEAD><keyword>XXXCaf\xE9XXX;XXXParis NordXXX;XXX" + longValue +
            "XXX</keyword><MEDIA>XXX6XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA>"
            "<birthStart>2147485647M03D15</birthStart><bad zone>XXXxXXX</bad zone>"
            "<ST>Black Coffee</ST></HEAD><BODY>Strong coffee. Served <high>hot</high> " +
            longWord + " daily</BODY></HTML>"};
    m_Gateway.m_Documents["0000000004 7"] = {
        "Tea", "9",
        "<HTML><HEAD><birthStart>2147485000M01D02</birthStart><deathEnd>2147485001M01D02"
        "</deathEnd><ST>Tea</ST></HEAD><BODY>Green</BODY></HTML>"};
    // The keyword start tag alone has nine bytes, more than one read gives, so tags and markers
    // are recognised only if the pieces are joined before parsing.
    m_Gateway.m_lChunkLimit = 7;  // the text arrives in many pieces
    {
        Result<std::unique_ptr<Collection>> reopened =
            pSession->OpenCollection({&m_Gateway, db, {}, false});
        ASSERT_TRUE(reopened) << reopened.Message();
        ASSERT_TRUE((*reopened)->Submit(std::vector<std::string>{"0000000003 7", "0000000004 7"},
                                        SubmitKind::kIndex));
        EXPECT_EQ((*reopened)->Context(), &m_Gateway);
        // Committed when the collection goes.
    }
    EXPECT_EQ(m_Gateway.m_Contexts, std::vector<void*>(4, &m_Gateway));
    EXPECT_EQ(DelveDocumentCount(db), 2);

    const std::vector<std::string> terms = DelveTerms(db, 1);
    // A zone's term is X, its name in capitals, a colon and the value. The date gives two: the
    // whole of it, and M03D15 without the year, which matches that day in any year. The word hot
    // is indexed both for the body and for the zone HIGH.
    for (const std::string& term :
         {std::string("Q0000000003 7"), std::string("XKEYWORD:caf\xC3\xA9"),
          std::string("XKEYWORD:paris nord"), std::string("XMEDIA:6"),
          std::string("XALLMEDIA:true"), std::string("XBIRTHSTART:2147485647M03D15"),
          std::string("XBIRTHSTART:M03D15"), std::string("XST:black"), std::string("XST:coffee"),
          std::string("ZXST:coffe"), std::string("strong"), std::string("hot"),
          std::string("XHIGH:hot"), std::string("daily")}) {
        EXPECT_TRUE(Contains(terms, term)) << term;
    }
    EXPECT_FALSE(Contains(terms, "XBAD ZONE:x"));
    EXPECT_FALSE(Contains(terms, "XXX6XXX"));
    for (const std::string& term : terms) {
        EXPECT_LE(term.size(), kMaxTermBytes) << term;
        EXPECT_EQ(term.find(longWord), std::string::npos);
    }
    EXPECT_TRUE(Contains(terms, ValueTerm("keyword", longValue)));
    // Positions: the body counted on its own, the sentence end one break, the long word
    // skipped with its place kept; zone words counted in their zone.
    EXPECT_EQ(Delve(db, {"-1", "-t", "strong", "-r", "1"}).back(), "1");
    // Counted through: strong 1, coffee 2, the sentence break 3, served 4, hot 5, the long word 6,
    // daily 7. Without the break served would be 3; without the kept place daily would be 6.
    EXPECT_EQ(Delve(db, {"-1", "-t", "served", "-r", "1"}).back(), "4");
    EXPECT_EQ(Delve(db, {"-1", "-t", "daily", "-r", "1"}).back(), "7");
    EXPECT_EQ(Delve(db, {"-1", "-t", "XST:coffee", "-r", "1"}).back(), "2");

    // Values: TITLE and MEDIA as UTF-8, their sort keys (the title in code page 1252, the
    // media type as ten digits), date zones in the slots that the metadata records.
    EXPECT_EQ(Delve(db, {"-V0"}).back(), "Value 0 for each document: 1:Caf\xC3\xA9 Noir 2:Tea");
    EXPECT_EQ(Delve(db, {"-V1"}).back(), "Value 1 for each document: 1:6 2:9");
    // xapian-delve prints the lone byte E9 as an escape because it is not valid UTF-8; slot 0 has
    // the same letter as the bytes C3 A9.
    EXPECT_EQ(Delve(db, {"-V2"}).back(), "Value 2 for each document: 1:Caf\\xe9 Noir 2:Tea");
    // Padding makes text order agree with number order: 0000000009 sorts before 0000000010,
    // whereas 9 would sort after 10.
    EXPECT_EQ(Delve(db, {"-V3"}).back(), "Value 3 for each document: 1:0000000006 2:0000000009");
    // Slots 0 to 3 belong to the fixed fields, so the first date zone met, BIRTHSTART, gets 4 and
    // DEATHEND gets 5.
    EXPECT_EQ(Delve(db, {"-V4"}).back(),
              "Value 4 for each document: 1:2147485647M03D15 2:2147485000M01D02");
    EXPECT_EQ(Delve(db, {"-V5"}).back(), "Value 5 for each document: 2:2147485001M01D02");
    EXPECT_TRUE(Contains(Delve(db, {"-d", "-r", "2"}), "0000000004 7"));  // the data: its key
    const auto metadata = RunCommand({"xapian-metadata", "list", db.string()});
    EXPECT_EQ(metadata.m_Output, "format-version\nzone-slot:BIRTHSTART\nzone-slot:DEATHEND\n");
    EXPECT_EQ(RunCommand({"xapian-metadata", "get", db.string(), "zone-slot:DEATHEND"}).m_Output,
              "5\n");

    // The document calls: number by key, key by number, short fields by number.
    Result<std::unique_ptr<Collection>> reader = pSession->OpenCollection({nullptr, db, {}, false});
    ASSERT_TRUE(reader);
    Collection& collection = **reader;
    ASSERT_EQ(collection.FindDocument("0000000004 7").Code(), plat::ErrorCode::None);
    EXPECT_EQ(*collection.FindDocument("0000000004 7"), 2u);
    EXPECT_EQ(collection.FindDocument("0000000009 7").Code(), plat::ErrorCode::NotFound);
    EXPECT_EQ(*collection.DocumentKey(1), "0000000003 7");
    EXPECT_EQ(collection.DocumentKey(9).Code(), plat::ErrorCode::NotFound);
    // The title comes back in code page 1252, as the gateway gave it, not in the UTF-8 of slot 0.
    EXPECT_EQ(*collection.FieldValue(1, "TITLE"), "Caf\xE9 Noir");
    EXPECT_EQ(*collection.FieldValue(2, "MEDIA"), "9");
    EXPECT_EQ(collection.FieldValue(1, "TEXT").Code(), plat::ErrorCode::NotFound);
    EXPECT_EQ(collection.FieldValue(9, "TITLE").Code(), plat::ErrorCode::NotFound);

    // A later document of a known date zone keeps its slot after the collection is reopened.
    m_Gateway.m_Documents["0000000005 7"] = {"Milk", "9",
                                             "<HEAD><DeathEnd>2147485002M05D06</DeathEnd></HEAD>"};
    // The slot has to come from the stored record, not from counting zones since opening: DeathEnd
    // is the first date zone met here and would get 4. Its letter case also differs from before,
    // so the name must be matched without case.
    Result<std::unique_ptr<Collection>> again = pSession->OpenCollection({nullptr, db, {}, false});
    ASSERT_TRUE(again);
    ASSERT_TRUE((*again)->Submit(std::vector<std::string>{"0000000005 7"}, SubmitKind::kIndex));
    ASSERT_TRUE((*again)->Commit());
    EXPECT_EQ(Delve(db, {"-V5"}).back(),
              "Value 5 for each document: 2:2147485001M01D02 3:2147485002M05D06");
}

// A collection records its format. One without the record (written by an earlier build) or
// with an older or unreadable one is indexed again from the gateway when it is opened; without a
// gateway it is refused, as is one of a newer format, and either is left as it was.
TEST_F(FullTextTest, ACollectionOfAnotherFormatIsRebuiltOrRefused) {
    std::unique_ptr<Session> pSession = OpenSession(2, "english");
    ASSERT_NE(pSession, nullptr);
    const fs::path db = TempPath("query");
    {
        std::unique_ptr<Collection> pCollection = Create(*pSession, db);
        ASSERT_NE(pCollection, nullptr);
        m_Gateway.m_Documents["0000000001 7"] = {"Apple", "6", "<BODY>red apples</BODY>"};
        m_Gateway.m_Documents["0000000002 7"] = {"Pear", "6", "<BODY>green pears</BODY>"};
        ASSERT_TRUE(pCollection->Submit(std::vector<std::string>{"0000000001 7", "0000000002 7"},
                                        SubmitKind::kIndex));
        ASSERT_TRUE(pCollection->Commit());
    }
    // Reads the record from disk afresh at each call. The tool ends its output with a newline, so
    // a removed record reads as a lone newline.
    auto format = [&] {
        return RunCommand({"xapian-metadata", "get", db.string(), "format-version"}).m_Output;
    };
    EXPECT_EQ(format(), "1\n");
    // The documents' texts change: a rebuild shows in the terms.
    m_Gateway.m_Documents["0000000001 7"].m_Text = "<BODY>yellow bananas</BODY>";
    m_Gateway.m_Documents["0000000002 7"].m_Text = "<BODY>ripe plums</BODY>";

    struct Case {
        const char* m_pStored;  // "" removes the record
        bool m_bGateway;
        plat::ErrorCode m_Code;
    };
    // The refused rows come first, while document 1 still has apples from the first indexing; the
    // rows that rebuild put apples back at their end.
    const Case cases[] = {
        {"2", true, plat::ErrorCode::Unsupported},  // newer: left alone
        {"", false, plat::ErrorCode::Corrupt},      // no gateway to rebuild from
        {"", true, plat::ErrorCode::None},          // written before the record existed
        {"0", true, plat::ErrorCode::None},        {"x1", true, plat::ErrorCode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_pStored) + (c.m_bGateway ? " gateway" : ""));
        // The tool needs the database's write lock, so the collections of earlier steps must have
        // committed or gone by now.
        ASSERT_EQ(RunCommand({"xapian-metadata", "set", db.string(), "format-version", c.m_pStored})
                      .m_lExitCode,
                  0);
        // The gateway now differs from the database, bananas against apples, so the terms show
        // whether a row rebuilt it.
        m_Gateway.m_Documents["0000000001 7"].m_Text = "<BODY>yellow bananas</BODY>";
        m_Sink.m_Texts.clear();
        Result<std::unique_ptr<Session>> bare =
            m_pKit->OpenSession({2, TempPath("Verity") / "english", nullptr, nullptr});
        ASSERT_TRUE(bare) << bare.Message();
        Session& session = c.m_bGateway ? *pSession : **bare;
        Result<std::unique_ptr<Collection>> opened =
            session.OpenCollection({nullptr, db, {}, false});
        EXPECT_EQ(opened.Code(), c.m_Code) << opened.Message();
        if (c.m_Code == plat::ErrorCode::None) {
            EXPECT_EQ(format(), "1\n");
            EXPECT_EQ(DelveDocumentCount(db), 2);
            EXPECT_EQ(*(*opened)->FindDocument("0000000001 7"), 1u);
            EXPECT_TRUE(Contains(DelveTerms(db, 1), "bananas"));
            EXPECT_FALSE(Contains(DelveTerms(db, 1), "apples"));
            EXPECT_TRUE(Contains(DelveTerms(db, 2), "plums"));
            // Old terms are set back for the next case.
            m_Gateway.m_Documents["0000000001 7"].m_Text = "<BODY>red apples</BODY>";
            // Writes apples to the database, not just to the gateway; otherwise the next rebuild
            // would find bananas already there and prove nothing.
            ASSERT_TRUE(
                (*opened)->Submit(std::vector<std::string>{"0000000001 7"}, SubmitKind::kIndex));
            ASSERT_TRUE((*opened)->Commit());
        } else {
            EXPECT_NE(opened.Message().find(db.string()), std::string::npos) << opened.Message();
            EXPECT_EQ(format(), std::string(c.m_pStored) + "\n");
            EXPECT_TRUE(Contains(DelveTerms(db, 1), "apples"));
        }
    }

    // A document the gateway no longer gives: the rebuild is refused and nothing changes.
    ASSERT_EQ(RunCommand({"xapian-metadata", "set", db.string(), "format-version", ""}).m_lExitCode,
              0);
    // Document 1 can still be served, so a rebuild could fail halfway; apples and the count of 2
    // afterwards show that no partial result was written.
    m_Gateway.m_Documents.erase("0000000002 7");
    Result<std::unique_ptr<Collection>> refused =
        pSession->OpenCollection({nullptr, db, {}, false});
    // The caller gets Corrupt, not the gateway's NotFound; the message names the key.
    EXPECT_EQ(refused.Code(), plat::ErrorCode::Corrupt);
    EXPECT_NE(refused.Message().find("0000000002 7"), std::string::npos) << refused.Message();
    EXPECT_EQ(format(), "\n");
    EXPECT_TRUE(Contains(DelveTerms(db, 1), "apples"));
    EXPECT_EQ(DelveDocumentCount(db), 2);
}

TEST_F(FullTextTest, ALockedCollectionIsReportedInUse) {
    std::unique_ptr<Session> pSession = OpenSession(2, "english");
    ASSERT_NE(pSession, nullptr);
    std::unique_ptr<Collection> pFirst = Create(*pSession, TempPath("query"));
    ASSERT_NE(pFirst, nullptr);
    // Opening takes no write lock, so two collections can be open on one folder.
    Result<std::unique_ptr<Collection>> second =
        pSession->OpenCollection({nullptr, TempPath("query"), {}, false});
    ASSERT_TRUE(second);
    m_Gateway.m_Documents["k"] = {"T", "1", "word"};
    ASSERT_TRUE(pFirst->Submit(std::vector<std::string>{"k"}, SubmitKind::kIndex));
    // pFirst has held the writer since its Submit. The answer must be a status and not a wait,
    // which would never end, as both collections are used from this one thread.
    const Status busy = (*second)->Submit(std::vector<std::string>{"k"}, SubmitKind::kIndex);
    EXPECT_EQ(busy.Code(), plat::ErrorCode::InUse) << busy.Message();
    ASSERT_TRUE(pFirst->Commit());  // the writer lets go at the end of the update
    EXPECT_TRUE((*second)->Submit(std::vector<std::string>{"k"}, SubmitKind::kIndex));
    EXPECT_TRUE((*second)->Maintain());
    // Both submissions used the key k, so the second replaced the first, and pFirst must not count
    // two.
    EXPECT_EQ(*pFirst->DocumentCount(), 1u);
}

}  // namespace
