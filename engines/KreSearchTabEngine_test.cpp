// The search tab engine over the media fixture book, its template's query table replaced by
// criteria of every query type code: a handler per criterion, reused by the next search and
// deleted one search after it was dropped; selections, names, the keyword handler and the
// saved search settings. The engine's library has a full-text control; the book's collection
// exists once a test indexes it. A second fixture adds two small books of the sample's layout,
// each with its own collection, for searches over three books.
#include "engines/KreSearchTabEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <filesystem>
#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdRootDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBinderHandler.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreRangeSets.h"
#include "engines/KreReadingContext.h"
#include "engines/KreSearchHandlers.h"
#include "engines/KreShelfEngine.h"
#include "engines/KreTreeCtrlNav.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "preferences/KrdUserPreferences.h"
#include "search/IndexFixtureItems.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

const std::vector<quillora::testing::IndexFixtureItem>& SearchItems() {
    static const std::vector<quillora::testing::IndexFixtureItem> s_Items = {
        {40, 1, 4, u"Ocelots and wolves",
         u"<!keyword=Wild cats;Predators><p>Ocelots and wolves hunt together.</p>"},
        {41, 1, 4, u"Wolf days", u"<!keyword=Predators><p>The wolf chased an ocelot.</p>"},
        {42, 1, 4, u"Roman herons", u"<p>Herons sing. Ocelots watch the herons.</p>"},
        {43, 1, 4, u"Dusk watch",
         u"<!keyword=Owls;Night birds;Wild cats><p>Owls call at dusk.</p>"},
    };
    return s_Items;
}

using Texts = std::vector<std::string>;

class SearchTabEngineTest : public quillora::testing::MediaFixtureBookTest {
protected:
    // The full-text kit's folder of the library's query configuration, with its English
    // locale.
    void BeforeLibraryOpens() override {
        std::filesystem::create_directories(DataFolder() / "QryConfig" / "Verity" / "english");
        quillora::testing::WriteFileBytes(DataFolder() / "QryConfig.dbf", "");
    }
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        WriteCriteria();
        {
            std::string error;
            ASSERT_TRUE(quillora::testing::AppendIndexFixtureItems(m_Library, SearchItems(), error))
                << error;
        }
        WriteOtherBooks();
        if (HasFatalFailure()) {
            return;
        }
        KrdQryControlVerity::ResetForTest();
        KreResetImageTables();
        m_pEngine = CreateGuiEngine(quillora::testing::WinPath(ProgramFolder() / "Engine.dll"));
        ASSERT_NE(nullptr, m_pEngine);
        m_pEngine->SetRootFallback(true);
        ASSERT_TRUE(m_pEngine->OpenLibrary(0));
        m_pEngine->CreateEngines(false);
        ASSERT_NE(m_pEngine->GetControlTower(), nullptr);
        m_pSearch = std::make_unique<KreSearchTabEngine>();
    }
    void TearDown() override {
        m_pSearch.reset();
        DestroyGuiEngine();
        KrdQryControlVerity::ResetForTest();
        KreResetImageTables();
        MediaFixtureBookTest::TearDown();
    }

    // The book's query table: criteria of every query type code the search tab knows, and
    // one it does not (9).
    void WriteCriteria() {
        wstring path;
        ASSERT_TRUE(Book()->GetKindPath(path, KrdLibraryKind::kTemplateQueryTable,
                                        KrdPathLocation::kDataOrSecondary, false));
        KrdQryTypeTable query;
        query.Attach(path, 1, nullptr);
        ASSERT_TRUE(query.DefineSecondaryFields());
        KrdTable& table = *query.GetTable();
        for (std::int16_t sAt = table.Top(nullptr); sAt == 0 && !table.IsEof();
             sAt = table.Skip(nullptr, 1)) {
            ASSERT_EQ(0, table.DeleteRecord(-1));
        }
        EXPECT_TRUE(table.IsEof()) << "the walk stopped on a failed step";
        ASSERT_EQ(0, table.Pack());
        const struct Row {
            const char16_t* m_pName;
            const char16_t* m_pQueryName;
            std::uint8_t m_Type;
        } kRows[] = {
            {u"Keyword", u"KEYWORD", 1}, {u"Subject", u"SUBJECT", 2}, {u"Full Text", u"TEXT", 0},
            {u"Title", u"TITLE", 0},     {u"Era", u"ERA", 7},         {u"Code", u"CODE", 8},
            {u"Media", u"MEDIA", 4},     {u"Odd", u"ODD", 9},
        };
        for (const Row& row : kRows) {
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", row.m_pName) == 0 &&
                        table.AssignString("QRYNAME", row.m_pQueryName) == 0 &&
                        table.AssignByte("QRYTYPE", KrdKindByte::Copied(row.m_Type)) == 0 &&
                        table.Append() == 0);
        }
    }

    // Writes books besides the fixture book into the library before the engine opens it.
    virtual void WriteOtherBooks() {}

    // Indexes a book of the engine's library into its full-text collection, which makes the
    // collection openable.
    void IndexBook(std::uint32_t in_lBook = 1) {
        KrdLibrary& library = *m_pEngine->GetLibrary();
        auto* pControl = dynamic_cast<KrdQryControlVerity*>(library.GetQryControl());
        ASSERT_NE(pControl, nullptr);
        ASSERT_NE(library.GetBookOfID(in_lBook), nullptr) << "book " << in_lBook;
        KrdQryHandlerVerity indexer(library.GetBookOfID(in_lBook), pControl);
        ASSERT_TRUE(indexer.BeginIndexUpdate(3, 1, true));
        ASSERT_TRUE(indexer.AddAllDocuments());
        ASSERT_TRUE(indexer.EndIndexUpdate(true));
    }

    // A search over the criteria of the names, in the criteria's order (every one when the
    // list is empty): the first starts it, each further one is added. The answer per
    // criterion, "name=1" or "name=0". A criterion that the list gives again (once per book
    // of a library of several books) is taken once.
    std::vector<std::string> Search(const std::vector<std::string>& in_Names = {}) {
        std::vector<std::string> answers;
        std::vector<std::string> taken;
        bool bStarted = false;
        for (KrdQryTypeDO* pCriterion = m_pSearch->FirstCriterion(); pCriterion != nullptr;
             pCriterion = m_pSearch->NextCriterion()) {
            const std::string name = Name(pCriterion);
            if ((!in_Names.empty() &&
                 std::find(in_Names.begin(), in_Names.end(), name) == in_Names.end()) ||
                std::find(taken.begin(), taken.end(), name) != taken.end()) {
                continue;
            }
            taken.push_back(name);
            const bool bAnswer =
                bStarted ? m_pSearch->AddHandlerForCriterion() : m_pSearch->StartSearch();
            bStarted = true;
            answers.push_back(name + (bAnswer ? "=1" : "=0"));
        }
        return answers;
    }

    // The handlers of the search: criterion name and kind.
    std::vector<std::string> Handlers() {
        std::vector<std::string> handlers;
        for (std::size_t i = 0; i < m_pSearch->GetHandlerCount(); ++i) {
            KreSearchHandler* pHandler = m_pSearch->GetHandler(i);
            handlers.push_back(Name(pHandler->GetCriterion()) + " " + KindOf(pHandler));
        }
        return handlers;
    }
    static std::string KindOf(KreSearchHandler* in_pHandler) {
        return dynamic_cast<KreSrchStringHandler*>(in_pHandler)  ? "string"
               : dynamic_cast<KreSrchHrchyHandler*>(in_pHandler) ? "hierarchy"
               : dynamic_cast<KreSrchTextHandler*>(in_pHandler)  ? "text"
               : dynamic_cast<KreSrchDateHandler*>(in_pHandler)  ? "date"
               : dynamic_cast<KreSrchFixedHandler*>(in_pHandler) ? "fixed"
                                                                 : "base";
    }
    static std::string Name(const KrdDO* in_pDO) {
        wstring name;
        return in_pDO != nullptr ? NarrowText(in_pDO->GetDisplayName(name, 0)) : "null";
    }
    // The names of the hits the handler's list shows, in order.
    static Texts Hits(KreSearchHandler* in_pHandler) {
        Texts names;
        KrnDONav walk(*in_pHandler->GetDisplayNav(), true);
        walk.SetRootVisible(false);
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            names.push_back(Name(pDO));
        }
        return names;
    }
    // The hits the handler's list shows, by book: "<book id>: <name>, <name>" per book in the
    // order the list shows them, books joined by " | ".
    static std::string HitsByBook(KreSearchHandler* in_pHandler) {
        std::vector<std::pair<std::uint32_t, std::string>> books;
        KrnDONav walk(*in_pHandler->GetDisplayNav(), true);
        walk.SetRootVisible(false);
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            const KrdDOID* pBook = pDO->GetBookID();
            const std::uint32_t lBook = pBook != nullptr ? pBook->GetValue() : 0;
            auto found = std::find_if(books.begin(), books.end(),
                                      [&](const auto& in_Book) { return in_Book.first == lBook; });
            if (found == books.end()) {
                books.emplace_back(lBook, std::to_string(lBook) + ": " + Name(pDO));
            } else {
                found->second += ", " + Name(pDO);
            }
        }
        std::sort(books.begin(), books.end());
        std::string out;
        for (const auto& book : books) {
            out += (out.empty() ? "" : " | ") + book.second;
        }
        return out;
    }
    // The names of a binder's items in order.
    static Texts Items(KreBinderHandler& io_Binders, const wstring& in_Binder) {
        Texts names;
        std::unique_ptr<KreTreeCtrlNav> pNav = io_Binders.NewBinderNav(in_Binder);
        if (!pNav) {
            return {"(no binder)"};
        }
        KrnDONav walk(*pNav, false);
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            if (walk.GetCurrentLevel() == 0) {
                names.push_back(Name(pDO));
            }
        }
        return names;
    }
    KrdUserPreferences& Preferences() { return *KreUserPreferences::GetLibraryPreferences(); }

    KrGuiEngine* m_pEngine = nullptr;
    std::unique_ptr<KreSearchTabEngine> m_pSearch;
};

