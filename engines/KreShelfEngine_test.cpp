// The bookcase engine over the installed sample set's library (its bookcase is stored
// unsorted): a book placed on the shelf its record names, the shelf added when missing and the
// bookcase sorted, nothing added twice, the new flag cleared and written back only when set,
// searches and sorted places on the navigators, changes seen by other navigators of the tower;
// an engine without a control tower does nothing.
#include "engines/KreShelfEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "engines/ShelfEngineTestSupport.h"
#include "foundation/KruText.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "library/DiskSetBookTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"

namespace {

namespace fs = std::filesystem;
using namespace quillora::testing;

// Shelves missing from an emptied bookcase come back in sorted place, each handed back once;
// a book is never placed twice.
TEST_F(ShelfEngineTest, PlacingBooksAddsTheirShelvesInOrderAndEachBookOnce) {
    UseSet("installed", 1);
    EmptyBookcase();
    const std::vector<std::string> books = InstalledBooks();
    ASSERT_EQ(books.size(), 6u);
    std::set<wstring> shelvesMade;
    for (const std::string& isbn : books) {
        SCOPED_TRACE(isbn);
        KrdBookShelfDO* pShelf = Book(isbn).GetBookShelf();
        ASSERT_NE(pShelf, nullptr);
        wstring shelfName;
        pShelf->GetDisplayName(shelfName, 0);
        std::unique_ptr<KrdBookShelfDO> pNewShelf;
        ASSERT_TRUE(m_pEngine->PlaceBook(Book(isbn), &pNewShelf));
        const bool bFirst = shelvesMade.insert(shelfName).second;
        // A shelf is handed back only when this placement made it.
        ASSERT_EQ(pNewShelf != nullptr, bFirst);
        if (pNewShelf) {
            wstring newName;
            EXPECT_EQ(pNewShelf->GetDisplayName(newName, 0), shelfName);
        }
        EXPECT_TRUE(m_pEngine->IsOnAnyShelf(Book(isbn)));
        // Placing it again changes nothing.
        const auto before = Bookcase();
        ASSERT_TRUE(m_pEngine->PlaceBook(Book(isbn), &pNewShelf));
        EXPECT_EQ(pNewShelf, nullptr);
        EXPECT_EQ(Bookcase(), before);
    }
    const auto shelves = Bookcase();
    ASSERT_EQ(shelves.size(), shelvesMade.size());
    std::size_t lPlaced = 0;
    for (std::size_t i = 0; i < shelves.size(); ++i) {
        lPlaced += shelves[i].second.size();
        if (i > 0) {
            EXPECT_LT(ToLowerText(shelves[i - 1].first), ToLowerText(shelves[i].first));
        }
    }
    ExpectBooksInOrder();
    EXPECT_EQ(lPlaced, books.size());
}

TEST_F(ShelfEngineTest, AnEqualShelfIsNotAddedTwice) {
    UseSet("installed", 1);
    const auto before = Bookcase();
    ASSERT_FALSE(before.empty());
    KrdBookShelfDO shelf;
    shelf.SetName(before.front().first);
    std::unique_ptr<KrdBookShelfDO> pAdded;
    EXPECT_EQ(m_pEngine->AddShelf(shelf, &pAdded), KreShelfEngine::kShelfExists);
    EXPECT_EQ(pAdded, nullptr);
    EXPECT_EQ(Bookcase(), before);
    // A new name is added, once.
    shelf.SetName(u"Aaa First Shelf");
    EXPECT_EQ(m_pEngine->AddShelf(shelf, &pAdded), KreShelfEngine::kShelfAdded);
    ASSERT_NE(pAdded, nullptr);
    EXPECT_EQ(m_pEngine->AddShelf(shelf, nullptr), KreShelfEngine::kShelfExists);
    EXPECT_EQ(Bookcase().size(), before.size() + 1);
}

// The new flag: set, it is cleared and written back when the book is shelved; clear, the
// library table is not written at all.
TEST_F(ShelfEngineTest, APlacedBookIsMarkedSeenOnlyWhenItWasNew) {
    UseSet("installed", 1);
    const std::vector<std::string> books = InstalledBooks();
    const std::string isbnNew = books[0];
    const std::string isbnSeen = books[1];
    CloseLibrary();
    krd::testing::EndThreadTables();
    {
        std::unique_ptr<KrdTable> pTable =
            OpenExistingTable(1, WinPath(Product() / "Data" / "library"));
        ASSERT_NE(pTable, nullptr);
        bool bMarked = false;
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            wstring isbn;
            EXPECT_EQ(0, pTable->GetString("ISBN", isbn));
            if (NarrowText(isbn).rfind(isbnNew, 0) == 0) {
                ASSERT_EQ(pTable->AssignByte("NEWSTAT", 1), 0);
                bMarked = true;
            }
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        ASSERT_TRUE(bMarked);
        ASSERT_EQ(pTable->Flush(), 0);
    }
    krd::testing::EndThreadTables();
    OpenLibrary();
    EmptyBookcase();
    ASSERT_TRUE(Book(isbnNew).IsNew());
    ASSERT_FALSE(Book(isbnSeen).IsNew());

    const std::string table = ReadFileBytes(Product() / "Data" / "library.dbf");
    ASSERT_TRUE(m_pEngine->PlaceBook(Book(isbnSeen), nullptr));
    EXPECT_EQ(ReadFileBytes(Product() / "Data" / "library.dbf"), table);

    ASSERT_TRUE(m_pEngine->PlaceBook(Book(isbnNew), nullptr));
    EXPECT_FALSE(Book(isbnNew).IsNew());
    bool bFound = false;
    for (const std::string& row : LibraryRows()) {
        if (row.find("ISBN=" + Hex(isbnNew) + " ") != std::string::npos) {
            bFound = true;
            EXPECT_NE(row.find("NEWSTAT=00"), std::string::npos) << row;
        }
    }
    EXPECT_TRUE(bFound);
}

// A new book placed through a library-books navigator that stands on it (PlaceListedBook)
// ends as one placed through any navigator (PlaceBook), which finds the book in a list of its
// own: on its shelf, its row's flag cleared, and every library-books navigator of the tower,
// the caller's included, showing the same books in the same order with the book seen. A
// navigator of another tower is only read: the flag goes through the engine's tower.
TEST_F(ShelfEngineTest, AListedBookIsMarkedSeenAsThroughAListOfItsOwn) {
    UseSet("installed", 1);
    const std::vector<std::string> books = InstalledBooks();
    ASSERT_GE(books.size(), 3u);
    enum Way { kAnyNavigator, kListedHere, kListedOnAnotherTower };
    struct Case {
        const char* m_pName;
        Way m_lWay;
        std::string m_Isbn;
    };
    const Case cases[] = {
        {"PlaceBook", kAnyNavigator, books[0]},
        {"PlaceListedBook", kListedHere, books[1]},
        {"PlaceListedBook, another tower", kListedOnAnotherTower, books[2]},
    };
    CloseLibrary();
    krd::testing::EndThreadTables();
    {
        std::unique_ptr<KrdTable> pTable =
            OpenExistingTable(1, WinPath(Product() / "Data" / "library"));
        ASSERT_NE(pTable, nullptr);
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            ASSERT_EQ(pTable->AssignByte("NEWSTAT", 1), 0);
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        ASSERT_EQ(pTable->Flush(), 0);
    }
    krd::testing::EndThreadTables();
    OpenLibrary();
    EmptyBookcase();
    // What a library-books navigator shows: each book's number and whether it is new.
    const auto shown = [](KrnDONav& io_Nav) {
        std::vector<std::pair<wstring, bool>> items;
        for (KrdDO* pDO = io_Nav.GoToFirst(); pDO != nullptr; pDO = io_Nav.GoToNext()) {
            auto* pBook = dynamic_cast<KrdBookDO*>(pDO);
            items.emplace_back(pBook != nullptr ? pBook->GetISBN() : u"?",
                               pBook != nullptr && pBook->IsNew());
        }
        return items;
    };
    KrnDONav watcher(m_pTower.get(), 16, nullptr, nullptr, 0);
    KrnControlTower otherTower(m_pLibrary);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        KrnDONav caller(test.m_lWay == kListedOnAnotherTower ? &otherTower : m_pTower.get(), 16,
                        nullptr, nullptr, 0);
        ASSERT_TRUE(m_pEngine->FindInNav(&caller, &Book(test.m_Isbn), true));
        auto* pBefore = dynamic_cast<KrdBookDO*>(caller.GetCurrentDO());
        ASSERT_NE(pBefore, nullptr);
        ASSERT_TRUE(pBefore->IsNew());
        KrdBookShelfDO* pNewShelf = nullptr;
        ASSERT_TRUE(test.m_lWay == kAnyNavigator ? m_pEngine->PlaceBook(&caller, pNewShelf)
                                                 : m_pEngine->PlaceListedBook(&caller, pNewShelf));
        EXPECT_TRUE(m_pEngine->IsOnAnyShelf(Book(test.m_Isbn)));
        bool bFound = false;
        for (const std::string& row : LibraryRows()) {
            if (row.find("ISBN=" + Hex(test.m_Isbn) + " ") != std::string::npos) {
                bFound = true;
                EXPECT_NE(row.find("NEWSTAT=00"), std::string::npos) << row;
            }
        }
        EXPECT_TRUE(bFound);
        // A list made now reads the rows: every navigator told of the change shows the same.
        KrnDONav fresh(m_pTower.get(), 16, nullptr, nullptr, 0);
        const auto expected = shown(fresh);
        const auto book = std::find_if(expected.begin(), expected.end(), [&](const auto& in_Item) {
            return in_Item.first == WidenText(test.m_Isbn);
        });
        ASSERT_NE(book, expected.end());
        EXPECT_FALSE(book->second);
        EXPECT_EQ(shown(watcher), expected);
        if (test.m_lWay != kListedOnAnotherTower) {
            auto* pAfter = dynamic_cast<KrdBookDO*>(caller.GetCurrentDO());
            ASSERT_NE(pAfter, nullptr);
            EXPECT_EQ(pAfter->GetISBN(), WidenText(test.m_Isbn));
            EXPECT_FALSE(pAfter->IsNew());
            EXPECT_EQ(shown(caller), expected);
        }
    }
    ExpectBooksInOrder();
}

