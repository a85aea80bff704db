/*
 * Checks the probe against a made-up machine whose mount table, sysfs tree and label links are
 * plain files in a temporary folder. One test mounts four kinds of drive and compares the facts of
 * each, another takes the write bit from a root folder, and the last points the probe at a mount
 * table that doesn't exist.
 */
#include "platform/removable/DriveProbe.h"

#include <gtest/gtest.h>

#include "platform/fs/DriveCTest.h"
#include "platform/removable/RemovableTestSupport.h"

namespace plat::removable {
namespace {

using quillora::testing::FakeMachine;
using quillora::testing::FakeMount;

class DriveProbeTest : public fs::DriveCTest {
protected:
    // Its constructor already switches the process to its own sources, so every test body starts
    // with a table that holds just the root file system.
    FakeMachine m_Machine{TempPath("machine")};
};

TEST_F(DriveProbeTest, DrivesAreRecognisedFromTheMountTable) {
    FakeMount stick;
    stick.m_cLetter = 'E';
    stick.m_Label = "BOOKS";
    m_Machine.Mount(stick);
    // Mapped in lower case and probed as 'D' below, while the stick is mapped as 'E' and probed as
    // 'e': either case must work.
    FakeMount pressed;
    pressed.m_cLetter = 'd';
    pressed.m_FileSystem = "iso9660";
    pressed.m_Options = "ro,nosuid";
    pressed.m_Vendor = "HL-DT-ST";
    m_Machine.Mount(pressed);
    FakeMount zip;
    zip.m_cLetter = 'F';
    // The padding must be gone from the probed name, as the table below expects "IOMEGA".
    zip.m_Vendor = "IOMEGA  ";
    zip.m_bMedium = false;
    m_Machine.Mount(zip);
    FakeMount share;
    share.m_cLetter = 'G';
    share.m_FileSystem = "nfs4";
    // Without a sysfs entry the probe keeps its defaults: not removable, medium present, no maker.
    share.m_bBlockDevice = false;
    m_Machine.Mount(share);

    struct Case {
        char m_cLetter;
        fs::DriveType m_Type;
        bool m_bRemovable;
        bool m_bMedium;
        bool m_bReadOnly;
        const char* m_pLabel;
        const char* m_pVendor;
    };
    const Case cases[] = {
        {'e', fs::DriveType::Removable, true, true, false, "BOOKS", "SanDisk"},
        {'D', fs::DriveType::CdRom, true, true, true, "", "HL-DT-ST"},
        {'F', fs::DriveType::Removable, true, false, false, "", "IOMEGA"},
        {'G', fs::DriveType::Remote, false, true, false, "", ""},
        // C: lies on the root file system of the test's machine.
        {'C', fs::DriveType::Fixed, false, true, false, "", ""},
    };
    for (const Case& c : cases) {
        Result<DriveFacts> facts = ProbeDrive(c.m_cLetter);
        ASSERT_TRUE(facts) << c.m_cLetter << ": " << facts.Message();
        EXPECT_EQ(facts->m_cLetter, std::toupper(c.m_cLetter));
        EXPECT_EQ(facts->m_Type, c.m_Type) << c.m_cLetter;
        EXPECT_EQ(facts->m_bRemovableMedium, c.m_bRemovable) << c.m_cLetter;
        EXPECT_EQ(facts->m_bMediumPresent, c.m_bMedium) << c.m_cLetter;
        EXPECT_EQ(facts->m_bReadOnly, c.m_bReadOnly) << c.m_cLetter;
        EXPECT_EQ(facts->m_Label, c.m_pLabel) << c.m_cLetter;
        EXPECT_EQ(facts->m_Vendor, c.m_pVendor) << c.m_cLetter;
    }
    // The mounts are invented but the root is a real folder, so its free space can be measured.
    EXPECT_TRUE(FreeBytes(*ProbeDrive('E')));
    EXPECT_EQ(ProbeDrive('Q').Code(), ErrorCode::PathNotFound);
}

TEST_F(DriveProbeTest, ARootWithoutAWriteBitIsReadOnly) {
    FakeMount stick;
    stick.m_cLetter = 'H';
    const std::filesystem::path root = m_Machine.Mount(stick);
    // The mount options stay "rw", so the folder's mode alone must make the drive read-only. The
    // probe reads the mode bits, so this holds even when the tests run as root.
    std::filesystem::permissions(root, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_TRUE(ProbeDrive('H')->m_bReadOnly);
}

TEST_F(DriveProbeTest, AMissingMountTableIsReported) {
    // Overrides the sources that m_Machine set. Drive C: still has a valid root, so the probe gets
    // as far as opening the table and fails there.
    UseSourcesForTesting({TempPath("no-such-table").string(), "/nonexistent", "/nonexistent"});
    Result<DriveFacts> facts = ProbeDrive('C');
    EXPECT_EQ(facts.Code(), ErrorCode::NotFound);
    EXPECT_NE(facts.Message().find("no-such-table"), std::string::npos) << facts.Message();
}

}  // namespace
}  // namespace plat::removable
