#include "platform/xbase/TableFileName.h"

#include <string>
#include <system_error>

#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace plat::xbase {

std::filesystem::path TableFileName(const std::filesystem::path& in_Base,
                                    std::string_view in_Extension) {
    std::filesystem::path written = in_Base;
    written += in_Extension;
    std::error_code error;
    if (std::filesystem::exists(written, error)) {
        return written;
    }
    // Host names are UTF-8; the case-insensitive lookup compares code page 1252 names.
    std::string name;
    if (!plat::fs::Utf8ToCp1252(written.filename().string(), name)) {
        return written;
    }
    std::filesystem::path folder = written.parent_path();
    std::string found = plat::fs::FindEntryNoCase(folder.empty() ? "." : folder.string(), name);
    if (found.empty()) {
        return written;
    }
    return folder / found;
}

}  // namespace plat::xbase
