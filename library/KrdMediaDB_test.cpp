// The library's media database over the sample library: where its table is found, that a
// library without one opens, and where the table stands after CloseAndDelete and Reopen.
#include "library/KrdMediaDB.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "datamodel/KrdFactory.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleLibrary.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableCodebase.h"
#include "storage/KrdTableManager.h"
#include "storage/KrdThreadTableState.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ConfigTest;
using quillora::testing::WinPath;

class MediaDBTest : public ConfigTest {
protected:
    // Writes the sample library (with its installed book and media database, or fresh).
    void MakeSample(bool in_bFilled) {
        m_Root = TempPath("sample");
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleLibrary(m_Root.string(), !in_bFilled, counts, error)) << error;
        ResetLocationsForTest();
        ResetSettingsForTest();
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
    }

    // A library on the sample, opened without components (mode 5), the disk's data folder as
    // its secondary data folder.
    std::unique_ptr<KrdLibrary> OpenLibrary() {
        auto pLibrary = std::make_unique<KrdLibrary>();
        const wstring secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
        EXPECT_TRUE(pLibrary->Open(WinPath(m_Root / "Program"), WinPath(m_Root / "User"), 5,
                                   nullptr, &secondary));
        return pLibrary;
    }

    fs::path MediaFolderDB() const { return m_Root / "Program" / "Data" / "MediaDB"; }
    fs::path DiskDB() const { return m_Root / "Disk" / "Data" / "MediaDB"; }
    wstring MediaFolderTable() const { return WinPath(MediaFolderDB() / "media"); }
    wstring DiskTable() const { return WinPath(DiskDB() / "media"); }

    // Moves or copies the media folder's table files to the disk's data folder.
    void PutOnDisk(bool in_bMove) {
        fs::create_directories(DiskDB());
        for (const auto& entry : fs::directory_iterator(MediaFolderDB())) {
            if (entry.path().stem() == "media") {
                fs::copy_file(entry.path(), DiskDB() / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
                if (in_bMove) {
                    fs::remove(entry.path());
                }
            }
        }
    }

    // Renames the first record of a table, so that the two copies can be told apart.
    static void RenameFirstRecord(const wstring& in_Path, const wstring& in_Name) {
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        ASSERT_EQ(pTable->Open(in_Path, 0, 0, 0, 0), 0);
        ASSERT_EQ(pTable->Top(nullptr), 0);
        ASSERT_EQ(pTable->AssignString("NAME", in_Name), 0);
        ASSERT_EQ(pTable->Close(), 0);
    }

    // The base path the table was opened on, and the name of its first record.
    static wstring PathOf(KrdTable* in_pTable) {
        auto* pCodebase = dynamic_cast<KrdTableCodebase*>(in_pTable);
        return pCodebase != nullptr ? pCodebase->GetFileName() : u"?";
    }
    static wstring FirstName(KrdTable* in_pTable) {
        wstring name;
        if (in_pTable == nullptr || in_pTable->Top(nullptr) != 0 ||
            in_pTable->GetString("NAME", name) != 0) {
            return u"?";
        }
        return name;
    }

    // The number of tables the thread's open-table manager keeps.
    static std::size_t KeptTables() {
        auto* pManager = dynamic_cast<KrdTableManager*>(GetThreadCurrentObject());
        return pManager != nullptr ? pManager->GetKeptCount() : 0;
    }

    fs::path m_Root;
};

TEST_F(MediaDBTest, ALibraryWithoutAMediaDatabaseOpensAndGetTableTriesAgainEachTime) {
    MakeSample(false);
    std::unique_ptr<KrdLibrary> pLibrary = OpenLibrary();
    KrdMediaDB mediaDB;
    EXPECT_FALSE(mediaDB.Open(nullptr));
    EXPECT_EQ(mediaDB.GetTable(), nullptr);  // never opened: no library to ask

    ASSERT_TRUE(mediaDB.Open(pLibrary.get()));
    EXPECT_EQ(mediaDB.GetTable(), nullptr);
    EXPECT_EQ(mediaDB.GetTable(), nullptr);
    EXPECT_EQ(mediaDB.OpenTable(12), nullptr);
    // Without a table both do nothing.
    mediaDB.CloseAndDelete();
    mediaDB.Reopen();
    EXPECT_EQ(mediaDB.GetTable(), nullptr);

    // A media database that appears later (the library's path cache told) is found by the
    // next GetTable.
    const fs::path filled = TempPath("filled");
    SampleLibraryCounts counts;
    std::string error;
    ASSERT_TRUE(MakeSampleLibrary(filled.string(), false, counts, error)) << error;
    fs::create_directories(MediaFolderDB());
    for (const auto& entry : fs::directory_iterator(filled / "Program" / "Data" / "MediaDB")) {
        fs::copy_file(entry.path(), MediaFolderDB() / entry.path().filename());
    }
    pLibrary->UpdatePathCache(MediaFolderTable(), true);
    KrdTable* pTable = mediaDB.GetTable();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(PathOf(pTable), MediaFolderTable());
    EXPECT_EQ(FirstName(pTable), u"Leaf");
    EXPECT_EQ(mediaDB.GetTable(), pTable);
}

