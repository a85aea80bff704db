#include "platform/fs/FreeSpace.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "platform/fs/PathMap.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

class FreeSpaceTest : public quillora::testing::FileTest {};

TEST_F(FreeSpaceTest, AnswersTheFreeBytesOfThePathsVolume) {
    const auto path = plat::fs::ToWindowsPath(m_Temp.Path().string());
    ASSERT_TRUE(path);
    const auto lFree = plat::fs::GetFreeBytes(*path);
    ASSERT_TRUE(lFree) << lFree.Message();
    struct statvfs info {};
    ASSERT_EQ(statvfs(m_Temp.Path().c_str(), &info), 0);
    const std::uint64_t lExpected = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    // Other processes write meanwhile: allow a few mebibytes of difference.
    EXPECT_NEAR(static_cast<double>(*lFree), static_cast<double>(lExpected), 64.0 * 1024 * 1024);

    const auto missing = plat::fs::GetFreeBytes("Q:\\nothing");  // no drive Q: mapped
    EXPECT_FALSE(missing);
}

}  // namespace
