// Test helpers of the file operations: host paths of a test's temporary folder in the
// Windows form the system's code takes (the drive Z: is the host's root by default).
#pragma once

#include <filesystem>
#include <string>

#include "foundation/WideString.h"
#include "platform/fs/FileOperations.h"

namespace quillora::testing {

// "Z:\tmp\..." for "/tmp/..." (ASCII host paths only, as temporary folders are).
inline wstring WinPath(const std::filesystem::path& in_HostPath) {
    wstring path = u"Z:";
    for (char c : in_HostPath.string()) {
        path.push_back(c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return path;
}

inline std::string NarrowWinPath(const std::filesystem::path& in_HostPath) {
    const wstring wide = WinPath(in_HostPath);
    return std::string(wide.begin(), wide.end());
}

// Moves a file or folder of the test's temporary folder through the host-file core, as the
// system's code moves them; true when it moved.
inline bool MovePathForTest(const std::filesystem::path& in_From,
                            const std::filesystem::path& in_To) {
    return plat::fs::MovePath(NarrowWinPath(in_From), NarrowWinPath(in_To), false).IsOk();
}

// Takes every write bit away: the file layer then treats the file as read-only.
inline void MakeReadOnly(const std::filesystem::path& in_Path) {
    namespace fs = std::filesystem;
    fs::permissions(in_Path,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

}  // namespace quillora::testing
