// The engine layer's singleton: its life and work folder, the library open modes, the engine
// table, and the product services (tour launcher, users manual, printing application) over
// a program folder on C: and a distribution disk on D:.

#include "engines/KrGuiEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreMediaEngine.h"
#include "engines/KreNetwork.h"
#include "engines/KreShelfEngine.h"
#include "engines/KreShelfList.h"
#include "engines/KreTreeEngine.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "library/KrdLibrary.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// Drives the process-wide singleton through complete lives: a test creates it from this path,
// chooses the root fallback, opens the library in mode 9, builds the engines and destroys it
// again. That order matters, because the fallback is read when the library opens and the engines
// stand on the library. Registry values, product settings and the release observer outlive an
// engine, so loops put them in a known state before each round. The part of this path up to its
// last "\" becomes the program folder and must name the folder that ProgramFolder() gives.
const char* const kEnginePath = "C:\\Program Files\\Quillora\\Engine.dll";

// Every test starts with the product Alpha installed and ends without a singleton. The engine
// itself is left to the tests, since some of them change settings or registry values before it is
// made.
class GuiEngineTest : public quillora::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        InstallProgram("[ProductInformation]\nProduct=Alpha\n");
    }
    void TearDown() override {
        // The engine goes before the base fixture is torn down, because its destructor still has a
        // work folder to remove. The call does nothing when the test has already destroyed the
        // engine.
        DestroyGuiEngine();
        ConfigTest::TearDown();
    }

    // The disk D: with its "Setup\Product.ini" holding these further lines.
    std::filesystem::path MountAlphaDisk(const std::string& in_Lines) {
        // The lines are appended as they are, so those before a section header of their own fall
        // into [ProductInformation].
        return MountDisk('D', "cdrom", "[ProductInformation]\nProduct=Alpha\n" + in_Lines);
    }

    // The folder the engine calls "C:\Program Files\Quillora", in the form std::filesystem takes,
    // so that a test can check on disk what the engine did.
    std::filesystem::path ProgramFolder() const { return DriveC("Program Files/Quillora"); }
};

TEST_F(GuiEngineTest, TheSingletonKeepsItsFoldersAndRemovesTheWorkFolder) {
    EXPECT_EQ(nullptr, GetGuiEngine());
    KrGuiEngine* pFirst = CreateGuiEngine(WidenText(kEnginePath));
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, GetGuiEngine());
    EXPECT_EQ(u"C:\\Program Files\\Quillora", pFirst->GetProgramFolder());
    EXPECT_EQ("Quillora", pFirst->GetProductName());
    pFirst->SetProductName("Other");
    EXPECT_EQ("Other", pFirst->GetProductName());
    wstring enginePath;
    EXPECT_TRUE(GetEnginePath(enginePath));
    EXPECT_EQ(WidenText(kEnginePath), enginePath);
    std::string app;
    EXPECT_TRUE(KrGuiEngine::GetAppFolder(app));
    EXPECT_EQ("C:\\Program Files\\Quillora\\", app);

    // The work folder is made; ClearWorkFolder empties it of files, not of folders.
    const std::filesystem::path work = ProgramFolder() / "Temp";
    ASSERT_TRUE(std::filesystem::is_directory(work));
    WriteFile(work / "scratch.txt", "x");
    // A file inside a subfolder tells the two ways of clearing apart: ClearWorkFolder must leave
    // it, while destroying the engine removes the whole tree.
    WriteFile(work / "qlqry" / "kept.txt", "y");
    pFirst->ClearWorkFolder();
    EXPECT_FALSE(std::filesystem::exists(work / "scratch.txt"));
    EXPECT_TRUE(std::filesystem::exists(work / "qlqry" / "kept.txt"));

    // A second singleton replaces the first; destroying it removes the work folder whole.
    WriteFile(work / "scratch.txt", "x");
    // The first engine is destroyed inside this call, so pFirst must not be used from here on.
    KrGuiEngine* pSecond = CreateGuiEngine(WidenText(kEnginePath));
    ASSERT_NE(nullptr, pSecond);
    EXPECT_EQ(pSecond, GetGuiEngine());
    // The first engine's destructor removes the folder and the second's constructor makes it
    // again, so its presence here is the second engine's work.
    EXPECT_TRUE(std::filesystem::is_directory(work));
    WriteFile(work / "more" / "file.txt", "z");
    DestroyGuiEngine();
    EXPECT_EQ(nullptr, GetGuiEngine());
    // The folder goes only when no other use of it is held, so this also shows that the replaced
    // first engine gave up its own use.
    EXPECT_FALSE(std::filesystem::exists(work));
    // Destroying without a singleton must be harmless; TearDown relies on it as well.
    DestroyGuiEngine();
}

