#include "installer/KrgInstallLock.h"

#include <utility>

#include "foundation/KruText.h"
#include "platform/fs/PathMap.h"
#include "platform/sync/LockFolder.h"
#include "platform/sync/NamedSemaphore.h"

KrgInstallLock::KrgInstallLock(std::unique_ptr<plat::sync::NamedSemaphore> in_pSemaphore)
    : m_pSemaphore(std::move(in_pSemaphore)) {}

KrgInstallLock::KrgInstallLock(KrgInstallLock&&) noexcept = default;
KrgInstallLock& KrgInstallLock::operator=(KrgInstallLock&&) noexcept = default;
KrgInstallLock::~KrgInstallLock() = default;

plat::Result<KrgInstallLock> KrgInstallLock::Take(const wstring& in_ProductFolder) {
    const std::string windowsForm = NarrowText(in_ProductFolder);
    plat::Result<std::string> host = plat::fs::ResolvedHostPath(windowsForm);
    if (!host) {
        return host.GetStatus();
    }
    plat::Result<plat::sync::NamedSemaphore> semaphore =
        plat::sync::NamedSemaphore::Open(plat::sync::LockNameForPath("ShelfLoader-install", *host));
    if (!semaphore) {
        return semaphore.GetStatus();
    }
    auto pSemaphore = std::make_unique<plat::sync::NamedSemaphore>(std::move(semaphore).Value());
    if (!pSemaphore->TryWait()) {
        return plat::Status::Failure(plat::ErrorCode::InUse,
                                     "another install of the product in " +
                                         plat::fs::DisplayPath(windowsForm) + " is running");
    }
    return KrgInstallLock(std::move(pSemaphore));
}
