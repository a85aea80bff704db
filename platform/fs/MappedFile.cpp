#include "platform/fs/MappedFile.h"

#include <sys/mman.h>

#include <cerrno>
#include <utility>

#include "platform/HostFailure.h"

namespace plat::fs {

MappedFile::~MappedFile() {
    Unmap();
}

MappedFile::MappedFile(MappedFile&& io_Other) noexcept
    : m_File(std::move(io_Other.m_File)),
      m_pData(std::exchange(io_Other.m_pData, nullptr)),
      m_Size(std::exchange(io_Other.m_Size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& io_Other) noexcept {
    if (this != &io_Other) {
        Unmap();
        m_File = std::move(io_Other.m_File);
        m_pData = std::exchange(io_Other.m_pData, nullptr);
        m_Size = std::exchange(io_Other.m_Size, 0);
    }
    return *this;
}

void MappedFile::Unmap() {
    if (m_pData != nullptr) {
        munmap(const_cast<char*>(m_pData), m_Size);
        m_pData = nullptr;
        m_Size = 0;
    }
    m_File.Close().IgnoreError();  // read only: nothing is lost
}

Result<MappedFile> MappedFile::Open(std::string_view in_Path) {
    Result<File> file = File::Open(in_Path, Access::Read, Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    Result<std::uint64_t> size = file->Size();
    if (!size) {
        return size.GetStatus();
    }
    MappedFile mapped;
    mapped.m_File = std::move(*file);
    if (*size == 0) {
        return mapped;
    }
    void* pView = mmap(nullptr, static_cast<std::size_t>(*size), PROT_READ, MAP_SHARED,
                       mapped.m_File.NativeHandle(), 0);
    if (pView == MAP_FAILED) {
        return HostFailure(errno, "cannot map", mapped.m_File.HostPath());
    }
    mapped.m_pData = static_cast<const char*>(pView);
    mapped.m_Size = static_cast<std::size_t>(*size);
    return mapped;
}

}  // namespace plat::fs
