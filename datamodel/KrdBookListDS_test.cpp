// The library's books as the roots of their trees: walks that pass over books not loaded,
// the refusal of objects of unknown books, and the sources borrowed from the library.
#include "datamodel/KrdBookListDS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/MemoryListDS.h"
#include "foundation/KruText.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "pages/KrdQLMediaDO.h"

namespace {

// A book whose loaded state is fixed by the test, so that a case can choose which books the walks
// pass over.
class ListedBook : public KrdQLBook {
public:
    explicit ListedBook(bool in_bLoaded) : m_bLoaded(in_bLoaded) {}
    bool IsAttributesLoaded() const override { return m_bLoaded; }

private:
    bool m_bLoaded;
};

// A book's tree whose root is named after the book; it counts the sources alive.
class RootDS : public KrdHierarchicalDS {
public:
    // The counter is held by reference and must outlive the source; here it belongs to the library
    // that makes the source.
    RootDS(std::string in_BookName, int& io_lAlive)
        : KrdHierarchicalDS(KrdDSType::kBookTree),
          m_BookName(std::move(in_BookName)),
          m_lAlive(io_lAlive) {
        ++m_lAlive;
    }
    ~RootDS() override { --m_lAlive; }

    std::unique_ptr<KrdDO> GetRoot() override {
        auto pRoot = std::make_unique<KrdQLMediaDO>();
        // The DO type goes into the name so that a test can read back what the list set on the
        // source, as in "root of alpha type 4".
        pRoot->SetName(WidenText("root of " + m_BookName + " type " +
                                 std::to_string(KindNumber(GetDOType()))));
        return pRoot;
    }

private:
    std::string m_BookName;
    int& m_lAlive;
};

// A library whose book list and book trees are served from memory.
class TestLibrary : public KrdLibrary {
public:
    // The order of the AddBook calls matters: the first book gets ID 1, the second ID 2, and
    // CreateDS numbers its records to match.
    explicit TestLibrary(const std::vector<std::pair<std::string, bool>>& in_Books) {
        for (const auto& [name, bLoaded] : in_Books) {
            m_Names.push_back(name);
            AddBook(std::make_unique<ListedBook>(bLoaded));
        }
    }

    using KrdLibrary::CreateDS;
    // Makes a fresh list of records for each book-list request and a RootDS for a book's tree;
    // other requests fall through to the plain library.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pBookDO) override {
        if (in_lDSType == KrdDSType::kBookList) {
            std::vector<std::unique_ptr<KrdDO>> books;
            for (std::size_t i = 0; i < m_Names.size(); ++i) {
                auto pBook = std::make_unique<KrdBookDO>();
                // Index 0 becomes ID 1, because slot 0 of the book vector is never an ID.
                pBook->SetID(KrdBookID(static_cast<std::uint32_t>(i + 1)));
                pBook->SetName(WidenText(m_Names[i]));
                // Without an owner the record could not find its ListedBook, would count as not
                // loaded, and the walks would pass over it.
                pBook->SetOwner(this);
                books.push_back(std::move(pBook));
            }
            // Counted here because the CountedList constructor only stores the reference; its
            // destructor takes the count down again.
            ++m_lListsAlive;
            return new CountedList(std::move(books), m_lListsAlive);
        }
        if (in_lDSType == KrdDSType::kBookTree && in_pBookDO != nullptr && m_bServeTrees) {
            return new RootDS(NarrowText(in_pBookDO->GetName()), m_lTreesAlive);
        }
        return KrdLibrary::CreateDS(in_lDSType, in_pBookDO);
    }
    // The book lists made here are this library's own, not its shared source.
    bool ReleaseDS(KrdDS* in_pSource) override {
        if (dynamic_cast<CountedList*>(in_pSource) != nullptr) {
            delete in_pSource;
            return true;
        }
        // Tree sources take this way, and the tests' zero tree count shows that the plain library
        // destroys them.
        return KrdLibrary::ReleaseDS(in_pSource);
    }