// Without a distribution disk only the modes with the root fallback find a secondary data
// folder: 0 opens as 1 (refused, code 6) or 2, and 9 as 11 (refused) or 10, which sets up
// the folders without opening a component.
TEST_F(GuiEngineTest, OpenLibraryMapsItsModesByTheRootFallback) {
    KrGuiEngine* pEngine = CreateGuiEngine(WidenText(kEnginePath));
    ASSERT_NE(nullptr, pEngine);
    // Both refused modes and the later successful one run on the same engine, so an open that
    // throws must leave the engine able to try again.
    for (std::int32_t lMode : {0, 9}) {
        pEngine->SetRootFallback(false);
        try {
            pEngine->OpenLibrary(lMode);
            ADD_FAILURE() << "mode " << lMode << " opened without a secondary data folder";
        } catch (const KruException& e) {
            // This code comes from the library and passes through OpenLibrary unchanged; the
            // engine's own refusal would carry code 3 instead.
            EXPECT_EQ(KruExceptionCode::kNoDataFolder, e.GetCode()) << lMode;
        }
    }
    pEngine->SetRootFallback(true);
    EXPECT_TRUE(pEngine->GetRootFallback());
    // With the fallback, 9 becomes 10, a mode that answers true without running the briefcase
    // upgrade.
    EXPECT_TRUE(pEngine->OpenLibrary(9));
    ASSERT_NE(nullptr, pEngine->GetLibrary());
    EXPECT_FALSE(pEngine->GetLibrary()->IsUserPreferencesOpen());
    // The user's scratch folders are made in the work folder.
    EXPECT_TRUE(std::filesystem::is_directory(ProgramFolder() / "Temp" / "qlqry"));
}

