/*
 * Checks the reading of a JPEG's size on pictures made by real tools and on byte strings built by
 * hand. The fixture puts either kind into the test's folder, and its reading helper presets the
 * size to values no picture here has, so a size that was read can be told from one left alone. The
 * tests go from whole pictures to the cuts of one, then to single rules of the walk.
 */
#include "foundation/media/JpegSizeReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

namespace {

using quillora::testing::CommandResult;
using quillora::testing::FileTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

class JpegSizeReaderTest : public FileTest {
protected:
    // The Windows form of a file of the test's folder.
    std::string Windows(const std::string& in_Name) const {
        plat::Result<std::string> path = plat::fs::ToWindowsPath(TempPath(in_Name).string());
        // A failed mapping is reported and gives an empty path, so a result without a value is not
        // dereferenced.
        EXPECT_TRUE(path) << path.Message();
        return path ? *path : std::string();
    }

    // A picture of the size as a binary PPM, then as a JPEG through cjpeg with the options.
    std::string MakeJpeg(const std::string& in_Name, unsigned in_lWidth, unsigned in_lHeight,
                         const std::vector<std::string>& in_Options) {
        std::string ppm =
            "P6\n" + std::to_string(in_lWidth) + " " + std::to_string(in_lHeight) + "\n255\n";
        // Three bytes per pixel, red, green and blue. The casts keep the low 8 bits: pixel 40 gets
        // 280 - 256 = 24 as its red.
        for (unsigned i = 0; i < in_lWidth * in_lHeight; ++i) {
            ppm += static_cast<char>(i * 7);
            ppm += static_cast<char>(i / 3);
            ppm += static_cast<char>(i % 251);
        }
        WriteFileBytes(TempPath(in_Name + ".ppm"), ppm);
        std::vector<std::string> argv = {"cjpeg"};
        argv.insert(argv.end(), in_Options.begin(), in_Options.end());
        argv.insert(argv.end(),
                    {"-outfile", TempPath(in_Name).string(), TempPath(in_Name + ".ppm").string()});
        // cjpeg must be present on the machine. The options stand before the output file, and the
        // input file comes last.
        const CommandResult result = RunCommand(argv);
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        return TempPath(in_Name).string();
    }

