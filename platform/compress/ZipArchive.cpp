#include "platform/compress/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/ByteOrder.h"
#include "platform/compress/CompressApi.h"
#include "platform/compress/EntryName.h"
#include "platform/compress/FolderWriter.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/Replacement.h"

namespace plat::compress {

namespace fs = std::filesystem;

namespace {

// What one entry of a new archive holds.
struct PackItem {
    std::string m_Name;  // relative name, '/' separated
    fs::path m_Source;   // the file to store; empty for a folder entry
    bool m_bFolder = false;
};

// Owns an open libzip archive; discards it (writing nothing) unless closed on purpose.
struct ZipCloser {
    void operator()(zip_t* in_pZip) const { zip_discard(in_pZip); }
};
using ZipPointer = std::unique_ptr<zip_t, ZipCloser>;

bool IsSameFile(const fs::path& in_First, const fs::path& in_Second) {
    std::error_code error;
    return fs::weakly_canonical(in_First, error) == fs::weakly_canonical(in_Second, error);
}

bool IsReadable(const fs::path& in_Path) {
    return plat::fs::File::OpenHost(in_Path.string(), plat::fs::Access::Read,
                                    plat::fs::Disposition::OpenExisting)
        .IsOk();
}

// Gathers what the requests choose, by name, once each. False when a folder cannot be read.
bool CollectItems(const std::string& in_Archive, const std::vector<PackRequest>& in_Requests,
                  std::vector<PackItem>& io_Items) {
    for (const PackRequest& request : in_Requests) {
        std::error_code error;
        const fs::path folder(request.m_Folder);
        if (!fs::is_directory(folder, error)) {
            return false;
        }
        const bool bAll = IsMatchAll(request.m_Pattern);
        fs::recursive_directory_iterator walk(folder, error);
        if (error) {
            return false;
        }
        for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            const fs::directory_entry& entry = *walk;
            const std::string name = entry.path().lexically_relative(folder).generic_string();
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                if (bAll) {
                    io_Items.push_back({name, fs::path(), true});
                }
            } else if (entry.is_regular_file(error) && MatchesPattern(request.m_Pattern, name) &&
                       !IsSameFile(entry.path(), in_Archive)) {
                io_Items.push_back({name, entry.path(), false});
            }
        }
        if (error) {
            return false;
        }
    }
    std::sort(io_Items.begin(), io_Items.end(),
              [](const PackItem& a, const PackItem& b) { return a.m_Name < b.m_Name; });
    io_Items.erase(
        std::unique(io_Items.begin(), io_Items.end(),
                    [](const PackItem& a, const PackItem& b) { return a.m_Name == b.m_Name; }),
        io_Items.end());
    return true;
}

// libzip writes no file for an archive without entries; an empty archive is the end record
// alone. Written beside the target and renamed over it, like every new archive.
bool WriteEmptyArchive(const std::string& in_Archive) {
    static constexpr std::array<unsigned char, 22> kEndRecord = {'P', 'K', 5, 6};
    Result<std::unique_ptr<plat::fs::Replacement>> pArchive =
        plat::fs::Replacement::Begin(in_Archive);
    return pArchive && (*pArchive)->Data().Write(kEndRecord.data(), kEndRecord.size()) &&
           (*pArchive)->Commit(true);
}

int AddItem(zip_t* in_pZip, const PackItem& in_Item) {
    if (in_Item.m_bFolder) {
        return zip_dir_add(in_pZip, in_Item.m_Name.c_str(), ZIP_FL_ENC_GUESS) < 0
                   ? CX_PACK_WRITE_FAILED
                   : CX_OK;
    }
    // libzip reads the file only when the archive is written; make sure now that it can.
    if (!IsReadable(in_Item.m_Source)) {
        return CX_PACK_READ_FAILED;
    }
    zip_source_t* pSource = zip_source_file(in_pZip, in_Item.m_Source.c_str(), 0, 0);
    if (pSource == nullptr) {
        return CX_PACK_READ_FAILED;
    }
    if (zip_file_add(in_pZip, in_Item.m_Name.c_str(), pSource, ZIP_FL_ENC_GUESS) < 0) {
        zip_source_free(pSource);
        return CX_PACK_WRITE_FAILED;
    }
    return CX_OK;
}

int OpenError(int in_lZipError) {
    return (in_lZipError == ZIP_ER_NOENT || in_lZipError == ZIP_ER_OPEN) ? CX_ERR_OPEN
                                                                         : CX_ERR_NOT_ARCHIVE;
}

ZipPointer OpenForReading(const std::string& in_Archive, int& io_lStatus) {
    int lError = 0;
    ZipPointer pZip(zip_open(in_Archive.c_str(), ZIP_RDONLY, &lError));
    io_lStatus = pZip ? CX_OK : OpenError(lError);
    return pZip;
}

