#include "platform/xbase/CdxFile.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "platform/xbase/EngineStatus.h"
#include "platform/xbase/FileHandle.h"
#include "platform/xbase/FormatLocks.h"

namespace plat::xbase {

namespace {

// The free-page layout an earlier version of this engine wrote: the mark at offset 0, the
// next free page at offset 4. Still read, never written.
constexpr std::uint16_t kOldFreePageMark = 0xFFFF;
constexpr std::size_t kOldFreeNextOffset = 4;
constexpr std::size_t kPoolSize = kCdxHeaderSize - 512;
constexpr std::uint64_t kFreeListOffset = 4;
constexpr std::uint64_t kCounterOffset = 8;
// Lock bytes past the 4 GB an index can address, above the byte FoxPro-format programs lock
// (FormatLocks.h): the repair locks (IndexRepair.cpp) take 0xFFFFFFF0 and 0xFFFFFFF1; every
// writable open holds this one shared.
constexpr std::uint64_t kWriterLockByte = 0xFFFFFFF2;

void WriteLe16At(CdxHeaderBytes& io_Bytes, std::size_t in_lAt, std::uint16_t in_wValue) {
    StoreLe16(&io_Bytes[in_lAt], in_wValue);
}

}  // namespace

void CdxHeader::Encode(CdxHeaderBytes& io_Bytes) const {
    io_Bytes.fill(0);
    StoreLe32(&io_Bytes[0], m_lRoot);
    StoreLe32(&io_Bytes[kFreeListOffset], m_lFreeList);
    StoreBe32(&io_Bytes[kCounterOffset], m_lCounter);
    WriteLe16At(io_Bytes, 12, m_wKeyLength);
    io_Bytes[14] = m_Options;
    io_Bytes[15] = 1;
    io_Bytes[kCdxUpdateMarkOffset] = m_UpdateMark;
    io_Bytes[kCdxChangeMarkOffset] = m_bChanging ? 1 : 0;
    io_Bytes[499] = m_Collation;
    WriteLe16At(io_Bytes, 502, m_bDescending ? 1 : 0);
    std::size_t lKeySize = m_Expression.size() + 1;
    std::size_t lFilterSize = m_Filter.size() + 1;
    WriteLe16At(io_Bytes, 504, static_cast<std::uint16_t>(lKeySize));
    WriteLe16At(io_Bytes, 506, static_cast<std::uint16_t>(lFilterSize));
    WriteLe16At(io_Bytes, 508, 0);
    WriteLe16At(io_Bytes, 510, static_cast<std::uint16_t>(lKeySize));
    std::memcpy(&io_Bytes[512], m_Expression.data(), m_Expression.size());
    std::memcpy(&io_Bytes[512 + lKeySize], m_Filter.data(), m_Filter.size());
}

Result<CdxHeader> CdxHeader::Decode(const CdxHeaderBytes& in_Bytes, const std::string& in_Where) {
    CdxHeader header;
    header.m_lRoot = LoadLe32(&in_Bytes[0]);
    header.m_lFreeList = LoadLe32(&in_Bytes[kFreeListOffset]);
    header.m_lCounter = LoadBe32(&in_Bytes[kCounterOffset]);
    header.m_wKeyLength = LoadLe16(&in_Bytes[12]);
    header.m_Options = in_Bytes[14];
    header.m_Collation = in_Bytes[499];
    header.m_UpdateMark = in_Bytes[kCdxUpdateMarkOffset];
    header.m_bChanging = in_Bytes[kCdxChangeMarkOffset] != 0;
    header.m_bDescending = LoadLe16(&in_Bytes[502]) != 0;
    if (header.m_wKeyLength == 0 || header.m_wKeyLength > 240) {
        return CorruptFile("corrupt index " + in_Where + ": key length " +
                           std::to_string(header.m_wKeyLength));
    }
    if (header.m_Collation > 1) {
        return CorruptFile("corrupt index " + in_Where + ": unknown collation " +
                           std::to_string(header.m_Collation));
    }
    // The pool holds the key expression and the filter, each ended by a zero byte.
    const char* pPool = CharsOf(&in_Bytes[512], kPoolSize).data();
    std::size_t lKeyEnd = strnlen(pPool, kPoolSize);
    header.m_Expression.assign(pPool, lKeyEnd);
    if (lKeyEnd + 1 < kPoolSize) {
        header.m_Filter.assign(pPool + lKeyEnd + 1,
                               strnlen(pPool + lKeyEnd + 1, kPoolSize - lKeyEnd - 1));
    }
    return header;
}

CdxFile::CdxFile(plat::fs::File in_File, std::string in_Path, bool in_bReadOnly,
                 const plat::fs::EntryFacts* in_pOpened)
    : m_File(std::move(in_File)),
      m_Path(std::move(in_Path)),
      m_bReadOnly(in_bReadOnly),
      m_lHeld(in_pOpened != nullptr ? in_pOpened->m_Size : 0) {
    m_View.Map(m_File.NativeHandle(), kMappedBytes, !m_bReadOnly, in_pOpened);
    if (!m_bReadOnly) {
        // Shared locks never conflict with each other: this cannot wait or fail for another
        // writer. Where the host has no such locks, readers only lose the means to tell a
        // live writer's change from a dead one's (they then stop waiting for it).
        static_cast<void>(m_File.LockRange(kWriterLockByte, 1, plat::fs::RangeLock::Shared, false));
    }
}

CdxFile::CdxFile(CdxFile&& io_Other) noexcept = default;
CdxFile& CdxFile::operator=(CdxFile&& io_Other) noexcept = default;
CdxFile::~CdxFile() = default;

Result<CdxFile> CdxFile::Create(const std::string& in_Path) {
    Result<plat::fs::File> file = plat::fs::File::OpenHost(in_Path, plat::fs::Access::ReadWrite,
                                                           plat::fs::Disposition::CreateAlways);
    if (!file) {
        return file.GetStatus();
    }
    return CdxFile(std::move(file).Value(), in_Path, false, nullptr);
}

Result<CdxFile> CdxFile::Open(const std::string& in_Path, bool in_bReadOnly) {
    plat::fs::EntryFacts facts;
    Result<plat::fs::File> file = plat::fs::File::OpenHostWithFacts(
        in_Path, in_bReadOnly ? plat::fs::Access::Read : plat::fs::Access::ReadWrite,
        plat::fs::Disposition::OpenExisting, facts);
    if (!file) {
        return file.GetStatus();
    }
    return CdxFile(std::move(file).Value(), in_Path, in_bReadOnly, &facts);
}

std::string CdxFile::Where(std::uint32_t in_lOffset) const {
    return m_Path + " at offset " + std::to_string(in_lOffset);
}

Result<std::uint64_t> CdxFile::Size() const {
    Result<std::uint64_t> lSize = m_File.Size();
    if (lSize) {
        m_lHeld = *lSize;
    }
    return lSize;
}

Result<std::size_t> CdxFile::ReadUpTo(std::uint64_t in_lOffset, std::uint8_t* io_p,
                                      std::size_t in_lSize) const {
    if (m_View.Read(in_lOffset, std::span(io_p, in_lSize))) {
        return in_lSize;
    }
    return m_File.ReadAt(in_lOffset, io_p, in_lSize);
}

Status CdxFile::ReadAt(std::uint64_t in_lOffset, std::uint8_t* io_p, std::size_t in_lSize) const {
    Result<std::size_t> lRead = ReadUpTo(in_lOffset, io_p, in_lSize);
    if (!lRead) {
        return lRead.GetStatus();
    }
    if (*lRead != in_lSize) {
        return CorruptFile("corrupt index " + Where(static_cast<std::uint32_t>(in_lOffset)) +
                           ": the file ends inside a page");
    }
    return {};
}

Status CdxFile::ReadFileHeaderBytes(std::uint32_t in_lOffset,
                                    std::span<std::uint8_t> io_Bytes) const {
    assert(in_lOffset <= kCdxHeaderSize && io_Bytes.size() <= kCdxHeaderSize - in_lOffset);
    return ReadAt(in_lOffset, io_Bytes.data(), io_Bytes.size());
}

Status CdxFile::WriteAt(std::uint64_t in_lOffset, const std::uint8_t* in_p, std::size_t in_lSize) {
    if (Status writable = RequireWritable(); !writable) {
        return writable;
    }
    // Bytes the file holds are stored through the mapping; the file grows by positioned
    // writes only (a store past its end would be lost).
    if (in_lOffset <= m_lHeld && in_lSize <= m_lHeld - in_lOffset &&
        m_View.Write(in_lOffset, std::span(in_p, in_lSize))) {
        return {};
    }
    if (Status written = m_File.WriteAt(in_lOffset, in_p, in_lSize); !written) {
        return written;
    }
    m_lHeld = std::max(m_lHeld, in_lOffset + in_lSize);
    return {};
}

Status CdxFile::RequireWritable() const {
    if (m_bReadOnly) {
        return Status::Failure(ErrorCode::ReadOnly, "index " + m_Path + " is open read-only");
    }
    return {};
}

Status CdxFile::ReadPage(std::uint32_t in_lOffset, CdxPage& io_Page) const {
    auto outside = [&] {
        return CorruptFile("corrupt index " + Where(in_lOffset) +
                           ": page pointer outside the file");
    };
    if (in_lOffset == kNoPage || in_lOffset % kCdxPageSize != 0 || in_lOffset < kCdxHeaderSize) {
        return outside();
    }
    // A page past the end of the file reads short: one read answers both questions.
    Result<std::size_t> lRead = ReadUpTo(in_lOffset, io_Page.data(), io_Page.size());
    if (!lRead) {
        return lRead.GetStatus();
    }
    return *lRead == io_Page.size() ? Status() : outside();
}

Status CdxFile::WritePage(std::uint32_t in_lOffset, const CdxPage& in_Page) {
    assert(in_lOffset % kCdxPageSize == 0 && in_lOffset >= kCdxHeaderSize);
    return WriteAt(in_lOffset, in_Page.data(), in_Page.size());
}

Status CdxFile::WritePages(std::uint32_t in_lOffset, std::span<const std::uint8_t> in_Pages) {
    assert(in_lOffset % kCdxPageSize == 0 && in_lOffset >= kCdxHeaderSize &&
           in_Pages.size() % kCdxPageSize == 0);
    return WriteAt(in_lOffset, in_Pages.data(), in_Pages.size());
}

Result<CdxHeader> CdxFile::ReadHeader(std::uint32_t in_lOffset) const {
    auto outside = [&] {
        return CorruptFile("corrupt index " + Where(in_lOffset) + ": header outside the file");
    };
    const std::uint64_t lEnd = static_cast<std::uint64_t>(in_lOffset) + kCdxHeaderSize;
    if (in_lOffset % kCdxPageSize != 0) {
        return outside();
    }
    // Within the length the file is known to hold, the header is read without asking the
    // host for the length again (opening an index reads a header per tag).
    if (lEnd > m_lHeld) {
        Result<std::uint64_t> lSize = Size();
        if (!lSize) {
            return lSize.GetStatus();
        }
        if (lEnd > *lSize) {
            return outside();
        }
    }
    CdxHeaderBytes bytes{};
    if (Status read = ReadAt(in_lOffset, bytes.data(), bytes.size()); !read) {
        return read;
    }
    return CdxHeader::Decode(bytes, Where(in_lOffset));
}

Status CdxFile::WriteHeader(std::uint32_t in_lOffset, const CdxHeader& in_Header) {
    assert(in_lOffset % kCdxPageSize == 0);
    CdxHeaderBytes bytes{};
    in_Header.Encode(bytes);
    return WriteAt(in_lOffset, bytes.data(), bytes.size());
}

Status CdxFile::WriteRoot(std::uint32_t in_lHeaderOffset, std::uint32_t in_lRoot) {
    std::uint8_t bytes[4] = {};
    StoreLe32(bytes, in_lRoot);
    return WriteAt(in_lHeaderOffset, bytes, sizeof bytes);
}

bool CdxFile::ReadCounterMapped(std::uint32_t in_lHeaderOffset, std::uint32_t& io_lCounter) const {
    std::uint8_t bytes[4] = {};
    // Read before every use of cached pages (a walk reads it at each step): straight from the
    // mapping when it holds the bytes, without the layers of a general read.
    if (!m_View.Read(static_cast<std::uint64_t>(in_lHeaderOffset) + kCounterOffset,
                     std::span(bytes, sizeof bytes))) {
        return false;
    }
    io_lCounter = LoadBe32(bytes);
    return true;
}

Result<std::uint32_t> CdxFile::ReadCounter(std::uint32_t in_lHeaderOffset) const {
    std::uint32_t lCounter = 0;
    if (ReadCounterMapped(in_lHeaderOffset, lCounter)) {
        return lCounter;
    }
    std::uint64_t lAt = static_cast<std::uint64_t>(in_lHeaderOffset) + kCounterOffset;
    std::uint8_t bytes[4] = {};
    if (Status read = ReadAt(lAt, bytes, sizeof bytes); !read) {
        return read;
    }
    return LoadBe32(bytes);
}

Status CdxFile::WriteCounter(std::uint32_t in_lHeaderOffset, std::uint32_t in_lCounter) {
    std::uint8_t bytes[4] = {};
    StoreBe32(bytes, in_lCounter);
    return WriteAt(static_cast<std::uint64_t>(in_lHeaderOffset) + kCounterOffset, bytes,
                   sizeof bytes);
}

Result<bool> CdxFile::ReadChangeMark(std::uint32_t in_lHeaderOffset) const {
    std::uint8_t mark = 0;
    if (Status read =
            ReadAt(static_cast<std::uint64_t>(in_lHeaderOffset) + kCdxChangeMarkOffset, &mark, 1);
        !read) {
        return read;
    }
    return mark != 0;
}

Status CdxFile::WriteChangeMark(std::uint32_t in_lHeaderOffset, bool in_bChanging) {
    const std::uint8_t mark = in_bChanging ? 1 : 0;
    return WriteAt(static_cast<std::uint64_t>(in_lHeaderOffset) + kCdxChangeMarkOffset, &mark, 1);
}

Status CdxFile::ReadCounterAndMark(std::uint32_t in_lHeaderOffset, bool in_bMarkFirst,
                                   std::uint32_t& io_lCounter, bool& io_bChanging) const {
    std::uint64_t lCounterAt = static_cast<std::uint64_t>(in_lHeaderOffset) + kCounterOffset;
    std::uint64_t lMarkAt = static_cast<std::uint64_t>(in_lHeaderOffset) + kCdxChangeMarkOffset;
    std::uint8_t counter[4] = {};
    std::uint8_t mark = 0;
    std::span<std::uint8_t> counterBytes(counter, sizeof counter), markBytes(&mark, 1);
    bool bMapped = in_bMarkFirst ? m_View.ReadInOrder(lMarkAt, markBytes, lCounterAt, counterBytes)
                                 : m_View.ReadInOrder(lCounterAt, counterBytes, lMarkAt, markBytes);
    if (!bMapped) {
        // Positioned reads, one after the other, keep the order as well.
        for (int i = 0; i < 2; ++i) {
            bool bMark = (i == 0) == in_bMarkFirst;
            Status read =
                bMark ? ReadAt(lMarkAt, &mark, 1) : ReadAt(lCounterAt, counter, sizeof counter);
            if (!read) {
                return read;
            }
        }
    }
    io_lCounter = LoadBe32(counter);
    io_bChanging = mark != 0;
    return {};
}

Result<bool> CdxFile::IsWriterOpenElsewhere() const {
    return m_File.IsRangeLockedByOthers(kWriterLockByte, 1, plat::fs::RangeLock::Exclusive);
}

Status CdxFile::LockChanges() {
    if (Status writable = RequireWritable(); !writable) {
        return writable;
    }
    return LockWaiting(m_File, "index " + m_Path, kCdxIndexByte, 1, plat::fs::RangeLock::Exclusive);
}

Status CdxFile::UnlockChanges(bool in_bChanged) {
    Status raised;
    if (in_bChanged) {
        Result<std::uint32_t> lCounter = ReadCounter(0);
        raised = lCounter ? WriteCounter(0, *lCounter + 1) : lCounter.GetStatus();
    }
    Status unlocked = m_File.UnlockRange(kCdxIndexByte, 1);
    return raised ? unlocked : raised;
}

Result<std::uint32_t> CdxFile::AppendSpace(std::uint32_t in_lBytes) {
    assert(in_lBytes % kCdxPageSize == 0);
    if (Status writable = RequireWritable(); !writable) {
        return writable;
    }
    Result<std::uint64_t> lSize = Size();
    if (!lSize) {
        return lSize.GetStatus();
    }
    std::uint64_t lOffset = (*lSize + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
    if (lOffset + in_lBytes >= kNoPage) {
        return Status::Failure(ErrorCode::DiskFull, "index " + m_Path + " is full (4 GB)");
    }
    std::vector<std::uint8_t> zeros(in_lBytes, 0);
    if (Status written = WriteAt(lOffset, zeros.data(), zeros.size()); !written) {
        // A full disk may take part of the write: the file goes back to its length, so no
        // piece of a page is left past its last one. No page names those bytes.
        m_File.SetSize(*lSize).IgnoreError();  // the write's failure is the one reported
        return written;
    }
    return static_cast<std::uint32_t>(lOffset);
}

bool IsNoFreePage(std::uint32_t in_lFreeList) {
    return in_lFreeList == kNoFreePage || in_lFreeList == kNoPage;
}

Result<std::uint32_t> CdxFile::NextFreePage(std::uint32_t in_lPage) const {
    CdxPage page{};
    if (Status read = ReadPage(in_lPage, page); !read) {
        return read;
    }
    std::uint32_t lNext = LoadLe32(&page[0]);
    if (LoadLe16(&page[0]) == kOldFreePageMark && LoadLe16(&page[2]) == 0) {
        lNext = LoadLe32(&page[kOldFreeNextOffset]);
    }
    // A page in use starts with its node attributes (0 to 3) and its key count: never a
    // page offset, unless it is an interior node whose count happens to look like one.
    if (!IsNoFreePage(lNext) && (lNext % kCdxPageSize != 0 || lNext < kCdxHeaderSize)) {
        return CorruptFile("corrupt index " + Where(in_lPage) + ": free-list page in use");
    }
    return lNext;
}

Result<std::uint32_t> CdxFile::AllocatePage() {
    Result<CdxHeader> fileHeader = ReadHeader(0);
    if (!fileHeader) {
        return fileHeader.GetStatus();
    }
    if (IsNoFreePage(fileHeader->m_lFreeList)) {
        return AppendSpace(kCdxPageSize);
    }
    std::uint32_t lPage = fileHeader->m_lFreeList;
    Result<std::uint32_t> lNext = NextFreePage(lPage);
    if (!lNext) {
        return lNext.GetStatus();
    }
    // The list's end is written as the other programs write it, whichever way it was read.
    if (Status written = WriteFreeList(IsNoFreePage(*lNext) ? kNoFreePage : *lNext); !written) {
        return written;
    }
    return lPage;
}

Status CdxFile::FreePage(std::uint32_t in_lOffset) {
    Result<CdxHeader> fileHeader = ReadHeader(0);
    if (!fileHeader) {
        return fileHeader.GetStatus();
    }
    CdxPage page{};
    std::uint32_t lNext = fileHeader->m_lFreeList;
    StoreLe32(&page[0], IsNoFreePage(lNext) ? kNoFreePage : lNext);
    if (Status written = WritePage(in_lOffset, page); !written) {
        return written;
    }
    return WriteFreeList(in_lOffset);
}

Status CdxFile::WriteFreeList(std::uint32_t in_lFirstFree) {
    // The field alone: the file header's other bytes (the update mark among them) may be
    // changed by other writers meanwhile.
    std::uint8_t bytes[4] = {};
    StoreLe32(bytes, in_lFirstFree);
    return WriteAt(kFreeListOffset, bytes, sizeof bytes);
}

Status CdxFile::Truncate() {
    if (Status writable = RequireWritable(); !writable) {
        return writable;
    }
    m_lHeld = 0;
    return m_File.SetSize(0);
}

}  // namespace plat::xbase
