// Crash repair of the production index: a writer that dies between changing the data file
// and updating the tags leaves the index marked, and the next open rebuilds it.
#include "platform/xbase/IndexRepair.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::XbaseTest;

const std::vector<CdxTagDefinition> kTags = {
    {"NAME", "UPPER(NAME)", "", false, false},
    {"CODE", "CODE", "", false, false},
    {"LIVE", "CODE+NAME", ".NOT. DELETED()", false, true},
};

class IndexRepairTest : public XbaseTest {
protected:
    std::filesystem::path IndexFile() const { return TempPath("table.cdx"); }

    std::uint8_t Mark() {
        std::string bytes = quillora::testing::ReadFileBytes(IndexFile());
        return bytes.size() > kCdxUpdateMarkOffset
                   ? static_cast<std::uint8_t>(bytes[kCdxUpdateMarkOffset])
                   : std::uint8_t{0xFF};
    }
    void SetMark(std::uint8_t in_Mark) {
        FileHandle file;
        Status opened = file.Open(IndexFile(), FileHandle::Mode::kReadWrite);
        ASSERT_TRUE(opened) << opened.Message();
        ASSERT_TRUE(file.WriteAt(kCdxUpdateMarkOffset, std::array<std::uint8_t, 1>{in_Mark}));
    }

    // A table with three indexed records, closed.
    void CreateIndexedTable() {
        auto pTable = CreateSample();
        ASSERT_NE(IndexedTable::Create(*pTable, kTags, CdxCollation::kMachine), nullptr)
            << m_Context.LastError();
        AppendRecord(*pTable, "delta", "0004");
        AppendRecord(*pTable, "alpha", "0001");
        AppendRecord(*pTable, "charlie", "0003");
        ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    }

    // Appends a record to the data file alone, as a writer killed before it reached the
    // index leaves it.
    void AppendWithoutIndex(const std::string& in_Name, const std::string& in_Code) {
        Context context;
        context.GetSettings().m_bAutoOpenIndex = false;
        auto pTable = DataFile::Open(context, Base());
        ASSERT_NE(pTable, nullptr) << context.LastError();
        ASSERT_EQ(pTable->AttachedIndex(), nullptr);
        ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
        ASSERT_EQ(pTable->Blank(), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), in_Name), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignText(*pTable->Field("CODE"), in_Code), EngineResult::kOk);
        ASSERT_EQ(pTable->Append(), EngineResult::kOk);
    }

    // Every tag lists exactly the records of the data file its filter admits, under their
    // keys; the number of records.
    std::int32_t ExpectTagsMatchRecords(DataFile& io_Table, IndexedTable& io_Index) {
        CdxIndex& index = io_Index.Index();
        io_Index.Select("");
        std::int32_t lCount = io_Table.RecordCount();
        std::vector<std::vector<CdxEntry>> expected(index.TagCount());
        for (std::int32_t lRecNo = 1; lRecNo <= lCount; ++lRecNo) {
            EXPECT_EQ(io_Table.Go(lRecNo), EngineResult::kOk) << m_Context.LastError();
            for (std::size_t i = 0; i < index.TagCount(); ++i) {
                if (index.Admits(i, io_Table.RecordBytes())) {
                    expected[i].push_back({index.KeyOf(i, io_Table.RecordBytes()),
                                           static_cast<std::uint32_t>(lRecNo)});
                }
            }
        }
        for (std::size_t i = 0; i < index.TagCount(); ++i) {
            std::vector<CdxEntry> listed = index.Entries(i).Value();
            std::sort(expected[i].begin(), expected[i].end());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed.size(), expected[i].size()) << index.Tag(i).m_Name;
            auto same = [](const CdxEntry& a, const CdxEntry& b) {
                return a.m_Key == b.m_Key && a.m_lRecord == b.m_lRecord;
            };
            auto [listedAt, expectedAt] = std::mismatch(
                listed.begin(), listed.end(), expected[i].begin(), expected[i].end(), same);
            EXPECT_TRUE(listedAt == listed.end() && expectedAt == expected[i].end())
                << index.Tag(i).m_Name << " differs from the records at entry "
                << (listedAt - listed.begin());
        }
        return lCount;
    }

    std::size_t NameTagSize(IndexedTable& io_Index) {
        return io_Index.Index().Entries(*io_Index.Index().FindTag("NAME")).Value().size();
    }
};

TEST_F(IndexRepairTest, ChangesLeaveTheMarkClearAndOtherReadersUntouched) {
    CreateIndexedTable();
    EXPECT_EQ(Mark(), 0);
    auto pTable = DataFile::Open(m_Context, Base());
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    EXPECT_EQ(Mark(), 0);
    ASSERT_EQ(pTable->Pack(), EngineResult::kOk);
    EXPECT_EQ(Mark(), 0);
    EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 2);
}

