#include "platform/xbase/TableFileName.h"

#include <string>

#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace plat::xbase {

std::filesystem::path TableFileName(const std::filesystem::path& in_Base,
                                    std::string_view in_Extension) {
    std::filesystem::path written = in_Base;
    written += in_Extension;
    // When the host cannot tell, the name as written: opening it reports why.
    Result<bool> bExists = plat::fs::HostPathExists(written.string());
    if (!bExists || *bExists) {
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
