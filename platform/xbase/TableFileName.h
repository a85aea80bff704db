// The file of a table for one extension (".dbf", ".cdx", ".fpt"): tables copied from other
// systems often carry their names in another letter case ("BASE.DBF"), so an existing file
// is looked up without regard to case. The name as written wins when it exists; otherwise
// the entry of the base's folder whose name matches it without regard to case (the first
// in byte order of several); when none matches, the name as written, so new files are
// created with the base and extension exactly as given.
#pragma once

#include <filesystem>
#include <string_view>

namespace plat::xbase {

std::filesystem::path TableFileName(const std::filesystem::path& in_Base,
                                    std::string_view in_Extension);

}  // namespace plat::xbase