TEST_F(GuiEngineTest, CreateEnginesBuildsTheFullOrTheReducedTable) {
    // Each round has its own singleton, so nothing of the reduced table can be mistaken for a part
    // of the full one.
    for (bool bReduced : {true, false}) {
        SCOPED_TRACE(bReduced);
        KrGuiEngine* pEngine = CreateGuiEngine(WidenText(kEnginePath));
        ASSERT_NE(nullptr, pEngine);
        // Without this, mode 9 would open as 11 and throw, as no distribution disk is mounted
        // here.
        pEngine->SetRootFallback(true);
        ASSERT_TRUE(pEngine->OpenLibrary(9));
        pEngine->CreateEngines(bReduced);
        ASSERT_NE(nullptr, pEngine->GetControlTower());
        ASSERT_NE(nullptr, pEngine->GetUserPreferences());
        // Addresses are compared: the static accessor must reach the very object the singleton's
        // library owns, not an equal copy.
        EXPECT_EQ(&pEngine->GetLibrary()->GetUserPreferences(),
                  KreUserPreferences::GetLibraryPreferences());
        EXPECT_FALSE(pEngine->IsNetworkEdition());
        // Outside the network edition there is no network service.
        EXPECT_EQ(nullptr, pEngine->GetNetwork());
        EXPECT_EQ(3, pEngine->GetNetworkState());
        // Always: the tower, the book handler, the book tree, the book engine and the
        // preference holder; the topic engine shows the book handler in the full build only.
        EXPECT_NE(nullptr, pEngine->GetBookHandler());
        EXPECT_NE(nullptr, pEngine->GetBookTree());
        EXPECT_NE(nullptr, pEngine->GetBookEngine());
        // Comparing with bReduced checks both builds in one line: the member must be null in the
        // reduced round and present in the full one.
        EXPECT_EQ(bReduced, pEngine->GetTopicEngine() == nullptr);
        EXPECT_EQ(bReduced, pEngine->GetMediaTypesHandler() == nullptr);
        EXPECT_EQ(bReduced, pEngine->GetReadingContext() == nullptr);
        EXPECT_EQ(bReduced, pEngine->GetBookCaseEngine() == nullptr);
        // The book handler exists in both builds, but it becomes the current handler only when a
        // topic engine shows it, so the reduced round expects null.
        EXPECT_EQ(bReduced ? nullptr : pEngine->GetBookHandler(), KreGetCurrentHandler());
        if (bReduced) {
            EXPECT_EQ(nullptr, pEngine->GetShelfEngine());
        } else {
            // The shelf engine stands on the singleton's tower with its three lists.
            KreShelfEngine* pShelves = pEngine->GetShelfEngine();
            ASSERT_NE(nullptr, pShelves);
            EXPECT_EQ(pEngine->GetControlTower(), pShelves->GetControlTower());
            ASSERT_NE(nullptr, pShelves->GetBookcaseNav());
            EXPECT_NE(nullptr, pShelves->GetListNav(KreShelfList::kActiveBooks));
        }
        DestroyGuiEngine();
        // The current handler is reached without the engine, so releasing the book handler must
        // also clear it, or a dangling pointer would stay behind.
        EXPECT_EQ(nullptr, KreGetCurrentHandler());
    }
    EXPECT_EQ(nullptr, KreUserPreferences::GetLibraryPreferences());
}

// Kept outside the test because a ReleaseObserver is a plain function pointer and cannot carry a
// capture.
std::vector<std::string> s_Released;
void RecordRelease(const char* in_pMember) {
    // The name is copied into a string, so the record does not depend on the pointer after the
    // call.
    s_Released.emplace_back(in_pMember);
}

// The engine table holds exactly the members of the build, in the table's order, and the
// destructor releases them in its own order; the full build in the network edition has all.
TEST_F(GuiEngineTest, TheEngineTableIsBuiltAndReleasedInItsOrder) {
    using Names = std::vector<std::string>;
    // What remains of the full table, in the same order, once the members of the full build are
    // left out.
    const Names kReduced = {"control tower", "book handler", "book tree", "book engine",
                            "user preferences"};
    const Names kFull = {"control tower",     "media-types handler", "book handler",
                         "binder handler",    "topic engine",        "book tab engine",
                         "search tab engine", "media tab engine",    "binder tab engine",
                         "reading context",   "media engine",        "related engine",
                         "network",           "book tree",           "bookcase engine",
                         "book engine",       "shelf engine",        "user preferences"};
    // Not the build order reversed: the binder handler, built before the topic engine, is released
    // after the related engine, and the media-types handler goes first. The control tower outlives
    // the rest of the table, and the library goes after it. A change to the destructor's order has
    // to be made here too.
    const Names kFullReleased = {"media-types handler",
                                 "book handler",
                                 "topic engine",
                                 "book tab engine",
                                 "search tab engine",
                                 "media tab engine",
                                 "binder tab engine",
                                 "reading context",
                                 "media engine",
                                 "related engine",
                                 "binder handler",
                                 "bookcase engine",
                                 "book engine",
                                 "shelf engine",
                                 "network",
                                 "user preferences",
                                 "book tree",
                                 "control tower",
                                 "library"};
    // The full release order with the absent members skipped; the observer is not called for a
    // member that was never built.
    const Names kReducedReleased = {"book handler", "book engine",   "user preferences",
                                    "book tree",    "control tower", "library"};
    // The added NE2000 line makes the engine a network edition, which the full table needs for its
    // "network" entry. SetUp installed the program without it, hence the settings reset after the
    // rewrite.
    InstallProgram("[ProductInformation]\nProduct=Alpha\nNE2000=99\n");
    ResetSettingsForTest();
    // The observer is static and belongs to no engine, so it serves both rounds and is taken off
    // after the loop.
    KrGuiEngine::SetReleaseObserver(&RecordRelease);
    for (bool bReduced : {true, false}) {
        SCOPED_TRACE(bReduced);
        s_Released.clear();
        KrGuiEngine* pEngine = CreateGuiEngine(WidenText(kEnginePath));
        ASSERT_NE(nullptr, pEngine);
        // Neither the constructor nor CreateGuiEngine builds engines; the table stays empty until
        // CreateEngines.
        EXPECT_TRUE(pEngine->ListEngineTable().empty());
        pEngine->SetRootFallback(true);
        ASSERT_TRUE(pEngine->OpenLibrary(9));
        pEngine->CreateEngines(bReduced);
        EXPECT_EQ(bReduced ? kReduced : kFull, pEngine->ListEngineTable());
        // The reading context shows its topic through the engine's own media engine.
        EXPECT_EQ(bReduced ? nullptr : static_cast<KreMediaShow*>(pEngine->GetMediaEngine()),
                  pEngine->GetMediaShow());
        if (bReduced) {
            EXPECT_FALSE(pEngine->AreSearchResultsApproximate());
        }
        // Null in both rounds for different reasons: the reduced build has no search tab, and in
        // the full build the search has no "Keyword" criterion.
        EXPECT_EQ(nullptr, pEngine->GetKeywordHandler());
        DestroyGuiEngine();
        // The record ends with "library", which ListEngineTable does not name, so the two lists
        // differ in content as well as in order.
        EXPECT_EQ(bReduced ? kReducedReleased : kFullReleased, s_Released);
    }
    KrGuiEngine::SetReleaseObserver(nullptr);
}

