// A FoxPro memo file (.fpt). Its 512-byte header holds the next free block (bytes 0-3) and
// the block size (bytes 6-7), both big-endian. A value occupies a run of whole blocks: an
// 8-byte block header (type, then length, big-endian) followed by the value's bytes. Block
// numbers count from the start of the file, so the first blocks lie in the header.
//
// Nothing is cached (held appends aside, below): the next free block is read from the file
// each time a value is placed, so that several handles and processes can add values. New
// blocks are placed under the table's allocation lock, which the caller holds: the data
// file's append lock (DataFile.cpp), so that one lock serves an append's record and its memo
// values. Values are read through a shared mapping of the file (SharedMapping.h): no system
// call per read.
// A value's header and its first bytes come in one read (a value that short takes no more).
// Reads check every block number and length against the file's size first: the size this
// handle last saw, asked of the file again only when a value reaches past it (files grow
// as values are added; a value inside the size seen needs no question). A file cut shorter
// after its size was seen (damaged, or cut by another process) is still reported, never
// read as zeros: the mapping answers zeros for the bytes past the file's end in its last
// page, so a read that ends in a zero byte is checked against the file's size once more.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/xbase/FileHandle.h"

namespace plat::xbase {

inline constexpr std::uint32_t kMemoHeaderSize = 512;
inline constexpr std::uint32_t kMemoBlockHeaderSize = 8;
inline constexpr std::uint32_t kMemoTypeText = 1;

// The header of one stored value.
struct MemoBlockHeader {
    std::uint32_t m_lType = 0;
    std::uint32_t m_lLength = 0;
};

// Failures are results (EngineStatus.h): a status naming the memo file; a damaged header,
// block number or length is ErrorCode::Corrupt.
class MemoFile {
public:
    // Creates (or empties) the file with the given block size.
    Status Create(const std::filesystem::path& in_Path, std::uint16_t in_wBlockSize);
    Status Open(const std::filesystem::path& in_Path, bool in_bWritable);
    void Close() { m_File.Close(); }
    // This handle cut the file shorter: sizes seen before no longer vouch for a value.
    void ForgetSize() {
        m_lSizeSeen = 0;
        m_lLastStated = 0;
    }
    bool IsOpen() const { return m_File.IsOpen(); }

    std::uint16_t BlockSize() const { return m_wBlockSize; }
    // The first block after the header.
    std::uint64_t FirstBlock() const;
    FileHandle& File() { return m_File; }

    // Reads the value that starts at in_lBlock.
    Status Read(std::uint64_t in_lBlock, std::vector<std::uint8_t>& io_Value) const;
    // A hint that the value at in_lBlock is read soon: the bytes its first read takes start
    // loading when the file is mapped; nothing else happens.
    void Prefetch(std::uint64_t in_lBlock) const {
        std::uint64_t lStart = in_lBlock * m_wBlockSize;
        for (std::size_t lAt = 0; lAt < kFirstRead; lAt += kCacheLine) {
            m_File.Prefetch(lStart + lAt);
        }
    }
    // The 8-byte header of the value at in_lBlock: its type and length, checked against the
    // file's size.
    Result<MemoBlockHeader> ReadBlockHeader(std::uint64_t in_lBlock) const;
    // Stores a value and answers its first block: in the blocks of the value at in_lOldBlock
    // (0: none) when it fits there, else in new blocks at the end, with the table's
    // allocation lock held by the caller. An empty value takes no block (block 0).
    Result<std::uint64_t> Write(std::span<const std::uint8_t> in_Value, std::uint64_t in_lOldBlock);

    // Blocks taken by a value of in_lLength bytes.
    std::uint64_t BlocksFor(std::uint64_t in_lLength) const;
    // Next free block as the header states it.
    Result<std::uint64_t> ReadNextFree() const;
    Status WriteNextFree(std::uint64_t in_lBlock);
    // Writes one value (block header and bytes) at in_lBlock without touching the header.
    Status WriteValueAt(std::uint64_t in_lBlock, std::uint32_t in_lType,
                        std::span<const std::uint8_t> in_Value, bool in_bPadToBlock);

    // Held appends (a private batch of the data file, whose allocation lock the caller holds
    // from BeginHeldAppends to the last WriteHeldAppends): values placed in new blocks are
    // kept in memory, at the block numbers Write answers, and reach the file together, with
    // the header's next free block, at WriteHeldAppends (also whenever they exceed
    // kHeldAppendBytes, and before a value is written over an old one). Until then the file
    // neither holds nor claims them: Read must not be asked for a held value.
    void BeginHeldAppends();
    Status WriteHeldAppends();
    // Writes what is held and stops holding; the held values are dropped when that fails.
    Status EndHeldAppends();
    bool HoldsAppends() const { return m_bHolding; }

private:
    // Held values are written once they take this many bytes.
    static constexpr std::size_t kHeldAppendBytes = std::size_t{128} << 10;
    // The first free block as Write places a new value: the header's, or past the file's end
    // when the header states less.
    Result<std::uint64_t> NextFreeBlock();

    // The bytes the first read of a value takes on a file that is not mapped, its header
    // included (no more than the file holds as far as this handle saw it); a prefetch loads
    // as many.
    static constexpr std::size_t kFirstRead = 512;
    static constexpr std::size_t kCacheLine = 64;

    // Reads the header of the value at in_lBlock and, in the same read, the bytes after it up
    // to io_Start.size() in all (at least the header's) or the end of the size seen;
    // io_lRead answers how many. The header is checked as ReadBlockHeader checks it.
    Result<MemoBlockHeader> ReadStart(std::uint64_t in_lBlock, std::span<std::uint8_t> io_Start,
                                      std::size_t& io_lRead) const;
    // Corrupt (naming in_lBlock) unless the file holds in_lEnd bytes: checked against the
    // size seen, and asked of the file when past it.
    Status CheckHeld(std::uint64_t in_lBlock, std::uint64_t in_lEnd, const char* in_pWhat) const;
    // After a read of the bytes up to in_lEnd whose last byte is in_LastByte: Corrupt (naming
    // in_lBlock) when that byte is 0 and the file, asked now, does not hold in_lEnd bytes. A
    // read past the file's end ends in zeros; a read whose last byte is not 0 ended inside it.
    Status CheckRead(std::uint64_t in_lBlock, std::uint64_t in_lEnd, std::uint8_t in_LastByte,
                     const char* in_pWhat) const;
    // Asks the file its size now (kept as the size seen): Corrupt (naming in_lBlock) unless it
    // holds in_lEnd bytes.
    Status CheckSizeNow(std::uint64_t in_lBlock, std::uint64_t in_lEnd, const char* in_pWhat) const;

    FileHandle m_File;
    std::uint16_t m_wBlockSize = 0;
    mutable std::uint64_t m_lSizeSeen = 0;
    // The next free block this handle last wrote to the header (0: none yet).
    std::uint64_t m_lLastStated = 0;
    // Held appends: the values (block headers, bytes and padding, one after another) that
    // start at block m_lHeldFirst, and the block after them (0 before the first is placed).
    bool m_bHolding = false;
    std::vector<std::uint8_t> m_Held;
    std::uint64_t m_lHeldFirst = 0;
    std::uint64_t m_lHeldNext = 0;
};

}  // namespace plat::xbase
