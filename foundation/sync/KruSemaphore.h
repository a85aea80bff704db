// KruSemaphore: a named semaphore of count one that serialises access to shared files
// across the threads and processes of the product.
//
// Every object that names the same semaphore, in this process or in another, shares its one
// count: whoever has waited on it successfully holds it until it releases it. The table
// engine keeps one on "KrdSemaphore" around each of its public operations; the book objects
// keep one on "BookAttributes" around the reading of a book's attributes.
//
// The semaphore is not owned by a thread, and a second Wait by its holder never passes: a
// caller that might wait twice keeps a flag of its own. Only the object that took the
// semaphore can give it back; one object serves one thread at a time.
//
// Failures of the system throw KruException with code 12 (KruExceptionCode::kSemaphoreFailed)
// and, as message, the system's error number in decimal digits. Where the count rules make a
// call impossible the number says why:
// - Release by an object that does not hold it: 75 (EOVERFLOW) when the semaphore is free,
//   its count being at its maximum of one already; 1 (EPERM) when another object holds it.
// - Wait without a time-out by the object that holds it already: 35 (EDEADLK), since only
//   the holder could ever give it back and the wait would never end.
// A holder that ends, by its destructor or by the end of its process (even a killed one),
// gives the semaphore back at once, so no one waits for ever on a holder that is gone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/WideString.h"
#include "platform/sync/NamedSemaphore.h"

class KruSemaphore {
public:
    // The semaphores of this process opened from now on live with the product in
    // in_ProductFolder (a path of the system: its lock files in that folder), so that every
    // program of the product, whatever its runtime folder or prefix, meets the same ones
    // (plat::sync::KeepLocksWith). A folder that cannot be mapped to the host changes nothing.
    static void KeepWithProduct(const wstring& in_ProductFolder);
    // Opens the semaphore "KrdSemaphore", creating it with a count of one when no one has it.
    KruSemaphore();
    // The same for the given name (8-bit text); names differing in case are different.
    explicit KruSemaphore(std::string_view in_Name);
    KruSemaphore(const KruSemaphore&) = delete;
    KruSemaphore& operator=(const KruSemaphore&) = delete;
    // Closes the semaphore; never throws.
    virtual ~KruSemaphore();

    // Waits until the semaphore can be taken or in_lMilliseconds have passed; a negative
    // time (the callers pass -1) waits without a time-out. true: the caller now holds it.
    // false: the time-out passed, or this object holds it already (with a time-out).
    // Taking a free semaphore and giving back a held one are inline (an atomic operation and
    // a store): the table engine does both around every operation.
    bool Wait(std::int32_t in_lMilliseconds) {
        if (in_lMilliseconds != 0 && m_Semaphore.TakeIfFree()) {
            return true;
        }
        return WaitSlowly(in_lMilliseconds);
    }
    // Gives the semaphore back; true (failures throw).
    bool Release() {
        if (m_Semaphore.IsHeld()) {
            m_Semaphore.Release().IgnoreError();  // cannot fail for the holder
            return true;
        }
        return ReleaseSlowly();
    }

    // For a message on a wait that timed out: the semaphore's lock file, and who holds it
    // ("process <id> (<name>)", empty when it is free).
    const std::filesystem::path& LockPath() const { return m_Semaphore.LockPath(); }
    std::string DescribeHolder() const { return m_Semaphore.DescribeHolder(); }

private:
    bool WaitSlowly(std::int32_t in_lMilliseconds);
    bool ReleaseSlowly();

    plat::sync::NamedSemaphore m_Semaphore;
};
