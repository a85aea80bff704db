/*
 * Runs the font installer on real font files in a temporary source folder and checks three places
 * afterwards: the system's fonts folder, the font list in the registry and the program's target
 * folder. The fixture points fontconfig at the prefix's own fonts folder, so the fonts of the
 * machine do not take part. The cases cover the folder rules, a complete tree, a tree with a
 * broken font and the ways in which a source can be absent. The stamp is tested without the
 * fixture, as it needs neither files nor registry.
 */
#include "library/KrdInstallFonts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "platform/fonts/FontTestSupport.h"
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::IsolatedFontconfig;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// The tests copy real fonts from here, so they need the DejaVu fonts in this folder of the
// machine.
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

// The system's fonts folder is the prefix's own, and fontconfig sees only that folder.
class InstallFontsTest : public quillora::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        fs::create_directories(SystemFonts());
        fs::create_directories(Source());
    }

    fs::path SystemFonts() const { return DriveC("Windows/Fonts"); }
    fs::path Source() const { return TempPath("Fonts"); }
    // Makes the parent folders first. The copy throws when the target exists already, so each test
    // has to use a new file name.
    static void CopyDejaVu(const std::string& in_Name, const fs::path& in_Target) {
        fs::create_directories(in_Target.parent_path());
        fs::copy_file(kDejaVu / in_Name, in_Target);
    }
    // The file name the system's font list gives the full name, or "(none)".
    static std::string FontListFile(const std::string& in_FullName) {
        // The list is keyed by the font's full name, not by its file name; the value read is the
        // file name.
        plat::Result<plat::registry::Key> key =
            plat::registry::Key::Open(plat::registry::Root::LocalMachine,
                                      "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts");
        if (!key) {
            return "(none)";
        }
        plat::Result<plat::registry::Value> value = key->ReadValue(in_FullName);
        return value ? value->m_Data : "(none)";
    }

    // Built together with the fixture and so before SetUp runs: it gets the path of the fonts
    // folder before SetUp makes sure that the folder is there.
    IsolatedFontconfig m_Fontconfig{m_Temp.Path(), SystemFonts().string()};
};

TEST_F(InstallFontsTest, SetFoldersEndsBothFoldersWithABackslashAndMakesTheTarget) {
    KrdInstallFonts fonts;
    EXPECT_FALSE(fonts.SetFolders(u"", WinPath(TempPath("Target"))));
    EXPECT_TRUE(fonts.GetSourceFolder().empty());
    EXPECT_TRUE(fonts.GetTargetFolder().empty());
    // The empty source is refused before the target is looked at, so no target folder is made.
    EXPECT_FALSE(fs::exists(TempPath("Target")));

    // Every missing level of the target is made.
    ASSERT_TRUE(fonts.SetFolders(WinPath(Source()), WinPath(TempPath("Program/Fonts"))));
    EXPECT_EQ(fonts.GetSourceFolder(), WinPath(Source()) + u"\\");
    EXPECT_EQ(fonts.GetTargetFolder(), WinPath(TempPath("Program/Fonts")) + u"\\");
    EXPECT_TRUE(fs::is_directory(TempPath("Program/Fonts")));

    // An empty target keeps the one set before; a source with its backslash keeps it single.
    ASSERT_TRUE(fonts.SetFolders(WinPath(Source()) + u"\\", u""));
    // The source came with its backslash this time, and the result is the same as without it.
    EXPECT_EQ(fonts.GetSourceFolder(), WinPath(Source()) + u"\\");
    EXPECT_EQ(fonts.GetTargetFolder(), WinPath(TempPath("Program/Fonts")) + u"\\");

    // A file where the target folder should be.
    WriteFileBytes(TempPath("Blocked"), "a file");
    EXPECT_FALSE(fonts.SetFolders(WinPath(Source()), WinPath(TempPath("Blocked/Fonts"))));
}

