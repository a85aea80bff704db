#include "foundation/files/KruFolderSearch.h"

bool SearchFolderEntries(const std::string& in_Pattern, std::vector<plat::fs::DirEntry>& io_Entries,
                         plat::ErrorCode* io_pCode) {
    plat::Result<plat::fs::SearchResult> found = plat::fs::FindEntries(in_Pattern);
    if (!found) {
        if (io_pCode != nullptr) {
            *io_pCode = found.Code();
        }
        return false;
    }
    io_Entries.clear();
    for (plat::fs::DirEntry& entry : found->m_Entries) {
        if (entry.m_Name != "." && entry.m_Name != "..") {
            io_Entries.push_back(std::move(entry));
        }
    }
    return true;
}
