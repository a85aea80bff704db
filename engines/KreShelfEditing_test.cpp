// The bookcase engine's editing operations over the installed sample set's bookcase (three
// shelves, six books, stored unsorted): renaming, removing, swapping and sorting shelves, the
// default shelf, moving, copying and removing books, and the operations that go through the
// engine layer, which answer their failure without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdBookShelfDO.h"
#include "engines/KreShelfEngine.h"
#include "engines/KreShelfList.h"
#include "engines/ShelfEngineTestSupport.h"
#include "foundation/KruText.h"
#include "library/KrdBookDO.h"

namespace {

using namespace quillora::testing;

class ShelfEditingTest : public ShelfEngineTest {
protected:
    void SetUp() override {
        ShelfEngineTest::SetUp();
        UseSet("installed", 1);
        m_Before = Bookcase();
        ASSERT_GE(m_Before.size(), 3u);
        for (const auto& shelf : m_Before) {
            ASSERT_FALSE(shelf.second.empty()) << NarrowText(shelf.first);
        }
    }

    // The stored bookcase, in stored order, with one shelf's books replaced.
    StoredBookcase With(const wstring& in_Shelf, std::vector<wstring> in_Books) const {
        StoredBookcase expected = m_Before;
        for (auto& shelf : expected) {
            if (shelf.first == in_Shelf) {
                shelf.second = std::move(in_Books);
            }
        }
        return expected;
    }

    // A navigator over the books of the shelf of that name, standing on its first book.
    std::unique_ptr<KrnDONav> ShelfNav(const wstring& in_Shelf) {
        KrnDONav shelves(*m_pEngine->GetBookcaseNav(), true);
        EXPECT_TRUE(m_pEngine->FindInNav(&shelves, ShelfNamed(in_Shelf).get(), true));
        std::unique_ptr<KrnDONav> pNav = m_pEngine->NewBookcaseNav(shelves.GetCurrentDO());
        EXPECT_NE(pNav, nullptr);
        pNav->GoToFirst();
        return pNav;
    }

    // The book of the library with that ISBN (wide).
    KrdBookDO& BookOf(const wstring& in_Isbn) { return Book(NarrowText(in_Isbn)); }

    const wstring& ShelfName(std::size_t in_lIndex) const { return m_Before[in_lIndex].first; }

