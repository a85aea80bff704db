#include "platform/fs/MappedFile.h"

#include <gtest/gtest.h>

#include "platform/fs/DriveCTest.h"
#include "platform/fs/FileOperations.h"

namespace plat::fs {
namespace {

using MappedFileTest = DriveCTest;

TEST_F(MappedFileTest, MapsTheWholeFileReadOnlyAndHoldsItOpen) {
    std::string bytes(4000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    quillora::testing::WriteFileBytes(Host("x.htm"), bytes);
    {
        Result<MappedFile> mapped = MappedFile::Open("c:/X.HTM");
        ASSERT_TRUE(mapped) << mapped.Message();
        EXPECT_EQ(mapped->View(), bytes);
        EXPECT_TRUE(*IsFileInUse("C:\\x.htm"));
        MappedFile moved = std::move(*mapped);
        EXPECT_EQ(moved.Size(), 4000u);
        EXPECT_EQ(mapped->Data(), nullptr);
    }
    EXPECT_FALSE(*IsFileInUse("C:\\x.htm"));

    quillora::testing::WriteFileBytes(Host("empty"), "");
    Result<MappedFile> empty = MappedFile::Open("C:\\empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Size(), 0u);
    EXPECT_EQ(MappedFile::Open("C:\\missing.htm").Code(), ErrorCode::NotFound);
}

}  // namespace
}  // namespace plat::fs
