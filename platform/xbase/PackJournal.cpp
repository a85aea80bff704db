#include "platform/xbase/PackJournal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>

#include "platform/xbase/TableFileName.h"

namespace plat::xbase {

namespace {

constexpr char kMagic[8] = {'X', 'B', 'P', 'A', 'C', 'K', 'J', '1'};
constexpr std::uint64_t kStateOffset = 8;
constexpr std::uint64_t kFirstPiece = 9;
constexpr std::size_t kPieceHeaderSize = 1 + 8 + 8 + 8;
constexpr std::uint8_t kComplete = 1;

void PutLe64(std::uint8_t* io_p, std::uint64_t in_lValue) {
    for (int i = 0; i < 8; ++i) {
        io_p[i] = static_cast<std::uint8_t>(in_lValue >> (8 * i));
    }
}

std::uint64_t GetLe64(const std::uint8_t* in_p) {
    std::uint64_t lValue = 0;
    for (int i = 7; i >= 0; --i) {
        lValue = (lValue << 8) | in_p[i];
    }
    return lValue;
}

// Copies in_lLength bytes between two files in chunks.
bool Copy(const FileHandle& in_From, std::uint64_t in_lFrom, FileHandle& io_To,
          std::uint64_t in_lTo, std::uint64_t in_lLength, std::string& io_Error) {
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(in_lLength, 1), std::uint64_t{1} << 16)));
    for (std::uint64_t lDone = 0; lDone < in_lLength;) {
        auto lPart =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), in_lLength - lDone));
        std::span<std::uint8_t> part(chunk.data(), lPart);
        if (!in_From.ReadAt(in_lFrom + lDone, part, io_Error) ||
            !io_To.WriteAt(in_lTo + lDone, part, io_Error)) {
            return false;
        }
        lDone += lPart;
    }
    return true;
}

bool Exists(const std::filesystem::path& in_Path) {
    std::error_code error;
    return std::filesystem::exists(in_Path, error);
}

}  // namespace

std::filesystem::path PackJournal::PathFor(const std::filesystem::path& in_Base) {
    return TableFileName(in_Base, ".pkj");
}

void PackJournal::Keep(Target in_Target, FileHandle& io_File, std::uint64_t in_lOffset,
                       std::uint64_t in_lLength) {
    Piece piece;
    piece.m_Target = in_Target;
    piece.m_pFile = &io_File;
    if (!io_File.Size(piece.m_lOldSize, m_Error)) {
        return;
    }
    piece.m_lOffset = std::min(in_lOffset, piece.m_lOldSize);
    piece.m_lLength = std::min(in_lLength, piece.m_lOldSize - piece.m_lOffset);
    m_Pieces.push_back(piece);
}

bool PackJournal::Write(std::string& io_Error) {
    if (!m_Error.empty()) {
        io_Error = m_Error;
        return false;
    }
    FileHandle journal;
    if (!journal.Open(m_Path, FileHandle::Mode::kCreate, io_Error) ||
        !journal.Truncate(0, io_Error)) {
        return false;
    }
    std::array<std::uint8_t, kFirstPiece> head{};
    std::memcpy(head.data(), kMagic, sizeof kMagic);
    if (!journal.WriteAt(0, head, io_Error)) {
        return false;
    }
    std::uint64_t lAt = kFirstPiece;
    for (const Piece& piece : m_Pieces) {
        std::array<std::uint8_t, kPieceHeaderSize> header{};
        header[0] = static_cast<std::uint8_t>(piece.m_Target);
        PutLe64(&header[1], piece.m_lOldSize);
        PutLe64(&header[9], piece.m_lOffset);
        PutLe64(&header[17], piece.m_lLength);
        if (!journal.WriteAt(lAt, header, io_Error) ||
            !Copy(*piece.m_pFile, piece.m_lOffset, journal, lAt + kPieceHeaderSize, piece.m_lLength,
                  io_Error)) {
            return false;
        }
        lAt += kPieceHeaderSize + piece.m_lLength;
    }
    // Complete only once every piece is on the disk; then the pack may change the files.
    const std::array<std::uint8_t, 1> complete{kComplete};
    if (!journal.Sync(io_Error) || !journal.WriteAt(kStateOffset, complete, io_Error) ||
        !journal.Sync(io_Error)) {
        return false;
    }
    return true;
}