    StoredBookcase m_Before;
};

// Renaming: refused for an empty name, for no change, for a shelf the bookcase lacks and for the
// name of another shelf in any letter case; a shelf may change the case of its own name; the
// new name and description are stored.
TEST_F(ShelfEditingTest, RenamingAShelf) {
    const wstring first = ShelfName(0);
    const wstring second = ShelfName(1);
    struct Case {
        const char* m_pWhat;
        wstring m_Shelf;
        wstring m_Name;
        wstring m_Description;
        bool m_bRenamed;
    };
    const Case cases[] = {
        {"empty name", first, u"", u"", false},
        {"nothing differs", first, first, u"", false},
        {"shelf not in the bookcase", u"No Such Shelf", u"Anything", u"", false},
        {"another shelf's name", first, second, u"", false},
        {"another shelf's name, other case", first, ToUpperText(second), u"", false},
        {"own name, other case", first, ToUpperText(first), u"", true},
        {"description only", second, second, u"Books of the second shelf", true},
        {"a new name", second, u"Renamed Shelf", u"Books of the second shelf", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        StoredBookcase before = Bookcase();
        const bool bRenamed =
            m_pEngine->RenameShelf(ShelfNamed(test.m_Shelf).get(), test.m_Name, test.m_Description);
        EXPECT_EQ(bRenamed, test.m_bRenamed);
        if (!bRenamed) {
            EXPECT_EQ(Bookcase(), before);
            continue;
        }
        for (auto& shelf : before) {
            if (shelf.first == test.m_Shelf) {
                shelf.first = test.m_Name;
            }
        }
        EXPECT_EQ(Bookcase(), before);
        // The description is stored: a navigator made afresh reads it back.
        KrnDONav shelves(m_pTower.get(), 9, nullptr, nullptr, 1);
        ASSERT_TRUE(m_pEngine->FindInNav(&shelves, ShelfNamed(test.m_Name).get(), true));
        auto* pShelf = dynamic_cast<KrdBookShelfDO*>(shelves.GetCurrentDO());
        ASSERT_NE(pShelf, nullptr);
        EXPECT_EQ(pShelf->GetDescription(), test.m_Description);
    }
}

// Removing a shelf takes its books off it first, then the shelf; an object on the shelf that
// is no book makes the removal fail and the shelf stays.
TEST_F(ShelfEditingTest, RemovingShelves) {
    KrnDONav watcher(m_pTower.get(), 9, nullptr, nullptr, 1);
    std::uint8_t code = 7;
    ASSERT_TRUE(m_pEngine->RemoveShelf(code, ShelfNamed(ShelfName(0)).get()));
    EXPECT_EQ(code, 0);
    StoredBookcase expected(m_Before.begin() + 1, m_Before.end());
    EXPECT_EQ(Bookcase(), expected);
    for (const wstring& isbn : m_Before[0].second) {
        EXPECT_FALSE(m_pEngine->IsOnAnyShelf(BookOf(isbn))) << NarrowText(isbn);
    }
    // Navigators made earlier see the shelf go.
    std::vector<wstring> seen;
    for (KrdDO* pDO = watcher.GoToFirst(); pDO != nullptr; pDO = watcher.GoToNext()) {
        wstring name;
        seen.push_back(pDO->GetDisplayName(name, 0));
    }
    EXPECT_EQ(seen, ShelfNames(expected));

    // A shelf holding an object that is no book, before its books, stays whole.
    std::unique_ptr<KrnDONav> pSecond = ShelfNav(ShelfName(1));
    ASSERT_TRUE(pSecond->InsertDO(ShelfNamed(u"A Shelf On A Shelf").get(), false, true));
    pSecond.reset();
    const StoredBookcase withOddObject = Bookcase();
    ASSERT_EQ(withOddObject.front().second.size(), m_Before[1].second.size() + 1);
    EXPECT_FALSE(m_pEngine->RemoveShelf(code, ShelfNamed(ShelfName(1)).get()));
    EXPECT_EQ(Bookcase(), withOddObject);

    // By position: out of range nothing; the last shelf goes.
    EXPECT_FALSE(m_pEngine->RemoveShelfAt(code, 5));
    EXPECT_FALSE(m_pEngine->RemoveShelfAt(code, -1));
    EXPECT_EQ(Bookcase(), withOddObject);
    ASSERT_TRUE(
        m_pEngine->RemoveShelfAt(code, static_cast<std::int32_t>(withOddObject.size()) - 1));
    EXPECT_EQ(Bookcase(), StoredBookcase(withOddObject.begin(), withOddObject.end() - 1));
}

// Moving and copying books between shelves: a move onto the book's own shelf is refused and
// changes nothing; a move elsewhere puts the book on the target in sorted place and takes it
// off the source; a copy leaves the source; a book already on the target is not put twice.
TEST_F(ShelfEditingTest, MovingAndCopyingBooks) {
    const wstring from = ShelfName(0);
    const wstring to = ShelfName(1);
    const wstring moved = m_Before[0].second.front();
    auto sorted = [](std::vector<wstring> in_Books) {
        std::sort(in_Books.begin(), in_Books.end());
        return in_Books;
    };
    std::vector<wstring> fromRest(m_Before[0].second.begin() + 1, m_Before[0].second.end());

    // MoveBook: no book under the navigator, the same shelf, then another shelf.
    std::unique_ptr<KrnDONav> pFrom = ShelfNav(from);
    EXPECT_EQ(m_pEngine->MoveBook(m_pEngine->GetBookcaseNav(), ShelfNav(to).get()),
              KreShelfEngine::kNotMoved);
    EXPECT_EQ(m_pEngine->MoveBook(pFrom.get(), ShelfNav(from).get()), KreShelfEngine::kSameShelf);
    m_pEngine->FindInNav(m_pEngine->GetBookcaseNav(), ShelfNamed(from).get(), true);
    EXPECT_EQ(m_pEngine->MoveBook(pFrom.get(), nullptr), KreShelfEngine::kSameShelf);
    EXPECT_EQ(Bookcase(), m_Before);
    EXPECT_EQ(m_pEngine->MoveBook(pFrom.get(), ShelfNav(to).get()), KreShelfEngine::kMoved);
    std::vector<wstring> toBooks = m_Before[1].second;
    toBooks.push_back(moved);
    StoredBookcase expected = With(to, toBooks);
    for (auto& shelf : expected) {
        if (shelf.first == from) {
            shelf.second = fromRest;
        }
    }
    StoredBookcase now = Bookcase();
    ASSERT_EQ(ShelfNames(now), ShelfNames(expected));
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(sorted(now[i].second), sorted(expected[i].second)) << NarrowText(now[i].first);
    }

    // MoveBookBetween: onto its own shelf refused (the book stays); back to the first shelf.
    EXPECT_FALSE(
        m_pEngine->MoveBookBetween(ShelfNamed(to).get(), &BookOf(moved), ShelfNamed(to).get()));
    EXPECT_EQ(Bookcase(), now);
    EXPECT_FALSE(m_pEngine->MoveBookBetween(ShelfNamed(from).get(), &BookOf(moved),
                                            ShelfNamed(to).get()));  // not on "from"
    EXPECT_EQ(Bookcase(), now);
    ASSERT_TRUE(
        m_pEngine->MoveBookBetween(ShelfNamed(to).get(), &BookOf(moved), ShelfNamed(from).get()));
    now = Bookcase();
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(sorted(now[i].second), sorted(m_Before[i].second)) << NarrowText(now[i].first);
    }

