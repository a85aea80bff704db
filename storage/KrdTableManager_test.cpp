// The per-thread table state, the open-table managers and the announcement.
#include "storage/KrdTableManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "foundation/KruException.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/ReplaceNotice.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::EndThreadTables;
using krd::testing::TableTest;
using krd::testing::WindowsForm;

class KrdTableManagerTest : public TableTest {
protected:
    // An open handle on a fresh data file at Base(in_Name).
    KrdTableHandle OpenHandle(const std::string& in_Name) {
        auto pContext = std::make_shared<plat::xbase::Context>();
        plat::xbase::FieldDefinition field{"ID", 'C', 4, 0};
        auto pFile = plat::xbase::DataFile::Create(*pContext, TempPath(in_Name).string(),
                                                   std::span(&field, 1));
        EXPECT_NE(nullptr, pFile) << pContext->LastError();
        return KrdTableHandle(pContext, std::move(pFile));
    }

    // The host path of the data file of OpenHandle(in_Name).
    std::string DataPathOf(const std::string& in_Name) {
        return TempPath(in_Name + ".dbf").string();
    }

    KrdTableManager& ThreadManager() {
        auto* pManager = dynamic_cast<KrdTableManager*>(GetThreadCurrentObject());
        EXPECT_NE(nullptr, pManager);
        return *pManager;
    }
};

