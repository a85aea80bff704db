// A pack of a table with memos, killed at random moments: afterwards the table is the old
// one or the packed one, record for record and memo for memo, and its index agrees.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <random>
#include <thread>

#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/PackJournal.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::XbaseTest;

struct Row {
    bool m_bDeleted = false;
    std::string m_Name;
    std::string m_Notes;
    bool operator==(const Row&) const = default;
};

class PackCrashTest : public XbaseTest {
protected:
    // 150 records with memos of many lengths; every third record and a few more deleted.
    void CreateTemplate() {
        auto pTable = CreateSample("template");
        ASSERT_NE(IndexedTable::Create(*pTable, {{"NAME", "UPPER(NAME)", "", false, false}},
                                       CdxCollation::kMachine),
                  nullptr);
        for (int i = 0; i < 150; ++i) {
            std::string notes(static_cast<std::size_t>((i * 37) % 300),
                              static_cast<char>('a' + i % 26));
            AppendRecord(*pTable, "r" + std::to_string(i), "c", &notes);
        }
        for (int i = 0; i < 150; ++i) {
            if (i % 3 == 0 || i == 100 || i == 101) {
                ASSERT_EQ(pTable->Go(i + 1), EngineResult::kOk);
                ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
            }
        }
        ASSERT_EQ(pTable->Close(), EngineResult::kOk);
        m_Old = Rows("template");
        for (const Row& row : m_Old) {
            if (!row.m_bDeleted) {
                m_Packed.push_back(row);
            }
        }
    }

    void CopyTemplate(const std::string& in_Name) {
        for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
            std::filesystem::copy_file(Base("template").string() + ext,
                                       Base(in_Name).string() + ext,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    std::vector<Row> Rows(const std::string& in_Name) {
        std::vector<Row> rows;
        auto pTable = DataFile::Open(m_Context, Base(in_Name));
        EXPECT_NE(pTable, nullptr) << m_Context.LastError();
        if (pTable == nullptr) {
            return rows;
        }
        for (std::int32_t lRecNo = 1; lRecNo <= pTable->RecordCount(); ++lRecNo) {
            EXPECT_EQ(pTable->Go(lRecNo), EngineResult::kOk) << m_Context.LastError();
            std::vector<std::uint8_t> notes;
            EXPECT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), notes), EngineResult::kOk)
                << m_Context.LastError();
            rows.push_back({pTable->IsDeleted(), NameOf(*pTable), testing::Text(notes)});
        }
        return rows;
    }

    // Packs the copy in a child process, killed after in_Delay (none: let it finish).
    void PackInChild(const std::string& in_Name, std::chrono::microseconds in_Delay) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Context context;
            auto pTable = DataFile::Open(context, Base(in_Name));
            bool bOk = pTable != nullptr && IndexedTable::OpenProduction(*pTable) != nullptr &&
                       pTable->Pack() == EngineResult::kOk;
            ::_exit(bOk ? 0 : 1);
        }
        if (in_Delay.count() >= 0) {
            std::this_thread::sleep_for(in_Delay);
            ::kill(child, SIGKILL);
        }
        int lStatus = 0;
        ASSERT_EQ(::waitpid(child, &lStatus, 0), child);
        ASSERT_TRUE(WIFSIGNALED(lStatus) || (WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0));
    }

    std::vector<Row> m_Old;
    std::vector<Row> m_Packed;
};

