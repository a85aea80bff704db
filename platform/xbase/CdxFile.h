// The pages of one compound index file: reading and writing 512-byte pages by file offset,
// the 1024-byte headers (the file's own at offset 0, which describes the tag directory, and
// one per tag), and the list of free pages.
//
// Header layout (FoxPro compact index header; integers little-endian unless said):
//   0  root node offset          4  free-page list (the first free page; 0 none, as
//                                    FoxPro-format programs write it, -1 read as none too;
//                                    used in the file header only)
//   8  change counter (big-endian; raised after every change of the tag's tree, once its
//      pages are written; handles check it before trusting pages they decoded earlier)
//  12  key length (16-bit)      14  options: 1 unique, 8 FOR filter, 32 compact, 64 compound,
//                                    128 structure (the file header carries 32+64+128)
//  15  signature (1)
//  16  other programs' header and page lengths (0x0400, 0x0200), their signature, read as
//      nothing and kept as they are
//  24  update mark (file header only; in the reserved area other readers skip): the number
//      of record changes begun and not yet brought into the tags (IndexRepair.h), 0 when
//      none; kept by every rewrite of the header, and the free list is written without it.
//      Earlier versions of this engine kept it at byte 16 (IndexRepair.cpp reads it there
//      still, in a header whose bytes 17-19 show no other program's lengths)
//  25  change mark (in the reserved area too): 1 while a change of this header's tree is
//      under way (set before its first page is written, cleared after the counter is
//      raised), 0 otherwise; readers that take no lock retry a read that overlapped one
// 499  collation, of each tag in its own header: 0 keys compare as unsigned bytes; 1 letters
//      without regard to case: every key is stored with a-z folded to A-Z and seek keys are
//      folded alike, so the bytes still compare unsigned (other xBase libraries read this
//      byte as "keys upper-cased"; some leave it 0 in the file header whatever the tags hold)
// 502  descending (16-bit: 0 ascending, 1 descending; keys are stored ascending either way)
// 504  offset of the filter in the expression pool, 506 its length with the terminating zero,
// 508  offset of the key expression in the pool (0), 510 its length with the terminating zero
// 512  expression pool: key expression, zero byte, filter, zero byte
//
// A free page holds, at offset 0, the offset of the next free page (0 after the last) and
// zeros after it, the layout FoxPro-format programs share; a page with 0xFFFF at offset 0
// and the next at offset 4 (as earlier versions of this engine wrote) is read as free too.
// This class caches nothing: every read goes to the file (through a shared mapping,
// SharedMapping.h), every write reaches it at once, so other handles and
// processes see each change. A writable open stores into bytes the file is known to hold
// (the length last asked of it, or reached by a write of this object: an index file never
// becomes shorter, freed pages go to the free list) through the mapping, without a system
// call, in the order they are written; the file grows by positioned writes. (Decoded pages are kept
// above it, by CdxTree, only as long as the change counter vouches for them.) A new file's counters
// start at a random value, so a handle that cached pages of a file since replaced does not
// meet its old counter again by the count of changes alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/fs/File.h"
#include "platform/xbase/CdxNode.h"
#include "platform/xbase/SharedMapping.h"

namespace plat::xbase {

inline constexpr std::size_t kCdxHeaderSize = 1024;
// The free-list head, and the next pointer of the last free page, when there is no free page.
inline constexpr std::uint32_t kNoFreePage = 0;
// Whether a free-list pointer ends the list (0, or the -1 that other writers may use).
bool IsNoFreePage(std::uint32_t in_lFreeList);
inline constexpr std::size_t kCdxUpdateMarkOffset = 24;
inline constexpr std::size_t kCdxChangeMarkOffset = 25;
// Where earlier versions of this engine kept the update mark.
inline constexpr std::size_t kCdxOldUpdateMarkOffset = 16;
using CdxHeaderBytes = std::array<std::uint8_t, kCdxHeaderSize>;

struct CdxHeader {
    static constexpr std::uint8_t kUnique = 1;
    static constexpr std::uint8_t kForFilter = 8;
    static constexpr std::uint8_t kCompact = 32;
    static constexpr std::uint8_t kCompound = 64;
    static constexpr std::uint8_t kStructure = 128;

    std::uint32_t m_lRoot = kNoPage;
    std::uint32_t m_lFreeList = kNoFreePage;
    std::uint32_t m_lCounter = 0;
    std::uint16_t m_wKeyLength = 0;
    std::uint8_t m_Options = kCompact;
    std::uint8_t m_Collation = 0;
    std::uint8_t m_UpdateMark = 0;
    bool m_bChanging = false;  // the change mark
    bool m_bDescending = false;
    std::string m_Expression;
    std::string m_Filter;

    void Encode(CdxHeaderBytes& io_Bytes) const;
    // ErrorCode::Corrupt naming in_Where for a key length or collation no index has.
    static Result<CdxHeader> Decode(const CdxHeaderBytes& in_Bytes, const std::string& in_Where);
};

// Failures are results: a status naming the file (and the page, for damage); a page pointer
// outside the file, a file that ends inside a page or a header, and a free list that leads
// to a page in use are ErrorCode::Corrupt; a write through a read-only open is ReadOnly.
class CdxFile {
public:
    // Creates (replacing) or opens the file.
    static Result<CdxFile> Create(const std::string& in_Path);
    static Result<CdxFile> Open(const std::string& in_Path, bool in_bReadOnly);

    CdxFile(CdxFile&& io_Other) noexcept;
    CdxFile& operator=(CdxFile&& io_Other) noexcept;
    CdxFile(const CdxFile&) = delete;
    CdxFile& operator=(const CdxFile&) = delete;
    ~CdxFile();

    const std::string& Path() const { return m_Path; }
    bool IsReadOnly() const { return m_bReadOnly; }

