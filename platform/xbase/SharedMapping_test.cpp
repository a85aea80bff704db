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

// Reads over more of a file than the mapping keeps resident: those past the budget go to the
// file, and every read answers the file's bytes, also those written after it was read.
TEST_F(SharedMappingTest, ReadsPastTheResidentBudgetStillSeeEveryWrite) {
    FileHandle writer;
    Status opened = writer.Open(TempPath("big.bin"), FileHandle::Mode::kCreate);
    ASSERT_TRUE(opened) << opened.Message();
    constexpr std::uint64_t kSpan = 1 << 16;
    const std::uint64_t lSpans = SharedMapping::kResidentBudget / kSpan * 2 + 3;
    ASSERT_TRUE(writer.Truncate(lSpans * kSpan));  // sparse: holes read as zeros
    FileHandle reader;
    opened = reader.Open(TempPath("big.bin"), FileHandle::Mode::kReadOnly);
    ASSERT_TRUE(opened) << opened.Message();
    reader.MapForReading(kMapWholeFile);
    std::vector<std::uint8_t> byte(1);
    for (std::uint64_t lSpan = 0; lSpan < lSpans; ++lSpan) {
        std::uint64_t lOffset = lSpan * kSpan + lSpan % 7;
        ASSERT_TRUE(
            writer.WriteAt(lOffset, std::vector<std::uint8_t>{static_cast<std::uint8_t>(lSpan)}));
        ASSERT_TRUE(reader.ReadAt(lOffset, byte));
        ASSERT_EQ(byte[0], static_cast<std::uint8_t>(lSpan)) << "span " << lSpan;
    }
    // Spans read through the mapping and past it, changed since.
    for (std::uint64_t lSpan = 0; lSpan < lSpans; lSpan += 97) {
        ASSERT_TRUE(writer.WriteAt(lSpan * kSpan, std::vector<std::uint8_t>{0xEE}));
        ASSERT_TRUE(reader.ReadAt(lSpan * kSpan, byte));
        EXPECT_EQ(byte[0], 0xEE) << "span " << lSpan;
    }
}

}  // namespace
}  // namespace plat::xbase
