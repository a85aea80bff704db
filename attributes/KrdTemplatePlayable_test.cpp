// Plug-in detection of a template set: the folder kinds of the per-format rules, the
// built-in rules, and the kept answers. The players are files with real version resources
// under the prefix's C: drive, and registry entries of the prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "attributes/TemplateTestSupport.h"
#include "platform/version/VersionTestSupport.h"

namespace {

namespace fs = std::filesystem;
using plat::registry::Root;
using quillora::testing::BuildLibrary;
using quillora::testing::PeBits;
using quillora::testing::TempFolder;
using quillora::testing::TemplateTest;
using quillora::testing::VersionScript;

// Must name the same key that the detection opens by its number, kBrowserAppPathKey; otherwise the
// tests of kind 3 would write a path that is never read.
const char kBrowserKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE";
const char kQuickTimeKey[] = "SOFTWARE\\Apple Computer, Inc.\\QuickTime\\Installed Plugins";
// Written under ClassesRoot in the tests, although the path begins with "Software" like the ones
// under LocalMachine.
const char kRealPlayerKey[] = "Software\\RealNetworks\\RealPlayer\\CurrentVersion";

// The two player files are built once for the suite and only copied afterwards. A test puts copies
// and registry entries into the prefix, then asks a template set, so the order of placing and
// asking decides the answer.
class TemplatePlayableTest : public TemplateTest {
protected:
    // Two player files, built once: file versions 3.0.8.0 and 3.0.7.9.
    static void SetUpTestSuite() {
        // This static method hides the one of the base class, so the base set-up must be called by
        // name, and first.
        TemplateTest::SetUpTestSuite();
        s_pBuilt = new TempFolder();
        s_Current = BuildLibrary(s_pBuilt->Path(), "current", VersionScript("3,0,8,0", "3,0,8,0"),
                                 PeBits::k32);
        s_Older = BuildLibrary(s_pBuilt->Path(), "older", VersionScript("3,0,7,9", "3,0,7,9"),
                               PeBits::k32);
    }
    // Undoes the set-up in reverse order: first the folder with the built files, then the base
    // class.
    static void TearDownTestSuite() {
        delete s_pBuilt;
        s_pBuilt = nullptr;
        TemplateTest::TearDownTestSuite();
    }

    // Copies a player file to a path of the prefix's C: drive ("Windows/System32/x.dll").
    void PlaceOnC(const fs::path& in_Player, const std::string& in_Path) {
        // copy_file does not create missing folders, so the parent path is made first.
        fs::create_directories(DriveC(in_Path).parent_path());
        // Overwriting lets a test replace an older player at the same path by the current one;
        // without it the second copy would throw.
        fs::copy_file(in_Player, DriveC(in_Path), fs::copy_options::overwrite_existing);
    }

    // Registers a handler file for a file extension through its content type and class id.
    void RegisterHandler(const std::string& in_Extension, const std::string& in_Path) {
        const std::string type = "application/x-" + in_Extension;
        // Pads the extension with zeros to the 12 characters of the last group: "swf" gets nine
        // zeros before it. The extension must not be longer than 12 characters, or the unsigned
        // subtraction wraps round.
        const std::string classId = "{00000000-0000-0000-0000-" +
                                    std::string(12 - in_Extension.size(), '0') + in_Extension + "}";
        // The three entries form a chain: ".swf" leads to its content type, the content type to
        // the class id, and the class id to the handler's file. If one link is missing, the path
        // cannot be reached from the extension.
        SetRegistryText(Root::ClassesRoot, "." + in_Extension, "Content Type", type);
        SetRegistryText(Root::ClassesRoot, "MIME\\Database\\Content Type\\" + type, "CLSID",
                        classId);
        SetRegistryText(Root::ClassesRoot, "CLSID\\" + classId + "\\InprocServer32", "", in_Path);
    }

