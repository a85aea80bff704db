/*
 * Checks the order in which the environment's variables choose the lock folder, and the mapping
 * from semaphore names to file names. Each folder case sets its variables in a block of its own,
 * so that they end with the block and don't reach the next case.
 */
#include "platform/sync/LockFolder.h"

#include <sys/stat.h>

#include <set>
#include <system_error>

#include "platform/sync/SyncTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace plat::sync {
namespace {

using testing::ScopedEnvironmentVariable;

class LockFolderTest : public quillora::testing::FileTest {};

TEST_F(LockFolderTest, PrefersTheRuntimeFolderThenThePrefixThenHome) {
    const std::string kTemp = m_Temp.Path().string();
    {
        ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", kTemp + "/run");
        EXPECT_EQ(LockFolder().Value(), m_Temp.Path() / "run" / "quillora-locks");
    }
    {
        // An empty value must count as unset; otherwise the folder would be the relative path
        // "quillora-locks".
        ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", "");
        EXPECT_EQ(LockFolder().Value(), m_Prefix.Path() / "run" / "locks");
    }
    {
        ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
        ScopedEnvironmentVariable prefix("QUILLORA_PREFIX", std::nullopt);
        ScopedEnvironmentVariable home("HOME", kTemp + "/home");
        std::filesystem::path folder = LockFolder().Value();
        EXPECT_EQ(folder, m_Temp.Path() / "home/.local/share/quillora/run/locks");
        struct stat state {};
        ASSERT_EQ(stat(folder.c_str(), &state), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(state.st_mode & 0777, 0700u);  // only the user may place locks there
    }
    {
        ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
        ScopedEnvironmentVariable prefix("QUILLORA_PREFIX", std::nullopt);
        ScopedEnvironmentVariable home("HOME", std::nullopt);
        Result<std::filesystem::path> none = LockFolder();
        EXPECT_EQ(none.Code(), ErrorCode::PathNotFound);
        EXPECT_EQ(none.GetStatus().HostError(), ENOENT);
    }
}

TEST_F(LockFolderTest, TurnsEveryNameIntoOneSafeFileName) {
    struct Case {
        std::string m_Name;
        std::string m_FileName;
    };
    // The byte case gives its length of 3, since a plain literal would end at the NUL and lose the
    // "z".
    const Case cases[] = {
        {"KrdSemaphore", "KrdSemaphore.lock"},
        {"krdsemaphore", "krdsemaphore.lock"},
        {"Book-Attributes_1.x", "Book-Attributes_1.x.lock"},
        {"..", "%2E..lock"},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd.lock"},
        {"Global\\Name", "Global%5CName.lock"},
        {"a b%", "a%20b%25.lock"},
        {std::string("\xE9\0z", 3), "%E9%00z.lock"},
        {"", ".lock"},
    };
    std::set<std::string> lSeen;
    for (const Case& c : cases) {
        EXPECT_EQ(LockFileName(c.m_Name).Value(), c.m_FileName) << c.m_Name;
        // insert reports false for a value already in the set, so two names sharing one file name
        // would fail here.
        EXPECT_TRUE(lSeen.insert(LockFileName(c.m_Name).Value()).second) << c.m_Name;
    }
    // Each '/' takes three characters, so 100 of them make 300 and the suffix brings it to 305,
    // though the name itself is short enough.
    Result<std::string> tooLong = LockFileName(std::string(100, '/'));
    EXPECT_EQ(tooLong.Code(), ErrorCode::TooLong);
    EXPECT_EQ(tooLong.GetStatus().HostError(), ENAMETOOLONG);
}

}  // namespace
}  // namespace plat::sync
