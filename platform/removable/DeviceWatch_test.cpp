/*
 * Drives DeviceWatch with a mount table file and drive links that the tests change between pumps,
 * and checks the udev branch where a daemon answers. The usual order is to set up a source, make
 * the watch so that this state becomes its starting point, change the source, pump and compare the
 * notices. Each watch has at most one source switched on, so the host's own mounts and devices
 * cannot add notices to another source's test.
 */
#include "platform/removable/DeviceWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/DriveMap.h"
#include "platform/fs/FileOperations.h"
#include "testsupport/TestEnvironment.h"

namespace plat::removable {
namespace {

using namespace std::chrono_literals;
using quillora::testing::WriteFileBytes;

// Lines in the form of /proc/self/mountinfo. The watch goes by the fifth field, the mount point,
// and by the source after the file system type: /media/cdrom and /dev/sr0 in the next line.
constexpr const char* kRootLine = "1 0 0:1 / / rw - ext4 rootfs rw\n";
constexpr const char* kCdromLine = "40 1 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n";
constexpr const char* kStickLine = "41 1 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n";

class DeviceWatchTest : public quillora::testing::FileTest {
protected:
    // Replaces the mount table at once, as the kernel's own changes.
    void WriteTable(const std::string& in_Text) {
        // Written under another name first and then moved over the table, so a look never reads a
        // half-written one.
        WriteFileBytes(TempPath("mountinfo.new"), in_Text);
        ASSERT_TRUE(plat::fs::MovePath(TempPath("mountinfo.new").string(),
                                       TempPath("mountinfo").string(), true));
    }
    DeviceWatchSources TableOnly() { return {TempPath("mountinfo").string(), false, false}; }
    // Pumps for up to a second, collecting what a listener is told.
    std::vector<DeviceNotice> PumpSecond(DeviceWatch& io_Watch) {
        std::vector<DeviceNotice> notices;
        // Declared after the vector, so it is destroyed first and the listener cannot outlive what
        // it writes to.
        DeviceWatch::Subscription subscription = io_Watch.Subscribe(
            [&](const DeviceNotice& in_Notice) { notices.push_back(in_Notice); });
        const auto start = std::chrono::steady_clock::now();
        io_Watch.Pump(1s);
        // Pump returns at the first look that finds something and otherwise uses up the whole
        // second; the limit leaves 100 ms on top of that.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1100ms);
        return notices;
    }
};

TEST_F(DeviceWatchTest, EachMountTableChangeGivesOneNoticeWithinASecond) {
    WriteTable(std::string(kRootLine) + kCdromLine);
    DeviceWatch watch(TableOnly());
    EXPECT_EQ(watch.Pump(), 0) << "the table as it was when the watch was made";

    // A null m_pWhat marks a step that must give no notice; its m_Event is then not looked at.
    struct Step {
        std::string m_Table;
        DeviceEvent m_Event;
        const char* m_pWhat;
    } steps[] = {
        {std::string(kRootLine) + kCdromLine + kStickLine, DeviceEvent::Arrival, "/media/stick"},
        {std::string(kRootLine) + kStickLine, DeviceEvent::Removal, "/media/cdrom"},
        // The same mount with other options is no change of disk.
        {std::string(kRootLine) + "41 1 8:17 / /media/stick ro - vfat /dev/sdb1 ro\n",
         DeviceEvent::Arrival, nullptr},
        // Another medium mounted at the same place is.
        {std::string(kRootLine) + "42 1 8:33 / /media/stick rw - vfat /dev/sdc1 rw\n",
         DeviceEvent::Arrival, "/media/stick"},
    };
    // One watch goes through all steps, so each table is compared with the one before it and the
    // order of the steps matters.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.m_Table);
        WriteTable(step.m_Table);
        const std::vector<DeviceNotice> notices = PumpSecond(watch);
        if (step.m_pWhat == nullptr) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        // A medium replaced at one mount point is its removal and the new one's arrival.
        ASSERT_FALSE(notices.empty());
        // Removals come before arrivals in a look, so the last notice is the arrival when a step
        // gives both.
        const DeviceNotice& last = notices.back();
        EXPECT_EQ(last.m_Event, step.m_Event);
        EXPECT_EQ(last.m_Source, DeviceSource::MountTable);
        EXPECT_EQ(last.m_What, step.m_pWhat);
        // The address picks out the fourth step, the only one with two notices: /dev/sdb1 leaves
        // /media/stick and /dev/sdc1 arrives there.
        EXPECT_EQ(notices.size(), &step == &steps[3] ? 2u : 1u);
    }
    // A table that cannot be read is not taken for every disk gone.
    std::filesystem::remove(TempPath("mountinfo"));
    EXPECT_TRUE(PumpSecond(watch).empty());
}

TEST_F(DeviceWatchTest, ADriveReLinkedToAnotherFolderIsOneArrivalAndAnUnmappedDriveARemoval) {
    std::filesystem::create_directories(TempPath("disk1"));
    std::filesystem::create_directories(TempPath("disk2"));
    ASSERT_TRUE(fs::MapDrive('D', TempPath("disk1").string()));
    // Made after D: is linked, so that link belongs to the starting point and the first pump finds
    // nothing.
    DeviceWatch watch({"", true, false});
    EXPECT_EQ(watch.Pump(), 0);

    ASSERT_TRUE(fs::MapDrive('D', TempPath("disk2").string()));
    std::vector<DeviceNotice> notices = PumpSecond(watch);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].m_Event, DeviceEvent::Arrival);
    EXPECT_EQ(notices[0].m_Source, DeviceSource::DriveMap);
    EXPECT_EQ(notices[0].m_What, "D:");

    // Linking the drive to the folder it already names changes nothing.
    ASSERT_TRUE(fs::MapDrive('D', TempPath("disk2").string()));
    EXPECT_TRUE(PumpSecond(watch).empty());

    ASSERT_TRUE(fs::UnmapDrive('D'));
    notices = PumpSecond(watch);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].m_Event, DeviceEvent::Removal);
    EXPECT_EQ(notices[0].m_What, "D:");

    ASSERT_TRUE(fs::MapDrive('E', TempPath("disk1").string()));
    notices = PumpSecond(watch);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].m_Event, DeviceEvent::Arrival);
    EXPECT_EQ(notices[0].m_What, "E:");
}

