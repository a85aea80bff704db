#include "platform/fs/FolderNameCache.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

constexpr std::size_t kMaxFolders = 256;
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::atomic<bool> g_bForked{false};

struct Folder {
    dev_t m_Device = 0;
    ino_t m_Inode = 0;
    int m_lWatch = -1;
    std::uint64_t m_Generation = 0;  // changes with every change of the folder's entries
    // Folded code page 1252 name -> host names of the entries with that folded name.
    std::unordered_map<std::string, std::set<std::string>> m_Names;
};

class Cache {
public:
    // Held across fork() so that the child never inherits a half-changed cache.
    void LockForFork() { m_Mutex.lock(); }
    void UnlockAfterFork() { m_Mutex.unlock(); }

    std::string Find(const std::string& in_HostFolder, std::string_view in_Name,
                     std::string_view in_AsWritten, const struct stat* in_pInfo) {
        std::lock_guard lock(m_Mutex);
        if (g_bForked.exchange(false)) {
            Reset(false);  // the child must not read the parent's queue
        }
        if (!Ready()) {
            return FindEntryNoCase(in_HostFolder, in_Name, in_AsWritten);
        }
        Drain();
        struct stat info {};
        if (in_pInfo != nullptr && S_ISDIR(in_pInfo->st_mode)) {
            info = *in_pInfo;
        } else if (stat(in_HostFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return {};
        }
        Folder* pFolder = Lookup(in_HostFolder, info);
        if (pFolder == nullptr) {
            return FindEntryNoCase(in_HostFolder, in_Name, in_AsWritten);
        }
        const auto found = pFolder->m_Names.find(FoldCase(in_Name));
        if (found == pFolder->m_Names.end()) {
            return {};
        }
        const std::set<std::string>& hostNames = found->second;
        if (!in_AsWritten.empty() && hostNames.count(std::string(in_AsWritten)) > 0) {
            return std::string(in_AsWritten);
        }
        return *hostNames.begin();
    }

    std::uint64_t Generation(const std::string& in_HostFolder) {
        std::lock_guard lock(m_Mutex);
        if (g_bForked.exchange(false)) {
            Reset(false);
        }
        if (!Ready()) {
            return 0;
        }
        Drain();
        if (const auto found = m_Folders.find(in_HostFolder); found != m_Folders.end()) {
            return found->second.m_Generation;
        }
        struct stat info {};
        if (stat(in_HostFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return 0;
        }
        const Folder* pFolder = Lookup(in_HostFolder, info);
        return pFolder == nullptr ? 0 : pFolder->m_Generation;
    }

private:
    bool Ready() {
        if (m_lInotify < 0 && !m_bUnavailable) {
            m_lInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            m_bUnavailable = m_lInotify < 0;
        }
        return m_lInotify >= 0;
    }

    // Forgets every folder; with in_bOwnQueue the watches are removed from our queue too.
    void Reset(bool in_bOwnQueue) {
        if (m_lInotify >= 0) {
            if (in_bOwnQueue) {
                for (const auto& [path, folder] : m_Folders) {
                    inotify_rm_watch(m_lInotify, folder.m_lWatch);
                }
            } else {
                close(m_lInotify);
                m_lInotify = -1;
            }
        }
        m_Folders.clear();
        m_ByWatch.clear();
    }

    void Forget(int in_lWatch, bool in_bRemoveWatch) {
        const auto found = m_ByWatch.find(in_lWatch);
        if (found == m_ByWatch.end()) {
            return;
        }
        if (in_bRemoveWatch) {
            inotify_rm_watch(m_lInotify, in_lWatch);
        }
        m_Folders.erase(found->second);
        m_ByWatch.erase(found);
    }

    // Applies every queued event to the folders.
    void Drain() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t lRead = read(m_lInotify, buffer, sizeof buffer);
            if (lRead <= 0) {
                if (lRead < 0 && errno == EINTR) {
                    continue;
                }
                return;
            }
            for (ssize_t lOffset = 0; lOffset < lRead;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + lOffset);
                lOffset += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
                Apply(*pEvent);
            }
            // A read that left room for more events emptied the queue.
            if (static_cast<std::size_t>(lRead) + sizeof(inotify_event) + NAME_MAX + 1 <=
                sizeof buffer) {
                return;
            }
        }
    }

    void Apply(const inotify_event& in_Event) {
        if ((in_Event.mask & IN_Q_OVERFLOW) != 0) {
            Reset(true);
            return;
        }
        if ((in_Event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
            Forget(in_Event.wd, (in_Event.mask & IN_IGNORED) == 0);
            return;
        }
        const auto watch = m_ByWatch.find(in_Event.wd);
        if (watch == m_ByWatch.end() || in_Event.len == 0) {
            return;
        }
        Folder& folder = m_Folders[watch->second];
        folder.m_Generation = ++m_LastGeneration;
        const std::string hostName(in_Event.name);
        std::string name;
        if (!Utf8ToCp1252(hostName, name)) {
            return;
        }
        auto& names = folder.m_Names;
        const std::string folded = FoldCase(name);
        if ((in_Event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
            names[folded].insert(hostName);
        } else if ((in_Event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
            const auto entry = names.find(folded);
            if (entry != names.end() && entry->second.erase(hostName) > 0 &&
                entry->second.empty()) {
                names.erase(entry);
            }
        }
    }

    // The folder's cached names, read (and watched) when not cached or no longer the same
    // folder; null when it cannot be watched or read.
    Folder* Lookup(const std::string& in_HostFolder, const struct stat& in_Info) {
        auto found = m_Folders.find(in_HostFolder);
        if (found != m_Folders.end()) {
            if (found->second.m_Device == in_Info.st_dev &&
                found->second.m_Inode == in_Info.st_ino) {
                return &found->second;
            }
            Forget(found->second.m_lWatch, true);
        }
        if (m_Folders.size() >= kMaxFolders) {
            Reset(true);
        }
        // Watch first, then read: a change made while reading is queued and applied later.
        const int lWatch = inotify_add_watch(m_lInotify, in_HostFolder.c_str(), kWatchedEvents);
        if (lWatch < 0) {
            return nullptr;
        }
        Forget(lWatch, false);  // the same folder cached under another path
        Folder folder;
        folder.m_Device = in_Info.st_dev;
        folder.m_Inode = in_Info.st_ino;
        folder.m_lWatch = lWatch;
        folder.m_Generation = ++m_LastGeneration;
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(in_HostFolder.c_str()), closedir);
        if (!dir) {
            inotify_rm_watch(m_lInotify, lWatch);
            return nullptr;
        }
        std::string name;
        while (const dirent* entry = readdir(dir.get())) {
            const std::string_view hostName(entry->d_name);
            if (hostName == "." || hostName == ".." || !Utf8ToCp1252(hostName, name)) {
                continue;
            }
            folder.m_Names[FoldCase(name)].insert(std::string(hostName));
        }
        m_ByWatch[lWatch] = in_HostFolder;
        return &(m_Folders[in_HostFolder] = std::move(folder));
    }

    std::mutex m_Mutex;
    std::uint64_t m_LastGeneration = 0;
    int m_lInotify = -1;
    bool m_bUnavailable = false;
    std::unordered_map<std::string, Folder> m_Folders;
    std::unordered_map<int, std::string> m_ByWatch;
};

Cache* g_pCache = nullptr;

Cache& TheCache() {
    static Cache* cache = [] {
        g_pCache = new Cache;  // lives until the process ends
        pthread_atfork([] { g_pCache->LockForFork(); }, [] { g_pCache->UnlockAfterFork(); },
                       [] {
                           g_bForked = true;
                           g_pCache->UnlockAfterFork();
                       });
        return g_pCache;
    }();
    return *cache;
}

}  // namespace

std::uint64_t FolderGeneration(const std::string& in_HostFolder) {
    return TheCache().Generation(in_HostFolder);
}

std::string FindCachedEntryNoCase(const std::string& in_HostFolder, std::string_view in_Name,
                                  std::string_view in_AsWritten, const struct stat* in_pInfo) {
    return TheCache().Find(in_HostFolder, in_Name, in_AsWritten, in_pInfo);
}

}  // namespace plat::fs