    // MergeShelves: a shelf with itself changes nothing, even as a move; a copy puts every
    // book of A on B once and leaves A; a move then empties A.
    EXPECT_TRUE(m_pEngine->MergeShelves(ShelfNamed(from).get(), ShelfNamed(from).get(), true));
    EXPECT_EQ(Bookcase(), now);
    ASSERT_TRUE(m_pEngine->MergeShelves(ShelfNamed(from).get(), ShelfNamed(to).get(), false));
    std::vector<wstring> merged = m_Before[1].second;
    merged.insert(merged.end(), m_Before[0].second.begin(), m_Before[0].second.end());
    EXPECT_EQ(sorted(BooksOn(to)), sorted(merged));
    EXPECT_EQ(sorted(BooksOn(from)), sorted(m_Before[0].second));
    ASSERT_TRUE(m_pEngine->MergeShelves(ShelfNamed(from).get(), ShelfNamed(to).get(), true));
    EXPECT_EQ(sorted(BooksOn(to)), sorted(merged));
    EXPECT_TRUE(BooksOn(from).empty());
}

// Taking books off shelves: one book from a shelf (by the book, by its position), and one
// book from every shelf it stands on, which navigators made earlier see.
TEST_F(ShelfEditingTest, RemovingBooksFromShelves) {
    const wstring first = ShelfName(0);
    const wstring second = ShelfName(1);
    const wstring book = m_Before[0].second.front();
    // The book stands on the second shelf too.
    ASSERT_TRUE(m_pEngine->MergeShelves(ShelfNamed(first).get(), ShelfNamed(second).get(), false));
    const StoredBookcase both = Bookcase();

    std::uint8_t code = 7;
    EXPECT_FALSE(m_pEngine->RemoveBookFromShelf(code, &BookOf(m_Before[2].second.front()),
                                                ShelfNav(first).get()));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(m_pEngine->RemoveBookAt(code, 99, ShelfNav(first).get()));
    EXPECT_EQ(Bookcase(), both);

    // From every shelf: the earlier navigator of the second shelf no longer lists it.
    std::unique_ptr<KrnDONav> pWatcher = ShelfNav(second);
    ASSERT_TRUE(m_pEngine->FindInNav(pWatcher.get(), &BookOf(book), false));
    ASSERT_TRUE(m_pEngine->RemoveFromAllShelves(&BookOf(book), true));
    EXPECT_FALSE(m_pEngine->IsOnAnyShelf(BookOf(book)));
    EXPECT_FALSE(m_pEngine->FindInNav(pWatcher.get(), &BookOf(book), false));
    for (const auto& shelf : Bookcase()) {
        EXPECT_EQ(std::count(shelf.second.begin(), shelf.second.end(), book), 0);
    }

    // One book by itself and one by position.
    const StoredBookcase before = Bookcase();
    std::vector<wstring> firstBooks = BooksOn(first);
    ASSERT_GE(firstBooks.size(), 1u);
    ASSERT_TRUE(
        m_pEngine->RemoveBookFromShelf(code, &BookOf(firstBooks.back()), ShelfNav(first).get()));
    firstBooks.pop_back();
    EXPECT_EQ(BooksOn(first), firstBooks);
    std::vector<wstring> secondBooks = BooksOn(second);
    ASSERT_TRUE(m_pEngine->RemoveBookAt(code, 0, ShelfNav(second).get()));
    secondBooks.erase(secondBooks.begin());
    EXPECT_EQ(BooksOn(second), secondBooks);
}

