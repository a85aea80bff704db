#include "platform/xbase/MemoFile.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "platform/ByteOrder.h"
#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

namespace {

// The header's fields: the next free block (bytes 0-3) and the block size (bytes 6-7).
constexpr std::size_t kMemoHeaderFields = 8;

}  // namespace

std::uint64_t MemoFile::FirstBlock() const {
    assert(m_wBlockSize != 0);  // Create and Open refuse a block size of 0
    return (kMemoHeaderSize + m_wBlockSize - 1) / m_wBlockSize;
}

std::uint64_t MemoFile::BlocksFor(std::uint64_t in_lLength) const {
    assert(m_wBlockSize != 0);
    return (kMemoBlockHeaderSize + in_lLength + m_wBlockSize - 1) / m_wBlockSize;
}

Status MemoFile::Create(const std::filesystem::path& in_Path, std::uint16_t in_wBlockSize) {
    if (in_wBlockSize == 0) {
        return Status::Failure(ErrorCode::Unsupported,
                               "memo block size 0 is not allowed for " + in_Path.string());
    }
    if (Status opened = m_File.Open(in_Path, FileHandle::Mode::kCreate); !opened) {
        return opened;
    }
    if (Status emptied = m_File.Truncate(0); !emptied) {
        return emptied;
    }
    m_File.MapForReading(kMapWholeFile);
    m_lSizeSeen = m_File.SizeAtOpen();
    m_lLastStated = 0;
    m_wBlockSize = in_wBlockSize;
    std::vector<std::uint8_t> header(FirstBlock() * m_wBlockSize, 0);
    StoreBe32(&header[0], static_cast<std::uint32_t>(FirstBlock()));
    StoreBe16(&header[6], m_wBlockSize);
    if (Status written = m_File.WriteAt(0, header); !written) {
        return written;
    }
    m_File.WriteHeaderThroughMapping(kMemoHeaderFields);
    return {};
}

Status MemoFile::Open(const std::filesystem::path& in_Path, bool in_bWritable) {
    auto mode = in_bWritable ? FileHandle::Mode::kReadWrite : FileHandle::Mode::kReadOnly;
    if (Status opened = m_File.Open(in_Path, mode); !opened) {
        return opened;
    }
    m_File.MapForReading(kMapWholeFile);
    m_lSizeSeen = m_File.SizeAtOpen();
    m_lLastStated = 0;
    std::array<std::uint8_t, kMemoHeaderFields> header{};
    if (Status read = m_File.ReadAt(0, header); !read) {
        m_File.Close();
        return Restate(read, "memo file " + m_File.Name() + " is too short for its header");
    }
    m_wBlockSize = LoadBe16(&header[6]);
    if (m_wBlockSize == 0) {
        m_File.Close();
        return CorruptFile("memo file " + m_File.Name() + " has a block size of 0");
    }
    // No pack cuts the file into its header: the next free block, which every new value
    // moves, is stored through the mapping.
    m_File.WriteHeaderThroughMapping(kMemoHeaderFields);
    return {};
}

Result<std::uint64_t> MemoFile::ReadNextFree() const {
    std::array<std::uint8_t, 4> bytes{};
    if (Status read = m_File.ReadAt(0, bytes); !read) {
        return read;
    }
    return std::uint64_t{LoadBe32(bytes.data())};
}

Status MemoFile::WriteNextFree(std::uint64_t in_lBlock) {
    m_lLastStated = 0;  // Write notes its own
    std::array<std::uint8_t, 4> bytes{};
    StoreBe32(bytes.data(), static_cast<std::uint32_t>(in_lBlock));
    return m_File.WriteAt(0, bytes);
}

Status MemoFile::CheckHeld(std::uint64_t in_lBlock, std::uint64_t in_lEnd,
                           const char* in_pWhat) const {
    if (in_lEnd <= m_lSizeSeen) {
        return {};
    }
    return CheckSizeNow(in_lBlock, in_lEnd, in_pWhat);
}

Status MemoFile::CheckRead(std::uint64_t in_lBlock, std::uint64_t in_lEnd, std::uint8_t in_LastByte,
                           const char* in_pWhat) const {
    if (in_LastByte != 0) {
        return {};  // the byte before in_lEnd was in the file, so every byte before it was
    }
    return CheckSizeNow(in_lBlock, in_lEnd, in_pWhat);
}

Status MemoFile::CheckSizeNow(std::uint64_t in_lBlock, std::uint64_t in_lEnd,
                              const char* in_pWhat) const {
    Result<std::uint64_t> lSize = m_File.Size();
    if (!lSize) {
        return lSize.GetStatus();
    }
    // The size seen follows the file down too: a file cut shorter is asked again past it.
    m_lSizeSeen = *lSize;
    if (in_lEnd <= m_lSizeSeen) {
        return {};
    }
    return CorruptFile("memo block " + std::to_string(in_lBlock) + " of " + m_File.Name() +
                       in_pWhat);
}