TEST_F(InstallFontsTest, EveryTrueTypeFileOfTheTreeIsInstalledAndCopied) {
    CopyDejaVu("DejaVuSans.ttf", Source() / "a.ttf");
    // Two levels down and with the extension in capitals: the search must go through nested
    // folders and ignore letter case.
    CopyDejaVu("DejaVuSansMono.ttf", Source() / "sub" / "deeper" / "b.TTF");
    WriteFileBytes(Source() / "c.fon", "MZ a bitmap font");
    WriteFileBytes(Source() / "readme.txt", "not a font");

    KrdInstallFonts fonts;
    ASSERT_TRUE(fonts.SetFolders(WinPath(Source()), WinPath(TempPath("Program/Fonts"))));
    ASSERT_TRUE(fonts.Install());

    for (const auto& [name, original] :
         {std::pair{"a.ttf", "DejaVuSans.ttf"}, std::pair{"b.TTF", "DejaVuSansMono.ttf"}}) {
        // Comparing the bytes with the original shows that the renamed copy holds the whole font
        // and not just the right name.
        const std::string bytes = ReadFileBytes(kDejaVu / original);
        EXPECT_TRUE(fs::exists(SystemFonts() / name) &&
                    ReadFileBytes(SystemFonts() / name) == bytes)
            << name;
        EXPECT_TRUE(fs::exists(TempPath("Program/Fonts") / name) &&
                    ReadFileBytes(TempPath("Program/Fonts") / name) == bytes)
            << name;
    }
    // The file was renamed to a.ttf, so the full name in the list must come from inside the font.
    EXPECT_EQ(FontListFile("DejaVu Sans"), "a.ttf");
    EXPECT_EQ(FontListFile("DejaVu Sans Mono"), "b.TTF");
    for (const char* pOther : {"c.fon", "readme.txt"}) {
        EXPECT_FALSE(fs::exists(SystemFonts() / pOther)) << pOther;
        EXPECT_FALSE(fs::exists(TempPath("Program/Fonts") / pOther)) << pOther;
    }
    // Installing leaves the source as it was: removing it is the caller's choice.
    EXPECT_TRUE(fs::exists(Source() / "sub" / "deeper" / "b.TTF"));
}

TEST_F(InstallFontsTest, AFontThatFailsDoesNotStopTheOthersButIsReported) {
    WriteFileBytes(Source() / "broken.ttf", "no font at all");
    // Lies in a sub-folder, and a folder's own files come first, so this font has its turn after
    // the broken one has failed.
    CopyDejaVu("DejaVuSans.ttf", Source() / "z" / "good.ttf");

    KrdInstallFonts fonts;
    ASSERT_TRUE(fonts.SetFolders(WinPath(Source()), WinPath(TempPath("Target"))));
    EXPECT_FALSE(fonts.Install());
    EXPECT_TRUE(fs::exists(SystemFonts() / "good.ttf"));
    EXPECT_TRUE(fs::exists(TempPath("Target/good.ttf")));
    EXPECT_FALSE(fs::exists(SystemFonts() / "broken.ttf"));
    // Install calls CopyFontTo even when InstallFont has failed, so it is CopyFontTo that must
    // leave the broken file out.
    EXPECT_FALSE(fs::exists(TempPath("Target/broken.ttf")));
    EXPECT_EQ(FontListFile("DejaVu Sans"), "good.ttf");
}

TEST_F(InstallFontsTest, WithoutATargetNothingIsCopiedAndAMissingSourceFails) {
    CopyDejaVu("DejaVuSans.ttf", Source() / "a.ttf");
    {
        KrdInstallFonts fonts;
        ASSERT_TRUE(fonts.SetFolders(WinPath(Source()), u""));
        EXPECT_TRUE(fonts.Install());
        EXPECT_TRUE(fs::exists(SystemFonts() / "a.ttf"));
    }
    {
        // A source that cannot be searched installs nothing and says so.
        KrdInstallFonts fonts;
        // SetFolders does not look whether the source exists; the missing folder shows only when
        // Install searches it.
        ASSERT_TRUE(fonts.SetFolders(WinPath(TempPath("Missing")), WinPath(TempPath("T"))));
        EXPECT_FALSE(fonts.Install());
    }
    // Never set: no folder to search.
    EXPECT_FALSE(KrdInstallFonts().Install());
}

TEST(InstallFontsStamp, NoNumberIsPadded) {
    using namespace std::chrono;
    struct Case {
        system_clock::time_point m_Time;
        const char* m_pStamp;
    };
    // The part after the point is a plain count of milliseconds and not a decimal fraction: 5 ms
    // is written ".5" and 250 ms ".250".
    const Case cases[] = {
        {sys_days{2002y / March / 9} + 14h + 5min + 7s + 250ms, "3/9/2002 14:5:7.250"},
        {sys_days{2026y / December / 31} + 23h + 59min + 59s + 999ms, "12/31/2026 23:59:59.999"},
        {sys_days{1970y / January / 1} + 5ms, "1/1/1970 0:0:0.5"},
        // Below a millisecond is dropped.
        {sys_days{2024y / February / 29} + 1h + 999us, "2/29/2024 1:0:0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KrdInstallFonts::MakeStamp(c.m_Time), c.m_pStamp);
    }
}

}  // namespace
