#include "platform/xbase/SharedMapping.h"

#include <gtest/gtest.h>

#include "platform/xbase/FileHandle.h"
#include "tools/testsupport/TestEnvironment.h"

namespace plat::xbase {
namespace {

class SharedMappingTest : public quillora::testing::FileTest {};

// Reads through a mapping see every write at once, and bytes the file no longer holds (cut
// shorter by another handle under the mapping) fall back to a plain read that reports it.
TEST_F(SharedMappingTest, ReadsFollowWritesGrowthAndTruncationWithoutFaulting) {
    FileHandle writer;
    Status opened = writer.Open(TempPath("f.bin"), FileHandle::Mode::kCreate);
    ASSERT_TRUE(opened) << opened.Message();
    ASSERT_TRUE(writer.WriteAt(0, std::vector<std::uint8_t>(10000, 'a')));
    FileHandle reader;
    opened = reader.Open(TempPath("f.bin"), FileHandle::Mode::kReadOnly);
    ASSERT_TRUE(opened) << opened.Message();
    reader.MapForReading(1 << 20);
    std::vector<std::uint8_t> bytes(4);
    ASSERT_TRUE(reader.ReadAt(9000, bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, 'a'));
    // A write through another handle, and growth past the old end.
    ASSERT_TRUE(writer.WriteAt(9000, std::vector<std::uint8_t>(4, 'b')));
    ASSERT_TRUE(writer.WriteAt(20000, std::vector<std::uint8_t>(4, 'c')));
    ASSERT_TRUE(reader.ReadAt(9000, bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, 'b'));
    ASSERT_TRUE(reader.ReadAt(20000, bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, 'c'));
    // Cut short under the mapping: the page past the end would fault.
    ASSERT_TRUE(writer.Truncate(100));
    Status shortRead = reader.ReadAt(9000, bytes);
    EXPECT_EQ(shortRead.Code(), ErrorCode::Corrupt);
    EXPECT_NE(shortRead.Message().find("ends before"), std::string::npos) << shortRead.Message();
    ASSERT_TRUE(reader.ReadAt(96, bytes));
    // Past the mapping's length: a plain read.
    ASSERT_TRUE(writer.WriteAt((1 << 20) + 10, std::vector<std::uint8_t>(4, 'd')));
    ASSERT_TRUE(reader.ReadAt((1 << 20) + 10, bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, 'd'));
}

}  // namespace
}  // namespace plat::xbase
