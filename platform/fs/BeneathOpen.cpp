#include "platform/fs/BeneathOpen.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace plat::fs::detail {
namespace {

// As many links as the kernel follows in one path lookup.
constexpr int kMaxLinks = 40;
// openat2 answers EAGAIN when a rename elsewhere raced its walk; it is asked again that often
// before the component walk takes over.
constexpr int kRaceRetries = 8;

std::atomic<bool> s_bWalkOnly{false};
// Set once openat2 answered ENOSYS: the kernel lacks it, and the walk serves from then on.
std::atomic<bool> s_bNoOpenat2{false};

// Appends the components of a host path (empty ones and "." dropped) to the front of the
// queue, in their order.
void PushFront(std::deque<std::string>& io_Queue, std::string_view in_Path) {
    std::vector<std::string> parts;
    std::size_t lStart = 0;
    while (lStart <= in_Path.size()) {
        std::size_t lEnd = in_Path.find('/', lStart);
        if (lEnd == std::string_view::npos) {
            lEnd = in_Path.size();
        }
        const std::string_view part = in_Path.substr(lStart, lEnd - lStart);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        lStart = lEnd + 1;
    }
    io_Queue.insert(io_Queue.begin(), parts.begin(), parts.end());
}

// The target of the link in_Name of the folder, or false when it is no link.
bool ReadLinkAt(int in_lFolderFd, const std::string& in_Name, std::string& io_Target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t lLength =
            readlinkat(in_lFolderFd, in_Name.c_str(), buffer.data(), buffer.size());
        if (lLength < 0) {
            return false;
        }
        if (static_cast<std::size_t>(lLength) < buffer.size()) {
            io_Target.assign(buffer.data(), static_cast<std::size_t>(lLength));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Where the open folder lies on the host, every link resolved (as the kernel recorded it when
// the folder was opened); empty when that cannot be had.
std::string FolderPlace(int in_lFolderFd) {
    std::string place;
    if (!ReadLinkAt(AT_FDCWD, "/proc/self/fd/" + std::to_string(in_lFolderFd), place) ||
        place.empty() || place.front() != '/') {
        return std::string();
    }
    return place;
}

// The folders walked so far, the open folder first (not owned); each later one is closed when
// the walk steps back out of it or ends.
class WalkStack {
public:
    explicit WalkStack(int in_lRoot) { m_Fds.push_back(in_lRoot); }
    ~WalkStack() {
        for (std::size_t i = 1; i < m_Fds.size(); ++i) {
            close(m_Fds[i]);
        }
    }
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;

    int Top() const { return m_Fds.back(); }
    void Push(int in_lFd) { m_Fds.push_back(in_lFd); }
    // False at the open folder itself: ".." there leads outside.
    bool Pop() {
        if (m_Fds.size() == 1) {
            return false;
        }
        close(m_Fds.back());
        m_Fds.pop_back();
        return true;
    }

private:
    std::vector<int> m_Fds;
};

// The component walk: every component opened with O_NOFOLLOW below the folder reached so far;
// a link is read and its target walked in its place from the same folder, so ".." in a
// link's target is reckoned on the folders actually walked.
int WalkBeneath(int in_lFolderFd, const std::string& in_RelativePath, int in_lFlags) {
    if (!in_RelativePath.empty() && in_RelativePath.front() == '/') {
        errno = EXDEV;
        return -1;
    }
    std::deque<std::string> queue;
    PushFront(queue, in_RelativePath);
    WalkStack stack(in_lFolderFd);
    int lLinks = 0;
    // The folder itself, opened again with the caller's flags.
    if (queue.empty()) {
        queue.emplace_back(".");
    }
    while (!queue.empty()) {
        const std::string name = std::move(queue.front());
        queue.pop_front();
        if (name == "..") {
            if (!stack.Pop()) {
                errno = EXDEV;
                return -1;
            }
            if (queue.empty()) {
                queue.emplace_back(".");
            }
            continue;
        }
        const bool bLast = queue.empty();
        std::string target;
        // A link is read before the open is tried (an O_PATH open would take the link itself),
        // and again when the open fails: it may have been swapped in between.
        bool bLink = name != "." && ReadLinkAt(stack.Top(), name, target);
        if (!bLink) {
            const int lFlags = (bLast ? in_lFlags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC;
            const int lFd = openat(stack.Top(), name.c_str(), lFlags);
            if (lFd >= 0) {
                if (bLast) {
                    return lFd;
                }
                stack.Push(lFd);
                continue;
            }
            const int lError = errno;
            bLink = name != "." && ReadLinkAt(stack.Top(), name, target);
            if (!bLink) {
                errno = lError;
                return -1;
            }
        }
        if (++lLinks > kMaxLinks) {
            errno = ELOOP;
            return -1;
        }
        if (target.empty()) {
            errno = ENOENT;
            return -1;
        }
        if (target.front() == '/') {
            // An absolute link stays inside only through the folder's own place: the walk
            // goes on from the folder with the rest of the target.
            const std::string root = FolderPlace(in_lFolderFd);
            const std::string prefix = root == "/" ? root : root + "/";
            if (root.empty() || (target != root && target.compare(0, prefix.size(), prefix) != 0)) {
                errno = EXDEV;
                return -1;
            }
            while (stack.Pop()) {
            }
            target = target.size() > root.size() ? target.substr(prefix.size()) : std::string();
        }
        PushFront(queue, target);
        if (queue.empty()) {
            queue.emplace_back(".");
        }
    }
    errno = ENOENT;
    return -1;
}

}  // namespace

int OpenBeneath(int in_lFolderFd, const std::string& in_RelativePath, int in_lFlags) {
    assert((in_lFlags & O_CREAT) == 0);
    if (!s_bWalkOnly.load() && !s_bNoOpenat2.load()) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(in_lFlags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const char* pPath = in_RelativePath.empty() ? "." : in_RelativePath.c_str();
        for (int lTry = 0;; ++lTry) {
            const long lFd = syscall(SYS_openat2, in_lFolderFd, pPath, &how, sizeof how);
            if (lFd >= 0) {
                return static_cast<int>(lFd);
            }
            if (errno == EAGAIN && lTry < kRaceRetries) {
                continue;
            }
            // Renames elsewhere kept racing the kernel's walk, or an absolute link that leads
            // into the folder through its own place: the component walk settles either.
            if (errno == EAGAIN || errno == EXDEV) {
                break;
            }
            if (errno != ENOSYS) {
                return -1;
            }
            s_bNoOpenat2.store(true);
            break;
        }
    }
    return WalkBeneath(in_lFolderFd, in_RelativePath, in_lFlags);
}

void UseBeneathWalkForTesting(bool in_bWalk) {
    s_bWalkOnly.store(in_bWalk);
}

}  // namespace plat::fs::detail
