// The book lists over the installed sample set's bookcase: which navigator each kind of list
// gets (the special shelves stored for the test), books added once in sorted place or at the
// end, removed by book or position, and the operations that go through the engine layer,
// which do nothing without it.
#include "engines/KreShelfList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdBookShelfDO.h"
#include "engines/KreShelfEngine.h"
#include "engines/ShelfEngineTestSupport.h"
#include "foundation/KruText.h"
#include "library/KrdBookDO.h"

namespace {

using namespace quillora::testing;

class ShelfListTest : public ShelfEngineTest {
protected:
    void SetUp() override {
        ShelfEngineTest::SetUp();
        UseSet("installed", 1);
        m_Books = InstalledBooks();
        ASSERT_GE(m_Books.size(), 4u);
    }

    // The ISBNs the list shows, in its order.
    static std::vector<wstring> Listed(KreShelfList& io_List) {
        std::vector<wstring> isbns;
        for (const std::unique_ptr<KrdDO>& pDO : KreShelfEngine::BooksOf(io_List.GetNav())) {
            isbns.push_back(dynamic_cast<KrdBookDO*>(pDO.get())->GetISBN());
        }
        return isbns;
    }

    std::vector<std::string> m_Books;
};

// The navigator of each kind: the active books; the books of the last stored shelf of type 2
// or 3; none without that shelf, for another kind, or without a bookcase navigator.
TEST_F(ShelfListTest, EachKindListsItsShelfOrNothing) {
    struct Case {
        const char* m_pWhat;
        std::vector<std::pair<const char16_t*, int>> m_StoredShelves;
        int m_lKind;
        const char16_t* m_pListedShelf;  // null: no navigator
    };
    const Case cases[] = {
        {"kind 1 without its shelf", {{u"Listed", 3}}, KreShelfList::kUnshelvedBooks, nullptr},
        {"kind 2 without its shelf", {{u"Unshelved", 2}}, KreShelfList::kListedBooks, nullptr},
        {"kind 1",
         {{u"Unshelved", 2}, {u"Listed", 3}},
         KreShelfList::kUnshelvedBooks,
         u"Unshelved"},
        {"kind 2", {{u"Unshelved", 2}, {u"Listed", 3}}, KreShelfList::kListedBooks, u"Listed"},
        {"kind 1, two shelves of its type",
         {{u"Unshelved A", 2}, {u"Unshelved B", 2}},
         KreShelfList::kUnshelvedBooks,
         u"Unshelved B"},
        {"another kind", {{u"Unshelved", 2}, {u"Listed", 3}}, 3, nullptr},
    };
    const StoredBookcase before = Bookcase();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        for (const auto& [pName, lType] : test.m_StoredShelves) {
            StoreShelf(pName, lType);
        }
        {
            KreShelfList list(test.m_lKind, m_pEngine->GetBookcaseNav());
            EXPECT_EQ(list.GetKind(), test.m_lKind);
            if (test.m_pListedShelf == nullptr) {
                EXPECT_EQ(list.GetNav(), nullptr);
                EXPECT_EQ(list.AddBook(&Book(m_Books[0]), true), KreShelfList::kNotAdded);
                EXPECT_FALSE(list.RemoveAt(0));
            } else {
                ASSERT_NE(list.GetNav(), nullptr);
                ASSERT_EQ(list.AddBook(&Book(m_Books[0]), true), KreShelfList::kAdded);
                EXPECT_EQ(BooksOn(test.m_pListedShelf),
                          std::vector<wstring>{WidenText(m_Books[0])});
            }
        }
        for (const auto& [pName, lType] : test.m_StoredShelves) {
            UnstoreShelf(pName);
        }
        ASSERT_EQ(Bookcase(), before);
    }
    // Without a bookcase navigator no list has one.
    for (int lKind : {KreShelfList::kActiveBooks, KreShelfList::kUnshelvedBooks}) {
        EXPECT_EQ(KreShelfList(lKind, nullptr).GetNav(), nullptr) << lKind;
    }
    // The active books' list is there whenever the tower is.
    EXPECT_NE(KreShelfList(KreShelfList::kActiveBooks, m_pEngine->GetBookcaseNav()).GetNav(),
              nullptr);
}

