// Opening the library in each mode on the sample library, with and without its distribution
// disk in the drive map; the settings objects it makes on request; the host callbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryBooks.h"
#include "library/KrdMediaDB.h"
#include "library/KrdQLBook.h"
#include "library/KrdSearchControl.h"
#include "library/testsupport/SampleLibrary.h"
#include "library/testsupport/SuiteSampleLibrary.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/FileOperations.h"
#include "preferences/KrdPreferences.h"
#include "preferences/KrdPublisherPreferences.h"
#include "search/KrdQryControl.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdSearchLanguage.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ConfigTest;
using quillora::testing::kAlphaProductKey;
using quillora::testing::SuiteSampleLibrary;
using quillora::testing::WinPath;

// The record count of a table, or nullopt when it does not open.
std::optional<std::uint32_t> RecordCount(const wstring& in_Base) {
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
    try {
        if (pTable == nullptr || pTable->Open(in_Base, 0, 0, 0, 1) != 0) {
            return std::nullopt;
        }
    } catch (const KruException&) {
        return std::nullopt;
    }
    return pTable->GetRecordCount();
}

class LibraryOpenTest : public ConfigTest {
protected:
    // The sample library is written once per suite; each case works on a fresh copy of it.
    static void SetUpTestSuite() { SuiteSampleLibrary::Write(); }
    static void TearDownTestSuite() { SuiteSampleLibrary::Free(); }

    // A fresh copy of the sample library at <temp>/<in_Name>; the distribution disk's folder
    // carries its "Setup\Product.ini", so that it is found when it is mapped as drive E:.
    void CopySample(const std::string& in_Name) {
        m_Root = TempPath(in_Name);
        SuiteSampleLibrary::CopyTo(m_Root);
        WriteIni(m_Root / "Program" / "product.ini", "[ProductInformation]\nProduct=Alpha\n");
        WriteIni(m_Root / "Disk" / "Setup" / "Product.ini",
                 "[ProductInformation]\nProduct=Alpha\nDiskNo=1\n");
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        SetRegistryText(plat::registry::Root::LocalMachine, kAlphaProductKey, "Language", "French");
        m_Program = WinPath(m_Root / "Program");
        m_User = WinPath(m_Root / "User");
    }

    void MapDisk(bool in_bMapped) {
        if (in_bMapped) {
            ASSERT_TRUE(plat::fs::MapDrive('E', (m_Root / "Disk").string()));
        } else {
            plat::fs::UnmapDrive('E').IgnoreError();  // not mapped already is as wanted
        }
    }

    wstring LibraryTable() const { return WinPath(m_Root / "Program" / "Data" / "library"); }

    // Puts the copy back as the sample was, as far as an open changes it: an empty user
    // folder and the sample's library table.
    void RestoreSample() {
        // The disk search's answer is kept per process: forget it with the settings.
        ResetLocationsForTest();
        ResetSettingsForTest();
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        fs::remove_all(m_Root / "User");
        fs::create_directories(m_Root / "User");
        // No table manager may hand out the replaced table's files again.
        NotifyFileReplaced(LibraryTable());
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            const fs::path file =
                fs::path("Program") / "Data" / (std::string("library") + pExtension);
            fs::remove(m_Root / file);
            if (fs::exists(SuiteSampleLibrary::Path() / file)) {
                fs::copy_file(SuiteSampleLibrary::Path() / file, m_Root / file);
            }
        }
    }

    fs::path m_Root;
    wstring m_Program;
    wstring m_User;
};

// How far the components of a mode open.
enum class UpTo { kNone, kLanguage, kBriefcase, kBooks, kFullText, kAll };

// What each open mode does (the library's mode table).
struct ModeRow {
    std::int32_t m_lMode;
    bool m_bDriveRootFallback;  // without a given folder or a disk: the drive root, else code 6
    bool m_bUserFolders;        // the query and backgrounds folders
    bool m_bLibraryTable;       // a new, empty library table
    UpTo m_UpTo;                // the components
};

