#include "platform/fs/Volumes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/DriveCTest.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;
using VolumesTest = DriveCTest;

constexpr const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "30 22 11:0 / /media/cdrom ro,nosuid,nodev - iso9660 /dev/sr0 ro\n"
    "31 22 0:45 / /mnt/my\\040share rw - cifs //server/share rw,vers=3.0\n"
    "32 22 0:46 / /tmp rw,nosuid master:3 shared:4 - tmpfs tmpfs rw\n"
    "33 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n"
    "34 22 0:50 /sub /srv/bind rw - nfs4 srv:/export rw\n"
    "not a mount line\n"
    "35 22 8:33 / /data rw - ext4 /dev/sdc1 rw\n"
    "36 35 8:34 / /data rw - xfs /dev/sdc2 rw\n";

TEST_F(VolumesTest, MountTableParsesAndFindsTheDeepestMount) {
    const std::vector<MountEntry> table = ParseMountInfo(kMountInfo);
    ASSERT_EQ(table.size(), 8u);
    EXPECT_EQ(table[2].m_MountPoint, "/mnt/my share");
    EXPECT_EQ(table[2].m_Source, "//server/share");
    EXPECT_EQ(table[5].m_Root, "/sub");
    EXPECT_EQ(table[4].m_Device, "8:17");
    // The mount's own options (not the file system's): "errors=remount-ro" is not read-only.
    EXPECT_FALSE(table[0].IsReadOnlyMount());
    EXPECT_TRUE(table[1].IsReadOnlyMount());
    EXPECT_EQ(table[3].m_Options, "rw,nosuid");

    struct Case {
        const char* m_pHostPath;
        const char* m_pMountPoint;
        const char* m_pFileSystem;
    };
    const Case cases[] = {
        {"/media/cdrom/Setup", "/media/cdrom", "iso9660"},
        {"/media/cdromX", "/", "ext4"},  // component boundaries count
        {"/mnt/my share/a", "/mnt/my share", "cifs"},
        {"/tmp", "/tmp", "tmpfs"},
        {"/home/user", "/", "ext4"},
        {"/data/x", "/data", "xfs"},  // mounted over: the last one wins
    };
    for (const Case& c : cases) {
        const MountEntry* pMount = FindMount(table, c.m_pHostPath);
        ASSERT_NE(pMount, nullptr) << c.m_pHostPath;
        EXPECT_EQ(pMount->m_MountPoint, c.m_pMountPoint) << c.m_pHostPath;
        EXPECT_EQ(pMount->m_FileSystem, c.m_pFileSystem) << c.m_pHostPath;
    }
    EXPECT_EQ(FindMount({}, "/x"), nullptr);
}

TEST_F(VolumesTest, DriveTypesFollowTheFileSystemAndSysfs) {
    // A small sysfs: sdb1 is a partition of a removable disk, sda1 of a fixed one.
    const stdfs::path sys = m_Temp.Path() / "sys";
    for (const char* disk : {"sda", "sdb"}) {
        stdfs::create_directories(sys / "devices/block" / disk / (std::string(disk) + "1"));
        quillora::testing::WriteFileBytes(sys / "devices/block" / disk / "removable",
                                          disk == std::string("sdb") ? "1\n" : "0\n");
    }
    stdfs::create_directories(sys / "dev/block");
    stdfs::create_directory_symlink(sys / "devices/block/sda/sda1", sys / "dev/block/8:1");
    stdfs::create_directory_symlink(sys / "devices/block/sdb/sdb1", sys / "dev/block/8:17");

    const std::vector<MountEntry> table = ParseMountInfo(kMountInfo);
    const DriveType expected[] = {DriveType::Fixed,   DriveType::CdRom,     DriveType::Remote,
                                  DriveType::RamDisk, DriveType::Removable, DriveType::Remote,
                                  DriveType::Fixed,   DriveType::Fixed};
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(ClassifyMount(table[i], sys.string()), expected[i]) << table[i].m_MountPoint;
    }
}

TEST_F(VolumesTest, QueriesOfTheRealVolumes) {
    EXPECT_EQ(GetDriveType("Q:\\"), DriveType::NoRootFolder);
    const DriveType c = GetDriveType("C:\\");
    EXPECT_NE(c, DriveType::NoRootFolder);
    EXPECT_NE(c, DriveType::Unknown);

    Result<VolumeInfo> volume = GetVolumeInfo("C:\\");
    ASSERT_TRUE(volume) << volume.Message();
    EXPECT_FALSE(volume->m_MountPoint.empty());
    EXPECT_FALSE(volume->m_FileSystem.empty());
    EXPECT_GT(volume->m_lMaxComponentLength, 0u);
    EXPECT_EQ(GetVolumeInfo("Q:\\").Code(), ErrorCode::PathNotFound);

    // A folder that does not exist yet is measured on the volume that will hold it.
    Result<SpaceInfo> space = GetFreeSpace("C:\\not\\there\\yet");
    ASSERT_TRUE(space) << space.Message();
    EXPECT_GT(space->m_TotalBytes, 0u);
    EXPECT_LE(space->m_AvailableBytes, space->m_FreeBytes);
    EXPECT_LE(space->m_FreeBytes, space->m_TotalBytes);
}

// The space of a folder is that of the file system holding the folder itself, not of its
// drive's root: a small file system mounted below the host's root, as a product folder may
// be, reports its own few bytes (and a folder not made yet inside it, the same).
TEST_F(VolumesTest, FreeSpaceIsTheFoldersOwnFileSystems) {
    const stdfs::path small = TempPath("small");
    const quillora::testing::SmallFileSystem mounted(small, "1m");
    if (!mounted.IsMounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.Why();
    }
    quillora::testing::WriteFileBytes(small / "taken", std::string(256 * 1024, 'x'));

    Result<std::string> folder = ToWindowsPath((small / "product" / "not" / "yet").string());
    ASSERT_TRUE(folder) << folder.Message();
    Result<SpaceInfo> space = GetFreeSpace(*folder);
    ASSERT_TRUE(space) << space.Message();
    EXPECT_EQ(space->m_TotalBytes, 1024u * 1024u);
    EXPECT_LE(space->m_AvailableBytes, 1024u * 1024u - 256u * 1024u);
    EXPECT_GT(space->m_AvailableBytes, 0u);
    // The drive's root (the host's root) is another file system.
    Result<SpaceInfo> root = GetFreeSpace(folder->substr(0, 3));
    ASSERT_TRUE(root) << root.Message();
    EXPECT_NE(root->m_TotalBytes, space->m_TotalBytes);
}

}  // namespace
}  // namespace plat::fs