// Each criterion gets the handler of its query type code; a text criterion whose collection
// cannot be opened answers false (its handler stays), and true once the book is indexed.
TEST_F(SearchTabEngineTest, EachCriterionGetsTheHandlerOfItsQueryType) {
    EXPECT_EQ(Search(), (Texts{"Code=1", "Era=1", "Keyword=0", "Media=1", "Odd=0", "Subject=0",
                               "Full Text=0", "Title=0"}));
    EXPECT_EQ(Handlers(), (Texts{"Code fixed", "Era date", "Keyword string", "Subject hierarchy",
                                 "Full Text text", "Title text"}));
    // Lists of values come from the criterion's values.
    EXPECT_NE(m_pSearch->GetHandler(2)->GetListNav(), nullptr);
    EXPECT_EQ(m_pSearch->GetHandler(0)->GetListNav(), nullptr);

    IndexBook();
    // The same criteria again: the same handlers, and now the text ones can search.
    std::vector<KreSearchHandler*> before;
    for (std::size_t i = 0; i < m_pSearch->GetHandlerCount(); ++i) {
        before.push_back(m_pSearch->GetHandler(i));
    }
    EXPECT_EQ(Search({"Full Text", "Title", "Code"}), (Texts{"Code=1", "Full Text=1", "Title=1"}));
    EXPECT_EQ(m_pSearch->GetHandler(0), before[0]);
    EXPECT_EQ(m_pSearch->GetHandler(1), before[4]);
    EXPECT_EQ(m_pSearch->GetHandler(2), before[5]);
    // A new text handler asks too.
    EXPECT_EQ(Search({"Era"}), (Texts{"Era=1"}));
    EXPECT_EQ(Search({"Title", "Full Text"}), (Texts{"Full Text=1", "Title=1"}));
}

