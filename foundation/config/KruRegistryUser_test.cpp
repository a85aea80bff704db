/*
 * Runs KruRegistryUser and the free function RegisterControls against registry keys, ini files and
 * a disk that the tests plant themselves. A test writes its input, asks its question or orders a
 * change, and where something should have been stored reads the registry back through Read. Steps
 * inside a test build on one another: keys made early stay in place for the later checks, so
 * moving a step changes what the following ones prove. Output variables often start with a marker
 * such as 9, 99 or "before", which shows whether a call wrote to them or left them alone.
 */
#include "foundation/config/KruRegistryUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/KruPathText.h"
#include "platform/fs/PathMap.h"

namespace {

using plat::registry::Key;
using plat::registry::Root;
using plat::registry::Value;
using quillora::testing::ConfigTest;
using quillora::testing::kAlphaProductKey;

// One path serves two roots: "WLL-Path" is planted under LocalMachine and "AutoUpDate" under
// CurrentUser, so the root passed with it decides which key is meant.
const char kWordHtmlKey[] = "SOFTWARE\\Microsoft\\Office\\8.0\\Word\\HTML";
const char kBrowserMainKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Main";

// Gives the tests an installed program and a mounted disk that both name the product Alpha. Tests
// that need the product's registry key make it themselves, since its absence is one of the cases.
class RegistryUserTest : public ConfigTest {
protected:
    void SetUp() override {
        // The base set-up comes first; the program and the disk are then added to what it
        // prepared.
        ConfigTest::SetUp();
        InstallProgram("[ProductInformation]\nProduct=Alpha\n");
        m_Disk = MountDisk('D', "cdrom", "[ProductInformation]\nProduct=Alpha\n");
    }

    // The value, or nothing when it or its key is missing.
    static std::optional<Value> Read(Root in_Root, const std::string& in_Path,
                                     const std::string& in_Name) {
        plat::Result<Key> key = Key::Open(in_Root, in_Path);
        // A missing key and a missing value give the same empty result, so EXPECT_FALSE on Read
        // proves only that no value is there, not which of the two is missing.
        if (!key) {
            return std::nullopt;
        }
        plat::Result<Value> value = key->ReadValue(in_Name);
        return value ? std::optional<Value>(*value) : std::nullopt;
    }

    std::filesystem::path m_Disk;
};

TEST_F(RegistryUserTest, ProductKeyQuestions) {
    KruRegistryUser user;
    wstring language;
    // No product key at all: the defaults.
    EXPECT_FALSE(user.IsCdless());
    user.GetLanguage(language);
    EXPECT_EQ(language, u"English");
    EXPECT_EQ(user.GetRequest(), 0);

    MakeRegistryKey(Root::LocalMachine, kAlphaProductKey);
    EXPECT_FALSE(user.IsCdless());
    // The values show that the text is not taken as a number: "01" would count as 1, yet answers
    // false, while "10" answers true like "1".
    const std::pair<const char*, bool> cdless[] = {
        {"10", true}, {"1", true}, {"01", false}, {"", false}, {"yes", false}};
    for (const auto& [pValue, bCdless] : cdless) {
        SetRegistryText(Root::LocalMachine, kAlphaProductKey, "cdless", pValue);
        EXPECT_EQ(user.IsCdless(), bCdless) << pValue;
    }
    // "0009" comes back as the name English, but "0007" is handed on unchanged, as is a name such
    // as "Deutsch". An empty value gives the same default as a missing key.
    const std::pair<const char*, const char16_t*> languages[] = {
        {"0009", u"English"}, {"Deutsch", u"Deutsch"}, {"", u"English"}, {"0007", u"0007"}};
    for (const auto& [pValue, pLanguage] : languages) {
        SetRegistryText(Root::LocalMachine, kAlphaProductKey, "Language", pValue);
        user.GetLanguage(language);
        EXPECT_EQ(language, pLanguage) << pValue;
    }
    // Leading digits count and the rest is dropped, so "12 books" gives 12.
    SetRegistryText(Root::LocalMachine, kAlphaProductKey, "Request", "12 books");
    EXPECT_EQ(user.GetRequest(), 12);
}

// The path is found in three hops: the extension's key gives a content type, the MIME database
// gives that type's class id, and the class id's InprocServer32 key gives the file. Planting
// ".pdf" completely and ".txt" only for the first hop shows that a broken chain gives an empty
// path.
TEST_F(RegistryUserTest, MimeHandlerThroughContentTypeAndClassId) {
    SetRegistryText(Root::ClassesRoot, ".pdf", "Content Type", "application/pdf");
    SetRegistryText(Root::ClassesRoot, "MIME\\Database\\Content Type\\application/pdf", "CLSID",
                    "{CA8A9780-280D-11CF-A24D-444553540000}");
    SetRegistryText(Root::ClassesRoot,
                    "CLSID\\{CA8A9780-280D-11CF-A24D-444553540000}\\InprocServer32", "",
                    "C:\\Program Files\\Reader\\pdf.ocx");
    SetRegistryText(Root::ClassesRoot, ".txt", "Content Type", "text/plain");  // no class id

    KruRegistryUser user;
    // The extension is accepted with or without its dot and in either case. "txt" stops at the
    // MIME database, "doc" has no key at all.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"pdf", u"C:\\Program Files\\Reader\\pdf.ocx"},
        {u".pdf", u"C:\\Program Files\\Reader\\pdf.ocx"},
        {u"PDF", u"C:\\Program Files\\Reader\\pdf.ocx"},
        {u"txt", u""},
        {u"doc", u""},
        {u"", u""},
    };
    for (const auto& [pExtension, pPath] : cases) {
        // The marker must be gone afterwards even when nothing is found, so a failed lookup has to
        // empty the output and not just leave it.
        wstring path = u"before";
        user.GetMimeHandlerPath(path, pExtension);
        EXPECT_EQ(path, pPath) << NarrowText(pExtension);
    }
}