Result<MemoBlockHeader> MemoFile::ReadStart(std::uint64_t in_lBlock,
                                            std::span<std::uint8_t> io_Start,
                                            std::size_t& io_lRead) const {
    assert(io_Start.size() >= kMemoBlockHeaderSize);
    io_lRead = 0;
    std::uint64_t lOffset = in_lBlock * m_wBlockSize;
    if (lOffset < kMemoHeaderSize) {
        return CorruptFile("memo block " + std::to_string(in_lBlock) +
                           " lies outside the values of " + m_File.Name());
    }
    if (Status held = CheckHeld(in_lBlock, lOffset + kMemoBlockHeaderSize,
                                " lies outside the values of the file");
        !held) {
        return held;
    }
    // The size seen now holds the header: the bytes after it are read as far as it reaches.
    std::uint64_t lEnd = std::min<std::uint64_t>(lOffset + io_Start.size(), m_lSizeSeen);
    std::span<std::uint8_t> bytes = io_Start.first(static_cast<std::size_t>(lEnd - lOffset));
    Status read = m_File.ReadAt(lOffset, bytes);
    if (!read && bytes.size() > kMemoBlockHeaderSize) {
        // The file was cut shorter since its size was seen, maybe only past this value: the
        // header alone says what the value needs.
        bytes = bytes.first(kMemoBlockHeaderSize);
        read = m_File.ReadAt(lOffset, bytes);
    }
    if (!read) {
        return read;
    }
    if (Status held =
            CheckRead(in_lBlock, lOffset + kMemoBlockHeaderSize, bytes[kMemoBlockHeaderSize - 1],
                      " lies outside the values of the file");
        !held) {
        return held;
    }
    MemoBlockHeader header{LoadBe32(&bytes[0]), LoadBe32(&bytes[4])};
    if (Status held = CheckHeld(in_lBlock, lOffset + kMemoBlockHeaderSize + header.m_lLength,
                                " claims more bytes than the file holds");
        !held) {
        return held;
    }
    io_lRead = bytes.size();
    return header;
}

Result<MemoBlockHeader> MemoFile::ReadBlockHeader(std::uint64_t in_lBlock) const {
    std::array<std::uint8_t, kMemoBlockHeaderSize> bytes{};
    std::size_t lRead = 0;
    return ReadStart(in_lBlock, bytes, lRead);
}

Status MemoFile::Read(std::uint64_t in_lBlock, std::vector<std::uint8_t>& io_Value) const {
    // Through the mapping a read is a copy from the file's cached pages: the header comes
    // first, then the value straight into io_Value, and no byte past the value is touched (a
    // seek reads one value among others it does not want). Without one each read costs a
    // system call: one read brings the header and the start of the value, all of a short one.
    std::array<std::uint8_t, kFirstRead> start;
    const std::size_t lFirst = m_File.IsMapped() ? kMemoBlockHeaderSize : kFirstRead;
    std::size_t lRead = 0;
    Result<MemoBlockHeader> header = ReadStart(in_lBlock, std::span(start).first(lFirst), lRead);
    if (!header) {
        return header.GetStatus();
    }
    io_Value.resize(header->m_lLength);
    std::size_t lHave = std::min(io_Value.size(), lRead - kMemoBlockHeaderSize);
    std::copy_n(start.begin() + kMemoBlockHeaderSize, lHave, io_Value.begin());
    std::uint64_t lOffset = in_lBlock * m_wBlockSize + kMemoBlockHeaderSize;
    if (lHave < io_Value.size()) {
        if (Status read = m_File.ReadAt(lOffset + lHave, std::span(io_Value).subspan(lHave));
            !read) {
            return read;
        }
    }
    if (io_Value.empty()) {
        return {};
    }
    return CheckRead(in_lBlock, lOffset + io_Value.size(), io_Value.back(),
                     " claims more bytes than the file holds");
}

Status MemoFile::WriteValueAt(std::uint64_t in_lBlock, std::uint32_t in_lType,
                              std::span<const std::uint8_t> in_Value, bool in_bPadToBlock) {
    // Block header, value and padding reach the file in one write.
    std::uint64_t lUsed = kMemoBlockHeaderSize + in_Value.size();
    std::uint64_t lTotal = in_bPadToBlock ? BlocksFor(in_Value.size()) * m_wBlockSize : lUsed;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(lTotal), 0);
    StoreBe32(&bytes[0], in_lType);
    StoreBe32(&bytes[4], static_cast<std::uint32_t>(in_Value.size()));
    std::copy(in_Value.begin(), in_Value.end(), bytes.begin() + kMemoBlockHeaderSize);
    return m_File.WriteAt(in_lBlock * m_wBlockSize, bytes);
}