TEST_F(PackCrashTest, APackKilledAtAnyMomentLeavesTheOldTableOrThePackedOne) {
    CreateTemplate();
    // How long a whole pack takes here, so that the kills fall before, inside and after it.
    CopyTemplate("timed");
    auto start = std::chrono::steady_clock::now();
    PackInChild("timed", std::chrono::microseconds(-1));
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_EQ(Rows("timed"), m_Packed);

    std::mt19937 random(20261214);
    int lOld = 0;
    int lNew = 0;
    for (int lRun = 0; lRun < 24; ++lRun) {
        SCOPED_TRACE("run " + std::to_string(lRun));
        CopyTemplate("run");
        std::chrono::microseconds delay(
            std::uniform_int_distribution<long>(0, took.count() * 5 / 4)(random));
        PackInChild("run", delay);
        std::vector<Row> rows = Rows("run");  // the open undoes a pack cut short
        ASSERT_TRUE(rows == m_Old || rows == m_Packed)
            << rows.size() << " records after a kill at " << delay.count() << " us";
        (rows == m_Old ? lOld : lNew)++;
        EXPECT_FALSE(std::filesystem::exists(PackJournal::PathFor(Base("run").string() + ".dbf")));
        // The index lists the records there are (rebuilt when the kill fell inside the pack).
        auto pTable = DataFile::Open(m_Context, Base("run"));
        ASSERT_NE(pTable, nullptr);
        auto pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
        EXPECT_EQ(pIndex->Index().Entries(0).Value().size(), rows.size());
    }
    std::printf("kills leaving the old table: %d, the packed one: %d\n", lOld, lNew);
}

TEST_F(PackCrashTest, AJournalLeftIncompleteIsDroppedAndACompleteOneRestores) {
    CreateTemplate();
    CopyTemplate("run");
    // A complete journal of the whole table, then the pack's changes (as far as a crash let
    // them come): the next open puts the old table back.
    {
        FileHandle data;
        FileHandle memo;
        ASSERT_TRUE(data.Open(Base("run").string() + ".dbf", FileHandle::Mode::kReadWrite));
        ASSERT_TRUE(memo.Open(Base("run").string() + ".fpt", FileHandle::Mode::kReadWrite));
        PackJournal journal(PackJournal::PathFor(Base("run").string() + ".dbf"));
        journal.Keep(PackJournal::Target::kData, data, 0);
        journal.Keep(PackJournal::Target::kMemo, memo, 512);
        Status written = journal.Write();
        ASSERT_TRUE(written) << written.Message();
        ASSERT_TRUE(data.Truncate(400));
        ASSERT_TRUE(memo.WriteAt(600, testing::Bytes(std::string(2000, 'z'))));
    }
    EXPECT_EQ(Rows("run"), m_Old);
    EXPECT_FALSE(std::filesystem::exists(PackJournal::PathFor(Base("run").string() + ".dbf")));
    // A journal whose writer died before it was complete: the files were not touched yet.
    std::string incomplete = "XBPACKJ1";
    incomplete += '\0';
    quillora::testing::WriteFileBytes(PackJournal::PathFor(Base("run").string() + ".dbf"),
                                      incomplete + "junk");
    EXPECT_EQ(Rows("run"), m_Old);
    EXPECT_FALSE(std::filesystem::exists(PackJournal::PathFor(Base("run").string() + ".dbf")));
}

// Tables copied from other systems carry their names in capitals: the journal of a pack lies
// beside the data file under the data file's own name, so an open through a base written in
// another letter case finds it and puts the old table back.
TEST_F(PackCrashTest, AJournalIsFoundWhateverTheLetterCaseOfTheBaseOpened) {
    CreateTemplate();
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
        std::string upper = ext;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        std::filesystem::copy_file(Base("template").string() + ext, Base("RUN").string() + upper);
    }
    const std::filesystem::path journalPath = Base("RUN").string() + ".pkj";
    {
        // The pack, as the engine writes it, through a base in mixed case.
        Context context;
        auto pTable = DataFile::Open(context, Base("Run"));
        ASSERT_NE(pTable, nullptr) << context.LastError();
        EXPECT_EQ(PackJournal::PathFor(pTable->DataPath()), journalPath);
        FileHandle data;
        ASSERT_TRUE(data.Open(pTable->DataPath(), FileHandle::Mode::kReadWrite));
        PackJournal journal(PackJournal::PathFor(pTable->DataPath()));
        journal.Keep(PackJournal::Target::kData, data, 0);
        ASSERT_TRUE(journal.Write());
        ASSERT_TRUE(data.Truncate(400));
    }
    EXPECT_EQ(Rows("run"), m_Old);
    EXPECT_FALSE(std::filesystem::exists(journalPath));
}

}  // namespace
}  // namespace plat::xbase
