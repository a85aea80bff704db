/*
 * Walks a Portable Executable image from its headers down to the bytes of its version resource.
 * ReadLayout runs first and yields the section list and the place of the resource table, which all
 * later steps depend on. FindVersionResource then descends the resource tree with ReadDirectory
 * and Choose, one level at a time. Offsets inside the tree are relative to the resource table and
 * are turned into image addresses, which ReadAtAddress maps to file offsets through the sections.
 * Each size taken from the image is checked or capped before a buffer is allocated for it.
 */
#include "platform/version/PeResource.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "platform/ByteOrder.h"

namespace plat::version {
namespace {

// The pointer fills the last 4 of the 64 bytes that ReadLayout reads first: 0x3C + 4 = 64.
constexpr std::uint32_t kPeHeaderPointerAt = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
// The original platform's loader refuses images with more sections than this.
constexpr std::uint16_t kMaxSections = 96;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kVersionType = 16;
constexpr std::uint32_t kVersionName = 1;
// The same bit as kNamedEntryBit, but tested in an entry's target; the other is tested in its
// name.
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint32_t kNamedEntryBit = 0x80000000u;

// Where a section lies in the image and in the file. The fields are not in the order of the
// section header, which matters to the positional initializer in ReadLayout.
struct Section {
    std::uint32_t m_lVirtualAddress = 0;
    std::uint32_t m_lVirtualSize = 0;
    std::uint32_t m_lRawOffset = 0;
    std::uint32_t m_lRawSize = 0;
};

Status Corrupt(const ImageReader& in_Image, const std::string& in_What) {
    return Status::Failure(ErrorCode::Corrupt, in_Image.Name() + ": " + in_What);
}

Status NoVersion(const ImageReader& in_Image) {
    return Status::Failure(ErrorCode::NotFound, in_Image.Name() + " has no version resource");
}

// The sections of the image and where its resource table lies.
struct ImageLayout {
    std::vector<Section> m_Sections;
    std::uint32_t m_lResourceAddress = 0;
    std::uint32_t m_lResourceSize = 0;
};

// The order of the checks decides the failure code. Up to the PE signature, a mismatch means
// another kind of file (Unsupported); after it, an absent resource table is NotFound and a
// contradiction is Corrupt.
Result<ImageLayout> ReadLayout(const ImageReader& in_Image) {
    std::array<std::uint8_t, 64> dos{};
    // Tested before the read, because ReadExactly would answer Corrupt for a short file instead of
    // Unsupported.
    if (in_Image.Size() < dos.size()) {
        return Status::Failure(ErrorCode::Unsupported,
                               in_Image.Name() + " is not a program file (too short)");
    }
    if (Status status = in_Image.ReadExactly(0, dos.data(), dos.size()); !status) {
        return status;
    }
    if (dos[0] != 'M' || dos[1] != 'Z') {
        return Status::Failure(ErrorCode::Unsupported,
                               in_Image.Name() + " is not a program file (no MZ signature)");
    }
    // Held in 64 bits, so that adding header sizes to an offset near 0xFFFFFFFF cannot wrap past
    // the comparisons with the file size.
    const std::uint64_t lPeAt = LoadLe32(dos.data() + kPeHeaderPointerAt);

    std::array<std::uint8_t, 4 + kFileHeaderSize> pe{};
    if (lPeAt + pe.size() > in_Image.Size()) {
        return Status::Failure(ErrorCode::Unsupported,
                               in_Image.Name() + " is not a Portable Executable (no PE header)");
    }
    if (Status status = in_Image.ReadExactly(lPeAt, pe.data(), pe.size()); !status) {
        return status;
    }
    if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) {
        return Status::Failure(ErrorCode::Unsupported,
                               in_Image.Name() + " is not a Portable Executable (no PE signature)");
    }
    const std::uint16_t wSections = LoadLe16(pe.data() + 4 + 2);
    const std::uint16_t wOptionalSize = LoadLe16(pe.data() + 4 + 16);
    // Also bounds the section table read further down, to 96 x 40 = 3840 bytes.
    if (wSections > kMaxSections) {
        return Corrupt(in_Image, "more sections than a program file may have");
    }
    const std::uint64_t lOptionalAt = lPeAt + pe.size();

