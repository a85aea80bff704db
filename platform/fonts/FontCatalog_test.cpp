/*
 * Checks the name lookup and the adding of fonts against a real font file, with fontconfig reading
 * a configuration that names no folder. A name is therefore found only once the test has put the
 * font into the fonts folder. The last test needs no such folder, as it hands files straight to
 * AddFont.
 */
#include "platform/fonts/FontCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fonts/FontTestSupport.h"
#include "platform/fs/DriveCTest.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/PathMap.h"

namespace plat::fonts {
namespace {

namespace stdfs = std::filesystem;
using quillora::testing::IsolatedFontconfig;
using quillora::testing::WriteFileBytes;

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontCatalogTest : public fs::DriveCTest {
protected:
    // Built after the base class, whose temporary folder it writes into, and destroyed before it.
    IsolatedFontconfig m_Fontconfig{m_Temp.Path()};
};

TEST_F(FontCatalogTest, AFontInTheFontsFolderIsInstalledByItsExactFullName) {
    Result<bool> bBefore = IsFullNameInstalled("DejaVu Sans");
    ASSERT_TRUE(bBefore) << bBefore.Message();
    EXPECT_FALSE(*bBefore);

    ASSERT_TRUE(fs::FontsFolder());
    stdfs::copy_file(kDejaVuSans, Host("Windows/Fonts/DejaVuSans.ttf"));
    EXPECT_TRUE(*IsFullNameInstalled("DejaVu Sans"));
    EXPECT_FALSE(*IsFullNameInstalled("dejavu sans"));
    EXPECT_FALSE(*IsFullNameInstalled("DejaVu"));
    EXPECT_FALSE(*IsFullNameInstalled("DejaVu Sans Bold"));
}

TEST_F(FontCatalogTest, ThePrefixCanMapTheFontsFolderElsewhere) {
    const stdfs::path elsewhere = TempPath("book-fonts");
    stdfs::create_directories(elsewhere);
    stdfs::create_directories(Host("Windows"));
    // The link does not create its parent, so the Windows folder has to exist first.
    stdfs::create_directory_symlink(elsewhere, Host("Windows/Fonts"));
    // The file is called x.ttf, so the match can only come from the name inside the font.
    stdfs::copy_file(kDejaVuSans, elsewhere / "x.ttf");
    EXPECT_TRUE(*IsFullNameInstalled("DejaVu Sans"));
}

TEST_F(FontCatalogTest, OnlyFontFilesAreTaken) {
    stdfs::copy_file(kDejaVuSans, Host("font.ttf"));
    WriteFileBytes(Host("text.ttf"), "no font at all");
    EXPECT_TRUE(AddFont("C:\\font.ttf"));
    EXPECT_EQ(AddFont("C:\\text.ttf").Code(), ErrorCode::Corrupt);
    EXPECT_FALSE(AddFont("C:\\missing.ttf"));
}

}  // namespace
}  // namespace plat::fonts