bool PackJournal::Remove(std::string& io_Error) {
    std::error_code error;
    if (!std::filesystem::remove(m_Path, error) && error) {
        io_Error = "cannot remove " + m_Path.string() + ": " + error.message();
        return false;
    }
    return true;
}

bool PackJournal::Restore(FileHandle& io_Journal, FileHandle* io_pData, FileHandle* io_pMemo,
                          std::string& io_Error) {
    std::uint64_t lSize = 0;
    std::array<std::uint8_t, kFirstPiece> head{};
    if (!io_Journal.Size(lSize, io_Error)) {
        return false;
    }
    if (lSize < kFirstPiece || !io_Journal.ReadAt(0, head, io_Error) ||
        std::memcmp(head.data(), kMagic, sizeof kMagic) != 0 || head[kStateOffset] != kComplete) {
        return true;  // never completed: the pack had not changed the files yet
    }
    std::uint64_t lOldSizes[2] = {kToTheEnd, kToTheEnd};
    FileHandle* files[2] = {io_pData, io_pMemo};
    for (std::uint64_t lAt = kFirstPiece; lAt < lSize;) {
        std::array<std::uint8_t, kPieceHeaderSize> header{};
        if (lSize - lAt < kPieceHeaderSize || !io_Journal.ReadAt(lAt, header, io_Error)) {
            io_Error = io_Journal.Name() + " is damaged: a piece is cut short";
            return false;
        }
        std::uint8_t target = header[0];
        std::uint64_t lOffset = GetLe64(&header[9]);
        std::uint64_t lLength = GetLe64(&header[17]);
        if (target > 1 || files[target] == nullptr || lLength > lSize - lAt - kPieceHeaderSize) {
            io_Error = io_Journal.Name() + " is damaged or names a file the table lacks";
            return false;
        }
        lOldSizes[target] = GetLe64(&header[1]);
        if (!Copy(io_Journal, lAt + kPieceHeaderSize, *files[target], lOffset, lLength, io_Error)) {
            return false;
        }
        lAt += kPieceHeaderSize + lLength;
    }
    for (int i = 0; i < 2; ++i) {
        if (lOldSizes[i] != kToTheEnd &&
            (!files[i]->Truncate(lOldSizes[i], io_Error) || !files[i]->Sync(io_Error))) {
            return false;
        }
    }
    return true;
}

bool PackJournal::RollBack(std::string& io_Error) {
    FileHandle* files[2] = {nullptr, nullptr};
    for (const Piece& piece : m_Pieces) {
        files[static_cast<int>(piece.m_Target)] = piece.m_pFile;
    }
    FileHandle journal;
    return journal.Open(m_Path, FileHandle::Mode::kReadOnly, io_Error) &&
           Restore(journal, files[0], files[1], io_Error) && Remove(io_Error);
}

bool PackJournal::Recover(const std::filesystem::path& in_Base,
                          const std::filesystem::path& in_DataPath,
                          const std::filesystem::path& in_MemoPath, std::uint64_t in_lPackLock,
                          std::string& io_Error) {
    PackJournal pending(PathFor(in_Base));
    if (!Exists(pending.m_Path)) {
        return true;
    }
    FileHandle data;
    FileHandle memo;
    FileHandle journal;
    if (!data.Open(in_DataPath, FileHandle::Mode::kReadWrite, io_Error) ||
        (Exists(in_MemoPath) && !memo.Open(in_MemoPath, FileHandle::Mode::kReadWrite, io_Error))) {
        io_Error = "a pack of " + in_DataPath.string() +
                   " was cut short and cannot be undone: " + io_Error;
        return false;
    }
    // A pack still running holds the append lock until its journal is gone: wait for it.
    ScopedRangeLock appendLock(data, in_lPackLock);
    if (!appendLock.Acquire(io_Error)) {
        return false;
    }
    if (!Exists(pending.m_Path)) {
        return true;
    }
    if (!journal.Open(pending.m_Path, FileHandle::Mode::kReadOnly, io_Error) ||
        !Restore(journal, &data, memo.IsOpen() ? &memo : nullptr, io_Error)) {
        io_Error = "a pack of " + in_DataPath.string() +
                   " was cut short and cannot be undone: " + io_Error;
        return false;
    }
    return pending.Remove(io_Error);
}

}  // namespace plat::xbase
