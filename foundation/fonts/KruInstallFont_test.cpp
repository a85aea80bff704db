/*
 * Checks how fonts are installed, copied, kept or replaced, with real DejaVu fonts, edited copies
 * of them and small name tables built by hand. The installation tests share a fixture with its own
 * fonts folder, books folder and fontconfig setup: they place files there, drive a KruInstallFont
 * by Windows paths, then look at the resulting files and registry values. InstallFont needs
 * ReadSharedDir first, while CopyFontTo and the static GetTrueTypeName are used without it. The
 * last test does without the fixture and gives GetTrueTypeName cut and damaged files.
 */
#include "foundation/fonts/KruInstallFont.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/ConfigTestSupport.h"
#include "platform/ByteOrder.h"
#include "platform/fonts/FontTestSupport.h"
#include "platform/fs/File.h"
#include "platform/fs/PathMap.h"
#include "platform/registry/Registry.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::IsolatedFontconfig;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
const char* const kNtFonts = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char* const kWindowsFonts = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";

// One record of a name table.
struct NameRecord {
    // 1 is the Macintosh platform, whose names are read; 3 (Windows) and 0 (Unicode) serve as
    // records to be passed over.
    std::uint16_t m_wPlatform;
    // 4 is the full name and 5 the version, unlike the 0 and 1 that GetTrueTypeName takes for
    // them.
    std::uint16_t m_wNameId;
    std::string m_Text;
};

// A file with a font's offset table and a name table only: in_lNameAt dummy table records come
// before the name table's record.
std::string NameOnlyFont(const std::vector<NameRecord>& in_Records, std::size_t in_lNameAt = 0) {
    const std::size_t lTables = in_lNameAt + 1;
    // The offset table takes 12 bytes and a table record 16, all zero until filled. With one
    // record that is 28 bytes; with in_lNameAt 39 the name table's record is the 40th.
    std::string bytes(12 + 16 * lTables, '\0');
    char* p = bytes.data();
    plat::StoreBe32(p, 0x00010000);
    plat::StoreBe16(p + 4, static_cast<std::uint16_t>(lTables));
    for (std::size_t i = 0; i < in_lNameAt; ++i) {
        std::memcpy(p + 12 + 16 * i, "xxxx", 4);
    }
    char* pRecord = p + 12 + 16 * in_lNameAt;
    std::memcpy(pRecord, "name", 4);
    // Offset 8 of a table record holds the table's position in the file. The name table is
    // appended right behind the records, so that is the size so far. Checksum and length stay
    // zero.
    plat::StoreBe32(pRecord + 8, static_cast<std::uint32_t>(bytes.size()));
    std::string table(6 + 12 * in_Records.size(), '\0');
    char* t = table.data();
    plat::StoreBe16(t + 2, static_cast<std::uint16_t>(in_Records.size()));
    // The texts follow the name records directly, so they start at the table's present size: 6 +
    // 12 * 2 = 30 for two records. Each record's text offset counts from there.
    plat::StoreBe16(t + 4, static_cast<std::uint16_t>(table.size()));
    std::string strings;
    for (std::size_t i = 0; i < in_Records.size(); ++i) {
        char* r = t + 6 + 12 * i;
        plat::StoreBe16(r, in_Records[i].m_wPlatform);
        plat::StoreBe16(r + 6, in_Records[i].m_wNameId);
        plat::StoreBe16(r + 8, static_cast<std::uint16_t>(in_Records[i].m_Text.size()));
        // Must be stored before the append below, as a text starts where the earlier ones end:
        // "Face" and "Version 3" get the offsets 0 and 4.
        plat::StoreBe16(r + 10, static_cast<std::uint16_t>(strings.size()));
        strings += in_Records[i].m_Text;
    }
    return bytes + table + strings;
}

// A real font whose Macintosh version string "Version 2.37" reads in_Version instead (same
// length, so every offset stays).
std::string DejaVuSansWithVersion(const std::string& in_Version) {
    std::string bytes = ReadFileBytes(kDejaVu / "DejaVuSans.ttf");
    const std::string old = "Version 2.37";
    // A wrong length is reported but does not stop the replacement, which would then shift the
    // bytes behind it. Shorter versions are padded with a blank, as in "Version 1.9 ".
    EXPECT_EQ(in_Version.size(), old.size());
    // The search goes on behind each replacement, so putting in the old text again cannot loop
    // forever. UTF-16 names, as the Windows platform has them, do not match this one-byte text and
    // keep their version.
    for (std::size_t lAt = bytes.find(old); lAt != std::string::npos;
         lAt = bytes.find(old, lAt + old.size())) {
        bytes.replace(lAt, old.size(), in_Version);
    }
    return bytes;
}

