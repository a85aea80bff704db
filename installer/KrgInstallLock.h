// KrgInstallLock: one run of the installer on a product folder at a time.
//
// Two runs on one product would each rebuild or carry out the product's swap table and write
// the library beside the other, and the second's disk prompts would re-point the drive under
// the first. So every run takes the product's lock at start-up and keeps it to its end; a
// second run that finds it taken is refused at once (it does not wait: a person who started it
// twice is told, and a script sees the refusal status).
//
// The lock lives with the product: a lock file in the product folder ("ShelfLoader.lock"),
// held open exclusively (the file layer's sharing lock, platform/fs/File.h) for the run. So
// every installer of that product meets it, whatever its user, its runtime folder or its
// prefix, and whether it names the folder through a drive letter, a link or its host path. A
// product folder that is not there yet is made first. A run that ends in any way, killed
// included, gives the lock back with its process.
#pragma once

#include <memory>

#include "foundation/WideString.h"
#include "platform/Status.h"

namespace plat::fs {
class File;
}

class KrgInstallLock {
public:
    // The name of the lock file in the product folder.
    static constexpr const char16_t* kLockFileName = u"ShelfLoader.lock";

    KrgInstallLock(KrgInstallLock&&) noexcept;
    KrgInstallLock& operator=(KrgInstallLock&&) noexcept;
    ~KrgInstallLock();

    // Takes the lock of the product folder (a path of the system) without waiting. InUse, with
    // a message that names the folder and says that another install of it is running, when
    // another run holds it; the failure to make the folder or to open the lock file (naming
    // it, with the host's cause) otherwise.
    static plat::Result<KrgInstallLock> Take(const wstring& in_ProductFolder);

private:
    explicit KrgInstallLock(std::unique_ptr<plat::fs::File> in_pFile);

    std::unique_ptr<plat::fs::File> m_pFile;
};