// The bookcase's order and the shelves' places: the stored (unsorted) bookcase sorted, a
// sorted navigator that writes nothing, positions, swaps and name look-ups.
TEST_F(ShelfEditingTest, OrderAndPlacesOfShelves) {
    const std::vector<wstring> stored = ShelfNames(m_Before);
    std::vector<wstring> byName = stored;
    std::sort(byName.begin(), byName.end(), [](const wstring& in_A, const wstring& in_B) {
        return ToLowerText(in_A) < ToLowerText(in_B);
    });
    ASSERT_NE(stored, byName) << "the fixture's bookcase is stored unsorted";

    // A sorted navigator reorders its tree but writes nothing.
    std::unique_ptr<KrnDONav> pSorted = m_pEngine->NewSortedBookcaseNav();
    ASSERT_NE(pSorted, nullptr);
    std::vector<wstring> seen;
    for (KrdDO* pDO = pSorted->GoToFirst(); pDO != nullptr; pDO = pSorted->GoToNext()) {
        wstring name;
        seen.push_back(pDO->GetDisplayName(name, 0));
    }
    EXPECT_EQ(seen, byName);
    EXPECT_EQ(ShelfNames(Bookcase()), stored);
    pSorted.reset();

    ASSERT_TRUE(m_pEngine->SortShelves());
    EXPECT_EQ(ShelfNames(Bookcase()), byName);

    // Positions.
    KrnDONav* pBookcase = m_pEngine->GetBookcaseNav();
    for (std::size_t i = 0; i < byName.size(); ++i) {
        ASSERT_TRUE(m_pEngine->Contains(ShelfNamed(byName[i]).get()));
        EXPECT_EQ(m_pEngine->IndexOfShelf(pBookcase), i);
    }
    EXPECT_FALSE(m_pEngine->Contains(ShelfNamed(u"No Such Shelf").get()));
    KrdBookShelfDO* pEmptyShelf = nullptr;
    ASSERT_EQ(m_pEngine->AddShelfNamed(pEmptyShelf, u"Zzz Empty", u"", false),
              KreShelfEngine::kShelfAdded);
    std::unique_ptr<KrnDONav> pEmpty = m_pEngine->NewBookcaseNav(nullptr);
    EXPECT_EQ(m_pEngine->IndexOfShelf(pEmpty.get()), KreShelfEngine::kNoIndex);
    std::uint8_t code = 0;
    ASSERT_TRUE(m_pEngine->RemoveShelf(code, pEmptyShelf));
    EXPECT_EQ(m_pEngine->IndexOfShelf(nullptr), KreShelfEngine::kNoIndex);

    // The first and the last shelf change places.
    ASSERT_TRUE(m_pEngine->SwapShelves(pBookcase, 0, ShelfNamed(byName.back()).get()));
    std::vector<wstring> swapped = byName;
    std::swap(swapped.front(), swapped.back());
    EXPECT_EQ(ShelfNames(Bookcase()), swapped);
    EXPECT_FALSE(m_pEngine->SwapShelves(pBookcase, 9, ShelfNamed(byName.back()).get()));
    EXPECT_FALSE(m_pEngine->SwapShelves(pBookcase, 0, ShelfNamed(u"No Such Shelf").get()));
    EXPECT_EQ(ShelfNames(Bookcase()), swapped);

    // Names, letter case ignored.
    EXPECT_TRUE(m_pEngine->ShelfNameExists(ToUpperText(byName[1])));
    EXPECT_FALSE(m_pEngine->ShelfNameExists(byName[1] + u" "));
    EXPECT_FALSE(KreShelfEngine::ShelfNameExists(nullptr, byName[1]));
    EXPECT_TRUE(m_pEngine->HasShelves());
}