TEST_F(MediaDBTest, OpensTheMediaFolderTableAndReopensItFromTheSecondaryDataFolder) {
    MakeSample(true);
    PutOnDisk(false);
    RenameFirstRecord(DiskTable(), u"Disk leaf");
    std::unique_ptr<KrdLibrary> pLibrary = OpenLibrary();
    KrdMediaDB mediaDB;
    ASSERT_TRUE(mediaDB.Open(pLibrary.get()));
    KrdTable* pTable = mediaDB.GetTable();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(PathOf(pTable), MediaFolderTable());
    EXPECT_EQ(FirstName(pTable), u"Leaf");

    // The same table object, now on the disk's file.
    mediaDB.Reopen();
    EXPECT_EQ(mediaDB.GetTable(), pTable);
    EXPECT_TRUE(pTable->IsOpen());
    EXPECT_EQ(PathOf(pTable), DiskTable());
    EXPECT_EQ(FirstName(pTable), u"Disk leaf");

    // After CloseAndDelete the next GetTable opens the table again by the normal rules.
    mediaDB.CloseAndDelete();
    KrdTable* pAgain = mediaDB.GetTable();
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(PathOf(pAgain), MediaFolderTable());
    EXPECT_EQ(FirstName(pAgain), u"Leaf");

    // A separate table of a kind, owned by the caller.
    std::unique_ptr<KrdTable> pOwn = mediaDB.OpenTable(12);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_NE(pOwn.get(), mediaDB.GetTable());
    EXPECT_EQ(FirstName(pOwn.get()), u"Leaf");
}

TEST_F(MediaDBTest, AReopenThatFindsNoTableOnTheDiskLeavesNoClosedTableBehind) {
    MakeSample(true);
    std::unique_ptr<KrdLibrary> pLibrary = OpenLibrary();
    KrdMediaDB mediaDB;
    ASSERT_TRUE(mediaDB.Open(pLibrary.get()));
    ASSERT_NE(mediaDB.GetTable(), nullptr);

    // The disk has no media database: the next GetTable opens the media folder's again, an
    // open table that answers.
    mediaDB.Reopen();
    KrdTable* pTable = mediaDB.GetTable();
    ASSERT_NE(pTable, nullptr);
    EXPECT_TRUE(pTable->IsOpen());
    EXPECT_EQ(PathOf(pTable), MediaFolderTable());
    EXPECT_EQ(FirstName(pTable), u"Leaf");
}

TEST_F(MediaDBTest, CloseAndDeleteLetsNoManagerKeepTheDiskFile) {
    // Only the disk holds the media database: the library falls back to it.
    MakeSample(true);
    PutOnDisk(true);
    std::unique_ptr<KrdLibrary> pLibrary = OpenLibrary();
    KrdMediaDB mediaDB;
    ASSERT_TRUE(mediaDB.Open(pLibrary.get()));
    KrdTable* pTable = mediaDB.GetTable();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(PathOf(pTable), DiskTable());

    const std::size_t lKeptBefore = KeptTables();
    mediaDB.CloseAndDelete();
    EXPECT_EQ(KeptTables(), lKeptBefore);
    // A shareable table that closes hands its files to the manager; the announcement of the
    // disk's file takes them back out.
    std::unique_ptr<KrdTable> pOwn = mediaDB.OpenTable(12);
    ASSERT_NE(pOwn, nullptr);
    pOwn.reset();
    EXPECT_EQ(KeptTables(), lKeptBefore + 1);
    ASSERT_NE(mediaDB.GetTable(), nullptr);
    mediaDB.CloseAndDelete();
    EXPECT_EQ(KeptTables(), lKeptBefore);
}

}  // namespace
