// KrdTableManager: a thread's cache of open data files.
//
// A shareable table hands its open data file to its thread's manager when it closes (Keep),
// and the next open of the same path in that thread takes it back (Take), so closing and
// reopening a table costs no file opening. Paths are kept in their key form (TableKeyPath):
// full Windows form, lower-cased. The same path may be kept more than once.
//
// A bounded number of files is kept (GetMaxKept): keeping one more closes the file kept longest
// ago, so a process that opens thousands of tables one after the other stays well below its
// limit of open files. Keep, Take and the announcements cost the logarithm of the number of
// kept files, plus the files they close; Take also looks once at the data file's host path
// (TakeByKey is told what the caller's own lookup of it found).
//
// Another process that deletes a table and makes a new one at its path announces nothing
// here, nor does a drive mapped to another folder, so Take hands a kept file back only while
// the path, as the drive map maps it now, still leads to that very file (device and inode of
// the data file). The data file alone is compared: a table deleted and
// made anew has a new data file (the kept one is still open, so its identity cannot be given
// to another file), and its index and memo files, opened with the data file, are opened
// anew with it.
//
// Threads: Keep and Take are called only by the owning thread, but announcements
// (CloseTablesUnder) come from any thread. Every slot is touched only under the manager's
// mutex, and a kept file is used by no one while it is kept (a table only holds the files
// it took), so a file closed by another thread's announcement is closed under no one's feet.
// A file is flushed before it is kept, so closing it writes nothing back.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "storage/KrdTableHandle.h"
#include "storage/KruTableManager.h"

class KrdTableManager : public KruTableManager {
public:
    // The descriptors a kept table holds (data, index and memo files with the file layer's
    // sharing locks; four were counted per sample table). By default the kept tables hold at
    // most a quarter of the process's limit of open files.
    static constexpr std::size_t kFilesPerTable = 4;
    static constexpr std::size_t kMinKept = 16;
    static constexpr std::size_t kMaxKept = 4096;
    // The default bound: a quarter of the process's open-file limit in tables, within
    // kMinKept and kMaxKept.
    static std::size_t DefaultMaxKept();

    // Keeps at most in_lMaxKept tables (at least one).
    explicit KrdTableManager(std::size_t in_lMaxKept = DefaultMaxKept());
    // Closes every kept file.
    ~KrdTableManager() override;
    KrdTableManager(const KrdTableManager&) = delete;
    KrdTableManager& operator=(const KrdTableManager&) = delete;

    // Keeps an open data file under a path; when GetMaxKept files are kept already, the one
    // kept longest ago is closed first.
    void Keep(wstring_view in_Path, KrdTableHandle in_Handle);
    // The first file kept under the path (letter case aside); the manager lets it go and the
    // caller owns the file again. An empty handle when none is kept. A kept file whose path
    // now leads to another file, or to none (the table was deleted, and perhaps made anew, by
    // another process), is closed instead of handed back: the caller opens what is there now.
    // in_HostDataPath is the host path of the table's data file as in_Path maps now.
    KrdTableHandle Take(wstring_view in_Path, const std::string& in_HostDataPath);
    // Keep and Take by a key already made (TableKeyPath of the path), for a table that made
    // it once for both; Take is told which file the path leads to now (none: nothing there),
    // as the caller's own lookup of the data file found it.
    void KeepByKey(wstring in_Key, KrdTableHandle in_Handle);
    KrdTableHandle TakeByKey(const wstring& in_Key,
                             const std::optional<plat::fs::FileIdentity>& in_DataFile);

    // Closes the files kept under every path that begins with in_Path: a base path closes
    // that table, a folder path every table below it.
    void CloseTablesUnder(wstring_view in_Path) override;
    void CloseTablesUnderA(const char* in_pPath) override;
    void CloseAll() override;

    // The number of files kept.
    std::size_t GetKeptCount() const;
    std::size_t GetMaxKept() const { return m_lMaxKept; }

private:
    struct Kept {
        wstring m_Path;
        KrdTableHandle m_Handle;
    };
    using KeptList = std::list<Kept>;
    // Kept paths in order, so that the paths beginning with a prefix are one range; files
    // kept under the same path in the order they were kept.
    using PathMap = std::multimap<wstring, KeptList::iterator, std::less<>>;

    // Closes a kept file and forgets it; answers the next entry of the map.
    PathMap::iterator CloseKept(PathMap::iterator in_Entry);

    const std::size_t m_lMaxKept;
    mutable std::mutex m_Mutex;
    KeptList m_Kept;   // most recently kept first
    PathMap m_ByPath;  // one entry for each file of m_Kept
};
