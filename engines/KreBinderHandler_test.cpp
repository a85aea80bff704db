// The binder handler on the navigator's fixture library: binders created, renamed, copied and
// deleted by name (names in use refused), items added and taken back (the item added, after a
// sort too, once), and the deletion of a frozen page through the reading context's histories.
#include "engines/KreBinderHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreReadingContext.h"
#include "engines/KreTreeCtrlNav.h"
#include "engines/KreTreeEngine.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdUserPreferences.h"
#include "testsupport/TestEnvironment.h"

namespace {

// The briefcase's root holds "Herbs" (a book reference and a web page) and the empty "Spices".
class BinderHandlerTest : public krn::testing::NavigatorLibraryTest {
protected:
    // The rows link up through their first two numbers: rows 3 and 4 carry 2 and so belong to
    // "Herbs", rows 2 and 5 carry 1 and belong to "Briefcase". The fourth number equals how many
    // rows point back at the row: 2 for "Briefcase", 2 for "Herbs", 0 for "Spices". Adding a row
    // therefore means raising its parent's number too, and changing the lists the tests expect.
    std::vector<BriefcaseRecord> BriefcaseRecords() const override {
        return {{1, 0, 1, 2, KrdDOType::kBinder, 0, u"Briefcase"},
                {2, 1, 1, 2, KrdDOType::kBinder, 0, u"Herbs"},
                {3, 2, 1, 0, KrdDOType::kBook, 1, u"Handbook reference"},
                {4, 2, 2, 0, KrdDOType::kUrlMedia, 0, u"Mint site"},
                {5, 1, 2, 0, KrdDOType::kBinder, 0, u"Spices"}};
    }
    // The order matters: the base fixture comes first because the engine's path is built from
    // m_Root, the library is opened before the engines are created, and the binder handler comes
    // last. This handler belongs to the fixture; only the full engine build test asks the engine
    // for its own.
    void SetUp() override {
        NavigatorLibraryTest::SetUp();
        m_pEngine = CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, m_pEngine);
        m_pEngine->SetRootFallback(true);
        ASSERT_TRUE(m_pEngine->OpenLibrary(8));
        m_pEngine->CreateEngines(true);  // the control tower
        ASSERT_NE(m_pEngine->GetControlTower(), nullptr);
        m_pHandler = std::make_unique<KreBinderHandler>();
    }
    // Teardown runs against the order of SetUp, so the handler is gone before the engine it worked
    // with. The full engine build test has already reset the handler and destroyed the engine when
    // it ends, so both steps also run with nothing left to release.
    void TearDown() override {
        m_pHandler.reset();
        DestroyGuiEngine();
        KreResetImageTables();
        NavigatorLibraryTest::TearDown();
    }

    // The binders' names in list order.
    std::vector<std::string> Binders() {
        std::vector<std::string> names;
        // A marker text instead of an empty vector makes a comparison fail with a readable reason,
        // and keeps a missing list apart from a list without binders.
        if (m_pHandler->GetListNav() == nullptr) {
            return {"(no list)"};
        }
        // The walk uses a navigator of its own made from the list's, so the stepping calls are not
        // made on the handler's navigator.
        KrnDONav walk(*m_pHandler->GetListNav(), false);
        wstring name;
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            if (walk.GetCurrentLevel() == 0) {  // the first level below the hidden root
                names.push_back(NarrowText(pDO->GetDisplayName(name, 0)));
            }
        }
        return names;
    }
    // The names of a binder's items in order.
    std::vector<std::string> Items(const wstring& in_Binder) {
        std::vector<std::string> names;
        // The navigator is a new one that the caller owns. A name without a binder gives null and
        // thus "(no binder)", while an existing binder without items gives an empty vector; the
        // check of "Empty" after the copy cases relies on that difference.
        std::unique_ptr<KreTreeCtrlNav> pNav = m_pHandler->NewBinderNav(in_Binder);
        if (!pNav) {
            return {"(no binder)"};
        }
        KrnDONav walk(*pNav, false);
        wstring name;
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
            if (walk.GetCurrentLevel() == 0) {  // the first level below the hidden root
                names.push_back(NarrowText(pDO->GetDisplayName(name, 0)));
            }
        }
        return names;
    }
    // The name is also the last part of the URL, so pages with different names differ in their URL
    // as well. The test owns the page and hands the handler a plain pointer, which lets one page
    // be added several times.
    static std::unique_ptr<KrdUrlMediaDO> Page(const wstring& in_Name) {
        auto pPage = std::make_unique<KrdUrlMediaDO>();
        pPage->SetName(in_Name);
        pPage->SetURL(u"http://example.org/" + in_Name);
        return pPage;
    }
    // The pointer is dereferenced unchecked, so this is for use after OpenLibrary, as in the
    // tests.
    KrdUserPreferences& Preferences() { return *KreUserPreferences::GetLibraryPreferences(); }

    // Set by CreateGuiEngine and released by DestroyGuiEngine; the fixture must not delete it.
    KrGuiEngine* m_pEngine = nullptr;
    std::unique_ptr<KreBinderHandler> m_pHandler;
};

