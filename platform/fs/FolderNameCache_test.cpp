#include "platform/fs/FolderNameCache.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fs/DriveCTest.h"
#include "platform/fs/HostStat.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;
using quillora::testing::WriteFileBytes;
using FolderNameCacheTest = DriveCTest;

TEST_F(FolderNameCacheTest, ChangesByOthersAreSeenAtOnce) {
    stdfs::create_directory(Host("Lib"));
    WriteFileBytes(Host("Lib/Book.dbf"), "x");
    EXPECT_EQ(*ToHostPath("C:\\lib\\BOOK.DBF"), Host("Lib/Book.dbf"));  // the folder is cached

    // Changed behind the layer's back, without a pause: every lookup sees the change.
    stdfs::rename(Host("Lib/Book.dbf"), Host("Lib/Other.dbf"));
    EXPECT_EQ(*ToHostPath("C:\\lib\\BOOK.DBF"), Host("Lib/BOOK.DBF"));  // gone: kept as written
    EXPECT_EQ(*ToHostPath("C:\\lib\\other.DBF"), Host("Lib/Other.dbf"));
    WriteFileBytes(Host("Lib/book.dbf"), "y");
    WriteFileBytes(Host("Lib/BOOK.dbf"), "z");
    EXPECT_EQ(*ToHostPath("C:\\lib\\Book.Dbf"), Host("Lib/BOOK.dbf"));  // first in byte order
    stdfs::remove(Host("Lib/BOOK.dbf"));
    EXPECT_EQ(*ToHostPath("C:\\lib\\Book.Dbf"), Host("Lib/book.dbf"));

    // The folder itself replaced by another of the same name.
    stdfs::rename(Host("Lib"), Host("Old"));
    stdfs::create_directory(Host("Lib"));
    WriteFileBytes(Host("Lib/New.dbf"), "n");
    EXPECT_EQ(*ToHostPath("C:\\LIB\\book.dbf"), Host("Lib/book.dbf"));
    EXPECT_EQ(*ToHostPath("C:\\LIB\\NEW.DBF"), Host("Lib/New.dbf"));
}

TEST_F(FolderNameCacheTest, ANameExpectedToBeNewIsStillFoundInAnyCase) {
    stdfs::create_directory(Host("Dir"));
    WriteFileBytes(Host("Dir/Data.txt"), "x");
    WriteFileBytes(Host("Dir/DATA.txt"), "x");
    const struct {
        const char* m_pPath;
        const char* m_pHost;
        bool m_bExists;
    } cases[] = {
        {"C:\\dir\\Data.txt", "Dir/Data.txt", true},  // as written wins over byte order
        {"C:\\dir\\data.TXT", "Dir/DATA.txt", true},
        {"C:\\dir\\fresh.txt", "Dir/fresh.txt", false},
        {"C:\\new\\sub\\x.txt", "new/sub/x.txt", false},
    };
    for (const auto& c : cases) {
        for (Expect expect : {Expect::Existing, Expect::New}) {
            Result<HostEntry> entry = ResolveHostEntry(c.m_pPath, expect);
            ASSERT_TRUE(entry) << c.m_pPath;
            EXPECT_EQ(entry->m_Path, Host(c.m_pHost)) << c.m_pPath;
            EXPECT_EQ(entry->m_bExists, c.m_bExists) << c.m_pPath;
            if (c.m_bExists) {
                EXPECT_TRUE(S_ISREG(entry->m_Info.st_mode)) << c.m_pPath;
            }
        }
    }
}

TEST_F(FolderNameCacheTest, AForkedChildKeepsItsHandsOffTheParentsCache) {
    stdfs::create_directory(Host("Shared"));
    EXPECT_EQ(FindCachedEntryNoCase(Host("Shared"), "none", ""), "");  // cached in the parent
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WriteFileBytes(Host("Shared/NEW.txt"), "c");
        _exit(FindCachedEntryNoCase(Host("Shared"), "new.TXT", "") == "NEW.txt" ? 0 : 1);
    }
    int lStatus = -1;
    ASSERT_EQ(waitpid(child, &lStatus, 0), child);
    EXPECT_TRUE(WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0);
    EXPECT_EQ(FindCachedEntryNoCase(Host("Shared"), "new.txt", ""), "NEW.txt");
}

}  // namespace
}  // namespace plat::fs
