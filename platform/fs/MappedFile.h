// A read-only mapping of a whole file.
//
// The file stays open (with a shared open, File.h) for the life of the mapping, so it counts
// as in use. An empty file maps to an empty view (Data() null, Size() 0).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Status.h"
#include "platform/fs/File.h"

namespace plat::fs {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& io_Other) noexcept;
    MappedFile& operator=(MappedFile&& io_Other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    static Result<MappedFile> Open(std::string_view in_Path);

    const char* Data() const { return m_pData; }
    std::size_t Size() const { return m_Size; }
    std::string_view View() const { return {m_pData, m_Size}; }

private:
    void Unmap();

    File m_File;
    const char* m_pData = nullptr;
    std::size_t m_Size = 0;
};

}  // namespace plat::fs