// Handlers of the previous search are reused; one that a search drops stays among the previous
// handlers until the search after it deletes it. Each search starts on the default handler.
TEST_F(SearchTabEngineTest, SearchesReuseHandlersAndDeleteDroppedOnesOneSearchLater) {
    Search({"Code", "Era", "Full Text"});
    KreSearchHandler* pCode = m_pSearch->GetHandler(0);
    KreSearchHandler* pText = m_pSearch->GetHandler(2);
    EXPECT_EQ(m_pSearch->GetPreviousHandlerCount(), 0u);

    // Era dropped, Title new.
    Search({"Code", "Full Text", "Title"});
    EXPECT_EQ(Handlers(), (Texts{"Code fixed", "Full Text text", "Title text"}));
    EXPECT_EQ(m_pSearch->GetHandler(0), pCode);
    EXPECT_EQ(m_pSearch->GetHandler(1), pText);
    EXPECT_EQ(m_pSearch->GetPreviousHandlerCount(), 1u);  // Era's

    // Era again: a new handler, Era's old one is gone with the previous search's leftovers.
    Search({"Era"});
    EXPECT_EQ(Handlers(), (Texts{"Era date"}));
    EXPECT_EQ(m_pSearch->GetPreviousHandlerCount(), 3u);
    EXPECT_EQ(KreGetCurrentHandler(), m_pSearch->GetDefaultHandler());
}

// The fault of a failed selection: the shown handler stays on one that the search after next
// deletes. StartSearch moves the tab and the process to the default handler first, so the
// current handler stays usable (the sanitizer sees no use of a freed handler).
TEST_F(SearchTabEngineTest, AFailedSelectionLeavesNoDeletedHandlerShown) {
    Search({"Era", "Code"});
    ASSERT_TRUE(m_pSearch->SelectHandler(u"Era"));
    KreSearchHandler* pEra = m_pSearch->GetCurrentHandler();
    EXPECT_EQ(KreGetCurrentHandler(), pEra);
    EXPECT_EQ(m_pSearch->GetNavigator(), pEra->GetDisplayNav());

    Search({"Code"});
    EXPECT_FALSE(m_pSearch->SelectHandler(u"Era"));  // gone from this search: nothing changes
    EXPECT_FALSE(m_pSearch->SelectHandler(u"Nothing"));
    EXPECT_EQ(m_pSearch->GetCurrentHandler(), m_pSearch->GetHandler(0));

    Search({"Full Text"});  // Era's handler is deleted now
    EXPECT_EQ(m_pSearch->GetPreviousHandlerCount(), 1u);
    EXPECT_EQ(KreGetCurrentHandler(), m_pSearch->GetDefaultHandler());
    ASSERT_NE(m_pSearch->GetCurrentHandler(), nullptr);
    // The default handler's empty criterion gives no query the books accept.
    EXPECT_FALSE(m_pSearch->RunSearch(u"ocelots", false, false));
    EXPECT_NE(m_pSearch->GetNavigator(), nullptr);
    m_pSearch->SelectFirst();
    EXPECT_TRUE(m_pSearch->HasCurrentValues());

    // An empty name selects the first handler; no handlers: true and nothing changes.
    EXPECT_TRUE(m_pSearch->SelectHandler(u""));
    EXPECT_EQ(KreGetCurrentHandler(), m_pSearch->GetHandler(0));
    EXPECT_FALSE(m_pSearch->RunFixedSearch());  // a text handler runs none
}

// Criterion names and query names, with the handler of each selected on the way.
TEST_F(SearchTabEngineTest, CriterionNamesSelectTheirHandlers) {
    Search();
    wstring name;
    EXPECT_FALSE(m_pSearch->FirstCriterionName(name));
    EXPECT_EQ(name, u"Code");
    EXPECT_EQ(KreGetCurrentHandler(), m_pSearch->GetHandler(0));
    Texts names;
    bool bTitle = false;
    while (!bTitle && m_pSearch->GetCurrentCriterion() != nullptr) {
        bTitle = m_pSearch->NextCriterionName(name);
        names.push_back(NarrowText(name));
    }
    EXPECT_TRUE(bTitle);
    EXPECT_EQ(names, (Texts{"Era", "Keyword", "Media", "Odd", "Subject", "Full Text", "Title"}));
    EXPECT_EQ(KreGetCurrentHandler(), m_pSearch->GetHandler(5));
    EXPECT_FALSE(m_pSearch->NextCriterionName(name));
    EXPECT_EQ(name, u"");

    EXPECT_TRUE(m_pSearch->FirstCriterionQueryName(name));
    EXPECT_EQ(name, u"CODE");
    EXPECT_TRUE(m_pSearch->NextCriterionQueryName(name));
    EXPECT_EQ(name, u"ERA");
    EXPECT_TRUE(m_pSearch->GetCurrentQueryName(name));
    EXPECT_EQ(name, u"ERA");
    EXPECT_EQ(KreGetCurrentHandler(), m_pSearch->GetHandler(1));

    m_pSearch->GetTextCriterionName(name);
    EXPECT_EQ(name, u"Full Text");
    const struct {
        const char16_t* m_pName;
        std::int32_t m_lType;
    } kTypes[] = {{u"Era", 7}, {u"Title", 5}, {u"Full Text", 6}, {u"Odd", 9}, {u"None", 0}};
    for (const auto& test : kTypes) {
        EXPECT_EQ(KindNumber(m_pSearch->GetCriterionType(test.m_pName)), test.m_lType)
            << NarrowText(test.m_pName);
    }
}

// The keyword handler is the handler of the criterion named exactly "Keyword", looked up anew
// after each StartSearch.
TEST_F(SearchTabEngineTest, TheKeywordHandlerIsLookedUpPerSearch) {
    Search({"Code", "Keyword"});
    KreSrchStringHandler* pKeyword = m_pSearch->GetKeywordHandler();
    ASSERT_NE(pKeyword, nullptr);
    EXPECT_EQ(pKeyword, m_pSearch->GetHandler(1));
    EXPECT_EQ(m_pSearch->GetKeywordHandler(), pKeyword);
    Search({"Code"});
    EXPECT_EQ(m_pSearch->GetKeywordHandler(), nullptr);
    // The search that dropped it left it among the previous handlers; this one deleted it.
    Search({"Code", "Keyword"});
    ASSERT_EQ(m_pSearch->GetHandlerCount(), 2u);
    EXPECT_EQ(m_pSearch->GetKeywordHandler(), m_pSearch->GetHandler(1));
    EXPECT_EQ(KindOf(m_pSearch->GetKeywordHandler()), "string");
}

