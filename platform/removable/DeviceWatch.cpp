/*
 * Turns differences between successive looks at a mount table, a folder of drive links and
 * libudev's block monitor into notices, and hands them to listeners on the thread that pumps.
 * State keeps the last look at the table and the links; Look compares against it and then replaces
 * it, so one change is reported by one look only. The constructor makes a first look and drops its
 * notices, and Pump repeats Look until something turns up or its deadline passes. A recursive
 * mutex guards the looks and the listener list, and Pump lets go of it before it calls listeners.
 */
#include "platform/removable/DeviceWatch.h"

#include <libudev.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fs/DriveMap.h"
#include "platform/fs/Volumes.h"
#include "platform/removable/DriveProbe.h"

namespace plat::removable {

namespace {

// How often a waiting pump looks again at the sources that cannot wake it.
constexpr std::chrono::milliseconds kLookInterval(50);

// udevd's control socket: it accepts a connection only while the daemon runs.
constexpr const char* kUdevControlSocket = "/run/udev/control";

// A mount as the watch tells mounts apart.
using MountKey = std::pair<std::string, std::string>;  // mount point, source

// The mounts of a table; none when it cannot be read (the last good look then stands).
bool ReadMounts(const std::string& in_Table, std::set<MountKey>& io_Mounts) {
    std::ifstream in(in_Table);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return false;
    }
    // Cleared only once the text is in hand, so a table that cannot be opened leaves the caller's
    // set alone. The set folds entries with equal mount point and source into one, so the same
    // mount listed twice counts once.
    io_Mounts.clear();
    for (const fs::MountEntry& entry : fs::ParseMountInfo(text.str())) {
        io_Mounts.emplace(entry.m_MountPoint, entry.m_Source);
    }
    return true;
}

// The drive links of a map folder: letter (upper case) -> link target.
std::map<char, std::string> ReadDriveLinks(const std::string& in_Folder) {
    std::map<char, std::string> links;
    std::error_code error;
    // The error-code overloads keep a missing folder from throwing: the loop does not start and
    // the map comes back empty, which LookAtDriveMap reads as no drive linked.
    for (std::filesystem::directory_iterator it(in_Folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only names from "a:" to "z:" count: "d:" passes, while "D:" and "d:.new" do not.
        if (name.size() != 2 || name[1] != ':' || name[0] < 'a' || name[0] > 'z') {
            continue;  // another entry, or a link being put in place
        }
        // Kept apart from the loop's own error, so an entry that is not a symbolic link is skipped
        // without ending the walk.
        std::error_code linkError;
        const std::filesystem::path target = std::filesystem::read_symlink(it->path(), linkError);
        if (!linkError) {
            // 'd' - 'a' + 'A' gives 'D'. The target is kept as the text of the link, not resolved,
            // so a link to a missing folder is still listed.
            links[static_cast<char>(name[0] - 'a' + 'A')] = target.string();
        }
    }
    return links;
}

// libudev's monitor of block devices.
class UdevMonitor {
public:
    UdevMonitor() {
        m_pUdev = udev_new();
        if (m_pUdev == nullptr) {
            return;
        }
        // "udev" selects the events sent out after the daemon has handled them, not the raw kernel
        // ones, so properties set by its rules are present.
        m_pMonitor = udev_monitor_new_from_netlink(m_pUdev, "udev");
        // The filter goes in before receiving starts, so events of other subsystems are not queued
        // in between. A null devtype lets both disks and partitions through. If a step fails,
        // Close leaves both pointers null and IsOpen answers false.
        if (m_pMonitor == nullptr ||
            udev_monitor_filter_add_match_subsystem_devtype(m_pMonitor, "block", nullptr) < 0 ||
            udev_monitor_enable_receiving(m_pMonitor) < 0) {
            Close();
        }
    }
    ~UdevMonitor() { Close(); }
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    bool IsOpen() const { return m_pMonitor != nullptr; }
    int Descriptor() const { return m_pMonitor != nullptr ? udev_monitor_get_fd(m_pMonitor) : -1; }

    // Every event waiting now.
    void Receive(std::vector<DeviceNotice>& io_Notices) {
        if (m_pMonitor == nullptr) {
            return;
        }
        for (;;) {
            // A timeout of 0 only asks whether an event is queued, so a look does not block here
            // while the caller holds the mutex.
            pollfd waiting{Descriptor(), POLLIN, 0};
            if (poll(&waiting, 1, 0) <= 0) {
                return;
            }
            udev_device* pDevice = udev_monitor_receive_device(m_pMonitor);
            if (pDevice == nullptr) {
                return;
            }
            const char* pAction = udev_device_get_action(pDevice);
            const char* pNode = udev_device_get_devnode(pDevice);
            const char* pMediaChange = udev_device_get_property_value(pDevice, "DISK_MEDIA_CHANGE");
            const std::string action = pAction != nullptr ? pAction : "";
            DeviceNotice notice;
            notice.m_Source = DeviceSource::Udev;
            // Copied into the notice, because the strings libudev returns belong to the device and
            // go with the unref below.
            notice.m_What = pNode != nullptr ? pNode : "";
            if (action == "add" || (action == "change" && pMediaChange != nullptr &&
                                    std::strcmp(pMediaChange, "1") == 0)) {
                notice.m_Event = DeviceEvent::Arrival;
                io_Notices.push_back(notice);
            } else if (action == "remove") {
                notice.m_Event = DeviceEvent::Removal;
                io_Notices.push_back(notice);
            }
            udev_device_unref(pDevice);
        }
    }

private:
    void Close() {
        // Runs after a failed start and again from the destructor; setting the pointers to null
        // keeps the second run from releasing anything twice.
        if (m_pMonitor != nullptr) {
            udev_monitor_unref(m_pMonitor);
            m_pMonitor = nullptr;
        }
        if (m_pUdev != nullptr) {
            udev_unref(m_pUdev);
            m_pUdev = nullptr;
        }
    }

    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
};

}  // namespace

// Shared by the Subscription, the list in State and the copy a running Pump holds. That copy keeps
// the listener's function alive even when the listener drops its own subscription while it runs.
struct DeviceWatch::Subscription::Entry {
    Listener m_Listener;
    DeviceWatch::State* m_pState = nullptr;  // null once either side is gone
};

struct DeviceWatch::State {
    DeviceWatchSources m_Sources;
    std::recursive_mutex m_Mutex;  // a listener may pump again on the same thread