TEST_F(KrdTableManagerTest, TakeFindsAKeptFileInAnyLetterCaseOnce) {
    KrdTableManager manager;
    KrdTableHandle handle = OpenHandle("Base");
    plat::xbase::DataFile* pFile = &*handle;
    manager.Keep(u"C:\\Lib\\Base", std::move(handle));
    EXPECT_FALSE(manager.Take(u"c:\\lib\\other", DataPathOf("Base")));
    KrdTableHandle taken = manager.Take(u"c:/LIB/base", DataPathOf("Base"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(pFile, &*taken);
    EXPECT_FALSE(manager.Take(u"c:\\lib\\base", DataPathOf("Base")));
    // A path that now leads to another file (its drive mapped elsewhere) takes nothing, and
    // the kept file, no longer the table at that path, is closed.
    KrdTableHandle other = OpenHandle("Other");
    manager.Keep(u"C:\\Lib\\Base", std::move(taken));
    EXPECT_FALSE(manager.Take(u"c:\\lib\\base", DataPathOf("Other")));
    EXPECT_EQ(0u, manager.GetKeptCount());
    taken = OpenHandle("Again");
    // The freed slot is used again.
    manager.Keep(u"C:\\Lib\\Base", std::move(taken));
    EXPECT_EQ(1u, manager.GetKeptCount());
}

// The kept files are bounded: keeping one more than the bound closes the file kept longest
// ago, a file taken and kept again counts as new, and the same path may be kept twice.
TEST_F(KrdTableManagerTest, KeepingBeyondTheBoundClosesTheFileKeptLongestAgo) {
    const std::size_t lMax = 8;
    KrdTableManager manager(lMax);
    auto path = [](std::size_t in_lIndex) {
        return u"C:\\Lib\\T" + WidenText(std::to_string(in_lIndex));
    };
    // Each path's kept files are those of OpenHandle("t<index>"), and "again" for path 0.
    auto data = [&](std::size_t in_lIndex) { return DataPathOf("t" + std::to_string(in_lIndex)); };
    for (std::size_t i = 0; i < lMax; ++i) {
        manager.Keep(path(i), OpenHandle("t" + std::to_string(i)));
    }
    // Table 0 is taken and kept again: table 1 is now the oldest.
    KrdTableHandle first = manager.Take(path(0), data(0));
    ASSERT_TRUE(first);
    manager.Keep(path(0), std::move(first));
    manager.Keep(path(lMax), OpenHandle("extra"));
    EXPECT_EQ(lMax, manager.GetKeptCount());
    EXPECT_FALSE(manager.Take(path(1), data(1)));
    EXPECT_TRUE(manager.Take(path(2), data(2)));
    EXPECT_TRUE(manager.Take(path(lMax), DataPathOf("extra")));
    // Twice the same path: eviction closes the older of the two files.
    KrdTableHandle again = OpenHandle("again");
    plat::xbase::DataFile* pAgain = &*again;
    manager.Keep(path(0), std::move(again));
    EXPECT_EQ(lMax - 1, manager.GetKeptCount());
    // Tables 3 to lMax - 1 and the first file of path 0 are the oldest.
    for (std::size_t i = 0; i < lMax - 1; ++i) {
        manager.Keep(path(1000 + i), OpenHandle("more" + std::to_string(i)));
    }
    EXPECT_EQ(lMax, manager.GetKeptCount());
    KrdTableHandle kept = manager.Take(path(0), DataPathOf("again"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(pAgain, &*kept);
    EXPECT_FALSE(manager.Take(path(0), DataPathOf("again")));
    // The announcement of a folder closes everything below it at once.
    manager.CloseTablesUnder(u"c:\\lib\\");
    EXPECT_EQ(0u, manager.GetKeptCount());
}

// Closing more shareable tables than the process may hold open files stays within its limit:
// ctest also runs this test under an open-file limit of 256, which the tables would exhaust at
// the 62nd without the bound (100 tables go well past it). The table kept last is still reused.
TEST_F(KrdTableManagerTest, ManyClosedTablesStayWithinTheOpenFileLimit) {
    constexpr int kTables = 100;
    for (int i = 0; i < kTables; ++i) {
        auto pTable = CreateSample("many" + std::to_string(i), 1);
        ASSERT_TRUE(pTable->IsOpen()) << i;
        ASSERT_EQ(0, pTable->Close());
    }
    const std::size_t lKept = std::min<std::size_t>(kTables, ThreadManager().GetMaxKept());
    EXPECT_EQ(lKept, ThreadManager().GetKeptCount());
    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(Base("many" + std::to_string(kTables - 1)), 0, 0, 0, 1));
    EXPECT_EQ(lKept - 1, ThreadManager().GetKeptCount());
    EXPECT_EQ(0, table.GetRecordCount());
}

TEST_F(KrdTableManagerTest, AnnouncementClosesTheTablesOnOrBelowThePath) {
    struct Case {
        const char16_t* m_Announced;
        std::size_t m_lLeft;  // of the three kept tables
    };
    const Case cases[] = {
        {u"C:\\Lib\\Books\\", 1},          // a folder: both tables below it
        {u"C:\\Lib\\Books\\Tree", 2},      // a base path: that table
        {u"C:\\Lib\\Books\\Tree.dbf", 3},  // the data file's name is longer than the kept path
        {u"c:\\LIB\\other\\tree", 2},      // letter case does not matter
        {u"C:\\Lib\\Nowhere", 3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_Announced));
        auto* pManager = new KrdTableManager;
        RegisterTableManager(pManager);
        pManager->Keep(u"C:\\Lib\\Books\\Tree", OpenHandle("a"));
        pManager->Keep(u"C:\\Lib\\Books\\Index", OpenHandle("b"));
        pManager->Keep(u"C:\\Lib\\Other\\Tree", OpenHandle("c"));
        NotifyFileReplaced(test.m_Announced);
        EXPECT_EQ(test.m_lLeft, pManager->GetKeptCount());
        UnregisterTableManager(pManager);
        delete pManager;
    }
}

TEST_F(KrdTableManagerTest, UnregisteredManagersAreLeftAsEmptyEntries) {
    std::size_t lBefore = GetTableManagerListSize();
    KrdTableManager first;
    KrdTableManager second;
    RegisterTableManager(&first);
    EXPECT_EQ(&first, GetThreadCurrentObject());
    UnregisterTableManager(&first);
    EXPECT_EQ(nullptr, GetThreadCurrentObject());
    EXPECT_EQ(lBefore + 1, GetTableManagerListSize());
    NotifyFileReplaced(u"C:\\");  // passes over the empty entry
    RegisterTableManager(&second);
    EXPECT_EQ(lBefore + 2, GetTableManagerListSize());
    UnregisterTableManager(&second);
    UnregisterTableManager(nullptr);
}

TEST_F(KrdTableManagerTest, ShareableTableClosedAndReopenedInAnotherCaseGetsItsFilesBack) {
    auto pTable = CreateSample("Shelf", 1);
    ASSERT_TRUE(AppendSample(*pTable, 7, u"seven"));
    ASSERT_EQ(0, pTable->Close());
    EXPECT_EQ(1u, ThreadManager().GetKeptCount());

    wstring upper = ToUpperText(Base("Shelf"));
    ASSERT_EQ(0, pTable->Open(upper, 0, 0, 0, 1));
    EXPECT_EQ(0u, ThreadManager().GetKeptCount());
    EXPECT_EQ(1, pTable->GetRecordCount());
}

// A kept file is handed back only while its path still leads to it: another process may have
// deleted the table (nothing announces that here), or deleted it and made a new one.
TEST_F(KrdTableManagerTest, TakeHandsBackAKeptFileOnlyWhileItsPathLeadsToIt) {
    enum class Change { kNone, kDeleted, kDeletedAndMadeAnew };
    for (Change change : {Change::kNone, Change::kDeleted, Change::kDeletedAndMadeAnew}) {
        SCOPED_TRACE(static_cast<int>(change));
        KrdTableManager manager;
        KrdTableHandle handle = OpenHandle("Moved");
        plat::xbase::DataFile* pFile = &*handle;
        // Kept twice under the path: when stale, neither file is handed back.
        manager.Keep(u"C:\\Lib\\Moved", std::move(handle));
        manager.Keep(u"C:\\Lib\\Moved", OpenHandle("Moved"));
        KrdTableHandle newer;
        if (change != Change::kNone) {
            std::filesystem::remove(TempPath("Moved.dbf"));
        }
        if (change == Change::kDeletedAndMadeAnew) {
            newer = OpenHandle("Moved");
        }
        KrdTableHandle taken = manager.Take(u"c:\\lib\\moved", DataPathOf("Moved"));
        if (change == Change::kNone) {
            ASSERT_TRUE(taken);
            EXPECT_EQ(pFile, &*taken);
            EXPECT_EQ(1u, manager.GetKeptCount());
        } else {
            // The stale files are closed, not kept.
            EXPECT_FALSE(taken);
            EXPECT_EQ(0u, manager.GetKeptCount());
        }
    }
}

// A table deleted and made anew with other records by another writer, as another process
// does: nothing announces it to this process (the new table is made under another name by a
// thread with tables of its own, and its files are moved into place behind the file layer's
// back). The next open of the table in this thread reads the new table.
TEST_F(KrdTableManagerTest, ReopenReadsATableAnotherWriterDeletedAndMadeAnew) {
    auto pTable = CreateSample("Shelf", 1);
    ASSERT_TRUE(AppendSample(*pTable, 7, u"seven"));
    ASSERT_EQ(0, pTable->Close());
    ASSERT_EQ(1u, ThreadManager().GetKeptCount());

    std::thread writer([&] {
        auto pNew = CreateSample("Made", 1);
        EXPECT_TRUE(AppendSample(*pNew, 8, u"eight"));
        EXPECT_TRUE(AppendSample(*pNew, 9, u"nine"));
        pNew.reset();
        EndThreadTables();
    });
    writer.join();
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        std::filesystem::remove(TempPath(std::string("Shelf") + pExtension));
        std::filesystem::rename(TempPath(std::string("Made") + pExtension),
                                TempPath(std::string("Shelf") + pExtension));
    }

    ASSERT_EQ(0, pTable->Open(Base("Shelf"), 0, 0, 0, 1));
    EXPECT_EQ(2, pTable->GetRecordCount());
    EXPECT_EQ(0, pTable->SeekUInt32(9, "ID", true));
    wstring name;
    EXPECT_EQ(0, pTable->GetString("NAME", name));
    EXPECT_EQ(u"nine", name);
    EXPECT_NE(0, pTable->SeekUInt32(7, "ID", true));
}

// A table object opened again by the same path text reads the table where the path leads at
// that open: the forms it made of the text at its first open do not hold on to the folder a
// drive led to, nor to the current folder of a relative path.
TEST_F(KrdTableManagerTest, ReopenByTheSamePathReadsTheTableWhereThePathLeadsNow) {
    struct CurrentFolderBack {
        std::filesystem::path m_Folder = std::filesystem::current_path();
        ~CurrentFolderBack() { std::filesystem::current_path(m_Folder); }
    } back;
    for (const bool bRelative : {false, true}) {
        SCOPED_TRACE(bRelative ? "relative path" : "path on a mapped drive");
        const std::string first = bRelative ? "cwd1" : "drive1";
        const std::string second = bRelative ? "cwd2" : "drive2";
        // A table of one record in the first folder, of two records in the second.
        for (const std::string& folder : {first, second}) {
            std::filesystem::create_directories(TempPath(folder));
            auto pMade = CreateSample(folder + "/Shelf", 1);
            ASSERT_TRUE(AppendSample(*pMade, 1, u"one"));
            ASSERT_TRUE(folder == first || AppendSample(*pMade, 2, u"two"));
        }
        const auto leadTo = [&](const std::string& in_Folder) {
            if (bRelative) {
                std::filesystem::current_path(TempPath(in_Folder));
            } else {
                ASSERT_TRUE(plat::fs::MapDrive('T', TempPath(in_Folder).string()));
            }
        };
        const wstring path = bRelative ? u"Shelf" : u"T:\\Shelf";
        leadTo(first);
        auto pTable = std::make_unique<KrdTableCodebase>();
        AddSampleFields(*pTable);
        ASSERT_EQ(0, pTable->Open(path, 0, 0, 0, 1));
        EXPECT_EQ(1, pTable->GetRecordCount());
        ASSERT_EQ(0, pTable->Close());
        leadTo(second);
        ASSERT_EQ(0, pTable->Open(path, 0, 0, 0, 1));
        EXPECT_EQ(2, pTable->GetRecordCount());
        ASSERT_EQ(0, pTable->Close());
        // Led back, the path reads the first folder's table again.
        leadTo(first);
        ASSERT_EQ(0, pTable->Open(path, 0, 0, 0, 1));
        EXPECT_EQ(1, pTable->GetRecordCount());
    }
}

TEST_F(KrdTableManagerTest, ThreadWithoutSharingHasNoManagerAndClosesItsFiles) {
    EndThreadTables();
    ResetThreadTableState(true);
    EXPECT_EQ(1, GetThreadTableFlag());
    auto pTable = CreateSample("Alone", 1);
    EXPECT_EQ(nullptr, GetThreadCurrentObject());
    ASSERT_EQ(0, pTable->Close());
    std::filesystem::remove(TempPath("Alone.dbf"));
    // The open throws, so it has no answer to read.
    EXPECT_THROW(static_cast<void>(pTable->Open(Base("Alone"), 0, 0, 0, 1)), KruException);
}

TEST_F(KrdTableManagerTest, FileLayerAnnouncementsReachTheManagers) {
    auto pTable = CreateSample("Kept", 1);
    ASSERT_EQ(0, pTable->Close());
    ASSERT_EQ(1u, ThreadManager().GetKeptCount());
    // An announcement of a file the table does not use leaves it kept.
    plat::fs::NotifyFileReplaced(NarrowText(Base("Keptother")));
    EXPECT_EQ(1u, ThreadManager().GetKeptCount());
    // Removing a file of the table through the file layer announces it, and the layer's
    // announcement of a table file reaches the table kept under its base path.
    auto memo = plat::fs::ToWindowsPath(TempPath("Kept.FPT").string());
    ASSERT_TRUE(plat::fs::RemoveFile(*memo));
    EXPECT_EQ(0u, ThreadManager().GetKeptCount());

    // The table layer's own announcement matches the path as given.
    ASSERT_EQ(0, pTable->Open(Base("Kept2"), 1, 0, 0, 1));
    ASSERT_EQ(0, pTable->Close());
    NotifyFileReplaced(Base("Kept2") + u".dbf");
    EXPECT_EQ(1u, ThreadManager().GetKeptCount());
    plat::fs::NotifyFileReplaced(NarrowText(Base("Kept2")));
    EXPECT_EQ(0u, ThreadManager().GetKeptCount());
}

TEST_F(KrdTableManagerTest, DeletedSettingsAndManagerAreNeverReachedAgain) {
    auto pFirst = CreateSample("first", 1);
    auto pSecond = std::make_unique<KrdTableCodebase>();
    pFirst->DeleteSettings();
    EXPECT_EQ(nullptr, GetThreadCodeBaseSettings());
    pFirst->DeleteTableManager();
    EXPECT_EQ(nullptr, GetThreadCurrentObject());
    // The open table keeps working on its context; the other table object closes its files
    // itself now that the thread has no manager.
    EXPECT_TRUE(AppendSample(*pFirst, 1, u"one"));
    EXPECT_EQ(0, pFirst->Close());
    EXPECT_EQ(0, pSecond->Open(Base("first"), 0, 0, 0, 1));
    EXPECT_EQ(1, pSecond->GetRecordCount());
    EXPECT_EQ(0, pSecond->Close());
    // A new table object starts a new context and manager.
    auto pThird = std::make_unique<KrdTableCodebase>();
    EXPECT_NE(nullptr, GetThreadCodeBaseSettings());
    EXPECT_NE(nullptr, GetThreadCurrentObject());
}

// Other threads announce while this one keeps and takes a table over and over: the kept files
// are closed under the manager's lock, never while this thread uses them.
TEST_F(KrdTableManagerTest, AnnouncementsFromOtherThreadsAreSafe) {
    auto pTable = CreateSample("busy", 1);
    ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
    ASSERT_EQ(0, pTable->Close());
    wstring base = Base("busy");
    std::atomic<bool> bDone{false};
    std::vector<std::thread> announcers;
    for (int i = 0; i < 3; ++i) {
        announcers.emplace_back([&] {
            while (!bDone) {
                NotifyFileReplaced(base);
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(0, pTable->Open(base, 0, 0, 0, 1));
        ASSERT_EQ(1, pTable->GetRecordCount());
        ASSERT_EQ(0, pTable->Close());
    }
    bDone = true;
    for (std::thread& announcer : announcers) {
        announcer.join();
    }
}

// Each thread has its own engine context and manager; a thread that ends its tables leaves
// the others' alone.
TEST_F(KrdTableManagerTest, ThreadsKeepTheirOwnState) {
    auto pTable = CreateSample("main", 1);
    KrdSettingsCodeBase* pMainSettings = GetThreadCodeBaseSettings();
    KruTableManager* pMainManager = GetThreadCurrentObject();
    std::thread other([&] {
        EXPECT_EQ(nullptr, GetThreadCodeBaseSettings());
        {
            KrdTableCodebase table;
            EXPECT_NE(pMainSettings, GetThreadCodeBaseSettings());
            EXPECT_NE(pMainManager, GetThreadCurrentObject());
            EXPECT_EQ(0, table.Open(Base("main"), 0, 0, 0, 1));
            EXPECT_EQ(0, table.Close());
        }
        krd::testing::EndThreadTables();
    });
    other.join();
    EXPECT_EQ(pMainManager, GetThreadCurrentObject());
    EXPECT_TRUE(AppendSample(*pTable, 2, u"two"));
}

}  // namespace
