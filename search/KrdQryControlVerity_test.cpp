// The full-text control as far as the library and the book record use it: language
// availability under the kit folder, the process-wide missing-language notes, the records of
// open collections and the style-zone patch.
#include "search/KrdQryControlVerity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibraryKind.h"
#include "library/KrdQLBook.h"
#include "search/KrdSearchLanguage.h"
#include "storage/KrdCompiler.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::FileTest;
using quillora::testing::MakeReadOnly;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// A book with a library record of an ID (0: no record) whose collection folder is given.
class CollectionBook : public KrdQLBook {
public:
    CollectionBook(std::uint32_t in_lID, wstring in_Folder) : m_Folder(std::move(in_Folder)) {
        if (in_lID != 0) {
            m_Record.SetID(KrdBookID(in_lID));
        }
        m_bHasRecord = in_lID != 0;
    }
    KrdBookDO* GetBookDO() override { return m_bHasRecord ? &m_Record : nullptr; }
    bool GetKindPath(wstring& io_Path, int in_lKind, int, bool) override {
        if (in_lKind != KrdLibraryKind::kQueryTypeTable) {
            return false;
        }
        io_Path = m_Folder;
        return true;
    }

private:
    KrdBookDO m_Record;
    bool m_bHasRecord = false;
    wstring m_Folder;
};

class QryControlTest : public FileTest {
protected:
    void SetUp() override { KrdQryControlVerity::ResetForTest(); }
    void TearDown() override { KrdQryControlVerity::ResetForTest(); }

    // Takes the notes: the language list and the book list.
    static std::pair<std::string, std::string> TakeNotes() {
        wstring languages;
        wstring books;
        KrdQryControlVerity::CollectMissingLanguages(languages, 0, books, true);
        return {NarrowText(languages), NarrowText(books)};
    }
};

TEST_F(QryControlTest, TheFactoryMakesThisControl) {
    std::unique_ptr<KrdQryControl> pControl = KrdFactory().CreateQryControl(1);
    EXPECT_NE(dynamic_cast<KrdQryControlVerity*>(pControl.get()), nullptr);
}

TEST_F(QryControlTest, LanguagesAreAvailableByTheirLocaleFoldersOnceAControlIsOpened) {
    // Before any control has a kit folder every language counts as available.
    KrdQryControlVerity unopened;
    EXPECT_TRUE(unopened.IsLanguageAvailable(KrdSearchLanguage::kFrench));
    EXPECT_TRUE(unopened.IsLanguageAvailable(40));

    const fs::path kit = TempPath("QryConfig") / "Verity";
    fs::create_directories(kit / "english");
    fs::create_directories(kit / "portug");
    WriteFileBytes(kit / "german", "a file, not a locale folder");
    KrdQryControlVerity control;
    KrdCompiler compiler;
    ASSERT_TRUE(control.Open(WinPath(TempPath("QryConfig")), u"U:\\qlqry", &compiler));
    EXPECT_EQ(control.GetKitFolder(), WinPath(kit));
    EXPECT_EQ(control.GetQueryFolder(), u"U:\\qlqry");
    EXPECT_EQ(control.GetCompiler(), &compiler);

    struct Case {
        std::int32_t m_lLanguage;
        bool m_bAvailable;
    };
    const Case cases[] = {
        {KrdSearchLanguage::kUndefined, true},   // looked up as english
        {KrdSearchLanguage::kEnglish, true},     //
        {KrdSearchLanguage::kPortuguese, true},  // its folder is "portug"
        {KrdSearchLanguage::kFrench, false},     //
        {KrdSearchLanguage::kGerman, false},     // a file of that name is no locale
        {-1, false},
        {KrdSearchLanguage::kCount, false},
    };
    // The opened control set the table up for the process: the unopened one answers alike.
    for (KrdQryControlVerity* pAsker : {&control, &unopened}) {
        for (const Case& c : cases) {
            EXPECT_EQ(pAsker->IsLanguageAvailable(c.m_lLanguage), c.m_bAvailable) << c.m_lLanguage;
        }
    }
    // A second opened control elsewhere does not move the table, and answers are kept.
    KrdQryControlVerity other;
    ASSERT_TRUE(other.Open(WinPath(TempPath("Other")), u"", nullptr));
    EXPECT_TRUE(other.IsLanguageAvailable(KrdSearchLanguage::kEnglish));
    fs::create_directories(kit / "french");
    EXPECT_FALSE(other.IsLanguageAvailable(KrdSearchLanguage::kFrench));
}

TEST_F(QryControlTest, MissingLanguagesAreNotedOncePerLanguageAndEveryBook) {
    fs::create_directories(TempPath("QryConfig") / "Verity" / "english");
    KrdQryControlVerity control;
    ASSERT_TRUE(control.Open(WinPath(TempPath("QryConfig")) + u"\\", u"", nullptr));
    EXPECT_EQ(control.GetKitFolder(), WinPath(TempPath("QryConfig") / "Verity"));

    EXPECT_TRUE(control.CheckBookLanguage(KrdSearchLanguage::kEnglish, u"Atlas"));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kFrench, u"Herbes"));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kFrench, u"Fleurs; tome 2"));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kDutch, u"Bloemen"));
    // A book of a program too old for it is noted under "undefined", whatever its language.
    wstring languages = u"stale";
    wstring book = u"Future";
    EXPECT_TRUE(KrdQryControlVerity::CollectMissingLanguages(languages, 0, book, false).empty());
    // A number outside the languages is noted under an empty name.
    book = u"Odd";
    KrdQryControlVerity::CollectMissingLanguages(languages, 99, book, false);

    EXPECT_EQ(TakeNotes(),
              std::make_pair(std::string(",french,dutch,undefined,,"),
                             std::string(";french-Herbes;french-Fleurs, tome 2;dutch-Bloemen;"
                                         "undefined-Future;-Odd;")));
    // Taken notes start again.
    EXPECT_EQ(TakeNotes(), std::make_pair(std::string(","), std::string(";")));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kFrench, u"Herbes"));
    EXPECT_EQ(TakeNotes(), std::make_pair(std::string(",french,"), std::string(";french-Herbes;")));
}