constexpr ModeRow kModes[] = {
    {0, false, true, false, UpTo::kAll},      {1, false, true, false, UpTo::kAll},
    {2, true, true, false, UpTo::kAll},       {3, true, true, false, UpTo::kLanguage},
    {4, true, true, false, UpTo::kBriefcase}, {5, true, true, false, UpTo::kNone},
    {6, true, true, true, UpTo::kNone},       {7, true, true, true, UpTo::kFullText},
    {8, true, false, false, UpTo::kBooks},    {9, false, true, false, UpTo::kAll},
    {10, true, true, false, UpTo::kNone},     {11, false, true, false, UpTo::kNone},
    {12, false, true, false, UpTo::kAll},     {13, false, true, false, UpTo::kAll},
    {-1, false, true, false, UpTo::kAll},
};

TEST_F(LibraryOpenTest, EveryModeOnTheSampleLibraryWithAndWithoutItsDisk) {
    enum class Secondary { kNone, kGiven, kGivenWithBackslash };
    CopySample("modes");
    for (const ModeRow& row : kModes) {
        for (bool bDisk : {false, true}) {
            for (Secondary secondary :
                 {Secondary::kNone, Secondary::kGiven, Secondary::kGivenWithBackslash}) {
                // A given folder is the same whether the disk is there; its spelling with a
                // "\" at the end is tried in one mode.
                if ((bDisk && secondary != Secondary::kNone) ||
                    (secondary == Secondary::kGivenWithBackslash && row.m_lMode != 4)) {
                    continue;
                }
                const std::string what = "mode " + std::to_string(row.m_lMode) +
                                         (bDisk ? " disk" : " no disk") + " secondary " +
                                         std::to_string(static_cast<int>(secondary));
                SCOPED_TRACE(what);
                RestoreSample();
                MapDisk(bDisk);
                const wstring given = WinPath(m_Root / "Disk" / "Data") +
                                      (secondary == Secondary::kGivenWithBackslash ? u"\\" : u"");
                const wstring* pGiven = secondary == Secondary::kNone ? nullptr : &given;
                const std::optional<std::uint32_t> before = RecordCount(LibraryTable());
                ASSERT_EQ(before, 1u);

                KrdLibrary library;
                bool bOpened = false;
                try {
                    bOpened = library.Open(m_Program, m_User, row.m_lMode, nullptr, pGiven);
                } catch (const KruException& error) {
                    EXPECT_EQ(error.GetCode(), 6);
                    EXPECT_TRUE(error.GetMessage().empty());
                    EXPECT_TRUE(pGiven == nullptr && !bDisk && !row.m_bDriveRootFallback);
                    // Nothing was created, nothing published.
                    EXPECT_TRUE(fs::is_empty(m_Root / "User"));
                    EXPECT_FALSE(library.IsCompressPublished());
                    EXPECT_EQ(RecordCount(LibraryTable()), 1u);
                    continue;
                }
                EXPECT_FALSE(pGiven == nullptr && !bDisk && !row.m_bDriveRootFallback);
                EXPECT_TRUE(bOpened);
                EXPECT_EQ(library.GetDataFolder(), m_Program + u"\\Data");
                EXPECT_EQ(library.GetMediaFolder(), m_Program + u"\\Data");
                const wstring expectedSecondary = pGiven != nullptr ? given
                                                  : bDisk           ? wstring(u"E:\\Data")
                                                                    : wstring(u"Z:\\");
                EXPECT_EQ(library.GetSecondaryDataFolder(), expectedSecondary);
                EXPECT_EQ(fs::is_directory(m_Root / "User" / "qlqry"), row.m_bUserFolders);
                EXPECT_EQ(fs::is_directory(m_Root / "User" / "Backgrounds"), row.m_bUserFolders);
                EXPECT_EQ(library.GetQueryFolder(),
                          row.m_bUserFolders ? m_User + u"\\qlqry" : wstring());
                EXPECT_EQ(RecordCount(LibraryTable()), row.m_bLibraryTable ? 0u : 1u);
                const bool bLanguage = row.m_UpTo >= UpTo::kLanguage;
                EXPECT_EQ(library.IsUserPreferencesOpen(), bLanguage);
                EXPECT_EQ(library.GetLanguage(), bLanguage ? u"French" : u"");
                EXPECT_EQ(library.GetMediaDB() != nullptr, row.m_UpTo >= UpTo::kBriefcase);
                EXPECT_EQ(library.GetQryControl() != nullptr, row.m_UpTo >= UpTo::kFullText);
                wstring name;
                EXPECT_EQ(library.GetNextCounterName(name), row.m_UpTo == UpTo::kAll);
                EXPECT_EQ(name, row.m_UpTo == UpTo::kAll ? u"_1_" : u"");
                EXPECT_EQ(library.GetNextSecondCounterName(name), row.m_UpTo == UpTo::kAll);
                EXPECT_EQ(name, row.m_UpTo == UpTo::kAll ? u"_L1_" : u"");
                EXPECT_TRUE(library.IsCompressPublished());
                EXPECT_EQ(GetGlobalCompress(), &library.GetCompress());
                const bool bBriefcase = row.m_UpTo >= UpTo::kBriefcase;
                EXPECT_EQ(library.GetBookCase() != nullptr, bBriefcase);
                EXPECT_EQ(library.GetBriefCase() != nullptr, bBriefcase);
                // Mode 4 leaves the books to the installer; the later modes load them. Mode 7
                // started with an empty library table.
                const bool bBooks = row.m_UpTo >= UpTo::kBooks;
                EXPECT_EQ(library.GetBooks() != nullptr, bBooks);
                EXPECT_EQ(library.GetBookDO(kInstalledBookIsbn) != nullptr,
                          bBooks && !row.m_bLibraryTable);
                // The briefcase's upgrade runs only where there is a briefcase.
                EXPECT_EQ(library.UpgradeBriefcase(), bBriefcase);
            }
        }
    }
    MapDisk(false);
    EXPECT_EQ(GetGlobalCompress(), nullptr);
}