TEST_F(BinderHandlerTest, BindersAreFoundCreatedRenamedCopiedAndDeletedByName) {
    // The extra parentheses keep the macro from splitting the braced list at its comma. Lists of a
    // single name can do without them.
    ASSERT_EQ(Binders(), (std::vector<std::string>{"Herbs", "Spices"}));
    EXPECT_TRUE(m_pHandler->HasBinders());
    EXPECT_TRUE(m_pHandler->AnyBinderHasItems());
    EXPECT_EQ(m_pHandler->FindBinder(u""), nullptr);
    // An empty name stands for the current binder here, so the result is null until SelectBinder
    // has succeeded; the next test shows the other half. FindBinder takes the empty text as a name
    // and finds nothing.
    EXPECT_EQ(m_pHandler->ResolveBinder(u""), nullptr);  // none selected yet

    enum Op { kCreate, kRename, kCopy, kDelete };
    // The second name is read by rename and copy only; create and delete leave it empty. The
    // expected binders are the whole list after the step, not just the change.
    struct Case {
        const char* m_pLabel;
        Op m_Op;
        const char16_t* m_pFirst;
        const char16_t* m_pSecond;
        bool m_bResult;
        std::vector<std::string> m_Binders;
    };
    // All cases run on one library, each starting where the one before ended, so a case put in
    // between changes the expected lists after it. The order shows when the list is sorted:
    // creating "Roots" puts it between "Herbs" and "Spices", renaming it to "Bulbs" leaves it
    // second, and the next successful copy moves "Bulbs" to the front.
    const Case cases[] = {
        {"create a new name", kCreate, u"Roots", u"", true, {"Herbs", "Roots", "Spices"}},
        {"create a name in use", kCreate, u"Herbs", u"", false, {"Herbs", "Roots", "Spices"}},
        {"rename to itself", kRename, u"Roots", u"Roots", true, {"Herbs", "Roots", "Spices"}},
        {"rename to a taken name",
         kRename,
         u"Roots",
         u"Spices",
         false,
         {"Herbs", "Roots", "Spices"}},
        {"rename a missing binder",
         kRename,
         u"Seeds",
         u"Nuts",
         false,
         {"Herbs", "Roots", "Spices"}},
        // A rename keeps the binder's place in the list.
        {"rename", kRename, u"Roots", u"Bulbs", true, {"Herbs", "Bulbs", "Spices"}},
        {"copy to itself", kCopy, u"Herbs", u"Herbs", true, {"Herbs", "Bulbs", "Spices"}},
        {"copy to a taken name", kCopy, u"Herbs", u"Spices", false, {"Herbs", "Bulbs", "Spices"}},
        {"copy", kCopy, u"Herbs", u"Greens", true, {"Bulbs", "Greens", "Herbs", "Spices"}},
        // The new binder stays, empty, when the source is not found.
        {"copy a missing binder",
         kCopy,
         u"Seeds",
         u"Empty",
         false,
         {"Bulbs", "Empty", "Greens", "Herbs", "Spices"}},
        // A binder without a visible name could never be selected: refused like a taken name.
        {"create an empty name",
         kCreate,
         u"",
         u"",
         false,
         {"Bulbs", "Empty", "Greens", "Herbs", "Spices"}},
        {"create a blank name",
         kCreate,
         u"  ",
         u"",
         false,
         {"Bulbs", "Empty", "Greens", "Herbs", "Spices"}},
        {"rename to an empty name",
         kRename,
         u"Bulbs",
         u"",
         false,
         {"Bulbs", "Empty", "Greens", "Herbs", "Spices"}},
        {"copy to an empty name",
         kCopy,
         u"Bulbs",
         u"",
         false,
         {"Bulbs", "Empty", "Greens", "Herbs", "Spices"}},
        {"delete", kDelete, u"Bulbs", u"", true, {"Empty", "Greens", "Herbs", "Spices"}},
        {"delete a missing binder",
         kDelete,
         u"Bulbs",
         u"",
         false,
         {"Empty", "Greens", "Herbs", "Spices"}},
    };
    for (const Case& c : cases) {
        // The label is printed with a failure, since the line number is the same for every case.
        SCOPED_TRACE(c.m_pLabel);
        bool bResult = false;
        switch (c.m_Op) {
            case kCreate:
                bResult = m_pHandler->CreateBinder(c.m_pFirst);
                break;
            case kRename:
                bResult = m_pHandler->RenameBinder(c.m_pFirst, c.m_pSecond);
                break;
            case kCopy:
                bResult = m_pHandler->CopyBinder(c.m_pFirst, c.m_pSecond);
                break;
            case kDelete:
                bResult = m_pHandler->DeleteBinder(c.m_pFirst);
                break;
        }
        // Result and list are checked separately because a false result does not prove an
        // unchanged list: copying the missing "Seeds" fails and still adds "Empty".
        EXPECT_EQ(bResult, c.m_bResult);
        EXPECT_EQ(Binders(), c.m_Binders);
    }
    // A copy takes the media items; a reference to a whole book is no media item.
    EXPECT_EQ(Items(u"Herbs"), (std::vector<std::string>{"Handbook reference", "Mint site"}));
    EXPECT_EQ(Items(u"Greens"), std::vector<std::string>{"Mint site"});
    EXPECT_TRUE(Items(u"Empty").empty());
}