// The six settings are stored under each text criterion's display name, each through its
// preference's range check; other criteria get none.
TEST_F(SearchTabEngineTest, SearchSettingsAreSavedPerTextCriterionWithinTheirRanges) {
    Search({"Keyword", "Full Text", "Title"});
    struct Case {
        const char* m_pLabel;
        std::int32_t m_lValues[6];
        std::int32_t m_lStored[6];
    } const kCases[] = {
        {"every value taken", {2, 3, 2, 250, 40, 1}, {2, 3, 2, 250, 40, 1}},
        {"zeros refused", {0, 0, 0, 0, 0, 0}, {2, 3, 2, 250, 40, 1}},
        {"hit limits above 5000 refused", {1, 1, 1, 5001, 9000, 2}, {1, 1, 1, 250, 40, 2}},
        // 70000 and 65636 hold 4464 and 100 in their low 16 bits: refused, not cut down.
        {"hit limits beyond 16 bits refused", {1, 1, 1, 70000, 65636, 2}, {1, 1, 1, 250, 40, 2}},
        {"largest hit limits", {1, 1, 1, 5000, 5000, 2}, {1, 1, 1, 5000, 5000, 2}},
    };
    KrdUserPreferences& prefs = Preferences();
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLabel);
        const std::int32_t* v = test.m_lValues;
        m_pSearch->SaveSearchSettings(v[0], v[1], v[2], v[3], v[4], v[5]);
        for (const wstring& suffix : {wstring(u"Full Text"), wstring(u"Title")}) {
            SCOPED_TRACE(NarrowText(suffix));
            const std::int32_t stored[6] = {
                prefs.GetSearchMeth(suffix), prefs.GetSearchWithin(suffix),
                prefs.GetMultWord(suffix),   prefs.GetMaxSeHits(suffix),
                prefs.GetTopNumHits(suffix), prefs.GetSearchSortOrder(suffix)};
            EXPECT_EQ(std::vector<std::int32_t>(stored, stored + 6),
                      std::vector<std::int32_t>(test.m_lStored, test.m_lStored + 6));
        }
    }
    // The keyword criterion keeps the defaults.
    EXPECT_EQ(prefs.GetSearchMeth(u"Keyword"), 1);
    EXPECT_EQ(prefs.GetMaxSeHits(u"Keyword"), 1000);
}

