/*
 * Guards a shared folder with a byte-range lock on a file beside it. Begin takes a shared lock,
 * and the object it returns keeps the open file and the trimmed folder path for as long as it
 * lives. The queries ask whether an exclusive lock would meet someone else's, and the removal
 * first turns its own shared lock into an exclusive one.
 */
#include "foundation/config/KruWorkFolderUse.h"

#include <utility>

#include "foundation/KruText.h"
#include "foundation/files/KruFolderTree.h"
#include "platform/fs/File.h"

namespace {

// The lock is one byte of the lock file: shared for a use, exclusive for the removal.
constexpr std::uint64_t kLockOffset = 0;
constexpr std::uint64_t kLockLength = 1;

wstring WithoutFinalBackslash(const wstring& in_Folder) {
    wstring folder = in_Folder;
    while (!folder.empty() && folder.back() == u'\\') {
        folder.pop_back();
    }
    return folder;
}

// Both spellings of a folder must meet at one lock file, or two programs would not see each other:
// "C:\Work\" and "C:\Work" both give "C:\Work.users".
std::string LockFilePath(const wstring& in_Folder) {
    return NarrowText(WithoutFinalBackslash(in_Folder)) + ".users";
}

}  // namespace

KruWorkFolderUse::KruWorkFolderUse(wstring in_Folder, std::unique_ptr<plat::fs::File> in_pLock)
    : m_Folder(std::move(in_Folder)), m_pLock(std::move(in_pLock)) {}

KruWorkFolderUse::~KruWorkFolderUse() = default;

std::unique_ptr<KruWorkFolderUse> KruWorkFolderUse::Begin(const wstring& in_Folder) {
    plat::Result<plat::fs::File> file = plat::fs::File::Open(
        LockFilePath(in_Folder), plat::fs::Access::ReadWrite, plat::fs::Disposition::OpenAlways);
    if (!file) {
        return nullptr;
    }
    auto pLock = std::make_unique<plat::fs::File>(std::move(file).Value());
    if (!pLock->LockRange(kLockOffset, kLockLength, plat::fs::RangeLock::Shared, true)) {
        return nullptr;
    }
    return std::unique_ptr<KruWorkFolderUse>(
        new KruWorkFolderUse(WithoutFinalBackslash(in_Folder), std::move(pLock)));
}

bool KruWorkFolderUse::IsUsedByOthers(const wstring& in_Folder) {
    plat::Result<plat::fs::File> file = plat::fs::File::Open(
        LockFilePath(in_Folder), plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        return false;
    }
    // The question is put for an exclusive lock because a shared one is compatible with other
    // shared locks and would not reveal them.
    plat::Result<bool> held =
        file->IsRangeLockedByOthers(kLockOffset, kLockLength, plat::fs::RangeLock::Exclusive);
    return held && *held;
}

bool KruWorkFolderUse::HasOtherUsers() const {
    // The lock file's own shared lock does not count: the question is about the others.
    plat::Result<bool> held =
        m_pLock->IsRangeLockedByOthers(kLockOffset, kLockLength, plat::fs::RangeLock::Exclusive);
    return held && *held;
}

bool KruWorkFolderUse::RemoveIfSoleUser() {
    // Does not wait: two closing programs could otherwise each wait for the other's shared lock.
    if (!m_pLock->LockRange(kLockOffset, kLockLength, plat::fs::RangeLock::Exclusive, false)) {
        return false;
    }
    wstring folder = m_Folder;
    const bool bRemoved = RemoveFolderTree(folder);
    // Back to a plain use: the object may go on living.
    m_pLock->LockRange(kLockOffset, kLockLength, plat::fs::RangeLock::Shared, false).IgnoreError();
    return bRemoved;
}
