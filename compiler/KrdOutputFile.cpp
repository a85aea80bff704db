/*
 * Turns wide text into bytes, gathers them in m_sBuffer and passes them in blocks to a replacement
 * file that takes effect only on commit. The writing methods all go through Append, which does
 * nothing while no file is open. The first failed write sets m_bFailed, which stops further writes
 * and the commit until the next Open clears it.
 */
#include "compiler/KrdOutputFile.h"

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "platform/fs/File.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/Replacement.h"

namespace {

// Bytes gathered before they go to the file.
constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

KrdOutputFile::KrdOutputFile() : m_Delimiter(u"|") {}

// Lines still held are committed here too, so code that gives up on a half-written file must call
// Discard before the object goes out of scope.
KrdOutputFile::~KrdOutputFile() {
    Close();
}

bool KrdOutputFile::Open(const wstring& in_Path) {
    m_pFile.reset();
    m_sBuffer.clear();
    m_bFailed = false;
    m_Status = plat::Status();
    std::string path;
    if (!NarrowPath(in_Path, path)) {
        m_Status = plat::Status::Failure(
            plat::ErrorCode::InvalidName,
            "the path of a text file cannot be written: " + NarrowText(in_Path));
        return false;
    }
    plat::Result<std::string> host = plat::fs::ToHostPath(path);
    if (!host) {
        m_Status = host.GetStatus();
        return false;
    }
    plat::Result<std::unique_ptr<plat::fs::Replacement>> file = plat::fs::Replacement::Begin(*host);
    if (!file) {
        m_Status = file.GetStatus();
        return false;
    }
    // The notice goes out at Open, before any new content has been committed.
    if ((*file)->ReplacesAFile()) {
        plat::fs::NotifyFileReplaced(path, *host);
    }
    m_pFile = std::move(*file);
    return true;
}

void KrdOutputFile::Append(const wstring& in_Text) {
    if (m_pFile == nullptr) {
        return;
    }
    // "a" and LF become the bytes 61 0D 0A. A CR already in the text is kept, so CR LF comes out
    // as CR CR LF.
    for (char16_t c : in_Text) {
        if (c == u'\n') {
            m_sBuffer.push_back('\r');
        }
        m_sBuffer.push_back(static_cast<char>(c & 0xFF));
    }
    if (m_sBuffer.size() >= kFlushSize) {
        FlushBuffer();
    }
}

void KrdOutputFile::FlushBuffer() {
    if (m_pFile == nullptr || m_sBuffer.empty()) {
        return;
    }
    // After a failure the bytes are dropped but the buffer is still emptied, so it does not grow,
    // and m_Status keeps the first write error.
    if (!m_bFailed) {
        plat::Status status = m_pFile->Data().Write(m_sBuffer.data(), m_sBuffer.size());
        if (!status) {
            m_Status = std::move(status);
            m_bFailed = true;
        }
    }
    m_sBuffer.clear();
}

void KrdOutputFile::WriteText(const wstring& in_Text, bool in_bEndLine) {
    Append(in_Text);
    if (in_bEndLine) {
        Append(u"\n");
    }
}

bool KrdOutputFile::WriteField(const wstring& in_Text, bool in_bLast) {
    Append(in_Text);
    Append(in_bLast ? wstring(u"\n") : m_Delimiter);
    return true;
}

bool KrdOutputFile::EndLine() {
    Append(u"\n");
    return true;
}

bool KrdOutputFile::SetDelimiter(const wstring& in_Delimiter) {
    if (in_Delimiter.size() != 1) {
        return false;
    }
    m_Delimiter = in_Delimiter;
    return true;
}

bool KrdOutputFile::Close() {
    if (m_pFile == nullptr) {
        return true;
    }
    FlushBuffer();
    bool bDone = false;
    if (!m_bFailed) {
        plat::Status status = m_pFile->Commit();
        bDone = status.IsOk();
        if (!bDone) {
            m_Status = std::move(status);
        }
    }
    // Dropped without a commit, the replacement removes what it wrote.
    m_pFile.reset();
    return bDone;
}

// With m_pFile gone, a later Close or the destructor finds nothing to commit.
void KrdOutputFile::Discard() {
    m_sBuffer.clear();
    m_pFile.reset();
}
