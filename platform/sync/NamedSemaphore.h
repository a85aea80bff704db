// A named semaphore of count one, shared by every object that names it, in this process or
// in another one.
//
// Its count lives in a shared mapping of a lock file per name (see LockFolder.h): one word
// that is 0 while the semaphore is free and holds the holder's process id while it is taken.
// Taking a free semaphore is one atomic operation and giving back one that no one waits for
// one store, with no system call; a waiter sleeps on the word (a futex) and is woken by
// the release. The semaphore belongs to the object that took it, whichever thread uses it:
// - two objects exclude each other whether they live in one thread, in two threads or in two
//   processes;
// - only the object that took the semaphore can give it back;
// - closing the object gives it back, and so does the end of its process (even by SIGKILL):
//   a waiter that finds the holder's process gone takes the semaphore over, so a holder that
//   dies can never leave it taken for ever. A process id that the system gave again to a new
//   process is told apart by the process's start time.
// One object is used by one thread at a time (give each thread its own object) and only in
// the process that made it. Processes that
// share a semaphore must see one another's process ids (one process-id namespace).
//
// Failures answer a plat::Status (platform/Status.h) whose message names the semaphore and its
// lock file and whose host error is the system's error number (also for the calls the count
// rules make impossible, below).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::sync {

class NamedSemaphore {
public:
    // Opens (creating when needed) the lock file of in_Name and maps its count; does not take
    // the semaphore. The process maps each lock file once and keeps recently used mappings:
    // when the name's lock file (looked at under its name, as a plain file) is one this process
    // has mapped, the object shares that mapping without opening the file, so that opening
    // one object per table costs one look at a name. A lock file replaced under its name (or a
    // folder put in its place) is never taken for the old one.
    static Result<NamedSemaphore> Open(std::string_view in_Name);
    // The same with the lock file in in_Folder (which must exist) instead of the lock folder:
    // for a semaphore that belongs with a folder of its own (the prefix's drive map), whatever
    // the environment of the process.
    static Result<NamedSemaphore> OpenIn(const std::filesystem::path& in_Folder,
                                         std::string_view in_Name);
    // Gives back a semaphore still held and lets go of the mapping.
    ~NamedSemaphore();
    NamedSemaphore(NamedSemaphore&& io_Other) noexcept;
    NamedSemaphore& operator=(NamedSemaphore&&) = delete;
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Blocks until this object holds the semaphore. Fails with host error EDEADLK when it holds
    // it already: the count is one and only the holder can give it back, so that wait could
    // never end.
    Status Wait() {
        if (TakeIfFree()) {
            return {};
        }
        return WaitSlowly();
    }
    // Takes the semaphore when it is free; false, without waiting, when anyone holds it
    // (this object included).
    bool TryWait();
    // The same without looking whether a holder's process has ended (which reads the system's
    // process table): a free semaphore is taken with one atomic operation, no system call.
    // Callers that will wait anyway try this first.
    bool TakeIfFree() {
        std::uint32_t lSeen = 0;
        if (m_bHeld ||
            !m_pShared->m_Word.compare_exchange_strong(lSeen, m_lPid, std::memory_order_acquire)) {
            return false;
        }
        Taken();
        return true;
    }
    // Tries until the semaphore is taken or in_Timeout has passed; false on time-out.
    Result<bool> TryWaitFor(std::chrono::milliseconds in_Timeout);
    // Gives the semaphore back. When this object does not hold it, fails with host error
    // EOVERFLOW if the semaphore is free (its count is at its maximum of one already), else
    // EPERM (another object holds it, and only the holder can give it back).
    Status Release() {
        if (!m_bHeld) {
            return RefuseRelease();
        }
        GiveBack();
        return {};
    }

    bool IsHeld() const { return m_bHeld; }
    // Who holds the semaphore now, for a message: "process <id> (<its name>)", or "process
    // <id>" when its name cannot be read; empty when the semaphore is free.
    std::string DescribeHolder() const;
    const std::string& Name() const { return m_Name; }
    const std::filesystem::path& LockPath() const { return m_LockPath; }

private:
    // The count of a semaphore, at the start of its lock file, mapped shared by every process
    // that uses it. A new lock file is all zeros: a free semaphore.
    struct Shared {
        // 0 while free; else the holder's process id, with kWaiters set once someone sleeps.
        std::atomic<std::uint32_t> m_Word;
        // The start time of the process m_NotedPid, written by each holder after taking the
        // word, so that a waiter can tell a dead holder from a new process given the same id.
        std::atomic<std::uint32_t> m_NotedPid;
        std::atomic<std::uint64_t> m_NotedStart;
    };
    static constexpr std::uint32_t kWaiters = 0x80000000u;

    // Taking a free semaphore and giving it back are inline, so that the common case of a
    // call costs one atomic operation on the mapped word and no function call.
    // Notes this object as the holder once the word is taken. The holder's start time is
    // written only when it changes: the next holder is most often this process again.
    void Taken() {
        if (m_pShared->m_NotedPid.load(std::memory_order_relaxed) != m_lPid ||
            m_pShared->m_NotedStart.load(std::memory_order_relaxed) != m_lStart) {
            NoteHolder();
        }
        m_bHeld = true;
    }
    // Frees the word and wakes a waiter when one sleeps. With no waiter marked, a plain store
    // frees it (an atomic exchange would cost as much again as the take). A waiter that marks
    // the word in the instant between the look and the store finds the word changed when it
    // goes to sleep (the futex compares), unless the holder was stopped between those two
    // instructions: it then sleeps through the release until its pause ends (1 to 50 ms) and
    // finds the word free. Nothing is lost but that wait.
    void GiveBack() {
        m_bHeld = false;
        if ((m_pShared->m_Word.load(std::memory_order_relaxed) & kWaiters) == 0) {
            m_pShared->m_Word.store(0, std::memory_order_release);
            return;
        }
        GiveBackToWaiters();
    }
    NamedSemaphore() = default;
    // Open's work, with the lock file in in_Folder (made first with in_bLockFolder: the lock
    // folder of the environment).
    static Result<NamedSemaphore> Open(std::string_view in_Name,
                                       const std::filesystem::path& in_Folder, bool in_bLockFolder);
    // Shares this process's mapping of the file at m_LockPath when it has one; false when the
    // file must be opened.
    bool ShareMapping();
    Status WaitSlowly();
    void NoteHolder();
    void GiveBackToWaiters();
    Status RefuseRelease() const;

    Status Failure(int in_lErrno, const char* in_pWhat) const;
    // Waits until the semaphore is taken, or until in_Deadline when it has one; false on
    // time-out.
    Result<bool> WaitUntil(const std::chrono::steady_clock::time_point* in_pDeadline);
    // Takes a semaphore whose holder's process has ended; false when the holder lives or the
    // word changed from in_lSeen meanwhile.
    bool TakeOverFromDeadHolder(std::uint32_t in_lSeen);

    std::string m_Name;
    std::filesystem::path m_LockPath;
    Shared* m_pShared = nullptr;  // in this process's one mapping of the lock file
    std::uint64_t m_lDevice = 0;  // the lock file's identity, the key of that mapping
    std::uint64_t m_lInode = 0;
    std::uint32_t m_lPid = 0;    // the process that made the object
    std::uint64_t m_lStart = 0;  // and its start time
    bool m_bHeld = false;
};

}  // namespace plat::sync