// In the network edition the full build adds the network users' service over the library and
// the tower; the reduced build has none.
TEST_F(GuiEngineTest, TheNetworkEditionHasANetworkServiceInTheFullBuild) {
    InstallProgram("[ProductInformation]\nProduct=Alpha\nNE2000=99\n");
    ResetSettingsForTest();
    for (bool bReduced : {true, false}) {
        SCOPED_TRACE(bReduced);
        KrGuiEngine* pEngine = CreateGuiEngine(WidenText(kEnginePath));
        ASSERT_NE(nullptr, pEngine);
        pEngine->SetRootFallback(true);
        ASSERT_TRUE(pEngine->OpenLibrary(9));
        pEngine->CreateEngines(bReduced);
        // The edition flag is set in both builds; only the service depends on the full one.
        EXPECT_TRUE(pEngine->IsNetworkEdition());
        EXPECT_EQ(bReduced, pEngine->GetNetwork() == nullptr);
        if (!bReduced) {
            EXPECT_NE(nullptr, pEngine->GetNetwork()->GetUsersNavigator());
            EXPECT_FALSE(pEngine->GetNetwork()->HasUsers());
        }
        // The full build has a service and still answers 3, so this value alone does not tell
        // whether a service exists. GetNetwork does.
        EXPECT_EQ(3, pEngine->GetNetworkState());
        DestroyGuiEngine();
    }
}

