// Book archives as ZIP files: packing folders into a new archive, extracting chosen entries
// into a folder safely, and listing the entries of an archive. Paths here are host paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::compress {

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
int PackArchive(const std::string& in_Archive, const std::vector<PackRequest>& in_Requests);

// Extracts the requested entries. Every chosen entry name is checked before anything is
// written; one that would land outside its folder fails the whole request with
// CX_ERR_UNSAFE_NAME. Answers a CxStatus.
int ExtractEntries(const std::string& in_Archive, const ExtractRequest& in_Request);

// CX_OK, CX_NO_ARCHIVE or CX_ERR_NOT_ARCHIVE for the path.
int ProbeArchive(const std::string& in_Archive);

// An archive open for listing its entries in order.
class ArchiveListing {
public:
    ~ArchiveListing();
    ArchiveListing(const ArchiveListing&) = delete;
    ArchiveListing& operator=(const ArchiveListing&) = delete;

    // Opens the archive; null with io_lStatus set when it cannot be read as one.
    static std::unique_ptr<ArchiveListing> Open(const std::string& in_Archive, int& io_lStatus);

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