// Adding: a book already in the list gives 2 and is not put twice; at the end or in sorted
// place; removing by book and by position.
TEST_F(ShelfListTest, BooksAddedOnceAndRemoved) {
    StoreShelf(u"Unshelved", 2);
    KreShelfList list(KreShelfList::kUnshelvedBooks, m_pEngine->GetBookcaseNav());
    ASSERT_NE(list.GetNav(), nullptr);
    // In ISBN order the books are not in title order: at the end keeps the order of adding.
    std::vector<wstring> added;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.AddBook(&Book(m_Books[i]), true), KreShelfList::kAdded);
        added.push_back(WidenText(m_Books[i]));
        EXPECT_EQ(Listed(list), added);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.AddBook(&Book(m_Books[i]), i % 2 == 0), KreShelfList::kAlreadyThere);
    }
    EXPECT_EQ(BooksOn(u"Unshelved"), added);
    EXPECT_EQ(list.AddBook(nullptr, true), KreShelfList::kNotAdded);

    // In sorted place: after the last book it sorts after (deep comparison).
    KrdBookDO& fourth = Book(m_Books[3]);
    const bool bAfterSome = KreShelfList::IsAfterSomeInList(list.GetNav(), &fourth);
    wstring expectedAfter;
    if (bAfterSome) {
        expectedAfter = dynamic_cast<KrdBookDO*>(list.GetNav()->GetCurrentDO())->GetISBN();
    }
    ASSERT_EQ(list.AddBook(&fourth, false), KreShelfList::kAdded);
    std::vector<wstring> now = Listed(list);
    ASSERT_EQ(now.size(), 4u);
    const auto placed = std::find(now.begin(), now.end(), WidenText(m_Books[3]));
    ASSERT_NE(placed, now.end());
    if (bAfterSome) {
        ASSERT_NE(placed, now.begin());
        EXPECT_EQ(*(placed - 1), expectedAfter);
    } else {
        EXPECT_EQ(placed, now.begin());
    }
    EXPECT_TRUE(KreShelfList::FindInList(list.GetNav(), &fourth, false));

    // Removing: by book, by position, nothing for a book not listed or a position past the end.
    ASSERT_TRUE(list.RemoveBook(&fourth));
    EXPECT_EQ(Listed(list), added);
    EXPECT_FALSE(list.RemoveBook(&fourth));
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(-1));
    ASSERT_TRUE(list.RemoveAt(1));
    added.erase(added.begin() + 1);
    EXPECT_EQ(Listed(list), added);
    EXPECT_EQ(BooksOn(u"Unshelved"), added);
}

// The loaded books of a navigator join the list once, whatever is already in it.
TEST_F(ShelfListTest, LoadedBooksOfANavigatorAreAddedOnce) {
    StoreShelf(u"Listed", 3);
    KreShelfList list(KreShelfList::kListedBooks, m_pEngine->GetBookcaseNav());
    ASSERT_NE(list.GetNav(), nullptr);
    ASSERT_EQ(list.AddBook(&Book(m_Books[0]), true), KreShelfList::kAdded);
    KrnDONav books(m_pTower.get(), 16, nullptr, nullptr, 0);
    std::vector<wstring> loaded;
    for (const std::unique_ptr<KrdDO>& pDO : KreShelfEngine::BooksOf(&books)) {
        auto* pBook = dynamic_cast<KrdBookDO*>(pDO.get());
        if (pBook->IsAttributesLoaded()) {
            loaded.push_back(pBook->GetISBN());
        }
    }
    ASSERT_GE(loaded.size(), 2u);
    EXPECT_EQ(list.AddLoadedBooks(&books, true), KreShelfList::kAdded);
    EXPECT_EQ(list.AddLoadedBooks(&books, false), KreShelfList::kAdded);
    std::vector<wstring> listed = Listed(list);
    std::sort(listed.begin(), listed.end());
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(listed, loaded);
}

// Placing from a list and adding a shelf with a list's books go through the engine layer:
// without it nothing happens and the books stay in the list.
TEST_F(ShelfListTest, WithoutTheEngineLayerBooksStayInTheList) {
    StoreShelf(u"Unshelved", 2);
    KreShelfList list(KreShelfList::kUnshelvedBooks, m_pEngine->GetBookcaseNav());
    ASSERT_NE(list.GetNav(), nullptr);
    ASSERT_EQ(list.AddBook(&Book(m_Books[0]), true), KreShelfList::kAdded);
    const StoredBookcase before = Bookcase();
    EXPECT_FALSE(list.PlaceFromList(&Book(m_Books[0])));
    EXPECT_FALSE(list.PlaceFromList(&Book(m_Books[1])));  // not in the list
    EXPECT_FALSE(list.PlaceAllFromList());
    KrdBookShelfDO* pShelf = reinterpret_cast<KrdBookShelfDO*>(1);
    std::uint8_t code = 7;
    EXPECT_EQ(list.AddShelfWithBooks(pShelf, code, u"New Shelf", u"", false),
              KreShelfList::kNotAdded);
    EXPECT_EQ(pShelf, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Bookcase(), before);
}

}  // namespace
