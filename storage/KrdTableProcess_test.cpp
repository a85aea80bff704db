// Several processes on one table: concurrent appends, a process killed while appending, and the
// tables' lock held by another process.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/module/Library.h"
#include "platform/sync/LockFolder.h"
#include "storage/TableHolderTestSupport.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::TableTest;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;

const char* const kTags[] = {"ID", "NAME", "KINDNAME", "IDNAME"};

std::string Probe() {
    return (plat::module::ExecutableFolder().Value() / "storage_table_probe").string();
}

std::string ExpectedNote(std::uint32_t in_lId) {
    std::string note;
    for (int i = 0; i < 5; ++i) {
        note += "note " + std::to_string(in_lId) + " ";
    }
    return note;
}

// The IDs whose append returned, as the probe reported them.
std::set<std::uint32_t> AppendedIds(const std::string& in_Output) {
    std::set<std::uint32_t> ids;
    std::istringstream lines(in_Output);
    std::string word;
    std::uint32_t lId = 0;
    while (lines >> word) {
        if (word == "appended" && lines >> lId) {
            ids.insert(lId);
        }
    }
    return ids;
}

class KrdTableProcessTest : public TableTest {
protected:
    // The locks of the tables are kept in a folder of the test's own while it lives.
    struct LocksWithProduct {
        explicit LocksWithProduct(const std::filesystem::path& in_Folder) {
            plat::sync::KeepLocksWith(in_Folder);
        }
        ~LocksWithProduct() { plat::sync::KeepLocksWith({}); }
    };

    void CreateShared(const std::string& in_Name) {
        auto pTable = CreateSample(in_Name, 0);
        ASSERT_EQ(0, pTable->Close());
    }

    // Checks every record: its fields agree with each other (no record is torn), and each
    // tag lists every record once (after a process was killed between writing a record and
    // indexing it, the open rebuilt the index). Returns the IDs by record number.
    std::map<std::int32_t, std::uint32_t> CheckTable(KrdTable& io_Table) {
        std::map<std::int32_t, std::uint32_t> ids;
        std::int32_t lCount = io_Table.GetRecordCount();
        for (std::int32_t lRecord = 1; lRecord <= lCount; ++lRecord) {
            EXPECT_EQ(0, io_Table.GoTo(lRecord));
            std::uint32_t lId = 0;
            wstring name;
            wstring note;
            char cKind = 0;
            EXPECT_EQ(0, io_Table.GetUInt32("ID", lId));
            EXPECT_EQ(0, io_Table.GetString("NAME", name));
            EXPECT_EQ(0, io_Table.GetChar("KIND", cKind));
            EXPECT_EQ(0, io_Table.GetString("NOTE", note));
            EXPECT_EQ("n" + std::to_string(lId), NarrowText(name)) << "record " << lRecord;
            EXPECT_EQ(static_cast<char>(lId % 7), cKind) << "record " << lRecord;
            EXPECT_EQ(ExpectedNote(lId), NarrowText(note)) << "record " << lRecord;
            ids[lRecord] = lId;
        }
        for (const char* pTag : kTags) {
            std::set<std::int32_t> listed;
            for (std::int16_t s = io_Table.Top(pTag); s == 0; s = io_Table.Skip(pTag, 1)) {
                EXPECT_TRUE(listed.insert(io_Table.GetRecordNumber()).second) << pTag;
            }
            EXPECT_EQ(static_cast<std::size_t>(lCount), listed.size()) << pTag;
        }
        return ids;
    }
};

TEST_F(KrdTableProcessTest, TwoProcessesAppendingAtOnceLoseNothing) {
    constexpr std::uint32_t kEach = 1000;
    CreateShared("shared");
    std::string base = NarrowText(Base("shared"));
    CommandResult first;
    CommandResult second;
    std::thread one([&] {
        first = RunCommand({Probe(), "append", base, "1", std::to_string(kEach)});
    });
    std::thread two([&] {
        second = RunCommand({Probe(), "append", base, "100001", std::to_string(kEach)});
    });
    one.join();
    two.join();
    ASSERT_EQ(0, first.m_lExitCode) << first.m_Output.substr(first.m_Output.size() - 200);
    ASSERT_EQ(0, second.m_lExitCode) << second.m_Output.substr(second.m_Output.size() - 200);

    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(Base("shared"), 0, 0, 0, 0));
    ASSERT_EQ(static_cast<std::int32_t>(2 * kEach), table.GetRecordCount());
    std::map<std::int32_t, std::uint32_t> ids = CheckTable(table);
    std::set<std::uint32_t> distinct;
    for (const auto& [lRecord, lId] : ids) {
        distinct.insert(lId);
    }
    EXPECT_EQ(2 * kEach, distinct.size());
    for (std::uint32_t lId : {1u, kEach, 100001u, 100000u + kEach}) {
        EXPECT_EQ(0, table.SeekUInt32(lId, "ID", true)) << lId;
    }
}

