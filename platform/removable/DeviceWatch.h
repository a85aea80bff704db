// Device notices: a disk arrived, a disk went away.
//
// A watch compares what the machine shows now with what it showed when it last looked, and
// turns every difference into one notice. It looks at up to three sources:
// - a mount table in the form of /proc/self/mountinfo (the host's own, or a file a test
//   writes): a mount that appears is an arrival, one that goes away a removal (a mount is
//   told apart by its mount point and its source; a remount with other options is no notice;
//   the table is read whole at each look, so a file is replaced at once, never rewritten in
//   place, as the kernel's own table is; a table that cannot be read is not looked at);
// - the drive map of the prefix (platform/fs/DriveMap.h): a drive whose link appears, or is
//   re-linked to another folder (the way a disk set kept in folders "changes the disk"), is an
//   arrival of that drive; a link that goes away is a removal;
// - libudev's monitor of block devices, only where a udev daemon answers on its control
//   socket (a monitor without a daemon would stay silent and prove nothing): a device added
//   or a medium changed is an arrival, a device removed a removal.
//
// The watch has no thread of its own. Whoever waits for a disk pumps it (Pump): the windowed
// dialogs from a timer of the toolkit's loop, a headless run while it waits; every listener is
// called on the pumping thread, in the order listeners subscribed, for every notice. So the
// installer's dialogs and its main frame see the same notices, as they would see the same
// broadcast of the system. One watch is shared by the process (Shared).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace plat::removable {

enum class DeviceEvent {
    Arrival,  // a disk arrived (or a drive was re-linked to another disk)
    Removal,  // a disk went away
};

enum class DeviceSource { MountTable, DriveMap, Udev };

struct DeviceNotice {
    DeviceEvent m_Event = DeviceEvent::Arrival;
    DeviceSource m_Source = DeviceSource::MountTable;
    // What changed: the mount point (mount table), the drive as "D:" (drive map), the device
    // node (udev).
    std::string m_What;
};

// "arrival", "removal".
const char* DeviceEventName(DeviceEvent in_Event);

struct DeviceWatchSources {
    // The mount table to read; empty: none.
    std::string m_MountTable = "/proc/self/mountinfo";
    // Whether the drive map of the prefix is watched. The prefix is read on every look; when
    // it changes, the new map is taken as it is, without notices.
    bool m_bDriveMap = true;
    // Whether libudev's monitor is used (where a daemon answers).
    bool m_bUdev = true;
};

class DeviceWatch {
public:
    using Listener = std::function<void(const DeviceNotice&)>;

    // Keeps a listener subscribed while it lives. A listener unsubscribed while notices are
    // being handed out is not called again, not even for the rest of that pump.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription();
        Subscription(Subscription&& io_Other) noexcept;
        Subscription& operator=(Subscription&& io_Other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        friend class DeviceWatch;
        struct Entry;
        std::shared_ptr<Entry> m_pEntry;
    };

    // Takes the sources' present state as the starting point: only later changes give notices.
    explicit DeviceWatch(DeviceWatchSources in_Sources = {});
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // The watch of the process, made on first use on the mount table that the drive probe
    // reads (DriveProbe.h: the host's, or the one a test gave), the drive map and udev.
    static DeviceWatch& Shared();

    Subscription Subscribe(Listener in_Listener);

    // Looks at the sources; waits up to in_Wait for a first change when there is none yet
    // (0: looks once). Hands every notice found to every listener and answers how many
    // notices there were. A listener may pump again (a modal prompt does): the inner pump
    // hands out only what is new since.
    int Pump(std::chrono::milliseconds in_Wait = std::chrono::milliseconds(0));

    // Whether libudev's monitor is in use (a daemon answered when the watch was made).
    bool IsUdevMonitorActive() const;

    struct State;

private:
    std::unique_ptr<State> m_pState;
};

// Whether a udev daemon answers on its control socket.
bool UdevDaemonRunning();

}  // namespace plat::removable