    // Reads a node page: the offset must be a multiple of 512 past the file header and lie
    // wholly inside the file.
    Status ReadPage(std::uint32_t in_lOffset, CdxPage& io_Page) const;
    Status WritePage(std::uint32_t in_lOffset, const CdxPage& in_Page);
    // Pages one after another from in_lOffset (as WritePage places one), in one write.
    Status WritePages(std::uint32_t in_lOffset, std::span<const std::uint8_t> in_Pages);
    // Starts loading a page that is likely read soon (the neighbour of the leaf a walk has
    // just entered): a hint, which reads nothing and cannot fail.
    void PrefetchPage(std::uint32_t in_lOffset) const {
        for (std::size_t lAt = 0; lAt < kCdxPageSize; lAt += kCacheLine) {
            m_View.Prefetch(std::uint64_t{in_lOffset} + lAt);
        }
    }
    Result<CdxHeader> ReadHeader(std::uint32_t in_lOffset) const;
    // io_Bytes.size() bytes of the file header from in_lOffset, as they stand (the bytes
    // CdxHeader does not decode, such as the update mark where earlier versions kept it);
    // the range lies within the file header.
    Status ReadFileHeaderBytes(std::uint32_t in_lOffset, std::span<std::uint8_t> io_Bytes) const;
    // The whole header (as a new file's), every byte not in CdxHeader written 0.
    Status WriteHeader(std::uint32_t in_lOffset, const CdxHeader& in_Header);
    // The root field of the header at in_lOffset alone: the bytes other programs keep in
    // a header stay as they are.
    Status WriteRoot(std::uint32_t in_lHeaderOffset, std::uint32_t in_lRoot);
    // The change counter of the header at in_lOffset alone (4 bytes, one read or write).
    Result<std::uint32_t> ReadCounter(std::uint32_t in_lHeaderOffset) const;
    // The same read when the mapping serves it (true, the counter in io_lCounter), the read a
    // walk makes at each step; false, nothing read, when ReadCounter must read the file.
    bool ReadCounterMapped(std::uint32_t in_lHeaderOffset, std::uint32_t& io_lCounter) const;
    Status WriteCounter(std::uint32_t in_lHeaderOffset, std::uint32_t in_lCounter);
    // The change mark of the header at in_lOffset alone (one byte).
    Result<bool> ReadChangeMark(std::uint32_t in_lHeaderOffset) const;
    // Counter and change mark of a header together, the mark read first or last as asked
    // (the order matters to a reader checking for a change under way, CdxTree.h).
    Status ReadCounterAndMark(std::uint32_t in_lHeaderOffset, bool in_bMarkFirst,
                              std::uint32_t& io_lCounter, bool& io_bChanging) const;
    Status WriteChangeMark(std::uint32_t in_lHeaderOffset, bool in_bChanging);
    // True while another open of the file (in any process) may write it: every writable
    // open holds a shared lock on a byte past any page until it is closed, or its process
    // ends. A change mark set while no writer is open was left by one that died.
    Result<bool> IsWriterOpenElsewhere() const;

    // The index lock FoxPro-format programs take (FormatLocks.h): held exclusively while this
    // handle changes the index, so that other programs, which hold it shared while they read
    // and exclusively while they change, wait meanwhile, and this handle waits for them.
    // LockChanges waits FileHandle::kLockWait at most (ErrorCode::InUse then); a read-only
    // open refuses. UnlockChanges, when in_bChanged, first raises the file header's change
    // counter: those programs keep the pages they read while it and the free list stand.
    Status LockChanges();
    Status UnlockChanges(bool in_bChanged);

    // A page for a new node: the head of the free list, or a new page at the end of the file.
    Result<std::uint32_t> AllocatePage();
    // Puts a page (a multiple of 512 past the file header) at the head of the free list.
    Status FreePage(std::uint32_t in_lOffset);
    // Reserves in_lBytes (a multiple of 512) at the end of the file and returns their offset.
    Result<std::uint32_t> AppendSpace(std::uint32_t in_lBytes);
    Result<std::uint64_t> Size() const;
    Status Truncate();

    // "index <path> page <offset>", for messages.
    std::string Where(std::uint32_t in_lOffset) const;

private:
    // in_pOpened: the file's facts as its open learned them (none for a file just made).
    CdxFile(plat::fs::File in_File, std::string in_Path, bool in_bReadOnly,
            const plat::fs::EntryFacts* in_pOpened);
    // Reads up to in_lSize bytes; fewer only at the end of the file.
    Result<std::size_t> ReadUpTo(std::uint64_t in_lOffset, std::uint8_t* io_p,
                                 std::size_t in_lSize) const;
    Status ReadAt(std::uint64_t in_lOffset, std::uint8_t* io_p, std::size_t in_lSize) const;
    Status WriteAt(std::uint64_t in_lOffset, const std::uint8_t* in_p, std::size_t in_lSize);
    Status RequireWritable() const;
    // The free page after in_lPage on the free list (either layout), checked to be one.
    Result<std::uint32_t> NextFreePage(std::uint32_t in_lPage) const;
    // The file header's free-list field alone.
    Status WriteFreeList(std::uint32_t in_lFirstFree);

    // The headers and the pages are read through a shared mapping of the whole file (no
    // system call per read, every write of every process seen at once).
    static constexpr std::uint64_t kMappedBytes = kMapWholeFile;
    static constexpr std::size_t kCacheLine = 64;

    plat::fs::File m_File;  // the file layer's descriptor owner (and its sharing lock)
    std::string m_Path;
    bool m_bReadOnly = false;
    SharedMapping m_View;
    // The length the file is known to hold: writes below it go through the mapping.
    mutable std::uint64_t m_lHeld = 0;
};

}  // namespace plat::xbase
