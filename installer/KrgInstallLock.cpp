#include "installer/KrgInstallLock.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "foundation/KruText.h"
#include "platform/fs/PathMap.h"
#include "platform/sync/NamedSemaphore.h"

namespace {

// The semaphore's name: a fixed prefix and a 64-bit FNV-1a hash of the resolved host path, so
// that any path gives a name of one length that a lock file can carry.
std::string InstallLockName(const std::string& in_HostFolder) {
    std::uint64_t lHash = 0xcbf29ce484222325ull;
    for (const char c : in_HostFolder) {
        lHash = (lHash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(lHash));
    return std::string("ShelfLoader-install-") + hex;
}

}  // namespace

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
        plat::sync::NamedSemaphore::Open(InstallLockName(*host));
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
