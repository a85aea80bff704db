/*
 * Carries the slower paths of the named semaphore, which the header's inline calls reach when the
 * quick take or release does not apply. Platform failures are turned into exceptions here, while
 * an ordinary time-out comes back as false.
 */
#include "foundation/sync/KruSemaphore.h"

#include <chrono>
#include <string>
#include <utility>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "platform/fs/PathMap.h"
#include "platform/sync/LockFolder.h"
#include "platform/sync/NamedSemaphore.h"

namespace {

const char kDefaultName[] = "KrdSemaphore";

// The exception the system's callers expect for a failure of the platform semaphore: code 12
// with the system's error number in decimal digits.
[[noreturn]] void ThrowFailure(const plat::Status& in_Failure) {
    throw KruException(KruExceptionCode::kSemaphoreFailed,
                       WidenText(std::to_string(in_Failure.HostError())));
}

plat::sync::NamedSemaphore Opened(std::string_view in_Name) {
    plat::Result<plat::sync::NamedSemaphore> semaphore = plat::sync::NamedSemaphore::Open(in_Name);
    if (!semaphore) {
        ThrowFailure(semaphore.GetStatus());
    }
    return std::move(semaphore).Value();
}

}  // namespace

void KruSemaphore::KeepWithProduct(const wstring& in_ProductFolder) {
    if (plat::Result<std::string> host = plat::fs::ToHostPath(NarrowText(in_ProductFolder))) {
        plat::sync::KeepLocksWith(*host);
    }
}

KruSemaphore::KruSemaphore() : KruSemaphore(kDefaultName) {}

// Opening happens in the initialiser, so a failure throws before the object exists and no
// half-made semaphore is left.
KruSemaphore::KruSemaphore(std::string_view in_Name) : m_Semaphore(Opened(in_Name)) {}

KruSemaphore::~KruSemaphore() = default;

bool KruSemaphore::WaitSlowly(std::int32_t in_lMilliseconds) {
    if (in_lMilliseconds < 0) {
        if (plat::Status taken = m_Semaphore.Wait(); !taken) {
            ThrowFailure(taken);
        }
        return true;
    }
    // Wait skips its inline attempt for zero, so this is the only try such a call makes.
    if (in_lMilliseconds == 0) {
        return m_Semaphore.TryWait();
    }
    plat::Result<bool> bTaken = m_Semaphore.TryWaitFor(std::chrono::milliseconds(in_lMilliseconds));
    // Two answers are nested here: a failed result is a system error and throws, while a good
    // result holding false means the time ran out.
    if (!bTaken) {
        ThrowFailure(bTaken.GetStatus());
    }
    return *bTaken;
}

// Reached only when this object does not hold the semaphore.
bool KruSemaphore::ReleaseSlowly() {
    if (plat::Status released = m_Semaphore.Release(); !released) {
        ThrowFailure(released);
    }
    return true;
}
