// The rollback journal of a pack.
//
// A pack rewrites a table's data and memo files in place: they stay the same files, so that
// other handles and processes that hold them open go on reading them. Before it changes a
// byte, the pack writes the bytes it is about to overwrite, and each file's length, to the
// journal (PathFor: beside the data file, under its name with ".pkj" for extension) and marks
// the journal complete once all of it reached the disk.
// Removing the journal is the pack's commit point. So a pack cut short at any moment leaves
// either an incomplete journal (nothing changed yet: the journal is dropped), a complete one
// (the old bytes are written back and the files cut to their old lengths: the old table), or
// none (the packed table).
//
// Layout (integers little-endian):
//   0  "XBPACKJ1"
//   8  state: 0 while the journal is written, 1 once it is complete
//   9  pieces, each: file (1 byte: 0 the data file, 1 the memo file), the file's length
//      before the pack (8), offset (8), length (8), then that many bytes of the file
//
// The pack holds a lock byte of the data file from before the journal is written until it is
// removed; a later open that finds a journal takes that lock first (waiting for a pack
// still running) and rolls back only a journal whose pack is gone (Recover).
//
// Failures are results: a status naming the file (EngineStatus.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/xbase/FileHandle.h"

namespace plat::xbase {

class PackJournal {
public:
    enum class Target : std::uint8_t { kData = 0, kMemo = 1 };

    // The journal of the table whose data file is in_DataPath (as the data file was found, in
    // its own letter case): every handle of a table finds the same data file, so every one
    // names the same journal without reading the folder for a name in another case.
    static std::filesystem::path PathFor(const std::filesystem::path& in_DataPath);

    explicit PackJournal(std::filesystem::path in_Path) : m_Path(std::move(in_Path)) {}

    // Keeps, for a file the pack will change, the bytes from in_lOffset to its present end
    // (a piece may cover less than the file; several pieces of one file may be kept).
    void Keep(Target in_Target, FileHandle& io_File, std::uint64_t in_lOffset,
              std::uint64_t in_lLength = kToTheEnd);
    // Writes every kept piece to the journal, makes it durable and marks it complete.
    Status Write();
    // The commit point: removes the journal.
    Status Remove();
    // Puts the kept bytes back into the files (still open here) and cuts them to their old
    // lengths, then removes the journal: the undo of a pack that failed while running.
    Status RollBack();

    // At an open: rolls back a pack that stopped half-way on this table, when its journal
    // is still there. Opens the table's files for writing itself and waits for the lock
    // byte in_lPackLock of the data file, which a running pack holds; success when no
    // journal is left (also when there was none).
    static Status Recover(const std::filesystem::path& in_DataPath,
                          const std::filesystem::path& in_MemoPath, std::uint64_t in_lPackLock);

    static constexpr std::uint64_t kToTheEnd = ~std::uint64_t{0};

private:
    struct Piece {
        Target m_Target = Target::kData;
        FileHandle* m_pFile = nullptr;
        std::uint64_t m_lOldSize = 0;
        std::uint64_t m_lOffset = 0;
        std::uint64_t m_lLength = 0;
    };

    // Writes the journal's pieces back into the files given for each target.
    static Status Restore(FileHandle& io_Journal, FileHandle* io_pData, FileHandle* io_pMemo);

    std::filesystem::path m_Path;
    std::vector<Piece> m_Pieces;
    Status m_KeepFailure;  // a failure met while keeping pieces, reported by Write
};

}  // namespace plat::xbase
