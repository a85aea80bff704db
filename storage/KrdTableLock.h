// The table object's hold on the named semaphore for one public operation.
//
// Taken: the operation waits for the semaphore and sets the object's lock-held flag. Nested:
// the flag was set already (an operation called from inside another operation of the same
// object), so nothing is waited for. Not obtained: the wait returned without the semaphore;
// the operation answers its failure value at once.
//
// The semaphore is given back by the destructor on every way out of the operation that took
// it. A failing release throws KruException code 12 like every semaphore failure, except while
// an exception is unwinding (that one is the failure reported; a destructor run by the
// unwinding must not throw a second).
#pragma once

#include <exception>

#include "foundation/sync/KruSemaphore.h"

class KrdTableLockGuard {
public:
    KrdTableLockGuard(KruSemaphore& io_Semaphore, bool& io_bHeld)
        : m_Semaphore(io_Semaphore), m_bHeld(io_bHeld) {
        if (m_bHeld) {
            m_bObtained = true;
            return;
        }
        if (m_Semaphore.Wait(-1)) {
            m_bHeld = true;
            m_bTaken = true;
            m_bObtained = true;
        }
    }
    ~KrdTableLockGuard() noexcept(false) {
        if (!m_bTaken) {
            return;
        }
        m_bHeld = false;
        if (std::uncaught_exceptions() > 0) {
            try {
                m_Semaphore.Release();
            } catch (...) {
                // The exception already on its way out is the one the caller sees.
            }
            return;
        }
        m_Semaphore.Release();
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