TEST_F(DeviceWatchTest, EveryListenerHearsEachNoticeOnceAndAnInnerPumpOnlyWhatIsNew) {
    WriteTable(kRootLine);
    DeviceWatch watch(TableOnly());
    std::vector<std::string> heard;
    // Left empty until the first listener has subscribed, because the order of subscribing decides
    // the order of the calls checked below.
    DeviceWatch::Subscription second;
    // The first listener pumps again from inside, as a modal prompt opened on a notice does.
    DeviceWatch::Subscription first = watch.Subscribe([&](const DeviceNotice& in_Notice) {
        heard.push_back("first " + in_Notice.m_What);
        // Only the CD's arrival pumps again. The stick's notice reaches this same listener from
        // the inner pump and must not start another one.
        if (in_Notice.m_Event == DeviceEvent::Arrival && in_Notice.m_What == "/media/cdrom") {
            WriteTable(std::string(kRootLine) + kCdromLine + kStickLine);
            // The outer look has already stored the CD as known, so only the stick is new here.
            EXPECT_EQ(watch.Pump(1s), 1);
        }
    });
    second = watch.Subscribe(
        [&](const DeviceNotice& in_Notice) { heard.push_back("second " + in_Notice.m_What); });

    WriteTable(std::string(kRootLine) + kCdromLine);
    EXPECT_EQ(watch.Pump(1s), 1);
    // The inner pump tells both listeners about the stick before the outer one gets to tell the
    // second about the CD.
    EXPECT_EQ(heard, (std::vector<std::string>{"first /media/cdrom", "first /media/stick",
                                               "second /media/stick", "second /media/cdrom"}));

    // A listener that is gone hears nothing more.
    heard.clear();
    second = DeviceWatch::Subscription();
    WriteTable(kRootLine);
    // Both mounts go, which makes two notices, in the sorted order of their mount points. Neither
    // is an arrival, so the first listener does not pump again.
    EXPECT_EQ(watch.Pump(1s), 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first /media/cdrom", "first /media/stick"}));
}

TEST_F(DeviceWatchTest, PumpWaitsNoLongerThanAskedWhenNothingChanges) {
    WriteTable(kRootLine);
    DeviceWatch watch(TableOnly());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(watch.Pump(200ms), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Pump sets its deadline after start was taken and gives up only once it has passed, so less
    // than 200 ms cannot be measured.
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 900ms);
}

TEST_F(DeviceWatchTest, UsesLibudevsMonitorOnlyWhereADaemonRuns) {
    DeviceWatch watch({"", false, true});
    // Without a daemon the test still checks that the monitor stays off before it skips the rest.
    if (!UdevDaemonRunning()) {
        EXPECT_FALSE(watch.IsUdevMonitorActive());
        GTEST_SKIP() << "no udev daemon runs here";
    }
    EXPECT_TRUE(watch.IsUdevMonitorActive());
    DeviceWatch without({"", false, false});
    EXPECT_FALSE(without.IsUdevMonitorActive());
}

}  // namespace
}  // namespace plat::removable
