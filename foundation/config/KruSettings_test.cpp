/*
 * Checks which ini file answers for a number, a section and a key, and which answers are kept
 * between calls. The fixture installs a program and mounts a disk whose "Product.ini" files hold
 * different keys, so the value that comes back tells which of them was read. Tests then add
 * further ini files or a language in the registry and ask again. The order of steps matters
 * wherever a value is kept: the first successful read fixes the language name and the server's
 * user name, and the first read of any outcome fixes the network flag.
 */
#include "foundation/config/KruSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ConfigTest;
using quillora::testing::kAlphaProductKey;
using quillora::testing::ReadFileBytes;

// The program folder's "product.ini", as a product installs it.
const char* const kProgramProductIni =
    "; written by the product's set-up\n"
    "[ProductInformation]\n"
    "Product=Alpha\n"
    "Disk_Name=Alpha Disk\n"
    "NE2000=0\n";

// The disk's "Setup\Product.ini".
const char* const kDiskProductIni =
    "[ProductInformation]\n"
    "Product=Alpha\n"
    "SKU = QL-100\n"
    "PrimaryBook=0-12-345678-9\n"
    "DiskNo=1\n"
    "No_of_disks =3\n"
    "Empty=\n"
    "\n"
    "[Features]\n"
    "OnlineSite=\"http://books.example/\"\n"
    "[RegistrationInformation]\n"
    "Site=disk\n";

// "Disk_Name" is only in the program's file and "SKU" only in the disk's. Keep that difference
// when adding keys, because the tests use it to tell the two folders apart.
class SettingsTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        InstallProgram(kProgramProductIni);
        m_Disk = MountDisk('D', "cdrom", kDiskProductIni);
    }

    // The text starts as "before", so a read that finds nothing has to empty it to meet an
    // expected "". File 4 without "IniLocation" leaves its output alone and is therefore tested
    // without this helper.
    static std::string Read(const std::string& in_Section, const std::string& in_Key,
                            int in_lNumber, bool in_bExpectFound = true) {
        std::string value = "before";
        EXPECT_EQ(ReadSetting(in_Section, in_Key, value, in_lNumber, 4), in_bExpectFound)
            << in_Section << " " << in_Key << " " << in_lNumber;
        return value;
    }

    // The product's "Language" value in the registry.
    static void SetLanguage(const std::string& in_Language) {
        // Changes the registry only. A language name already kept by GetLanguageName is not
        // affected, and two tests below rely on that.
        SetRegistryText(plat::registry::Root::LocalMachine, kAlphaProductKey, "Language",
                        in_Language);
    }

    fs::path m_Disk;
};

TEST_F(SettingsTest, ProductValuesOfTheDiskAndTheProgramFolder) {
    struct Case {
        int m_lNumber;
        std::string m_Section;
        std::string m_Key;
        std::string m_Value;  // empty: not found
    };
    // The rows cover letter case, blanks around "=", removed quotes and the unknown number 7,
    // which behaves like 0. "Disk_Name" is not found with 0 because a known product root rules out
    // the program's folder; "SKU" is not found with 6 because that number looks nowhere else.
    const Case cases[] = {
        {0, "ProductInformation", "SKU", "QL-100"},
        {0, "productinformation", "primarybook", "0-12-345678-9"},
        {0, "PRODUCTINFORMATION", "DiskNo", "1"},
        {0, "ProductInformation", "No_of_disks ", "3"},
        {0, "Features", "OnlineSite", "http://books.example/"},
        {3, "ProductInformation", "Product", "Alpha"},
        {7, "ProductInformation", "DiskNo", "1"},
        {6, "ProductInformation", "Disk_Name", "Alpha Disk"},
        {6, "ProductInformation", "NE2000", "0"},
        // Present with an empty value, or missing: not found, the caller's default applies.
        {0, "ProductInformation", "Empty", ""},
        {0, "ProductInformation", "Disk_Name", ""},
        {0, "NoSuchSection", "SKU", ""},
        {6, "ProductInformation", "SKU", ""},
        {2, "Swap", "Anything", ""},
    };
    for (const Case& c : cases) {
        // An empty expected value also means that the read must answer false.
        EXPECT_EQ(Read(c.m_Section, c.m_Key, c.m_lNumber, !c.m_Value.empty()), c.m_Value);
    }
    // The program's file holds "0", which is a value but not the one that sets the flag.
    EXPECT_FALSE(GetNE2000Flag());
}