// Adding a shelf re-sorts the whole bookcase (types first, then names), whatever order it was
// stored in, and navigators made earlier on the same tower see the result; an equal shelf is
// refused and changes nothing.
TEST_F(ShelfEngineTest, AddingAShelfSortsTheBookcaseAndEveryNavigatorSeesIt) {
    UseSet("installed", 1);
    KrnDONav watcher(m_pTower.get(), 9, nullptr, nullptr, 1);
    ASSERT_NE(watcher.GoToFirst(), nullptr);
    struct Case {
        const char16_t* m_pName;
        int m_lType;
        bool m_bInsertAfter;
        int m_lCode;
    };
    const Case cases[] = {
        {u"Zzz Last By Name", 1, false, KreShelfEngine::kShelfAdded},
        {u"Aaa Default", 4, false, KreShelfEngine::kShelfAdded},  // type 4 ranks first
        // The special shelves of the lists are not the bookcase's: refused, nothing written.
        {u"Zzz Special", 2, false, KreShelfEngine::kShelfNotAdded},
        {u"Aaa Reading List", 3, false, KreShelfEngine::kShelfNotAdded},
        {u"Ccc Default Again", 4, true, KreShelfEngine::kShelfAdded},
        {u"Bbb After The Current", 1, true, KreShelfEngine::kShelfAdded},
        {u"Zzz Last By Name", 1, false, KreShelfEngine::kShelfExists},
        {u"Zzz Last By Name", 1, true, KreShelfEngine::kShelfExists},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pName) + " type " + std::to_string(test.m_lType));
        const auto before = Bookcase();
        KrdBookShelfDO shelf;
        shelf.SetName(test.m_pName);
        shelf.SetShelfType(static_cast<KrdShelfType>(test.m_lType));
        KrdBookShelfDO* pAdded = nullptr;
        EXPECT_EQ(m_pEngine->AddShelf(pAdded, &shelf, test.m_bInsertAfter), test.m_lCode);
        if (test.m_lCode != KreShelfEngine::kShelfAdded) {
            EXPECT_EQ(pAdded, nullptr);
            EXPECT_EQ(Bookcase(), before);
            continue;
        }
        ASSERT_NE(pAdded, nullptr);
        EXPECT_TRUE(pAdded->IsSame(shelf));
        // The bookcase navigator stands on the new shelf.
        EXPECT_EQ(m_pEngine->GetBookcaseNav()->GetCurrentDO(), pAdded);
        const std::vector<wstring> stored = ShelfNames(Bookcase());
        ASSERT_EQ(stored.size(), before.size() + 1);
        ExpectShelvesSorted();
        // The earlier navigator lists the shelves as stored.
        std::vector<wstring> seen;
        for (KrdDO* pDO = watcher.GoToFirst(); pDO != nullptr; pDO = watcher.GoToNext()) {
            wstring name;
            seen.push_back(pDO->GetDisplayName(name, 0));
        }
        EXPECT_EQ(seen, stored);
    }
    const std::vector<wstring> names = ShelfNames(Bookcase());
    EXPECT_EQ(names.front(), u"Aaa Default");
    EXPECT_EQ(names.back(), u"Zzz Last By Name");
}

