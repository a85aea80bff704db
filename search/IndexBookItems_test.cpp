// Indexing the items of a book: the index documents that the gateway hands the full-text kit
// for the items of the media fixture book (with items of markers, dates, articles and media),
// the TEXT stream in chunks, and whole books indexed through the control into real Xapian
// databases, read back with xapian-delve.
#include "search/IndexBookItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "library/KrdBriefCase.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "platform/fulltext/FullTextTestSupport.h"
#include "search/IndexDocumentReader.h"
#include "search/IndexFixtureItems.h"
#include "search/KrdIndexGateway.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdCompiler.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::AppendIndexFixtureItems;
using quillora::testing::Delve;
using quillora::testing::DelveDocumentCount;
using quillora::testing::DelveTerms;
using quillora::testing::IndexFixtureItems;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::WinPath;

// A compiler that counts the indexed documents reported to it.
class CountingCompiler : public KrdCompiler {
public:
    // Removals step it as well as indexings, so the count can exceed the number of documents in
    // the database.
    void StepProgress() override { ++m_lSteps; }
    int m_lSteps = 0;
};

// The media fixture book with the index fixture's items appended, and a control of its own opened
// on a bare configuration folder in the temporary path. Tests index through m_Control, then
// compare the database on disk with what Field reads straight from the book.
class IndexBookTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so its failure must be
        // noticed here before the library is used.
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(AppendIndexFixtureItems(m_Library, error)) << error;
        KrdQryControlVerity::ResetForTest();
        fs::create_directories(TempPath("QryConfig") / "Verity" / "english");
        ASSERT_TRUE(m_Control.Open(WinPath(TempPath("QryConfig")), u"", &m_Compiler));
    }
    // The control class is reset first and the base class tears down last, the reverse of the
    // order in SetUp.
    void TearDown() override {
        KrdQryControlVerity::ResetForTest();
        MediaFixtureBookTest::TearDown();
    }

    std::string Key(std::uint32_t in_lID) {
        return KrdQryControlVerity::MakeDocumentKey(Book(), in_lID);
    }
    // Reads the item anew through a reader of its own, past the database, which makes it the
    // expected value in comparisons. The result is a separate string because the reader ends with
    // the call.
    std::string Field(std::uint32_t in_lID, std::string_view in_Field) {
        IndexDocumentReader reader(Book(), in_lID);
        return reader.Select(in_Field).Value();
    }
    // The book's collection folder on the host.
    fs::path CollectionFolder() { return BookFolder() / "query"; }

    // Declared before m_Control, which is given its address in Open: members are destroyed in
    // reverse order, so the compiler outlives the control.
    CountingCompiler m_Compiler;
    KrdQryControlVerity m_Control;
};

