#include "platform/sync/NamedSemaphore.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/HostFailure.h"
#include "platform/fs/File.h"
#include "platform/sync/LockFolder.h"

namespace plat::sync {

namespace {

constexpr std::uint32_t kHolderMask = ~0x80000000u;
constexpr std::size_t kMappedSize = 4096;
// A waiter looks whether the holder's process still lives after this long asleep, then after
// twice as long each time, up to the longest pause.
constexpr std::chrono::milliseconds kFirstPause(1);
constexpr std::chrono::milliseconds kLongestPause(50);

static_assert(std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<std::uint64_t>::is_always_lock_free,
              "the count is shared between processes: its atomics must be lock-free");

std::uint32_t* WordAddress(std::atomic<std::uint32_t>& io_Word) {
    return reinterpret_cast<std::uint32_t*>(&io_Word);
}

// Sleeps while the word still holds in_lExpected, at most in_Pause; a wake-up, a changed word,
// a signal and the time-out all return. Other failures are the system's error number.
int FutexWait(std::atomic<std::uint32_t>& io_Word, std::uint32_t in_lExpected,
              std::chrono::nanoseconds in_Pause) {
    timespec pause{static_cast<time_t>(in_Pause.count() / 1000000000),
                   static_cast<long>(in_Pause.count() % 1000000000)};
    if (syscall(SYS_futex, WordAddress(io_Word), FUTEX_WAIT, in_lExpected, &pause, nullptr, 0) ==
        0) {
        return 0;
    }
    return errno == EAGAIN || errno == EINTR || errno == ETIMEDOUT ? 0 : errno;
}

void FutexWakeOne(std::atomic<std::uint32_t>& io_Word) {
    syscall(SYS_futex, WordAddress(io_Word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

// The state letter and start time (field 22, in clock ticks since boot) of a process, from
// /proc; false when the system has no such process.
bool ReadProcessStat(std::uint32_t in_lPid, char& io_cState, std::uint64_t& io_lStart) {
    std::ifstream stat("/proc/" + std::to_string(in_lPid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // The command name in parentheses may hold anything; the fields follow its last ')'.
    std::size_t lAfter = line.rfind(')');
    if (lAfter == std::string::npos) {
        return false;
    }
    std::istringstream fields(line.substr(lAfter + 1));
    std::string field;
    fields >> io_cState;
    for (int lField = 4; lField <= 21 && fields >> field; ++lField) {
    }
    io_lStart = 0;
    fields >> io_lStart;
    return true;
}

// This process's id, asked of the host once per process: every semaphore object that is
// opened needs it, and tables open one each. A child made by fork() asks anew (the handler
// clears the id kept).
std::atomic<std::uint32_t> g_lOwnPid{0};

std::uint32_t OwnPid() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork(nullptr, nullptr, [] { g_lOwnPid.store(0, std::memory_order_relaxed); });
    });
    std::uint32_t lPid = g_lOwnPid.load(std::memory_order_relaxed);
    if (lPid == 0) {
        lPid = static_cast<std::uint32_t>(::getpid());
        g_lOwnPid.store(lPid, std::memory_order_relaxed);
    }
    return lPid;
}

// The start time of this process (whose id is in_lPid). It never changes while the process
// lives, so /proc is read once per process id: every semaphore object that is opened needs it,
// and tables open one each. A forked child has another id and reads its own.
std::uint64_t OwnStartTime(std::uint32_t in_lPid) {
    static std::atomic<std::uint32_t> s_lPid{0};
    static std::atomic<std::uint64_t> s_lStart{0};
    if (s_lPid.load(std::memory_order_acquire) == in_lPid) {
        return s_lStart.load(std::memory_order_relaxed);
    }
    char cState = 0;
    std::uint64_t lStart = 0;
    if (!ReadProcessStat(in_lPid, cState, lStart) || lStart == 0) {
        return 0;
    }
    s_lStart.store(lStart, std::memory_order_relaxed);
    s_lPid.store(in_lPid, std::memory_order_release);
    return lStart;
}

// True when the process that holds (or held) the semaphore has ended: there is no such
// process, it is a zombie, or its id now names a process started at another time.
bool HolderIsGone(std::uint32_t in_lPid, std::uint32_t in_lNotedPid, std::uint64_t in_lNotedStart) {
    char cState = 0;
    std::uint64_t lStart = 0;
    if (!ReadProcessStat(in_lPid, cState, lStart)) {
        return kill(static_cast<pid_t>(in_lPid), 0) != 0 && errno == ESRCH;
    }
    if (cState == 'Z' || cState == 'X') {
        return true;
    }
    return in_lNotedPid == in_lPid && in_lNotedStart != 0 && lStart != in_lNotedStart;
}

// The mappings of this process, one per lock file, shared by every object on that file, so
// that all of them work on the same addresses. A mapping whose last object closed stays for the
// next object of that name (tables open one object each, one table after the other): up to
// kUnusedKept of them, the one unused longest ago being let go first. A kept mapping holds its
// file's inode, so no other file can take its device and inode number meanwhile: an object
// that finds its lock file's device and inode here has found that very file.
constexpr std::size_t kUnusedKept = 16;
struct Mapping {
    void* m_pAddress = nullptr;
    std::size_t m_lUsers = 0;
    std::uint64_t m_lUnusedSince = 0;  // the g_lCloses count when its last user closed
};
std::mutex g_MappingsMutex;
std::map<std::pair<std::uint64_t, std::uint64_t>, Mapping> g_Mappings;
std::size_t g_lUnused = 0;    // mappings with no user
std::uint64_t g_lCloses = 0;  // last users closed so far, the age of an unused mapping

// Takes a user of a mapping (under g_MappingsMutex).
void UseMapping(Mapping& io_Mapping) {
    if (io_Mapping.m_lUsers++ == 0 && io_Mapping.m_pAddress != nullptr &&
        io_Mapping.m_lUnusedSince != 0) {
        --g_lUnused;
    }
    io_Mapping.m_lUnusedSince = 0;
}

// Lets go of the unused mapping unused longest ago (under g_MappingsMutex).
void UnmapOldestUnused() {
    auto oldest = g_Mappings.end();
    for (auto entry = g_Mappings.begin(); entry != g_Mappings.end(); ++entry) {
        if (entry->second.m_lUsers == 0 && entry->second.m_lUnusedSince != 0 &&
            (oldest == g_Mappings.end() ||
             entry->second.m_lUnusedSince < oldest->second.m_lUnusedSince)) {
            oldest = entry;
        }
    }
    if (oldest != g_Mappings.end()) {
        munmap(oldest->second.m_pAddress, kMappedSize);
        g_Mappings.erase(oldest);
        --g_lUnused;
    }
}

}  // namespace

Result<NamedSemaphore> NamedSemaphore::Open(std::string_view in_Name) {
    Result<std::filesystem::path> folderPath = ChosenLockFolder();
    if (!folderPath) {
        return folderPath.GetStatus();
    }
    return Open(in_Name, *folderPath, true);
}

Result<NamedSemaphore> NamedSemaphore::OpenIn(const std::filesystem::path& in_Folder,
                                              std::string_view in_Name) {
    return Open(in_Name, in_Folder, false);
}

Result<NamedSemaphore> NamedSemaphore::Open(std::string_view in_Name,
                                            const std::filesystem::path& in_Folder,
                                            bool in_bLockFolder) {
    NamedSemaphore semaphore;
    semaphore.m_Name = in_Name;
    semaphore.m_lPid = OwnPid();
    semaphore.m_lStart = OwnStartTime(semaphore.m_lPid);
    Result<std::string> fileName = LockFileName(in_Name);
    if (!fileName) {
        return fileName.GetStatus();
    }
    semaphore.m_LockPath = in_Folder / *fileName;
    if (semaphore.ShareMapping()) {
        return semaphore;
    }
    if (in_bLockFolder) {
        if (Result<std::filesystem::path> made = LockFolder(); !made) {
            return made.GetStatus();
        }
    }
    // The lock file is opened below its folder, never through a link of its name.
    Result<fs::File> folder = fs::File::OpenFolder(in_Folder.string());
    if (!folder) {
        return folder.GetStatus();
    }
    Result<fs::File> file =
        folder->OpenAt(*fileName, fs::Access::ReadWrite, fs::Disposition::OpenAlways);
    if (!file) {
        return Status::Failure(
            file.Code(), "open named semaphore \"" + semaphore.m_Name + "\": " + file.Message(),
            file.GetStatus().HostError());
    }
    Result<fs::EntryFacts> facts = file->Facts();
    if (!facts) {
        return facts.GetStatus();
    }
    if (facts->m_Size < kMappedSize) {
        // A new lock file: only its user may use it, and its count starts free (all zeros).
        Status made = file->SetMode(0600);
        if (made) {
            made = file->SetSize(kMappedSize);
        }
        if (!made) {
            return made;
        }
    }
    std::lock_guard<std::mutex> lock(g_MappingsMutex);
    semaphore.m_lDevice = facts->m_lDevice;
    semaphore.m_lInode = facts->m_lInode;
    Mapping& mapping = g_Mappings[{semaphore.m_lDevice, semaphore.m_lInode}];
    if (mapping.m_pAddress == nullptr) {
        void* pAddress =
            mmap(nullptr, kMappedSize, PROT_READ | PROT_WRITE, MAP_SHARED, file->NativeHandle(), 0);
        if (pAddress == MAP_FAILED) {
            int lError = errno;
            g_Mappings.erase({semaphore.m_lDevice, semaphore.m_lInode});
            return semaphore.Failure(lError, "map");
        }
        mapping.m_pAddress = pAddress;
    }
    // The mapping stays valid once the file is closed.
    UseMapping(mapping);
    semaphore.m_pShared = static_cast<Shared*>(mapping.m_pAddress);
    return semaphore;
}

bool NamedSemaphore::ShareMapping() {
    // A regular file of full size under the name (not a link, not a folder put in its place)
    // that this process has mapped already: one look at the name instead of opening the file.
    struct stat info {};
    if (lstat(m_LockPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) < kMappedSize) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_MappingsMutex);
    auto found = g_Mappings.find(
        {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    if (found == g_Mappings.end() || found->second.m_pAddress == nullptr) {
        return false;
    }
    m_lDevice = found->first.first;
    m_lInode = found->first.second;
    UseMapping(found->second);
    m_pShared = static_cast<Shared*>(found->second.m_pAddress);
    return true;
}

NamedSemaphore::NamedSemaphore(NamedSemaphore&& io_Other) noexcept
    : m_Name(std::move(io_Other.m_Name)),
      m_LockPath(std::move(io_Other.m_LockPath)),
      m_pShared(std::exchange(io_Other.m_pShared, nullptr)),
      m_lDevice(io_Other.m_lDevice),
      m_lInode(io_Other.m_lInode),
      m_lPid(io_Other.m_lPid),
      m_lStart(io_Other.m_lStart),
      m_bHeld(std::exchange(io_Other.m_bHeld, false)) {}

NamedSemaphore::~NamedSemaphore() {
    if (m_pShared == nullptr) {
        return;  // moved from
    }
    if (m_bHeld) {
        GiveBack();
    }
    std::lock_guard<std::mutex> lock(g_MappingsMutex);
    auto found = g_Mappings.find({m_lDevice, m_lInode});
    if (found == g_Mappings.end() || --found->second.m_lUsers != 0) {
        return;
    }
    if (g_lUnused == kUnusedKept) {
        UnmapOldestUnused();
    }
    found->second.m_lUnusedSince = ++g_lCloses;
    ++g_lUnused;
}

Status NamedSemaphore::Failure(int in_lErrno, const char* in_pWhat) const {
    return Status::Failure(CodeForErrno(in_lErrno),
                           std::string(in_pWhat) + " named semaphore \"" + m_Name + "\" (" +
                               m_LockPath.string() + "): " + std::strerror(in_lErrno),
                           in_lErrno);
}

void NamedSemaphore::NoteHolder() {
    m_pShared->m_NotedStart.store(m_lStart, std::memory_order_relaxed);
    m_pShared->m_NotedPid.store(m_lPid, std::memory_order_release);
}

bool NamedSemaphore::TakeOverFromDeadHolder(std::uint32_t in_lSeen) {
    std::uint32_t lHolder = in_lSeen & kHolderMask;
    if (lHolder == 0 || lHolder == m_lPid) {
        return false;  // free, or held in this very process, which lives
    }
    std::uint32_t lNotedPid = m_pShared->m_NotedPid.load(std::memory_order_acquire);
    std::uint64_t lNotedStart = m_pShared->m_NotedStart.load(std::memory_order_relaxed);
    if (!HolderIsGone(lHolder, lNotedPid, lNotedStart)) {
        return false;
    }
    // Others may sleep on the word: keep the mark, so that the release wakes them.
    if (!m_pShared->m_Word.compare_exchange_strong(in_lSeen, m_lPid | kWaiters,
                                                   std::memory_order_acquire)) {
        return false;
    }
    Taken();
    return true;
}

Result<bool> NamedSemaphore::WaitUntil(const std::chrono::steady_clock::time_point* in_pDeadline) {
    std::atomic<std::uint32_t>& word = m_pShared->m_Word;
    std::uint32_t lSeen = 0;
    if (word.compare_exchange_strong(lSeen, m_lPid, std::memory_order_acquire)) {
        Taken();
        return true;
    }
    std::chrono::milliseconds pause = kFirstPause;
    for (;;) {
        lSeen = word.load(std::memory_order_relaxed);
        if (lSeen == 0) {
            // Taken after a wait: others may still sleep, so the release must wake one.
            if (word.compare_exchange_weak(lSeen, m_lPid | kWaiters, std::memory_order_acquire)) {
                Taken();
                return true;
            }
            continue;
        }
        if ((lSeen & kWaiters) == 0) {
            if (!word.compare_exchange_weak(lSeen, lSeen | kWaiters, std::memory_order_relaxed)) {
                continue;
            }
            lSeen |= kWaiters;
        }
        std::chrono::nanoseconds sleep = pause;
        if (in_pDeadline != nullptr) {
            auto now = std::chrono::steady_clock::now();
            if (now >= *in_pDeadline) {
                return false;
            }
            sleep = std::min<std::chrono::nanoseconds>(sleep, *in_pDeadline - now);
        }
        auto before = std::chrono::steady_clock::now();
        if (int lError = FutexWait(word, lSeen, sleep); lError != 0) {
            return Failure(lError, "wait on");
        }
        if (std::chrono::steady_clock::now() - before >= sleep) {
            // Slept the whole pause: is the holder still there?
            if (TakeOverFromDeadHolder(word.load(std::memory_order_relaxed))) {
                return true;
            }
            pause = std::min(pause * 2, kLongestPause);
        }
    }
}

Status NamedSemaphore::WaitSlowly() {
    if (m_bHeld) {
        return Failure(EDEADLK, "wait again on the held");
    }
    Result<bool> taken = WaitUntil(nullptr);
    return taken ? Status() : taken.GetStatus();
}

bool NamedSemaphore::TryWait() {
    if (m_bHeld) {
        return false;
    }
    std::uint32_t lSeen = 0;
    if (m_pShared->m_Word.compare_exchange_strong(lSeen, m_lPid, std::memory_order_acquire)) {
        Taken();
        return true;
    }
    return TakeOverFromDeadHolder(lSeen);
}

Result<bool> NamedSemaphore::TryWaitFor(std::chrono::milliseconds in_Timeout) {
    if (m_bHeld) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + in_Timeout;
    return WaitUntil(&deadline);
}

void NamedSemaphore::GiveBackToWaiters() {
    if (m_pShared->m_Word.exchange(0, std::memory_order_release) & kWaiters) {
        FutexWakeOne(m_pShared->m_Word);
    }
}

std::string NamedSemaphore::DescribeHolder() const {
    const std::uint32_t lHolder = m_pShared->m_Word.load(std::memory_order_relaxed) & kHolderMask;
    if (lHolder == 0) {
        return {};
    }
    std::string described = "process " + std::to_string(lHolder);
    std::ifstream command("/proc/" + std::to_string(lHolder) + "/comm");
    if (std::string name; std::getline(command, name) && !name.empty()) {
        described += " (" + name + ")";
    }
    return described;
}

Status NamedSemaphore::RefuseRelease() const {
    // Tell a free semaphore from one that another object holds.
    if (m_pShared->m_Word.load(std::memory_order_relaxed) == 0) {
        return Failure(EOVERFLOW, "release the free");
    }
    return Failure(EPERM, "release another holder's");
}

}  // namespace plat::sync