TEST_F(GuiEngineTest, TourLauncherAndUsersManual) {
    struct Case {
        const char* m_pName;
        bool m_bLauncherInProgram;
        const char* m_pTourSetting;  // null: none
        const char* m_pProgramFile;  // a file below the program folder, or null
        const char* m_pDiskFile;     // a file on the disk, or null
        bool m_bFound;
        const char* m_pPath;
    };
    // The launcher is sought in three places in turn. For "$DVDPATH$Tour\Tour.exe" they are the
    // program's Tour\Tour.exe, then "Tour\" with the setting still holding its token, then
    // D:\Tour\Tour.exe. When all three fail, the path keeps the second, since the third is not
    // written. Without a setting only the first is tried, and its path stays.
    const Case cases[] = {
        {"the program's launcher wins", true, "$DVDPATH$Tour\\Tour.exe", nullptr, "Tour/Tour.exe",
         true, "C:\\Program Files\\Quillora\\Tour\\Tour.exe"},
        {"the setting below the program's Tour folder", false, "Guide.exe", "Tour/Guide.exe",
         nullptr, true, "C:\\Program Files\\Quillora\\Tour\\Guide.exe"},
        {"the setting on the disk", false, "$DVDPATH$Tour\\Tour.exe", nullptr, "Tour/Tour.exe",
         true, "D:\\Tour\\Tour.exe"},
        {"a setting that names nothing", false, "$DVDPATH$Tour\\Tour.exe", nullptr, nullptr, false,
         "C:\\Program Files\\Quillora\\Tour\\$DVDPATH$Tour\\Tour.exe"},
        {"neither file nor setting", false, nullptr, nullptr, nullptr, false,
         "C:\\Program Files\\Quillora\\Tour\\Tour.exe"},
    };
    const std::string key = quillora::testing::kAlphaProductKey;
    // Numbers the disk folders "cdrom0", "cdrom1" and so on, so a Tour.exe written for one case
    // cannot be found by a later one that expects none.
    int lDisk = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        // The program folder is shared by all cases, so a launcher left there by the first would
        // win in the rest.
        std::filesystem::remove_all(ProgramFolder() / "Tour");
        std::string lines;
        if (c.m_pTourSetting != nullptr) {
            lines += std::string("[TourGuide]\npath=") + c.m_pTourSetting + "\n";
        }
        // Given in every case though no Guide.pdf is ever written: GetUsersManualPath answers the
        // path without asking for the file.
        lines += "[UsersManual]\npath=$DVDPATH$Manual\\Guide.pdf\n";
        const std::filesystem::path disk =
            MountDisk('D', "cdrom" + std::to_string(lDisk++),
                      "[ProductInformation]\nProduct=Alpha\n" + lines);
        // The disk has just been exchanged, so locations and settings found for the previous case
        // must not carry over.
        ResetLocationsForTest();
        ResetSettingsForTest();
        InstallProgram("[ProductInformation]\nProduct=Alpha\n");
        if (c.m_bLauncherInProgram) {
            WriteFile(ProgramFolder() / "Tour" / "Tour.exe", "exe");
        }
        if (c.m_pProgramFile != nullptr) {
            WriteFile(ProgramFolder() / c.m_pProgramFile, "exe");
        }
        if (c.m_pDiskFile != nullptr) {
            WriteFile(disk / c.m_pDiskFile, "exe");
        }
        std::string path;
        EXPECT_EQ(c.m_bFound, KrGuiEngine::FindTourLauncher(path));
        EXPECT_EQ(c.m_pPath, path);

        // The tour needs the product key's "TourStatus" as well.
        EXPECT_FALSE(KrGuiEngine::IsTourStatusZero());
        // Holds even in the cases with a launcher, because the registry value is still missing.
        EXPECT_FALSE(KrGuiEngine::IsTourAvailable());
        SetRegistryText(plat::registry::Root::LocalMachine, key, "TourStatus", "0");
        EXPECT_TRUE(KrGuiEngine::IsTourStatusZero());
        // Once the value can be read, the launcher alone decides.
        EXPECT_EQ(c.m_bFound, KrGuiEngine::IsTourAvailable());
        // The value is deleted after the next check, so that the following case again starts
        // without a "TourStatus".
        SetRegistryText(plat::registry::Root::LocalMachine, key, "TourStatus", "1");
        EXPECT_FALSE(KrGuiEngine::IsTourStatusZero());
        (void)MakeRegistryKey(plat::registry::Root::LocalMachine, key).DeleteValue("TourStatus");

        EXPECT_TRUE(KrGuiEngine::HasUsersManual());
        std::string manual;
        EXPECT_TRUE(KrGuiEngine::GetUsersManualPath(manual));
        EXPECT_EQ("D:\\Manual\\Guide.pdf", manual);
    }
}