// The engine layer completes a library opened without components.
TEST_F(LibraryOpenTest, OpenComponentsCompletesALibraryOpenedWithoutThem) {
    CopySample("complete");
    KrdLibrary library;
    const wstring secondary = WinPath(m_Root / "Disk" / "Data");
    ASSERT_TRUE(library.Open(m_Program, m_User, 10, nullptr, &secondary));
    EXPECT_FALSE(library.IsUserPreferencesOpen());
    EXPECT_EQ(library.GetMediaDB(), nullptr);
    EXPECT_EQ(library.GetBooks(), nullptr);
    EXPECT_TRUE(library.OpenComponents(12));
    EXPECT_TRUE(library.IsUserPreferencesOpen());
    EXPECT_EQ(library.GetLanguage(), u"French");
    KrdMediaDB* pMediaDB = library.GetMediaDB();
    KrdSearchControl* pControl = library.GetQryControl();
    ASSERT_NE(pMediaDB, nullptr);
    ASSERT_NE(pControl, nullptr);
    EXPECT_NE(dynamic_cast<KrdQryControl*>(pControl), nullptr);
    KrdBookCase* pBookCase = library.GetBookCase();
    KrdLibraryBooks* pBooks = library.GetBooks();
    ASSERT_NE(pBookCase, nullptr);
    ASSERT_NE(library.GetBriefCase(), nullptr);
    ASSERT_NE(pBooks, nullptr);
    EXPECT_NE(library.GetBookDO(kInstalledBookIsbn), nullptr);
    // The books' collections open one step at a time, from ID 1 up to the number of slots.
    EXPECT_TRUE(library.OpenNextBookCollection());   // book 1
    EXPECT_TRUE(library.OpenNextBookCollection());   // ID 2: no book
    EXPECT_FALSE(library.OpenNextBookCollection());  // past the slots: finished
    EXPECT_FALSE(library.OpenNextBookCollection());
    wstring name;
    EXPECT_TRUE(library.GetNextCounterName(name));
    EXPECT_EQ(name, u"_1_");
    // Asked again, nothing held is made or opened a second time.
    EXPECT_TRUE(library.OpenComponents(12));
    EXPECT_EQ(library.GetMediaDB(), pMediaDB);
    EXPECT_EQ(library.GetQryControl(), pControl);
    EXPECT_EQ(library.GetBookCase(), pBookCase);
    EXPECT_EQ(library.GetBooks(), pBooks);
    EXPECT_TRUE(library.GetNextCounterName(name));
    EXPECT_EQ(name, u"_2_");
    library.EnableFileCounter(false);
    EXPECT_TRUE(library.GetNextCounterName(name));
    EXPECT_EQ(name, u"_2_");  // frozen
    library.EnableFileCounter(true);
    EXPECT_TRUE(library.GetNextCounterName(name));
    EXPECT_EQ(name, u"_3_");
}

