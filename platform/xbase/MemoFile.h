// A FoxPro memo file (.fpt). Its 512-byte header holds the next free block (bytes 0-3) and
// the block size (bytes 6-7), both big-endian. A value occupies a run of whole blocks: an
// 8-byte block header (type, then length, big-endian) followed by the value's bytes. Block
// numbers count from the start of the file, so the first blocks lie in the header.
//
// Nothing is cached: the next free block is read from the file each time a value is
// placed, under a lock, so that several handles and processes can add values.
// Reads check every block number and length against the file's size first.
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

class MemoFile {
public:
    // Creates (or empties) the file with the given block size.
    bool Create(const std::filesystem::path& in_Path, std::uint16_t in_wBlockSize,
                std::string& io_Error);
    bool Open(const std::filesystem::path& in_Path, bool in_bWritable, std::string& io_Error);
    void Close() { m_File.Close(); }
    bool IsOpen() const { return m_File.IsOpen(); }

    std::uint16_t BlockSize() const { return m_wBlockSize; }
    // The first block after the header.
    std::uint64_t FirstBlock() const;
    FileHandle& File() { return m_File; }

    // Reads the value that starts at in_lBlock.
    bool Read(std::uint64_t in_lBlock, std::vector<std::uint8_t>& io_Value,
              std::string& io_Error) const;
    // The 8-byte header of the value at in_lBlock: its type and length, checked against the
    // file's size.
    bool ReadBlockHeader(std::uint64_t in_lBlock, std::uint32_t& io_lType,
                         std::uint32_t& io_lLength, std::string& io_Error) const;
    // Stores a value and answers its first block: in the blocks of the value at in_lOldBlock
    // (0: none) when it fits there, else in new blocks at the end. An empty value takes no
    // block (io_lBlock = 0).
    bool Write(std::span<const std::uint8_t> in_Value, std::uint64_t in_lOldBlock,
               std::uint64_t& io_lBlock, std::string& io_Error);

    // Blocks taken by a value of in_lLength bytes.
    std::uint64_t BlocksFor(std::uint64_t in_lLength) const;
    // Next free block as the header states it.
    bool ReadNextFree(std::uint64_t& io_lBlock, std::string& io_Error) const;
    bool WriteNextFree(std::uint64_t in_lBlock, std::string& io_Error);
    // Writes one value (block header and bytes) at in_lBlock without touching the header.
    bool WriteValueAt(std::uint64_t in_lBlock, std::uint32_t in_lType,
                      std::span<const std::uint8_t> in_Value, bool in_bPadToBlock,
                      std::string& io_Error);

private:
    FileHandle m_File;
    std::uint16_t m_wBlockSize = 0;
};

}  // namespace plat::xbase