// The current binder's name lives in two places, the handler and the stored preference, and both
// have to follow a selection and a rename. A preference left at the old name would open no binder
// at the next full engine build.
TEST_F(BinderHandlerTest, TheCurrentBinderFollowsItsRenameAndTheLastBinderPreference) {
    ASSERT_TRUE(m_pHandler->SelectBinder(u"Herbs"));
    EXPECT_FALSE(m_pHandler->SelectBinder(u"Seeds"));
    // The failed selection of "Seeds" must leave both the current binder and the stored name at
    // "Herbs".
    EXPECT_EQ(m_pHandler->GetCurrentBinderName(), u"Herbs");
    EXPECT_EQ(Preferences().GetLastBinder(), u"Herbs");
    EXPECT_FALSE(m_pHandler->IsContentsEmpty());
    // The shown navigator is compared by address: in the contents mode it is the very object
    // GetContentsNav returns, and in the other mode a different one.
    EXPECT_EQ(m_pHandler->GetShownNav(), m_pHandler->GetContentsNav());

    ASSERT_TRUE(m_pHandler->RenameBinder(u"Herbs", u"Leaves"));
    EXPECT_EQ(m_pHandler->GetCurrentBinderName(), u"Leaves");
    EXPECT_EQ(Preferences().GetLastBinder(), u"Leaves");
    EXPECT_NE(m_pHandler->ResolveBinder(u""), nullptr);
    wstring key;
    m_pHandler->GetBinderKey(key, u"Nothing");
    EXPECT_EQ(key, u"");

    // The modes switch the display without rebuilding.
    m_pHandler->SetMode(KreBinderHandler::kModeOne);
    EXPECT_NE(m_pHandler->GetShownNav(), m_pHandler->GetContentsNav());
    m_pHandler->SetMode(KreBinderHandler::kContentsMode);
    EXPECT_EQ(m_pHandler->GetShownNav(), m_pHandler->GetContentsNav());
}

