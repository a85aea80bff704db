// KrdLibrary: the user's library, the root of its folders, tables and books, and the
// data-source factory of the library level.
//
// So far it holds what the data layer reads of it: the user's preferences, held for the
// library's whole life, and its books. A book's identifier within the library is its place in
// the library's book vector, from 1: GetBook(n) is the n-th book added, and a book identifier
// above GetBookCount names no book.
//
// As a data-source factory it makes, for DS type 9 (KrdDSType::kBookRoots), a KrdBookListDS on
// itself. The library's tables (its book list, the books' trees) come with the library's
// folders and answer none until then; a source it made goes back through ReleaseDS.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/KrdDSFactory.h"
#include "preferences/KrdUserPreferences.h"

class KrdQLBook;

class KrdLibrary : public KrdDSFactory {
public:
    KrdLibrary();
    ~KrdLibrary() override;
    KrdLibrary(const KrdLibrary&) = delete;
    KrdLibrary& operator=(const KrdLibrary&) = delete;

    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pBookDO) override;
    KrdDS* CreateDSForParent(int in_lDSType, KrdDO* in_pParent, KrdDO* in_pBookDO) override;
    KrdDS* CreateDSForFilter(KrdDO* in_pFilter, KrdDO* in_pBookDO) override;
    void ReleaseDS(KrdDS* in_pSource) override;

    KrdUserPreferences& GetUserPreferences() { return m_UserPreferences; }
    const KrdUserPreferences& GetUserPreferences() const { return m_UserPreferences; }

    // Takes the book into the book vector; its identifier is the new count.
    std::uint32_t AddBook(std::unique_ptr<KrdQLBook> in_pBook);
    // The number of books the library holds.
    std::uint32_t GetBookCount() const { return static_cast<std::uint32_t>(m_Books.size()); }
    // The book of that identifier (not owned by the caller), or null.
    KrdQLBook* GetBook(std::uint32_t in_lBookID) const;

private:
    KrdUserPreferences m_UserPreferences;
    std::vector<std::unique_ptr<KrdQLBook>> m_Books;
};
