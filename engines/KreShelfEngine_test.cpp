// The bookcase engine over the installed sample set's library: a book placed on the shelf its
// record names, the shelf added in sorted place when missing, nothing added twice, the new
// flag cleared and written back only when set; an engine without a control tower does
// nothing.
#include "engines/KreShelfEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/KruText.h"
#include "library/DiskSetBookTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"
#include "tools/make_sample_library/SampleDiskSet.h"

namespace {

namespace fs = std::filesystem;
using namespace quillora::testing;

class ShelfEngineTest : public DiskSetBookTest {
protected:
    void OpenLibrary(bool = true) override {
        CloseLibrary();
        m_pOwnedLibrary = OpenSetLibrary(true);
        m_pLibrary = m_pOwnedLibrary.get();
        ASSERT_NE(m_pLibrary, nullptr);
        m_pTower = std::make_unique<KrnControlTower>(m_pLibrary);
        m_pEngine = std::make_unique<KreShelfEngine>(m_pTower.get());
    }
    void CloseLibrary() override {
        m_pEngine.reset();
        m_pTower.reset();
        m_pLibrary = nullptr;
        m_pOwnedLibrary.reset();
    }

    // The installed books of the set (statuses 1 to 6), in ISBN order.
    std::vector<std::string> InstalledBooks() const {
        SampleDiskSetOptions options;
        options.m_lBooks = 7;
        options.m_bPreinstalled = true;
        std::vector<std::string> isbns;
        for (const SampleDiskSetBook& book : SampleDiskSetBooks(options)) {
            if (book.m_lStatus != 7) {
                isbns.push_back(NarrowText(book.m_Isbn));
            }
        }
        return isbns;
    }

    // Takes every shelf (with its books) out of the bookcase.
    void EmptyBookcase() {
        auto* pBookcase =
            dynamic_cast<KrdHierarchicalDS*>(m_pLibrary->CreateDS(KrdDSType::kBookcase, nullptr));
        ASSERT_NE(pBookcase, nullptr);
        std::unique_ptr<KrdDO> pRoot = pBookcase->GetRoot();
        ASSERT_NE(pRoot, nullptr);
        while (pBookcase->GetChild(*pRoot, 1)) {
            ASSERT_TRUE(pBookcase->RemoveChild(*pRoot, 1));
            pRoot = pBookcase->GetRoot();
        }
        m_pLibrary->ReleaseDS(pBookcase);
        // The change went past the navigators: the engine is made again on the emptied
        // bookcase.
        m_pEngine = std::make_unique<KreShelfEngine>(m_pTower.get());
    }

    // Shelf name -> the ISBNs on it, shelves in bookcase order.
    std::vector<std::pair<wstring, std::vector<wstring>>> Bookcase() {
        std::vector<std::pair<wstring, std::vector<wstring>>> shelves;
        auto* pBookcase =
            dynamic_cast<KrdHierarchicalDS*>(m_pLibrary->CreateDS(KrdDSType::kBookcase, nullptr));
        std::unique_ptr<KrdDO> pRoot = pBookcase->GetRoot();
        for (std::uint32_t n = 1;; ++n) {
            std::unique_ptr<KrdDO> pShelf = pBookcase->GetChild(*pRoot, n);
            if (!pShelf) {
                break;
            }
            wstring name;
            pShelf->GetDisplayName(name, 0);
            std::vector<wstring> books;
            for (std::uint32_t m = 1;; ++m) {
                std::unique_ptr<KrdDO> pBook = pBookcase->GetChild(*pShelf, m);
                if (!pBook) {
                    break;
                }
                auto* pBookDO = dynamic_cast<KrdBookDO*>(pBook.get());
                books.push_back(pBookDO != nullptr ? pBookDO->GetISBN() : u"?");
            }
            shelves.emplace_back(name, books);
        }
        m_pLibrary->ReleaseDS(pBookcase);
        return shelves;
    }

    // The books of every shelf stand in their own order (none sorts after the next).
    void ExpectBooksInOrder() {
        auto* pBookcase =
            dynamic_cast<KrdHierarchicalDS*>(m_pLibrary->CreateDS(KrdDSType::kBookcase, nullptr));
        std::unique_ptr<KrdDO> pRoot = pBookcase->GetRoot();
        for (std::uint32_t n = 1;; ++n) {
            std::unique_ptr<KrdDO> pShelf = pBookcase->GetChild(*pRoot, n);
            if (!pShelf) {
                break;
            }
            std::unique_ptr<KrdDO> pPrevious = pBookcase->GetChild(*pShelf, 1);
            for (std::uint32_t m = 2; pPrevious; ++m) {
                std::unique_ptr<KrdDO> pBook = pBookcase->GetChild(*pShelf, m);
                if (!pBook) {
                    break;
                }
                wstring a;
                wstring b;
                EXPECT_NE(pPrevious->Compare(*pBook, true), kDOAfter)
                    << NarrowText(pPrevious->GetDisplayName(a, 0)) << " / "
                    << NarrowText(pBook->GetDisplayName(b, 0));
                pPrevious = std::move(pBook);
            }
        }
        m_pLibrary->ReleaseDS(pBookcase);
    }

    KrdBookDO& Book(const std::string& in_Isbn) {
        KrdBookDO* pBook = m_pLibrary->GetBookDO(WidenText(in_Isbn));
        EXPECT_NE(pBook, nullptr) << in_Isbn;
        return *pBook;
    }

    std::unique_ptr<KrdLibrary> m_pOwnedLibrary;
    std::unique_ptr<KrnControlTower> m_pTower;
    std::unique_ptr<KreShelfEngine> m_pEngine;
};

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
        for (pTable->Top(nullptr); !pTable->IsEof(); pTable->Skip(nullptr, 1)) {
            wstring isbn;
            pTable->GetString("ISBN", isbn);
            if (NarrowText(isbn).rfind(isbnNew, 0) == 0) {
                ASSERT_EQ(pTable->AssignByte("NEWSTAT", 1), 0);
                bMarked = true;
            }
        }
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
}

}  // namespace