TEST_F(RegistryUserTest, WordHtmlAutoUpdateIsTurnedOffAndBack) {
    KruRegistryUser user;
    EXPECT_FALSE(user.HasWordWllPath());
    // Nothing can be switched off without the key, and the false result tells the caller so.
    EXPECT_FALSE(user.DisableWordHtmlAutoUpdate());  // no key

    SetRegistryText(Root::LocalMachine, kWordHtmlKey, "WLL-Path", "C:\\Office\\html.wll");
    EXPECT_TRUE(user.HasWordWllPath());

    SetRegistryText(Root::CurrentUser, kWordHtmlKey, "AutoUpDate", "1");
    // Disabling changes "1" to "-1" and keeps the old text in the user object; the restore below
    // needs that same object to put "1" back.
    EXPECT_TRUE(user.DisableWordHtmlAutoUpdate());
    EXPECT_EQ(Read(Root::CurrentUser, kWordHtmlKey, "AutoUpDate"), Value::String("-1"));
    // Another question in between does not send the value into another key.
    MakeRegistryKey(Root::LocalMachine, kAlphaProductKey);
    EXPECT_FALSE(user.IsCdless());
    user.RestoreWordHtmlAutoUpdate();
    EXPECT_EQ(Read(Root::CurrentUser, kWordHtmlKey, "AutoUpDate"), Value::String("1"));
    EXPECT_FALSE(Read(Root::LocalMachine, kAlphaProductKey, "AutoUpDate"));

    // Already off, or empty: nothing to do, and nothing written back.
    for (const char* pValue : {"-1", ""}) {
        SetRegistryText(Root::CurrentUser, kWordHtmlKey, "AutoUpDate", pValue);
        EXPECT_FALSE(user.DisableWordHtmlAutoUpdate()) << pValue;
        user.RestoreWordHtmlAutoUpdate();
        EXPECT_EQ(Read(Root::CurrentUser, kWordHtmlKey, "AutoUpDate"), Value::String(pValue));
    }
}

