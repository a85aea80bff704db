// Writes files and folders below one destination folder without ever leaving it: every
// component below the folder is opened relative to its parent and never through a link, so a
// link already present in the folder cannot redirect a write elsewhere. Names are host (UTF-8)
// names; a component that does not exist as written reuses an entry of the same name in
// another letter case.
#pragma once

#include <string>
#include <vector>

namespace plat::compress {

class FolderWriter {
public:
    // Opens the destination folder, which must exist (it may itself be reached through links).
    explicit FolderWriter(const std::string& in_Folder);
    ~FolderWriter();
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    bool IsOpen() const { return m_lRoot >= 0; }

    // Creates the folders of the path below the root as needed. False when one cannot be made
    // or an existing component is not a folder (a link counts as not a folder).
    bool MakeFolders(const std::vector<std::string>& in_Parts);

    // Creates a new file at the path below the root (its folders made as needed), replacing a
    // file of that name, and answers its descriptor for writing, or -1. The caller closes it.
    int CreateFile(const std::vector<std::string>& in_Parts);

    // Removes the file at the path below the root, if there is one.
    void RemoveFile(const std::vector<std::string>& in_Parts);

private:
    // Opens the folder holding the last component (making the folders when in_bMake), or -1.
    int OpenParent(const std::vector<std::string>& in_Parts, bool in_bMake);
    // Opens (making it when in_bMake) the folder named by the first in_lCount components, or -1.
    int OpenFolder(const std::vector<std::string>& in_Parts, size_t in_lCount, bool in_bMake);

    int m_lRoot = -1;
};

}  // namespace plat::compress