// The undo goes by the item that was added and not by its position, and it forgets that item after
// one use. The steps build on each other, so "Spices" carries its content from one block to the
// next.
TEST_F(BinderHandlerTest, UndoTakesBackTheItemAddedOnceEvenAfterASort) {
    ASSERT_TRUE(m_pHandler->SelectBinder(u"Spices"));
    EXPECT_TRUE(m_pHandler->IsContentsEmpty());
    std::unique_ptr<KrdUrlMediaDO> pZeta = Page(u"Zeta");
    std::unique_ptr<KrdUrlMediaDO> pAlpha = Page(u"Alpha");
    ASSERT_TRUE(m_pHandler->AddToCurrentBinder(pZeta.get(), true, true));
    ASSERT_TRUE(m_pHandler->AddToCurrentBinder(pAlpha.get(), true, true));
    ASSERT_NE(pAlpha->GetBinderID(), nullptr);  // the item's briefcase id
    // New items go to the end: "Zeta" was added first and stays ahead of "Alpha" until the sort.
    EXPECT_EQ(Items(u"Spices"), (std::vector<std::string>{"Zeta", "Alpha"}));

    // After a sort the item added last is no longer the binder's last item.
    ASSERT_TRUE(m_pHandler->SortContents(1));
    ASSERT_EQ(Items(u"Spices"), (std::vector<std::string>{"Alpha", "Zeta"}));
    // "Alpha" now stands first, so an undo that simply removed the last item would take "Zeta"
    // instead.
    EXPECT_TRUE(m_pHandler->UndoLastAdd(nullptr));
    EXPECT_EQ(Items(u"Spices"), (std::vector<std::string>{"Zeta"}));
    // A second undo without a new add takes nothing back.
    EXPECT_TRUE(m_pHandler->UndoLastAdd(nullptr));
    // The undo returns true even with nothing to take back, so only the list can show that "Zeta"
    // was left alone.
    EXPECT_EQ(Items(u"Spices"), (std::vector<std::string>{"Zeta"}));

    // A failed add into a named binder leaves nothing to take back.
    ASSERT_TRUE(m_pHandler->AddToCurrentBinder(pAlpha.get(), true, true));
    // "Alpha" has just been added again and could be undone. The failed add to the missing "Seeds"
    // clears that memory, and so the undo that follows leaves "Alpha" in place.
    EXPECT_FALSE(m_pHandler->AddToNamedBinder(pAlpha.get(), u"Seeds", true, true));
    EXPECT_TRUE(m_pHandler->UndoLastAdd(nullptr));
    EXPECT_EQ(Items(u"Spices"), (std::vector<std::string>{"Zeta", "Alpha"}));

    // An add into a named binder, taken back through that binder's navigator.
    ASSERT_TRUE(m_pHandler->AddToNamedBinder(pZeta.get(), u"Herbs", true, true));
    EXPECT_EQ(Items(u"Herbs"),
              (std::vector<std::string>{"Handbook reference", "Mint site", "Zeta"}));
    std::unique_ptr<KreTreeCtrlNav> pHerbs = m_pHandler->NewBinderNav(u"Herbs");
    // The current binder is still "Spices", so the undo is given a navigator over "Herbs"; null
    // was enough while the item was in the current binder.
    EXPECT_TRUE(m_pHandler->UndoLastAdd(pHerbs.get()));
    EXPECT_EQ(Items(u"Herbs"), (std::vector<std::string>{"Handbook reference", "Mint site"}));
}

// Records the objects taken out of the histories.
class RecordingHistories : public KreHistoryLists {
public:
    bool RemoveFromHistoryA(KrdDO* in_pObject) override {
        m_A.push_back(Name(in_pObject));
        return true;
    }
    bool RemoveFromHistoryB(KrdDO* in_pObject) override {
        m_B.push_back(Name(in_pObject));
        return true;
    }
    // A name is recorded and not the pointer, because the test reads the records after the item
    // has been deleted.
    static std::string Name(KrdDO* in_pObject) {
        wstring name;
        return NarrowText(in_pObject->GetDisplayName(name, 0));
    }
    std::vector<std::string> m_A;
    std::vector<std::string> m_B;
};

