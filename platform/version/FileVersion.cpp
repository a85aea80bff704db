/*
 * Reads the fixed version numbers of a program image that is on disk or already in memory. Both
 * public functions wrap their input in an ImageReader and pass it to ReadVersion, which first
 * locates the resource bytes and then decodes them. The two readers apply the same range check, so
 * an offset past the end gives the same Corrupt status from either source.
 */
#include "platform/version/FileVersion.h"

#include <cstring>
#include <string>

#include "platform/fs/File.h"
#include "platform/version/ImageReader.h"
#include "platform/version/PeResource.h"
#include "platform/version/VersionBlock.h"

namespace plat::version {
namespace {

Status PastTheEnd(const std::string& in_Name) {
    return Status::Failure(ErrorCode::Corrupt, in_Name + ": a structure lies past the end");
}

// An open file, read at offsets through the host-file core.
class FileImage : public ImageReader {
public:
    // Keeps a reference, so the file must stay open for as long as the reader is used.
    FileImage(fs::File& io_File, std::uint64_t in_lSize, std::string in_Name)
        : m_File(io_File), m_lSize(in_lSize), m_Name(std::move(in_Name)) {}

    std::uint64_t Size() const override { return m_lSize; }
    const std::string& Name() const override { return m_Name; }
    Status ReadExactly(std::uint64_t in_lOffset, void* io_pBuffer,
                       std::size_t in_lCount) const override {
        // Compares by subtraction, because the sum of offset and count could wrap. With a size of
        // 100, offset 90 and count 20, 100 - 90 = 10 is less than 20 and the read is refused.
        if (in_lOffset > m_lSize || m_lSize - in_lOffset < in_lCount) {
            return PastTheEnd(m_Name);
        }
        Result<std::size_t> lRead = m_File.ReadAt(in_lOffset, io_pBuffer, in_lCount);
        if (!lRead) {
            return lRead.GetStatus();
        }
        if (*lRead != in_lCount) {
            // The file shrank while it was read.
            return PastTheEnd(m_Name);
        }
        return Status();
    }

private:
    fs::File& m_File;
    std::uint64_t m_lSize;
    std::string m_Name;
};

// Bytes in memory.
class MemoryImage : public ImageReader {
public:
    MemoryImage(std::span<const std::uint8_t> in_Bytes, std::string in_Name)
        : m_Bytes(in_Bytes), m_Name(std::move(in_Name)) {}

    std::uint64_t Size() const override { return m_Bytes.size(); }
    const std::string& Name() const override { return m_Name; }
    Status ReadExactly(std::uint64_t in_lOffset, void* io_pBuffer,
                       std::size_t in_lCount) const override {
        if (in_lOffset > m_Bytes.size() || m_Bytes.size() - in_lOffset < in_lCount) {
            return PastTheEnd(m_Name);
        }
        // An empty span may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (in_lCount != 0) {
            std::memcpy(io_pBuffer, m_Bytes.data() + in_lOffset, in_lCount);
        }
        return Status();
    }

private:
    std::span<const std::uint8_t> m_Bytes;
    std::string m_Name;
};

Result<FixedVersion> ReadVersion(const ImageReader& in_Image) {
    Result<std::vector<std::uint8_t>> block = FindVersionResource(in_Image);
    if (!block) {
        return block.GetStatus();
    }
    return DecodeVersionBlock(*block, in_Image.Name());
}

}  // namespace

Result<FixedVersion> ReadFileVersion(std::string_view in_Path) {
    Result<fs::File> file =
        fs::File::Open(in_Path, fs::Access::Read, fs::Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    Result<std::uint64_t> lSize = file->Size();
    if (!lSize) {
        return lSize.GetStatus();
    }
    // The size is taken once, before parsing; the temporary reader lives until ReadVersion has
    // returned.
    return ReadVersion(FileImage(*file, *lSize, file->HostPath()));
}

Result<FixedVersion> ReadImageVersion(std::span<const std::uint8_t> in_Image,
                                      std::string_view in_Name) {
    return ReadVersion(MemoryImage(in_Image, std::string(in_Name)));
}

}  // namespace plat::version
