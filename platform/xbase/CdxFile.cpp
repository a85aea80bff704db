#include "platform/xbase/CdxFile.h"

#include <cstring>
#include <utility>

namespace plat::xbase {

namespace {

constexpr std::uint16_t kFreePageMark = 0xFFFF;
constexpr std::size_t kPoolSize = kCdxHeaderSize - 512;
constexpr std::uint64_t kCounterOffset = 8;

// The index answers a failure of the host with CdxError, as it does for a damaged page.
[[noreturn]] void Fail(const Status& in_Failure) {
    throw CdxError(in_Failure.Message());
}

void WriteLe16At(CdxHeaderBytes& io_Bytes, std::size_t in_lAt, std::uint16_t in_wValue) {
    StoreLe16(&io_Bytes[in_lAt], in_wValue);
}

}  // namespace

void CdxHeader::Encode(CdxHeaderBytes& io_Bytes) const {
    io_Bytes.fill(0);
    StoreLe32(&io_Bytes[0], m_lRoot);
    StoreLe32(&io_Bytes[4], m_lFreeList);
    StoreBe32(&io_Bytes[kCounterOffset], m_lCounter);
    WriteLe16At(io_Bytes, 12, m_wKeyLength);
    io_Bytes[14] = m_Options;
    io_Bytes[15] = 1;
    io_Bytes[kCdxUpdateMarkOffset] = m_UpdateMark;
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

CdxHeader CdxHeader::Decode(const CdxHeaderBytes& in_Bytes, const std::string& in_Where) {
    CdxHeader header;
    header.m_lRoot = LoadLe32(&in_Bytes[0]);
    header.m_lFreeList = LoadLe32(&in_Bytes[4]);
    header.m_lCounter = LoadBe32(&in_Bytes[kCounterOffset]);
    header.m_wKeyLength = LoadLe16(&in_Bytes[12]);
    header.m_Options = in_Bytes[14];
    header.m_Collation = in_Bytes[499];
    header.m_UpdateMark = in_Bytes[kCdxUpdateMarkOffset];
    header.m_bDescending = LoadLe16(&in_Bytes[502]) != 0;
    if (header.m_wKeyLength == 0 || header.m_wKeyLength > 240) {
        throw CdxError("corrupt index " + in_Where + ": key length " +
                       std::to_string(header.m_wKeyLength));
    }
    if (header.m_Collation > 1) {
        throw CdxError("corrupt index " + in_Where + ": unknown collation " +
                       std::to_string(header.m_Collation));
    }
    // The pool holds the key expression and the filter, each ended by a zero byte.
    const char* pPool = reinterpret_cast<const char*>(&in_Bytes[512]);
    std::size_t lKeyEnd = strnlen(pPool, kPoolSize);
    header.m_Expression.assign(pPool, lKeyEnd);
    if (lKeyEnd + 1 < kPoolSize) {
        header.m_Filter.assign(pPool + lKeyEnd + 1,
                               strnlen(pPool + lKeyEnd + 1, kPoolSize - lKeyEnd - 1));
    }
    return header;
}

CdxFile::CdxFile(plat::fs::File in_File, std::string in_Path, bool in_bReadOnly)
    : m_File(std::move(in_File)), m_Path(std::move(in_Path)), m_bReadOnly(in_bReadOnly) {
    m_View.Map(m_File.NativeHandle(), kMappedBytes);
}

CdxFile::CdxFile(CdxFile&& io_Other) noexcept = default;
CdxFile& CdxFile::operator=(CdxFile&& io_Other) noexcept = default;
CdxFile::~CdxFile() = default;

CdxFile CdxFile::Create(const std::string& in_Path) {
    Result<plat::fs::File> file = plat::fs::File::OpenHost(in_Path, plat::fs::Access::ReadWrite,
                                                           plat::fs::Disposition::CreateAlways);
    if (!file) {
        Fail(file.GetStatus());
    }
    return CdxFile(std::move(file).Value(), in_Path, false);
}

CdxFile CdxFile::Open(const std::string& in_Path, bool in_bReadOnly) {
    Result<plat::fs::File> file = plat::fs::File::OpenHost(
        in_Path, in_bReadOnly ? plat::fs::Access::Read : plat::fs::Access::ReadWrite,
        plat::fs::Disposition::OpenExisting);
    if (!file) {
        Fail(file.GetStatus());
    }
    return CdxFile(std::move(file).Value(), in_Path, in_bReadOnly);
}

std::string CdxFile::Where(std::uint32_t in_lOffset) const {
    return m_Path + " at offset " + std::to_string(in_lOffset);
}

std::uint64_t CdxFile::Size() const {
    Result<std::uint64_t> lSize = m_File.Size();
    if (!lSize) {
        Fail(lSize.GetStatus());
    }
    return *lSize;
}

std::size_t CdxFile::ReadUpTo(std::uint64_t in_lOffset, std::uint8_t* io_p,
                              std::size_t in_lSize) const {
    if (m_View.Read(in_lOffset, std::span(io_p, in_lSize))) {
        return in_lSize;
    }
    Result<std::size_t> lRead = m_File.ReadAt(in_lOffset, io_p, in_lSize);
    if (!lRead) {
        Fail(lRead.GetStatus());
    }
    return *lRead;
}

void CdxFile::ReadAt(std::uint64_t in_lOffset, std::uint8_t* io_p, std::size_t in_lSize) const {
    if (ReadUpTo(in_lOffset, io_p, in_lSize) != in_lSize) {
        throw CdxError("corrupt index " + Where(static_cast<std::uint32_t>(in_lOffset)) +
                       ": the file ends inside a page");
    }
}

void CdxFile::WriteAt(std::uint64_t in_lOffset, const std::uint8_t* in_p, std::size_t in_lSize) {
    RequireWritable();
    if (Status written = m_File.WriteAt(in_lOffset, in_p, in_lSize); !written) {
        Fail(written);
    }
}

void CdxFile::RequireWritable() const {
    if (m_bReadOnly) {
        throw CdxError("index " + m_Path + " is open read-only");
    }
}

void CdxFile::ReadPage(std::uint32_t in_lOffset, CdxPage& io_Page) const {
    if (in_lOffset == kNoPage || in_lOffset % kCdxPageSize != 0 || in_lOffset < kCdxHeaderSize) {
        throw CdxError("corrupt index " + Where(in_lOffset) + ": page pointer outside the file");
    }
    // A page past the end of the file reads short: one read answers both questions.
    if (ReadUpTo(in_lOffset, io_Page.data(), io_Page.size()) != io_Page.size()) {
        throw CdxError("corrupt index " + Where(in_lOffset) + ": page pointer outside the file");
    }
}

void CdxFile::WritePage(std::uint32_t in_lOffset, const CdxPage& in_Page) {
    WriteAt(in_lOffset, in_Page.data(), in_Page.size());
}

CdxHeader CdxFile::ReadHeader(std::uint32_t in_lOffset) const {
    if (in_lOffset % kCdxPageSize != 0 ||
        static_cast<std::uint64_t>(in_lOffset) + kCdxHeaderSize > Size()) {
        throw CdxError("corrupt index " + Where(in_lOffset) + ": header outside the file");
    }
    CdxHeaderBytes bytes{};
    ReadAt(in_lOffset, bytes.data(), bytes.size());
    return CdxHeader::Decode(bytes, Where(in_lOffset));
}

void CdxFile::WriteHeader(std::uint32_t in_lOffset, const CdxHeader& in_Header) {
    CdxHeaderBytes bytes{};
    in_Header.Encode(bytes);
    WriteAt(in_lOffset, bytes.data(), bytes.size());
}

std::uint32_t CdxFile::ReadCounter(std::uint32_t in_lHeaderOffset) const {
    std::uint8_t bytes[4] = {};
    ReadAt(static_cast<std::uint64_t>(in_lHeaderOffset) + kCounterOffset, bytes, sizeof bytes);
    return LoadBe32(bytes);
}

void CdxFile::WriteCounter(std::uint32_t in_lHeaderOffset, std::uint32_t in_lCounter) {
    std::uint8_t bytes[4] = {};
    StoreBe32(bytes, in_lCounter);
    WriteAt(static_cast<std::uint64_t>(in_lHeaderOffset) + kCounterOffset, bytes, sizeof bytes);
}

std::uint32_t CdxFile::AppendSpace(std::uint32_t in_lBytes) {
    RequireWritable();
    std::uint64_t lSize = Size();
    std::uint64_t lOffset = (lSize + kCdxPageSize - 1) / kCdxPageSize * kCdxPageSize;
    if (lOffset + in_lBytes >= kNoPage) {
        throw CdxError("index " + m_Path + " is full (4 GB)");
    }
    std::vector<std::uint8_t> zeros(in_lBytes, 0);
    WriteAt(lOffset, zeros.data(), zeros.size());
    return static_cast<std::uint32_t>(lOffset);
}

std::uint32_t CdxFile::AllocatePage() {
    CdxHeader fileHeader = ReadHeader(0);
    if (fileHeader.m_lFreeList == kNoPage) {
        return AppendSpace(kCdxPageSize);
    }
    std::uint32_t lPage = fileHeader.m_lFreeList;
    CdxPage page{};
    ReadPage(lPage, page);
    if (LoadLe16(&page[0]) != kFreePageMark) {
        throw CdxError("corrupt index " + Where(lPage) + ": free-list page in use");
    }
    fileHeader.m_lFreeList = LoadLe32(&page[4]);
    WriteHeader(0, fileHeader);
    return lPage;
}

void CdxFile::FreePage(std::uint32_t in_lOffset) {
    CdxHeader fileHeader = ReadHeader(0);
    CdxPage page{};
    StoreLe16(&page[0], kFreePageMark);
    StoreLe32(&page[4], fileHeader.m_lFreeList);
    WritePage(in_lOffset, page);
    fileHeader.m_lFreeList = in_lOffset;
    WriteHeader(0, fileHeader);
}

void CdxFile::Truncate() {
    RequireWritable();
    if (Status cut = m_File.SetSize(0); !cut) {
        Fail(cut);
    }
}

}  // namespace plat::xbase
