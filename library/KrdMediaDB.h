// KrdMediaDB: the library's media database, the table "media" (library kind 12) of the
// "MediaDB" folder that several books share, which the media pages and the media-database
// records read.
//
// The library makes one when it opens its components and deletes it with itself; the object
// borrows the library, which must outlive it. The table is found by the library's path rules:
// in the media folder, else in the secondary data folder (the distribution disk). It is opened
// shareable, so that its files go to the thread's open-table manager when it closes.
//
// Invariants: the table, when held, belongs to this object. No table is no failure: a library
// without a media database on either folder has none, and GetTable tries again on every call
// until a table opens. After CloseAndDelete the next GetTable opens it again by the normal
// rules; after Reopen the table is open on the secondary data folder's media database, or,
// when that cannot be opened, none is held (and GetTable tries the normal rules again).
//
// One thread uses an object (the table serialises its own calls).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdLibrary;
class KrdTable;

class KrdMediaDB {
public:
    KrdMediaDB();
    virtual ~KrdMediaDB();
    KrdMediaDB(const KrdMediaDB&) = delete;
    KrdMediaDB& operator=(const KrdMediaDB&) = delete;

    // Keeps the library and opens the media table when there is one. False only for a null
    // library.
    bool Open(KrdLibrary* in_pLibrary);
    // The media table (not owned by the caller), opened on first use; null while there is
    // none.
    KrdTable* GetTable();
    // A new table of a library kind at its library path (location 0, tested), opened without
    // creating it and shareable; null without a library, when the path is missing or the
    // table cannot be opened.
    std::unique_ptr<KrdTable> OpenTable(std::int32_t in_lKind);
    // Deletes the table (its files go to the thread's manager) and announces the secondary
    // data folder's media database to every open-table manager, so that none keeps that file
    // open. Nothing without a table.
    void CloseAndDelete();
    // Closes the table, announces the secondary data folder's media database as above and
    // opens the same table on that path. Nothing without a table.
    void Reopen();

private:
    // The secondary data folder's media database path, announced to every open-table manager.
    // Empty when the library cannot build it.
    wstring AnnounceSecondaryTable();

    KrdLibrary* m_pLibrary = nullptr;
    std::unique_ptr<KrdTable> m_pTable;
};