TEST_F(SettingsTest, FileNamesAndWritableNumbers) {
    // 42 stands for the numbers without a case of their own; they share a file name with 0, 3 and
    // 6.
    const std::pair<int, std::string> names[] = {
        {0, "Product.ini"}, {1, "Engine.ini"}, {2, "Swap.ini"},    {3, "Product.ini"},
        {4, "BCEtc.ini"},   {5, "BC.ini"},     {6, "Product.ini"}, {42, "Product.ini"},
    };
    for (const auto& [lNumber, expected] : names) {
        std::string name;
        GetSettingsFileName(name, lNumber);
        EXPECT_EQ(name, expected);
    }
    EXPECT_FALSE(WriteSetting("ProductInformation", "SKU", "changed", 0));
    // Reading the key again shows that the refused write left the disk's file as it was.
    EXPECT_EQ(Read("ProductInformation", "SKU", 0), "QL-100");
}

TEST_F(SettingsTest, EngineIniFallsBackToTheDisk) {
    // "IE_Version" is in both files with different values, so "5" proves that the program's folder
    // comes first. "RegisterControls" is only in the disk's file and proves that the search goes
    // on for a single missing key.
    WriteIni(DriveC("Program Files/Quillora/ENGINE.INI"), "[Components]\nIE_Version=5\n");
    WriteIni(m_Disk / "Setup" / "ENGINE.INI",
             "[Components]\nIE_Version=4\n[ActiveX]\nRegisterControls=1\n");
    EXPECT_EQ(Read("Components", "IE_Version", 1), "5");
    EXPECT_EQ(Read("ActiveX", "RegisterControls", 1), "1");
    EXPECT_EQ(Read("ActiveX", "Missing", 1, false), "");
}

TEST_F(SettingsTest, BcEtcLivesWhereBcIniSays) {
    // Without "IniLocation" nothing is read and the output is left alone.
    std::string value = "unchanged";
    EXPECT_FALSE(ReadSetting("MediaExtension", "3", value, 4, 4));
    EXPECT_EQ(value, "unchanged");
    std::string path;
    EXPECT_FALSE(GetSettingsFilePath(path, 4));
    EXPECT_FALSE(WriteSetting("MediaExtension", "3", ".wav", 4));

    // The folder is given without a closing backslash, so the expected full path below also proves
    // that one is added.
    WriteIni(DriveC("Program Files/Quillora/BC.ini"),
             "[Directories]\nIniLocation=C:\\Shared\\Settings\nFonts=C:\\Fonts\n");
    // The name on disk differs in case from "BCEtc.ini". It is still found, while
    // GetSettingsFilePath reports the spelling of the program.
    WriteIni(DriveC("Shared/Settings/bcetc.INI"), "[MediaExtension]\n3=.avi\n");
    EXPECT_EQ(Read("MediaExtension", "3", 4), ".avi");
    EXPECT_EQ(Read("Directories", "Fonts", 5), "C:\\Fonts");
    ASSERT_TRUE(GetSettingsFilePath(path, 4));
    EXPECT_EQ(path, "C:\\Shared\\Settings\\BCEtc.ini");
    // Number 5 can be read and written, but its path is not given out.
    EXPECT_FALSE(GetSettingsFilePath(path, 5));

    // Writes go to files 4 and 5 only, keeping the other lines.
    ASSERT_TRUE(WriteSetting("MediaExtension", "4", ".mid", 4));
    EXPECT_EQ(Read("MediaExtension", "4", 4), ".mid");
    EXPECT_EQ(Read("MediaExtension", "3", 4), ".avi");
    ASSERT_TRUE(WriteSetting("Directories", "Fonts", "D:\\Fonts", 5));
    EXPECT_EQ(Read("Directories", "Fonts", 5), "D:\\Fonts");
    // The other key of the same section must survive the write, or file 4 could no longer be
    // found.
    EXPECT_EQ(Read("Directories", "IniLocation", 5), "C:\\Shared\\Settings");
}

TEST_F(SettingsTest, SearchOrders) {
    // Adds a "Site" to the program's file, so that both files have one with different values and
    // the answer names the folder that was searched first.
    WriteIni(DriveC("Program Files/Quillora/product.ini"),
             std::string(kProgramProductIni) + "[RegistrationInformation]\nSite=program\n");
    struct Case {
        int m_lOrder;
        std::string m_Key;
        std::string m_Value;
    };
    // Order 1 reaches "Disk_Name" in the second folder after the disk gave nothing, while order 3
    // stops at the disk. Order 2 finds "SKU" the same way round and order 4 does not. The unknown
    // order 9 answers false with an empty text.
    const Case cases[] = {
        {0, "Site", "disk"}, {1, "Site", "disk"},    {2, "Site", "program"},
        {3, "Site", "disk"}, {4, "Site", "program"}, {2, "SKU", "QL-100"},
        {4, "SKU", ""},      {3, "Disk_Name", ""},   {1, "Disk_Name", "Alpha Disk"},
        {9, "Site", ""},
    };
    for (const Case& c : cases) {
        // The key decides the section: "Site" is kept in one section, the other keys in another.
        std::string section = c.m_Key == "Site" ? "RegistrationInformation" : "ProductInformation";
        std::string value = "before";
        EXPECT_EQ(ReadSettingInOrder(section, c.m_Key, value, 0, c.m_lOrder, true),
                  !c.m_Value.empty())
            << c.m_lOrder << " " << c.m_Key;
        EXPECT_EQ(value, c.m_Value) << c.m_lOrder << " " << c.m_Key;
    }
}

