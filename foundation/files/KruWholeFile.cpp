/*
 * Reads and writes whole files through the platform's file layer. The functions that take a wide
 * path narrow it first and fail when that is not possible; behind them stand one reader,
 * ReadAllWidened, and one writer, WriteBytes. The writer fills a Replacement, and its Commit is
 * the step that changes the real file, so an early return leaves the old content in place. The
 * functions that take a narrow path use it as given and deliver bytes or text-mode characters.
 */
#include "foundation/files/KruWholeFile.h"

#include <algorithm>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/KruTextBuffers.h"
#include "foundation/files/KruFileUtils.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/fs/Replacement.h"
#include "platform/fs/TextFile.h"

namespace {

using plat::fs::File;

// When reads come back full, a file of 150,000 bytes takes reads of 65,536, 65,536 and 18,928
// bytes, then one of 0 that ends the loop.
constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kWriteChunk = 2048;

plat::Result<File> OpenForReading(const std::string& in_Path) {
    return File::Open(in_Path, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
}

// The whole content of an open file as text, each byte one unit, read block by block into a
// buffer that has room for the whole file from the start when the file is no larger than a
// kept buffer (a file that grows meanwhile is still read to its end); false on a read error.
bool ReadAllWidened(File& io_File, wstring& io_Text) {
    // The size is only a hint for the buffer. It stays 0 when the size is unknown or too large for
    // a kept buffer, and the text then grows as blocks arrive.
    std::size_t lExpected = 0;
    if (plat::Result<std::uint64_t> lSize = io_File.Size(); lSize && *lSize < kMaxKeptUnits) {
        lExpected = static_cast<std::size_t>(*lSize);
    }
    wstring text = TakeTextBuffer(lExpected);
    std::vector<char> block(kReadBlock);
    for (;;) {
        plat::Result<std::size_t> lRead = io_File.Read(block.data(), block.size());
        if (!lRead) {
            // io_Text has not been touched yet, which is how a failed read leaves the caller's
            // text as it was.
            KeepTextBuffer(std::move(text));
            return false;
        }
        if (*lRead == 0) {
            break;
        }
        AppendWidenedText(text, std::string_view(block.data(), *lRead));
    }
    // The caller gets the finished text, and the storage it held before goes to KeepTextBuffer in
    // exchange.
    io_Text.swap(text);
    KeepTextBuffer(std::move(text));
    return true;
}

// Sends the bytes in pieces and stops at the first failure: 5,000 bytes go out as 2,048, 2,048 and
// 904. The last piece is cut to what remains, so the count ends exactly at the length. A length of
// 0 writes nothing and succeeds, which is how an empty text makes an empty file.
plat::Status WriteChunks(File& io_File, const char* in_pBytes, std::uint32_t in_lLength) {
    for (std::uint32_t lDone = 0; lDone < in_lLength;) {
        const std::size_t lChunk = std::min<std::size_t>(kWriteChunk, in_lLength - lDone);
        if (plat::Status written = io_File.Write(in_pBytes + lDone, lChunk); !written) {
            return written;
        }
        lDone += static_cast<std::uint32_t>(lChunk);
    }
    return {};
}

// WriteBytesToFile with the cause of its failure.
plat::Status WriteBytes(const wstring& in_Path, const void* in_pBytes, std::uint32_t in_lLength) {
    std::string path;
    if (!NarrowPath(in_Path, path)) {
        return plat::Status::Failure(plat::ErrorCode::InvalidName,
                                     "cannot write " + plat::fs::Cp1252ToUtf8(NarrowText(in_Path)) +
                                         ": the path is too long or holds a zero character");
    }
    plat::Result<std::string> host = plat::fs::ToHostPath(path);
    if (!host) {
        return host.GetStatus();
    }
    // The old file is replaced only by a complete new one, which keeps its attributes.
    plat::Result<std::unique_ptr<plat::fs::Replacement>> file = plat::fs::Replacement::Begin(*host);
    if (!file) {
        return file.GetStatus();
    }
    // The notice goes out before the first byte is written, so it may also come before a write
    // that then fails.
    if ((*file)->ReplacesAFile()) {
        plat::fs::NotifyFileReplaced(path, *host);
    }
    if (plat::Status written =
            WriteChunks((*file)->Data(), static_cast<const char*>(in_pBytes), in_lLength);
        !written) {
        // Leaving without Commit drops the Replacement, and the old file stays.
        return written;
    }
    return (*file)->Commit();
}

}  // namespace

bool ReadTextFile(const wstring& in_Path, wstring& io_Text) {
    std::string path;
    if (!NarrowPath(in_Path, path)) {
        return false;
    }
    plat::Result<File> file = OpenForReading(path);
    return file && ReadAllWidened(*file, io_Text);
}

bool ReadTextFile(File& io_File, wstring& io_Text) {
    return ReadAllWidened(io_File, io_Text);
}

bool WriteTextToFile(const wstring& in_Path, const wstring& in_Text) {
    plat::Status cause;
    return WriteTextToFile(in_Path, in_Text, cause);
}

bool WriteTextToFile(const wstring& in_Path, const wstring& in_Text, plat::Status& io_Cause) {
    const std::string bytes = NarrowText(in_Text);
    plat::Status written =
        WriteBytes(in_Path, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (!written) {
        io_Cause = std::move(written);
        return false;
    }
    return true;
}

bool WriteBytesToFile(const wstring& in_Path, const void* in_pBytes, std::uint32_t in_lLength) {
    return WriteBytes(in_Path, in_pBytes, in_lLength).IsOk();
}

// The size is taken once, before reading. Bytes added to the file after that are not read, and a
// file that has become shorter gives no buffer.
std::unique_ptr<char[]> ReadWholeFileA(const std::string& in_Path, std::uint32_t* io_plSize) {
    // Set first, so that each failing return below reports a size of 0.
    if (io_plSize != nullptr) {
        *io_plSize = 0;
    }
    plat::Result<File> file = OpenForReading(in_Path);
    if (!file) {
        return nullptr;
    }
    plat::Result<std::uint64_t> size = file->Size();
    // The largest size accepted is 0xFFFFFFFE, so the size plus its terminating zero still fits in
    // 32 bits.
    if (!size || *size == 0 || *size >= 0xFFFFFFFFu) {
        return nullptr;
    }
    const std::size_t lSize = static_cast<std::size_t>(*size);
    std::unique_ptr<char[]> buffer(new char[lSize + 1]);
    for (std::size_t lDone = 0; lDone < lSize;) {
        plat::Result<std::size_t> lRead = file->Read(buffer.get() + lDone, lSize - lDone);
        // A read of 0 bytes before the expected end means that the file has shrunk; without this
        // check the loop would never finish.
        if (!lRead || *lRead == 0) {
            return nullptr;
        }
        lDone += *lRead;
    }
    buffer[lSize] = '\0';
    if (io_plSize != nullptr) {
        *io_plSize = static_cast<std::uint32_t>(lSize);
    }
    return buffer;
}

bool ReadFileTextA(const std::string& in_Path, char* io_pBuffer, int in_lLength) {
    if (in_lLength <= 0 || io_pBuffer == nullptr) {
        return false;
    }
    // Text mode: a carriage return and line feed pair reads as one line feed.
    plat::Result<plat::fs::TextFile> file =
        plat::fs::TextFile::Open(in_Path, plat::fs::TextMode::Read);
    if (!file) {
        return false;
    }
    int lCount = 0;
    // One place is kept for the terminating zero, so a length of 1 reads nothing and gives an
    // empty text. A read error ends the text just as the end of the file does, and the result is
    // still true.
    while (lCount < in_lLength - 1) {
        plat::Result<int> lChar = file->Get();
        if (!lChar || *lChar == plat::fs::TextFile::kEndOfFile || *lChar == 0) {
            break;
        }
        io_pBuffer[lCount++] = static_cast<char>(*lChar);
    }
    io_pBuffer[lCount] = '\0';
    return true;
}

void ReadFolderTextFiles(const wstring& in_Suffix, const wstring& in_Folder, wstring& io_Text) {
    std::vector<wstring> names;
    ListFolderEntries(names, in_Folder, in_Suffix, true);
    // Walks the listing backwards: for "a.txt" and "b.txt" the text of b is appended before that
    // of a. Each file is read into its own text, so a failed read leaves nothing behind in
    // io_Text.
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        wstring text;
        if (ReadTextFile(in_Folder + *name, text)) {
            io_Text += text;
        }
    }
}