// The tests reach a file in two ways: through DriveC or Fonts on the host, and by a "C:\" path for
// the installer. DriveC("Books/MONO.TTF") and "C:\Books\MONO.TTF" are the same file.
class InstallFontTest : public quillora::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The prefix maps its fonts folder to a folder of its own.
        fs::create_directories(Fonts());
        fs::create_directories(DriveC("Books"));
    }

    // The empty name is handled apart because joining an empty path would leave a trailing
    // separator on the folder.
    fs::path Fonts(const std::string& in_Name = {}) const {
        return in_Name.empty() ? DriveC("Windows/Fonts") : DriveC("Windows/Fonts") / in_Name;
    }
    // The value of the font list under a key, or "(none)".
    static std::string FontListValue(const char* in_pKey, const std::string& in_Name) {
        plat::Result<plat::registry::Key> key =
            plat::registry::Key::Open(plat::registry::Root::LocalMachine, in_pKey);
        // A missing key and a missing value give the same answer: "(none)" says only that the font
        // is not listed there.
        if (!key) {
            return "(none)";
        }
        plat::Result<plat::registry::Value> value = key->ReadValue(in_Name);
        return value ? value->m_Data : "(none)";
    }
    // A larger number makes an older file. Call it after writing the file, since a write sets the
    // time anew.
    static void SetModified(const fs::path& in_Path, int in_lSecondsAgo) {
        fs::last_write_time(
            in_Path, fs::file_time_type::clock::now() - std::chrono::seconds(in_lSecondsAgo));
    }

    // The base class is built first, so its folder and DriveC can be used here; this fixture's
    // SetUp runs only after this member exists.
    IsolatedFontconfig m_Fontconfig{m_Temp.Path(), Fonts().string()};
};

TEST_F(InstallFontTest, ADebianFontPlainAndCompressedIsInstalledAndSeenByFontconfig) {
    fs::copy_file(kDejaVu / "DejaVuSans.ttf", DriveC("Books/DejaVuSans.ttf"));
    fs::copy_file(kDejaVu / "DejaVuSansMono.ttf", DriveC("Books/MONO.TTF"));
    const CommandResult compressed = RunCommand({"mscompress", DriveC("Books/MONO.TTF").string()});
    ASSERT_EQ(compressed.m_lExitCode, 0) << compressed.m_Output;
    // Without this check a plain file of that name would pass the steps below with no expansion
    // tried.
    ASSERT_EQ(ReadFileBytes(DriveC("Books/MONO.TTF_")).substr(0, 4), "SZDD");

    EXPECT_EQ(KruInstallFont::GetTrueTypeName(KruInstallFont::kFullName, "C:\\Books\\MONO.TTF_"),
              "DejaVu Sans Mono");
    EXPECT_EQ(KruInstallFont::GetTrueTypeName(KruInstallFont::kVersion, "C:\\Books\\MONO.TTF_"),
              "Version 2.37");

    KruInstallFont installer;
    ASSERT_TRUE(installer.ReadSharedDir());
    EXPECT_FALSE(installer.UsesSharedDir());
    ASSERT_TRUE(installer.InstallFont("C:\\Books\\DejaVuSans.ttf"));
    // The flag is never cleared, so its unset state has to be checked before the font is offered a
    // second time.
    EXPECT_FALSE(installer.FaceInstalledFlag());
    ASSERT_TRUE(installer.InstallFont("C:\\Books\\MONO.TTF_"));

    EXPECT_TRUE(ReadFileBytes(Fonts("DejaVuSans.ttf")) ==
                ReadFileBytes(kDejaVu / "DejaVuSans.ttf"));
    // The compressed font lands expanded, under its own file name.
    EXPECT_TRUE(ReadFileBytes(Fonts("MONO.TTF_")) == ReadFileBytes(kDejaVu / "DejaVuSansMono.ttf"));
    EXPECT_EQ(FontListValue(kNtFonts, "DejaVu Sans"), "DejaVuSans.ttf");
    EXPECT_EQ(FontListValue(kNtFonts, "DejaVu Sans Mono"), "MONO.TTF_");
    EXPECT_EQ(FontListValue(kWindowsFonts, "DejaVu Sans"), "(none)");

    // fc-list runs as a process of its own and so cannot see what this one holds in memory;
    // FONTCONFIG_FILE points it to the fixture's setup instead of the machine's.
    const CommandResult listed =
        RunCommand({"/usr/bin/env", "FONTCONFIG_FILE=" + m_Fontconfig.File().string(), "fc-list",
                    "-f", "%{file}: %{fullname}\n"});
    ASSERT_EQ(listed.m_lExitCode, 0) << listed.m_Output;
    EXPECT_NE(listed.m_Output.find(Fonts("DejaVuSans.ttf").string() + ": DejaVu Sans"),
              std::string::npos)
        << listed.m_Output;
    EXPECT_NE(listed.m_Output.find(Fonts("MONO.TTF_").string() + ": DejaVu Sans Mono"),
              std::string::npos)
        << listed.m_Output;

    // Installed now: the same font again meets its installed face.
    ASSERT_TRUE(installer.InstallFont("C:\\Books\\DejaVuSans.ttf"));
    EXPECT_TRUE(installer.FaceInstalledFlag());
}