    // Sources made and not yet destroyed, by kind. A test expects 0 once they should have been
    // handed back.
    int m_lListsAlive = 0;
    int m_lTreesAlive = 0;
    // Cleared by a test to act as a library that makes no tree for a book.
    bool m_bServeTrees = true;

private:
    class CountedList : public krd::testing::MemoryListDS {
    public:
        CountedList(std::vector<std::unique_ptr<KrdDO>> in_Books, int& io_lAlive)
            : MemoryListDS(KrdDSType::kBookList, std::move(in_Books)), m_lAlive(io_lAlive) {}
        ~CountedList() override { --m_lAlive; }

    private:
        int& m_lAlive;
    };

    std::vector<std::string> m_Names;
};

// The dash tells a missing object apart from one whose name is empty.
std::string NameOf(const std::unique_ptr<KrdDO>& in_pObject) {
    return in_pObject ? NarrowText(in_pObject->GetName()) : "-";
}

// Joins the names met from one end to the other. The current object stays alive during the call
// that fetches its successor, since the assignment replaces it only afterwards.
std::string Walk(KrdListDS& io_List, bool in_bBackwards) {
    std::string names;
    for (auto pObject = in_bBackwards ? io_List.Last() : io_List.First(); pObject;
         pObject = in_bBackwards ? io_List.Previous(pObject.get()) : io_List.Next(pObject.get())) {
        names += (names.empty() ? "" : ", ") + NarrowText(pObject->GetName());
    }
    return names;
}

// The list the library makes for DS type 9, handed back through the library.
struct LibraryList {
    // Must be declared after its library, so that it is destroyed first and can still hand the
    // list back.
    explicit LibraryList(KrdLibrary& io_Library)
        : m_Library(io_Library),
          m_pList(
              dynamic_cast<KrdBookListDS*>(io_Library.CreateDS(KrdDSType::kBookRoots, nullptr))) {}
    ~LibraryList() { m_Library.ReleaseDS(m_pList); }
    KrdLibrary& m_Library;
    KrdBookListDS* m_pList;
};