// A search of three criteria, each handler running its own query over the indexed book, then
// the same search with one criterion changed: the kept handlers are the same objects and keep
// their hits, the new criterion gets a new handler.
TEST_F(SearchTabEngineTest, SearchesOfSeveralCriteriaFindTheirHits) {
    IndexBook();
    EXPECT_EQ(Search({"Keyword", "Full Text", "Title"}),
              (Texts{"Keyword=0", "Full Text=1", "Title=1"}));
    KreSearchHandler* pText = m_pSearch->GetHandler(1);
    KreSearchHandler* pTitle = m_pSearch->GetHandler(2);
    struct Case {
        const char16_t* m_pCriterion;
        const char16_t* m_pText;
        Texts m_Hits;
    } const kCases[] = {
        {u"Full Text", u"ocelots", {"Ocelots and wolves", "Roman herons"}},
        {u"Title", u"wolf", {"Wolf days"}},
        {u"Keyword", u"Predators", {"Ocelots and wolves", "Wolf days"}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(NarrowText(test.m_pCriterion));
        ASSERT_TRUE(m_pSearch->SelectHandler(test.m_pCriterion));
        EXPECT_TRUE(m_pSearch->RunSearch(test.m_pText, false, false));
        EXPECT_EQ(Hits(m_pSearch->GetCurrentHandler()), test.m_Hits);
        EXPECT_TRUE(m_pSearch->GetCurrentHandler()->PollCounts());
    }
    // Every count is exact: no handler's result position is approximate; every list of hits
    // holds its sons in order.
    EXPECT_FALSE(m_pSearch->AreSearchResultsApproximate());
    EXPECT_TRUE(m_pSearch->AreListsValid());

    // The keyword criterion replaced by the date criterion.
    EXPECT_EQ(Search({"Era", "Full Text", "Title"}), (Texts{"Era=1", "Full Text=1", "Title=1"}));
    EXPECT_EQ(m_pSearch->GetHandler(1), pText);
    EXPECT_EQ(m_pSearch->GetHandler(2), pTitle);
    EXPECT_EQ(Hits(pText), (Texts{"Ocelots and wolves", "Roman herons"}));
    EXPECT_EQ(m_pSearch->GetPreviousHandlerCount(), 1u);  // the keyword handler, for now
    ASSERT_TRUE(m_pSearch->SelectHandler(u"Title"));
    EXPECT_TRUE(m_pSearch->RunSearch(u"herons", false, false));
    EXPECT_EQ(Hits(pTitle), Texts{"Roman herons"});
    // A search of nothing found shows no hits.
    ASSERT_TRUE(m_pSearch->SelectHandler(u"Full Text"));
    EXPECT_TRUE(m_pSearch->RunSearch(u"giraffes", false, false));
    EXPECT_EQ(Hits(pText), Texts{});
}

// All the hits, or a range of picked hits that overlap, go into the current binder each once.
TEST_F(SearchTabEngineTest, HitsAreAddedToTheBinderEachOnce) {
    IndexBook();
    KreBinderHandler binders;
    Search({"Full Text"});
    EXPECT_FALSE(m_pSearch->AddResultsToBinder(&binders));  // the default handler lists nothing
    ASSERT_TRUE(m_pSearch->SelectHandler(u"Full Text"));
    ASSERT_TRUE(m_pSearch->RunSearch(u"ocelots", false, false));
    EXPECT_FALSE(m_pSearch->AddResultsToBinder(nullptr));

    ASSERT_TRUE(binders.CreateBinder(u"All finds"));
    ASSERT_TRUE(binders.SelectBinder(u"All finds"));
    EXPECT_TRUE(m_pSearch->AddResultsToBinder(&binders));
    EXPECT_EQ(Items(binders, u"All finds"), (Texts{"Ocelots and wolves", "Roman herons"}));

    // Nothing picked, nothing selected: false.
    ASSERT_TRUE(binders.CreateBinder(u"Picked"));
    ASSERT_TRUE(binders.SelectBinder(u"Picked"));
    auto* pDisplay = dynamic_cast<KreTreeCtrlNav*>(m_pSearch->GetCurrentHandler()->GetDisplayNav());
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_FALSE(m_pSearch->AddSelectedToBinder(&binders));
    // The range of both hits, and the second hit picked once more.
    KrnDONav first(*pDisplay, true);
    first.SetRootVisible(false);
    ASSERT_NE(first.GoToFirst(), nullptr);
    KrnDONav second(first, true);
    ASSERT_NE(second.GoToNext(), nullptr);
    pDisplay->GetRangeSet().Insert(NavRange(&first, &second));
    pDisplay->GetRangeSet().Insert(NavRange(&second, nullptr));
    EXPECT_TRUE(m_pSearch->AddSelectedToBinder(&binders));
    EXPECT_EQ(Items(binders, u"Picked"), (Texts{"Ocelots and wolves", "Roman herons"}));
    pDisplay->GetRangeSet().Clear();
}

// The subject tree searches a leaf only while a hierarchy handler is current; the keyword list
// answers a string item. Results show roots and media items by the search rule.
TEST_F(SearchTabEngineTest, CriterionEnginesFollowTheCurrentHandler) {
    Search({"Keyword", "Subject", "Code"});
    KreSrchHrchyTree& tree = *m_pSearch->GetHierarchyTree();
    KreSrchStringEngine& keywords = *m_pSearch->GetStringEngine();
    ASSERT_TRUE(m_pSearch->SelectHandler(u"Code"));
    EXPECT_EQ(tree.GetNavigator(), nullptr);
    EXPECT_EQ(keywords.GetNavigator(), nullptr);
    EXPECT_FALSE(m_pSearch->RefreshCriterionPane());
    EXPECT_FALSE(keywords.SelectCurrent());
    // A leaf activated while the fixed handler is current: 4, and no search.
    KrnDONav leaf(m_pEngine->GetControlTower(), 14, nullptr, nullptr, 0);
    EXPECT_EQ(tree.Activate(&leaf), KreActivation::kCriterionSearched);
    EXPECT_EQ(m_pSearch->GetCurrentHandler()->GetQuery()->GetConditionCount(), 0u);

    ASSERT_TRUE(m_pSearch->SelectHandler(u"Subject"));
    EXPECT_EQ(tree.GetNavigator(), m_pSearch->GetCurrentHandler()->GetListNav());
    EXPECT_EQ(keywords.GetNavigator(), nullptr);
    ASSERT_TRUE(m_pSearch->SelectHandler(u"Keyword"));
    EXPECT_EQ(keywords.GetNavigator(), m_pSearch->GetCurrentHandler()->GetListNav());
    EXPECT_EQ(keywords.Activate(nullptr), KreActivation::kStringItem);
    EXPECT_EQ(keywords.ClassifyDO(nullptr), KreImagePair{});
    EXPECT_FALSE(m_pSearch->HasCurrentValues());  // the keyword list is empty

    KrdRootDO root;
    EXPECT_EQ(m_pSearch->ClassifyDO(&root), (KreImagePair{14, 14}));
}

// The keyword search of a topic item (here a hit of a full-text search) takes the first two of
// the keywords its text's markers give: one condition per keyword, the second joined by OR, and
// the keyword handler's list shows the items of either. An item without keywords applies a
// query without conditions and gives two empty texts. The reading context counts every keyword.
TEST_F(SearchTabEngineTest, AKeywordSearchTakesTheFirstTwoKeywordsOfTheCurrentItem) {
    KreReadingContext* pContext = m_pEngine->GetReadingContext();
    ASSERT_NE(pContext, nullptr);
    IndexBook();
    Search({"Keyword", "Full Text"});
    KreSrchStringHandler* pKeyword = m_pSearch->GetKeywordHandler();
    ASSERT_NE(pKeyword, nullptr);
    struct Case {
        const char16_t* m_pWord;
        const char* m_pItem;
        std::int32_t m_lKeywords;
        const char* m_pFirst;
        const char* m_pDisplay;
        std::size_t m_lConditions;
        Texts m_Hits;
    } const kCases[] = {
        {u"sing", "Roman herons", 0, "", "", 0, {}},
        {u"chased",
         "Wolf days",
         1,
         "Predators",
         "Predators ",
         1,
         {"Ocelots and wolves", "Wolf days"}},
        {u"hunt",
         "Ocelots and wolves",
         2,
         "Wild cats",
         "Wild cats OR Predators ",
         2,
         {"Dusk watch", "Ocelots and wolves", "Wolf days"}},
        // The third keyword (Wild cats) is left out of the search.
        {u"call", "Dusk watch", 3, "Owls", "Owls OR Night birds ", 2, {"Dusk watch"}},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pItem);
        ASSERT_TRUE(m_pSearch->SelectHandler(u"Full Text"));
        ASSERT_TRUE(m_pSearch->RunSearch(test.m_pWord, false, false));
        KrnDONav hit(*m_pSearch->GetCurrentHandler()->GetDisplayNav(), true);
        hit.SetRootVisible(false);
        ASSERT_EQ(Name(hit.GoToFirst()), test.m_pItem);
        pContext->OpenTopic(&hit);
        ASSERT_TRUE(pContext->RecordInHistoryA());  // shown: the current media
        EXPECT_EQ(pContext->GetKeywordCount(), test.m_lKeywords);
        wstring first = u"left over";
        wstring display = u"left over";
        pKeyword->SearchKeywords(first, display);
        EXPECT_EQ(NarrowText(first), test.m_pFirst);
        EXPECT_EQ(NarrowText(display), test.m_pDisplay);
        KrdQuery& query = *pKeyword->GetQuery();
        ASSERT_EQ(query.GetConditionCount(), test.m_lConditions);
        for (std::size_t i = 0; i < test.m_lConditions; ++i) {
            EXPECT_EQ(query.GetCondition(i)->GetConnector(),
                      i == 0 ? KrdQueryCondition::kNoConnector : KrdQueryCondition::kOr);
            EXPECT_EQ(query.GetCondition(i)->GetFieldType().GetQueryName(), u"KEYWORD");
        }
        if (test.m_lConditions > 0) {
            EXPECT_EQ(Hits(pKeyword), test.m_Hits);
        }
    }
}

