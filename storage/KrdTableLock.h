// The table object's hold on the named semaphore for one public operation.
//
// Taken: the operation waits for the semaphore and sets the object's lock-held flag. Nested:
// the flag was set already (an operation called from inside another operation of the same
// object), so nothing is waited for. Not obtained: the semaphore was not given within
// kWaitMilliseconds (its holder may be a process stopped in the middle of an operation, which
// would hold every program of the product still); the operation answers its failure value at
// once, and its message names the lock and its holder (KrdTableCodebase::Refused).
//
// The semaphore is given back by the destructor on every way out of the operation that took
// it. Giving back a semaphore this object holds cannot fail (the release is a store to the
// shared word, and a wake-up when someone waits), so the destructor throws nothing.
#pragma once

#include <chrono>
#include <cstdint>

#include "foundation/sync/KruSemaphore.h"
#include "platform/xbase/FileHandle.h"

class KrdTableLockGuard {
public:
    // As long as a lock of a table's file is waited for.
    static constexpr std::int32_t kWaitMilliseconds = static_cast<std::int32_t>(
        std::chrono::milliseconds(plat::xbase::FileHandle::kLockWait).count());

    KrdTableLockGuard(KruSemaphore& io_Semaphore, bool& io_bHeld)
        : m_Semaphore(io_Semaphore), m_bHeld(io_bHeld) {
        if (m_bHeld) {
            m_bObtained = true;
            return;
        }
        if (m_Semaphore.Wait(kWaitMilliseconds)) {
            m_bHeld = true;
            m_bTaken = true;
            m_bObtained = true;
        }
    }
    ~KrdTableLockGuard() {
        if (!m_bTaken) {
            return;
        }
        m_bHeld = false;
        try {
            m_Semaphore.Release();
        } catch (...) {
            // The object holds the semaphore: giving it back makes no system call that can
            // fail (platform/sync), so nothing is lost here.
        }
    }
    KrdTableLockGuard(const KrdTableLockGuard&) = delete;
    KrdTableLockGuard& operator=(const KrdTableLockGuard&) = delete;

    explicit operator bool() const { return m_bObtained; }
    // True when this guard took the semaphore (the operation is the outermost one).
    bool IsOutermost() const { return m_bTaken; }

private:
    KruSemaphore& m_Semaphore;
    bool& m_bHeld;
    bool m_bObtained = false;
    bool m_bTaken = false;
};
