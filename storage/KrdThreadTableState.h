// The per-thread table state and the announcement before a file is replaced.
//
// Each thread has a record (zero when the thread starts): its engine context (settings), its
// no-sharing flag and its open-table manager. The first table object of a thread creates the
// settings and, unless the no-sharing flag is set, a manager, which it registers in the
// process-wide list of managers.
//
// Before a file of the library is overwritten, moved, copied over or deleted, its path is
// announced: NotifyFileReplaced makes every registered manager, of every thread, close the
// files it keeps on or below that path. The file and folder operations of platform/fs announce
// through their own hook, which reaches NotifyFileReplaced once any manager is registered; a
// table file announced there (base + ".dbf", ".cdx" or ".fpt") is announced under its base
// path as well. NotifyFileReplaced itself matches paths as given: announcing base + ".dbf"
// does not close a table kept under base, so the system's own callers announce base paths.
//
// The process-wide list is guarded by a mutex: registration, unregistration and announcements
// may come from any thread, and a manager is unregistered before it is deleted, so an
// announcement never reaches a manager that is gone.
//
// Callers of an announcement hold no table of their own open on the announced path (a table
// object's own open file is in no manager and stays open).
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdSettingsCodeBase;
class KruTableManager;

// Settings and manager null, no-sharing flag = in_bNoSharing. (Neither is deleted: a caller
// that had them deletes them first.)
void ResetThreadTableState(bool in_bNoSharing);

void SetThreadCodeBaseSettings(KrdSettingsCodeBase* in_pSettings);
KrdSettingsCodeBase* GetThreadCodeBaseSettings();
// The no-sharing flag: 1 when tables of this thread use no manager.
std::uint8_t GetThreadTableFlag();
// The thread's manager, or null.
KruTableManager* GetThreadCurrentObject();

// Appends the manager to the process-wide list and makes it the thread's manager.
void RegisterTableManager(KruTableManager* in_pManager);
// Removes the manager from the process-wide list (its entry becomes null; nothing when it is
// not there) and clears the thread's manager.
void UnregisterTableManager(KruTableManager* in_pManager);

// Makes every registered manager close the files it keeps under the path.
void NotifyFileReplaced(wstring_view in_Path);
// The same for a narrow path; nothing for null.
void NotifyFileReplacedA(const char* in_pPath);

// The number of entries of the process-wide list, null ones included.
std::size_t GetTableManagerListSize();