    // Asks DetectPlayable and checks that the table was let go on the way.
    static bool Detect(KrdTemplatePrefs& io_Set, std::uint16_t in_wFormat) {
        const bool bPlayable = io_Set.DetectPlayable(in_wFormat);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns bool.
        EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(io_Set)) << in_wFormat;
        return bPlayable;
    }

    static TempFolder* s_pBuilt;
    static fs::path s_Current;
    static fs::path s_Older;
};

TempFolder* TemplatePlayableTest::s_pBuilt = nullptr;
fs::path TemplatePlayableTest::s_Current;
fs::path TemplatePlayableTest::s_Older;

// One road of the folder kinds, on format 5 (a format without built-in rules).
struct KindCase {
    const char* m_pName;
    std::vector<std::pair<wstring, wstring>> m_Keys;  // the format's rules
    // Empty when the case needs no files or registry entries.
    std::function<void()> m_Setup;
    bool m_bPlayable;
};

// Every case is asked twice, once through DetectPlayable and once through IsPlayable, which must
// agree.
TEST_F(TemplatePlayableTest, FolderKindsOfTheRules) {
    // Exactly the version of s_Current, so the cases that accept that file also show that an equal
    // version is enough.
    const std::pair<wstring, wstring> minimum = {u"MediaDLLVersion #5", u"3.0.8.0"};
    const std::vector<KindCase> cases = {
        {"no rule", {}, nullptr, true},
        {"kind 0 needs nothing",
         {{u"MediaDLLDirType #5", u"0"}, {u"MediaDLL #5", u"x.dll"}},
         nullptr,
         true},
        {"kind 1 without a file name", {{u"MediaDLLDirType #5", u"1"}}, nullptr, true},
        {"kind 1, file present",
         {{u"MediaDLLDirType #5", u"1"}, {u"MediaDLL #5", u"play.dll"}, minimum},
         [this] { PlaceOnC(s_Current, "Windows/System32/play.dll"); },
         true},
        {"kind 1, file missing",
         {{u"MediaDLLDirType #5", u"1"}, {u"MediaDLL #5", u"play.dll"}},
         nullptr,
         false},
        {"kind 1, version too old",
         {{u"MediaDLLDirType #5", u"1"}, {u"MediaDLL #5", u"play.dll"}, minimum},
         [this] { PlaceOnC(s_Older, "Windows/System32/play.dll"); },
         false},
        {"kind 1, a file without a version",
         {{u"MediaDLLDirType #5", u"1"}, {u"MediaDLL #5", u"play.dll"}, minimum},
         [this] { WriteFile(DriveC("Windows/System32/play.dll"), "MZ no resources"); },
         false},
        {"kind 1, no minimum: any file",
         {{u"MediaDLLDirType #5", u"1"}, {u"MediaDLL #5", u"play.dll"}},
         [this] { WriteFile(DriveC("Windows/System32/play.dll"), "MZ no resources"); },
         true},
        {"kind 2, the Windows folder",
         {{u"MediaDLLDirType #5", u"2"}, {u"MediaDLL #5", u"Players\\play.dll"}, minimum},
         [this] { PlaceOnC(s_Current, "Windows/Players/play.dll"); },
         true},
        {"kind 3, the browser's folder",
         {{u"MediaDLLDirType #5", u"3"}, {u"MediaDLL #5", u"Plugins\\play.dll"}, minimum},
         [this] {
             // The file is there in both kind 3 cases, so only the registry value makes the
             // difference between them.
             PlaceOnC(s_Current, "Browser/Plugins/play.dll");
             // Cut at the ";", this gives C:\Browser, and with the rule's file name
             // C:\Browser\Plugins\play.dll.
             SetRegistryText(Root::LocalMachine, kBrowserKey, "Path", "C:\\Browser;C:\\Other");
         },
         true},
        {"kind 3, no browser path",
         {{u"MediaDLLDirType #5", u"3"}, {u"MediaDLL #5", u"Plugins\\play.dll"}},
         [this] { PlaceOnC(s_Current, "Browser/Plugins/play.dll"); },
         false},
        {"kind 4, the handler of the first extension",
         {{u"MediaDLLDirType #5", u"4"}, {u"FormatExtension #5", u"qpl,zzz"}, minimum},
         [this] {
             // The rule names no DLL, so the handler's path is itself the file whose presence and
             // version are checked.
             PlaceOnC(s_Current, "Handlers/qpl.ocx");
             RegisterHandler("qpl", "C:\\Handlers\\qpl.ocx");
         },
         true},
        {"kind 4, only the second extension has a handler",
         {{u"MediaDLLDirType #5", u"4"}, {u"FormatExtension #5", u"zzz,qpl"}},
         [this] {
             // File and handler both exist, yet the answer is no: only the first extension, "zzz",
             // is looked up.
             PlaceOnC(s_Current, "Handlers/qpl.ocx");
             RegisterHandler("qpl", "C:\\Handlers\\qpl.ocx");
         },
         false},
        {"kind 4, no extension", {{u"MediaDLLDirType #5", u"4"}}, nullptr, false},
        {"kind 5, the program's folder",
         {{u"MediaDLLDirType #5", u"5"}, {u"MediaDLL #5", u"play.dll"}, minimum},
         [this] { fs::copy_file(s_Current, m_Root / "Program" / "play.dll"); },
         true},
        {"kind 6, lookup present",
         {{u"MediaDLLDirType #5", u"6"},
          {u"MediaDLL #5", u"HKEY_Current_User;Software\\Player;Installed"}},
         [] { SetRegistryText(Root::CurrentUser, "Software\\Player", "Installed", ""); },
         true},
        {"kind 6, value absent",
         {{u"MediaDLLDirType #5", u"6"},
          {u"MediaDLL #5", u"hkey_current_user;Software\\Player;Installed"}},
         [] { SetRegistryText(Root::CurrentUser, "Software\\Player", "Other", "1"); },
         false},
        {"kind 6, one \";\" only",
         {{u"MediaDLLDirType #5", u"6"}, {u"MediaDLL #5", u"hkey_current_user;Software\\Player"}},
         [] { SetRegistryText(Root::CurrentUser, "Software\\Player", "", "1"); },
         false},
        {"kind 7",
         {{u"MediaDLLDirType #5", u"7"}, {u"MediaDLL #5", u"play.dll"}},
         [this] { PlaceOnC(s_Current, "Windows/System32/play.dll"); },
         false},
        {"kind 7 without a file name", {{u"MediaDLLDirType #5", u"7"}}, nullptr, false},
    };
    for (const KindCase& one : cases) {
        SCOPED_TRACE(one.m_pName);
        // Each road starts from the sample library's set and a clean machine.
        fs::remove_all(m_Prefix.Path() / "drive_c");
        // The prefix keeps its registry in this folder, so removing it drops the entries of the
        // case before.
        fs::remove_all(m_Prefix.Path() / "registry");
        // The program's folder is not on the C: drive of the prefix, so its player is removed
        // separately. It is no error when the file is absent.
        fs::remove(m_Root / "Program" / "play.dll");
        {
            // The inner block ends this table object before Put and LoadBasic work on the same
            // table.
            KrdPreferences table;
            ASSERT_TRUE(table.Open(TemplateTable()));
            for (const char16_t* pBase : {u"MediaDLLDirType #5", u"MediaDLL #5",
                                          u"MediaDLLVersion #5", u"FormatExtension #5"}) {
                // Clears the four rules that the cases use. A minimum version left from an earlier
                // case would otherwise fail "no minimum: any file", whose file has no version.
                ASSERT_TRUE(table.SetAllValues(pBase, {}));
            }
        }
        Put(TemplateTable(), one.m_Keys);
        // Calling an empty std::function would throw.
        if (one.m_Setup) {
            one.m_Setup();
        }
        // A new set for each case, so no kept answer from the case before can be returned.
        auto pSet = LoadBasic();
        EXPECT_EQ(Detect(*pSet, 5), one.m_bPlayable);
        // The first question to this set's cache, so it runs the detection again and then keeps
        // the result.
        EXPECT_EQ(pSet->IsPlayable(5), one.m_bPlayable);
        EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(*pSet));
    }
}