// FindInNav and IsAfterSome over the sorted bookcase: a copy searches without moving the
// navigator, the navigator itself stands on the match; a shelf sorts after the last shelf it
// follows, or before all; nulls answer false.
TEST_F(ShelfEngineTest, SearchesAndSortedPlacesOnTheBookcaseNavigator) {
    UseSet("installed", 1);
    KrdBookShelfDO first;
    first.SetName(u"Aaa First Shelf");
    ASSERT_EQ(m_pEngine->AddShelf(first, nullptr), KreShelfEngine::kShelfAdded);
    const std::vector<wstring> names = ShelfNames(Bookcase());
    ASSERT_GE(names.size(), 3u);
    KrnDONav* pNav = m_pEngine->GetBookcaseNav();
    auto shelfNamed = [](const wstring& in_Name) {
        auto pShelf = std::make_unique<KrdBookShelfDO>();
        pShelf->SetName(in_Name);
        return pShelf;
    };
    auto currentName = [&] {
        wstring name;
        return pNav->GetCurrentDO() != nullptr ? pNav->GetCurrentDO()->GetDisplayName(name, 0)
                                               : wstring(u"(none)");
    };
    const auto pLast = shelfNamed(names.back());
    EXPECT_FALSE(m_pEngine->FindInNav(nullptr, pLast.get(), true));
    EXPECT_FALSE(m_pEngine->FindInNav(pNav, nullptr, true));
    EXPECT_FALSE(m_pEngine->IsAfterSome(nullptr, pLast.get()));
    EXPECT_FALSE(m_pEngine->IsAfterSome(pNav, nullptr));

    pNav->GoToFirst();
    EXPECT_TRUE(m_pEngine->FindInNav(pNav, pLast.get(), false));
    EXPECT_EQ(currentName(), names.front());
    EXPECT_TRUE(m_pEngine->FindInNav(pNav, pLast.get(), true));
    EXPECT_EQ(currentName(), names.back());
    EXPECT_FALSE(m_pEngine->FindInNav(pNav, shelfNamed(u"No Such Shelf").get(), false));
    EXPECT_EQ(currentName(), names.back());

    struct Case {
        wstring m_Name;
        bool m_bAfterSome;
        wstring m_StandsOn;
    };
    const Case cases[] = {
        {u"A", false, names.front()},  // before every shelf: the navigator ends on the first
        {names[0] + u" z", true, names[0]},
        {names[1] + u" z", true, names[1]},
        {u"zzzz", true, names.back()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_Name));
        EXPECT_EQ(m_pEngine->IsAfterSome(pNav, shelfNamed(test.m_Name).get()), test.m_bAfterSome);
        EXPECT_EQ(currentName(), test.m_StandsOn);
    }
}

