#include "platform/fs/PrivateFolder.h"

#include <cerrno>

#include "platform/HostFailure.h"
#include "platform/fs/File.h"
#include "platform/fs/HostPath.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

constexpr std::uint32_t kPrivateMode = 0700;

// Checks the folder through a descriptor opened without following a link, so the entry that
// is checked is the entry that is changed.
Status CheckOwnedFolder(const std::string& in_HostPath) {
    Result<File> parent = File::OpenFolder(HostParent(in_HostPath));
    if (!parent) {
        return parent.GetStatus();
    }
    const std::string name = HostBaseName(in_HostPath);
    Result<File> folder = parent->OpenFolderAt(name);
    if (!folder) {
        Result<EntryFacts> facts = parent->FactsAt(name, false);
        if (facts && facts->m_bLink) {
            return Status::Failure(
                ErrorCode::AccessDenied,
                "the work folder " + in_HostPath + " is a symbolic link; it is not used");
        }
        if (facts && !facts->m_bFolder) {
            return Status::Failure(ErrorCode::NotFolder,
                                   "the work folder " + in_HostPath + " is not a folder");
        }
        return Status::Failure(
            folder.Code(), "cannot open the work folder " + in_HostPath + ": " + folder.Message(),
            folder.GetStatus().HostError());
    }
    Result<EntryFacts> facts = folder->Facts();
    if (!facts) {
        return facts.GetStatus();
    }
    if (!facts->m_bOwnedByUs) {
        return Status::Failure(
            ErrorCode::AccessDenied,
            "the work folder " + in_HostPath + " belongs to another user; it is not used");
    }
    if ((facts->m_lMode & 077) != 0) {
        if (Status made = folder->SetMode(kPrivateMode); !made) {
            return made;
        }
    }
    return {};
}

}  // namespace

Status MakePrivateFolder(std::string_view in_Path) {
    Result<HostEntry> entry = ResolveHostEntry(in_Path, Expect::Existing);
    if (!entry) {
        return entry.GetStatus();
    }
    if (!entry->m_bExists && mkdir(entry->m_Path.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
        return HostFailure(errno, "cannot create the work folder", entry->m_Path);
    }
    return CheckOwnedFolder(entry->m_Path);
}

}  // namespace plat::fs