TEST_F(InstallFontTest, TheFontListKeyFollowsTheSharedDirValue) {
    fs::copy_file(kDejaVu / "DejaVuSans.ttf", DriveC("Books/DejaVuSans.ttf"));
    const char* const kSetup = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup";
    struct Case {
        const char* m_pSharedDir;  // null: no value
        const char* m_pKey;
    };
    const Case cases[] = {
        {"C:\\Windows", kWindowsFonts},
        {"C:\\Windows\\Shar", kWindowsFonts},  // 15 characters and the zero fit
        {"C:\\Windows\\Share", kNtFonts},      // 16 characters do not
        {nullptr, kNtFonts},
    };
    for (const Case& c : cases) {
        ResetSettingsForTest();
        plat::registry::Key setup = MakeRegistryKey(plat::registry::Root::LocalMachine, kSetup);
        // Each case starts without the values; a value not there is what is wanted.
        setup.DeleteValue("SharedDir").IgnoreError();
        if (c.m_pSharedDir != nullptr) {
            SetRegistryText(plat::registry::Root::LocalMachine, kSetup, "SharedDir",
                            c.m_pSharedDir);
        }
        // Both lists are emptied, or an entry from an earlier round could satisfy the check of the
        // chosen key or break that of the other.
        for (const char* pKey : {kWindowsFonts, kNtFonts}) {
            MakeRegistryKey(plat::registry::Root::LocalMachine, pKey)
                .DeleteValue("DejaVu Sans")
                .IgnoreError();
        }
        // With the file still there, the installed font could be kept and no entry written. When
        // there is nothing to remove, fs::remove just answers false.
        fs::remove(Fonts("DejaVuSans.ttf"));
        // ReadSharedDir chooses the key, so it has to be called again after each change of the
        // value.
        KruInstallFont installer;
        ASSERT_TRUE(installer.ReadSharedDir());
        ASSERT_TRUE(installer.InstallFont("C:\\Books\\DejaVuSans.ttf"));
        EXPECT_EQ(FontListValue(c.m_pKey, "DejaVu Sans"), "DejaVuSans.ttf")
            << (c.m_pSharedDir ? c.m_pSharedDir : "(no value)");
        const char* pOther = c.m_pKey == kNtFonts ? kWindowsFonts : kNtFonts;
        EXPECT_EQ(FontListValue(pOther, "DejaVu Sans"), "(none)");
    }
}

