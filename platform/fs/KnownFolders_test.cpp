#include "platform/fs/KnownFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/fs/DriveCTest.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;
using KnownFoldersTest = DriveCTest;

TEST_F(KnownFoldersTest, FoldersOfThePrefixAreMadeOnFirstUse) {
    EXPECT_EQ(*WindowsFolder(), "C:\\Windows");
    EXPECT_EQ(*FontsFolder(), "C:\\Windows\\Fonts");
    EXPECT_EQ(*SystemFolder(), "C:\\Windows\\System32");
    EXPECT_EQ(*TempFolder(), "C:\\Windows\\Temp");
    for (const char* folder : {"Windows/Fonts", "Windows/System32", "Windows/Temp"}) {
        EXPECT_TRUE(stdfs::is_directory(Host(folder))) << folder;
    }
}

TEST_F(KnownFoldersTest, TheFontsFolderIsTheUsersFontFolderUnlessThePrefixMapsIt) {
    // By default a link to $XDG_DATA_HOME/fonts, which is made.
    const stdfs::path userFonts = stdfs::path(std::getenv("XDG_DATA_HOME")) / "fonts";
    ASSERT_EQ(*FontsFolder(), "C:\\Windows\\Fonts");
    EXPECT_TRUE(stdfs::is_symlink(Host("Windows/Fonts")));
    EXPECT_TRUE(stdfs::equivalent(Host("Windows/Fonts"), userFonts));
    // A second call keeps the link.
    ASSERT_TRUE(FontsFolder());
    EXPECT_TRUE(stdfs::equivalent(Host("Windows/Fonts"), userFonts));

    // A folder of the prefix (any letter case) is the fonts folder as it is.
    stdfs::remove(Host("Windows/Fonts"));
    stdfs::create_directories(Host("Windows/FONTS"));
    ASSERT_TRUE(FontsFolder());
    EXPECT_FALSE(stdfs::exists(Host("Windows/Fonts")));
    EXPECT_EQ(*ToHostPath("C:\\Windows\\Fonts\\a.ttf"), Host("Windows/FONTS/a.ttf"));
}

TEST_F(KnownFoldersTest, TemporaryFilesAreNewAndUnique) {
    Result<std::string> first = MakeTempFile();
    Result<std::string> second = MakeTempFile();
    ASSERT_TRUE(first) << first.Message();
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->rfind("C:\\Windows\\Temp\\qlr", 0), 0u) << *first;
    EXPECT_TRUE(stdfs::is_regular_file(*ToHostPath(*first)));

    stdfs::create_directory(Host("Work"));
    Result<std::string> inFolder = MakeTempFile("c:\\work\\", "b\xE9");
    ASSERT_TRUE(inFolder) << inFolder.Message();
    EXPECT_EQ(inFolder->rfind("C:\\work\\b\xE9", 0), 0u);
    EXPECT_EQ(inFolder->size(), std::string("C:\\work\\b\xE9").size() + 6);
    EXPECT_TRUE(stdfs::is_regular_file(*ToHostPath(*inFolder)));

    EXPECT_EQ(MakeTempFile("C:\\work", "a\\b").Code(), ErrorCode::InvalidName);
    EXPECT_FALSE(MakeTempFile("C:\\missing"));
}

}  // namespace
}  // namespace plat::fs
