/*
 * Tests LZ expansion on real files in a temporary folder, first with a font packed by the
 * mscompress tool and then with SZDD data built by hand. LiteralSzdd needs no compressor and lets
 * a header state a length its data does not have. The failure tests put a known target in place,
 * make ExpandFile fail and then check that the target's bytes are unchanged.
 */
#include "platform/lzexpand/LzExpand.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

namespace plat::lz {
namespace {

using quillora::testing::FileTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

// The font must be installed on the host, and mscompress too, for the first test to pass.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The SZDD form with every byte stored as a literal: one flag byte of set bits before each
// group of eight bytes. in_lStatedLength is what the header claims.
std::string LiteralSzdd(const std::string& in_Data, std::uint32_t in_lStatedLength) {
    // The literal is split because a hex escape takes in every hex digit after it, so "\x33A"
    // would be read as one escape. The length 9 is the signature plus the method byte.
    std::string out(
        "SZDD\x88\xf0\x27\x33"
        "A",
        9);
    out += '\0';  // no missing character
    for (int i = 0; i < 4; ++i) {
        // Low byte first: 156 is stored as 9C 00 00 00.
        out += static_cast<char>(in_lStatedLength >> (8 * i));
    }
    // The last group may be shorter than eight bytes, since substr stops at the end of the data.
    // 56 bytes give 7 groups of 9, so 63 bytes after the 14 of the header.
    for (std::size_t i = 0; i < in_Data.size(); i += 8) {
        out += '\xFF';
        out += in_Data.substr(i, 8);
    }
    return out;
}

class LzExpandTest : public FileTest {
protected:
    // LzSource::Open and ExpandFile take Windows paths, while the test helpers use host paths. A
    // failed mapping is recorded but does not stop the test; the empty string is then used.
    std::string Windows(const std::string& in_Name) const {
        Result<std::string> path = fs::ToWindowsPath(TempPath(in_Name).string());
        EXPECT_TRUE(path) << path.Message();
        return path ? *path : std::string();
    }
};

TEST_F(LzExpandTest, AFontCompressedByMscompressExpandsToItsOriginal) {
    const std::string original = ReadFileBytes(kDejaVu);
    WriteFileBytes(TempPath("MONO.TTF"), original);
    const auto compressed = RunCommand({"mscompress", TempPath("MONO.TTF").string()});
    ASSERT_EQ(compressed.m_lExitCode, 0) << compressed.m_Output;
    ASSERT_EQ(ReadFileBytes(TempPath("MONO.TTF_")).substr(0, 4), "SZDD");

    Result<LzSource> source = LzSource::Open(Windows("MONO.TTF_"));
    ASSERT_TRUE(source) << source.Message();
    EXPECT_TRUE(source->IsCompressed());
    EXPECT_EQ(source->ExpandedLength(), original.size());
    Result<std::string> content = source->ReadAll(1 << 26);
    ASSERT_TRUE(content) << content.Message();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole fonts.
    EXPECT_TRUE(*content == original);

    ASSERT_TRUE(ExpandFile(Windows("MONO.TTF_"), Windows("out.ttf")));
    EXPECT_TRUE(ReadFileBytes(TempPath("out.ttf")) == original);
    // A file that is not compressed is copied as it is.
    ASSERT_TRUE(ExpandFile(Windows("MONO.TTF"), Windows("plain.ttf")));
    EXPECT_TRUE(ReadFileBytes(TempPath("plain.ttf")) == original);
    Result<LzSource> plain = LzSource::Open(Windows("MONO.TTF"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->IsCompressed());
    EXPECT_EQ(plain->ExpandedLength(), original.size());
}

TEST_F(LzExpandTest, DamagedDataFailsAndLeavesTheOldTargetWhole) {
    const std::string data = "The quick brown fox jumps over the lazy dog, 0123456789.";
    WriteFileBytes(TempPath("good.tx_"), LiteralSzdd(data, data.size()));
    ASSERT_TRUE(ExpandFile(Windows("good.tx_"), Windows("target.txt")));
    ASSERT_EQ(ReadFileBytes(TempPath("target.txt")), data);

    struct Case {
        const char* m_pWhat;
        std::string m_Bytes;
    };
    const std::string whole = LiteralSzdd(data, data.size());
    // The whole file has 77 bytes. Cutting 20 leaves 57, which hold 38 of the 56 data bytes; the
    // second case has all its data but a header stating 156; the third keeps 12 of the 14 header
    // bytes, so Open already refuses it.
    const Case cases[] = {
        {"data cut short", whole.substr(0, whole.size() - 20)},
        {"header claims more", LiteralSzdd(data, data.size() + 100)},
        {"header cut inside", whole.substr(0, 12)},
    };
    // The header case must stay last: bad.tx_ still holds its bytes when Open is checked after the
    // loop.
    for (const Case& c : cases) {
        WriteFileBytes(TempPath("bad.tx_"), c.m_Bytes);
        Status expanded = ExpandFile(Windows("bad.tx_"), Windows("target.txt"));
        EXPECT_FALSE(expanded) << c.m_pWhat;
        EXPECT_EQ(ReadFileBytes(TempPath("target.txt")), data) << c.m_pWhat;
        // The same failure with no earlier target must not leave a new file behind.
        EXPECT_FALSE(ExpandFile(Windows("bad.tx_"), Windows("new.txt"))) << c.m_pWhat;
        EXPECT_FALSE(std::filesystem::exists(TempPath("new.txt"))) << c.m_pWhat;
    }
    // A signature followed by a header cut short is a damaged file, not data to copy.
    EXPECT_EQ(LzSource::Open(Windows("bad.tx_")).Code(), ErrorCode::Corrupt);
    EXPECT_EQ(ExpandFile(Windows("missing.tx_"), Windows("x.txt")).Code(), ErrorCode::NotFound);
}

TEST_F(LzExpandTest, AFullDiskFailsTheCopy) {
    const std::string data(5000, 'x');
    WriteFileBytes(TempPath("big.tx_"), LiteralSzdd(data, data.size()));
    WriteFileBytes(TempPath("target.txt"), "old");
    // Set after both files are in place, and far below the 5000 bytes to be written, so the
    // failure comes in the middle of the expansion.
    fs::File::FailWritesAfterForTesting(100);
    Status expanded = ExpandFile(Windows("big.tx_"), Windows("target.txt"));
    // The setting is shared by all files, so it is put back before the checks and before other
    // tests run.
    fs::File::FailWritesAfterForTesting(-1);
    EXPECT_EQ(expanded.Code(), ErrorCode::DiskFull) << expanded.Message();
    EXPECT_EQ(ReadFileBytes(TempPath("target.txt")), "old");
}

}  // namespace
}  // namespace plat::lz
