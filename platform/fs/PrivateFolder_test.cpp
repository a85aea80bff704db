#include "platform/fs/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fs/DriveCTest.h"
#include "testsupport/TestEnvironment.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;

class PrivateFolderTest : public DriveCTest {
protected:
    mode_t ModeOf(const std::string& in_Name) const {
        struct stat info {};
        EXPECT_EQ(0, lstat(Host(in_Name).c_str(), &info));
        return info.st_mode & 07777;
    }
};

TEST_F(PrivateFolderTest, CreatesOrTightensTheUsersOwnFolder) {
    ASSERT_TRUE(MakePrivateFolder("C:\\Work"));
    EXPECT_TRUE(stdfs::is_directory(Host("Work")));
    EXPECT_EQ(ModeOf("Work"), 0700u);
    // An existing folder of this user that others could enter is closed to them.
    stdfs::create_directory(Host("Open"));
    chmod(Host("Open").c_str(), 0777);
    ASSERT_TRUE(MakePrivateFolder("c:\\open"));
    EXPECT_EQ(ModeOf("Open"), 0700u);
    // A missing parent is a failure with the path.
    Status missing = MakePrivateFolder("C:\\No\\Work");
    EXPECT_FALSE(missing.IsOk());
    EXPECT_NE(missing.Message().find("Work"), std::string::npos) << missing.Message();
}

TEST_F(PrivateFolderTest, RefusesLinksFilesAndOtherUsersFolders) {
    // A link planted under the name is not followed, and what it points at is left alone.
    stdfs::create_directory(Host("Victim"));
    chmod(Host("Victim").c_str(), 0755);
    stdfs::create_directory_symlink(Host("Victim"), Host("Link"));
    Status link = MakePrivateFolder("C:\\Link");
    EXPECT_EQ(link.Code(), ErrorCode::AccessDenied);
    EXPECT_NE(link.Message().find("symbolic link"), std::string::npos) << link.Message();
    EXPECT_EQ(ModeOf("Victim"), 0755u);

    quillora::testing::WriteFileBytes(Host("File"), "x");
    EXPECT_EQ(MakePrivateFolder("C:\\File").Code(), ErrorCode::NotFolder);

    if (geteuid() != 0) {
        GTEST_SKIP() << "handing a folder to another user needs root";
    }
    stdfs::create_directory(Host("Planted"));
    ASSERT_EQ(0, chown(Host("Planted").c_str(), 65534, 65534));
    chmod(Host("Planted").c_str(), 0777);
    Status planted = MakePrivateFolder("C:\\Planted");
    EXPECT_EQ(planted.Code(), ErrorCode::AccessDenied);
    EXPECT_NE(planted.Message().find("another user"), std::string::npos) << planted.Message();
    EXPECT_EQ(ModeOf("Planted"), 0777u);
}

}  // namespace
}  // namespace plat::fs