// The navigator road's placements and insertions: the errors, a book put on the bookcase
// navigator's current shelf when no shelf navigator is given, and a book whose shelf is
// missing getting a new shelf in sorted place.
TEST_F(ShelfEngineTest, PlacementsThroughNavigators) {
    UseSet("installed", 1);
    const auto before = Bookcase();
    KrdBookShelfDO* pNewShelf = reinterpret_cast<KrdBookShelfDO*>(1);
    // No navigator, a navigator on a shelf (no book), a navigator over an empty shelf.
    EXPECT_FALSE(m_pEngine->PlaceBook(nullptr, pNewShelf));
    EXPECT_EQ(pNewShelf, nullptr);
    m_pEngine->GetBookcaseNav()->GoToFirst();
    EXPECT_FALSE(m_pEngine->PlaceBook(m_pEngine->GetBookcaseNav(), pNewShelf));
    KrdBookShelfDO empty;
    empty.SetName(u"Aaa Empty");
    ASSERT_EQ(m_pEngine->AddShelf(empty, nullptr), KreShelfEngine::kShelfAdded);
    std::unique_ptr<KrnDONav> pEmpty = m_pEngine->NewBookcaseNav(nullptr);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(pEmpty->GoToFirst(), nullptr);
    EXPECT_FALSE(m_pEngine->PlaceBook(pEmpty.get(), pNewShelf));
    EXPECT_EQ(pNewShelf, nullptr);

    // A book of the library put on the current shelf (the empty one) by InsertIfMissing
    // without a shelf navigator; a second time nothing changes.
    const std::string isbn = InstalledBooks().front();
    KrnDONav books(m_pTower.get(), 16, nullptr, nullptr, 0);
    ASSERT_TRUE(m_pEngine->FindInNav(&books, &Book(isbn), true));
    for (int lTime = 0; lTime < 2; ++lTime) {
        std::uint8_t code = 7;
        ASSERT_TRUE(m_pEngine->InsertIfMissing(code, books.GetCurrentDO(), nullptr));
        EXPECT_EQ(code, 0);
        const auto now = Bookcase();
        auto shelf = std::find_if(now.begin(), now.end(), [](const auto& in_Shelf) {
            return in_Shelf.first == u"Aaa Empty";
        });
        ASSERT_NE(shelf, now.end());
        EXPECT_EQ(shelf->second, std::vector<wstring>{WidenText(isbn)});
    }

    // The book's record names a shelf the bookcase lacks: the shelf is made, sorted in, handed
    // back, and the book stands on it.
    auto* pBook = dynamic_cast<KrdBookDO*>(books.GetCurrentDO());
    ASSERT_NE(pBook, nullptr);
    ASSERT_NE(pBook->GetBookShelf(), nullptr);
    pBook->GetBookShelf()->SetName(u"Mmm Made For The Book");
    ASSERT_TRUE(m_pEngine->PlaceBook(&books, pNewShelf));
    ASSERT_NE(pNewShelf, nullptr);
    wstring newName;
    EXPECT_EQ(pNewShelf->GetDisplayName(newName, 0), u"Mmm Made For The Book");
    ExpectShelvesSorted();
    const auto after = Bookcase();
    EXPECT_EQ(after.size(), before.size() + 2);
    auto made = std::find_if(after.begin(), after.end(), [](const auto& in_Shelf) {
        return in_Shelf.first == u"Mmm Made For The Book";
    });
    ASSERT_NE(made, after.end());
    EXPECT_EQ(made->second, std::vector<wstring>{WidenText(isbn)});
    // Placed again: its shelf is there, nothing is added.
    ASSERT_TRUE(m_pEngine->PlaceBook(&books, pNewShelf));
    EXPECT_EQ(pNewShelf, nullptr);
    EXPECT_EQ(Bookcase(), after);
}