// Where the versions differ, the ages speak against them: "higher version" replaces a file of 10
// seconds by one of 1000, and "lower version" keeps one of 5000. The age decides only between
// equal versions.
TEST_F(InstallFontTest, AnInstalledFontIsReplacedOnlyByANewerOne) {
    struct Case {
        const char* m_pWhat;
        const char* m_pInstalled;
        const char* m_pNew;
        int m_lInstalledAge;  // seconds; the new file is 1000 seconds old
        bool m_bReplaced;
    };
    // The parts of a version compare as numbers: 1.10 is above 1.9 because 10 is above 9, where a
    // text or decimal comparison would say the opposite. "2.0 " and "2.00" are equal, so the newer
    // installed file stays.
    const Case cases[] = {
        {"higher version", "Version 1.00", "Version 1.01", 10, true},
        {"lower version", "Version 1.01", "Version 1.00", 5000, false},
        {"1.10 is above 1.9", "Version 1.9 ", "Version 1.10", 10, true},
        {"1.9 is below 1.10", "Version 1.10", "Version 1.9 ", 5000, false},
        {"same version, installed file newer", "Version 2.00", "Version 2.00", 10, false},
        {"same version, installed file older", "Version 2.00", "Version 2.00", 5000, true},
        {"same version, written another way", "Version 2.0 ", "Version 2.00", 10, false},
    };
    for (const Case& c : cases) {
        // A byte after the font's tables tells the installed file from the offered one.
        const std::string installed = DejaVuSansWithVersion(c.m_pInstalled) + '\0';
        const std::string offered = DejaVuSansWithVersion(c.m_pNew);
        // The installed file is put in place without the installer, so it has no font list entry
        // of its own.
        WriteFileBytes(Fonts("DejaVuSans.ttf"), installed);
        SetModified(Fonts("DejaVuSans.ttf"), c.m_lInstalledAge);
        WriteFileBytes(DriveC("Books/DejaVuSans.ttf"), offered);
        SetModified(DriveC("Books/DejaVuSans.ttf"), 1000);
        // A round that replaced the font left an entry, which would break the "(none)" expected
        // for a kept one.
        MakeRegistryKey(plat::registry::Root::LocalMachine, kNtFonts)
            .DeleteValue("DejaVu Sans")
            .IgnoreError();

        // A flag set in an earlier round would stay set, so a shared installer would make the flag
        // check below prove nothing.
        KruInstallFont installer;
        ASSERT_TRUE(installer.ReadSharedDir());
        EXPECT_TRUE(installer.InstallFont("C:\\Books\\DejaVuSans.ttf")) << c.m_pWhat;
        EXPECT_TRUE(installer.FaceInstalledFlag()) << c.m_pWhat;
        // The extra byte keeps the two files unequal even when their versions match, so equality
        // here means that the font was replaced.
        EXPECT_EQ(ReadFileBytes(Fonts("DejaVuSans.ttf")) == offered, c.m_bReplaced) << c.m_pWhat;
        // A kept font leaves the font list alone.
        EXPECT_EQ(FontListValue(kNtFonts, "DejaVu Sans"),
                  c.m_bReplaced ? "DejaVuSans.ttf" : "(none)")
            << c.m_pWhat;
    }
}

TEST_F(InstallFontTest, AnotherFontsFileOfTheSameNameIsKept) {
    // "DejaVuSans.ttf" in the fonts folder holds another font (the serif face).
    const std::string serif = ReadFileBytes(kDejaVu / "DejaVuSerif.ttf");
    WriteFileBytes(Fonts("DejaVuSans.ttf"), serif);
    // Not a font, yet its name counts as taken: n = 1 is passed over and n = 2 gives
    // DejaVuSans2.ttf.
    WriteFileBytes(Fonts("DejaVuSans1.ttf"), "taken");
    fs::copy_file(kDejaVu / "DejaVuSans.ttf", DriveC("Books/DejaVuSans.ttf"));

    KruInstallFont installer;
    ASSERT_TRUE(installer.ReadSharedDir());
    ASSERT_TRUE(installer.InstallFont("C:\\Books\\DejaVuSans.ttf"));
    EXPECT_TRUE(ReadFileBytes(Fonts("DejaVuSans.ttf")) == serif);
    EXPECT_EQ(ReadFileBytes(Fonts("DejaVuSans1.ttf")), "taken");
    EXPECT_TRUE(ReadFileBytes(Fonts("DejaVuSans2.ttf")) ==
                ReadFileBytes(kDejaVu / "DejaVuSans.ttf"));
    // The entry must carry the name finally used, as DejaVuSans.ttf would lead to the serif font.
    EXPECT_EQ(FontListValue(kNtFonts, "DejaVu Sans"), "DejaVuSans2.ttf");
}