TEST(KrdBookListDS, WalksTheRootsOfLoadedBooksBothWays) {
    struct Case {
        std::vector<std::pair<std::string, bool>> m_Books;
        const char* m_pForwards;
    };
    const Case cases[] = {
        {{{"alpha", true}, {"bravo", false}, {"charlie", true}, {"delta", false}},
         "root of alpha type 0, root of charlie type 0"},
        {{{"alpha", false}, {"bravo", true}}, "root of bravo type 0"},
        {{{"alpha", false}, {"bravo", false}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TestLibrary library(c.m_Books);
        LibraryList books(library);
        ASSERT_NE(nullptr, books.m_pList);
        EXPECT_EQ(c.m_pForwards, Walk(*books.m_pList, false));
        // Backwards: the same roots in reverse order.
        std::string backwards = Walk(*books.m_pList, true);
        // Filters a fixed reverse order by the roots expected forwards: "alpha, charlie" becomes
        // "charlie, alpha". This works because the cases list their books alphabetically; a new
        // name has to be added to the fixed order too.
        std::string expected;
        for (const std::string& root :
             {std::string("root of charlie type 0"), std::string("root of bravo type 0"),
              std::string("root of alpha type 0")}) {
            if (std::string(c.m_pForwards).find(root) != std::string::npos) {
                expected += (expected.empty() ? "" : ", ") + root;
            }
        }
        EXPECT_EQ(expected, backwards);
        // The count includes books the walks pass over: 4 in the first case, though only two roots
        // are met.
        EXPECT_EQ(c.m_Books.size(), books.m_pList->GetCount(nullptr, nullptr));
        EXPECT_EQ(0, library.m_lTreesAlive);
    }
}

TEST(KrdBookListDS, GoToTakesAnyBookAndRefusesUnknownBooks) {
    TestLibrary library({{"alpha", true}, {"bravo", false}, {"charlie", true}});
    LibraryList books(library);
    KrdBookListDS& list = *books.m_pList;

    // GoTo does not pass over a book that is not loaded.
    EXPECT_EQ("root of bravo type 0", NameOf(list.GoTo(2)));
    // Positions start at 1, so the second book leaves the list at 2.
    EXPECT_EQ(2u, list.GetPosition());
    EXPECT_EQ("-", NameOf(list.GoTo(4)));

    // An object of a book the library does not hold stops the walk; one it holds does not.
    KrdBookDO unknown;
    // Three books make a vector of 4 slots, so 4 is the lowest ID refused and 3 the highest
    // accepted.
    unknown.SetID(KrdBookID(4));
    KrdBookDO known;
    known.SetID(KrdBookID(3));
    // Puts the list at alpha. The refused calls return before touching the book list, so the later
    // Next starts from alpha, passes over bravo and reaches charlie. The ID in the object passed
    // does not move the position.
    ASSERT_NE(nullptr, list.First());
    EXPECT_EQ(nullptr, list.Next(&unknown));
    EXPECT_EQ(nullptr, list.Previous(&unknown));
    EXPECT_EQ("root of charlie type 0", NameOf(list.Next(&known)));
    EXPECT_EQ("root of alpha type 0", NameOf(list.Previous(&known)));

    EXPECT_FALSE(list.UpdateDO(known));
    EXPECT_FALSE(list.RemoveCurrent(known));
}

TEST(KrdBookListDS, SetsItsDOTypeOnTheTreesAndHandsEverySourceBack) {
    TestLibrary library({{"alpha", true}});
    {
        // The inner scope ends the LibraryList before the last check, which needs the book list to
        // have gone back.
        LibraryList books(library);
        EXPECT_EQ(1, library.m_lListsAlive);
        books.m_pList->SetDOType(KrdDOType::kQLMedia);
        EXPECT_EQ("root of alpha type 4", NameOf(books.m_pList->First()));
        EXPECT_EQ(0, library.m_lTreesAlive);

        // A library that makes no tree for the book: no root.
        library.m_bServeTrees = false;
        // The book is loaded but yields no root, so the walk moves on and runs off the end of the
        // list.
        EXPECT_EQ(nullptr, books.m_pList->First());
        EXPECT_EQ(nullptr, books.m_pList->GetBookRoot(nullptr));
    }
    EXPECT_EQ(0, library.m_lListsAlive);
}

TEST(KrdBookListDS, WithoutALibraryEverythingIsEmpty) {
    KrdBookListDS list(KrdDSType::kBookRoots);
    // Starting from -1 shows that the zeros below were really written.
    int lFirst = -1;
    int lSecond = -1;
    EXPECT_EQ(0u, list.GetCount(&lFirst, &lSecond));
    EXPECT_EQ(0, lFirst);
    EXPECT_EQ(0, lSecond);
    EXPECT_EQ(nullptr, list.First());
    EXPECT_EQ(nullptr, list.Last());
    EXPECT_EQ(nullptr, list.GoTo(1));
    EXPECT_EQ(nullptr, list.Next(nullptr));
    EXPECT_EQ(0u, list.GetPosition());

    // The plain library holds books but no book list yet.
    KrdLibrary library;
    EXPECT_TRUE(list.SetLibrary(&library));
    EXPECT_EQ(nullptr, list.First());
}

TEST(KrdBookListDS, BookRecordsFindTheirBooksThroughTheOwnerLibrary) {
    KrdLibrary library;
    auto pLoaded = std::make_unique<ListedBook>(true);
    // Kept before ownership moves to the library, so that the lookups below can be checked for the
    // very same object.
    KrdQLBook* pBook = pLoaded.get();
    EXPECT_EQ(1u, library.AddBook(std::move(pLoaded)));
    EXPECT_EQ(2u, library.GetBookCount());  // slot 0 (never an ID) and the book's slot 1

    KrdBookDO record;
    EXPECT_EQ(nullptr, record.GetBook());
    record.SetOwner(&library);
    EXPECT_EQ(nullptr, record.GetBook());  // no identifier yet
    record.SetID(KrdBookID(1));
    EXPECT_EQ(pBook, record.GetBook());
    EXPECT_TRUE(record.IsAttributesLoaded());
    // ID 2 equals the book count and so lies just past the last slot; the record finds no book and
    // counts as not loaded.
    record.SetID(KrdBookID(2));
    EXPECT_EQ(nullptr, record.GetBook());
    EXPECT_FALSE(record.IsAttributesLoaded());
}

}  // namespace
