// Crash repair of a production index.
//
// A record change reaches the data file first (record bytes, then the record count) and
// the index's tags after it, so a process that dies in between leaves records the tags do
// not list. To find such a table, every change is bracketed:
//
// - BeginUpdate, before the data file changes: takes a shared lock on the index's repair
//   lock byte (an open-file-description lock, which dies with the process that holds it, and
//   waits while another handle repairs the index) and sets the update mark, a byte in the
//   reserved area of the index's file header (CdxFile.h) that other xBase readers skip.
// - EndUpdate, once every tag holds the change: clears the mark when no other handle is in
//   an update of its own (the lock byte can then be taken exclusively; otherwise the last
//   one to finish clears it), and releases the lock byte. After a failed update the mark is
//   left set, so the index is rebuilt at the next open.
//
// A set mark whose lock byte nobody holds means its writer died mid-update: Inspect answers
// kInterrupted and holds the lock byte exclusively (so writers wait) until EndRepair, by
// which the caller has rebuilt the index from the records. A set mark whose lock byte is held
// belongs to a live writer: kInUse, nothing to do.
//
// Failures are results: a status naming the index (EngineStatus.h).
#pragma once

#include <filesystem>
#include <string>

#include "platform/xbase/FileHandle.h"

namespace plat::xbase {

class IndexRepair {
public:
    enum class State { kClean, kInUse, kInterrupted };

    // Opens a handle of its own on the index file (its locks belong to this object).
    Status Open(const std::filesystem::path& in_IndexPath, bool in_bReadOnly);

    Status BeginUpdate();
    Status EndUpdate(bool in_bComplete);

    // With kInterrupted, the caller repairs the index and then calls EndRepair.
    Result<State> Inspect();
    // Clears the mark when in_bRepaired, and releases the lock byte either way.
    Status EndRepair(bool in_bRepaired);

private:
    Result<bool> ReadMark() const;
    Status WriteMark(bool in_bSet);

    FileHandle m_File;
    int m_lUpdates = 0;  // BeginUpdate calls not yet ended
};

}  // namespace plat::xbase