// Two small books of the sample's layout beside the fixture book (1): 2 "Wild Atlas" and 3
// "Marsh Notes", each with items of its own. Book 3's tree carries a KEYWORD field besides the
// tree layout; its "Marsh wolves" holds "Wild cats" there and other keywords in its text.
constexpr char16_t kAtlasIsbn[] = u"0-00-000003-5";
constexpr char16_t kMarshIsbn[] = u"0-00-000004-3";

const std::vector<quillora::testing::IndexFixtureItem>& AtlasItems() {
    static const std::vector<quillora::testing::IndexFixtureItem> s_Items = {
        {50, 1, 4, u"Wolf tracks", u"<!keyword=Predators><p>Ocelots cross the snow.</p>"},
        {51, 1, 4, u"Snow herons", u"<p>Herons wait in the snow.</p>"},
    };
    return s_Items;
}

const std::vector<quillora::testing::IndexFixtureItem>& MarshItems() {
    static const std::vector<quillora::testing::IndexFixtureItem> s_Items = {
        {60, 1, 4, u"Marsh wolves", u"<!keyword=Marsh birds;Wild cats><p>Wolves roam the fen.</p>"},
        {61, 1, 4, u"Quiet reeds", u"<p>Ocelots sleep in the reeds.</p>"},
    };
    return s_Items;
}

// A book's tree with a KEYWORD field after the tree layout.
class KeywordTreeTable : public KrdTreeTable {
public:
    bool CreateTable() override {
        static const KrdFieldSpec kFields[] = {
            {"ID", 'C', 4},        {"NAMESORT", 'C', 80},  {"NAME", 'M', 10},
            {"PARENTID", 'C', 4},  {"CHILDNUM", 'C', 4},   {"NUMCHILD", 'C', 4},
            {"MOTYPE", 'C', 1},    {"MEDIATYP", 'C', 1},   {"DOTYPE", 'C', 1},
            {"USERNOTE", 'M', 10}, {"PARAGRPHNO", 'C', 1}, {"HTMLLEVEL", 'C', 1},
            {"LANG", 'C', 1},      {"VERSION", 'C', 2},    {"EMBEDLIST", 'M', 10},
            {"REFLIST", 'M', 10},  {"MEDIADBID", 'C', 4},  {"DUPLICAT", 'C', 1},
            {"KEYWORD", 'M', 10},
        };
        return CreateTableWithFields(*this, kFields);
    }
};

class ThreeBookSearchTest : public SearchTabEngineTest {
protected:
    void WriteOtherBooks() override {
        const SamplePairs attributes = {{u"Book Version #", u"1.0.0.0"},
                                        {u"Search Language", u"2"}};
        const SampleBook atlas{kAtlasIsbn, kInstalledBookSet, u"Wild Atlas", attributes};
        const SampleBook marsh{kMarshIsbn, kInstalledBookSet, u"Marsh Notes", attributes};
        const std::int32_t lLocation = KrdPathLocation::kDataOnly;
        std::string error;
        ASSERT_TRUE(RunSampleStep(
            [&] {
                WriteSampleBookTables(m_Library, atlas, lLocation, true);
                WriteSampleBookTables(m_Library, marsh, lLocation, true);
                KeywordTreeTable tree;
                CreateSampleTable(tree, SampleBookPath(m_Library, KrdLibraryKind::kMediaTable,
                                                       kMarshIsbn, lLocation));
                KrdTable& table = *tree.GetTable();
                for (const auto& [lID, name] :
                     {std::pair<std::uint32_t, wstring>{1, marsh.m_Title}, {2, u"Introduction"}}) {
                    CheckSample(
                        table.AppendStart() == 0 && table.Blank() == 0 &&
                            table.AssignUInt32("ID", lID) == 0 &&
                            table.AssignString("NAME", name) == 0 &&
                            table.AssignUInt32("PARENTID", lID == 1 ? 0 : 1) == 0 &&
                            table.AssignUInt32("CHILDNUM", 1) == 0 &&
                            table.AssignUInt32("NUMCHILD", lID == 1 ? 1 : 0) == 0 &&
                            table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                            table.AssignString("DUPLICAT", u"0") == 0 && table.Append() == 0,
                        "the tree of the third book");
                }
                std::unique_ptr<KrdTable> pLibrary = OpenExistingTable(
                    1, SampleKindPath(m_Library, KrdLibraryKind::kLibraryTable, lLocation));
                CheckSample(pLibrary != nullptr, "the library table");
                AppendSampleLibraryRecord(*pLibrary, 2, atlas);
                AppendSampleLibraryRecord(*pLibrary, 3, marsh);
                CheckSample(pLibrary->Flush() == 0, "the library table");
            },
            error))
            << error;
        ASSERT_TRUE(
            quillora::testing::AppendIndexFixtureItems(m_Library, kAtlasIsbn, AtlasItems(), error))
            << error;
        ASSERT_TRUE(
            quillora::testing::AppendIndexFixtureItems(m_Library, kMarshIsbn, MarshItems(), error))
            << error;
        std::unique_ptr<KrdTable> pTree = OpenExistingTable(
            1, SampleBookPath(m_Library, KrdLibraryKind::kMediaTable, kMarshIsbn, lLocation));
        ASSERT_NE(pTree, nullptr);
        ASSERT_EQ(pTree->SeekUInt32(60, "ID", true), 0);
        ASSERT_EQ(pTree->AssignString("KEYWORD", u"Wild cats"), 0);
        ASSERT_EQ(pTree->Flush(), 0);
    }