// The document keys of the fixture's items that are documents: every item but those placed
// inside another item's page (placements 4 and 5: items 6, 9, 30 and 31).
std::vector<std::uint32_t> DocumentItems() {
    // Ids 1 to 31 less those four leave 27. The order matters too, since the next test compares
    // the keys with BookItemKeys as a whole vector, and the fixture's tree table holds these items
    // by ascending id.
    return {1,  2,  3,  4,  5,  7,  8,  10, 11, 12, 13, 14, 15, 16,
            17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
}

TEST_F(IndexBookTest, AWholeBookBecomesOneDocumentPerItemWithItsKeyTitleMediaAndZones) {
    std::vector<std::string> keys;
    for (const std::uint32_t lID : DocumentItems()) {
        keys.push_back(Key(lID));
    }
    EXPECT_EQ(BookItemKeys(Book()), keys);

    ASSERT_TRUE(IndexBookItems(m_Control, Book())) << m_Control.GetLastFailure().Message();
    EXPECT_EQ(DelveDocumentCount(CollectionFolder()), static_cast<long>(keys.size()));
    // A first indexing reports each of the 27 documents once.
    EXPECT_EQ(m_Compiler.m_lSteps, static_cast<int>(keys.size()));

    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(Book(), false, pCollection));
    std::map<std::uint32_t, std::vector<std::string>> terms;
    for (const std::uint32_t lID : DocumentItems()) {
        plat::Result<std::uint32_t> document = pCollection->FindDocument(Key(lID));
        ASSERT_TRUE(document) << lID;
        // The terms are read from the files on disk by xapian-delve rather than through the
        // collection, so they show what was committed. They are kept by item for the table of
        // cases below.
        terms[lID] = DelveTerms(CollectionFolder(), *document);
        const std::vector<std::string>& own = terms[lID];
        // binary_search needs the terms in ascending order, as DelveTerms is expected to give
        // them. For item 27 the two terms are Q followed by its key, and XMEDIA:101.
        EXPECT_TRUE(std::binary_search(own.begin(), own.end(), "Q" + Key(lID))) << lID;
        EXPECT_TRUE(std::binary_search(own.begin(), own.end(), "XMEDIA:" + Field(lID, "MEDIA")))
            << lID;
        // The values read back by an independent reader: TITLE in slot 0, MEDIA in slot 1.
        std::string values;
        // Only the output line starting with "Values for" is kept. For item 20 it must contain "
        // 0:keyword article - the librarians handbook 1:4", which fixes both the slot numbers and
        // their values.
        for (const std::string& line :
             Delve(CollectionFolder(), {"-V", "-r", std::to_string(*document)})) {
            values += line.rfind("Values for", 0) == 0 ? line : "";
        }
        EXPECT_NE(values.find(" 0:" + Field(lID, "TITLE") + " 1:" + Field(lID, "MEDIA")),
                  std::string::npos)
            << values;
    }
    // Both sides of the comparisons above depend on the same reader, so a wrong field could agree
    // with itself; these literals pin it. The title is in lower case and goes on after the item's
    // own "Keyword article".
    EXPECT_EQ(Field(20, "TITLE"), "keyword article - the librarians handbook");
    EXPECT_EQ(Field(27, "MEDIA"), "101");

    struct Case {
        std::uint32_t m_lID;
        // A date gives two terms, one with the year and one with month and day only, such as
        // M07D04. The year is offset by 2147483647: 44 before the common era becomes 2147483603,
        // and by the same sum 2147485423 is 1776. The years here all have ten digits, so their
        // terms sort by date as text.
        const char* m_pTerm;
        // False cases name terms that a looser parse would produce, such as the subject behind
        // item 26's comment.
        bool m_bPresent;
    };
    // A zone's term is X, the zone's name in capitals, a colon and the value in lower case. Each
    // entry of a list is one whole term, so item 20 has "café society" but not "café" alone. The
    // term is in UTF-8, while the index document holds the é as the single byte E9.
    const Case cases[] = {
        {20, "XKEYWORD:caf\xC3\xA9 society", true},  // accent kept, the reference's ";" kept
        {20, "XKEYWORD:rare books", true},
        {20, "XKEYWORD:caf\xC3\xA9", false},
        {20, "XKEYWORD:cafe society", false},  // an accent is a letter of its own
        {21, "XPUBLICATIONSTART:2147485423M07D04", true},
        {21, "XPUBLICATIONSTART:M07D04", true},
        {21, "XPUBLICATIONEND:2147485446M12D31", true},
        {22, "XPUBLICATIONSTART:2147485423M07D04", false},  // no range, no zone
        {23, "XERASTART:2147483603M03D15", true},           // 44 before the common era
        {24, "XAUTHOR:ada", true},
        {24, "XSUBJECT:hidden", false},  // after the "embedded" marker
        {24, "hidden", false},           // left in the body, as markup
        {25, "XSUBJECT:maps", true},
        {25, "XREGION:south", true},
        {26, "XSUBJECT:lost", false},  // behind a comment
        {27, "XPHOTOGRAPHER:lee", true},
        {27, "XALLMEDIA:true", true},
        {28, "XALLMEDIA:true", false},  // media type 9 is no article type
        {28, "XSUBJECT:kept", false},   // behind a name that is no zone name
        {29, "XISSUEEND:2147485650M01D02", true},
        {29, "XISSUESTART:M01D01", false},  // month 13 is no date
        {1, "XST:handbook", true},
    };
    for (const Case& c : cases) {
        // A case may only use an id from DocumentItems: for another id the map would make an empty
        // list, and a case expecting absence would pass without testing anything.
        const std::vector<std::string>& own = terms[c.m_lID];
        EXPECT_EQ(std::binary_search(own.begin(), own.end(), c.m_pTerm), c.m_bPresent)
            << c.m_lID << " " << c.m_pTerm;
    }
}

