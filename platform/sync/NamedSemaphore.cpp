#include "platform/sync/NamedSemaphore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/sync/LockFolder.h"

namespace plat::sync {

NamedSemaphore::NamedSemaphore(std::string_view in_Name) : m_Name(in_Name) {
    m_LockPath = LockFolder() / LockFileName(in_Name);
    m_lFd = open(m_LockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lFd < 0) {
        ThrowError(errno, "open");
    }
}

NamedSemaphore::~NamedSemaphore() {
    close(m_lFd);
}

void NamedSemaphore::ThrowError(int in_lErrno, const char* in_pWhat) const {
    throw std::system_error(in_lErrno, std::generic_category(),
                            std::string(in_pWhat) + " named semaphore \"" + m_Name + "\" (" +
                                m_LockPath.string() + ")");
}

void NamedSemaphore::Wait() {
    if (m_bHeld) {
        ThrowError(EDEADLK, "wait again on the held");
    }
    while (flock(m_lFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ThrowError(errno, "wait on");
        }
    }
    m_bHeld = true;
}

bool NamedSemaphore::TryWait() {
    if (m_bHeld) {
        return false;
    }
    while (flock(m_lFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        if (errno != EINTR) {
            ThrowError(errno, "try");
        }
    }
    m_bHeld = true;
    return true;
}

bool NamedSemaphore::TryWaitFor(std::chrono::milliseconds in_Timeout) {
    // flock() has no time-out: poll, with a pause short against the time-outs callers use.
    const auto deadline = std::chrono::steady_clock::now() + in_Timeout;
    for (;;) {
        if (TryWait()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_bHeld || now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            deadline - now, std::chrono::milliseconds(2)));
    }
}

void NamedSemaphore::Release() {
    if (!m_bHeld) {
        // Tell a free semaphore from one that another object holds.
        if (flock(m_lFd, LOCK_EX | LOCK_NB) == 0) {
            flock(m_lFd, LOCK_UN);
            ThrowError(EOVERFLOW, "release the free");
        }
        ThrowError(errno == EWOULDBLOCK ? EPERM : errno, "release another holder's");
    }
    if (flock(m_lFd, LOCK_UN) != 0) {
        ThrowError(errno, "release");
    }
    m_bHeld = false;
}

}  // namespace plat::sync
