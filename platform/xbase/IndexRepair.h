// Crash repair of a production index.
//
// A record change reaches the data file first (record bytes, then the record count) and
// the index's tags after it, so a process that dies in between leaves records the tags do
// not list. To find such a table, every change is bracketed, and the update mark, a byte in
// the reserved area of the index's file header (CdxFile.h) that other xBase readers skip,
// counts the changes begun and not yet ended:
//
// - BeginUpdate, before the data file changes: takes a shared lock on the index's repair
//   lock byte (an open-file-description lock, which dies with the process that holds it, and
//   waits while another handle repairs the index) and raises the mark. A writer that can
//   take the lock byte exclusively is the only one in an update, so a mark it finds raised
//   was left by writers that died mid-update (or whose update failed): it repairs the index
//   first (the repairer given) and starts again from zero.
// - EndUpdate, once every tag holds the change: lowers the mark by its own change and
//   releases the lock byte. After a failed update the mark is not lowered, so the index is
//   repaired by the next writer that is alone, or the next open.
// - Updates nest (a batch of changes, DataFile::BeginBatch, is one update around each of
//   its changes): only the outermost takes the lock byte and steps the mark, and the mark
//   stays raised when any update inside it ended incomplete.
//
// So the mark falls to zero only when every change begun was ended: a survivor's update
// never hides a dead writer's. It saturates at 255 (then only a repair clears it).
//
// A raised mark whose lock byte nobody holds means a writer died mid-update: Inspect answers
// kInterrupted and holds the lock byte exclusively (so writers wait) until EndRepair, by
// which the caller has rebuilt the index from the records. A raised mark whose lock byte is
// held belongs to live writers: kInUse, nothing to do now (the writers repair it when one of
// them is alone).
//
// The lock bytes belong to a handle of this object's own on the index file. Given the
// index's open file, the object opens that handle only when it first needs the lock bytes (an
// update, or a raised mark to inspect) and reads the mark through the index's file until then:
// most opens of a table change nothing and find the mark clear.
//
// Failures are results: a status naming the index (EngineStatus.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/xbase/FileHandle.h"

namespace plat::xbase {

class CdxFile;

class IndexRepair {
public:
    enum class State { kClean, kInUse, kInterrupted };
    // Rebuilds the index from the records, called with the lock byte held exclusively; true
    // once the index holds every record, false when it must stay marked for a later repair.
    using Repairer = std::function<Result<bool>()>;

    // Opens a handle of its own on the index file (its locks belong to this object): at once
    // without in_pIndex; with it (the index's open file, which outlives this object), at the
    // first need of the lock bytes, the mark read through in_pIndex until then.
    Status Open(const std::filesystem::path& in_IndexPath, bool in_bReadOnly,
                const CdxFile* in_pIndex = nullptr);

    Status BeginUpdate(const Repairer& in_Repair);
    Status EndUpdate(bool in_bComplete);

    // With kInterrupted, the caller repairs the index and then calls EndRepair.
    Result<State> Inspect();
    // Clears the mark when in_bRepaired, and releases the lock byte either way.
    Status EndRepair(bool in_bRepaired);

private:
    struct Marks {
        std::uint8_t m_Mark = 0;
        std::uint8_t m_OldMark = 0;  // where earlier versions kept it (CdxFile.h); 0 if none
    };
    Result<Marks> ReadMarks() const;
    // The larger of the two marks: changes an earlier version left unfinished count too.
    Result<std::uint8_t> ReadMark() const;
    // Writes the mark, and clears the earlier versions' one.
    Status WriteMark(std::uint8_t in_Mark);
    // Raises or lowers the mark by one under the mark's own lock byte, as writers in updates
    // of their own may change it at the same time.
    Status StepMark(bool in_bRaise);
    // Opens the handle of this object's own, unless it is open.
    Status OpenOwnHandle();
    // Maps the header for the mark's reads and writes, at the first update of this handle.
    void MapForUpdates();

    std::filesystem::path m_Path;
    bool m_bReadOnly = false;
    const CdxFile* m_pIndex = nullptr;  // reads the mark while m_File is not open
    FileHandle m_File;
    int m_lUpdates = 0;          // BeginUpdate calls not yet ended
    bool m_bIncomplete = false;  // an update ended incomplete since the outermost one began
    bool m_bMapped = false;      // MapForUpdates done
};

}  // namespace plat::xbase
