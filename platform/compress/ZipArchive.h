// Book archives as ZIP files: packing folders into a new archive, extracting chosen entries
// into a folder safely, and listing the entries of an archive. Paths here are host paths.
//
// Every file is opened through the file layer (platform/fs/File.h), libzip reading and writing
// through sources over what the layer opened: an archive held exclusively by another open of
// ours cannot be read ("in use"), a read-only archive is never replaced, and a failure to open
// an archive names the path as the caller gave it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace plat::compress {

// An archive's path: the host path that is opened, and the path as the caller gave it (a
// Windows-form path, for the system's own callers), which failures name.
struct ArchivePath {
    std::string m_Host;
    std::string m_Given;
};

// The CxStatus for a failure to open an archive: CX_ERR_NOT_ARCHIVE when the file is there but
// no archive (damaged, a folder), CX_ERR_OPEN when it cannot be opened at all.
int CxStatusOf(const Status& in_Failure);

// One cxAdd: the files below m_Folder whose relative names match m_Pattern.
struct PackRequest {
    std::string m_Folder;
    std::string m_Pattern;
};

// One cxExtract: the entries matching m_Pattern, written below m_Folder.
struct ExtractRequest {
    std::string m_Pattern;
    std::string m_Folder;
};

// Writes a new archive holding the requested files (and, for a match-all request, the
// subfolders, so that empty ones survive) and puts it in place of any file at the path once it
// is complete. Answers a CxStatus: CX_PACK_READ_FAILED when a folder or file cannot be read,
// CX_PACK_WRITE_FAILED when the archive cannot be written.
int PackArchive(const ArchivePath& in_Archive, const std::vector<PackRequest>& in_Requests);

// Extracts the requested entries. Every chosen entry name is checked before anything is
// written; one that would land outside its folder fails the whole request with
// CX_ERR_UNSAFE_NAME. Answers a CxStatus.
int ExtractEntries(const ArchivePath& in_Archive, const ExtractRequest& in_Request);

// CX_OK, CX_NO_ARCHIVE or CX_ERR_NOT_ARCHIVE for the path.
int ProbeArchive(const ArchivePath& in_Archive);

// An archive open for listing its entries in order.
class ArchiveListing {
public:
    ~ArchiveListing();
    ArchiveListing(const ArchiveListing&) = delete;
    ArchiveListing& operator=(const ArchiveListing&) = delete;

    // Opens the archive; a failure names it and says why (CxStatusOf gives its CxStatus).
    static Result<std::unique_ptr<ArchiveListing>> Open(const ArchivePath& in_Archive);

    // Fills the 350-byte entry record with the entry at the cursor and moves past it. Answers
    // CX_OK, CX_NO_MORE_ENTRIES, or a failure.
    int Next(unsigned char* io_pRecord);
    void Rewind() { m_lNext = 0; }

private:
    struct Handle;
    explicit ArchiveListing(std::unique_ptr<Handle> in_pHandle);

    std::unique_ptr<Handle> m_pHandle;
    uint64_t m_lNext = 0;
};

}  // namespace plat::compress