    // Reads a file of the test's folder; the size is preset to 7 by 9.
    bool ReadSize(const std::string& in_Name, unsigned& io_lHeight, unsigned& io_lWidth) {
        // Overwrites whatever the caller passed in. The two values differ, so a swapped pair would
        // show as well as an untouched one.
        io_lHeight = 7;
        io_lWidth = 9;
        JpegSizeReader reader;
        return reader.Read(Windows(in_Name), io_lHeight, io_lWidth);
    }
};

TEST_F(JpegSizeReaderTest, RealPicturesOfSeveralKinds) {
    // MakeJpeg takes the width first, as a PPM header does, while the expected values below have
    // the height first.
    MakeJpeg("baseline.jpg", 640, 480, {"-quality", "85"});
    MakeJpeg("progressive.jpg", 123, 45, {"-progressive"});
    MakeJpeg("exif.jpg", 300, 200, {});
    // An EXIF application segment (with a thumbnail-sized block of tags) before the frame.
    const CommandResult exif =
        RunCommand({"/usr/bin/perl", "/usr/bin/exiftool", "-overwrite_original", "-Make=Quillora",
                    "-DateTimeOriginal=2001:02:03 04:05:06", "-Orientation#=6",
                    TempPath("exif.jpg").string()});
    ASSERT_EQ(exif.m_lExitCode, 0) << exif.m_Output;
    // Without the added segment this would be one more plain picture, and passing over EXIF data
    // would go untested.
    ASSERT_NE(ReadFileBytes(TempPath("exif.jpg")).find("Exif"), std::string::npos);

    struct Case {
        const char* m_pName;
        unsigned m_lHeight;
        unsigned m_lWidth;
    };
    for (const Case& c : {Case{"baseline.jpg", 480, 640}, Case{"progressive.jpg", 45, 123},
                          Case{"exif.jpg", 200, 300}}) {
        unsigned lHeight = 0;
        unsigned lWidth = 0;
        EXPECT_TRUE(ReadSize(c.m_pName, lHeight, lWidth)) << c.m_pName;
        EXPECT_EQ(lHeight, c.m_lHeight) << c.m_pName;
        EXPECT_EQ(lWidth, c.m_lWidth) << c.m_pName;
    }
}

TEST_F(JpegSizeReaderTest, EveryCutOfARealPictureIsRefusedWithoutACrash) {
    const std::string whole = ReadFileBytes(MakeJpeg("whole.jpg", 64, 32, {"-progressive"}));
    // The start of the scan: everything before it is the part that is walked.
    const std::size_t lScan = whole.find("\xFF\xDA");
    // With npos the loop bound lScan + 1 would wrap to 0 and only the empty file would be tried.
    ASSERT_NE(lScan, std::string::npos);
    // The longest cut ends with the 0xFF of the scan marker. One byte more would bring the 0xDA,
    // at which Walk returns true.
    for (std::size_t lCut = 0; lCut <= lScan + 1; ++lCut) {
        WriteFileBytes(TempPath("cut.jpg"), whole.substr(0, lCut));
        unsigned lHeight = 0;
        unsigned lWidth = 0;
        // Only the result is checked, since a cut behind the frame header fails after the size has
        // been stored.
        EXPECT_FALSE(ReadSize("cut.jpg", lHeight, lWidth)) << "cut at " << lCut;
    }
}

// Hand-made files: each shows one rule of the walk.
TEST_F(JpegSizeReaderTest, WalkRulesOnSmallFiles) {
    const std::string soi = "\xFF\xD8";
    // A frame header of 480 by 640 with one component.
    const std::string frame =
        std::string("\xFF\xC0\x00\x0B\x08\x01\xE0\x02\x80\x01\x01\x11\x00", 13);
    // The lengths are given because the bytes hold zeros, at which a plain literal would end. In
    // the frame above, 0x000B is 8 fixed bytes and 3 for the component, 0x01E0 is 480 and 0x0280
    // is 640.
    const std::string scan = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    struct Case {
        const char* m_pWhat;
        std::string m_Bytes;
        bool m_bResult;
        unsigned m_lHeight;
        unsigned m_lWidth;
    };
    // Where a walk fails decides the size it leaves. A frame cut at 11 bytes has its fixed fields,
    // but Skip wants 3 more bytes and finds 1, so Walk fails before storing the size and the
    // preset stays. With "abc" behind a whole frame the size is already stored and comes back with
    // false. The segment length 0xFFF0 asks for 65518 bytes where 2 follow, so Skip finds its
    // position beyond the file's size.
    const Case cases[] = {
        {"frame then scan", soi + frame + scan, true, 480, 640},
        {"Huffman table before the frame",
         soi + std::string("\xFF\xC4\x00\x05\x00\xFF\xD9", 7) + frame + scan, true, 480, 640},
        {"fill bytes before a marker", soi + "\xFF\xFF\xFF" + frame.substr(1) + scan, true, 480,
         640},
        {"end of image", soi + frame + "\xFF\xD9", true, 480, 640},
        {"scan without a frame keeps the caller's values", soi + scan, true, 7, 9},
        // A frame header longer than its components: the extra bytes (which hold what looks
        // like an end-of-image marker) are passed over by the segment's length.
        {"frame with extra bytes",
         soi + std::string("\xFF\xC2\x00\x0D\x08\x00\x10\x00\x20\x01\x01\x11\x00\xFF\xD9", 15) +
             scan,
         true, 16, 32},
        {"the last frame header wins",
         soi + frame + std::string("\xFF\xC1\x00\x08\x08\x00\x05\x00\x06\x00", 10) + scan, true, 5,
         6},
        {"empty file", "", false, 7, 9},
        {"no start of image", frame + scan, false, 7, 9},
        {"a PNG file", "\x89PNG\r\n\x1a\n", false, 7, 9},
        {"segment length 1", soi + std::string("\xFF\xE0\x00\x01", 4) + scan, false, 7, 9},
        {"segment running past the end", soi + std::string("\xFF\xE1\xFF\xF0\x00\x00", 6), false, 7,
         9},
        {"frame length below its fields",
         soi + std::string("\xFF\xC0\x00\x05\x08\x01\xE0\x02\x80\x01", 10) + scan, false, 7, 9},
        {"frame cut inside its fields", soi + frame.substr(0, 8), false, 7, 9},
        {"frame whose components run past the end", soi + frame.substr(0, 11), false, 7, 9},
        {"no marker after the segments", soi + frame + "abc", false, 480, 640},
    };
    for (const Case& c : cases) {
        WriteFileBytes(TempPath("case.jpg"), c.m_Bytes);
        unsigned lHeight = 0;
        unsigned lWidth = 0;
        EXPECT_EQ(ReadSize("case.jpg", lHeight, lWidth), c.m_bResult) << c.m_pWhat;
        EXPECT_EQ(lHeight, c.m_lHeight) << c.m_pWhat;
        EXPECT_EQ(lWidth, c.m_lWidth) << c.m_pWhat;
    }
    unsigned lHeight = 0;
    unsigned lWidth = 0;
    // The file cannot be opened, so Read answers false before the walk begins.
    EXPECT_FALSE(ReadSize("missing.jpg", lHeight, lWidth));
}

}  // namespace