TEST_F(BinderHandlerTest, DeletingAFrozenPageTakesItOutOfTheHistories) {
    RecordingHistories histories;
    m_pHandler->SetHistoryLists(&histories);
    ASSERT_TRUE(m_pHandler->SelectBinder(u"Spices"));
    std::unique_ptr<KrdUrlMediaDO> pWeb = Page(u"Web");
    std::unique_ptr<KrdUrlMediaDO> pFrozen = Page(u"Frozen");
    // The local path under BinderImports replaces the web URL given by Page, and it is what sets
    // this page apart from pWeb when the two are deleted.
    pFrozen->SetURL(u"C:\\Data\\BinderImports\\77\\Index.html");
    ASSERT_TRUE(m_pHandler->AddToCurrentBinder(pWeb.get(), true, true));
    ASSERT_TRUE(m_pHandler->AddToCurrentBinder(pFrozen.get(), true, true));

    // Selecting an item needs the tree navigator's SetSelection, hence the cast from the type
    // GetShownNav returns.
    auto* pShown = dynamic_cast<KreTreeCtrlNav*>(m_pHandler->GetShownNav());
    ASSERT_NE(pShown, nullptr);
    EXPECT_FALSE(m_pHandler->HasSelectedItem());
    EXPECT_FALSE(m_pHandler->DeleteSelectedItem());
    pShown->GoToFirst();
    // With null the selection is taken from where the navigator stands, here the first item. That
    // is why each SetSelection in these tests follows a GoToFirst.
    ASSERT_TRUE(pShown->SetSelection(nullptr));
    EXPECT_TRUE(m_pHandler->IsTopLevelItemSelected());
    EXPECT_FALSE(m_pHandler->CanMoveSelectedUp());
    EXPECT_TRUE(m_pHandler->CanMoveSelectedDown());
    // False means down: "Web" goes from first to second place and stays selected, so the next
    // delete hits "Web" and not the item now in first place.
    ASSERT_TRUE(m_pHandler->MoveSelectedItem(false));
    EXPECT_EQ(Items(u"Spices"), (std::vector<std::string>{"Frozen", "Web"}));

    // The web page goes without the histories, the frozen page after leaving both.
    ASSERT_TRUE(m_pHandler->DeleteSelectedItem());
    EXPECT_TRUE(histories.m_A.empty());
    pShown->GoToFirst();
    // The selected item is gone, so the remaining page has to be selected before it can be
    // deleted.
    ASSERT_TRUE(pShown->SetSelection(nullptr));
    ASSERT_TRUE(m_pHandler->DeleteSelectedItem());
    EXPECT_EQ(histories.m_A, std::vector<std::string>{"Frozen"});
    // The single entry also proves that "Web" was not reported to this history earlier.
    EXPECT_EQ(histories.m_B, std::vector<std::string>{"Frozen"});
    EXPECT_TRUE(Items(u"Spices").empty());
}

}  // namespace