TEST_F(SettingsTest, LongValuesAreReadWhole) {
    // Long enough to show a cut: the comparison is with the whole text, so a value shortened on
    // the way would fail.
    const std::string longValue(1299, 'v');
    WriteIni(m_Disk / "Setup" / "Swap.ini", "[Swap]\nList=" + longValue + "\n");
    EXPECT_EQ(Read("Swap", "List", 2), longValue);
}

TEST_F(SettingsTest, LanguageVariantsArePassedOverWithoutALanguage) {
    // The product's key holds no "Language" value: a file in a language folder is never read
    // and a path is left as it is.
    MakeRegistryKey(plat::registry::Root::LocalMachine, kAlphaProductKey);
    // The lookup is allowed here and finds nothing. The empty result is not kept, which lets the
    // last step of this test succeed without a reset.
    EXPECT_EQ(GetLanguageName(true), "");
    WriteIni(m_Disk / "Setup" / "French" / "Product.ini", "[ProductInformation]\nSKU=FR\n");
    EXPECT_EQ(Read("ProductInformation", "SKU", 0), "QL-100");
    wstring path = u"D:\\Setup\\Product.ini";
    // The answer is true although the path stays the same, so it does not tell whether a variant
    // was found.
    EXPECT_TRUE(UseLanguageVariant(path));
    EXPECT_EQ(path, u"D:\\Setup\\Product.ini");

    // While the name is missing every lookup asks the registry again.
    SetLanguage("French");
    // The French file was there all along; only the language name was missing.
    EXPECT_EQ(Read("ProductInformation", "SKU", 0), "FR");
}

TEST_F(SettingsTest, FrenchVariantOfTheProductFile) {
    SetLanguage("French");
    WriteIni(m_Disk / "Setup" / "French" / "Product.ini",
             "[ProductInformation]\nSKU=FR-1\n[RegistrationInformation]\nSite=french\n");

    // Number 3 serves the lookup of the language itself: on a fresh process it reads the
    // plain file and leaves the registry alone.
    EXPECT_EQ(Read("ProductInformation", "SKU", 3), "QL-100");
    // Asks without a lookup, so an empty answer proves that the read before did not fetch the
    // name.
    EXPECT_EQ(GetLanguageName(false), "");

    // Number 0: a key of the French file wins; a key only in the plain file is still found.
    EXPECT_EQ(Read("ProductInformation", "SKU", 0), "FR-1");
    EXPECT_EQ(Read("ProductInformation", "PrimaryBook", 0), "0-12-345678-9");
    EXPECT_EQ(GetLanguageName(false), "French");
    // Once the name is known, number 3 tries the variant too.
    EXPECT_EQ(Read("ProductInformation", "SKU", 3), "FR-1");
    std::string site;
    // Order 2 starts in the program's folder, which has no "Site", and goes on to the disk. There
    // the French file gives "french"; with the variant switched off the plain file gives "disk".
    EXPECT_TRUE(ReadSettingInOrder("RegistrationInformation", "Site", site, 0, 2, true));
    EXPECT_EQ(site, "french");
    EXPECT_TRUE(ReadSettingInOrder("RegistrationInformation", "Site", site, 0, 2, false));
    EXPECT_EQ(site, "disk");
    wstring path = u"D:\\Setup\\Product.ini";
    EXPECT_TRUE(UseLanguageVariant(path));
    // The variant goes between the folder and the file name, and the path is replaced because that
    // file exists.
    EXPECT_EQ(path, u"D:\\Setup\\French\\Product.ini");

    // Kept for the life of the process once read.
    SetLanguage("German");
    EXPECT_EQ(GetLanguageName(true), "French");
}