    // A copy of the library list's record of the book of that id; null when it is not listed.
    std::unique_ptr<KrdDO> LibraryBook(std::uint32_t in_lID) {
        KrnDONav books(*m_pEngine->GetBookEngine()->GetNavigator(), true);
        for (KrdDO* pDO = books.GoToFirst(); pDO != nullptr; pDO = books.GoToNext()) {
            auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
            if (pBook != nullptr && pBook->GetIDValue() == in_lID) {
                return pBook->Clone();
            }
        }
        return nullptr;
    }

    void IndexAllBooks() {
        for (std::uint32_t lBook : {1u, 2u, 3u}) {
            IndexBook(lBook);
        }
    }

    struct HitCase {
        const char16_t* m_pCriterion;
        const char16_t* m_pText;
        const char* m_pHits;
    };
    // Runs each case's search through its criterion's handler and compares its hits by book.
    void RunCases(std::initializer_list<HitCase> in_Cases) {
        for (const HitCase& test : in_Cases) {
            SCOPED_TRACE(NarrowText(test.m_pCriterion) + " " + NarrowText(test.m_pText));
            ASSERT_TRUE(m_pSearch->SelectHandler(test.m_pCriterion));
            EXPECT_TRUE(m_pSearch->RunSearch(test.m_pText, false, false));
            EXPECT_EQ(HitsByBook(m_pSearch->GetCurrentHandler()), test.m_pHits);
        }
        EXPECT_TRUE(m_pSearch->AreListsValid());
    }
};

// With three books whose criteria tables hold the same criteria, the search tab lists each
// criterion once.
TEST_F(ThreeBookSearchTest, EachCriterionIsListedOnceWhateverTheBooks) {
    Texts names;
    for (KrdQryTypeDO* pCriterion = m_pSearch->FirstCriterion(); pCriterion != nullptr;
         pCriterion = m_pSearch->NextCriterion()) {
        names.push_back(Name(pCriterion));
    }
    Texts once = names;
    once.erase(std::unique(once.begin(), once.end()), once.end());
    EXPECT_EQ(names, once);
    EXPECT_FALSE(names.empty());
}

// A book whose folder is gone: opening it shows nothing of another book, and no navigator
// check line is written.
TEST_F(ThreeBookSearchTest, ABookWhoseFolderIsGoneShowsNothingOfAnother) {
    m_pSearch.reset();
    DestroyGuiEngine();
    std::filesystem::remove_all(DataFolder() / "Books" / kAtlasIsbn);
    m_Library.ClearPathCache();
    testing::internal::CaptureStderr();
    m_pEngine = CreateGuiEngine(quillora::testing::WinPath(ProgramFolder() / "Engine.dll"));
    ASSERT_NE(nullptr, m_pEngine);
    m_pEngine->SetRootFallback(true);
    ASSERT_TRUE(m_pEngine->OpenLibrary(0));
    m_pEngine->CreateEngines(false);
    KreBookHandler* pHandler = m_pEngine->GetBookHandler();
    std::unique_ptr<KrdDO> pGone = LibraryBook(2);
    std::set<std::uint32_t> shown;
    ASSERT_NE(pGone, nullptr);
    {
        EXPECT_FALSE(pHandler->SetBook(pGone.get()));
        if (KrnDONav* pDisplay = pHandler->GetDisplayNav()) {
            KrnDONav walk(*pDisplay, true);
            for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
                const KrdDOID* pID = pDO->GetBookID();
                shown.insert(pID != nullptr ? pID->GetValue() : 0);
            }
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("navigator check failed"), std::string::npos) << err;
    EXPECT_TRUE(shown.empty() || shown == std::set<std::uint32_t>{2})
        << "shown books: " << shown.size();
    // The book is noted once, by its name, for the reader to tell.
    const std::vector<wstring>& notes = m_pEngine->GetLibrary()->GetUnreadableBooks();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(u"Wild Atlas"), wstring::npos) << NarrowText(notes[0]);
    m_pSearch = std::make_unique<KreSearchTabEngine>();
}

// A book whose tree table is damaged (cut, emptied, its header zeroed) after its collection
// was made: a search over the three books finds the other books' hits, and the damaged book is
// left out and noted once, by its name, for the reader to tell.
TEST_F(ThreeBookSearchTest, ABookWithADamagedTreeIsLeftOutOfTheSearchAndNoted) {
    IndexAllBooks();
    const std::filesystem::path tree = DataFolder() / "Books" / kAtlasIsbn / "tree.dbf";
    const std::string intact = quillora::testing::ReadFileBytes(tree);
    ASSERT_GT(intact.size(), 64u);
    const struct {
        const char* m_pName;
        std::string m_Bytes;
    } cases[] = {
        {"cut", intact.substr(0, intact.size() / 2)},
        {"emptied", ""},
        {"header zeroed", std::string(32, '\0') + intact.substr(32)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        m_pSearch.reset();
        DestroyGuiEngine();
        quillora::testing::WriteFileBytes(tree, test.m_Bytes);
        NotifyFileReplaced(quillora::testing::WinPath(tree.parent_path() / "tree"));
        KrdQryControlVerity::ResetForTest();
        m_pEngine = CreateGuiEngine(quillora::testing::WinPath(ProgramFolder() / "Engine.dll"));
        ASSERT_NE(nullptr, m_pEngine);
        m_pEngine->SetRootFallback(true);
        ASSERT_TRUE(m_pEngine->OpenLibrary(0));
        m_pEngine->CreateEngines(false);
        m_pSearch = std::make_unique<KreSearchTabEngine>();
        ASSERT_EQ(Search({"Full Text"}), (Texts{"Full Text=1"}));
        RunCases(
            {{u"Full Text", u"ocelots", "1: Ocelots and wolves, Roman herons | 3: Quiet reeds"},
             {u"Full Text", u"herons", "1: Roman herons"}});
        const std::vector<wstring>& notes = m_pEngine->GetLibrary()->GetUnreadableBooks();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(u"Wild Atlas"), wstring::npos) << NarrowText(notes[0]);
        EXPECT_NE(notes[0].find(u"tree.dbf"), wstring::npos) << NarrowText(notes[0]);
    }
}

