// The fixture of the bookcase engine's tests: the installed sample set's library (six books
// on three shelves, the bookcase stored unsorted) opened with a control tower and a bookcase
// engine on it, and helpers that read the stored bookcase through its data source.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "engines/KreShelfEngine.h"
#include "foundation/KruText.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "library/DiskSetBookTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"

namespace quillora::testing {

// Shelf name -> the ISBNs on it (objects that are no book as "?"), shelves in stored order.
using StoredBookcase = std::vector<std::pair<wstring, std::vector<wstring>>>;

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

    // Every stored shelf with the objects stored on it, in stored order, read through the
    // bookcase's data source.
    struct StoredShelf {
        std::unique_ptr<KrdDO> m_pShelf;
        std::vector<std::unique_ptr<KrdDO>> m_Objects;
    };
    std::vector<StoredShelf> StoredShelves() {
        std::vector<StoredShelf> shelves;
        auto* pBookcase =
            dynamic_cast<KrdHierarchicalDS*>(m_pLibrary->CreateDS(KrdDSType::kBookcase, nullptr));
        std::unique_ptr<KrdDO> pRoot = pBookcase->GetRoot();
        for (std::uint32_t n = 1;; ++n) {
            StoredShelf shelf{pBookcase->GetChild(*pRoot, n), {}};
            if (!shelf.m_pShelf) {
                break;
            }
            for (std::uint32_t m = 1;; ++m) {
                std::unique_ptr<KrdDO> pObject = pBookcase->GetChild(*shelf.m_pShelf, m);
                if (!pObject) {
                    break;
                }
                shelf.m_Objects.push_back(std::move(pObject));
            }
            shelves.push_back(std::move(shelf));
        }
        m_pLibrary->ReleaseDS(pBookcase);
        return shelves;
    }

    // Shelf name -> the ISBNs on it, shelves in bookcase order.
    StoredBookcase Bookcase() {
        StoredBookcase shelves;
        for (const StoredShelf& shelf : StoredShelves()) {
            wstring name;
            shelf.m_pShelf->GetDisplayName(name, 0);
            std::vector<wstring> books;
            for (const std::unique_ptr<KrdDO>& pObject : shelf.m_Objects) {
                auto* pBookDO = dynamic_cast<KrdBookDO*>(pObject.get());
                books.push_back(pBookDO != nullptr ? pBookDO->GetISBN() : u"?");
            }
            shelves.emplace_back(name, books);
        }
        return shelves;
    }

    // The books of every shelf stand in their own order (none sorts after the next).
    void ExpectBooksInOrder() {
        for (const StoredShelf& shelf : StoredShelves()) {
            for (std::size_t m = 1; m < shelf.m_Objects.size(); ++m) {
                wstring a;
                wstring b;
                EXPECT_NE(shelf.m_Objects[m - 1]->Compare(*shelf.m_Objects[m], true), kDOAfter)
                    << NarrowText(shelf.m_Objects[m - 1]->GetDisplayName(a, 0)) << " / "
                    << NarrowText(shelf.m_Objects[m]->GetDisplayName(b, 0));
            }
        }
    }

    static std::vector<wstring> ShelfNames(const StoredBookcase& in_Bookcase) {
        std::vector<wstring> names;
        for (const auto& shelf : in_Bookcase) {
            names.push_back(shelf.first);
        }
        return names;
    }

    // The stored shelves, the special ones too (a navigator of type 8 made afresh shows
    // every stored shelf), stand in the order of sort key 3: none sorts after the next.
    void ExpectShelvesSorted() {
        KrnDONav shelves(m_pTower.get(), 8, nullptr, nullptr, 1);
        std::unique_ptr<KrdDO> pPrevious;
        for (KrdDO* pShelf = shelves.GoToFirst(); pShelf != nullptr; pShelf = shelves.GoToNext()) {
            if (pPrevious) {
                pPrevious->SetSortMode(3);
                wstring a;
                wstring b;
                EXPECT_NE(pPrevious->Compare(*pShelf, true), kDOAfter)
                    << NarrowText(pPrevious->GetDisplayName(a, 0)) << " / "
                    << NarrowText(pShelf->GetDisplayName(b, 0));
            }
            pPrevious = pShelf->Clone();
        }
    }

    static std::unique_ptr<KrdBookShelfDO> ShelfNamed(const wstring& in_Name, int in_lType = 1) {
        auto pShelf = std::make_unique<KrdBookShelfDO>();
        pShelf->SetName(in_Name);
        pShelf->SetShelfType(static_cast<KrdShelfType>(in_lType));
        return pShelf;
    }

    // Stores a shelf of any type (the special shelves too) at the end of the bookcase,
    // through a navigator that shows every stored shelf.
    void StoreShelf(const wstring& in_Name, int in_lType) {
        KrnDONav shelves(m_pTower.get(), 8, nullptr, nullptr, 1);
        shelves.GoToLast();
        ASSERT_TRUE(shelves.InsertDO(ShelfNamed(in_Name, in_lType).get(), true, true));
    }

    // Takes the stored shelf of that name (any type) out of the bookcase.
    void UnstoreShelf(const wstring& in_Name) {
        KrnDONav shelves(m_pTower.get(), 8, nullptr, nullptr, 1);
        ASSERT_TRUE(KreShelfEngine::FindInNav(&shelves, ShelfNamed(in_Name).get(), true));
        ASSERT_TRUE(shelves.DeleteCurrent(true));
    }

    // The books stored on the shelf of that name (empty when there is no such shelf).
    std::vector<wstring> BooksOn(const wstring& in_Shelf) {
        for (const auto& shelf : Bookcase()) {
            if (shelf.first == in_Shelf) {
                return shelf.second;
            }
        }
        return {};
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

}  // namespace quillora::testing
