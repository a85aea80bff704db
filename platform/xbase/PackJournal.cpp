/*
 * Saves the parts of a table's data and memo files that a pack will overwrite, and puts them back
 * when the pack does not finish. Keep notes only ranges and sizes and Write copies the bytes out,
 * so both must come before the pack changes either file. After that, Remove commits the pack, or
 * RollBack undoes it through the handles given to Keep. Recover does the same undo at a later
 * open, with handles of its own and under the pack's lock. Both undo paths go through Restore,
 * which works from the journal on disk, and they remove the journal only after it succeeds.
 */
#include "platform/xbase/PackJournal.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/FileOperations.h"
#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

namespace {

constexpr char kJournalExtension[] = ".pkj";
constexpr char kMagic[8] = {'X', 'B', 'P', 'A', 'C', 'K', 'J', '1'};
constexpr std::uint64_t kStateOffset = 8;
constexpr std::uint64_t kFirstPiece = 9;
// File number, old size, offset and length make 25 bytes. The first header is at 9 and its bytes
// start at 34; a piece of 400 bytes puts the next header at 434.
constexpr std::size_t kPieceHeaderSize = 1 + 8 + 8 + 8;
constexpr std::uint8_t kComplete = 1;

// Copies in_lLength bytes between two files in chunks.
Status Copy(const FileHandle& in_From, std::uint64_t in_lFrom, FileHandle& io_To,
            std::uint64_t in_lTo, std::uint64_t in_lLength) {
    // The buffer holds 1 to 65536 bytes: 150000 bytes go as 65536, 65536 and 18928, and a length
    // of zero skips the loop.
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(in_lLength, 1), std::uint64_t{1} << 16)));
    for (std::uint64_t lDone = 0; lDone < in_lLength;) {
        auto lPart =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), in_lLength - lDone));
        std::span<std::uint8_t> part(chunk.data(), lPart);
        if (Status read = in_From.ReadAt(in_lFrom + lDone, part); !read) {
            return read;
        }
        if (Status written = io_To.WriteAt(in_lTo + lDone, part); !written) {
            return written;
        }
        lDone += lPart;
    }
    return {};
}

Result<bool> Exists(const std::filesystem::path& in_Path) {
    return plat::fs::HostPathExists(in_Path.string());
}

}  // namespace

std::filesystem::path PackJournal::PathFor(const std::filesystem::path& in_DataPath) {
    std::filesystem::path journal = in_DataPath;
    // Only the extension changes: RUN.DBF gives RUN.pkj.
    journal.replace_extension(kJournalExtension);
    return journal;
}

void PackJournal::Keep(Target in_Target, FileHandle& io_File, std::uint64_t in_lOffset,
                       std::uint64_t in_lLength) {
    Result<std::uint64_t> lSize = io_File.Size();
    if (!lSize) {
        // A true status means no failure so far, so the first failure is kept and later ones do
        // not replace it.
        if (m_KeepFailure) {
            m_KeepFailure = lSize.GetStatus();
        }
        return;
    }
    Piece piece;
    piece.m_Target = in_Target;
    piece.m_pFile = &io_File;
    piece.m_lOldSize = *lSize;
    // The offset is clamped first, so that the subtraction below cannot wrap. Offset 512 in a file
    // of 300 bytes becomes 300 with length 0; the piece is still kept, because its old size lets
    // Restore cut off what the pack appended.
    piece.m_lOffset = std::min(in_lOffset, piece.m_lOldSize);
    piece.m_lLength = std::min(in_lLength, piece.m_lOldSize - piece.m_lOffset);
    m_Pieces.push_back(piece);
}

Status PackJournal::Write() {
    if (!m_KeepFailure) {
        return m_KeepFailure;
    }
    FileHandle journal;
    if (Status opened = journal.Open(m_Path, FileHandle::Mode::kCreate); !opened) {
        return opened;
    }
    // Restore reads pieces up to the end of the journal file, so bytes left over from a longer
    // earlier journal would be taken for pieces.
    if (Status emptied = journal.Truncate(0); !emptied) {
        return emptied;
    }
    // Zero-filled, so the state byte says incomplete until the last step.
    std::array<std::uint8_t, kFirstPiece> head{};
    std::memcpy(head.data(), kMagic, sizeof kMagic);
    if (Status written = journal.WriteAt(0, head); !written) {
        return written;
    }
    std::uint64_t lAt = kFirstPiece;
    for (const Piece& piece : m_Pieces) {
        std::array<std::uint8_t, kPieceHeaderSize> header{};
        header[0] = static_cast<std::uint8_t>(piece.m_Target);
        plat::StoreLe64(&header[1], piece.m_lOldSize);
        plat::StoreLe64(&header[9], piece.m_lOffset);
        plat::StoreLe64(&header[17], piece.m_lLength);
        if (Status written = journal.WriteAt(lAt, header); !written) {
            return written;
        }
        if (Status copied = Copy(*piece.m_pFile, piece.m_lOffset, journal, lAt + kPieceHeaderSize,
                                 piece.m_lLength);
            !copied) {
            return copied;
        }
        lAt += kPieceHeaderSize + piece.m_lLength;
    }
    // Complete only once every piece is on the disk; then the pack may change the files.
    const std::array<std::uint8_t, 1> complete{kComplete};
    // Without this sync the state byte could reach the disk before the pieces, and a later Restore
    // would write back bytes that were never saved.
    if (Status synced = journal.Sync(); !synced) {
        return synced;
    }
    if (Status written = journal.WriteAt(kStateOffset, complete); !written) {
        return written;
    }
    return journal.Sync();
}

