// Writes files and folders below one destination folder without ever leaving it: every
// component below the folder is opened relative to its parent (through the file layer's
// host-file core) and never through a link, so a link already present in the folder cannot
// redirect a write elsewhere. Names are host (UTF-8) names that have a code page 1252 form; a
// component that does not exist as written reuses an entry of the same name in another letter
// case, as a Windows-form path of that name would find it.
//
// Each folder is listed once, when it is first used, and the listing is kept up to date with
// what this writer adds, so extracting thousands of entries into one folder reads it once.
//
// Files are written through plat::fs::Replacement: a file that replaces another is written to
// a hidden temporary sibling and renamed over the old one only when it is complete, so a
// damaged entry or a full disk leaves the old file as it was; a new file is written under its
// own name and removed when it cannot be finished. A read-only file is never replaced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Status.h"
#include "platform/fs/File.h"
#include "platform/fs/Replacement.h"

namespace plat::compress {

class FolderWriter {
public:
    // Opens the destination folder, which must exist (it may itself be reached through links).
    explicit FolderWriter(const std::string& in_Folder);
    ~FolderWriter();
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    bool IsOpen() const { return m_bOpen; }

    // Creates the folders of the path below the root as needed. Fails when one cannot be made
    // or an existing component is not a folder (a link counts as not a folder).
    Status MakeFolders(const std::vector<std::string>& in_Parts);

    // Starts the file at the path below the root (its folders made as needed). ReadOnly when
    // a read-only file of that name is there, IsFolder when a folder is. The replacement must
    // not outlive this writer.
    Result<std::unique_ptr<plat::fs::Replacement>> CreateFile(
        const std::vector<std::string>& in_Parts);

private:
    struct Folder {
        plat::fs::File m_File;
        std::unordered_map<std::string, std::string> m_Names;  // folded name -> host name
    };

    // The folder named by the first in_lCount components, opened (and made) as needed.
    Result<Folder*> OpenFolder(const std::vector<std::string>& in_Parts, std::size_t in_lCount);
    // Lists a folder the first time it is used.
    static Status ListOnce(Folder& io_Folder);
    // The host name an entry has in the folder, or in_Name for a new entry.
    static std::string ExistingName(const Folder& in_Folder, const std::string& in_Name);

    bool m_bOpen = false;
    std::map<std::string, std::unique_ptr<Folder>> m_Folders;  // by relative path ("" = root)
};

}  // namespace plat::compress
