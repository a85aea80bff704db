/*
 * Both searches pass their result to TakeEntries, which turns it into a bool, an optional error
 * code and a filtered list.
 */
#include "foundation/files/KruFolderSearch.h"

namespace {

bool TakeEntries(plat::Result<plat::fs::SearchResult> in_Found,
                 std::vector<plat::fs::DirEntry>& io_Entries, plat::ErrorCode* io_pCode) {
    if (!in_Found) {
        if (io_pCode != nullptr) {
            *io_pCode = in_Found.Code();
        }
        return false;
    }
    // Cleared only after a successful search, so a failure leaves the caller's old entries in
    // place.
    io_Entries.clear();
    for (plat::fs::DirEntry& entry : in_Found->m_Entries) {
        if (entry.m_Name != "." && entry.m_Name != "..") {
            // Moving is fine here: in_Found was taken by value and is dropped on return.
            io_Entries.push_back(std::move(entry));
        }
    }
    return true;
}

}  // namespace

bool SearchFolderEntries(const std::string& in_Pattern, std::vector<plat::fs::DirEntry>& io_Entries,
                         plat::ErrorCode* io_pCode) {
    return TakeEntries(plat::fs::FindEntries(in_Pattern), io_Entries, io_pCode);
}

bool ReadFolderEntries(const std::string& in_Folder, std::vector<plat::fs::DirEntry>& io_Entries,
                       plat::ErrorCode* io_pCode) {
    // Folder and "*" are passed separately, so the pattern adds nothing to the length that must
    // fit.
    return TakeEntries(plat::fs::FindEntriesIn(in_Folder, "*"), io_Entries, io_pCode);
}