Status PackJournal::Remove() {
    // Through the file layer, so that a journal still held open (by a handle that is rolling
    // it back) or made read-only stays, and the commit is reported as failed.
    Status removed = plat::fs::RemoveHostFile(m_Path.string());
    // A journal that is already gone counts as removed.
    if (removed.Code() == ErrorCode::NotFound || removed.Code() == ErrorCode::PathNotFound) {
        return {};
    }
    return removed;
}

Status PackJournal::Restore(FileHandle& io_Journal, FileHandle* io_pData, FileHandle* io_pMemo) {
    Result<std::uint64_t> lSize = io_Journal.Size();
    if (!lSize) {
        return lSize.GetStatus();
    }
    std::array<std::uint8_t, kFirstPiece> head{};
    if (*lSize < kFirstPiece || !io_Journal.ReadAt(0, head) ||
        std::memcmp(head.data(), kMagic, sizeof kMagic) != 0 || head[kStateOffset] != kComplete) {
        return {};  // never completed: the pack had not changed the files yet
    }
    // kToTheEnd marks a file that has no piece; the last loop leaves such a file alone.
    std::uint64_t lOldSizes[2] = {kToTheEnd, kToTheEnd};
    FileHandle* files[2] = {io_pData, io_pMemo};
    for (std::uint64_t lAt = kFirstPiece; lAt < *lSize;) {
        std::array<std::uint8_t, kPieceHeaderSize> header{};
        if (*lSize - lAt < kPieceHeaderSize || !io_Journal.ReadAt(lAt, header)) {
            return CorruptFile(io_Journal.Name() + " is damaged: a piece is cut short");
        }
        std::uint8_t target = header[0];
        std::uint64_t lOffset = plat::LoadLe64(&header[9]);
        std::uint64_t lLength = plat::LoadLe64(&header[17]);
        // The target is checked before it indexes files. The length is compared with what remains
        // after the header, which the check above showed to be there, so the subtraction cannot
        // wrap and lAt never passes the journal's end.
        if (target > 1 || files[target] == nullptr || lLength > *lSize - lAt - kPieceHeaderSize) {
            return CorruptFile(io_Journal.Name() + " is damaged or names a file the table lacks");
        }
        lOldSizes[target] = plat::LoadLe64(&header[1]);
        if (Status copied =
                Copy(io_Journal, lAt + kPieceHeaderSize, *files[target], lOffset, lLength);
            !copied) {
            return copied;
        }
        lAt += kPieceHeaderSize + lLength;
    }
    // The files are cut after all pieces are written back, which drops whatever lies past the old
    // end. The sync has to come before a caller removes the journal; until then the journal is
    // unchanged and the restore can run again from its start.
    for (int i = 0; i < 2; ++i) {
        if (lOldSizes[i] == kToTheEnd) {
            continue;
        }
        if (Status cut = files[i]->Truncate(lOldSizes[i]); !cut) {
            return cut;
        }
        if (Status synced = files[i]->Sync(); !synced) {
            return synced;
        }
    }
    return {};
}

Status PackJournal::RollBack() {
    // Indexed by Target. A file without a piece stays null, and the handles given to Keep must
    // still be open.
    FileHandle* files[2] = {nullptr, nullptr};
    for (const Piece& piece : m_Pieces) {
        files[static_cast<int>(piece.m_Target)] = piece.m_pFile;
    }
    FileHandle journal;
    if (Status opened = journal.Open(m_Path, FileHandle::Mode::kReadOnly); !opened) {
        return opened;
    }
    if (Status restored = Restore(journal, files[0], files[1]); !restored) {
        return restored;
    }
    journal.Close();  // an open journal is in use: it could not be removed
    return Remove();
}

Status PackJournal::Recover(const std::filesystem::path& in_DataPath,
                            const std::filesystem::path& in_MemoPath, std::uint64_t in_lPackLock) {
    PackJournal pending(PathFor(in_DataPath));
    Result<bool> bPending = Exists(pending.m_Path);
    if (!bPending) {
        return bPending.GetStatus();
    }
    if (!*bPending) {
        return {};
    }
    auto cannotUndo = [&](const Status& in_Cause) {
        return Restate(in_Cause, "a pack of " + in_DataPath.string() +
                                     " was cut short and cannot be undone: " + in_Cause.Message());
    };
    FileHandle data;
    FileHandle memo;
    FileHandle journal;
    if (Status opened = data.Open(in_DataPath, FileHandle::Mode::kReadWrite); !opened) {
        return cannotUndo(opened);
    }
    Result<bool> bMemo = Exists(in_MemoPath);
    if (!bMemo) {
        return cannotUndo(bMemo.GetStatus());
    }
    // Without a memo file the handle stays closed; Restore then gets null and refuses a journal
    // that holds a memo piece.
    if (*bMemo) {
        if (Status opened = memo.Open(in_MemoPath, FileHandle::Mode::kReadWrite); !opened) {
            return cannotUndo(opened);
        }
    }
    // A pack still running holds the append lock until its journal is gone: wait for it.
    ScopedRangeLock appendLock(data, in_lPackLock);
    if (Status locked = appendLock.Acquire(); !locked) {
        return locked;
    }
    // Checked again under the lock: during the wait the running pack may have committed, or
    // another open may have rolled it back, and nothing is left to undo.
    bPending = Exists(pending.m_Path);
    if (!bPending) {
        return cannotUndo(bPending.GetStatus());
    }
    if (!*bPending) {
        return {};
    }
    if (Status opened = journal.Open(pending.m_Path, FileHandle::Mode::kReadOnly); !opened) {
        return cannotUndo(opened);
    }
    if (Status restored = Restore(journal, &data, memo.IsOpen() ? &memo : nullptr); !restored) {
        return cannotUndo(restored);
    }
    journal.Close();  // an open journal is in use: it could not be removed
    return pending.Remove();
}

}  // namespace plat::xbase