TEST_F(SettingsTest, NetworkEditionFlag) {
    // The comparison is exact: "099" has the same number but not the same text. The last case has
    // no such key at all and gives false too.
    const std::pair<std::string, bool> cases[] = {
        {"NE2000=99\n", true}, {"NE2000=099\n", false}, {"NE2000=9\n", false}, {"", false}};
    for (const auto& [line, expected] : cases) {
        // Without the reset the flag of the first case would answer for all the others.
        ResetSettingsForTest();
        WriteIni(DriveC("Program Files/Quillora/product.ini"), "[ProductInformation]\n" + line);
        EXPECT_EQ(GetNE2000Flag(), expected) << line;
        // Read once: a change of the file is not seen by this process.
        WriteIni(DriveC("Program Files/Quillora/product.ini"),
                 std::string("[ProductInformation]\nNE2000=") + (expected ? "0" : "99") + "\n");
        EXPECT_EQ(GetNE2000Flag(), expected) << line;
    }
}

TEST_F(SettingsTest, ServerCredentialsAreReadUntilFound) {
    // No file exists yet. The empty answer must not be kept, or the next call could not find
    // "reader".
    EXPECT_EQ(GetServerUserName(), u"");
    WriteIni(DriveC("server.ini"), "[ServerInformation]\nUsername=reader\nPassword=secret\n");
    EXPECT_EQ(GetServerUserName(), u"reader");
    EXPECT_EQ(GetServerPassword(), u"secret");
    // Kept once read.
    WriteIni(DriveC("server.ini"), "[ServerInformation]\nUsername=other\n");
    EXPECT_EQ(GetServerUserName(), u"reader");
}

TEST_F(SettingsTest, AnnotationAndWordLanguageFiles) {
    // Both questions are first asked without any file. The same calls succeed later, which shows
    // that a failed search is not remembered.
    EXPECT_EQ(GetAnnotationIniPath(), u"");
    EXPECT_EQ(ReadWordLangValue("English US", 0), u"");
    // "LeafviewPath" is a relative name here, and the expected paths show it resolved against the
    // program's folder.
    WriteIni(DriveC("Program Files/Quillora/Engine.ini"), "[graphics]\nLeafviewPath=leaf\n");
    WriteIni(DriveC("Program Files/Quillora/leaf/Annotation.ini"), "[A]\nB=1\n");
    WriteIni(DriveC("Program Files/Quillora/leaf/MSWORDLang.ini"),
             "[English]\npages=Pages\nright=Right\n[French FR]\npages=Pages FR\n");
    EXPECT_EQ(GetAnnotationIniPath(), u"C:\\Program Files\\Quillora\\leaf\\Annotation.ini");
    EXPECT_EQ(GetWordLangIniPath(), u"C:\\Program Files\\Quillora\\leaf\\MSWORDLang.ini");
    // "French FR" has a section of its own and is used whole. "English US" has none and falls back
    // to "English". "German" has neither a section nor a blank to cut at, and 2 is not a known key
    // choice.
    EXPECT_EQ(ReadWordLangValue("French FR", 0), u"Pages FR");
    EXPECT_EQ(ReadWordLangValue("English US", 1), u"Right");
    EXPECT_EQ(ReadWordLangValue("English US", 2), u"");
    EXPECT_EQ(ReadWordLangValue("German", 0), u"");
}

TEST_F(SettingsTest, PlainIniValues) {
    // The folder is made first; the ini file itself is created by the first write.
    fs::create_directories(DriveC("Data"));
    const std::string file = "C:\\Data\\Custom.ini";
    EXPECT_TRUE(WriteIniValue(file, "Sect", "Key", "value"));
    std::string value;
    // Path, section and key are all given in another letter case than they were written in.
    EXPECT_TRUE(ReadIniValue("c:\\data\\CUSTOM.INI", "SECT", "key", value));
    EXPECT_EQ(value, "value");
    EXPECT_NE(ReadFileBytes(DriveC("Data/Custom.ini")).find("Key=value"), std::string::npos);
    EXPECT_FALSE(ReadIniValue("C:\\Data\\Missing.ini", "Sect", "Key", value));
    // The text still held "value" from the read before, so this proves that a missing file empties
    // it.
    EXPECT_EQ(value, "");
    // A value that would add a line is refused.
    EXPECT_FALSE(WriteIniValue(file, "Sect", "Key", "a\n[Other]"));
}

// Needs no program, disk or registry, hence a plain test without the fixture.
TEST(SettingsNames, SharedNamesAndPlainLists) {
    EXPECT_EQ(GraphicsSectionName(), "graphics");
    EXPECT_EQ(LeafviewPathKeyName(), "LeafviewPath");
    EXPECT_EQ(DirectoriesSectionName(), "Directories");
    EXPECT_EQ(IniLocationKeyName(), "IniLocation");
    struct Plain {
        int m_lValue;
    };
    // The records come from new because ClearPlainList deletes them; the list owns them and the
    // test must not free them again.
    std::list<Plain*> list{new Plain{1}, new Plain{2}};
    ClearPlainList(list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