TEST_F(RegistryUserTest, WordMacroSecurity) {
    KruRegistryUser user;
    // 99 is none of the levels set below, so it shows that the missing "Security" key leaves the
    // level unwritten although the answer is true.
    std::uint32_t lLevel = 99;
    EXPECT_FALSE(user.IsWordMacroSecurityHigh(lLevel));  // no Word 2000
    MakeRegistryKey(Root::CurrentUser, "Software\\Microsoft\\Office\\9.0\\Word");
    EXPECT_TRUE(user.IsWordMacroSecurityHigh(lLevel));  // no "Security" key
    EXPECT_EQ(lLevel, 99u);

    // Made as key 9 when missing, written as a number.
    EXPECT_TRUE(user.SetWordMacroSecurityLevel(1));
    EXPECT_EQ(Read(Root::CurrentUser, "Software\\Microsoft\\Office\\9.0\\Word\\Security", "Level"),
              Value::Number(1));
    // Levels 1 and 2 are not high, 3 is, and 0 counts as high too. Each level is written first and
    // then read back through the question, which covers both directions.
    const std::pair<std::uint32_t, bool> levels[] = {{1, false}, {2, false}, {3, true}, {0, true}};
    for (const auto& [lSet, bHigh] : levels) {
        EXPECT_TRUE(user.SetWordMacroSecurityLevel(lSet));
        EXPECT_EQ(user.IsWordMacroSecurityHigh(lLevel), bHigh) << lSet;
        EXPECT_EQ(lLevel, lSet);
    }
}

TEST_F(RegistryUserTest, PrintingOfBackgrounds) {
    KruRegistryUser user;
    bool bChanged = false;
    // The two results must be read together. False with bChanged true means a change was wanted
    // but could not be stored; true with true means it was stored; false with false means the
    // value was already "yes".
    EXPECT_FALSE(user.EnsurePrintBackground(bChanged));  // no Main key
    EXPECT_TRUE(bChanged);
    EXPECT_FALSE(user.SetPrintBackgroundOn());

    MakeRegistryKey(Root::CurrentUser, kBrowserMainKey);
    EXPECT_TRUE(user.EnsurePrintBackground(bChanged));
    EXPECT_TRUE(bChanged);
    EXPECT_EQ(Read(Root::CurrentUser, kBrowserMainKey, "Print_Background"), Value::String("yes"));
    EXPECT_FALSE(user.EnsurePrintBackground(bChanged));
    EXPECT_FALSE(bChanged);

    // Switching off first gives EnsurePrintBackground an existing "no" to turn round, where the
    // earlier call met a missing value.
    EXPECT_TRUE(user.SetPrintBackgroundOff());
    EXPECT_EQ(Read(Root::CurrentUser, kBrowserMainKey, "Print_Background"), Value::String("no"));
    EXPECT_TRUE(user.EnsurePrintBackground(bChanged));
    EXPECT_TRUE(bChanged);
    EXPECT_TRUE(user.SetPrintBackgroundOn());
    EXPECT_EQ(Read(Root::CurrentUser, kBrowserMainKey, "Print_Background"), Value::String("yes"));
}

TEST_F(RegistryUserTest, BrowserVersionAgainstTheRequiredOne) {
    KruRegistryUser user;
    std::int32_t lMajor = 9;
    EXPECT_FALSE(user.GetBrowserMajorVersion(lMajor));
    EXPECT_EQ(lMajor, 0);

    struct Case {
        const char* m_pInstalled;
        const char* m_pRequiredLine;  // of "Engine.ini"; empty: the default requirement
        bool m_bEnough;
        std::int32_t m_lMajor;
    };
    // With no required line the limit lies above 4.72.3110.8 and not above 5.00.2314.1003. With
    // "IE_Version=6.0" the installed 5.50.4134.0100, enough in the second row, is refused. A
    // refused version reports major number 0, not its own.
    const Case cases[] = {
        {"4.72.3110.8", "", false, 0},
        {"5.50.4134.0100", "", true, 5},
        {"5.00.2314.1003", "", true, 5},
        {"5.50.4134.0100", "IE_Version=6.0\n", false, 0},
        {"6.0.2800.1106", "IE_Version=6.0\n", true, 6},
        {"", "", false, 0},
    };
    for (const Case& c : cases) {
        SetRegistryText(Root::LocalMachine, "Software\\Microsoft\\Internet Explorer", "Version",
                        c.m_pInstalled);
        WriteIni(DriveC("Program Files/Quillora/Engine.ini"),
                 std::string("[Components]\n") + c.m_pRequiredLine);
        // Set back to 9 so that an expected 0 has to come from this call and not from the case
        // before.
        lMajor = 9;
        EXPECT_EQ(user.GetBrowserMajorVersion(lMajor), c.m_bEnough) << c.m_pInstalled;
        EXPECT_EQ(lMajor, c.m_lMajor) << c.m_pInstalled;
    }
}