// Failures are false answers: a user folder that cannot hold the query folder, a library
// without preferences, a data folder where no library table can be made.
TEST_F(LibraryOpenTest, OpenAnswersFalseWhenAStepFails) {
    CopySample("fail");
    const wstring secondary = WinPath(m_Root / "Disk" / "Data");
    {
        // The user folder is a file.
        WriteFile(m_Root / "NotAFolder", "x");
        KrdLibrary library;
        EXPECT_FALSE(
            library.Open(m_Program, WinPath(m_Root / "NotAFolder"), 4, nullptr, &secondary));
    }
    {
        // "Backgrounds" is taken by a file.
        WriteFile(m_Root / "User2" / "Backgrounds", "x");
        KrdLibrary library;
        EXPECT_FALSE(library.Open(m_Program, WinPath(m_Root / "User2"), 4, nullptr, &secondary));
        EXPECT_TRUE(fs::is_directory(m_Root / "User2" / "qlqry"));
    }
    {
        // No preferences in either data folder: the components do not open, but the folders
        // and the paths are there.
        fs::remove(m_Root / "Program" / "Data" / "preferences.dbf");
        fs::remove(m_Root / "Disk" / "Data" / "preferences.dbf");
        KrdLibrary library;
        EXPECT_FALSE(library.Open(m_Program, m_User, 4, nullptr, &secondary));
        EXPECT_FALSE(library.IsUserPreferencesOpen());
        EXPECT_EQ(library.GetDataFolder(), m_Program + u"\\Data");
    }
    {
        // The data folder is a file: mode 6 cannot make the library table.
        const fs::path program = m_Root / "Program3";
        WriteFile(program / "Data", "x");
        KrdLibrary library;
        EXPECT_FALSE(library.Open(WinPath(program), m_User, 6, nullptr, &secondary));
    }
    {
        // A missing data folder is made for the new library table.
        const fs::path program = m_Root / "Program4";
        fs::create_directories(program);
        KrdLibrary library;
        EXPECT_TRUE(library.Open(WinPath(program), m_User, 6, nullptr, &secondary));
        EXPECT_EQ(RecordCount(WinPath(program / "Data" / "library")), 0u);
        // Every search language of the full-text engine has its locale folder.
        for (std::int32_t lLanguage = 0; lLanguage < KrdSearchLanguage::kCount; ++lLanguage) {
            EXPECT_TRUE(fs::is_directory(program / "Data" / "QryConfig" / "Verity" /
                                         KrdQryControlVerity::GetLocaleName(lLanguage)))
                << lLanguage;
        }
    }
}

TEST_F(LibraryOpenTest, SettingsObjectsAreMadeOnceOnRequest) {
    CopySample("settings");
    KrdLibrary library;
    const wstring secondary = WinPath(m_Root / "Disk" / "Data");
    ASSERT_TRUE(library.Open(m_Program, m_User, 5, nullptr, &secondary));
    EXPECT_EQ(library.GetTableKind(), 1);

    KrdTemplatePrefs* pBasic = library.GetTemplatePrefs(u"Basic");
    ASSERT_NE(pBasic, nullptr);
    EXPECT_EQ(pBasic->GetName(), u"Basic");
    EXPECT_EQ(library.GetTemplatePrefs(u"Basic"), pBasic);
    // The name compares exactly: "basic" is another set, kept although it does not load.
    KrdTemplatePrefs* pLower = library.GetTemplatePrefs(u"basic");
    ASSERT_NE(pLower, nullptr);
    EXPECT_NE(pLower, pBasic);
    EXPECT_EQ(library.GetTemplatePrefs(u"basic"), pLower);
    KrdTemplatePrefs* pMissing = library.GetTemplatePrefs(u"NoSuchSet");
    ASSERT_NE(pMissing, nullptr);
    EXPECT_EQ(library.GetTemplatePrefs(u"NoSuchSet"), pMissing);
    EXPECT_EQ(library.GetTemplatePrefs(u"Basic"), pBasic);

    KrdPublisherPreferences* pPublisher = library.GetPublisherPreferences();
    ASSERT_NE(pPublisher, nullptr);
    EXPECT_EQ(library.GetPublisherPreferences(), pPublisher);
}