Result<std::uint64_t> MemoFile::NextFreeBlock() {
    // The caller holds the table's allocation lock (MemoFile.h): the next free block read
    // here is the one the handle before wrote.
    Result<std::uint64_t> lStated = ReadNextFree();
    if (!lStated) {
        return lStated;
    }
    // A header that lies about the next free block must not make us overwrite values: the
    // file's end counts too. A header that still states the block this handle wrote there
    // after its last value is the one it left, and no value lies past that block (every
    // writer moves the header past its value; a pack writes another one), so the file is
    // not asked again.
    std::uint64_t lNext = std::max(*lStated, FirstBlock());
    if (*lStated != m_lLastStated || m_lLastStated == 0) {
        Result<std::uint64_t> lSize = m_File.Size();
        if (!lSize) {
            return lSize;
        }
        lNext = std::max(lNext, (*lSize + m_wBlockSize - 1) / m_wBlockSize);
    }
    return lNext;
}

Result<std::uint64_t> MemoFile::Write(std::span<const std::uint8_t> in_Value,
                                      std::uint64_t in_lOldBlock) {
    if (in_Value.empty()) {
        return std::uint64_t{0};
    }
    if (in_Value.size() > 0xFFFFFFFFu - kMemoBlockHeaderSize) {
        return Status::Failure(ErrorCode::TooLong, "a memo value of " +
                                                       std::to_string(in_Value.size()) +
                                                       " bytes is too long for " + m_File.Name());
    }
    if (in_lOldBlock != 0) {
        // The old value is read from the file: what is held goes there first.
        if (Status written = WriteHeldAppends(); !written) {
            return written;
        }
        // An unreadable old value is simply not reused.
        Result<MemoBlockHeader> old = ReadBlockHeader(in_lOldBlock);
        if (old && BlocksFor(in_Value.size()) <= BlocksFor(old->m_lLength)) {
            if (Status written = WriteValueAt(in_lOldBlock, kMemoTypeText, in_Value, false);
                !written) {
                return written;
            }
            return in_lOldBlock;
        }
    }
    std::uint64_t lNext = m_lHeldNext;
    if (!m_bHolding || lNext == 0) {
        Result<std::uint64_t> lFree = NextFreeBlock();
        if (!lFree) {
            return lFree;
        }
        lNext = *lFree;
    }
    std::uint64_t lAfter = lNext + BlocksFor(in_Value.size());
    if (lAfter > 0xFFFFFFFFu) {
        return Status::Failure(ErrorCode::DiskFull, "memo file " + m_File.Name() + " is full");
    }
    if (m_bHolding) {
        if (m_Held.empty()) {
            m_lHeldFirst = lNext;
        }
        const std::size_t lStart = m_Held.size();
        m_Held.resize(lStart + static_cast<std::size_t>((lAfter - lNext) * m_wBlockSize), 0);
        StoreBe32(&m_Held[lStart], kMemoTypeText);
        StoreBe32(&m_Held[lStart + 4], static_cast<std::uint32_t>(in_Value.size()));
        std::copy(in_Value.begin(), in_Value.end(), m_Held.begin() + lStart + kMemoBlockHeaderSize);
        m_lHeldNext = lAfter;
        if (m_Held.size() >= kHeldAppendBytes) {
            if (Status written = WriteHeldAppends(); !written) {
                return written;
            }
        }
        return lNext;
    }
    if (Status written = WriteValueAt(lNext, kMemoTypeText, in_Value, true); !written) {
        return written;
    }
    if (Status written = WriteNextFree(lAfter); !written) {
        m_lLastStated = 0;
        return written;
    }
    m_lLastStated = lAfter;
    return lNext;
}

void MemoFile::BeginHeldAppends() {
    m_bHolding = true;
    m_Held.clear();
    m_Held.reserve(kHeldAppendBytes);
    m_lHeldFirst = 0;
    m_lHeldNext = 0;
}

Status MemoFile::WriteHeldAppends() {
    if (m_Held.empty()) {
        return {};
    }
    // The values first, then the header that claims their blocks.
    if (Status written = m_File.WriteAt(m_lHeldFirst * m_wBlockSize, m_Held); !written) {
        return written;
    }
    if (Status written = WriteNextFree(m_lHeldNext); !written) {
        m_lLastStated = 0;
        return written;
    }
    m_lLastStated = m_lHeldNext;
    m_Held.clear();
    return {};
}

Status MemoFile::EndHeldAppends() {
    Status written = WriteHeldAppends();
    m_bHolding = false;
    m_Held = {};  // its room too
    m_lHeldNext = 0;
    return written;
}

}  // namespace plat::xbase