    std::set<MountKey> m_Mounts;
    // The folder m_DriveLinks was read from. It starts empty, so the first look that finds a
    // folder adopts its links without notices.
    std::string m_DriveMapFolder;
    std::map<char, std::string> m_DriveLinks;
    // Null when udev is not wanted, no daemon answered or the monitor did not open. It is set only
    // in the constructor, which is why Pump reads it without the lock.
    std::unique_ptr<UdevMonitor> m_pUdev;

    std::vector<std::shared_ptr<Subscription::Entry>> m_Listeners;

    void LookAtMounts(std::vector<DeviceNotice>& io_Notices) {
        if (m_Sources.m_MountTable.empty()) {
            return;
        }
        std::set<MountKey> now;
        if (!ReadMounts(m_Sources.m_MountTable, now)) {
            return;
        }
        // What went away first, then what came: a medium replaced reads as one out, one in.
        for (const MountKey& mount : m_Mounts) {
            // The source is part of the key: /media/stick going from /dev/sdb1 to /dev/sdc1 gives
            // a removal and then an arrival, both naming /media/stick.
            if (!now.contains(mount)) {
                io_Notices.push_back({DeviceEvent::Removal, DeviceSource::MountTable, mount.first});
            }
        }
        for (const MountKey& mount : now) {
            if (!m_Mounts.contains(mount)) {
                io_Notices.push_back({DeviceEvent::Arrival, DeviceSource::MountTable, mount.first});
            }
        }
        m_Mounts = std::move(now);
    }