TEST_F(InstallFontTest, FailuresCopyNothingAndRegisterNothing) {
    KruInstallFont installer;
    ASSERT_TRUE(installer.ReadSharedDir());
    // Only Windows-platform names: refused, nothing copied.
    WriteFileBytes(DriveC("Books/win.ttf"), NameOnlyFont({{3, 4, "Win Only"}}));
    // The only record is of platform 3, so no Macintosh full name is found and the install ends
    // before the copy.
    EXPECT_FALSE(installer.InstallFont("C:\\Books\\win.ttf"));
    EXPECT_FALSE(fs::exists(Fonts("win.ttf")));
    EXPECT_FALSE(installer.InstallFont("C:\\Books\\missing.ttf"));

    // A name table but no font: copied, then refused by the fonts, not registered.
    WriteFileBytes(DriveC("Books/fake.ttf"), NameOnlyFont({{1, 4, "Fake Face"}}));
    EXPECT_FALSE(installer.InstallFont("C:\\Books\\fake.ttf"));
    EXPECT_EQ(FontListValue(kNtFonts, "Fake Face"), "(none)");

    // A full disk: the copy fails and leaves no part of the font behind.
    fs::copy_file(kDejaVu / "DejaVuSans.ttf", DriveC("Books/DejaVuSans.ttf"));
    // The switch belongs to the File class and not to one open file, so it reaches the installer's
    // writes. The result is kept in a variable so that the switch is back at -1 before the checks
    // run.
    plat::fs::File::FailWritesAfterForTesting(1000);
    const bool bInstalled = installer.InstallFont("C:\\Books\\DejaVuSans.ttf");
    plat::fs::File::FailWritesAfterForTesting(-1);
    EXPECT_FALSE(bInstalled);
    EXPECT_FALSE(fs::exists(Fonts("DejaVuSans.ttf")));
    EXPECT_EQ(FontListValue(kNtFonts, "DejaVu Sans"), "(none)");
}

TEST_F(InstallFontTest, CopyFontToAFolderOfTheCallers) {
    fs::copy_file(kDejaVu / "DejaVuSans.ttf", DriveC("Books/DejaVuSans.ttf"));
    fs::create_directories(DriveC("Out"));
    KruInstallFont installer;
    EXPECT_TRUE(installer.CopyFontTo("C:\\Books\\DejaVuSans.ttf", "C:\\Out\\"));
    // CopyFontTo is the only call made so far, so the flag comes from the copy; no InstallFont is
    // needed for it.
    EXPECT_TRUE(installer.FaceInstalledFlag());
    EXPECT_TRUE(ReadFileBytes(DriveC("Out/DejaVuSans.ttf")) ==
                ReadFileBytes(kDejaVu / "DejaVuSans.ttf"));
    // A folder without "\" joins the names: the file lands beside the folder.
    EXPECT_TRUE(installer.CopyFontTo("C:\\Books\\DejaVuSans.ttf", "C:\\Out"));
    EXPECT_TRUE(fs::exists(DriveC("OutDejaVuSans.ttf")));

    // The same version in a newer target is kept.
    WriteFileBytes(DriveC("Out/DejaVuSans.ttf"), DejaVuSansWithVersion("Version 2.37"));
    // The versions are equal, so the ages decide: the source is 1000 seconds old and the target
    // 10, and the target stays.
    SetModified(DriveC("Books/DejaVuSans.ttf"), 1000);
    SetModified(DriveC("Out/DejaVuSans.ttf"), 10);
    // The target holds the same bytes as the source, so its content could not show a replacement.
    // The time is read back from the disk because the file system may round the one that was set.
    const fs::file_time_type kept = fs::last_write_time(DriveC("Out/DejaVuSans.ttf"));
    EXPECT_TRUE(installer.CopyFontTo("C:\\Books\\DejaVuSans.ttf", "C:\\Out\\"));
    EXPECT_EQ(fs::last_write_time(DriveC("Out/DejaVuSans.ttf")), kept);
    WriteFileBytes(DriveC("Books/other.ttf"), "no font");
    EXPECT_FALSE(installer.CopyFontTo("C:\\Books\\other.ttf", "C:\\Out\\"));
    // A compressed font whose data is cut short cannot be read, so nothing is copied.
    std::string damaged =
        "SZDD\x88\xf0\x27\x33"
        "A";
    // Completes the SZDD header: a zero for the name's missing character, then the expanded size
    // in little-endian order, 0x1000 = 4096. The length 5 is given because the text begins with a
    // zero.
    damaged += std::string("\0\x00\x10\x00\x00", 5);
    // The flag byte 0xff announces eight literal bytes, so 8 of the promised 4096 are there. The
    // literal is split because the hex escape would otherwise take in the letters behind it.
    damaged +=
        "\xff"
        "abcdefgh";
    WriteFileBytes(DriveC("Books/cut.tt_"), damaged);
    EXPECT_FALSE(installer.CopyFontTo("C:\\Books\\cut.tt_", "C:\\Out\\"));
    EXPECT_FALSE(fs::exists(DriveC("Out/cut.tt_")));
}

