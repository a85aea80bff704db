// An open file, shaped after the file handles of the original platform.
//
// - Paths are Windows form (PathMap.h). A read-only file (Attributes.h) cannot be opened for
//   writing, whoever the process runs as: Open answers ReadOnly.
// - Sharing among our own processes: every open holds a lock on the file for its lifetime, a
//   shared one by default and an exclusive one for Share::Exclusive. An exclusive open fails
//   with InUse while any other open of ours holds the file (in this or another process), and
//   while it is held every other open fails with InUse. IsFileInUse (FileOperations.h) probes
//   the same lock. Programs that are not ours are not restrained.
// - Disposition::CreateAlways or TruncateExisting on a file that holds data announces it
//   (ReplaceNotice.h) before cutting it to length 0.
// - Failures answer a Status naming the file; using a File that is not open throws Error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/Status.h"

namespace plat::fs {

enum class Access { Read, Write, ReadWrite };

enum class Disposition {
    OpenExisting,      // the file must exist
    OpenAlways,        // opened when it exists, created empty otherwise
    CreateNew,         // created; Exists when it is already there
    CreateAlways,      // created, or an existing file cut to length 0
    TruncateExisting,  // the file must exist and is cut to length 0
};

enum class Share { Shared, Exclusive };

enum class SeekFrom { Begin, Current, End };

class File {
public:
    File() = default;
    ~File();
    File(File&& io_Other) noexcept;
    File& operator=(File&& io_Other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static Result<File> Open(std::string_view in_Path, Access in_Access, Disposition in_Disposition,
                             Share in_Share = Share::Shared);
    // The same for a host path already mapped (for the other units of the layer).
    static Result<File> OpenHost(const std::string& in_HostPath, std::string_view in_Path,
                                 Access in_Access, Disposition in_Disposition, Share in_Share);

    bool IsOpen() const { return m_lFd >= 0; }

    // Reads up to in_Size bytes at the current position; fewer only at the end of the file,
    // 0 at its end.
    Result<std::size_t> Read(void* io_pBuffer, std::size_t in_Size);
    // Writes all the bytes at the current position, or fails (DiskFull when the volume is full).
    Status Write(const void* in_pData, std::size_t in_Size);
    // The same at an offset, leaving the current position alone.
    Result<std::size_t> ReadAt(std::uint64_t in_Offset, void* io_pBuffer, std::size_t in_Size);
    Status WriteAt(std::uint64_t in_Offset, const void* in_pData, std::size_t in_Size);

    // Moves the position; answers the new position from the start.
    Result<std::uint64_t> Seek(std::int64_t in_Offset, SeekFrom in_From);
    Result<std::uint64_t> Size() const;
    Status SetSize(std::uint64_t in_Size);
    // Writes the file's data through to the disk.
    Status Flush();
    // Closes the file; a failure of the host's close is reported. Closing twice is fine.
    Status Close();

    // The host's file descriptor, for other platform layers (locks of the table engine).
    int NativeHandle() const;
    // The host path the file was opened under (UTF-8), for messages.
    const std::string& HostPath() const { return m_HostPath; }

private:
    void CheckOpen() const;

    int m_lFd = -1;
    std::string m_HostPath;
};

}  // namespace plat::fs
