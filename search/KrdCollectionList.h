// KrdCollectionList: the full-text collections that a control holds open, one row per search
// language, each entry the ID of the book (or of the briefcase) and its open collection.
//
// A book's collection is its "query" folder (the briefcase's: the library's binder-imports
// query folder). Opening finds the collection in the row of the book's search language, or
// opens it through that language's session of the control:
//   briefcase               opened when its folder exists, else created;
//   book, for creation      created; false when the folder exists already;
//   book, not for creation  opened; false when the folder does not exist.
// A created collection takes its zone file from the object's style folder (its template
// folder + "\VerityStyles") when that holds one. A book's collection records the book's ISBN
// when it is made, and one that records another ISBN (copied or restored into the wrong book's
// folder) is refused as damaged. The control counts every collection opened
// with a session (its sessions are renewed after every 128).
//
// Invariants: every entry's collection is open and owned by the list; no row holds one ID
// twice. The list's destructor closes every collection. A book is borrowed for each call.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fulltext/FullText.h"
#include "search/KrdSearchLanguage.h"

class KrdBook;
class KrdQryControlVerity;

class KrdCollectionList {
public:
    explicit KrdCollectionList(KrdQryControlVerity* in_pOwner);
    KrdCollectionList(const KrdCollectionList&) = delete;
    KrdCollectionList& operator=(const KrdCollectionList&) = delete;
    virtual ~KrdCollectionList();

    // The object's collection, found or opened as above; false (io_pCollection null) when it
    // cannot be, the reason kept by the control (KrdQryControlVerity::GetLastFailure).
    bool FindOrOpen(KrdBook* in_pObject, bool in_bCreate,
                    plat::fulltext::Collection*& io_pCollection);
    // The object's open collection in the language's row; false when there is none.
    bool Find(KrdBook* in_pObject, std::int32_t in_lLanguage,
              plat::fulltext::Collection*& io_pCollection);
    // Takes the collection into the language's row under the object's ID.
    void Add(KrdBook* in_pObject, std::int32_t in_lLanguage,
             std::unique_ptr<plat::fulltext::Collection> in_pCollection);
    // Closes the object's collection in the language's row when there is one. True.
    bool Close(KrdBook* in_pObject, std::int32_t in_lLanguage);

    // The number of collections open in the language's row (0 outside the languages).
    std::size_t CountOpen(std::int32_t in_lLanguage) const;

private:
    struct Entry {
        std::uint32_t m_lID;
        std::unique_ptr<plat::fulltext::Collection> m_pCollection;
    };
    using Row = std::vector<Entry>;

    // The row of the object's ID; null for a language outside the table or an object
    // without an ID.
    Row* RowOf(KrdBook* in_pObject, std::int32_t in_lLanguage, std::uint32_t& io_lID);

    KrdQryControlVerity* m_pOwner;
    std::array<Row, KrdSearchLanguage::kCount> m_Rows;
};
