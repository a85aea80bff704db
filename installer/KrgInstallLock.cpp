/*
 * Holds a product folder for one run by keeping a lock file in it open. Take makes the folder,
 * opens the file and moves it into the returned object, so the hold lasts as long as the object
 * that owns the file.
 */
#include "installer/KrgInstallLock.h"

#include <utility>

#include "foundation/KruText.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "platform/fs/File.h"
#include "platform/fs/PathMap.h"

KrgInstallLock::KrgInstallLock(std::unique_ptr<plat::fs::File> in_pFile)
    : m_pFile(std::move(in_pFile)) {}

// Defined here and not in the header, where plat::fs::File is only declared and unique_ptr could
// not delete it.
KrgInstallLock::KrgInstallLock(KrgInstallLock&&) noexcept = default;
KrgInstallLock& KrgInstallLock::operator=(KrgInstallLock&&) noexcept = default;
KrgInstallLock::~KrgInstallLock() = default;

plat::Result<KrgInstallLock> KrgInstallLock::Take(const wstring& in_ProductFolder) {
    plat::Status cause;
    if (!CreateFolderPath(in_ProductFolder, &cause)) {
        // A failure that left no cause must still come back as a failure, so a general one is
        // made.
        return cause.IsOk()
                   ? plat::Status::Failure(plat::ErrorCode::Io,
                                           "cannot make the product folder " +
                                               plat::fs::DisplayPath(NarrowText(in_ProductFolder)))
                   : cause;
    }
    wstring lockPath = in_ProductFolder;
    AppendBackslash(lockPath);
    lockPath += kLockFileName;
    // OpenAlways accepts a lock file left by an earlier run; the exclusive open decides, not
    // whether the file exists.
    plat::Result<plat::fs::File> file =
        plat::fs::File::Open(NarrowText(lockPath), plat::fs::Access::ReadWrite,
                             plat::fs::Disposition::OpenAlways, plat::fs::Share::Exclusive);
    if (!file) {
        if (file.Code() == plat::ErrorCode::InUse) {
            return plat::Status::Failure(plat::ErrorCode::InUse,
                                         "another install of the product in " +
                                             plat::fs::DisplayPath(NarrowText(in_ProductFolder)) +
                                             " is running");
        }
        return file.GetStatus();
    }
    return KrgInstallLock(std::make_unique<plat::fs::File>(std::move(file).Value()));
}