// The mark and the lock byte decide: a mark nobody holds is a dead writer's (repair), a mark
// whose lock byte a live writer holds is that writer's (leave it), no mark means nothing to do.
TEST_F(IndexRepairTest, OpenRepairsAnIndexOnlyWhenItsWriterDied) {
    struct Case {
        const char* m_pName;
        bool m_bMarked;
        bool m_bWriterAlive;
        bool m_bRepaired;
    };
    const Case cases[] = {
        {"writer died", true, false, true},
        {"writer alive", true, true, false},
        {"no mark", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        CreateIndexedTable();
        AppendWithoutIndex("bravo", "0002");
        SetMark(c.m_bMarked ? 1 : 0);
        IndexRepair liveWriter;
        if (c.m_bWriterAlive) {
            ASSERT_TRUE(liveWriter.Open(IndexFile(), false).IsOk());
            ASSERT_TRUE(liveWriter.BeginUpdate().IsOk());
        }

        auto pTable = DataFile::Open(m_Context, Base());
        ASSERT_NE(pTable, nullptr);
        auto pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
        EXPECT_EQ(NameTagSize(*pIndex), c.m_bRepaired ? 4u : 3u);
        EXPECT_EQ(Mark(), c.m_bMarked && !c.m_bRepaired ? 1 : 0);
        if (c.m_bRepaired) {
            EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 4);
            pIndex->Select("NAME");
            ASSERT_EQ(pTable->Top(), EngineResult::kOk);
            ASSERT_EQ(pTable->Skip(1), EngineResult::kOk);
            EXPECT_EQ(NameOf(*pTable), "bravo     ");
        }
        if (c.m_bWriterAlive) {
            // The live writer's own change ends and clears the mark.
            ASSERT_TRUE(liveWriter.EndUpdate(true).IsOk());
            EXPECT_EQ(Mark(), 0);
        }
    }
}

TEST_F(IndexRepairTest, TheLastOfTwoWritersInAnUpdateClearsTheMark) {
    CreateIndexedTable();
    auto pTable = DataFile::Open(m_Context, Base());
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    IndexRepair other;
    ASSERT_TRUE(other.Open(IndexFile(), false).IsOk());
    ASSERT_TRUE(other.BeginUpdate().IsOk());
    AppendRecord(*pTable, "echo", "0005");
    EXPECT_EQ(Mark(), 1);  // the other handle is still mid-update
    ASSERT_TRUE(other.EndUpdate(true).IsOk());
    EXPECT_EQ(Mark(), 0);
    // A failed update leaves the mark for the next open.
    ASSERT_TRUE(other.BeginUpdate().IsOk());
    ASSERT_TRUE(other.EndUpdate(false).IsOk());
    EXPECT_EQ(Mark(), 1);
}

// A child appends until it is killed at a random moment; after each kill the table opens
// with every tag listing exactly the records of the data file, and every append that
// returned is there.
TEST_F(IndexRepairTest, AppendsKilledAtRandomMomentsLeaveAConsistentIndex) {
    CreateIndexedTable();
    std::mt19937 random(20240611);
    std::set<std::string> returned = {"alpha", "charlie", "delta"};
    for (int lRun = 0; lRun < 8; ++lRun) {
        SCOPED_TRACE("run " + std::to_string(lRun));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            Context context;
            auto pTable = DataFile::Open(context, Base());
            if (pTable == nullptr || IndexedTable::OpenProduction(*pTable) == nullptr) {
                ::_exit(2);
            }
            for (std::uint32_t lId = 1000000 * (lRun + 1);; ++lId) {
                std::string code = std::to_string(lId % 10000);
                code.insert(0, 4 - code.size(), '0');
                if (pTable->AppendStart() != EngineResult::kOk ||
                    pTable->Blank() != EngineResult::kOk ||
                    pTable->AssignText(*pTable->Field("NAME"), "n" + std::to_string(lId)) !=
                        EngineResult::kOk ||
                    pTable->AssignText(*pTable->Field("CODE"), code) != EngineResult::kOk ||
                    pTable->Append() != EngineResult::kOk) {
                    ::_exit(3);
                }
                if (::write(pipeEnds[1], &lId, sizeof(lId)) != sizeof(lId)) {
                    ::_exit(4);
                }
            }
        }
        ::close(pipeEnds[1]);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random)));
        ::kill(child, SIGKILL);
        int lStatus = 0;
        ASSERT_EQ(::waitpid(child, &lStatus, 0), child);
        ASSERT_TRUE(WIFSIGNALED(lStatus)) << "child ended with " << WEXITSTATUS(lStatus);
        std::uint32_t lId = 0;
        while (::read(pipeEnds[0], &lId, sizeof(lId)) == sizeof(lId)) {
            returned.insert("n" + std::to_string(lId));
        }
        ::close(pipeEnds[0]);

        auto pTable = DataFile::Open(m_Context, Base());
        ASSERT_NE(pTable, nullptr) << m_Context.LastError();
        auto pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
        EXPECT_EQ(Mark(), 0);
        std::int32_t lCount = ExpectTagsMatchRecords(*pTable, *pIndex);
        std::set<std::string> present;
        for (std::int32_t lRecNo = 1; lRecNo <= lCount; ++lRecNo) {
            ASSERT_EQ(pTable->Go(lRecNo), EngineResult::kOk);
            std::string name = NameOf(*pTable);
            present.insert(name.substr(0, name.find_last_not_of(' ') + 1));
        }
        for (const std::string& appended : returned) {
            EXPECT_TRUE(present.contains(appended)) << appended;
        }
    }
}

}  // namespace
}  // namespace plat::xbase