    // The optional header is at most 64 KiB (its size is a 16-bit field).
    std::vector<std::uint8_t> optional(wOptionalSize);
    if (lOptionalAt + optional.size() > in_Image.Size()) {
        return Corrupt(in_Image, "the optional header runs past the end of the file");
    }
    if (Status status = in_Image.ReadExactly(lOptionalAt, optional.data(), optional.size());
        !status) {
        return status;
    }
    // Too short even for the 2-byte magic, so there are no data directories and hence no
    // resources.
    if (optional.size() < 2) {
        return NoVersion(in_Image);
    }
    std::size_t lDirectoriesAt = 0;
    switch (LoadLe16(optional.data())) {
        case 0x10B:
            lDirectoriesAt = 96;
            break;
        case 0x20B:
            lDirectoriesAt = 112;
            break;
        default:
            return Corrupt(in_Image, "unknown optional header kind");
    }
    if (optional.size() < lDirectoriesAt) {
        return NoVersion(in_Image);
    }
    // The count is the last field before the directories; the length check above guarantees that
    // it was read.
    const std::uint32_t lDirectories = LoadLe32(optional.data() + lDirectoriesAt - 4);
    // For a 32-bit image this is 96 + 16 = 112, so the optional header needs at least 120 bytes;
    // for a 64-bit one 112 + 16 = 128 and 136 bytes.
    const std::size_t lResourceAt = lDirectoriesAt + 8 * kResourceDirectory;
    // Both tests are needed: the declared count must include directory 2, and the header must be
    // long enough to hold it.
    if (lDirectories <= kResourceDirectory || optional.size() < lResourceAt + 8) {
        return NoVersion(in_Image);
    }
    ImageLayout layout;
    layout.m_lResourceAddress = LoadLe32(optional.data() + lResourceAt);
    layout.m_lResourceSize = LoadLe32(optional.data() + lResourceAt + 4);
    if (layout.m_lResourceAddress == 0 || layout.m_lResourceSize == 0) {
        return NoVersion(in_Image);
    }

    // Starts from the size the file header states, not from the usual size for the magic. With the
    // PE header at 128 and a stated size of 224, the table begins at 128 + 24 + 224 = 376.
    const std::uint64_t lSectionsAt = lOptionalAt + wOptionalSize;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(wSections) * kSectionHeaderSize);
    if (lSectionsAt + table.size() > in_Image.Size()) {
        return Corrupt(in_Image, "the section table runs past the end of the file");
    }
    if (Status status = in_Image.ReadExactly(lSectionsAt, table.data(), table.size()); !status) {
        return status;
    }
    for (std::size_t i = 0; i < wSections; ++i) {
        const std::uint8_t* p = table.data() + i * kSectionHeaderSize;
        layout.m_Sections.push_back(
            Section{LoadLe32(p + 12), LoadLe32(p + 8), LoadLe32(p + 20), LoadLe32(p + 16)});
    }
    return layout;
}

// Reads in_lCount bytes at image address in_lAddress: they must lie within the raw bytes of
// one section and within the file.
Status ReadAtAddress(const ImageReader& in_Image, const ImageLayout& in_Layout,
                     std::uint32_t in_lAddress, void* io_pBuffer, std::size_t in_lCount) {
    // The first section that spans the address decides the outcome; later ones are not tried, even
    // when the read is refused.
    for (const Section& section : in_Layout.m_Sections) {
        if (in_lAddress < section.m_lVirtualAddress) {
            continue;
        }
        const std::uint64_t lInto =
            static_cast<std::uint64_t>(in_lAddress) - section.m_lVirtualAddress;
        // Takes the larger size so that an address beyond the raw bytes still finds its section
        // and gets the exact message. With virtual size 0x300 and raw size 0x200, 0x250 bytes into
        // the section is inside it, but the next check refuses the read.
        const std::uint64_t lSpan = std::max(section.m_lVirtualSize, section.m_lRawSize);
        if (lInto >= lSpan) {
            continue;
        }
        if (lInto + in_lCount > section.m_lRawSize) {
            return Corrupt(in_Image, "resource data lies beyond its section's bytes");
        }
        // The sum is made in 64 bits, as a raw offset and a distance of 32 bits each may together
        // exceed 32.
        const std::uint64_t lOffset = section.m_lRawOffset + lInto;
        if (lOffset + in_lCount > in_Image.Size()) {
            return Corrupt(in_Image, "resource data lies beyond the end of the file");
        }
        return in_Image.ReadExactly(lOffset, io_pBuffer, in_lCount);
    }
    return Corrupt(in_Image, "resource data lies in no section");
}

// One entry of a resource directory.
struct DirectoryEntry {
    std::uint32_t m_lName = 0;
    std::uint32_t m_lTarget = 0;
};

