// A named semaphore of count one, shared by every object that names it, in this process or
// in another one.
//
// It is an exclusive flock() on a lock file per name (see LockFolder.h), held through the
// object's own open file description: two objects exclude each other whether they live in
// one thread, in two threads or in two processes. The lock belongs to the object, so:
// - only the object that took the semaphore can give it back;
// - closing the object, or the end of its process (even by SIGKILL), gives it back at once:
//   a holder that dies can never leave the semaphore taken for ever.
// One object is used by one thread at a time; give each thread its own object.
//
// Failures of the system throw std::system_error whose code is the system's error number and
// whose text names the semaphore and its lock file.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat::sync {

class NamedSemaphore {
public:
    // Opens (creating when needed) the lock file of in_Name; does not take the semaphore.
    explicit NamedSemaphore(std::string_view in_Name);
    // Closes the lock file; a semaphore still held is given back.
    ~NamedSemaphore();
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Blocks until this object holds the semaphore. Throws EDEADLK when it holds it already:
    // the count is one and only the holder can give it back, so that wait could never end.
    void Wait();
    // Takes the semaphore when it is free; false, without waiting, when anyone holds it
    // (this object included).
    bool TryWait();
    // Tries until the semaphore is taken or in_Timeout has passed; false on time-out.
    bool TryWaitFor(std::chrono::milliseconds in_Timeout);
    // Gives the semaphore back. When this object does not hold it, throws EOVERFLOW if the
    // semaphore is free (its count is at its maximum of one already), else EPERM (another
    // object holds it, and only the holder can give it back).
    void Release();

    bool IsHeld() const { return m_bHeld; }
    const std::string& Name() const { return m_Name; }
    const std::filesystem::path& LockPath() const { return m_LockPath; }

private:
    [[noreturn]] void ThrowError(int in_lErrno, const char* in_pWhat) const;

    std::string m_Name;
    std::filesystem::path m_LockPath;
    int m_lFd = -1;
    bool m_bHeld = false;
};

}  // namespace plat::sync
