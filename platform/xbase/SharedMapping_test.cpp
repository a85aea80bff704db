#include "platform/xbase/SharedMapping.h"

#include <gtest/gtest.h>

#include "platform/xbase/FileHandle.h"
#include "testsupport/TestEnvironment.h"

namespace plat::xbase {
namespace {

class SharedMappingTest : public quillora::testing::FileTest {};

// Large files are made sparse, in spans of this size: a few written bytes apiece.
constexpr std::uint64_t kSpan = 1 << 16;
constexpr std::uint64_t kLargeFileSpans = 1027;  // a little over 64 MiB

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

// A whole-file mapping of a small file takes little address space at first and more as reads
// reach further: a file grown far past its size at the mapping is read through the mapping,
// its new bytes as written, and only past the length asked for do reads go to the file.
TEST_F(SharedMappingTest, AMappingGrowsWithTheReadsOfAGrowingFile) {
    FileHandle writer;
    Status opened = writer.Open(TempPath("g.bin"), FileHandle::Mode::kCreate);
    ASSERT_TRUE(opened) << opened.Message();
    ASSERT_TRUE(writer.WriteAt(0, std::vector<std::uint8_t>(100, 'a')));
    FileHandle reader;
    opened = reader.Open(TempPath("g.bin"), FileHandle::Mode::kReadOnly);
    ASSERT_TRUE(opened) << opened.Message();
    reader.MapForReading(std::uint64_t{8} << 20);
    // Offsets past the first address space, the last one straddling a doubling.
    const std::uint64_t offsets[] = {kFirstMappedBytes + 7, (std::uint64_t{3} << 20) - 2,
                                     (std::uint64_t{8} << 20) - 4};
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        const auto value = static_cast<std::uint8_t>('b' + i);
        ASSERT_TRUE(writer.WriteAt(offsets[i], std::vector<std::uint8_t>(4, value)));
        std::vector<std::uint8_t> bytes(4);
        ASSERT_TRUE(reader.ReadAt(offsets[i], bytes)) << offsets[i];
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, value)) << offsets[i];
        std::uint8_t mapped = 0;
        ASSERT_TRUE(reader.ReadMappedByte(offsets[i] + 3, mapped)) << offsets[i];
        EXPECT_EQ(mapped, value) << offsets[i];
        // The bytes read before are still served, from wherever the mapping now lies.
        ASSERT_TRUE(reader.ReadMappedByte(99, mapped));
        EXPECT_EQ(mapped, 'a');
    }
    // Past the length asked for: a plain read of the file.
    ASSERT_TRUE(writer.WriteAt(std::uint64_t{8} << 20, std::vector<std::uint8_t>(4, 'z')));
    std::uint8_t mapped = 0;
    EXPECT_FALSE(reader.ReadMappedByte(std::uint64_t{8} << 20, mapped));
    std::vector<std::uint8_t> bytes(4);
    ASSERT_TRUE(reader.ReadAt(std::uint64_t{8} << 20, bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, 'z'));
}

// Writes into a header a handle stores through its mapping reach the file as positioned
// writes do (another open reading with plain reads sees them, and a write reaching past the
// header is a positioned write); a file cut shorter under the mapping makes the store fault,
// which falls back to a positioned write instead of ending the process; a read-only open
// still refuses every write.
TEST_F(SharedMappingTest, HeaderWritesThroughTheMappingReachTheFileAndSurviveACutFile) {
    FileHandle writer;
    Status opened = writer.Open(TempPath("h.bin"), FileHandle::Mode::kCreate);
    ASSERT_TRUE(opened) << opened.Message();
    ASSERT_TRUE(writer.WriteAt(0, std::vector<std::uint8_t>(8192, 'a')));
    writer.MapForReading(1 << 20);
    writer.WriteHeaderThroughMapping(4096);
    FileHandle reader;  // no mapping: plain reads of the file
    opened = reader.Open(TempPath("h.bin"), FileHandle::Mode::kReadOnly);
    ASSERT_TRUE(opened) << opened.Message();
    auto readAt = [&](std::uint64_t in_lOffset, std::size_t in_lSize) {
        std::vector<std::uint8_t> bytes(in_lSize);
        Status read = reader.ReadAt(in_lOffset, bytes);
        EXPECT_TRUE(read) << read.Message();
        return std::string(bytes.begin(), bytes.end());
    };
    const std::vector<std::uint8_t> mark = {'h', 'd', 'r', '!'};
    ASSERT_TRUE(writer.WriteAt(10, mark));
    EXPECT_EQ(readAt(8, 8), "aahdr!aa");
    ASSERT_TRUE(writer.WriteAt(4094, mark));  // across the header's end
    EXPECT_EQ(readAt(4092, 8), "aahdr!aa");
    // Another open empties the file: the store faults and the write still happens.
    FileHandle cutter;
    opened = cutter.Open(TempPath("h.bin"), FileHandle::Mode::kReadWrite);
    ASSERT_TRUE(opened) << opened.Message();
    ASSERT_TRUE(cutter.Truncate(0));
    ASSERT_TRUE(writer.WriteAt(10, mark));
    EXPECT_EQ(readAt(10, 4), "hdr!");
    Result<std::uint64_t> lSize = reader.Size();
    ASSERT_TRUE(lSize);
    EXPECT_EQ(*lSize, 14u);
    // A read-only open maps for reading only.
    reader.MapForReading(1 << 20);
    reader.WriteHeaderThroughMapping(4096);
    EXPECT_FALSE(reader.WriteAt(10, mark));
    EXPECT_EQ(readAt(10, 4), "hdr!");
}