// The default shelf (type 4): made when missing, in first place, and only renamed after that;
// the filtered shelf navigator does not count it; a shelf of the same name is taken as it.
TEST_F(ShelfEditingTest, TheDefaultShelf) {
    ASSERT_TRUE(m_pEngine->EnsureDefaultShelf("Zz New Books", "Books not yet shelved"));
    StoredBookcase now = Bookcase();
    ASSERT_EQ(now.size(), m_Before.size() + 1);
    EXPECT_EQ(now.front().first, u"Zz New Books");  // type 4 ranks before the user's shelves
    ExpectShelvesSorted();
    ASSERT_TRUE(
        m_pEngine->EnsureDefaultShelf("Recent \xC9"
                                      "ditions",
                                      ""));
    now = Bookcase();
    ASSERT_EQ(now.size(), m_Before.size() + 1);
    EXPECT_EQ(now.front().first, u"Recent \u00C9ditions");
    KrnDONav shelves(m_pTower.get(), 9, nullptr, nullptr, 1);
    ASSERT_TRUE(m_pEngine->FindInNav(&shelves, ShelfNamed(u"Recent \u00C9ditions").get(), true));
    auto* pDefault = dynamic_cast<KrdBookShelfDO*>(shelves.GetCurrentDO());
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault->GetShelfType(), KrdShelfType::kDefault);
    EXPECT_EQ(pDefault->GetDescription(), u"");

    // Only the default shelf left: the filtered navigator shows none.
    std::uint8_t code = 0;
    for (const auto& shelf : m_Before) {
        ASSERT_TRUE(m_pEngine->RemoveShelf(code, ShelfNamed(shelf.first).get()));
    }
    EXPECT_FALSE(m_pEngine->HasShelves());
}