// Two libraries in one process each publish their own compressor; whichever goes first, the
// other one's compressor stays the process-wide compressor of memo values. Both copies of the
// compression library are taken while the memo is read again (a third compressor cannot be
// made), so the read succeeds only through the surviving library's compressor.
TEST_F(LibraryOpenTest, TheSurvivingLibraryKeepsReadingMemos) {
    CopySample("memo");
    const wstring secondary = WinPath(m_Root / "Disk" / "Data");
    const wstring table = WinPath(m_Root / "Program" / "Data" / "preferences");
    wstring value;
    for (int lRound = 0; lRound < 200; ++lRound) {
        value += u"A long memo value that compresses well. ";
    }
    for (bool bDeleteFirst : {true, false}) {
        SCOPED_TRACE(bDeleteFirst ? "the first library goes" : "the second library goes");
        auto pFirst = std::make_unique<KrdLibrary>();
        ASSERT_TRUE(pFirst->Open(m_Program, m_User, 5, nullptr, &secondary));
        auto pSecond = std::make_unique<KrdLibrary>();
        ASSERT_TRUE(pSecond->Open(m_Program, m_User, 5, nullptr, &secondary));
        EXPECT_EQ(GetGlobalCompress(), &pSecond->GetCompress());
        {
            KrdPreferences store;
            ASSERT_TRUE(store.Open(table));
            ASSERT_TRUE(store.SetString(u"Memo Test", value));
        }
        KrdLibrary* pSurvivor = bDeleteFirst ? pSecond.get() : pFirst.get();
        (bDeleteFirst ? pFirst : pSecond).reset();
        EXPECT_EQ(GetGlobalCompress(), &pSurvivor->GetCompress());

        KrdCompress other;  // takes the copy of the library that went
        KrdPreferences store;
        ASSERT_TRUE(store.Open(table));
        wstring read;
        EXPECT_NO_THROW(EXPECT_TRUE(store.GetString(u"Memo Test", read)));
        EXPECT_EQ(read, value);
        EXPECT_EQ(GetGlobalCompress(), &pSurvivor->GetCompress());
    }
    EXPECT_EQ(GetGlobalCompress(), nullptr);
}

// The disk set's book names by ISBN, from the swap table of the data folder.
TEST_F(LibraryOpenTest, FindBookByFieldNamesTheDiskSetsBookOfAnIsbn) {
    CopySample("swap");
    const wstring secondary = WinPath(m_Root / "Disk" / "Data");
    {
        // No swap table in the data folder (the disk's is not looked at).
        KrdLibrary library;
        ASSERT_TRUE(library.Open(m_Program, m_User, 5, nullptr, &secondary));
        EXPECT_EQ(library.FindBookByField(kInstalledBookIsbn), u"");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(m_Root / "Disk" / "Data")) {
        if (entry.path().stem() == "swap") {
            fs::copy_file(entry.path(), m_Root / "Program" / "Data" / entry.path().filename());
        }
    }
    KrdLibrary library;
    ASSERT_TRUE(library.Open(m_Program, m_User, 5, nullptr, &secondary));
    EXPECT_EQ(library.FindBookByField(kInstalledBookIsbn), u"The Librarian's Handbook");
    EXPECT_EQ(library.FindBookByField(kNewBookIsbn), u"A Small Herbal");
    // Only the whole ISBN matches: not a beginning of it, not a longer text.
    for (const char16_t* pIsbn : {u"0-00-000001", u"0-00-000001-X1", u"", u"9-99-999999-9",
                                  u"0-00-000001-X-and-a-text-longer-than-the-field-is-wide"}) {
        EXPECT_EQ(library.FindBookByField(pIsbn), u"") << NarrowText(pIsbn);
    }
}

