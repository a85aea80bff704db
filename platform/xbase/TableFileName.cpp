#include "platform/xbase/TableFileName.h"

#include <string>

#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace plat::xbase {

Result<TableFile> FindTableFile(const std::filesystem::path& in_Base,
                                std::string_view in_Extension) {
    std::filesystem::path written = in_Base;
    written += in_Extension;
    Result<plat::fs::HostPathState> state = plat::fs::HostPathStateOf(written.string());
    if (!state) {
        return state.GetStatus();
    }
    if (state->m_bExists) {
        return TableFile{std::move(written), true, state->m_bReadOnlyFile};
    }
    // Host names are UTF-8; the case-insensitive lookup compares code page 1252 names.
    std::string name;
    if (!plat::fs::Utf8ToCp1252(written.filename().string(), name)) {
        return TableFile{std::move(written)};
    }
    std::filesystem::path folder = written.parent_path();
    std::string found = plat::fs::FindEntryNoCase(folder.empty() ? "." : folder.string(), name);
    if (found.empty()) {
        return TableFile{std::move(written)};
    }
    std::filesystem::path path = folder / found;
    state = plat::fs::HostPathStateOf(path.string());
    if (!state) {
        return state.GetStatus();
    }
    return TableFile{std::move(path), state->m_bExists, state->m_bReadOnlyFile};
}

std::filesystem::path TableFileName(const std::filesystem::path& in_Base,
                                    std::string_view in_Extension) {
    // When the host cannot tell, the name as written: opening it reports why.
    Result<TableFile> file = FindTableFile(in_Base, in_Extension);
    if (!file) {
        std::filesystem::path written = in_Base;
        written += in_Extension;
        return written;
    }
    return std::move(file).Value().m_Path;
}

}  // namespace plat::xbase