// A shelf added by name keeps its description; a book whose record names no shelf takes the
// given name for it.
TEST_F(ShelfEditingTest, AddingShelvesByNameAndPlacingUnderAName) {
    KrdBookShelfDO* pShelf = nullptr;
    ASSERT_EQ(m_pEngine->AddShelfNamed(pShelf, u"Named Shelf", u"With a description", false),
              KreShelfEngine::kShelfAdded);
    ASSERT_NE(pShelf, nullptr);
    EXPECT_EQ(pShelf->GetDescription(), u"With a description");
    EXPECT_EQ(m_pEngine->AddShelfNamed(pShelf, u"Named Shelf", u"", false),
              KreShelfEngine::kShelfExists);
    EXPECT_EQ(pShelf, nullptr);

    const wstring isbn = m_Before[0].second.front();
    KrnDONav books(m_pTower.get(), 16, nullptr, nullptr, 0);
    ASSERT_TRUE(m_pEngine->FindInNav(&books, &BookOf(isbn), true));
    auto* pBook = dynamic_cast<KrdBookDO*>(books.GetCurrentDO());
    ASSERT_NE(pBook, nullptr);
    ASSERT_NE(pBook->GetBookShelf(), nullptr);
    pBook->GetBookShelf()->SetName(u"");
    KrdBookShelfDO* pNewShelf = nullptr;
    ASSERT_TRUE(m_pEngine->PlaceBookNamed(&books, pNewShelf, "Given \xE0 Name"));
    ASSERT_NE(pNewShelf, nullptr);
    EXPECT_EQ(BooksOn(u"Given \u00E0 Name"), std::vector<wstring>{isbn});
    // A shelf that has a name keeps it.
    ASSERT_TRUE(m_pEngine->PlaceBookNamed(&books, pNewShelf, "Another Name"));
    EXPECT_EQ(pNewShelf, nullptr);
    EXPECT_TRUE(BooksOn(u"Another Name").empty());
}

// Without the engine layer: the engine-layer engine has no tower, its lists no navigators, and
// every operation answers its failure; the operations that reach the engine layer do nothing
// on an engine that has a tower either.
TEST_F(ShelfEditingTest, WithoutTheEngineLayer) {
    KreShelfEngine layerEngine;
    const wstring isbn = m_Before[0].second.front();
    for (int lKind : {KreShelfList::kActiveBooks, KreShelfList::kUnshelvedBooks,
                      KreShelfList::kListedBooks, 3}) {
        EXPECT_EQ(layerEngine.GetListNav(lKind), nullptr) << lKind;
    }
    std::uint8_t code = 7;
    KrdBookShelfDO* pShelf = nullptr;
    EXPECT_FALSE(layerEngine.EnsureDefaultShelf("Default", ""));
    EXPECT_FALSE(layerEngine.RenameShelf(nullptr, u"Name", u""));
    EXPECT_FALSE(layerEngine.RemoveShelf(code, nullptr));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(layerEngine.AddShelfNamed(pShelf, u"Name", u"", false),
              KreShelfEngine::kShelfNotAdded);
    EXPECT_FALSE(layerEngine.HasShelves());
    EXPECT_FALSE(layerEngine.SortShelves());
    EXPECT_EQ(layerEngine.NewSortedBookcaseNav(), nullptr);
    EXPECT_FALSE(layerEngine.RemoveFromAllShelves(&BookOf(isbn), true));
    EXPECT_FALSE(layerEngine.RemoveFromBookList(BookOf(isbn)));
    EXPECT_FALSE(layerEngine.IsOnKind1List(&BookOf(isbn)));
    EXPECT_FALSE(layerEngine.MoveShelfBooksToKind1(nullptr));
    EXPECT_TRUE(layerEngine.RemoveMissingBooks());  // no list: nothing is missing

    // The engine with a tower keeps no lists; what reaches the engine layer does nothing.
    EXPECT_FALSE(m_pEngine->RemoveBookFromLibrary(BookOf(isbn), true, true));
    EXPECT_FALSE(m_pEngine->RemoveFromEngineList(BookOf(isbn)));
    EXPECT_FALSE(m_pEngine->RemoveShelfBooksFromLibrary(ShelfNamed(ShelfName(0)).get()));
    EXPECT_FALSE(m_pEngine->MoveShelfBooksToKind1(ShelfNamed(ShelfName(0)).get()));
    EXPECT_FALSE(m_pEngine->RemoveFromKind2List(&BookOf(isbn)));
    EXPECT_EQ(Bookcase(), m_Before);
    EXPECT_NE(m_pLibrary->GetBookDO(isbn), nullptr);
}

}  // namespace