// A file larger than a process would keep of it (sparse, so that it costs no disk): every
// read of a whole-file mapping is served through it, as far into the file as it goes, and
// answers the file's bytes, also those written after it was read.
TEST_F(SharedMappingTest, ReadsAcrossALargeFileSeeEveryWrite) {
    FileHandle writer;
    Status opened = writer.Open(TempPath("big.bin"), FileHandle::Mode::kCreate);
    ASSERT_TRUE(opened) << opened.Message();
    const std::uint64_t lSpans = kLargeFileSpans;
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
        std::uint8_t mapped = 0xAA;
        ASSERT_TRUE(reader.ReadMappedByte(lOffset, mapped)) << "span " << lSpan;
        ASSERT_EQ(mapped, static_cast<std::uint8_t>(lSpan)) << "span " << lSpan;
    }
    // Spans read before, changed since.
    for (std::uint64_t lSpan = 0; lSpan < lSpans; lSpan += 97) {
        ASSERT_TRUE(writer.WriteAt(lSpan * kSpan, std::vector<std::uint8_t>{0xEE}));
        ASSERT_TRUE(reader.ReadAt(lSpan * kSpan, byte));
        EXPECT_EQ(byte[0], 0xEE) << "span " << lSpan;
        std::uint8_t mapped = 0xAA;
        ASSERT_TRUE(reader.ReadMappedByte(lSpan * kSpan, mapped)) << "span " << lSpan;
        EXPECT_EQ(mapped, 0xEE) << "span " << lSpan;
    }
}

// A byte read through the mapping alone (the read of a deletion mark at every step of a walk)
// answers the file's byte wherever the mapping serves it, and declines, without faulting,
// wherever it does not: past the mapping, past the end of a file cut shorter under it, on a
// handle not mapped. A plain read still answers those bytes the file holds. A prefetch of any
// of those bytes does nothing visible and never faults.
TEST_F(SharedMappingTest, AByteReadThroughTheMappingAloneAnswersOrDeclinesWithoutFaulting) {
    const std::uint64_t lSpans = kLargeFileSpans;
    FileHandle writer;
    Status opened = writer.Open(TempPath("b.bin"), FileHandle::Mode::kCreate);
    ASSERT_TRUE(opened) << opened.Message();
    ASSERT_TRUE(writer.Truncate(lSpans * kSpan));  // sparse: holes read as zeros
    for (std::uint64_t lSpan = 0; lSpan < lSpans; ++lSpan) {
        ASSERT_TRUE(writer.WriteAt(lSpan * kSpan + 1,
                                   std::vector<std::uint8_t>{static_cast<std::uint8_t>(lSpan)}));
    }
    FileHandle mapped, plain;
    ASSERT_TRUE(mapped.Open(TempPath("b.bin"), FileHandle::Mode::kReadOnly));
    ASSERT_TRUE(plain.Open(TempPath("b.bin"), FileHandle::Mode::kReadOnly));
    const std::uint64_t lMapped = (lSpans - 1) * kSpan;  // the last span lies past the mapping
    mapped.MapForReading(lMapped);

    // Every span the mapping covers is served; the one past it is declined.
    for (std::uint64_t lSpan = 0; lSpan < lSpans; ++lSpan) {
        std::uint8_t byte = 0xAA;
        std::uint64_t lOffset = lSpan * kSpan + 1;
        mapped.Prefetch(lOffset);
        bool bServed = mapped.ReadMappedByte(lOffset, byte);
        ASSERT_EQ(bServed, lOffset < lMapped) << "span " << lSpan;
        if (bServed) {
            ASSERT_EQ(byte, static_cast<std::uint8_t>(lSpan)) << "span " << lSpan;
        }
        std::vector<std::uint8_t> read(1);
        ASSERT_TRUE(mapped.ReadAt(lOffset, read)) << "span " << lSpan;
        ASSERT_EQ(read[0], static_cast<std::uint8_t>(lSpan)) << "span " << lSpan;
    }

    // The file cut shorter under the mapping: bytes of its last page still read (as the
    // file's bytes or zeros past its end), those of pages past it fault and are declined.
    ASSERT_TRUE(writer.WriteAt(kSpan + 2, std::vector<std::uint8_t>{'z'}));
    ASSERT_TRUE(writer.Truncate(kSpan + 3));
    struct Case {
        std::uint64_t m_lOffset;
        bool m_bServed;
        std::uint8_t m_Byte;  // when served
    };
    const Case cases[] = {
        {0, true, 0},
        {kSpan + 1, true, 1},
        {kSpan + 2, true, 'z'},
        {kSpan + 3, true, 0},      // past the end, in the file's last page
        {kSpan + 8192, false, 0},  // a page past the end: the load faults
        {lMapped - 1, false, 0},   // the mapping's last byte, long cut off
        {lMapped, false, 0},       // past the mapping
        {std::uint64_t{1} << 40, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_lOffset);
        mapped.Prefetch(c.m_lOffset);
        plain.Prefetch(c.m_lOffset);
        std::uint8_t byte = 0xAA;
        EXPECT_FALSE(plain.ReadMappedByte(c.m_lOffset, byte));  // not mapped: never served
        ASSERT_EQ(mapped.ReadMappedByte(c.m_lOffset, byte), c.m_bServed);
        if (c.m_bServed) {
            EXPECT_EQ(byte, c.m_Byte);
        }
    }
    std::vector<std::uint8_t> read(1);
    EXPECT_EQ(mapped.ReadAt(kSpan + 8192, read).Code(), ErrorCode::Corrupt);
}

}  // namespace
}  // namespace plat::xbase