// The book compiler's copy of a template set and its Macintosh variant: an installed set is
// replaced only by a whole copy.
TEST_F(LibraryOpenTest, ConvertMacTemplatesReplacesASetOnlyByAWholeCopy) {
    CopySample("convert");
    const wstring secondary = WinPath(m_Root / "Disk" / "Data");
    KrdLibrary library;
    ASSERT_TRUE(library.Open(m_Program, m_User, 5, nullptr, &secondary));
    const fs::path data = m_Root / "Program" / "Data";
    const fs::path source = m_Root / "Source";
    WriteFile(source / "Atlas" / "preferences.txt", "new set");
    WriteFile(source / "Atlas" / "English" / "query.txt", "new query");
    WriteFile(source / "MAC TEMPLATE" / "Atlas" / "template.txt", "new mac set");
    // The installed set and its Macintosh variant.
    WriteFile(data / "Template" / "Atlas" / "old.txt", "old set");
    WriteFile(data / "MAC TEMPLATE" / "Atlas" / "old.txt", "old mac set");

    // The source has no Macintosh variant: the first copy is made, the variant stays.
    ASSERT_TRUE(plat::fs::MovePath(NarrowText(WinPath(source / "MAC TEMPLATE")),
                                   NarrowText(WinPath(m_Root / "Aside")), false));
    EXPECT_FALSE(library.ConvertMacTemplates(u"Atlas", WinPath(source) + u"\\"));
    EXPECT_EQ(quillora::testing::ReadFileBytes(data / "Template" / "Atlas" / "preferences.txt"),
              "new set");
    EXPECT_FALSE(fs::exists(data / "Template" / "Atlas" / "old.txt"));
    EXPECT_EQ(quillora::testing::ReadFileBytes(data / "MAC TEMPLATE" / "Atlas" / "old.txt"),
              "old mac set");

    // No set in the source: the installed set stays whole, the variant is still copied.
    ASSERT_TRUE(plat::fs::MovePath(NarrowText(WinPath(m_Root / "Aside")),
                                   NarrowText(WinPath(source / "MAC TEMPLATE")), false));
    EXPECT_FALSE(library.ConvertMacTemplates(u"Other", WinPath(source) + u"\\"));
    WriteFile(data / "Template" / "Other" / "old.txt", "old other");
    EXPECT_FALSE(library.ConvertMacTemplates(u"Other", WinPath(source) + u"\\"));
    EXPECT_EQ(quillora::testing::ReadFileBytes(data / "Template" / "Other" / "old.txt"),
              "old other");

    // Both copies.
    EXPECT_TRUE(library.ConvertMacTemplates(u"Atlas", WinPath(source) + u"\\"));
    EXPECT_EQ(quillora::testing::ReadFileBytes(data / "MAC TEMPLATE" / "Atlas" / "template.txt"),
              "new mac set");
    EXPECT_FALSE(fs::exists(data / "MAC TEMPLATE" / "Atlas" / "old.txt"));
    EXPECT_EQ(
        quillora::testing::ReadFileBytes(data / "Template" / "Atlas" / "English" / "query.txt"),
        "new query");
    // The path cache learns of the new set.
    wstring path;
    EXPECT_TRUE(library.GetBookKindPath(path, 6, u"Atlas", 1, false));
    // A set name that is not one plain name copies nothing.
    EXPECT_FALSE(library.ConvertMacTemplates(u"..\\Atlas", WinPath(source) + u"\\"));
}

// Without a full-text control a book's collection has nothing to close and no language is
// known to be available; with one, the control answers.
TEST_F(LibraryOpenTest, CollectionAndLanguageQuestionsGoToTheFullTextControl) {
    CopySample("fulltext");
    const wstring secondary = WinPath(m_Root / "Disk" / "Data");
    {
        KrdLibrary library;
        ASSERT_TRUE(library.Open(m_Program, m_User, 4, nullptr, &secondary));
        ASSERT_EQ(library.GetQryControl(), nullptr);
        KrdQLBook book;
        EXPECT_TRUE(library.CloseBookCollection(&book));
        EXPECT_FALSE(library.IsLanguageAvailable(2));
        library.CloseMediaDB();  // the media database goes over to the disk's copy
        EXPECT_NE(library.GetMediaDB(), nullptr);
    }
    KrdLibrary library;
    ASSERT_TRUE(library.Open(m_Program, m_User, 7, nullptr, &secondary));
    ASSERT_NE(library.GetQryControl(), nullptr);
    KrdQLBook book;
    EXPECT_EQ(library.CloseBookCollection(&book),
              library.GetQryControl()->CloseBookCollection(&book));
    for (std::int32_t lLanguage : {0, 2, 6, 16, 17, -1}) {
        EXPECT_EQ(library.IsLanguageAvailable(lLanguage),
                  library.GetQryControl()->IsLanguageAvailable(lLanguage))
            << lLanguage;
    }
}

// ---- host callbacks

struct CallLog {
    std::int32_t m_lUserData = 0;
    wstring m_Text;
    std::int32_t m_lNumber = 0;
    std::int32_t m_lValue = 0;
    bool m_bFlag = false;
    void* m_pObject = nullptr;
    std::uint8_t m_Answer = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_Progress;
    int m_lCalls = 0;
};
CallLog g_Log;

