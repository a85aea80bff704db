// The file of a table for one extension (".dbf", ".cdx", ".fpt"): tables copied from other
// systems often carry their names in another letter case ("BASE.DBF"), so an existing file
// is looked up without regard to case. The name as written wins when it exists; otherwise
// the entry of the base's folder whose name matches it without regard to case (the first
// in byte order of several); when none matches, the name as written, so new files are
// created with the base and extension exactly as given.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/Status.h"

namespace plat::xbase {

std::filesystem::path TableFileName(const std::filesystem::path& in_Base,
                                    std::string_view in_Extension);

// The same file with what its lookup saw of it, so that an open need not ask the host again.
struct TableFile {
    std::filesystem::path m_Path;
    bool m_bExists = false;
    bool m_bReadOnly = false;  // an existing file without write permission
};
// Fails only when the host cannot tell whether the file is there (a folder on the way that
// cannot be searched, an I/O error), naming the path.
Result<TableFile> FindTableFile(const std::filesystem::path& in_Base,
                                std::string_view in_Extension);

}  // namespace plat::xbase