TEST_F(KrdTableProcessTest, ProcessKilledWhileAppendingLeavesEveryReturnedRecord) {
    CreateShared("killed");
    std::string base = NarrowText(Base("killed"));
    CommandResult killed = RunCommand({Probe(), "append", base, "1", "1000000", "200"});
    EXPECT_NE(0, killed.m_lExitCode);
    std::set<std::uint32_t> returned = AppendedIds(killed.m_Output);
    ASSERT_FALSE(returned.empty()) << killed.m_Output;

    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(Base("killed"), 0, 0, 0, 0));
    ASSERT_GE(table.GetRecordCount(), static_cast<std::int32_t>(returned.size()));
    std::map<std::int32_t, std::uint32_t> ids = CheckTable(table);
    std::set<std::uint32_t> present;
    for (const auto& [lRecord, lId] : ids) {
        present.insert(lId);
    }
    for (std::uint32_t lId : returned) {
        EXPECT_TRUE(present.contains(lId)) << lId;
    }
    for (std::uint32_t lId : returned) {
        ASSERT_EQ(0, table.SeekUInt32(lId, "ID", true)) << lId;
        std::int32_t lRecord = table.GetRecordNumber();
        std::string name = "N" + std::to_string(lId);
        name.resize(10, ' ');
        ASSERT_EQ(0, table.SeekString(WidenText(name), "NAME", true)) << lId;
        EXPECT_EQ(lRecord, table.GetRecordNumber());
        ASSERT_EQ(0,
                  table.SeekStringIntPair(static_cast<std::int32_t>(lId),
                                          u"n" + WidenText(std::to_string(lId)), "IDNAME", true));
        EXPECT_EQ(lRecord, table.GetRecordNumber());
        ASSERT_EQ(0, table.SeekByteString(static_cast<std::uint8_t>(lId % 7),
                                          u"n" + WidenText(std::to_string(lId)), "KINDNAME", true));
    }
    // The table takes appends again.
    EXPECT_TRUE(AppendSample(table, 999999, u"after"));
}

// Another process of the product holds the lock of the product's tables and never lets it go
// (stopped in the middle of an operation). A table operation here waits the bounded wait, not
// for ever, then fails with a status that names the lock's file and the process holding it.
TEST_F(KrdTableProcessTest, ATablesLockHeldElsewhereFailsAfterItsWaitNamingTheHolder) {
    CreateShared("held");
    const std::filesystem::path product = TempPath("product");
    std::filesystem::create_directories(product);
    auto pHolder = std::make_unique<krd::testing::ExclusiveFileHolder>(
        std::vector<std::string>{"hold-tables", product.string()});
    ASSERT_TRUE(pHolder->IsHolding());
    const LocksWithProduct locks(product);
    auto pTable = std::make_unique<KrdTableCodebase>();
    EXPECT_NE(0, pTable->Open(Base("held"), 0, 0, 0, 1));
    const plat::Status refused = pTable->GetLastStatus();
    pHolder.reset();
    pTable.reset();
    EXPECT_EQ(plat::ErrorCode::InUse, refused.Code());
    for (const std::string& expected :
         {"the lock of the tables, " + (product / "KrdSemaphore.lock").string(),
          std::string("was not given within 10 seconds (process "),
          std::string("(storage_table_p")}) {
        EXPECT_NE(refused.Message().find(expected), std::string::npos) << expected << "\n"
                                                                       << refused.Message();
    }
}

// A tag that cannot be defined because another process holds the tables' lock is answered -1
// with that cause, the lock named; the table then never makes itself without the tag: once the
// lock is free its create fails with the same cause and writes no file.
TEST_F(KrdTableProcessTest, ATagNotDefinedForWantOfTheLockFailsAndSoDoesTheCreate) {
    const std::filesystem::path product = TempPath("product");
    std::filesystem::create_directories(product);
    const LocksWithProduct locks(product);
    auto pTable = std::make_unique<KrdTableCodebase>();
    ASSERT_EQ(0, pTable->AddField("ID", 'C', 4, 0));
    auto pHolder = std::make_unique<krd::testing::ExclusiveFileHolder>(
        std::vector<std::string>{"hold-tables", product.string()});
    ASSERT_TRUE(pHolder->IsHolding());
    const KrdTableAnswer added = pTable->AddTag("ID", "ID", nullptr, true, false, false);
    pHolder.reset();
    EXPECT_EQ(-1, added);
    ASSERT_TRUE(added.IsFailure());
    EXPECT_EQ(plat::ErrorCode::InUse, added.GetStatus().Code());
    const std::string lockFile = (product / "KrdSemaphore.lock").string();
    EXPECT_NE(added.GetStatus().Message().find(lockFile), std::string::npos)
        << added.GetStatus().Message();

    const KrdTableAnswer created = pTable->Open(Base("untagged"), 1, 0, 0, 0);
    EXPECT_EQ(-1, created);
    EXPECT_EQ(added.GetStatus().Message(), created.GetStatus().Message());
    EXPECT_FALSE(std::filesystem::exists(TempPath("untagged.dbf")));
}

}  // namespace
