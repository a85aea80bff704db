#include "platform/xbase/MemoFile.h"

#include <algorithm>
#include <array>

#include "platform/ByteOrder.h"

namespace plat::xbase {

namespace {

// Byte of the memo file locked while a value is placed at the end (beyond any real data).
constexpr std::uint64_t kAllocationLockOffset = 0xFFFFFFFE;

}  // namespace

std::uint64_t MemoFile::FirstBlock() const {
    return (kMemoHeaderSize + m_wBlockSize - 1) / m_wBlockSize;
}

std::uint64_t MemoFile::BlocksFor(std::uint64_t in_lLength) const {
    return (kMemoBlockHeaderSize + in_lLength + m_wBlockSize - 1) / m_wBlockSize;
}

bool MemoFile::Create(const std::filesystem::path& in_Path, std::uint16_t in_wBlockSize,
                      std::string& io_Error) {
    if (in_wBlockSize == 0) {
        io_Error = "memo block size 0 is not allowed for " + in_Path.string();
        return false;
    }
    if (!m_File.Open(in_Path, FileHandle::Mode::kCreate, io_Error) ||
        !m_File.Truncate(0, io_Error)) {
        return false;
    }
    m_wBlockSize = in_wBlockSize;
    std::vector<std::uint8_t> header(FirstBlock() * m_wBlockSize, 0);
    StoreBe32(&header[0], static_cast<std::uint32_t>(FirstBlock()));
    header[6] = static_cast<std::uint8_t>(m_wBlockSize >> 8);
    header[7] = static_cast<std::uint8_t>(m_wBlockSize);
    return m_File.WriteAt(0, header, io_Error);
}

bool MemoFile::Open(const std::filesystem::path& in_Path, bool in_bWritable,
                    std::string& io_Error) {
    auto mode = in_bWritable ? FileHandle::Mode::kReadWrite : FileHandle::Mode::kReadOnly;
    if (!m_File.Open(in_Path, mode, io_Error)) {
        return false;
    }
    std::array<std::uint8_t, 8> header{};
    if (!m_File.ReadAt(0, header, io_Error)) {
        io_Error = "memo file " + m_File.Name() + " is too short for its header";
        m_File.Close();
        return false;
    }
    m_wBlockSize = LoadBe16(&header[6]);
    if (m_wBlockSize == 0) {
        io_Error = "memo file " + m_File.Name() + " has a block size of 0";
        m_File.Close();
        return false;
    }
    return true;
}

bool MemoFile::ReadNextFree(std::uint64_t& io_lBlock, std::string& io_Error) const {
    std::array<std::uint8_t, 4> bytes{};
    if (!m_File.ReadAt(0, bytes, io_Error)) {
        return false;
    }
    io_lBlock = LoadBe32(bytes.data());
    return true;
}

bool MemoFile::WriteNextFree(std::uint64_t in_lBlock, std::string& io_Error) {
    std::array<std::uint8_t, 4> bytes{};
    StoreBe32(bytes.data(), static_cast<std::uint32_t>(in_lBlock));
    return m_File.WriteAt(0, bytes, io_Error);
}

bool MemoFile::ReadBlockHeader(std::uint64_t in_lBlock, std::uint32_t& io_lType,
                               std::uint32_t& io_lLength, std::string& io_Error) const {
    std::uint64_t lSize = 0;
    if (!m_File.Size(lSize, io_Error)) {
        return false;
    }
    std::uint64_t lOffset = in_lBlock * m_wBlockSize;
    if (lOffset < kMemoHeaderSize || lOffset + kMemoBlockHeaderSize > lSize) {
        io_Error = "memo block " + std::to_string(in_lBlock) + " lies outside the values of " +
                   m_File.Name();
        return false;
    }
    std::array<std::uint8_t, kMemoBlockHeaderSize> header{};
    if (!m_File.ReadAt(lOffset, header, io_Error)) {
        return false;
    }
    io_lType = LoadBe32(&header[0]);
    io_lLength = LoadBe32(&header[4]);
    if (io_lLength > lSize - lOffset - kMemoBlockHeaderSize) {
        io_Error = "memo block " + std::to_string(in_lBlock) + " of " + m_File.Name() + " claims " +
                   std::to_string(io_lLength) + " bytes, more than the file holds";
        return false;
    }
    return true;
}

bool MemoFile::Read(std::uint64_t in_lBlock, std::vector<std::uint8_t>& io_Value,
                    std::string& io_Error) const {
    std::uint32_t lType = 0;
    std::uint32_t lLength = 0;
    if (!ReadBlockHeader(in_lBlock, lType, lLength, io_Error)) {
        return false;
    }
    io_Value.resize(lLength);
    return m_File.ReadAt(in_lBlock * m_wBlockSize + kMemoBlockHeaderSize, io_Value, io_Error);
}

bool MemoFile::WriteValueAt(std::uint64_t in_lBlock, std::uint32_t in_lType,
                            std::span<const std::uint8_t> in_Value, bool in_bPadToBlock,
                            std::string& io_Error) {
    std::uint64_t lOffset = in_lBlock * m_wBlockSize;
    std::array<std::uint8_t, kMemoBlockHeaderSize> header{};
    StoreBe32(&header[0], in_lType);
    StoreBe32(&header[4], static_cast<std::uint32_t>(in_Value.size()));
    if (!m_File.WriteAt(lOffset, header, io_Error) ||
        !m_File.WriteAt(lOffset + kMemoBlockHeaderSize, in_Value, io_Error)) {
        return false;
    }
    std::uint64_t lUsed = kMemoBlockHeaderSize + in_Value.size();
    std::uint64_t lPadding = BlocksFor(in_Value.size()) * m_wBlockSize - lUsed;
    if (in_bPadToBlock && lPadding > 0) {
        std::vector<std::uint8_t> zeros(lPadding, 0);
        return m_File.WriteAt(lOffset + lUsed, zeros, io_Error);
    }
    return true;
}

bool MemoFile::Write(std::span<const std::uint8_t> in_Value, std::uint64_t in_lOldBlock,
                     std::uint64_t& io_lBlock, std::string& io_Error) {
    if (in_Value.empty()) {
        io_lBlock = 0;
        return true;
    }
    if (in_Value.size() > 0xFFFFFFFFu - kMemoBlockHeaderSize) {
        io_Error = "a memo value of " + std::to_string(in_Value.size()) +
                   " bytes is too long for " + m_File.Name();
        return false;
    }
    if (in_lOldBlock != 0) {
        std::uint32_t lOldType = 0;
        std::uint32_t lOldLength = 0;
        std::string sIgnored;  // an unreadable old value is simply not reused
        if (ReadBlockHeader(in_lOldBlock, lOldType, lOldLength, sIgnored) &&
            BlocksFor(in_Value.size()) <= BlocksFor(lOldLength)) {
            io_lBlock = in_lOldBlock;
            return WriteValueAt(in_lOldBlock, kMemoTypeText, in_Value, false, io_Error);
        }
    }
    ScopedRangeLock allocation(m_File, kAllocationLockOffset);
    std::uint64_t lNext = 0;
    if (!allocation.Acquire(io_Error) || !ReadNextFree(lNext, io_Error)) {
        return false;
    }
    // A header that lies about the next free block must not make us overwrite values.
    std::uint64_t lSize = 0;
    if (!m_File.Size(lSize, io_Error)) {
        return false;
    }
    lNext = std::max({lNext, FirstBlock(), (lSize + m_wBlockSize - 1) / m_wBlockSize});
    std::uint64_t lAfter = lNext + BlocksFor(in_Value.size());
    if (lAfter > 0xFFFFFFFFu) {
        io_Error = "memo file " + m_File.Name() + " is full";
        return false;
    }
    if (!WriteValueAt(lNext, kMemoTypeText, in_Value, true, io_Error) ||
        !WriteNextFree(lAfter, io_Error)) {
        return false;
    }
    io_lBlock = lNext;
    return true;
}

}  // namespace plat::xbase