// Compares whole index documents byte for byte. Each has a head of zones, MEDIA, ALLMEDIA where it
// applies, and ST, then a body that opens with the title. Marker values stand between XXX marks
// with ";" between entries, while dates stand bare.
TEST_F(IndexBookTest, IndexDocumentsOfTheItemsMatchTheirGoldenTexts) {
    struct Case {
        std::uint32_t m_lID;
        const char* m_pText;
    };
    // Markers that became zones are gone from the body, as in item 25; those behind a stop stay
    // there as text, as in items 24, 26 and 28. Item 29 keeps its end date although its start date
    // is dropped. Item 30 is placed in another item's page and has no key in BookItemKeys, yet the
    // reader still gives its text.
    const Case cases[] = {
        {20,
         "<HTML><HEAD><keyword>XXXCaf\xE9 societyXXX;XXXRare booksXXX</keyword>"
         "<MEDIA>XXX4XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Keyword article</ST></HEAD>"
         "<BODY>Keyword article <p>Keyword body</p></BODY></HTML>"},
        {21,
         "<HTML><HEAD><publicationStart>2147485423M07D04</publicationStart>"
         "<publicationEnd>2147485446M12D31</publicationEnd><MEDIA>XXX4XXX</MEDIA>"
         "<ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Dated article</ST></HEAD>"
         "<BODY>Dated article <p>Dated body</p></BODY></HTML>"},
        {22,
         "<HTML><HEAD><MEDIA>XXX4XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Open range</ST>"
         "</HEAD><BODY>Open range <p>Open body</p></BODY></HTML>"},
        {23,
         "<HTML><HEAD><eraStart>2147483603M03D15</eraStart><eraEnd>2147485648M01D01</eraEnd>"
         "<MEDIA>XXX5XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Ides of March</ST></HEAD>"
         "<BODY>Ides of March <p>Era body</p></BODY></HTML>"},
        {24,
         "<HTML><HEAD><author>XXXAdaXXX</author><MEDIA>XXX4XXX</MEDIA>"
         "<ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Embedded stop</ST></HEAD><BODY>Embedded stop "
         "<!embedded=yes><!Subject=Hidden><p>Embedded body</p></BODY></HTML>"},
        {25,
         "<HTML><HEAD><subject>XXXMapsXXX</subject><region>XXXNorthXXX;XXXSouthXXX</region>"
         "<MEDIA>XXX4XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Markers inside</ST></HEAD>"
         "<BODY>Markers inside <p>Maps</p><p>More</p><p>End</p></BODY></HTML>"},
        {26,
         "<HTML><HEAD><MEDIA>XXX4XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA>"
         "<ST>Comment first</ST></HEAD><BODY>Comment first <!-- note --><!Subject=Lost>"
         "<p>Comment body</p></BODY></HTML>"},
        {27,
         "<HTML><HEAD><photographer>XXXLeeXXX</photographer><MEDIA>XXX101XXX</MEDIA>"
         "<ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Harbour picture</ST></HEAD>"
         "<BODY>Harbour picture Harbour</BODY></HTML>"},
        {28,
         "<HTML><HEAD><MEDIA>XXX9XXX</MEDIA><ST>Timeline</ST></HEAD><BODY>Timeline "
         "<!Bad-Name=x><!Subject=Kept><p>Timeline body</p></BODY></HTML>"},
        {29,
         "<HTML><HEAD><issueEnd>2147485650M01D02</issueEnd><MEDIA>XXX4XXX</MEDIA>"
         "<ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Unreadable date</ST></HEAD>"
         "<BODY>Unreadable date <p>Issue body</p></BODY></HTML>"},
        {30,
         "<HTML><HEAD><subject>XXXInsideXXX</subject><MEDIA>XXX101XXX</MEDIA>"
         "<ALLMEDIA>XXXtrueXXX</ALLMEDIA><ST>Embedded picture</ST></HEAD>"
         "<BODY>Embedded picture Inside</BODY></HTML>"},
        // An item of the fixture's own: the caption of a picture is its text.
        {5,
         "<HTML><HEAD><MEDIA>XXX101XXX</MEDIA><ALLMEDIA>XXXtrueXXX</ALLMEDIA>"
         "<ST>Card catalogue picture</ST></HEAD><BODY>Card catalogue picture Card catalogue"
         "</BODY></HTML>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field(c.m_lID, "TEXT"), c.m_pText) << c.m_lID;
    }
    // Any other field name has an empty value; a field is prepared once however it is read.
    IndexDocumentReader reader(Book(), 20);
    // Field names are matched by case: "Text" is not "TEXT", so its length is 0.
    EXPECT_EQ(reader.Length("Text"), 0u);
    EXPECT_EQ(reader.Length("MEDIA"), 1u);
    char buffer[4] = {};
    // Item 20's media type is "4", so a buffer of four bytes receives one. The offset 5 used below
    // lies past the end and reads nothing.
    EXPECT_EQ(reader.Read("MEDIA", buffer, sizeof buffer, 0), 1u);
    EXPECT_EQ(buffer[0], '4');
    EXPECT_EQ(reader.Read("MEDIA", buffer, sizeof buffer, 5), 0u);
}

TEST_F(IndexBookTest, TheTextIsStreamedInChunksAndOnlyTheTextIsAStream) {
    // Item 22's text padded until its index document is 70,000 bytes long.
    std::string error;
    // The text is emptied first to measure the head, title and body tags around it. Each "w" then
    // adds one byte, so 70000 less that length brings the document to the size wanted.
    ASSERT_TRUE(quillora::testing::SetIndexFixtureText(m_Library, 22, u"", error)) << error;
    const std::size_t lWithout = IndexDocumentReader(Book(), 22).Length("TEXT");
    ASSERT_TRUE(quillora::testing::SetIndexFixtureText(m_Library, 22,
                                                       wstring(70000 - lWithout, u'w'), error))
        << error;
    ASSERT_EQ(IndexDocumentReader(Book(), 22).Length("TEXT"), 70000u);

    KrdIndexGateway& gateway = m_Control.GetIndexGateway();
    std::unique_ptr<plat::fulltext::TextStream> pStream;
    ASSERT_EQ(gateway.OpenTextStream(Book(), Key(22), "TEXT", pStream), 0);
    // The buffer is larger than the whole document, so the chunk sizes seen are the stream's own
    // limit: 32768 twice is 65536, and 4464 bytes remain of 70000.
    std::vector<char> buffer(100000);
    std::vector<std::size_t> chunks;
    std::string text;
    for (;;) {
        plat::Result<std::size_t> lRead = pStream->Read(buffer.data(), buffer.size());
        ASSERT_TRUE(lRead);
        if (*lRead == 0) {
            break;
        }
        chunks.push_back(*lRead);
        text.append(buffer.data(), *lRead);
    }
    EXPECT_EQ(chunks, (std::vector<std::size_t>{32768, 32768, 4464}));
    // Joined, the chunks must give the text with no gap or repeat at their borders.
    EXPECT_EQ(text, Field(22, "TEXT"));

    // pStream still holds the text's stream when the first refusal comes, so the null check shows
    // that a refusal clears it. Lower-case "text" is refused like the unknown "OTHER".
    for (const char* pField : {"TITLE", "MEDIA", "text", "OTHER"}) {
        EXPECT_EQ(gateway.OpenTextStream(Book(), Key(22), pField, pStream),
                  KrdIndexGateway::kNotAStream)
            << pField;
        EXPECT_EQ(pStream, nullptr);
    }
    // A key that names no item is refused, not read as item 0.
    EXPECT_FALSE(gateway.ReadField(Book(), "not a key", "TITLE"));
    // Ten characters, like the number at the front of a real key, but with a letter among them;
    // the digits before or after it must not be taken as an id.
    EXPECT_FALSE(gateway.OpenText(Book(), "00000000x1"));
    // A valid key is not enough without a book: null is answered with a failed result.
    EXPECT_FALSE(gateway.ReadField(nullptr, Key(22), "TITLE"));
}

// The kit reads a document's short fields, then opens its text: the text is the text of the key
// opened, whichever key's fields came before, and an item changed since its last reading is
// read anew.
TEST_F(IndexBookTest, TheGatewaysTextIsThatOfTheKeyOpenedAndReadAnewEachTime) {
    KrdIndexGateway& gateway = m_Control.GetIndexGateway();
    // Reads one item's short fields, then streams the text of an item that may be another. A
    // stream that does not open skips the loop and gives an empty text, which the comparisons then
    // reject.
    const auto readText = [&](std::uint32_t in_lFields, std::uint32_t in_lText) {
        EXPECT_TRUE(gateway.ReadField(Book(), Key(in_lFields), "TITLE"));
        EXPECT_TRUE(gateway.ReadField(Book(), Key(in_lFields), "MEDIA"));
        plat::Result<std::unique_ptr<plat::fulltext::TextStream>> stream =
            gateway.OpenText(Book(), Key(in_lText));
        EXPECT_TRUE(stream);
        std::string text;
        char buffer[4096];
        // The condition stays true once the stream is open; the loop ends by the break, on a
        // failed read or at 0 bytes.
        while (stream) {
            plat::Result<std::size_t> lRead = (*stream)->Read(buffer, sizeof buffer);
            if (!lRead || *lRead == 0) {
                break;
            }
            text.append(buffer, *lRead);
        }
        return text;
    };
    const std::string text22 = Field(22, "TEXT");
    const std::string text25 = Field(25, "TEXT");
    // If the two texts were equal, a mix-up of the items would go unseen.
    ASSERT_NE(text22, text25);
    // The two mixed pairs would catch a gateway that hands out the text of the item whose fields
    // it read last; the equal pairs are the plain case.
    const struct {
        std::uint32_t m_lFields;
        std::uint32_t m_lText;
        const std::string& m_Expected;
    } kCases[] = {{22, 22, text22}, {22, 25, text25}, {25, 22, text22}, {25, 25, text25}};
    for (const auto& entry : kCases) {
        EXPECT_EQ(readText(entry.m_lFields, entry.m_lText), entry.m_Expected)
            << entry.m_lFields << " then " << entry.m_lText;
    }

    std::string error;
    // Only the book is changed and the gateway is not told, so a text kept from the readings above
    // would come back as text25.
    ASSERT_TRUE(quillora::testing::SetIndexFixtureText(m_Library, 25,
                                                       u"<!Subject=Globes><p>New</p>", error))
        << error;
    const std::string changed = readText(25, 25);
    EXPECT_NE(changed, text25);
    EXPECT_EQ(changed, Field(25, "TEXT"));
    EXPECT_NE(changed.find("New"), std::string::npos);
}

TEST_F(IndexBookTest, AddingReplacingAndRemovingByKeyKeepTheDatabaseInStep) {
    ASSERT_TRUE(IndexBookItems(m_Control, Book())) << m_Control.GetLastFailure().Message();
    // The count, 27 for this fixture, is the measure for the replacement, the removal and the
    // second indexing.
    const long lCount = DelveDocumentCount(CollectionFolder());
    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(Book(), false, pCollection));
    // Looks the document up by key each time instead of relying on a number kept from before. A
    // missing document gives an empty list, in which the helper below finds nothing.
    const auto termsOf = [&](std::uint32_t in_lID) {
        plat::Result<std::uint32_t> document = pCollection->FindDocument(Key(in_lID));
        return document ? DelveTerms(CollectionFolder(), *document) : std::vector<std::string>();
    };
    const auto has = [](const std::vector<std::string>& in_Terms, const char* in_pTerm) {
        return std::binary_search(in_Terms.begin(), in_Terms.end(), in_pTerm);
    };
    // Without this, the later check that "maps" is gone could pass for a term that was never
    // there.
    ASSERT_TRUE(has(termsOf(25), "XSUBJECT:maps"));

    // Replaced: the item's new text, under the same key, the document count unchanged.
    std::string error;
    ASSERT_TRUE(quillora::testing::SetIndexFixtureText(m_Library, 25,
                                                       u"<!Subject=Globes><p>New</p>", error))
        << error;
    const std::vector<std::string> replaced = {Key(25)};
    // Changing the book leaves the database as it was. Submitting the key makes the kit read the
    // item again, and Commit makes the result visible to xapian-delve, which opens the files on
    // its own.
    ASSERT_TRUE(pCollection->Submit(replaced, plat::fulltext::SubmitKind::kIndex));
    ASSERT_TRUE(pCollection->Commit());
    EXPECT_EQ(DelveDocumentCount(CollectionFolder()), lCount);
    EXPECT_TRUE(has(termsOf(25), "XSUBJECT:globes"));
    EXPECT_FALSE(has(termsOf(25), "XSUBJECT:maps"));
    // The new text has no region marker, so the old document's regions must go as well: a
    // replacement does not merge with what was there.
    EXPECT_FALSE(has(termsOf(25), "XREGION:north"));

    // Removed by key.
    const std::vector<std::string> removed = {Key(26)};
    // The deletion touches the collection only. Item 26 stays in the book, which is why indexing
    // the whole book below brings it back.
    ASSERT_TRUE(pCollection->Submit(removed, plat::fulltext::SubmitKind::kDelete));
    ASSERT_TRUE(pCollection->Commit());
    EXPECT_EQ(DelveDocumentCount(CollectionFolder()), lCount - 1);
    EXPECT_FALSE(pCollection->FindDocument(Key(26)));

    // The whole book again: the removed item comes back, nothing is doubled.
    ASSERT_TRUE(IndexBookItems(m_Control, Book()));
    EXPECT_EQ(DelveDocumentCount(CollectionFolder()), lCount);
    EXPECT_TRUE(pCollection->FindDocument(Key(26)));
    // Every document reported stepped the compiler: two indexings, a replacement, a removal.
    EXPECT_EQ(m_Compiler.m_lSteps, 2 * lCount + 2);
}

// An item whose text is empty still has its short fields. Its text opens as a stream, with result
// 0 rather than kNotAStream, and ends at the first read.
TEST_F(IndexBookTest, BriefcaseItemsAreReadWithAnEmptyText) {
    KrdBriefCase* pBriefcase = m_Library.GetBriefCase();
    ASSERT_NE(pBriefcase, nullptr);
    // The briefcase is passed where a book is expected, so the same key function and gateway calls
    // serve both.
    const std::string key = KrdQryControlVerity::MakeDocumentKey(pBriefcase, 2);
    KrdIndexGateway& gateway = m_Control.GetIndexGateway();
    EXPECT_TRUE(gateway.ReadField(pBriefcase, key, "TITLE"));
    EXPECT_TRUE(gateway.ReadField(pBriefcase, key, "MEDIA"));
    std::unique_ptr<plat::fulltext::TextStream> pStream;
    ASSERT_EQ(gateway.OpenTextStream(pBriefcase, key, "TEXT", pStream), 0);
    char buffer[16];
    plat::Result<std::size_t> lRead = pStream->Read(buffer, sizeof buffer);
    ASSERT_TRUE(lRead);
    EXPECT_EQ(*lRead, 0u);
}

}  // namespace