// With no shelf at all there is no current shelf: a book is never put on the bookcase itself,
// where only shelves belong.
TEST_F(ShelfEngineTest, WithoutAShelfNoBookIsPutOnTheBookcaseItself) {
    UseSet("installed", 1);
    EmptyBookcase();
    ASSERT_TRUE(Bookcase().empty());
    const std::string isbn = InstalledBooks().front();
    KrnDONav books(m_pTower.get(), 16, nullptr, nullptr, 0);
    ASSERT_TRUE(m_pEngine->FindInNav(&books, &Book(isbn), true));
    std::uint8_t code = 7;
    EXPECT_FALSE(m_pEngine->InsertIfMissing(code, books.GetCurrentDO(), nullptr));
    EXPECT_EQ(m_pEngine->MoveBook(&books, nullptr), KreShelfEngine::kNotMoved);
    EXPECT_FALSE(m_pEngine->RemoveShelf(code, nullptr));
    EXPECT_TRUE(Bookcase().empty());
}

TEST_F(ShelfEngineTest, WithoutAControlTowerNothingIsDone) {
    UseSet("installed", 1);
    KreShelfEngine engine;  // the engine layer's singleton is never made here
    EXPECT_EQ(engine.GetControlTower(), nullptr);
    KrdBookShelfDO shelf;
    shelf.SetName(u"Nowhere");
    EXPECT_EQ(engine.AddShelf(shelf, nullptr), KreShelfEngine::kShelfNotAdded);
    const std::string isbn = InstalledBooks().front();
    EXPECT_FALSE(engine.PlaceBook(Book(isbn), nullptr));
    EXPECT_FALSE(engine.IsOnAnyShelf(Book(isbn)));
    EXPECT_EQ(engine.GetBookcaseNav(), nullptr);
    EXPECT_EQ(engine.GetShelfNav(), nullptr);
    EXPECT_EQ(engine.NewBookcaseNav(nullptr), nullptr);
    std::uint8_t code = 7;
    EXPECT_FALSE(engine.InsertIfMissing(code, &Book(isbn), nullptr));
    EXPECT_EQ(code, 0);
}

}  // namespace
