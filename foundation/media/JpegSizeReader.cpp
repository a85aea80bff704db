#include "foundation/media/JpegSizeReader.h"

#include <cstring>

#include "platform/ByteOrder.h"

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

// The start-of-frame codes: 0xC0 to 0xCF except 0xC4 (Huffman tables), 0xC8 (reserved) and
// 0xCC (arithmetic coding conditions).
bool IsFrameHeader(unsigned char in_Code) {
    return in_Code >= 0xC0 && in_Code <= 0xCF && in_Code != 0xC4 && in_Code != 0xC8 &&
           in_Code != 0xCC;
}

// Length, precision, height, width and component count of a frame header.
constexpr std::size_t kFrameFields = 8;

}  // namespace

bool JpegSizeReader::Read(const std::string& in_Path, unsigned& io_lHeight, unsigned& io_lWidth) {
    plat::Result<plat::fs::File> file =
        plat::fs::File::Open(in_Path, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        return false;
    }
    m_File = std::move(*file);
    m_lBuffered = 0;
    m_lNext = 0;
    const bool bResult = Walk(io_lHeight, io_lWidth);
    m_File.Close().IgnoreError();  // read only: nothing is lost
    return bResult;
}

bool JpegSizeReader::Walk(unsigned& io_lHeight, unsigned& io_lWidth) {
    unsigned char start[2] = {};
    if (!ReadExactly(start, 2) || start[0] != kMarkerPrefix || start[1] != kStartOfImage) {
        return false;
    }
    for (;;) {
        // The next marker: any bytes up to a 0xFF, then the fill bytes 0xFF, then the code.
        unsigned char code = 0;
        do {
            if (!NextByte(code)) {
                return false;
            }
        } while (code != kMarkerPrefix);
        while (code == kMarkerPrefix) {
            if (!NextByte(code)) {
                return false;
            }
        }
        if (code == kEndOfImage || code == kStartOfScan) {
            return true;
        }
        unsigned char lengthBytes[2] = {};
        if (!ReadExactly(lengthBytes, 2)) {
            return false;
        }
        const std::uint16_t wLength = plat::LoadBe16(lengthBytes);
        if (IsFrameHeader(code)) {
            // The whole fixed part must be inside the segment; the component records and
            // anything after them are passed over by the segment's own length.
            unsigned char fields[kFrameFields - 2] = {};
            if (wLength < kFrameFields || !ReadExactly(fields, sizeof fields)) {
                return false;
            }
            if (!Skip(wLength - kFrameFields)) {
                return false;
            }
            io_lHeight = plat::LoadBe16(fields + 1);
            io_lWidth = plat::LoadBe16(fields + 3);
            continue;
        }
        if (wLength < 2 || !Skip(wLength - 2u)) {
            return false;
        }
    }
}

bool JpegSizeReader::NextByte(unsigned char& io_Byte) {
    if (m_lNext == m_lBuffered) {
        plat::Result<std::size_t> lRead = m_File.Read(m_Buffer, sizeof m_Buffer);
        if (!lRead || *lRead == 0) {
            return false;
        }
        m_lBuffered = *lRead;
        m_lNext = 0;
    }
    io_Byte = m_Buffer[m_lNext++];
    return true;
}

bool JpegSizeReader::ReadExactly(unsigned char* io_pBuffer, std::size_t in_lCount) {
    for (std::size_t i = 0; i < in_lCount; ++i) {
        if (!NextByte(io_pBuffer[i])) {
            return false;
        }
    }
    return true;
}

bool JpegSizeReader::Skip(std::uint64_t in_lCount) {
    const std::size_t lInBuffer = m_lBuffered - m_lNext;
    if (in_lCount <= lInBuffer) {
        m_lNext += static_cast<std::size_t>(in_lCount);
        return true;
    }
    // Past the buffer: move the file's position, then make sure the skipped bytes were there
    // (a segment that runs past the end of the file cuts the file short).
    const std::uint64_t lBeyond = in_lCount - lInBuffer;
    m_lNext = m_lBuffered = 0;
    plat::Result<std::uint64_t> lPosition =
        m_File.Seek(static_cast<std::int64_t>(lBeyond), plat::fs::SeekFrom::Current);
    plat::Result<std::uint64_t> lSize = m_File.Size();
    return lPosition && lSize && *lPosition <= *lSize;
}