bool IsLinkEntry(zip_t* in_pZip, zip_uint64_t in_lIndex) {
    zip_uint8_t lSystem = 0;
    zip_uint32_t lAttributes = 0;
    if (zip_file_get_external_attributes(in_pZip, in_lIndex, 0, &lSystem, &lAttributes) != 0) {
        return false;
    }
    return lSystem == ZIP_OPSYS_UNIX && ((lAttributes >> 16) & S_IFMT) == S_IFLNK;
}

// One entry chosen for extraction, its name already checked.
struct ChosenEntry {
    zip_uint64_t m_lIndex = 0;
    SafeEntryName m_Name;
};

int ChooseEntries(zip_t* in_pZip, const std::string& in_Pattern,
                  std::vector<ChosenEntry>& io_Chosen) {
    const zip_int64_t lCount = zip_get_num_entries(in_pZip, 0);
    for (zip_int64_t lIndex = 0; lIndex < lCount; ++lIndex) {
        const auto lEntry = static_cast<zip_uint64_t>(lIndex);
        // Names come as UTF-8, the host's encoding: names stored in the old DOS code page
        // are converted by libzip.
        const char* pName = zip_get_name(in_pZip, lEntry, ZIP_FL_ENC_GUESS);
        if (pName == nullptr) {
            return CX_ERR_CORRUPT;
        }
        if (!MatchesPattern(in_Pattern, pName)) {
            continue;
        }
        ChosenEntry chosen{lEntry, {}};
        if (!SplitSafeEntryName(pName, chosen.m_Name) || IsLinkEntry(in_pZip, lEntry)) {
            return CX_ERR_UNSAFE_NAME;
        }
        io_Chosen.push_back(std::move(chosen));
    }
    return CX_OK;
}

// Copies one entry's data into an open file; answers a CxStatus. io_lModified receives the
// entry's modification time, or stays -1.
int CopyEntry(zip_t* in_pZip, zip_uint64_t in_lIndex, plat::fs::File& io_File,
              std::int64_t& io_lModified) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(in_pZip, in_lIndex, 0, &stat) != 0) {
        return CX_ERR_CORRUPT;
    }
    zip_file_t* pEntry = zip_fopen_index(in_pZip, in_lIndex, 0);
    if (pEntry == nullptr) {
        return CX_ERR_CORRUPT;
    }
    int lStatus = CX_OK;
    zip_uint64_t lTotal = 0;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        // Reading to the end also checks the entry's CRC.
        const zip_int64_t lRead = zip_fread(pEntry, buffer.data(), buffer.size());
        if (lRead < 0) {
            lStatus = CX_ERR_CORRUPT;
            break;
        }
        if (lRead == 0) {
            break;
        }
        lTotal += static_cast<zip_uint64_t>(lRead);
        if (!io_File.Write(buffer.data(), static_cast<size_t>(lRead))) {
            lStatus = CX_ERR_WRITE;
            break;
        }
    }
    if (zip_fclose(pEntry) != 0 && lStatus == CX_OK) {
        lStatus = CX_ERR_CORRUPT;
    }
    if (lStatus == CX_OK && (stat.valid & ZIP_STAT_SIZE) != 0 && lTotal != stat.size) {
        lStatus = CX_ERR_CORRUPT;
    }
    if (lStatus == CX_OK && (stat.valid & ZIP_STAT_MTIME) != 0) {
        io_lModified = static_cast<std::int64_t>(stat.mtime);
    }
    return lStatus;
}

// Writes one entry. A file that replaces another takes its place only once it is whole; a
// failed entry leaves the old file (or, for a new name, nothing).
int ExtractOne(zip_t* in_pZip, const ChosenEntry& in_Entry, FolderWriter& io_Writer) {
    if (in_Entry.m_Name.m_bFolder) {
        return io_Writer.MakeFolders(in_Entry.m_Name.m_Parts) ? CX_OK : CX_ERR_WRITE;
    }
    Result<std::unique_ptr<plat::fs::Replacement>> pFile =
        io_Writer.CreateFile(in_Entry.m_Name.m_Parts);
    if (!pFile) {
        return CX_ERR_WRITE;
    }
    std::int64_t lModified = -1;
    const int lStatus = CopyEntry(in_pZip, in_Entry.m_lIndex, (*pFile)->Data(), lModified);
    if (lStatus != CX_OK) {
        return lStatus;  // the unfinished file is dropped
    }
    if (lModified >= 0) {
        (*pFile)->SetModifiedNs(lModified * 1000000000);
    }
    return (*pFile)->Commit() ? CX_OK : CX_ERR_WRITE;
}

void PutNumber(unsigned char* io_pRecord, size_t in_lOffset, uint64_t in_lValue, size_t in_lWidth) {
    plat::StoreLe(io_pRecord + in_lOffset, in_lWidth, in_lValue);
}