// Asks through Detect almost throughout, because IsPlayable would keep the first "no" and miss the
// players placed later. The steps build on each other, so their order matters.
TEST_F(TemplatePlayableTest, BuiltInRules) {
    auto pSet = LoadBasic();
    // No rule at all: playable.
    EXPECT_TRUE(Detect(*pSet, 2));

    // QuickTime (4, 21): the plug-in list in the registry.
    EXPECT_FALSE(Detect(*pSet, 4));
    // Only the presence of the value counts; its text is not compared with anything.
    SetRegistryText(Root::LocalMachine, kQuickTimeKey, "Names", "npqtplugin.dll");
    EXPECT_TRUE(Detect(*pSet, 4));
    EXPECT_TRUE(Detect(*pSet, 21));

    // Flash (10, 16, 18): the handler of ".swf", at least 3.0.8.0.
    EXPECT_FALSE(Detect(*pSet, 10));
    PlaceOnC(s_Older, "Flash/flash.ocx");
    RegisterHandler("swf", "C:\\Flash\\flash.ocx");
    EXPECT_FALSE(Detect(*pSet, 10));
    // Replaces the file under the same path; the handler entry made above still points to it.
    PlaceOnC(s_Current, "Flash/flash.ocx");
    for (std::uint16_t wFormat : {10, 16, 18}) {
        EXPECT_TRUE(Detect(*pSet, wFormat)) << wFormat;
    }
    // Shockwave (23): the handler of ".dcr", any version.
    EXPECT_FALSE(Detect(*pSet, 23));
    PlaceOnC(s_Older, "Shockwave/dcr.ocx");
    RegisterHandler("dcr", "C:\\Shockwave\\dcr.ocx");
    EXPECT_TRUE(Detect(*pSet, 23));

    // Chime (19, 20): Plugins\npchime.dll in the browser's folder, the first of "Path".
    EXPECT_FALSE(Detect(*pSet, 19));
    SetRegistryText(Root::LocalMachine, kBrowserKey, "Path", "C:\\Browser;C:\\Elsewhere;");
    // The folder is now known, but the DLL is not in it yet.
    EXPECT_FALSE(Detect(*pSet, 19));
    PlaceOnC(s_Older, "Browser/Plugins/npchime.dll");  // 3.0.7.9 is above 0.9.0.1
    EXPECT_TRUE(Detect(*pSet, 19));
    EXPECT_TRUE(Detect(*pSet, 20));

    // RealPlayer (22): the default value of its key, whatever it holds; no version.
    EXPECT_FALSE(Detect(*pSet, 22));
    // A named value under the key does not stand in for its default value.
    SetRegistryText(Root::ClassesRoot, kRealPlayerKey, "Other", "1");
    EXPECT_FALSE(Detect(*pSet, 22));
    SetRegistryText(Root::ClassesRoot, kRealPlayerKey, "", "");
    EXPECT_TRUE(Detect(*pSet, 22));

    // A stored rule replaces a built-in one, kind 0 included.
    Put(TemplateTable(), {{u"MediaDLLDirType #10", u"0"},
                          {u"MediaDLLDirType #4", u"6"},
                          {u"MediaDLL #4", u"hkey_local_machine;SOFTWARE\\None;x"}});
    // Takes the Flash file away, so format 10 can be playable only through its stored kind 0. The
    // QuickTime entry stays in the registry, so format 4 fails only because its stored lookup
    // replaced the built-in one.
    fs::remove_all(m_Prefix.Path() / "drive_c");
    EXPECT_TRUE(Detect(*pSet, 10));
    EXPECT_FALSE(Detect(*pSet, 4));

    // Above the maximum: not playable.
    EXPECT_FALSE(Detect(*pSet, 24));
    EXPECT_FALSE(pSet->IsPlayable(24));
    // The cache has entries for formats 0 to 23. Asking for 24 is refused before an entry is
    // touched and does not enlarge it.
    EXPECT_EQ(KrdTemplatePrefsTestPeer::PlayableCache(*pSet).size(), 24u);
}