// The entries of the directory at offset in_lAt of the resource table.
Result<std::vector<DirectoryEntry>> ReadDirectory(const ImageReader& in_Image,
                                                  const ImageLayout& in_Layout,
                                                  std::uint32_t in_lAt) {
    // The first comparison keeps the subtraction from wrapping, and the second leaves room for the
    // 16-byte header.
    if (in_lAt > in_Layout.m_lResourceSize || in_Layout.m_lResourceSize - in_lAt < 16) {
        return Corrupt(in_Image, "a resource directory lies outside the resource table");
    }
    std::array<std::uint8_t, 16> header{};
    const std::uint32_t lAddress = in_Layout.m_lResourceAddress + in_lAt;
    // A sum smaller than its first term has wrapped: 0xFFFFFFF0 + 0x20 gives 0x10 in 32 bits.
    if (lAddress < in_Layout.m_lResourceAddress) {
        return Corrupt(in_Image, "a resource directory lies outside the image");
    }
    if (Status status = ReadAtAddress(in_Image, in_Layout, lAddress, header.data(), header.size());
        !status) {
        return status;
    }
    // Named entries come first and id entries follow directly, so one read of both counts together
    // covers them.
    const std::uint32_t lCount =
        static_cast<std::uint32_t>(LoadLe16(header.data() + 12)) + LoadLe16(header.data() + 14);
    // Bounded: at most 2 x 65535 entries, and they must lie within the resource table.
    const std::uint64_t lBytes = static_cast<std::uint64_t>(lCount) * 8;
    // Cannot wrap, since at least 16 bytes were found above. A directory at 16 in a table of 256
    // bytes leaves 224, enough for 28 entries.
    if (lBytes > in_Layout.m_lResourceSize - in_lAt - 16) {
        return Corrupt(in_Image, "a resource directory runs past the resource table");
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(lBytes));
    // An empty directory may end exactly where its section does, and ReadAtAddress would refuse
    // the address after it even for zero bytes.
    if (!raw.empty()) {
        if (Status status =
                ReadAtAddress(in_Image, in_Layout, lAddress + 16, raw.data(), raw.size());
            !status) {
            return status;
        }
    }
    std::vector<DirectoryEntry> entries;
    entries.reserve(lCount);
    for (std::size_t i = 0; i < lCount; ++i) {
        entries.push_back(
            DirectoryEntry{LoadLe32(raw.data() + 8 * i), LoadLe32(raw.data() + 8 * i + 4)});
    }
    return entries;
}

// The entry with the numeric id, or the first entry when no id is asked for.
std::optional<DirectoryEntry> Choose(const std::vector<DirectoryEntry>& in_Entries,
                                     std::optional<std::uint32_t> in_lId) {
    // When an id is asked for, entries with the top bit set are passed over, as their field refers
    // to a name text. Without an id the first entry is taken, whichever kind it is.
    for (const DirectoryEntry& entry : in_Entries) {
        if (!in_lId || ((entry.m_lName & kNamedEntryBit) == 0 && entry.m_lName == *in_lId)) {
            return entry;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<std::vector<std::uint8_t>> FindVersionResource(const ImageReader& in_Image) {
    Result<ImageLayout> layout = ReadLayout(in_Image);
    if (!layout) {
        return layout.GetStatus();
    }
    // Type, then name, then language: three levels, each a subdirectory but the last.
    const std::optional<std::uint32_t> kLevels[3] = {kVersionType, kVersionName, std::nullopt};
    // The root directory is at the start of the resource table.
    std::uint32_t lAt = 0;
    // The fixed number of rounds also ends the walk when an entry points back to a directory
    // already visited.
    for (int lLevel = 0; lLevel < 3; ++lLevel) {
        Result<std::vector<DirectoryEntry>> entries = ReadDirectory(in_Image, *layout, lAt);
        if (!entries) {
            return entries.GetStatus();
        }
        const std::optional<DirectoryEntry> entry = Choose(*entries, kLevels[lLevel]);
        if (!entry) {
            return NoVersion(in_Image);
        }
        const bool bSubdirectory = (entry->m_lTarget & kSubdirectoryBit) != 0;
        // Levels 0 and 1 must lead to a subdirectory and level 2 must not, or the bytes of a
        // directory and of a data entry would be taken for each other.
        if (bSubdirectory != (lLevel < 2)) {
            return Corrupt(in_Image, "the resource tree is not three levels deep");
        }
        // Drops the marker bit and keeps the offset: 0x80000018 becomes 0x18.
        lAt = entry->m_lTarget & ~kSubdirectoryBit;
    }

    // The data entry: address and size of the resource's bytes.
    if (lAt > layout->m_lResourceSize || layout->m_lResourceSize - lAt < 16) {
        return Corrupt(in_Image, "a resource data entry lies outside the resource table");
    }
    std::array<std::uint8_t, 16> data{};
    if (Status status = ReadAtAddress(in_Image, *layout, layout->m_lResourceAddress + lAt,
                                      data.data(), data.size());
        !status) {
        return status;
    }
    // Unlike the offsets in the tree, this is an address of the image, so the start of the
    // resource table is not added.
    const std::uint32_t lAddress = LoadLe32(data.data());
    // Caps the size before the allocation: a stated 0x7FFFFFFF reserves only 65535 bytes. A longer
    // resource is cut, not refused.
    const std::uint32_t lSize = std::min(LoadLe32(data.data() + 4), kMaxVersionResource);
    std::vector<std::uint8_t> bytes(lSize);
    // Even for a size of zero the address must lie in a section; the result is then an empty
    // vector.
    if (Status status = ReadAtAddress(in_Image, *layout, lAddress, bytes.data(), bytes.size());
        !status) {
        return status;
    }
    return bytes;
}

}  // namespace plat::version
