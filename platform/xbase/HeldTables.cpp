/*
 * Walks a folder tree depth-first and stops at the first data file that the check reports as held.
 * The public function opens the top folder and hands it to a recursive helper, which looks names
 * up in the open folder and passes the joined path along beside it. Other failures end the walk
 * too, so success means it reached the end.
 */
#include "platform/xbase/HeldTables.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/fs/File.h"
#include "platform/xbase/DataFile.h"

namespace plat::xbase {

namespace {

bool IsDataFileName(std::string_view in_Name) {
    constexpr std::string_view kExtension = ".dbf";
    // Keeps the subtraction below inside the name and refuses a bare extension: ".dbf" (4
    // characters) fails, "a.DBF" (5) goes on to the comparison.
    if (in_Name.size() <= kExtension.size()) {
        return false;
    }
    return std::equal(kExtension.begin(), kExtension.end(), in_Name.end() - kExtension.size(),
                      [](char in_cWanted, char in_c) {
                          // Only the name is lowered, as the extension is already lower case; the
                          // cast matters because std::tolower is undefined for negative char
                          // values.
                          return in_cWanted == std::tolower(static_cast<unsigned char>(in_c));
                      });
}

Status CheckFolder(const plat::fs::File& in_Folder, const std::string& in_HostPath) {
    Result<std::vector<std::string>> names = in_Folder.ListNames();
    if (!names) {
        return names.GetStatus();
    }
    for (const std::string& name : *names) {
        const std::string path = in_HostPath + "/" + name;
        Result<plat::fs::EntryFacts> facts = in_Folder.FactsAt(name, false);
        if (!facts) {
            if (facts.Code() == ErrorCode::NotFound) {
                continue;  // gone meanwhile: it holds nothing
            }
            return facts.GetStatus();
        }
        if (facts->m_bFolder) {
            Result<plat::fs::File> folder = in_Folder.OpenFolderAt(name);
            if (!folder) {
                return folder.GetStatus();
            }
            // The parent folder stays open during the descent, since its remaining names are still
            // looked up through it.
            if (Status free = CheckFolder(*folder, path); !free) {
                return free;
            }
            continue;
        }
        if (!facts->m_bRegular || !IsDataFileName(name)) {
            continue;
        }
        Result<plat::fs::File> file =
            in_Folder.OpenAt(name, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
        if (!file) {
            return file.GetStatus();
        }
        if (Status free = DataFile::CheckNotHeld(*file, path); !free) {
            return free;
        }
    }
    return {};
}

}  // namespace

Status CheckTablesNotHeldBelow(const std::string& in_HostFolder) {
    Result<plat::fs::File> folder = plat::fs::File::OpenFolder(in_HostFolder);
    if (!folder) {
        const ErrorCode code = folder.Code();
        // Only absence counts as success; a folder that exists but cannot be opened may hold
        // tables, so its failure is returned.
        return code == ErrorCode::NotFound || code == ErrorCode::PathNotFound ? Status()
                                                                              : folder.GetStatus();
    }
    return CheckFolder(*folder, in_HostFolder);
}

}  // namespace plat::xbase