TEST_F(RegistryUserTest, ControlsAreRegisteredOncePerMachine) {
    MakeRegistryKey(Root::LocalMachine, kAlphaProductKey);
    // The list holds an empty entry between ";;" and another after the last ";". Both are skipped,
    // so two paths remain: "$SYS$" becomes the system folder and "$EXE$" the program's folder.
    WriteIni(m_Disk / "Setup" / "Product.ini",
             "[ProductInformation]\nProduct=Alpha\n[ActiveX]\n"
             "RegisterControls=$SYS$a.ocx;;$EXE$b.ocx;\n");
    wstring systemFolder;
    ASSERT_TRUE(GetSystemFolder(systemFolder));
    AppendBackslash(systemFolder);
    const std::vector<std::string> expected = {NarrowText(systemFolder) + "a.ocx",
                                               "C:\\Program Files\\Quillora\\b.ocx"};

    // The first entry fails: the second is still registered, and nothing is marked.
    std::vector<std::string> registered;
    // The callback stands in for the real registration and its result counts as success or
    // failure. Failing on a.ocx, the first entry, shows that the loop goes on and that one failure
    // decides the overall answer.
    EXPECT_FALSE(RegisterControls([&](const std::string& in_Path) {
        registered.push_back(in_Path);
        return in_Path.ends_with("b.ocx");
    }));
    EXPECT_EQ(registered, expected);
    EXPECT_FALSE(Read(Root::LocalMachine, kAlphaProductKey, "ActiveXRegistered"));

    // The next call registers the whole list again; with no failure the mark is written.
    registered.clear();
    EXPECT_TRUE(RegisterControls([&](const std::string& in_Path) {
        registered.push_back(in_Path);
        return true;
    }));
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(Read(Root::LocalMachine, kAlphaProductKey, "ActiveXRegistered"), Value::String("1"));

    // Once marked, nothing is registered again.
    registered.clear();
    // This callback would fail if it were called. The call still answers true, so the mark is
    // looked at before the list.
    EXPECT_TRUE(RegisterControls([&](const std::string& in_Path) {
        registered.push_back(in_Path);
        return false;
    }));
    EXPECT_TRUE(registered.empty());
}

TEST_F(RegistryUserTest, ControlFilesMustExist) {
    MakeRegistryKey(Root::LocalMachine, kAlphaProductKey);
    // The list of "Engine.ini" serves when "Product.ini" has none.
    WriteIni(DriveC("Program Files/Quillora/Engine.ini"),
             "[ActiveX]\nRegisterControls=$EXE$b.ocx\n");
    KruRegistryUser user;
    // The list names b.ocx but the file does not exist yet, so the single call and the call over
    // the list both fail.
    EXPECT_FALSE(user.RegisterServerDll("C:\\Program Files\\Quillora\\b.ocx"));
    EXPECT_FALSE(RegisterControls());

    // Two bytes of content are enough for the checks below, which turn on whether the path names
    // an existing file.
    WriteFile(DriveC("Program Files/Quillora/b.ocx"), "MZ");
    EXPECT_TRUE(user.RegisterServerDll("C:\\Program Files\\Quillora\\b.ocx"));
    EXPECT_FALSE(user.RegisterServerDll("C:\\Program Files\\Quillora"));  // a folder
    EXPECT_FALSE(user.RegisterServerDll("C:\\Program Files\\Quillora\\*.ocx"));
    EXPECT_FALSE(user.RegisterServerDll(""));
    EXPECT_TRUE(RegisterControls());
    EXPECT_EQ(Read(Root::LocalMachine, kAlphaProductKey, "ActiveXRegistered"), Value::String("1"));
}

// Neither ini file has a list here. With no entry there is no failure, so the mark is written
// although the callback, which would answer false, is not called.
TEST_F(RegistryUserTest, AnEmptyListMarksTheControlsRegistered) {
    MakeRegistryKey(Root::LocalMachine, kAlphaProductKey);
    int lCalls = 0;
    EXPECT_TRUE(RegisterControls([&](const std::string&) {
        ++lCalls;
        return false;
    }));
    EXPECT_EQ(lCalls, 0);
    EXPECT_EQ(Read(Root::LocalMachine, kAlphaProductKey, "ActiveXRegistered"), Value::String("1"));
}

}  // namespace