TEST_F(GuiEngineTest, SubstitutingTheProductRootAndAMissingManual) {
    // No further lines means no [UsersManual] section, but the disk still supplies the product
    // root "D:\".
    MountAlphaDisk("");
    std::string manual = "unchanged";
    EXPECT_FALSE(KrGuiEngine::HasUsersManual());
    EXPECT_FALSE(KrGuiEngine::GetUsersManualPath(manual));
    // On failure the caller's text must stay as it was.
    EXPECT_EQ("unchanged", manual);

    wstring text = u"$DVDPATH$a|$DVDPATH$b|$dvdpath$";
    EXPECT_TRUE(KrGuiEngine::SubstituteProductRoot(text, u"$DVDPATH$"));
    // The root brings its own "\", so "$DVDPATH$a" becomes "D:\a" with no separator added. Both
    // upper-case tokens are replaced and the lower-case one stays.
    EXPECT_EQ(u"D:\\a|D:\\b|$dvdpath$", text);
    wstring plain = u"no token";
    EXPECT_FALSE(KrGuiEngine::SubstituteProductRoot(plain, u"$DVDPATH$"));
    EXPECT_EQ(u"no token", plain);
    std::string narrow = "x$R$y";
    EXPECT_TRUE(KrGuiEngine::SubstituteProductRoot(narrow, std::string("$R$")));
    EXPECT_EQ("xD:\\y", narrow);
}

TEST_F(GuiEngineTest, PrintingAppDecidesWhetherWordPrints) {
    struct Case {
        std::int16_t m_sPrintingApp;
        bool m_bWordAddIn;
        bool m_bUseWord;
        std::int16_t m_sAfter;
    };
    // A setting of 0 leaves the choice to the add-in, 1 refuses whatever the add-in, and 2 stands
    // for any other value: it is refused and stored as 1.
    const Case cases[] = {
        {0, true, true, 0},   {0, false, false, 0}, {1, true, false, 1},
        {1, false, false, 1}, {2, true, false, 1},  {2, false, false, 1},
    };
    const std::string wordKey = "SOFTWARE\\Microsoft\\Office\\8.0\\Word\\HTML";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_sPrintingApp) + (c.m_bWordAddIn ? " with" : " without"));
        // Registry values outlast the engine, so each case writes or deletes "WLL-Path" rather
        // than relying on what the previous one left.
        if (c.m_bWordAddIn) {
            SetRegistryText(plat::registry::Root::LocalMachine, wordKey, "WLL-Path", "C:\\w.wll");
        } else {
            (void)MakeRegistryKey(plat::registry::Root::LocalMachine, wordKey)
                .DeleteValue("WLL-Path");
        }
        // The answer about the add-in is kept for an engine's life, so each case needs a new
        // engine to see its own registry state.
        KrGuiEngine* pEngine = CreateGuiEngine(WidenText(kEnginePath));
        ASSERT_NE(nullptr, pEngine);
        EXPECT_FALSE(pEngine->UseWordForPrinting());  // no library
        pEngine->SetRootFallback(true);
        ASSERT_TRUE(pEngine->OpenLibrary(9));
        KrdUserPreferences& preferences = pEngine->GetLibrary()->GetUserPreferences();
        preferences.SetPrintingApp(c.m_sPrintingApp);
        EXPECT_EQ(c.m_bWordAddIn, pEngine->HasWordAddIn());
        EXPECT_EQ(c.m_bUseWord, pEngine->UseWordForPrinting());
        // Read back from the preferences to show that a corrected value is stored and not just
        // treated as 1 for this call.
        EXPECT_EQ(c.m_sAfter, preferences.GetPrintingApp());
        // The add-in is asked once for the singleton's life.
        (void)MakeRegistryKey(plat::registry::Root::LocalMachine, wordKey).DeleteValue("WLL-Path");
        EXPECT_EQ(c.m_bWordAddIn, pEngine->HasWordAddIn());
        DestroyGuiEngine();
    }
}

}  // namespace
