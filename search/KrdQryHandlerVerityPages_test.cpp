// Hits marked on the pages a reader sees: article pages of each kind generated over the page
// fixture book, indexed through the full-text handler, and highlighted for a phrase query. The
// page adds a frame, a heading, a child list, a footer and (merged) a second article around the
// text; the words marked on it are the words marked on the article's bare text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruText.h"
#include "pages/ArticlePageTestSupport.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"
#include "storage/KrdTableCodebase.h"

namespace quillora::testing {
namespace {

// SetUp writes only a text for article 3, but adds 20 and 21 as new articles. Each names the
// article before it in the second argument, so the AddArticle calls have to follow this chain.
constexpr std::uint32_t kShelving = 3;
constexpr std::uint32_t kStacks = 20;
constexpr std::uint32_t kStackRules = 21;

// The opening "Books" is not part of "older books", so a phrase query must leave it unmarked
// although it spells a query word.
const char16_t kShelvingText[] = u"<p>Books stand by their marks; older books stand apart.</p>";
// The phrase occurs twice, once capitalised. Hits are compared in lower case, but MarkedWords
// returns the page's own spelling, so "older" and "Older" stay distinct in the lists compared.
const char16_t kStacksText[] =
    u"<p>The stacks hold the older books.</p>\r\n<p>Older books rest there.</p>";
const char16_t kStackRulesText[] = u"<p>Only staff enter the stacks; older books wait.</p>";

// The words between the hit markup, in order.
std::vector<std::string> MarkedWords(const wstring& in_Html) {
    const std::string html = NarrowText(in_Html);
    const std::string start = NarrowText(KrdQryHandlerVerity::kHitStart);
    const std::string end = NarrowText(KrdQryHandlerVerity::kHitEnd);
    std::vector<std::string> words;
    for (std::size_t lAt = html.find(start); lAt != std::string::npos;
         lAt = html.find(start, lAt + 1)) {
        const std::size_t lWord = lAt + start.size();
        // In "<p><FONT COLOR=RED>older</FONT>" the start markup is found at 3 and is 16 long, so
        // the word begins at 19. The end markup stands at 24, which leaves 5 characters.
        words.push_back(html.substr(lWord, html.find(end, lWord) - lWord));
    }
    return words;
}

// The index is built once in SetUp, before any page is generated. A single RunPhrase then serves
// every later HighlightDocument call, which reads the hits of the search the handler still holds.
class HighlightPagesTest : public ArticlePageTest {
protected:
    void SetUp() override {
        ArticlePageTest::SetUp();
        // A fatal failure in the base SetUp only returns from that method, so without this check
        // the code below would go on with a book that may not be there.
        if (HasFatalFailure()) {
            return;
        }
        WriteBookAttribute(false, u"Copyrights Page #", u"7");
        WriteBookAttribute(false, u"Book Version #", u"2.5");
        WriteBookAttribute(false, u"Before <p>", u"<!--p-->");
        WriteBookAttribute(false, u"Before <H2>", u"<A NAME=\"h**aidee**\">");
        // The link text repeats the query phrase on purpose: where a page shows it, these words
        // match by spelling but belong to no article's text and must stay unmarked.
        WriteTemplateValues(
            false, {{u"Copyright Hyperlink", u"<a href=\"ql:**aidee**\">&#169; older books</a> "}});
        Book()->FreeAttributeCache();
        // The last two cases of the test depend on this: they expect the page of article 20 to
        // carry the text of 21 as well.
        SetMergingLevel(3);
        WriteArticleText(kShelving, kShelvingText);
        AddArticle(kStacks, kShelving, u"Stacks");
        AddArticle(kStackRules, kStacks, u"Stack rules");
        WriteArticleText(kStacks, kStacksText);
        WriteArticleText(kStackRules, kStackRulesText);

        KrdQryControlVerity::ResetForTest();
        std::filesystem::create_directories(TempPath("QryConfig") / "Verity" / "english");
        ASSERT_TRUE(m_Control.Open(WinPath(TempPath("QryConfig")), u"", nullptr));
        m_pHandler = std::make_unique<KrdQryHandlerVerity>(Book(), &m_Control);
        // The three calls must keep this order: the handler refuses documents while no update is
        // open, and the end submits what the last batch still holds. The 3 is only an announced
        // count, not a limit.
        ASSERT_TRUE(m_pHandler->BeginIndexUpdate(3, 1, true));
        ASSERT_TRUE(m_pHandler->AddAllDocuments());
        ASSERT_TRUE(m_pHandler->EndIndexUpdate(true));

        m_pTypes = std::make_unique<KrdTableCodebase>();
        EXPECT_EQ(0, m_pTypes->AddField("NAME", 'C', 20, 0));
        EXPECT_EQ(0, m_pTypes->AddField("QRYNAME", 'C', 35, 0));
        EXPECT_EQ(0, m_pTypes->AddField("QRYTYPE", 'C', 1, 0));
        ASSERT_EQ(0, m_pTypes->Open(WinPath(TempPath("querytypes")), 1, 0, 0, 0));
    }
    void TearDown() override {
        // The handler was built on the book and the control, so it goes before either of them is
        // reset or torn down.
        m_pHandler.reset();
        m_pTypes.reset();
        KrdQryControlVerity::ResetForTest();
        ArticlePageTest::TearDown();
    }

