#include "platform/xbase/SharedMapping.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/fs/File.h"

namespace plat::xbase {

namespace {

// File systems whose files another machine may change: their pages in a mapping need not
// follow those writes, so reads go to the file. A file on a block device (a device number
// with a major number) lies on a disk of this machine: network file systems have no device
// of their own, so only files without one are asked about.
bool IsNetworkFileSystem(int in_lFd, const plat::fs::EntryFacts* in_pOpened) {
    if (in_pOpened != nullptr && major(static_cast<dev_t>(in_pOpened->m_lDevice)) != 0) {
        return false;
    }
    struct statfs info {};
    if (::fstatfs(in_lFd, &info) != 0) {
        return true;  // unknown: take the safe road
    }
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0x6969:      // NFS
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x517B:      // SMB
        case 0x65735546:  // FUSE
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x47504653:  // GPFS
        case 0x0BD00BD0:  // Lustre
            return true;
        default:
            return false;
    }
}

// The guard of the read under way on this thread: a fault inside it jumps back to it.
thread_local sigjmp_buf* t_pGuard = nullptr;
struct sigaction g_Previous {};

void OnBusError(int in_lSignal, siginfo_t* in_pInfo, void* in_pContext) {
    if (sigjmp_buf* pGuard = t_pGuard) {
        t_pGuard = nullptr;
        siglongjmp(*pGuard, 1);
    }
    // Not a read of ours: whatever was there before handles it.
    if ((g_Previous.sa_flags & SA_SIGINFO) != 0 && g_Previous.sa_sigaction != nullptr) {
        g_Previous.sa_sigaction(in_lSignal, in_pInfo, in_pContext);
    } else if (g_Previous.sa_handler != SIG_IGN && g_Previous.sa_handler != SIG_DFL &&
               g_Previous.sa_handler != nullptr) {
        g_Previous.sa_handler(in_lSignal);
    } else {
        ::signal(in_lSignal, SIG_DFL);  // the fault repeats on return and ends the process
    }
}

void InstallGuard() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        sigemptyset(&action.sa_mask);
        // No deferral: the jump leaves the handler with the signal unblocked, so the guard
        // needs no signal mask of its own (and no system call per read).
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        ::sigaction(SIGBUS, &action, &g_Previous);
    });
}

// Runs in_Access, which touches the mapping, under this thread's fault guard: true when it
// ran to its end, false when it touched bytes the file does not hold (the fault jumped back
// here). The guard is set before in_Access touches the mapping and cleared after, as the
// signal handler on this thread sees it.
template <typename Access>
bool UnderFaultGuard(const Access& in_Access) {
    sigjmp_buf guard;
    if (sigsetjmp(guard, 0) != 0) {
        return false;  // the file does not hold these bytes
    }
    t_pGuard = &guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    in_Access();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_pGuard = nullptr;
    return true;
}

bool GuardedCopy(std::uint8_t* io_pTo, const std::uint8_t* in_pFrom, std::size_t in_lSize) {
    return UnderFaultGuard([&] { std::memcpy(io_pTo, in_pFrom, in_lSize); });
}

bool GuardedCopyInOrder(std::uint8_t* io_pFirst, const std::uint8_t* in_pFirst,
                        std::size_t in_lFirst, std::uint8_t* io_pSecond,
                        const std::uint8_t* in_pSecond, std::size_t in_lSecond) {
    return UnderFaultGuard([&] {
        std::memcpy(io_pFirst, in_pFirst, in_lFirst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        std::memcpy(io_pSecond, in_pSecond, in_lSecond);
    });
}

}  // namespace

SharedMapping::SharedMapping(SharedMapping&& io_Other) noexcept
    : m_pBase(std::exchange(io_Other.m_pBase, nullptr)),
      m_lLength(std::exchange(io_Other.m_lLength, 0)),
      m_lReach(std::exchange(io_Other.m_lReach, 0)),
      m_bWritable(std::exchange(io_Other.m_bWritable, false)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& io_Other) noexcept {
    if (this != &io_Other) {
        Unmap();
        m_pBase = std::exchange(io_Other.m_pBase, nullptr);
        m_lLength = std::exchange(io_Other.m_lLength, 0);
        m_lReach = std::exchange(io_Other.m_lReach, 0);
        m_bWritable = std::exchange(io_Other.m_bWritable, false);
    }
    return *this;
}