// The open-books list with three books: its root answers the books it holds, and removing one
// book's entries leaves the others.
TEST_F(ThreeBookSearchTest, TheOpenBooksListCountsItsBooksAndLosesOnlyTheRemovedOne) {
    KreBookHandler* pHandler = m_pEngine->GetBookHandler();
    ASSERT_NE(pHandler, nullptr);
    std::int32_t lListed = -1;
    ASSERT_TRUE(pHandler->GetListCount(lListed));
    EXPECT_EQ(lListed, 3);
    std::unique_ptr<KrdDO> pSecond = LibraryBook(2);
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(
        m_pEngine->GetShelfEngine()->RemoveFromEngineList(static_cast<KrdBookDO&>(*pSecond)));
    ASSERT_TRUE(pHandler->GetListCount(lListed));
    EXPECT_EQ(lListed, 2);
    KrnDONav openBooks(*pHandler->GetListNav(), true);
    std::set<std::uint32_t> left;
    for (KrdDO* pDO = openBooks.GoToFirst(); pDO != nullptr; pDO = openBooks.GoToNext()) {
        if (const KrdDOID* pID = pDO->GetBookID(); pID != nullptr) {
            left.insert(pID->GetValue());
        }
    }
    EXPECT_EQ(left, (std::set<std::uint32_t>{1, 3}));
}

// A search of three criteria over three books, each handler's query run over every book's
// collection; then one criterion changed (its handler replaced, the others kept with their
// hits), then a search of two criteria. A leak of a dropped handler shows under the sanitizer.
TEST_F(ThreeBookSearchTest, SearchesOfSeveralCriteriaFindTheHitsOfEachBook) {
    IndexAllBooks();
    EXPECT_EQ(Search({"Keyword", "Full Text", "Title"}),
              (Texts{"Keyword=0", "Full Text=1", "Title=1"}));
    KreSearchHandler* pKeyword = m_pSearch->GetHandler(0);
    KreSearchHandler* pText = m_pSearch->GetHandler(1);
    RunCases({
        {u"Full Text", u"ocelots",
         "1: Ocelots and wolves, Roman herons | 2: Wolf tracks | 3: Quiet reeds"},
        {u"Title", u"wolf", "1: Wolf days | 2: Wolf tracks"},
        {u"Keyword", u"Predators", "1: Ocelots and wolves, Wolf days | 2: Wolf tracks"},
    });

    // Title replaced by Era: Keyword and Full Text keep their handlers and hits.
    EXPECT_EQ(Search({"Keyword", "Full Text", "Era"}),
              (Texts{"Era=1", "Keyword=0", "Full Text=1"}));
    EXPECT_EQ(Handlers(), (Texts{"Era date", "Keyword string", "Full Text text"}));
    EXPECT_EQ(m_pSearch->GetHandler(1), pKeyword);
    EXPECT_EQ(m_pSearch->GetHandler(2), pText);
    EXPECT_EQ(m_pSearch->GetPreviousHandlerCount(), 1u);  // Title's, for now
    EXPECT_EQ(HitsByBook(pText),
              "1: Ocelots and wolves, Roman herons | 2: Wolf tracks | 3: Quiet reeds");
    RunCases({
        {u"Full Text", u"herons", "1: Roman herons | 2: Snow herons"},
        {u"Keyword", u"Wild cats", "1: Dusk watch, Ocelots and wolves | 3: Marsh wolves"},
    });

    // Two criteria: Title gets a new handler (its old one went with the search before).
    EXPECT_EQ(Search({"Full Text", "Title"}), (Texts{"Full Text=1", "Title=1"}));
    EXPECT_EQ(m_pSearch->GetHandler(0), pText);
    EXPECT_EQ(m_pSearch->GetPreviousHandlerCount(), 2u);  // Era's and Keyword's
    RunCases({
        {u"Full Text", u"snow", "2: Snow herons, Wolf tracks"},
        {u"Title", u"quiet", "3: Quiet reeds"},
        {u"Full Text", u"giraffes", ""},
    });
}

// An item of a book whose tree has a KEYWORD field: the field's value is the item's one
// keyword, before the keywords of its text's markers.
TEST_F(ThreeBookSearchTest, AKeywordFieldOfTheTreeGivesTheItemsKeyword) {
    KreReadingContext* pContext = m_pEngine->GetReadingContext();
    ASSERT_NE(pContext, nullptr);
    IndexAllBooks();
    Search({"Keyword", "Full Text"});
    KreSrchStringHandler* pKeyword = m_pSearch->GetKeywordHandler();
    ASSERT_NE(pKeyword, nullptr);
    ASSERT_TRUE(m_pSearch->SelectHandler(u"Full Text"));
    ASSERT_TRUE(m_pSearch->RunSearch(u"roam", false, false));
    KrnDONav hit(*m_pSearch->GetCurrentHandler()->GetDisplayNav(), true);
    hit.SetRootVisible(false);
    ASSERT_EQ(Name(hit.GoToFirst()), "Marsh wolves");
    pContext->OpenTopic(&hit);
    ASSERT_TRUE(pContext->RecordInHistoryA());  // shown: the current media
    EXPECT_EQ(pContext->GetKeywordCount(), 1);
    wstring first;
    wstring display;
    pKeyword->SearchKeywords(first, display);
    EXPECT_EQ(NarrowText(first), "Wild cats");
    EXPECT_EQ(NarrowText(display), "Wild cats ");
    EXPECT_EQ(pKeyword->GetQuery()->GetConditionCount(), 1u);
    EXPECT_EQ(HitsByBook(pKeyword), "1: Dusk watch, Ocelots and wolves | 3: Marsh wolves");
}

}  // namespace