    void LookAtDriveMap(std::vector<DeviceNotice>& io_Notices) {
        if (!m_Sources.m_bDriveMap) {
            return;
        }
        Result<std::string> folder = fs::DriveMapFolder();
        // Without a folder the last links stay as they are, so a passing failure does not report
        // each drive as removed.
        if (!folder) {
            return;
        }
        std::map<char, std::string> now = ReadDriveLinks(*folder);
        if (*folder != m_DriveMapFolder) {
            // Another prefix: its map is the new starting point.
            m_DriveMapFolder = *folder;
            m_DriveLinks = std::move(now);
            return;
        }
        for (const auto& [cLetter, target] : now) {
            const auto before = m_DriveLinks.find(cLetter);
            // A new letter and a changed target both count as an arrival. D: going from disk1 to
            // disk2 is still in the new map, so the removal loop below adds nothing for it.
            if (before == m_DriveLinks.end() || before->second != target) {
                io_Notices.push_back(
                    {DeviceEvent::Arrival, DeviceSource::DriveMap, std::string{cLetter, ':'}});
            }
        }
        for (const auto& [cLetter, target] : m_DriveLinks) {
            if (!now.contains(cLetter)) {
                io_Notices.push_back(
                    {DeviceEvent::Removal, DeviceSource::DriveMap, std::string{cLetter, ':'}});
            }
        }
        m_DriveLinks = std::move(now);
    }