    // Runs a TEXT query for the phrase.
    void RunPhrase(const wstring& in_Phrase) {
        KrdTable& table = *m_pTypes;
        ASSERT_EQ(0, table.AppendStart());
        ASSERT_EQ(0, table.Blank());
        ASSERT_EQ(0, table.AssignString("NAME", u"text"));
        ASSERT_EQ(0, table.AssignString("QRYNAME", u"TEXT"));
        ASSERT_EQ(0, table.AssignByte("QRYTYPE", StoredQueryType(KrdQueryType::kText)));
        ASSERT_EQ(0, table.Append());
        KrdQryTypeDO type;
        ASSERT_TRUE(type.ReadRecord(table));
        KrdQryStringDO criterion;
        criterion.SetName(in_Phrase);
        KrdQueryCondition condition(&criterion, type, '0', false);
        KrdQuery query;
        query.AddCondition(&condition);
        // Mode 1 asks for the words side by side and in the order typed.
        query.SetProximityMode(1);
        ASSERT_TRUE(m_pHandler->RunQuery(query));
    }

    // The article's page of that kind, as the reader gets it (the page file's text).
    wstring Generate(std::uint32_t in_lID, MediaFlags in_lFlags) {
        // The folder is emptied first because the loop below returns the first .htm file it meets,
        // which could otherwise be the page of an earlier case.
        std::filesystem::remove_all(PageFolder());
        std::filesystem::create_directories(PageFolder());
        std::unique_ptr<KrdQLMediaDO> pObject = Object(in_lID);
        pObject->SetMediaFlags(in_lFlags);
        wstring result;
        EXPECT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), result, 0, false, nullptr));
        for (const auto& entry : std::filesystem::directory_iterator(PageFolder())) {
            if (entry.is_regular_file() && entry.path().extension() == ".htm") {
                return WidenText(ReadFile(entry.path()));
            }
        }
        // An ASSERT cannot be used in a method that returns a value, so the failure is recorded
        // here and the caller stops on the empty page.
        ADD_FAILURE() << "no page written for " << in_lID;
        return {};
    }

    // Declared before the handler, so it is destroyed after the handler that points to it.
    KrdQryControlVerity m_Control;
    std::unique_ptr<KrdQryHandlerVerity> m_pHandler;
    std::unique_ptr<KrdTableCodebase> m_pTypes;
};

TEST_F(HighlightPagesTest, EveryKindOfPageMarksTheWordsOfTheBareText) {
    RunPhrase(u"older books");
    const struct {
        const char* m_pWhat;
        std::uint32_t m_lPage;  // the article whose page is generated
        // Differs from m_lPage only in the last case, where the hits of 21 are marked on the page
        // of 20 and the "older books" of article 20 itself must be passed over.
        std::uint32_t m_lItem;  // the article whose hits are marked
        const char16_t* m_pBare;
        MediaFlags m_lFlags;
    } cases[] = {
        {"reader page with a child list", kShelving, kShelving, kShelvingText, MediaFlagsDefault},
        {"export page", kShelving, kShelving, kShelvingText, MediaFlagsDefault | kMediaFlagExport},
        {"printed page", kShelving, kShelving, kShelvingText,
         MediaFlagsDefault | kMediaFlagPrinting},
        {"speech page", kShelving, kShelving, kShelvingText, kMediaFlagsSpeechPage},
        {"merged page, its own article", kStacks, kStacks, kStacksText, MediaFlagsDefault},
        {"merged page, the merged article", kStacks, kStackRules, kStackRulesText,
         MediaFlagsDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        wstring bare = c.m_pBare;
        // The bare text lacks the article's name, hence true here and false for the generated
        // page. The flag matters only when the index document's body yields no words; otherwise
        // the words are aligned by spelling.
        ASSERT_TRUE(m_pHandler->HighlightDocument(c.m_lItem, bare, 0, true));
        const std::vector<std::string> expected = MarkedWords(bare);
        ASSERT_FALSE(expected.empty());

        wstring page = Generate(c.m_lPage, c.m_lFlags);
        ASSERT_FALSE(page.empty());
        const wstring unmarked = page;
        EXPECT_TRUE(m_pHandler->HighlightDocument(c.m_lItem, page, 0, false));
        EXPECT_EQ(MarkedWords(page), expected) << NarrowText(page);
        // Only the markup went in: without it the page is the page it was.
        std::string stripped = NarrowText(page);
        for (const wstring_view mark :
             {KrdQryHandlerVerity::kHitStart, KrdQryHandlerVerity::kHitEnd}) {
            const std::string narrow = NarrowText(mark);
            // The search resumes at lAt itself, since the erase has moved the following text to
            // that place.
            for (std::size_t lAt = stripped.find(narrow); lAt != std::string::npos;
                 lAt = stripped.find(narrow, lAt)) {
                stripped.erase(lAt, narrow.size());
            }
        }
        // HighlightDocument also drops leading marker comments from a page it marks, so this
        // equality holds only for pages that begin with none.
        EXPECT_EQ(stripped, NarrowText(unmarked));
    }
    // A page that holds none of the article's hit words marks nothing and says so.
    wstring other = u"<HTML><BODY><p>Books stand here.</p></BODY></HTML>";
    // "Books" is a query word, but spelling alone is not enough: the article also opens with
    // "Books stand", outside the phrase, and a word is marked only when the index position it is
    // aligned with is a hit.
    EXPECT_FALSE(m_pHandler->HighlightDocument(kShelving, other, 0, false));
    // The marking works on a copy that is assigned back only on success, so a false result leaves
    // the page as it was.
    EXPECT_EQ(NarrowText(other), "<HTML><BODY><p>Books stand here.</p></BODY></HTML>");
}

}  // namespace
}  // namespace quillora::testing