TEST(TrueTypeNameTest, NamesOfSmallAndHostileFiles) {
    quillora::testing::TempFolder folder;
    quillora::testing::ScopedPrefix prefix;
    const std::string longName(300, 'L');
    // The cuts and offsets below rest on this layout: table record up to byte 28, name header up
    // to 34, two name records up to 58, then the texts, 71 bytes in all.
    const std::string goodFont = NameOnlyFont({{1, 4, "Face"}, {1, 5, "Version 3"}});
    struct Case {
        const char* m_pWhat;
        std::string m_Bytes;
        int m_lWhich;
        std::optional<std::string> m_Expected;
    };
    // The cut at 38 bytes falls 4 bytes into the first name record. The one at 68 takes the end of
    // "Version 3" but leaves "Face" whole, so that case asks for the version.
    const Case cases[] = {
        {"full name", goodFont, 0, "Face"},
        {"version", goodFont, 1, "Version 3"},
        {"the last matching record wins",
         NameOnlyFont({{1, 4, "First"}, {3, 4, "Windows"}, {1, 4, "Last"}}), 0, "Last"},
        {"only Windows names", NameOnlyFont({{3, 4, "W"}, {0, 4, "U"}}), 0, std::nullopt},
        {"an empty name", NameOnlyFont({{1, 4, ""}}), 0, std::nullopt},
        {"a long name is cut", NameOnlyFont({{1, 4, longName}}), 0, longName.substr(0, 255)},
        {"the name table as the 40th record", NameOnlyFont({{1, 4, "Deep"}}, 39), 0, "Deep"},
        {"the name table beyond 40 records", NameOnlyFont({{1, 4, "Deep"}}, 40), 0, std::nullopt},
        {"empty file", "", 0, std::nullopt},
        {"offset table only", goodFont.substr(0, 12), 0, std::nullopt},
        {"name records cut", goodFont.substr(0, 12 + 16 + 10), 0, std::nullopt},
        {"text cut", goodFont.substr(0, goodFont.size() - 3), 1, std::nullopt},
    };
    for (const Case& c : cases) {
        WriteFileBytes(folder / "f.ttf", c.m_Bytes);
        const std::string path = plat::fs::ToWindowsPath((folder / "f.ttf").string()).Value();
        EXPECT_EQ(KruInstallFont::GetTrueTypeName(c.m_lWhich, path), c.m_Expected) << c.m_pWhat;
    }
    // Offsets far outside the file.
    std::string bad = goodFont;
    // Byte 20 holds the name table's position. Adding the 30 bytes of header and name records in
    // 32 bits would wrap 0xFFFFFFF0 to 14, a place inside the file, so this value also tries the
    // range check for overflow.
    plat::StoreBe32(bad.data() + 12 + 8, 0xFFFFFFF0u);
    WriteFileBytes(folder / "f.ttf", bad);
    const std::string path = plat::fs::ToWindowsPath((folder / "f.ttf").string()).Value();
    EXPECT_EQ(KruInstallFont::GetTrueTypeName(0, path), std::nullopt);
    // Starts from the good font again, so that the text offset is the only thing wrong.
    bad = goodFont;
    // Byte 44 is the text offset of the full name. The texts start at 58, and 58 + 65535 lies far
    // behind the file's 71 bytes.
    plat::StoreBe16(bad.data() + 28 + 6 + 10, 0xFFFF);
    WriteFileBytes(folder / "f.ttf", bad);
    EXPECT_EQ(KruInstallFont::GetTrueTypeName(0, path), std::nullopt);
}

}  // namespace