namespace {

// The full engine build selects the user's last binder and hands the binder handler the
// reading context's history lists: a frozen page deleted from the binder leaves them.
TEST_F(BinderHandlerTest, TheFullEngineBuildOpensTheLastBinderAndJoinsTheHistories) {
    // The fixture's handler and engine make way first, so that each pass below builds the engine
    // from nothing.
    m_pHandler.reset();
    DestroyGuiEngine();
    // The three stored names cover no last binder, one that no longer exists and one that does;
    // just the last may end up selected.
    for (const char16_t* pLast : {u"", u"Nowhere", u"Spices"}) {
        SCOPED_TRACE(NarrowText(pLast));
        m_pEngine = CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, m_pEngine);
        m_pEngine->SetRootFallback(true);
        ASSERT_TRUE(m_pEngine->OpenLibrary(8));
        // This has to sit between the two calls around it: the preferences belong to the opened
        // library, and CreateEngines reads the name when it selects the binder.
        ASSERT_TRUE(Preferences().SetLastBinder(pLast));
        m_pEngine->CreateEngines(false);
        KreBinderHandler* pBinders = m_pEngine->GetBinderHandler();
        ASSERT_NE(nullptr, pBinders);
        // The view makes this a comparison of text; comparing the two pointers would compare
        // addresses.
        const bool bFound = std::u16string_view(pLast) == u"Spices";
        EXPECT_EQ(bFound ? wstring(pLast) : wstring(), pBinders->GetCurrentBinderName());
        if (bFound) {
            KreReadingContext& reading = *m_pEngine->GetReadingContext();
            std::unique_ptr<KrdUrlMediaDO> pFrozen = Page(u"Frozen");
            pFrozen->SetURL(u"C:\\Data\\BinderImports\\77\\Index.html");
            ASSERT_TRUE(pBinders->AddToCurrentBinder(pFrozen.get(), true, true));
            ASSERT_TRUE(reading.AddToHistoryA(pFrozen.get()));
            ASSERT_TRUE(reading.AddToHistoryB(pFrozen.get()));
            auto* pShown = dynamic_cast<KreTreeCtrlNav*>(pBinders->GetShownNav());
            ASSERT_NE(pShown, nullptr);
            // "Spices" starts empty, so its first item is the page just added.
            pShown->GoToFirst();
            ASSERT_TRUE(pShown->SetSelection(nullptr));
            ASSERT_TRUE(pBinders->DeleteSelectedItem());
            // Null from GoToFirst means that the history holds no object.
            EXPECT_EQ(nullptr, reading.GetHistoryA()->GoToFirst());
            EXPECT_EQ(nullptr, reading.GetHistoryB()->GoToFirst());
        }
        DestroyGuiEngine();
    }
    // The loop has destroyed the last engine, and the pointer must not outlive it.
    m_pEngine = nullptr;
}

// Each frozen item keeps its copy in a folder of its own under BinderImports, named after the
// item's briefcase id. Adding such a page again must duplicate the folder, or deleting one item
// could take the copy from the other.
TEST_F(BinderHandlerTest, AddingAFrozenPageGivesTheNewItemACopyOfItsOwn) {
    namespace fs = std::filesystem;
    const fs::path imports = DataFolder() / "BinderImports";
    KrdLibrary* pLibrary = m_pEngine->GetLibrary();
    KrdUrlMediaDO frozen;
    frozen.SetURL(u"http://example.org/kept");
    ASSERT_TRUE(frozen.MarkFrozen(pLibrary, u"Kept page"));
    // The page is an item of "Herbs" with its copy.
    ASSERT_TRUE(m_pHandler->AddToNamedBinder(&frozen, u"Herbs", true, true));
    ASSERT_NE(frozen.GetBinderID(), nullptr);
    // The id is read before the second add, so this name stays that of the first item's folder
    // whatever the add does to the page.
    const std::string source = std::to_string(frozen.GetBinderID()->GetValue());
    fs::create_directories(imports / source);
    quillora::testing::WriteFileBytes(imports / source / "Index.html", "<p>kept page</p>");
    ASSERT_TRUE(m_pHandler->SelectBinder(u"Spices"));

    // Null for the binder means the current one, "Spices".
    ASSERT_TRUE(m_pHandler->AddToBinder(&frozen, nullptr, true));
    EXPECT_EQ(Items(u"Spices"), std::vector<std::string>{"Kept page"});
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(imports)) {
        folders.push_back(entry.path().filename().string());
    }
    // One folder is the source's and one the new item's. The check must stop the test on failure,
    // because both entries are indexed next.
    ASSERT_EQ(folders.size(), 2u);
    // A directory is listed in no particular order, so the new folder is the one that is not the
    // source.
    const std::string copy = folders[0] == source ? folders[1] : folders[0];
    EXPECT_EQ(quillora::testing::ReadFileBytes(imports / copy / "Index.html"), "<p>kept page</p>");
    EXPECT_EQ(quillora::testing::ReadFileBytes(imports / source / "Index.html"),
              "<p>kept page</p>");

    // A source whose copy is gone makes the add report the failed copy.
    fs::remove_all(imports / source);
    EXPECT_FALSE(m_pHandler->AddToBinder(&frozen, nullptr, true));
    // Objects that are no media items are not added.
    KrdBinderDO binder;
    EXPECT_FALSE(m_pHandler->AddToBinder(&binder, nullptr, true));
    EXPECT_FALSE(m_pHandler->AddToBinder(nullptr, nullptr, true));
}

}  // namespace
