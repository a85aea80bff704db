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

// A libzip source that reads a file through the file layer (platform/fs/File.h), so that the
// file is opened under the layer's sharing lock and a failure names its path. An archive is
// opened before libzip sees it and stays open as long as libzip holds the source; a file to
// pack is opened only while libzip reads it (from ZIP_SOURCE_OPEN to ZIP_SOURCE_CLOSE), so
// that packing many files never holds many of them open at once.
class FileSource {
public:
    // An archive, already open.
    explicit FileSource(plat::fs::File in_File) : m_File(std::move(in_File)), m_bKeepOpen(true) {
        zip_error_init(&m_Error);
    }
    // A file to pack, by host path; in_Facts are what the file layer found when it was checked.
    FileSource(std::string in_HostPath, const plat::fs::EntryFacts& in_Facts)
        : m_HostPath(std::move(in_HostPath)),
          m_lSize(in_Facts.m_Size),
          m_lModifiedNs(in_Facts.m_ModifiedNs),
          m_lMode(in_Facts.m_lMode),
          m_bKnown(true) {
        zip_error_init(&m_Error);
    }
    ~FileSource() { zip_error_fini(&m_Error); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Hands the source to libzip, which frees it (ZIP_SOURCE_FREE); null when libzip cannot
    // take it (the source is then freed here).
    static zip_source_t* Give(std::unique_ptr<FileSource> in_pSource, zip_error_t* io_pError) {
        zip_source_t* pSource = zip_source_function_create(&Callback, in_pSource.get(), io_pError);
        if (pSource != nullptr) {
            in_pSource.release();
        }
        return pSource;
    }

    // The size of the archive's file (archives only).
    Status ReadFacts() {
        Result<plat::fs::EntryFacts> facts = m_File.Facts();
        if (!facts) {
            return facts.GetStatus();
        }
        m_lSize = facts->m_Size;
        m_lModifiedNs = facts->m_ModifiedNs;
        m_lMode = facts->m_lMode;
        m_bKnown = true;
        return {};
    }

private:
    static zip_int64_t Callback(void* io_pSelf, void* io_pData, zip_uint64_t in_lLength,
                                zip_source_cmd_t in_Command) {
        return static_cast<FileSource*>(io_pSelf)->Do(io_pData, in_lLength, in_Command);
    }

    zip_int64_t Fail(int in_lZipError, const Status& in_Cause) {
        zip_error_set(&m_Error, in_lZipError, in_Cause.HostError());
        return -1;
    }

    zip_int64_t Do(void* io_pData, zip_uint64_t in_lLength, zip_source_cmd_t in_Command) {
        switch (in_Command) {
            case ZIP_SOURCE_OPEN:
                if (!m_bKeepOpen) {
                    Result<plat::fs::File> opened = plat::fs::File::OpenHost(
                        m_HostPath, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
                    if (!opened) {
                        return Fail(ZIP_ER_OPEN, opened.GetStatus());
                    }
                    m_File = std::move(opened).Value();
                }
                m_lAt = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                Result<std::size_t> lRead =
                    m_File.ReadAt(m_lAt, io_pData, static_cast<std::size_t>(in_lLength));
                if (!lRead) {
                    return Fail(ZIP_ER_READ, lRead.GetStatus());
                }
                m_lAt += *lRead;
                return static_cast<zip_int64_t>(*lRead);
            }
            case ZIP_SOURCE_CLOSE:
                if (!m_bKeepOpen) {
                    m_File.Close().IgnoreError();  // read only: nothing is lost
                }
                return 0;
            case ZIP_SOURCE_STAT: {
                if (in_lLength < sizeof(zip_stat_t)) {
                    zip_error_set(&m_Error, ZIP_ER_INVAL, 0);
                    return -1;
                }
                auto* pStat = static_cast<zip_stat_t*>(io_pData);
                zip_stat_init(pStat);
                if (m_bKnown) {
                    pStat->size = m_lSize;
                    pStat->mtime = static_cast<time_t>(m_lModifiedNs / 1000000000);
                    pStat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                }
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
                if (in_lLength < sizeof(zip_file_attributes_t)) {
                    zip_error_set(&m_Error, ZIP_ER_INVAL, 0);
                    return -1;
                }
                // As libzip records a file it opens itself: its Unix mode, and the DOS
                // read-only bit for a file its owner cannot write.
                auto* pAttributes = static_cast<zip_file_attributes_t*>(io_pData);
                zip_file_attributes_init(pAttributes);
                if (m_bKnown) {
                    const zip_uint32_t lMode = S_IFREG | m_lMode;
                    pAttributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM |
                                          ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
                    pAttributes->host_system = ZIP_OPSYS_UNIX;
                    pAttributes->external_file_attributes =
                        (lMode << 16) | ((lMode & S_IWUSR) != 0 ? 0u : 1u);
                }
                return sizeof(zip_file_attributes_t);
            }
            case ZIP_SOURCE_SEEK: {
                const zip_int64_t lAt =
                    zip_source_seek_compute_offset(m_lAt, m_lSize, io_pData, in_lLength, &m_Error);
                if (lAt < 0) {
                    return -1;
                }
                m_lAt = static_cast<std::uint64_t>(lAt);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(m_lAt);
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&m_Error, io_pData, in_lLength);
            case ZIP_SOURCE_FREE:
                delete this;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                    ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                    ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
            default:
                zip_error_set(&m_Error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    plat::fs::File m_File;
    std::string m_HostPath;  // a file to pack: opened at ZIP_SOURCE_OPEN
    std::uint64_t m_lSize = 0;
    std::int64_t m_lModifiedNs = 0;
    std::uint32_t m_lMode = 0;
    std::uint64_t m_lAt = 0;
    bool m_bKeepOpen = false;
    bool m_bKnown = false;  // size, time and mode are known
    zip_error_t m_Error;
};

// A libzip source that writes a new archive through the file layer's replacement
// (platform/fs/Replacement.h): the archive appears under its name, or replaces the file
// there, only once libzip has written all of it, and a read-only file at the path is never
// replaced. It reads as no archive at all, so libzip always starts a new one.
class ReplacementSource {
public:
    explicit ReplacementSource(std::string in_HostPath) : m_HostPath(std::move(in_HostPath)) {
        zip_error_init(&m_Error);
    }
    ~ReplacementSource() { zip_error_fini(&m_Error); }
    ReplacementSource(const ReplacementSource&) = delete;
    ReplacementSource& operator=(const ReplacementSource&) = delete;

    static zip_source_t* Give(std::unique_ptr<ReplacementSource> in_pSource,
                              zip_error_t* io_pError) {
        zip_source_t* pSource = zip_source_function_create(&Callback, in_pSource.get(), io_pError);
        if (pSource != nullptr) {
            in_pSource.release();
        }
        return pSource;
    }

private:
    static zip_int64_t Callback(void* io_pSelf, void* io_pData, zip_uint64_t in_lLength,
                                zip_source_cmd_t in_Command) {
        return static_cast<ReplacementSource*>(io_pSelf)->Do(io_pData, in_lLength, in_Command);
    }

    zip_int64_t Fail(int in_lZipError, const Status& in_Cause) {
        zip_error_set(&m_Error, in_lZipError, in_Cause.HostError());
        return -1;
    }

    zip_int64_t Do(void* io_pData, zip_uint64_t in_lLength, zip_source_cmd_t in_Command) {
        switch (in_Command) {
            case ZIP_SOURCE_STAT:
                // Nothing to read: libzip takes the path for free and starts a new archive.
                zip_error_set(&m_Error, ZIP_ER_READ, ENOENT);
                return -1;
            case ZIP_SOURCE_BEGIN_WRITE: {
                Result<std::unique_ptr<plat::fs::Replacement>> pNew =
                    plat::fs::Replacement::Begin(m_HostPath, plat::fs::Staging::Always);
                if (!pNew) {
                    return Fail(ZIP_ER_TMPOPEN, pNew.GetStatus());
                }
                m_pNew = std::move(pNew).Value();
                return 0;
            }
            case ZIP_SOURCE_WRITE: {
                if (Status written = m_pNew->Data().Write(io_pData, in_lLength); !written) {
                    return Fail(ZIP_ER_WRITE, written);
                }
                return static_cast<zip_int64_t>(in_lLength);
            }
            case ZIP_SOURCE_TELL_WRITE: {
                Result<std::uint64_t> lAt = m_pNew->Data().Seek(0, plat::fs::SeekFrom::Current);
                if (!lAt) {
                    return Fail(ZIP_ER_TELL, lAt.GetStatus());
                }
                return static_cast<zip_int64_t>(*lAt);
            }
            case ZIP_SOURCE_SEEK_WRITE: {
                Result<std::uint64_t> lAt = m_pNew->Data().Seek(0, plat::fs::SeekFrom::Current);
                Result<std::uint64_t> lSize = m_pNew->Data().Size();
                if (!lAt || !lSize) {
                    return Fail(ZIP_ER_SEEK, !lAt ? lAt.GetStatus() : lSize.GetStatus());
                }
                const zip_int64_t lTo =
                    zip_source_seek_compute_offset(*lAt, *lSize, io_pData, in_lLength, &m_Error);
                if (lTo < 0) {
                    return -1;
                }
                Result<std::uint64_t> lMoved = m_pNew->Data().Seek(lTo, plat::fs::SeekFrom::Begin);
                if (!lMoved) {
                    return Fail(ZIP_ER_SEEK, lMoved.GetStatus());
                }
                return 0;
            }
            case ZIP_SOURCE_COMMIT_WRITE: {
                Status committed = m_pNew->Commit(true);
                m_pNew.reset();
                if (!committed) {
                    return Fail(ZIP_ER_WRITE, committed);
                }
                return 0;
            }
            case ZIP_SOURCE_ROLLBACK_WRITE:
                m_pNew.reset();  // drops what was written
                return 0;
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&m_Error, io_pData, in_lLength);
            case ZIP_SOURCE_FREE:
                delete this;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            default:
                zip_error_set(&m_Error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    std::string m_HostPath;
    std::unique_ptr<plat::fs::Replacement> m_pNew;
    zip_error_t m_Error;
};

bool IsSameFile(const fs::path& in_First, const fs::path& in_Second) {
    std::error_code error;
    return fs::weakly_canonical(in_First, error) == fs::weakly_canonical(in_Second, error);
}

// The facts of a file to pack, once it has been opened for reading through the file layer.
Result<plat::fs::EntryFacts> ReadableFacts(const fs::path& in_Path) {
    Result<plat::fs::File> file = plat::fs::File::OpenHost(in_Path.string(), plat::fs::Access::Read,
                                                           plat::fs::Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    return file->Facts();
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
    Result<plat::fs::EntryFacts> facts = ReadableFacts(in_Item.m_Source);
    if (!facts) {
        return CX_PACK_READ_FAILED;
    }
    zip_source_t* pSource = FileSource::Give(
        std::make_unique<FileSource>(in_Item.m_Source.string(), *facts), zip_get_error(in_pZip));
    if (pSource == nullptr) {
        return CX_PACK_READ_FAILED;
    }
    if (zip_file_add(in_pZip, in_Item.m_Name.c_str(), pSource, ZIP_FL_ENC_GUESS) < 0) {
        zip_source_free(pSource);
        return CX_PACK_WRITE_FAILED;
    }
    return CX_OK;
}

// Opens an archive for reading: the file through the file layer, then libzip over it.
Result<ZipPointer> OpenForReading(const ArchivePath& in_Archive) {
    Result<plat::fs::File> file = plat::fs::File::OpenHost(
        in_Archive.m_Host, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        return Status::Failure(
            file.Code(), "cannot open the archive " + in_Archive.m_Given + ": " + file.Message(),
            file.GetStatus().HostError());
    }
    auto pFile = std::make_unique<FileSource>(std::move(file).Value());
    if (Status known = pFile->ReadFacts(); !known) {
        return Status::Failure(
            known.Code(), "cannot open the archive " + in_Archive.m_Given + ": " + known.Message(),
            known.HostError());
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* pSource = FileSource::Give(std::move(pFile), &error);
    zip_t* pZip = pSource == nullptr ? nullptr : zip_open_from_source(pSource, ZIP_RDONLY, &error);
    if (pZip == nullptr) {
        if (pSource != nullptr) {
            zip_source_free(pSource);
        }
        Status failed = Status::Failure(
            ErrorCode::Corrupt,
            in_Archive.m_Given + " is not a readable ZIP archive: " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed;
    }
    zip_error_fini(&error);
    return ZipPointer(pZip);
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

int CxStatusOf(const Status& in_Failure) {
    switch (in_Failure.Code()) {
        case ErrorCode::None:
            return CX_OK;
        case ErrorCode::Corrupt:
        case ErrorCode::IsFolder:
            return CX_ERR_NOT_ARCHIVE;
        default:
            return CX_ERR_OPEN;
    }
}

int PackArchive(const ArchivePath& in_Archive, const std::vector<PackRequest>& in_Requests) {
    std::vector<PackItem> items;
    if (!CollectItems(in_Archive.m_Host, in_Requests, items)) {
        return CX_PACK_READ_FAILED;
    }
    if (items.empty()) {
        return WriteEmptyArchive(in_Archive.m_Host) ? CX_OK : CX_PACK_WRITE_FAILED;
    }
    // libzip writes the new archive through a replacement of the file at the path, which puts
    // it in place only when it is complete; until zip_close nothing at the path changes.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* pTarget =
        ReplacementSource::Give(std::make_unique<ReplacementSource>(in_Archive.m_Host), &error);
    ZipPointer pZip(pTarget == nullptr
                        ? nullptr
                        : zip_open_from_source(pTarget, ZIP_CREATE | ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!pZip) {
        if (pTarget != nullptr) {
            zip_source_free(pTarget);
        }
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

int ExtractEntries(const ArchivePath& in_Archive, const ExtractRequest& in_Request) {
    FolderWriter writer(in_Request.m_Folder);
    if (!writer.IsOpen()) {
        return CX_ERR_OPEN;
    }
    Result<ZipPointer> pZip = OpenForReading(in_Archive);
    if (!pZip) {
        return CxStatusOf(pZip.GetStatus());
    }
    std::vector<ChosenEntry> chosen;
    int lStatus = ChooseEntries(pZip->get(), in_Request.m_Pattern, chosen);
    for (size_t lIndex = 0; lStatus == CX_OK && lIndex < chosen.size(); ++lIndex) {
        lStatus = ExtractOne(pZip->get(), chosen[lIndex], writer);
    }
    return lStatus;
}

int ProbeArchive(const ArchivePath& in_Archive) {
    const Result<plat::fs::FileInfo> info = plat::fs::HostFileInfo(in_Archive.m_Host);
    if (!info) {
        return (info.Code() == ErrorCode::NotFound || info.Code() == ErrorCode::PathNotFound)
                   ? CX_NO_ARCHIVE
                   : CX_ERR_NOT_ARCHIVE;
    }
    return OpenForReading(in_Archive) ? CX_OK : CX_ERR_NOT_ARCHIVE;
}

struct ArchiveListing::Handle {
    ZipPointer m_pZip;
};

ArchiveListing::ArchiveListing(std::unique_ptr<Handle> in_pHandle)
    : m_pHandle(std::move(in_pHandle)) {}

ArchiveListing::~ArchiveListing() = default;

Result<std::unique_ptr<ArchiveListing>> ArchiveListing::Open(const ArchivePath& in_Archive) {
    Result<ZipPointer> pZip = OpenForReading(in_Archive);
    if (!pZip) {
        return pZip.GetStatus();
    }
    auto pHandle = std::make_unique<Handle>();
    pHandle->m_pZip = std::move(pZip).Value();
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
