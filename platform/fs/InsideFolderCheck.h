// CheckInsideFolder (PathMap.h) for the many entries of one folder, as an import checks every
// file its book source names: the same answers, with fewer questions to the host. The folder
// is resolved once, and each folder that holds a checked entry once (every link on the way to
// it resolved); each entry is then looked at on its own (lstat) and, when it is itself a link,
// resolved in full. What it learned holds for the checks of one task (one import): a folder
// replaced by a link after its first check is not seen, as a check made just before the
// replacement would not see it either.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Status.h"

namespace plat::fs {

class InsideFolderCheck {
public:
    // in_Folder: the Windows-form folder every checked entry must lie in.
    explicit InsideFolderCheck(std::string in_Folder);

    // CheckInsideFolder(in_Path, the folder), with its answers and messages.
    Status Check(std::string_view in_Path);

private:
    std::string m_Folder;
    // The folder's host path (or why it has none), and that path with its links resolved
    // (empty when it cannot be resolved), found at the first check.
    std::optional<Result<std::string>> m_HostFolder;
    std::string m_RealFolder;
    // Host folders that hold checked entries, each with its links resolved (empty when it
    // cannot be resolved).
    std::unordered_map<std::string, std::string> m_RealFolders;
};

}  // namespace plat::fs