// Follows an answer through its life: asked and kept, unchanged by a new player, cleared by
// Reload, then asked again.
TEST_F(TemplatePlayableTest, AnswersAreKeptUntilTheNextLoad) {
    auto pSet = LoadBasic();
    EXPECT_FALSE(pSet->IsPlayable(10));
    // 2 is the state of a format tested and found not playable; 0 means not asked yet.
    EXPECT_EQ(KrdTemplatePrefsTestPeer::PlayableCache(*pSet)[10], 2u);

    // A player installed now changes nothing until the set is loaded again.
    PlaceOnC(s_Current, "Flash/flash.ocx");
    RegisterHandler("swf", "C:\\Flash\\flash.ocx");
    EXPECT_FALSE(pSet->IsPlayable(10));
    ASSERT_TRUE(pSet->Reload());
    // Reload sets all 24 entries back to untested, and so the next question runs the detection
    // again.
    EXPECT_EQ(KrdTemplatePrefsTestPeer::PlayableCache(*pSet), std::vector<std::uint32_t>(24, 0));
    EXPECT_TRUE(pSet->IsPlayable(10));
    // Formats 10 and 2 must be asked before the table is removed, or there would be no kept
    // answers to read afterwards.
    EXPECT_TRUE(pSet->IsPlayable(2));

    // Kept answers need no table: the set's files may go.
    RemoveTable(SetFolder() / "preferences");
    EXPECT_TRUE(pSet->IsPlayable(10));
    EXPECT_TRUE(pSet->IsPlayable(2));
    EXPECT_FALSE(pSet->DetectPlayable(10));  // the test itself needs the table
    EXPECT_FALSE(pSet->IsPlayable(19));      // asked now: no table, not playable

    // The override is the page code's business: it does not enter the answer.
    auto pOther = std::make_unique<KrdTemplatePrefs>();
    // This set was never loaded, so it says no even though the player and its handler are still in
    // place.
    EXPECT_FALSE(pOther->IsPlayable(10));
}

