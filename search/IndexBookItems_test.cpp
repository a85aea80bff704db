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
#include "platform/fulltext/FullTextTestSupport.h"
#include "search/IndexDocumentReader.h"
#include "search/IndexFixtureItems.h"
#include "search/KrdIndexGateway.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdCompiler.h"
#include "tools/testsupport/MediaFixtureBook.h"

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
    void StepProgress() override { ++m_lSteps; }
    int m_lSteps = 0;
};

class IndexBookTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::string error;
        ASSERT_TRUE(AppendIndexFixtureItems(m_Library, error)) << error;
        KrdQryControlVerity::ResetForTest();
        fs::create_directories(TempPath("QryConfig") / "Verity" / "english");
        ASSERT_TRUE(m_Control.Open(WinPath(TempPath("QryConfig")), u"", &m_Compiler));
    }
    void TearDown() override {
        KrdQryControlVerity::ResetForTest();
        MediaFixtureBookTest::TearDown();
    }

    std::string Key(std::uint32_t in_lID) {
        return KrdQryControlVerity::MakeDocumentKey(Book(), in_lID);
    }
    std::string Field(std::uint32_t in_lID, std::string_view in_Field) {
        IndexDocumentReader reader(Book(), in_lID);
        return reader.Select(in_Field).Value();
    }
    // The book's collection folder on the host.
    fs::path CollectionFolder() { return BookFolder() / "query"; }

    CountingCompiler m_Compiler;
    KrdQryControlVerity m_Control;
};

// The document keys of the fixture's items that are documents: every item but those placed
// inside another item's page (placements 4 and 5: items 6, 9, 30 and 31).
std::vector<std::uint32_t> DocumentItems() {
    return {1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
}

TEST_F(IndexBookTest, AWholeBookBecomesOneDocumentPerItemWithItsKeyTitleMediaAndZones) {
    std::vector<std::string> keys;
    for (const std::uint32_t lID : DocumentItems()) {
        keys.push_back(Key(lID));
    }
    EXPECT_EQ(BookItemKeys(Book()), keys);

    ASSERT_TRUE(IndexBookItems(m_Control, Book())) << m_Control.GetLastFailure().Message();
    EXPECT_EQ(DelveDocumentCount(CollectionFolder()), static_cast<long>(keys.size()));
    EXPECT_EQ(m_Compiler.m_lSteps, static_cast<int>(keys.size()));

    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(Book(), false, pCollection));
    std::map<std::uint32_t, std::vector<std::string>> terms;
    for (const std::uint32_t lID : DocumentItems()) {
        plat::Result<std::uint32_t> document = pCollection->FindDocument(Key(lID));
        ASSERT_TRUE(document) << lID;
        terms[lID] = DelveTerms(CollectionFolder(), *document);
        const std::vector<std::string>& own = terms[lID];
        EXPECT_TRUE(std::binary_search(own.begin(), own.end(), "Q" + Key(lID))) << lID;
        EXPECT_TRUE(std::binary_search(own.begin(), own.end(), "XMEDIA:" + Field(lID, "MEDIA")))
            << lID;
        // The values read back by an independent reader: TITLE in slot 0, MEDIA in slot 1.
        std::string values;
        for (const std::string& line :
             Delve(CollectionFolder(), {"-V", "-r", std::to_string(*document)})) {
            values += line.rfind("Values for", 0) == 0 ? line : "";
        }
        EXPECT_NE(values.find(" 0:" + Field(lID, "TITLE") + " 1:" + Field(lID, "MEDIA")),
                  std::string::npos)
            << values;
    }
    EXPECT_EQ(Field(20, "TITLE"), "keyword article - the librarians handbook");
    EXPECT_EQ(Field(27, "MEDIA"), "101");

    struct Case {
        std::uint32_t m_lID;
        const char* m_pTerm;
        bool m_bPresent;
    };
    const Case cases[] = {
        {20, "XKEYWORD:cafe society", true},  // accents folded, the reference's ";" kept
        {20, "XKEYWORD:rare books", true},
        {20, "XKEYWORD:cafe", false},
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
        const std::vector<std::string>& own = terms[c.m_lID];
        EXPECT_EQ(std::binary_search(own.begin(), own.end(), c.m_pTerm), c.m_bPresent)
            << c.m_lID << " " << c.m_pTerm;
    }
}

}  // namespace