    // The caller holds m_Mutex, except in the constructor, where no other thread can know the
    // watch yet. The sources are not merged: one stick may give a notice from udev and another
    // from the mount table.
    std::vector<DeviceNotice> Look() {
        std::vector<DeviceNotice> notices;
        LookAtMounts(notices);
        LookAtDriveMap(notices);
        if (m_pUdev) {
            m_pUdev->Receive(notices);
        }
        return notices;
    }
};

const char* DeviceEventName(DeviceEvent in_Event) {
    return in_Event == DeviceEvent::Arrival ? "arrival" : "removal";
}

bool UdevDaemonRunning() {
    const int lSocket = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (lSocket < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is left out of the copy, so the path stays
    // terminated.
    std::strncpy(address.sun_path, kUdevControlSocket, sizeof(address.sun_path) - 1);
    // The connection itself is the whole question; nothing is sent. A socket file left behind with
    // no daemon listening refuses it.
    const bool bAnswered =
        connect(lSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(lSocket);
    return bAnswered;
}

DeviceWatch::Subscription::~Subscription() {
    if (!m_pEntry || m_pEntry->m_pState == nullptr) {
        return;
    }
    State& state = *m_pEntry->m_pState;
    std::lock_guard<std::recursive_mutex> lock(state.m_Mutex);
    // Compares pointers, so exactly this entry goes and the others keep their order. Clearing
    // m_pState next is what makes a Pump that still holds a copy of the list pass the listener
    // over.
    std::erase(state.m_Listeners, m_pEntry);
    m_pEntry->m_pState = nullptr;
}

// The entry itself stays where it is, so the list in State needs no change. The source is left
// empty and its destructor does nothing.
DeviceWatch::Subscription::Subscription(Subscription&& io_Other) noexcept
    : m_pEntry(std::move(io_Other.m_pEntry)) {}

DeviceWatch::Subscription& DeviceWatch::Subscription::operator=(Subscription&& io_Other) noexcept {
    if (this != &io_Other) {
        // Takes over the present entry and unsubscribes it when this block ends, after the new
        // entry is in place. Assigning an empty Subscription is thus a way to unsubscribe.
        Subscription old(std::move(*this));
        m_pEntry = std::move(io_Other.m_pEntry);
    }
    return *this;
}

DeviceWatch::DeviceWatch(DeviceWatchSources in_Sources) : m_pState(std::make_unique<State>()) {
    m_pState->m_Sources = std::move(in_Sources);
    if (m_pState->m_Sources.m_bUdev && UdevDaemonRunning()) {
        m_pState->m_pUdev = std::make_unique<UdevMonitor>();
        if (!m_pState->m_pUdev->IsOpen()) {
            m_pState->m_pUdev.reset();
        }
    }
    // The starting point: what the sources show now gives no notice.
    m_pState->Look();
}

DeviceWatch::~DeviceWatch() {
    std::lock_guard<std::recursive_mutex> lock(m_pState->m_Mutex);
    for (const std::shared_ptr<Subscription::Entry>& pEntry : m_pState->m_Listeners) {
        // Subscriptions may outlive the watch; with a null state their destructors leave the freed
        // list and mutex alone. The lock is released when this body ends, before m_pState and its
        // mutex are destroyed.
        pEntry->m_pState = nullptr;
    }
}

DeviceWatch& DeviceWatch::Shared() {
    // The table path is taken once, on the first call; sources replaced later do not reach this
    // watch.
    static DeviceWatch s_Watch(DeviceWatchSources{CurrentSources().m_MountTable, true, true});
    return s_Watch;
}

DeviceWatch::Subscription DeviceWatch::Subscribe(Listener in_Listener) {
    Subscription subscription;
    subscription.m_pEntry = std::make_shared<Subscription::Entry>();
    subscription.m_pEntry->m_Listener = std::move(in_Listener);
    subscription.m_pEntry->m_pState = m_pState.get();
    std::lock_guard<std::recursive_mutex> lock(m_pState->m_Mutex);
    // The entry is complete before it enters the list. A listener added while notices are being
    // handed out is not in that Pump's copy and hears only what later looks find.
    m_pState->m_Listeners.push_back(subscription.m_pEntry);
    return subscription;
}

int DeviceWatch::Pump(std::chrono::milliseconds in_Wait) {
    const auto deadline = std::chrono::steady_clock::now() + in_Wait;
    std::vector<DeviceNotice> notices;
    std::vector<std::shared_ptr<Subscription::Entry>> listeners;
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_pState->m_Mutex);
            notices = m_pState->Look();
            if (!notices.empty()) {
                // Copied under the same lock as the look. Listeners may subscribe or unsubscribe
                // during the hand-out, which changes m_Listeners but not the vector being walked.
                listeners = m_pState->m_Listeners;
                break;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // Tested after the look, so a wait of 0 still looks once.
        if (now >= deadline) {
            return 0;
        }
        // With 120 ms left this waits 50 ms, with 30 ms left only 30.
        const auto wait = std::min(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now), kLookInterval);
        const int lUdev = m_pState->m_pUdev ? m_pState->m_pUdev->Descriptor() : -1;
        if (lUdev >= 0) {
            // A udev event ends this wait early; changes to the mount table or the drive map are
            // found when the interval is over.
            pollfd waiting{lUdev, POLLIN, 0};
            poll(&waiting, 1, static_cast<int>(wait.count()));
        } else {
            std::this_thread::sleep_for(wait);
        }
    }
    // Listeners run without the lock held, each for every notice, unless it unsubscribed.
    for (const DeviceNotice& notice : notices) {
        for (const std::shared_ptr<Subscription::Entry>& pEntry : listeners) {
            // Asked again before each call, so a listener dropped during the first notice misses
            // the second as well.
            if (pEntry->m_pState != nullptr && pEntry->m_Listener) {
                pEntry->m_Listener(notice);
            }
        }
    }
    // Counts notices, not calls: two notices give 2 whether there are three listeners or none.
    return static_cast<int>(notices.size());
}

bool DeviceWatch::IsUdevMonitorActive() const {
    return m_pState->m_pUdev != nullptr;
}

}  // namespace plat::removable