TEST_F(TemplatePlayableTest, OverrideDoesNotEnterTheAnswer) {
    auto pSet = LoadBasic();
    // The override is stored and read back, but IsPlayable looks only at its cache and the
    // detection, and no player is installed here.
    EXPECT_TRUE(pSet->SetOverridePlayable(10, true));
    EXPECT_TRUE(pSet->GetOverridePlayable(10));
    EXPECT_FALSE(pSet->IsPlayable(10));
}

// ReadRegistrySpec splits "hive;key;value" at the first two ";" and is called here without a
// template set.
TEST_F(TemplatePlayableTest, RegistryLookups) {
    SetRegistryText(Root::LocalMachine, "SOFTWARE\\Player", "Version", "7");
    SetRegistryText(Root::ClassesRoot, "Player", "", "default");
    // In "hkey_classes_root;Player;" the separators are at 17 and 24, which leaves no value name,
    // so the default value is asked for. The second row shows that letter case matters in none of
    // the three parts.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"hkey_local_machine;SOFTWARE\\Player;Version", true},
        {u"HKEY_LOCAL_MACHINE;software\\player;VERSION", true},
        {u"hkey_local_machine;SOFTWARE\\Player;Missing", false},
        {u"hkey_local_machine;SOFTWARE\\Nothing;Version", false},
        {u"hkey_current_user;SOFTWARE\\Player;Version", false},
        {u"hkey_classes_root;Player;", true},
        {u"hkey_local_machine;SOFTWARE\\Player;", false},  // no default value
        {u"hkey_local_machine;SOFTWARE\\Player", false},
        {u"", false},
    };
    for (const auto& [pLookup, bExpected] : cases) {
        EXPECT_EQ(KrdTemplatePrefs::ReadRegistrySpec(pLookup), bExpected) << NarrowText(pLookup);
    }
}

}  // namespace
