#include "platform/fs/TextFile.h"

#include <cstring>

namespace plat::fs {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

TextFile::TextFile(File in_File, bool in_bWriting)
    : m_File(std::move(in_File)), m_bWriting(in_bWriting), m_Buffer(kBufferSize) {}

TextFile::~TextFile() {
    Close().IgnoreError();  // a caller that needs the answer closes first
}

TextFile& TextFile::operator=(TextFile&& io_Other) noexcept {
    if (this != &io_Other) {
        Close().IgnoreError();  // a caller that needs the answer closes first
        m_File = std::move(io_Other.m_File);
        m_bWriting = io_Other.m_bWriting;
        m_Buffer = std::move(io_Other.m_Buffer);
        m_Position = io_Other.m_Position;
        m_End = io_Other.m_End;
    }
    return *this;
}

Result<TextFile> TextFile::Open(std::string_view in_Path, TextMode in_Mode) {
    const bool bWriting = in_Mode != TextMode::Read;
    const Disposition disposition = in_Mode == TextMode::Read    ? Disposition::OpenExisting
                                    : in_Mode == TextMode::Write ? Disposition::CreateAlways
                                                                 : Disposition::OpenAlways;
    Result<File> file = File::Open(in_Path, bWriting ? Access::Write : Access::Read, disposition);
    if (!file) {
        return file.GetStatus();
    }
    if (in_Mode == TextMode::Append) {
        if (Result<std::uint64_t> end = file->Seek(0, SeekFrom::End); !end) {
            return end.GetStatus();
        }
    }
    return TextFile(std::move(*file), bWriting);
}

TextFile TextFile::ForReading(File in_File) {
    return TextFile(std::move(in_File), false);
}

void TextFile::CheckMode(bool in_bWriting) const {
    if (!m_File.IsOpen()) {
        throw UsageError("a text operation on a TextFile that is not open");
    }
    if (m_bWriting != in_bWriting) {
        throw UsageError(std::string("cannot ") + (in_bWriting ? "write" : "read") + " " +
                         m_File.HostPath() + ": the text file is open for " +
                         (m_bWriting ? "writing" : "reading"));
    }
}

Result<bool> TextFile::Refill() {
    // Keep an unread byte (a CR waiting for its LF) at the front.
    const std::size_t lKept = m_End - m_Position;
    for (std::size_t i = 0; i < lKept; ++i) {
        m_Buffer[i] = m_Buffer[m_Position + i];
    }
    m_Position = 0;
    m_End = lKept;
    Result<std::size_t> lRead = m_File.Read(m_Buffer.data() + lKept, m_Buffer.size() - lKept);
    if (!lRead) {
        return lRead.GetStatus();
    }
    m_End += *lRead;
    return *lRead > 0;
}

Result<int> TextFile::Get() {
    CheckMode(false);
    if (m_Position == m_End) {
        Result<bool> more = Refill();
        if (!more) {
            return more.GetStatus();
        }
        if (!*more) {
            return kEndOfFile;
        }
    }
    const auto byte = static_cast<unsigned char>(m_Buffer[m_Position]);
    if (byte == '\r') {
        if (m_Position + 1 == m_End) {
            Result<bool> more = Refill();
            if (!more) {
                return more.GetStatus();
            }
        }
        if (m_Position + 1 < m_End && m_Buffer[m_Position + 1] == '\n') {
            m_Position += 2;
            return '\n';
        }
    }
    ++m_Position;
    return byte;
}

Result<std::size_t> TextFile::Read(char* io_pBuffer, std::size_t in_Size) {
    std::size_t lDone = 0;
    while (lDone < in_Size) {
        Result<int> next = Get();
        if (!next) {
            return next.GetStatus();
        }
        if (*next == kEndOfFile) {
            break;
        }
        io_pBuffer[lDone++] = static_cast<char>(*next);
    }
    return lDone;
}

Result<bool> TextFile::ReadLine(std::string& io_Line) {
    CheckMode(false);
    io_Line.clear();
    bool bAny = false;
    // A line is the bytes up to the next LF, taken from the buffer a stretch at a time; a CR
    // just before that LF is the CR of a CR LF pair, which reads as the LF alone (as Get reads
    // it), whichever fill of the buffer it came in.
    for (;;) {
        if (m_Position == m_End) {
            Result<bool> more = Refill();
            if (!more) {
                return more.GetStatus();
            }
            if (!*more) {
                return bAny;
            }
        }
        const char* pStart = m_Buffer.data() + m_Position;
        const std::size_t lAvailable = m_End - m_Position;
        const auto* pLf = static_cast<const char*>(std::memchr(pStart, '\n', lAvailable));
        if (pLf == nullptr) {
            io_Line.append(pStart, lAvailable);
            m_Position = m_End;
            bAny = true;
            continue;
        }
        io_Line.append(pStart, static_cast<std::size_t>(pLf - pStart));
        m_Position += static_cast<std::size_t>(pLf - pStart) + 1;
        if (!io_Line.empty() && io_Line.back() == '\r') {
            io_Line.pop_back();
        }
        return true;
    }
}

Status TextFile::Write(std::string_view in_Text) {
    CheckMode(true);
    for (char c : in_Text) {
        if (m_End + 2 > m_Buffer.size()) {
            if (Status flushed = Flush(); !flushed) {
                return flushed;
            }
        }
        if (c == '\n') {
            m_Buffer[m_End++] = '\r';
        }
        m_Buffer[m_End++] = c;
    }
    return {};
}

Status TextFile::Flush() {
    CheckMode(true);
    const std::size_t lPending = m_End;
    m_End = 0;
    return m_File.Write(m_Buffer.data(), lPending);
}

Status TextFile::Close() {
    if (!m_File.IsOpen()) {
        return {};
    }
    Status flushed = m_bWriting ? Flush() : Status();
    Status closed = m_File.Close();
    return flushed ? closed : flushed;
}

}  // namespace plat::fs