void SharedMapping::Map(int in_lFd, std::uint64_t in_lLength, bool in_bWritable,
                        const plat::fs::EntryFacts* in_pOpened) {
    Unmap();
    if (in_lLength == 0 || IsNetworkFileSystem(in_lFd, in_pOpened)) {
        return;
    }
    InstallGuard();
    struct stat info {};
    std::uint64_t lSize = 0;
    if (in_pOpened != nullptr) {
        lSize = in_pOpened->m_Size;
    } else if (::fstat(in_lFd, &info) == 0) {
        lSize = static_cast<std::uint64_t>(info.st_size);
    }
    const auto lLength = static_cast<std::size_t>(
        std::min(in_lLength, std::bit_ceil(std::max(lSize, kFirstMappedBytes))));
    const int lFlags = MAP_SHARED | (lSize <= kPopulatedBytes ? MAP_POPULATE : 0);
    void* pBase = MAP_FAILED;
    if (in_bWritable) {
        pBase = ::mmap(nullptr, lLength, PROT_READ | PROT_WRITE, lFlags, in_lFd, 0);
    }
    m_bWritable = pBase != MAP_FAILED;
    if (!m_bWritable) {  // not asked, or a descriptor open for reading only: reads alone
        pBase = ::mmap(nullptr, lLength, PROT_READ, lFlags, in_lFd, 0);
    }
    if (pBase == MAP_FAILED) {
        return;
    }
    m_pBase = static_cast<std::uint8_t*>(pBase);
    m_lLength = lLength;
    m_lReach = in_lLength;
}

bool SharedMapping::Takes(std::uint64_t in_lOffset, std::size_t in_lSize) const {
    if (m_pBase == nullptr || in_lOffset > m_lReach || in_lSize > m_lReach - in_lOffset) {
        return false;
    }
    const std::uint64_t lEnd = in_lOffset + in_lSize;
    if (lEnd <= m_lLength) {
        return true;
    }
    const std::uint64_t lLength = std::min(m_lReach, std::max(2 * m_lLength, std::bit_ceil(lEnd)));
    void* pBase = ::mremap(m_pBase, static_cast<std::size_t>(m_lLength),
                           static_cast<std::size_t>(lLength), MREMAP_MAYMOVE);
    if (pBase == MAP_FAILED) {
        return false;
    }
    m_pBase = static_cast<std::uint8_t*>(pBase);
    m_lLength = lLength;
    return true;
}

void SharedMapping::Unmap() {
    if (m_pBase != nullptr) {
        ::munmap(m_pBase, static_cast<std::size_t>(m_lLength));
        m_pBase = nullptr;
        m_lLength = 0;
        m_lReach = 0;
        m_bWritable = false;
    }
}

bool SharedMapping::Read(std::uint64_t in_lOffset, std::span<std::uint8_t> io_Bytes) const {
    if (io_Bytes.empty()) {
        return in_lOffset <= m_lReach && m_pBase != nullptr;
    }
    if (!Takes(in_lOffset, io_Bytes.size())) {
        return false;
    }
    return GuardedCopy(io_Bytes.data(), m_pBase + in_lOffset, io_Bytes.size());
}

bool SharedMapping::GuardedLoad(const std::uint8_t* in_pByte, std::uint8_t& io_Byte) {
    // A volatile load: the compiler keeps it where the guard is set, and makes no copy call.
    return UnderFaultGuard([&] { io_Byte = *static_cast<const volatile std::uint8_t*>(in_pByte); });
}

bool SharedMapping::ReadInOrder(std::uint64_t in_lFirst, std::span<std::uint8_t> io_First,
                                std::uint64_t in_lSecond, std::span<std::uint8_t> io_Second) const {
    if (!Takes(in_lFirst, io_First.size()) || !Takes(in_lSecond, io_Second.size())) {
        return false;
    }
    return GuardedCopyInOrder(io_First.data(), m_pBase + in_lFirst, io_First.size(),
                              io_Second.data(), m_pBase + in_lSecond, io_Second.size());
}

bool SharedMapping::Write(std::uint64_t in_lOffset, std::span<const std::uint8_t> in_Bytes) {
    if (!m_bWritable || in_lOffset > m_lLength || in_Bytes.size() > m_lLength - in_lOffset ||
        in_Bytes.empty()) {
        return false;
    }
    // Writes before this one (positioned writes too) reach the pages first, and writes after
    // it after it: readers in other processes rely on the order of marks, pages and counters.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    bool bWritten = GuardedCopy(m_pBase + in_lOffset, in_Bytes.data(), in_Bytes.size());
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return bWritten;
}

}  // namespace plat::xbase
