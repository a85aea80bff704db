#include "platform/ini/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/ini/IniDocument.h"

namespace plat::ini {

namespace {

// A file descriptor closed when the object dies.
class FileHandle {
public:
    explicit FileHandle(int in_lFd = -1) : m_lFd(in_lFd) {}
    ~FileHandle() {
        if (m_lFd >= 0) {
            close(m_lFd);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int Get() const { return m_lFd; }
    bool IsOpen() const { return m_lFd >= 0; }

private:
    int m_lFd;
};

// Reads the whole file; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& in_Path, int* io_pErrno) {
    FileHandle file(open(in_Path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        *io_pErrno = errno;
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t lRead = read(file.Get(), buffer, sizeof buffer);
        if (lRead < 0) {
            if (errno == EINTR) {
                continue;
            }
            *io_pErrno = errno;
            return std::nullopt;
        }
        if (lRead == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(lRead));
    }
}

bool WriteAll(int in_lFd, std::string_view in_Bytes) {
    while (!in_Bytes.empty()) {
        ssize_t lWritten = write(in_lFd, in_Bytes.data(), in_Bytes.size());
        if (lWritten < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        in_Bytes.remove_prefix(static_cast<std::size_t>(lWritten));
    }
    return true;
}

bool Fail(std::string* io_pError, const std::filesystem::path& in_Path,
          const std::string& in_Cause) {
    if (io_pError != nullptr) {
        *io_pError = "cannot write ini file " + in_Path.string() + ": " + in_Cause;
    }
    return false;
}

bool FailErrno(std::string* io_pError, const std::filesystem::path& in_Path,
               const std::string& in_Step, int in_lErrno) {
    return Fail(io_pError, in_Path, in_Step + ": " + std::strerror(in_lErrno));
}

// Creates an empty temporary file beside in_Path with a name no one else uses.
FileHandle CreateTemporarySibling(const std::filesystem::path& in_Path,
                                  std::filesystem::path* io_pTempPath) {
    static std::atomic<unsigned> s_lCounter{0};
    std::random_device random;
    for (int lAttempt = 0; lAttempt < 100; ++lAttempt) {
        std::filesystem::path temp = in_Path;
        temp.replace_filename("." + in_Path.filename().string() + "." + std::to_string(getpid()) +
                              "." + std::to_string(++s_lCounter) + "." + std::to_string(random()) +
                              ".tmp");
        int lFd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (lFd >= 0 || errno != EEXIST) {
            *io_pTempPath = std::move(temp);
            return FileHandle(lFd);
        }
    }
    errno = EEXIST;
    return FileHandle();
}

}  // namespace

std::optional<std::string> ReadValue(const std::filesystem::path& in_Path,
                                     std::string_view in_Section, std::string_view in_Key) {
    int lErrno = 0;
    std::optional<std::string> text = ReadWholeFile(in_Path, &lErrno);
    if (!text) {
        return std::nullopt;
    }
    return IniDocument(std::move(*text)).FindValue(in_Section, in_Key);
}

bool WriteValue(const std::filesystem::path& in_Path, std::string_view in_Section,
                std::string_view in_Key, std::string_view in_Value, std::string* io_pError) {
    if (!IniDocument::IsValidSectionName(in_Section)) {
        return Fail(io_pError, in_Path, "invalid section name \"" + std::string(in_Section) + "\"");
    }
    if (!IniDocument::IsValidKeyName(in_Key)) {
        return Fail(io_pError, in_Path, "invalid key name \"" + std::string(in_Key) + "\"");
    }
    if (!IniDocument::IsValidValue(in_Value)) {
        return Fail(io_pError, in_Path,
                    "the value of \"" + std::string(in_Key) + "\" holds a line break");
    }

    // Writers of files in one folder take turns on a lock of the folder itself: a lock on
    // the file would be lost with the inode that the rename replaces.
    std::filesystem::path folder = in_Path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    FileHandle folderLock(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderLock.IsOpen()) {
        return FailErrno(io_pError, in_Path, "cannot open its folder", errno);
    }
    while (flock(folderLock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return FailErrno(io_pError, in_Path, "cannot lock its folder", errno);
        }
    }

    struct stat oldState {};
    bool bExists = stat(in_Path.c_str(), &oldState) == 0;
    if (!bExists && errno != ENOENT) {
        return FailErrno(io_pError, in_Path, "cannot query the file", errno);
    }
    if (bExists && (oldState.st_mode & S_IWUSR) == 0) {
        return Fail(io_pError, in_Path, "the file is read-only");
    }
    std::string oldText;
    if (bExists) {
        int lErrno = 0;
        std::optional<std::string> text = ReadWholeFile(in_Path, &lErrno);
        if (!text) {
            return FailErrno(io_pError, in_Path, "cannot read the file", lErrno);
        }
        oldText = std::move(*text);
    }
    IniDocument document(std::move(oldText));
    document.SetValue(in_Section, in_Key, in_Value);

    std::filesystem::path tempPath;
    FileHandle temp = CreateTemporarySibling(in_Path, &tempPath);
    if (!temp.IsOpen()) {
        return FailErrno(io_pError, in_Path, "cannot create a temporary file", errno);
    }
    bool bWritten = WriteAll(temp.Get(), document.Text()) &&
                    (!bExists || fchmod(temp.Get(), oldState.st_mode & 07777) == 0) &&
                    fsync(temp.Get()) == 0;
    int lErrno = errno;
    if (!bWritten || rename(tempPath.c_str(), in_Path.c_str()) != 0) {
        lErrno = bWritten ? errno : lErrno;
        unlink(tempPath.c_str());
        return FailErrno(io_pError, in_Path, bWritten ? "cannot replace the file" : "cannot write",
                         lErrno);
    }
    // Make the rename itself durable.
    fsync(folderLock.Get());
    return true;
}

}  // namespace plat::ini