TEST_F(QryControlTest, NotesFromSeveralThreadsAreAllKept) {
    constexpr int kThreads = 4;
    constexpr int kNotes = 200;
    std::vector<std::thread> threads;
    for (int lThread = 0; lThread < kThreads; ++lThread) {
        threads.emplace_back([lThread] {
            KrdQryControlVerity control;  // made for one check, as the book record does
            for (int lNote = 0; lNote < kNotes; ++lNote) {
                wstring languages;
                wstring book =
                    WidenText("b" + std::to_string(lThread) + "." + std::to_string(lNote));
                KrdQryControlVerity::CollectMissingLanguages(languages, 1 + lThread, book, false);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const auto [languages, books] = TakeNotes();
    EXPECT_EQ(std::count(books.begin(), books.end(), ';'), kThreads * kNotes + 1);
    for (const char* pName : {",dutch,", ",english,", ",french,", ",german,"}) {
        EXPECT_NE(languages.find(pName), std::string::npos) << pName;
    }
    EXPECT_EQ(languages.size(), std::string(",dutch,english,french,german,").size());
}

TEST_F(QryControlTest, ABookCollectionIsOpenedOnceFromItsFolderAndClosed) {
    const fs::path folder = TempPath("Books") / "0-00-000001-X" / "query";
    CollectionBook book(7, WinPath(folder));
    CollectionBook sameID(7, WinPath(folder));
    CollectionBook noRecord(0, WinPath(folder));
    KrdQryControlVerity control;

    EXPECT_EQ(control.OpenBookCollection(&book), nullptr);  // no collection folder yet
    fs::create_directories(folder);
    const KrdBookCollection* pCollection = control.OpenBookCollection(&book);
    ASSERT_NE(pCollection, nullptr);
    EXPECT_EQ(pCollection->m_lBookID, 7u);
    EXPECT_EQ(pCollection->m_lLanguage, KrdSearchLanguage::kDefault);
    EXPECT_EQ(pCollection->m_Folder, WinPath(folder));
    // Open already: the same record, for any book object of that ID.
    EXPECT_EQ(control.OpenBookCollection(&sameID), pCollection);
    // A second book's record leaves the first where it is.
    const fs::path otherFolder = TempPath("Books") / "0-00-000002-7" / "query";
    fs::create_directories(otherFolder);
    CollectionBook other(8, WinPath(otherFolder));
    ASSERT_NE(control.OpenBookCollection(&other), nullptr);
    EXPECT_EQ(pCollection->m_lBookID, 7u);

    EXPECT_EQ(control.OpenBookCollection(&noRecord), nullptr);
    EXPECT_EQ(control.OpenBookCollection(nullptr), nullptr);
    EXPECT_TRUE(control.CloseBookCollection(&noRecord));
    EXPECT_TRUE(control.CloseBookCollection(nullptr));

    EXPECT_TRUE(control.CloseBookCollection(&book));
    EXPECT_TRUE(control.CloseBookCollection(&book));
    fs::remove_all(folder);
    EXPECT_EQ(control.OpenBookCollection(&book), nullptr);  // closed: the folder is asked again
    EXPECT_NE(control.OpenBookCollection(&other), nullptr);
}

TEST_F(QryControlTest, TheStyleZonePatchAddsTheHighlightLineOnceAndKeepsOtherFiles) {
    const fs::path folder = TempPath("query");
    const fs::path zones = folder / "Style" / "Style.zon";
    fs::create_directories(zones.parent_path());
    CollectionBook book(7, WinPath(folder));
    KrdQryControlVerity control;
    const std::string before = "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n\telement: p\r\n}\r\n";
    const std::string after =
        "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n\telement: high\r\n\telement: p\r\n}\r\n";

    EXPECT_FALSE(control.PatchStyleZones(&book));  // no file
    WriteFileBytes(zones, before);
    MakeReadOnly(zones);
    ASSERT_TRUE(control.PatchStyleZones(&book));
    EXPECT_EQ(ReadFileBytes(zones), after);
    // Patched already: left as it is.
    const auto time = fs::last_write_time(zones);
    EXPECT_TRUE(control.PatchStyleZones(&book));
    EXPECT_EQ(ReadFileBytes(zones), after);
    EXPECT_EQ(fs::last_write_time(zones), time);
    // Nothing else in the folder: the replacement left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(zones.parent_path()), fs::directory_iterator()),
              1);

    // A file without the zone list is not a zone file to patch.
    const std::string foreign = "zones:\r\n{\r\n}\r\n";
    fs::permissions(zones, fs::perms::owner_write, fs::perm_options::add);
    WriteFileBytes(zones, foreign);
    EXPECT_FALSE(control.PatchStyleZones(&book));
    EXPECT_EQ(ReadFileBytes(zones), foreign);

    EXPECT_FALSE(control.PatchStyleZones(nullptr));
    KrdQryControl& base = control;
    EXPECT_FALSE(base.PatchStyleZones(&book));  // the virtual reaches the full-text control
}

}  // namespace