uint32_t Saturate32(uint64_t in_lValue) {
    return static_cast<uint32_t>(
        std::min<uint64_t>(in_lValue, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

int PackArchive(const std::string& in_Archive, const std::vector<PackRequest>& in_Requests) {
    std::vector<PackItem> items;
    if (!CollectItems(in_Archive, in_Requests, items)) {
        return CX_PACK_READ_FAILED;
    }
    if (items.empty()) {
        return WriteEmptyArchive(in_Archive) ? CX_OK : CX_PACK_WRITE_FAILED;
    }
    // libzip writes the new archive to a temporary file and renames it over the path only when
    // it is complete; until zip_close nothing at the path changes.
    int lError = 0;
    ZipPointer pZip(zip_open(in_Archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &lError));
    if (!pZip) {
        return CX_PACK_WRITE_FAILED;
    }
    for (const PackItem& item : items) {
        const int lStatus = AddItem(pZip.get(), item);
        if (lStatus != CX_OK) {
            return lStatus;
        }
    }
    if (zip_close(pZip.get()) != 0) {
        const int lCode = zip_error_code_zip(zip_get_error(pZip.get()));
        return (lCode == ZIP_ER_READ || lCode == ZIP_ER_OPEN) ? CX_PACK_READ_FAILED
                                                              : CX_PACK_WRITE_FAILED;
    }
    pZip.release();  // zip_close freed it
    return CX_OK;
}

int ExtractEntries(const std::string& in_Archive, const ExtractRequest& in_Request) {
    FolderWriter writer(in_Request.m_Folder);
    if (!writer.IsOpen()) {
        return CX_ERR_OPEN;
    }
    int lStatus = CX_OK;
    ZipPointer pZip = OpenForReading(in_Archive, lStatus);
    if (!pZip) {
        return lStatus;
    }
    std::vector<ChosenEntry> chosen;
    lStatus = ChooseEntries(pZip.get(), in_Request.m_Pattern, chosen);
    for (size_t lIndex = 0; lStatus == CX_OK && lIndex < chosen.size(); ++lIndex) {
        lStatus = ExtractOne(pZip.get(), chosen[lIndex], writer);
    }
    return lStatus;
}

int ProbeArchive(const std::string& in_Archive) {
    const Result<plat::fs::FileInfo> info = plat::fs::HostFileInfo(in_Archive);
    if (!info) {
        return (info.Code() == ErrorCode::NotFound || info.Code() == ErrorCode::PathNotFound)
                   ? CX_NO_ARCHIVE
                   : CX_ERR_NOT_ARCHIVE;
    }
    int lStatus = CX_OK;
    ZipPointer pZip = OpenForReading(in_Archive, lStatus);
    return pZip ? CX_OK : CX_ERR_NOT_ARCHIVE;
}

struct ArchiveListing::Handle {
    ZipPointer m_pZip;
};

ArchiveListing::ArchiveListing(std::unique_ptr<Handle> in_pHandle)
    : m_pHandle(std::move(in_pHandle)) {}

ArchiveListing::~ArchiveListing() = default;

std::unique_ptr<ArchiveListing> ArchiveListing::Open(const std::string& in_Archive,
                                                     int& io_lStatus) {
    auto pHandle = std::make_unique<Handle>();
    pHandle->m_pZip = OpenForReading(in_Archive, io_lStatus);
    if (!pHandle->m_pZip) {
        return nullptr;
    }
    return std::unique_ptr<ArchiveListing>(new ArchiveListing(std::move(pHandle)));
}

int ArchiveListing::Next(unsigned char* io_pRecord) {
    zip_t* pZip = m_pHandle->m_pZip.get();
    const zip_int64_t lCount = zip_get_num_entries(pZip, 0);
    if (lCount < 0 || m_lNext >= static_cast<uint64_t>(lCount)) {
        return CX_NO_MORE_ENTRIES;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(pZip, m_lNext, ZIP_FL_ENC_RAW, &stat) != 0 || stat.name == nullptr) {
        return CX_ERR_CORRUPT;
    }
    std::memset(io_pRecord, 0, CX_ENTRY_RECORD_SIZE);
    const std::string_view name(stat.name);
    PutNumber(io_pRecord, CX_ENTRY_INDEX_OFFSET, Saturate32(m_lNext), 4);
    PutNumber(io_pRecord, CX_ENTRY_STORED_SIZE_OFFSET, Saturate32(stat.comp_size), 4);
    PutNumber(io_pRecord, CX_ENTRY_CRC_OFFSET, stat.crc, 4);
    PutNumber(io_pRecord, CX_ENTRY_TIME_OFFSET, Saturate32(static_cast<uint64_t>(stat.mtime)), 4);
    PutNumber(io_pRecord, CX_ENTRY_METHOD_OFFSET, stat.comp_method, 2);
    PutNumber(io_pRecord, CX_ENTRY_FOLDER_OFFSET, !name.empty() && name.back() == '/' ? 1 : 0, 2);
    PutNumber(io_pRecord, CX_ENTRY_SIZE_OFFSET, Saturate32(stat.size), 4);
    const size_t lNameLength = std::min<size_t>(name.size(), CX_ENTRY_NAME_CAPACITY - 1);
    std::memcpy(io_pRecord + CX_ENTRY_NAME_OFFSET, name.data(), lNameLength);
    ++m_lNext;
    return CX_OK;
}

}  // namespace plat::compress
