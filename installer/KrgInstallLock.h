// KrgInstallLock: one run of the installer on a product folder at a time.
//
// Two runs on one product would each rebuild or carry out the product's swap table and write
// the library beside the other, and the second's disk prompts would re-point the drive under
// the first. So every run takes the product's lock at start-up and keeps it to its end; a
// second run that finds it taken is refused at once (it does not wait: a person who started it
// twice is told, and a script sees the refusal status).
//
// The lock is a named semaphore (platform/sync/NamedSemaphore.h) whose name is made from the
// product folder's host path with its links resolved, so that the folder named through a
// drive letter and through its host path is one product. A run that ends in any way, killed
// included, gives the lock back with its process.
#pragma once

#include <memory>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"

namespace plat::sync {
class NamedSemaphore;
}

class KrgInstallLock {
public:
    KrgInstallLock(KrgInstallLock&&) noexcept;
    KrgInstallLock& operator=(KrgInstallLock&&) noexcept;
    ~KrgInstallLock();

    // Takes the lock of the product folder (a path of the system) without waiting. InUse, with
    // a message that names the folder and says that another install of it is running, when
    // another run holds it; the semaphore's own failure when it cannot be opened.
    static plat::Result<KrgInstallLock> Take(const wstring& in_ProductFolder);

private:
    explicit KrgInstallLock(std::unique_ptr<plat::sync::NamedSemaphore> in_pSemaphore);

    std::unique_ptr<plat::sync::NamedSemaphore> m_pSemaphore;
};
