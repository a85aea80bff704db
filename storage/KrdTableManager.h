// KrdTableManager: a thread's cache of open data files.
//
// A shareable table hands its open data file to its thread's manager when it closes (Keep),
// and the next open of the same path in that thread takes it back (Take), so closing and
// reopening a table costs no file opening. Paths are kept in their key form (TableKeyPath):
// full Windows form, lower-cased. The same path may be kept more than once.
//
// Threads: Keep and Take are called only by the owning thread, but announcements
// (CloseTablesUnder) come from any thread. Every slot is touched only under the manager's
// mutex, and a kept file is used by no one while it is kept (a table only holds the files
// it took), so a file closed by another thread's announcement is closed under no one's feet.
// A file is flushed before it is kept, so closing it writes nothing back.
#pragma once

#include <mutex>
#include <vector>

#include "storage/KrdTableHandle.h"
#include "storage/KruTableManager.h"

class KrdTableManager : public KruTableManager {
public:
    KrdTableManager() = default;
    // Closes every kept file.
    ~KrdTableManager() override;
    KrdTableManager(const KrdTableManager&) = delete;
    KrdTableManager& operator=(const KrdTableManager&) = delete;

    // Keeps an open data file under a path, in the first empty slot or a new one.
    void Keep(wstring_view in_Path, KrdTableHandle in_Handle);
    // The first file kept under the path (letter case aside); the slot is emptied and the
    // caller owns the file again. An empty handle when none is kept.
    KrdTableHandle Take(wstring_view in_Path);

    // Closes, last slot to first, the files kept under every path that begins with in_Path:
    // a base path closes that table, a folder path every table below it.
    void CloseTablesUnder(wstring_view in_Path) override;
    void CloseTablesUnderA(const char* in_pPath) override;
    void CloseAll() override;

    // The number of files kept.
    std::size_t GetKeptCount() const;

private:
    struct Slot {
        wstring m_Path;
        KrdTableHandle m_Handle;  // empty: the slot is free
    };

    mutable std::mutex m_Mutex;
    std::vector<Slot> m_Slots;  // slots are never removed, only emptied
};