TEST_F(LibraryOpenTest, HostCallbacksForwardTheirArgumentsAndUserDatum) {
    KrdLibrary library;
    // Nothing registered: neutral answers, nothing called.
    EXPECT_EQ(library.CallIdleCallback(), 0);
    EXPECT_EQ(library.CallMessageCallback(u"x", 1, 2, true, nullptr), 0);
    library.ReportProgress(5);
    library.ReportProgressDone();

    g_Log = {};
    library.SetIdleCallback(
        [](std::int32_t in_lUserData) -> std::uint8_t {
            g_Log.m_lUserData = in_lUserData;
            ++g_Log.m_lCalls;
            return 7;
        },
        41);
    EXPECT_EQ(library.CallIdleCallback(), 7);
    EXPECT_EQ(g_Log.m_lUserData, 41);
    library.SetIdleCallback(nullptr, 0);
    EXPECT_EQ(library.CallIdleCallback(), 0);
    EXPECT_EQ(g_Log.m_lCalls, 1);

    // Two books, both current against the disk.
    library.AddBook(std::make_unique<KrdQLBook>());
    library.AddBook(std::make_unique<KrdQLBook>());
    KrdLibraryBooks& books = *library.GetBooks();
    auto checkAll = [&] {
        for (KrdBook* pBook = books.First(); pBook != nullptr; pBook = books.Next()) {
            pBook->SetDiskVersionChecked(true);
        }
    };
    auto countChecked = [&] {
        int lChecked = 0;
        for (KrdBook* pBook = books.First(); pBook != nullptr; pBook = books.Next()) {
            lChecked += pBook->IsDiskVersionChecked() ? 1 : 0;
        }
        return lChecked;
    };
    checkAll();
    EXPECT_EQ(library.CallMessageCallback(u"none", 1, 2, true, nullptr), 0);
    EXPECT_EQ(countChecked(), 2);  // no function: the books are left alone

    library.SetMessageCallback(
        [](std::int32_t in_lUserData, const wstring& in_Text, std::int32_t in_lNumber,
           std::int32_t in_lValue, bool in_bFlag, void* in_pObject) -> std::uint8_t {
            g_Log.m_lUserData = in_lUserData;
            g_Log.m_Text = in_Text;
            g_Log.m_lNumber = in_lNumber;
            g_Log.m_lValue = in_lValue;
            g_Log.m_bFlag = in_bFlag;
            g_Log.m_pObject = in_pObject;
            return g_Log.m_Answer;
        },
        42);
    int object = 0;
    g_Log.m_Answer = 0;
    EXPECT_EQ(library.CallMessageCallback(u"Insert disk 2", 3, -4, true, &object), 0);
    EXPECT_EQ(g_Log.m_lUserData, 42);
    EXPECT_EQ(g_Log.m_Text, u"Insert disk 2");
    EXPECT_EQ(g_Log.m_lNumber, 3);
    EXPECT_EQ(g_Log.m_lValue, -4);
    EXPECT_TRUE(g_Log.m_bFlag);
    EXPECT_EQ(g_Log.m_pObject, &object);
    EXPECT_EQ(countChecked(), 2);  // a false answer changes nothing
    g_Log.m_Answer = 1;
    EXPECT_EQ(library.CallMessageCallback(u"Disk changed", 0, 0, false, nullptr), 1);
    EXPECT_EQ(countChecked(), 0);  // every book checks its disk version again

    library.SetProgressCallback(
        [](std::int32_t in_lUserData, std::int32_t in_lState, std::int32_t in_lPosition) {
            g_Log.m_lUserData = in_lUserData;
            g_Log.m_Progress.emplace_back(in_lState, in_lPosition);
        },
        43);
    library.ReportProgress(100);
    library.ReportProgress(250);
    library.ReportProgressDone();
    EXPECT_EQ(g_Log.m_lUserData, 43);
    EXPECT_EQ(g_Log.m_Progress,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 100}, {1, 250}, {0, 0}}));
    library.SetProgressCallback(nullptr, 0);
    library.ReportProgress(1);
    EXPECT_EQ(g_Log.m_Progress.size(), 3u);

    library.SetStateByte(1);
    EXPECT_EQ(library.GetStateByte(), 1);
}

}  // namespace
