// Picture sizes of the media object: the size table of pictures embedded in an article and
// the natural width of a picture. They need the presentation kinds of the media formats
// (GetPresentationKind).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdQLMediaDO.h"

namespace {

namespace fs = std::filesystem;

using quillora::testing::MakeFixtureJpeg;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::WinPath;

constexpr std::uint16_t kGif = 1;
constexpr std::uint16_t kJpg = 2;
constexpr std::uint16_t kQuick = 4;

class MediaPictureSizesTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        // The default widths of pictures embedded in an article.
        WriteTemplateValues(false, {{u"Prtrt  Def Wid Emb", u"300"},
                                    {u"Ldscpe Def Wid Emb", u"400"},
                                    {u"Square Def Wid Emb", u"350"}});
    }

    std::unique_ptr<KrdQLMediaDO> Media(std::uint32_t in_lID) {
        auto pMedia = std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
        pMedia->EnsureTemplatePrefs();
        pMedia->SetMediaFlags(0);
        return pMedia;
    }

    // A JPEG of that size written for the test.
    wstring Jpeg(const std::string& in_Name, std::uint16_t in_wWidth, std::uint16_t in_wHeight) {
        const fs::path path = m_Root / "pictures" / in_Name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << MakeFixtureJpeg(in_wWidth, in_wHeight);
        return WinPath(path);
    }
    wstring BookFile(const char* in_pName) const { return WinPath(BookFolder() / in_pName); }
};

// The sizes of a picture embedded in an article: a JPEG by its file's proportions and the
// set's default widths, a GIF by fixed proportions. A JPEG whose frame header holds a side of
// 0, or that cannot be read, keeps both texts.
TEST_F(MediaPictureSizesTest, EmbeddedPictureSizes) {
    struct Case {
        const char* m_pWhat;
        wstring m_Path;
        std::uint16_t m_wFormat;
        const char16_t* m_pWidth;
        const char16_t* m_pHeight;
        const char16_t* m_pWidthOut;
        const char16_t* m_pHeightOut;
    };
    const Case cases[] = {
        {"800 x 600 takes the landscape width", BookFile("reading.jpg"), kJpg, u"0", u"",
         u"0000000400", u"0000000300"},
        {"600 x 580 counts as square", BookFile("stamp.jpg"), kJpg, u"0", u"", u"0000000350",
         u"0000000338"},
        {"580 x 600 counts as square too", Jpeg("tallish.jpg", 580, 600), kJpg, u"0", u"7",
         u"0000000350", u"0000000362"},
        {"300 x 600 takes the portrait width", Jpeg("tall.jpg", 300, 600), kJpg, u"0", u"",
         u"0000000300", u"0000000600"},
        {"a given width sets the height; the given height is ignored", BookFile("reading.jpg"),
         kJpg, u"320", u"999", u"0000000320", u"0000000240"},
        {"a given height alone sets the width", BookFile("reading.jpg"), kJpg, u"", u"300",
         u"0000000400", u"0000000300"},
        {"a height of 0 in the frame header", BookFile("torn.jpg"), kJpg, u"0", u"", u"0", u""},
        {"a height of 0 with a width given", BookFile("torn.jpg"), kJpg, u"320", u"5", u"320",
         u"5"},
        {"a width of 0 in the frame header", Jpeg("thin.jpg", 0, 480), kJpg, u"", u"240", u"",
         u"240"},
        {"a file that is not there", BookFile("gone.jpg"), kJpg, u"0", u"", u"0", u""},
        {"a file that is no JPEG", BookFile("seal.gif"), kJpg, u"0", u"", u"0", u""},
        {"a GIF's width from its height, truncated", BookFile("seal.gif"), kGif, u"", u"306",
         u"0000000405", u"0000000306"},
        {"a GIF's height from its width", BookFile("seal.gif"), kGif, u"406", u"", u"0000000406",
         u"0000000306"},
        {"a GIF of width 0 takes the landscape width", BookFile("seal.gif"), kGif, u"0", u"",
         u"0000000400", u"0000000301"},
        {"a GIF width that is no number counts as 0", BookFile("seal.gif"), kGif, u"wide", u"",
         u"0000000400", u"0000000301"},
        {"a film is not sized", BookFile("reading.jpg"), kQuick, u"0", u"", u"0", u""},
    };
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        wstring width = test.m_pWidth;
        wstring height = test.m_pHeight;
        pMedia->SizeEmbeddedPicture(test.m_Path, width, height, test.m_wFormat);
        EXPECT_EQ(test.m_pWidthOut, width);
        EXPECT_EQ(test.m_pHeightOut, height);
    }
    // Nothing is sized under 0x20000000.
    pMedia->SetMediaFlags(0x20000000);
    wstring width = u"0";
    wstring height;
    pMedia->SizeEmbeddedPicture(BookFile("reading.jpg"), width, height, kJpg);
    EXPECT_EQ(u"0", width);
    EXPECT_EQ(u"", height);
}

// The width a picture is shown at by its own nature.
TEST_F(MediaPictureSizesTest, NaturalPictureWidths) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13);
    wstring width;
    EXPECT_EQ(u"0000000800", pMedia->GetNaturalPictureWidth(width, BookFile("reading.jpg"), kJpg));
    EXPECT_EQ(u"", pMedia->GetNaturalPictureWidth(width, BookFile("gone.jpg"), kJpg));
    EXPECT_EQ(u"406", pMedia->GetNaturalPictureWidth(width, BookFile("seal.gif"), kGif));
    EXPECT_EQ(u"", pMedia->GetNaturalPictureWidth(width, BookFile("reading.jpg"), kQuick));
}

}  // namespace
