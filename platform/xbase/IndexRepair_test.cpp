// Crash repair of the production index: a writer that dies between changing the data file
// and updating the tags leaves the index marked, and the next open rebuilds it.
#include "platform/xbase/IndexRepair.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <thread>

#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/PackJournal.h"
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

    // The repairer of a bare writer of the index: it leaves a mark it finds to the table's own
    // writers or the next open.
    static Result<bool> LeaveMarked() { return false; }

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
// Earlier versions kept the mark at byte 16: a mark a dead writer of theirs left there is
// repaired as well, and moved to its place.
TEST_F(IndexRepairTest, AMarkWhereEarlierVersionsKeptItIsRepairedAndCleared) {
    CreateIndexedTable();
    AppendWithoutIndex("bravo", "0002");
    {
        FileHandle file;
        ASSERT_TRUE(file.Open(IndexFile(), FileHandle::Mode::kReadWrite));
        ASSERT_TRUE(file.WriteAt(kCdxOldUpdateMarkOffset, std::array<std::uint8_t, 1>{2}));
    }
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr);
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 4);
    std::string bytes = quillora::testing::ReadFileBytes(IndexFile());
    EXPECT_EQ(bytes[kCdxOldUpdateMarkOffset], 0);
    EXPECT_EQ(Mark(), 0);
}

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
        // A live writer's mark is the one its update raises.
        SetMark(c.m_bMarked && !c.m_bWriterAlive ? 1 : 0);
        IndexRepair liveWriter;
        if (c.m_bWriterAlive) {
            ASSERT_TRUE(liveWriter.Open(IndexFile(), false).IsOk());
            ASSERT_TRUE(liveWriter.BeginUpdate(LeaveMarked).IsOk());
            ASSERT_EQ(Mark(), 1);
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
    ASSERT_TRUE(other.BeginUpdate(LeaveMarked).IsOk());
    AppendRecord(*pTable, "echo", "0005");
    EXPECT_EQ(Mark(), 1);  // the other handle is still mid-update
    ASSERT_TRUE(other.EndUpdate(true).IsOk());
    EXPECT_EQ(Mark(), 0);
    // A failed update leaves the mark for the next open.
    ASSERT_TRUE(other.BeginUpdate(LeaveMarked).IsOk());
    ASSERT_TRUE(other.EndUpdate(false).IsOk());
    EXPECT_EQ(Mark(), 1);
}

// Updates nest (a batch is one update around each of its changes): an inner one that failed
// keeps the mark raised when the outer one ends complete, for the next open to repair.
TEST_F(IndexRepairTest, AnUpdateThatFailedInsideAnotherLeavesTheMarkForTheNextOpen) {
    CreateIndexedTable();
    {
        IndexRepair repair;
        ASSERT_TRUE(repair.Open(IndexFile(), false).IsOk());
        ASSERT_TRUE(repair.BeginUpdate(LeaveMarked).IsOk());
        ASSERT_TRUE(repair.BeginUpdate(LeaveMarked).IsOk());
        ASSERT_TRUE(repair.EndUpdate(false).IsOk());
        ASSERT_TRUE(repair.BeginUpdate(LeaveMarked).IsOk());
        ASSERT_TRUE(repair.EndUpdate(true).IsOk());
        ASSERT_TRUE(repair.EndUpdate(true).IsOk());
        EXPECT_EQ(Mark(), 1);
        // The next outer update starts afresh: complete inside and out, it lowers its own.
        ASSERT_TRUE(repair.BeginUpdate(LeaveMarked).IsOk());
        EXPECT_EQ(Mark(), 2);
        ASSERT_TRUE(repair.BeginUpdate(LeaveMarked).IsOk());
        ASSERT_TRUE(repair.EndUpdate(true).IsOk());
        ASSERT_TRUE(repair.EndUpdate(true).IsOk());
        EXPECT_EQ(Mark(), 1);
    }
    AppendWithoutIndex("foxtrot", "0006");
    auto pTable = DataFile::Open(m_Context, Base());
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    EXPECT_EQ(Mark(), 0);
    EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 4);
}

// A batch of appends holds the append lock and one update of the index from its start to its
// end: the mark stays raised meanwhile (a writer killed in the batch leaves the index to be
// repaired), a writer of another handle waits for the end, and a reader that takes no lock
// sees every record and every entry as it is appended. Ending the batch (or closing the table
// in one) lowers the mark and lets the waiting writer in.
TEST_F(IndexRepairTest, ABatchIsOneUpdateThatOtherWritersWaitForAndReadersSeeThrough) {
    CreateIndexedTable();
    auto pTable = DataFile::Open(m_Context, Base());
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    Context readerContext;
    auto pReader = DataFile::Open(readerContext, Base());
    ASSERT_NE(pReader, nullptr) << readerContext.LastError();
    auto pReaderIndex = IndexedTable::OpenProduction(*pReader);
    ASSERT_NE(pReaderIndex, nullptr) << readerContext.LastError();

    ASSERT_EQ(pTable->BeginBatch(), EngineResult::kOk) << m_Context.LastError();
    EXPECT_EQ(pTable->BeginBatch(), EngineResult::kFailed);  // no batch inside a batch
    EXPECT_EQ(Mark(), 1);
    constexpr int kAppends = 300;
    std::atomic<bool> bOtherDone = false;
    std::thread other;
    for (int i = 0; i < kAppends; ++i) {
        const std::string name = "batch" + std::to_string(i);
        AppendRecord(*pTable, name, std::to_string(1000 + i));
        pReaderIndex->Select("NAME");
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), ::toupper);
        ASSERT_EQ(pReaderIndex->Seek(key, true), IndexSeek::kExact) << name;
        ASSERT_EQ(pReader->RecordNumber(), 4 + i);
        if (i == kAppends / 2) {
            other = std::thread([&] {
                Context context;
                auto pOther = DataFile::Open(context, Base());
                auto pOtherIndex =
                    pOther != nullptr ? IndexedTable::OpenProduction(*pOther) : nullptr;
                if (pOtherIndex != nullptr && pOther->AppendStart() == EngineResult::kOk &&
                    pOther->AssignText(*pOther->Field("NAME"), "other") == EngineResult::kOk &&
                    pOther->Append() == EngineResult::kOk) {
                    bOtherDone = true;
                }
            });
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(bOtherDone) << "another handle appended in the middle of the batch";
    EXPECT_EQ(pTable->RecordCount(), 3 + kAppends);
    EXPECT_GE(Mark(), 1);
    ASSERT_EQ(pTable->EndBatch(), EngineResult::kOk) << m_Context.LastError();
    other.join();
    EXPECT_TRUE(bOtherDone);
    EXPECT_EQ(pTable->EndBatch(), EngineResult::kFailed);  // none is open
    EXPECT_EQ(Mark(), 0);
    EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 4 + kAppends);

    // Closed in the middle of a batch: the batch ends with the handle.
    ASSERT_EQ(pTable->BeginBatch(), EngineResult::kOk) << m_Context.LastError();
    AppendRecord(*pTable, "last", "9999");
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignText(*pTable->Field("CODE"), "0000"), EngineResult::kOk);
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    EXPECT_EQ(Mark(), 0);
    pIndex.reset();
    pTable = DataFile::Open(m_Context, Base());
    pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    AppendRecord(*pTable, "after", "0007");
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("CODE"))), "0000");
    EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 6 + kAppends);
}

// A writer that starts a change while no other writer is in one repairs what a dead writer
// left marked before its own change; while other writers are in updates it cannot tell a dead
// writer's mark from theirs, so the mark stays until one of them is alone. A pack cut short
// is undone only by the next open, so its mark stays for that open.
TEST_F(IndexRepairTest, AWriterRepairsWhatADeadWriterLeftBeforeItsOwnChange) {
    struct Case {
        const char* m_pName;
        bool m_bOtherWriterInAnUpdate;
        bool m_bPackCutShort;
    };
    const Case cases[] = {
        {"the dead writer was alone", false, false},
        {"another writer was in an update", true, false},
        {"a pack was cut short", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        CreateIndexedTable();
        auto pTable = DataFile::Open(m_Context, Base());
        ASSERT_NE(pTable, nullptr);
        auto pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
        IndexRepair other;
        ASSERT_TRUE(other.Open(IndexFile(), false).IsOk());
        if (c.m_bOtherWriterInAnUpdate) {
            ASSERT_TRUE(other.BeginUpdate(LeaveMarked).IsOk());
        }
        // A writer dies between its record and the tags: its mark stays raised.
        AppendWithoutIndex("bravo", "0002");
        SetMark(static_cast<std::uint8_t>(Mark() + 1));
        if (c.m_bPackCutShort) {
            quillora::testing::WriteFileBytes(PackJournal::PathFor(Base().string() + ".dbf"), "");
        }

        AppendRecord(*pTable, "echo", "0005");
        if (c.m_bOtherWriterInAnUpdate) {
            EXPECT_EQ(NameTagSize(*pIndex), 4u);  // echo only: the mark may be the other's
            ASSERT_TRUE(other.EndUpdate(true).IsOk());
            EXPECT_EQ(Mark(), 1);  // what is left is the dead writer's
            AppendRecord(*pTable, "foxtrot", "0006");
            EXPECT_EQ(Mark(), 0);
            EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 6);
        } else if (c.m_bPackCutShort) {
            EXPECT_EQ(NameTagSize(*pIndex), 4u);
            EXPECT_EQ(Mark(), 1);
            pIndex.reset();
            pTable.reset();
            pTable = DataFile::Open(m_Context, Base());  // drops the unfinished journal
            ASSERT_NE(pTable, nullptr) << m_Context.LastError();
            pIndex = IndexedTable::OpenProduction(*pTable);
            ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
            EXPECT_EQ(Mark(), 0);
            EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 5);
        } else {
            EXPECT_EQ(Mark(), 0);
            EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex), 5);
        }
        pIndex->Select("NAME");
        EXPECT_EQ(pIndex->Seek("BRAVO", true), IndexSeek::kExact);
        EXPECT_EQ(NameOf(*pTable), "bravo     ");
    }
}

// Writers in updates at once leave no mark when each one ends its own.
TEST_F(IndexRepairTest, WritersInUpdatesAtOnceLeaveNoMarkWhenAllEnd) {
    CreateIndexedTable();
    std::vector<IndexRepair> writers(3);
    for (IndexRepair& writer : writers) {
        ASSERT_TRUE(writer.Open(IndexFile(), false).IsOk());
        ASSERT_TRUE(writer.BeginUpdate(LeaveMarked).IsOk());
    }
    EXPECT_EQ(Mark(), 3);
    // Ended in another order than begun, the first to begin last.
    ASSERT_TRUE(writers[1].EndUpdate(true).IsOk());
    ASSERT_TRUE(writers[2].EndUpdate(true).IsOk());
    EXPECT_EQ(Mark(), 1);
    ASSERT_TRUE(writers[0].EndUpdate(true).IsOk());
    EXPECT_EQ(Mark(), 0);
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

// Four writers append to one table at once and one of them is killed at a random moment while
// the others go on appending. A survivor's update must not wipe out the evidence of the dead
// writer's unfinished one: after each round every tag lists every record of the data file
// exactly once, and every append that returned is found by a seek.
TEST_F(IndexRepairTest, AWriterKilledBesideOtherWritersLeavesNoRecordOutOfTheTags) {
    constexpr int kRounds = 20;
    constexpr int kWriters = 4;
    constexpr std::uint32_t kIdsPerWriter = 1000000;
    constexpr std::size_t kAppendsAfterTheKill = 20;  // by the survivors, before they stop
    const unsigned int lSeed = std::random_device()();
    RecordProperty("seed", static_cast<int>(lSeed));
    SCOPED_TRACE("seed " + std::to_string(lSeed));
    std::mt19937 random(lSeed);
    // The survivors append until the parent raises this flag (shared with the children).
    void* pShared = ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE,
                           MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pShared, MAP_FAILED);
    auto* pStop = new (pShared) std::atomic<bool>(false);
    int lDamagedRounds = 0;
    int lLeftMarked = 0;
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        SCOPED_TRACE("round " + std::to_string(lRound));
        const int lFailuresBefore =
            ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        CreateIndexedTable();
        pStop->store(false);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const int lVictim = std::uniform_int_distribution<int>(0, kWriters - 1)(random);
        std::vector<pid_t> writers;
        for (int lWriter = 0; lWriter < kWriters; ++lWriter) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Appends until told to stop (the victim: until it is killed), telling the
                // parent each number whose append returned.
                ::close(pipeEnds[0]);
                Context context;
                auto pTable = DataFile::Open(context, Base());
                if (pTable == nullptr || IndexedTable::OpenProduction(*pTable) == nullptr) {
                    ::_exit(2);
                }
                for (std::uint32_t lId = kIdsPerWriter * (lWriter + 1);
                     lWriter == lVictim || !pStop->load(); ++lId) {
                    if (pTable->AppendStart() != EngineResult::kOk ||
                        pTable->Blank() != EngineResult::kOk ||
                        pTable->AssignText(*pTable->Field("NAME"), "n" + std::to_string(lId)) !=
                            EngineResult::kOk ||
                        pTable->AssignText(*pTable->Field("CODE"), "0000") != EngineResult::kOk ||
                        pTable->Append() != EngineResult::kOk) {
                        ::_exit(3);
                    }
                    if (::write(pipeEnds[1], &lId, sizeof(lId)) != sizeof(lId)) {
                        ::_exit(4);
                    }
                }
                ::_exit(pTable->Close() == EngineResult::kOk ? 0 : 5);
            }
            writers.push_back(child);
        }
        ::close(pipeEnds[1]);

        // Collects the acknowledged numbers while the writers run, until in_Enough says so,
        // the time is up or every writer is gone.
        std::set<std::uint32_t> returned;
        std::size_t lVictimAppends = 0;
        auto drain = [&](auto in_Enough, std::chrono::milliseconds in_Limit) {
            const auto until = std::chrono::steady_clock::now() + in_Limit;
            while (!in_Enough()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now());
                pollfd ready{pipeEnds[0], POLLIN, 0};
                if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                    return;
                }
                std::uint32_t lIds[256];
                ssize_t lRead = ::read(pipeEnds[0], lIds, sizeof(lIds));
                if (lRead <= 0) {
                    return;
                }
                for (ssize_t i = 0; i < lRead / static_cast<ssize_t>(sizeof(std::uint32_t)); ++i) {
                    returned.insert(lIds[i]);
                    if (lIds[i] / kIdsPerWriter == static_cast<std::uint32_t>(lVictim + 1)) {
                        ++lVictimAppends;
                    }
                }
            }
        };
        // The victim dies at a random moment once it is appending; the survivors then go on
        // for a while, then stop.
        const auto never = [] { return false; };
        drain([&] { return lVictimAppends > 0; }, std::chrono::seconds(20));
        drain(never, std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(random)));
        ::kill(writers[static_cast<std::size_t>(lVictim)], SIGKILL);
        const std::size_t lBeforeTheKill = returned.size();
        drain([&] { return returned.size() >= lBeforeTheKill + kAppendsAfterTheKill; },
              std::chrono::seconds(20));
        pStop->store(true);
        drain(never, std::chrono::seconds(20));
        ::close(pipeEnds[0]);
        for (int lWriter = 0; lWriter < kWriters; ++lWriter) {
            int lStatus = 0;
            ASSERT_EQ(::waitpid(writers[static_cast<std::size_t>(lWriter)], &lStatus, 0),
                      writers[static_cast<std::size_t>(lWriter)]);
            if (lWriter == lVictim) {
                EXPECT_TRUE(WIFSIGNALED(lStatus)) << "the victim ended with " << lStatus;
            } else {
                EXPECT_TRUE(WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0)
                    << "writer " << lWriter << " ended with " << lStatus;
            }
        }
        EXPECT_GE(returned.size(), lBeforeTheKill + kAppendsAfterTheKill);

        auto pTable = DataFile::Open(m_Context, Base());
        ASSERT_NE(pTable, nullptr) << m_Context.LastError();
        if (Mark() != 0) {
            ++lLeftMarked;  // the victim's update is still marked: this open repairs it
        }
        auto pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
        ExpectTagsMatchRecords(*pTable, *pIndex);
        pIndex->Select("NAME");
        int lMissed = 0;
        for (std::uint32_t lId : returned) {
            std::string name = "n" + std::to_string(lId);
            name.resize(10, ' ');
            std::string key = name;
            key[0] = 'N';
            if (pIndex->Seek(key, true) != IndexSeek::kExact || NameOf(*pTable) != name) {
                ++lMissed;
            }
        }
        EXPECT_EQ(lMissed, 0) << "of " << returned.size() << " appends that returned";
        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() >
            lFailuresBefore) {
            ++lDamagedRounds;
        }
    }
    ::munmap(pShared, sizeof(std::atomic<bool>));
    RecordProperty("damaged_rounds", lDamagedRounds);
    RecordProperty("rounds_left_marked", lLeftMarked);
    EXPECT_EQ(lDamagedRounds, 0) << "of " << kRounds << " rounds";
}

// The check of an index against its data file: what the table's own changes leave matches
// (a unique tag without the key of a record whose listed twin took another key included);
// an index left from another copy of the data file, or not told of a change, does not, and the
// cause names the index, the tag and the first difference. Neither file is written.
TEST_F(IndexRepairTest, AnIndexThatNoLongerMatchesItsDataFileIsFoundByTheCheck) {
    const std::vector<CdxTagDefinition> tags = {
        {"NAME", "UPPER(NAME)", "", false, false}, {"CODE", "CODE", "", true, false},  // unique
    };
    struct Case {
        const char* m_pName;
        std::function<void()> m_Change;
        const char* m_pCause;  // null: it matches
    };
    auto openTable = [&](bool in_bIndexed) {
        m_Context.GetSettings().m_bAutoOpenIndex = in_bIndexed;
        auto pTable = DataFile::Open(m_Context, Base());
        EXPECT_NE(pTable, nullptr) << m_Context.LastError();
        m_Context.GetSettings().m_bAutoOpenIndex = true;
        if (in_bIndexed) {
            EXPECT_NE(IndexedTable::OpenProduction(*pTable), nullptr) << m_Context.LastError();
        }
        return pTable;
    };
    auto rename = [&](DataFile& io_Table, std::int32_t in_lRecNo, const std::string& in_Name,
                      const std::string& in_Code) {
        ASSERT_EQ(io_Table.Go(in_lRecNo), EngineResult::kOk);
        ASSERT_EQ(io_Table.AssignText(*io_Table.Field("NAME"), in_Name), EngineResult::kOk);
        ASSERT_EQ(io_Table.AssignText(*io_Table.Field("CODE"), in_Code), EngineResult::kOk);
        ASSERT_EQ(io_Table.Flush(), EngineResult::kOk) << m_Context.LastError();
    };
    const Case cases[] = {
        {"changes through the table",
         [&] {
             auto pTable = openTable(true);
             AppendRecord(*pTable, "echo", "0001");  // the unique tag leaves it out
             rename(*pTable, 2, "alpha", "0009");    // now record 4 has 0001 and is not listed
             ASSERT_EQ(pTable->Go(3), EngineResult::kOk);
             ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
             ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
         },
         nullptr},
        {"a record appended behind the index", [&] { AppendWithoutIndex("bravo", "0002"); },
         "tag NAME does not list record 4"},
        {"an older copy of the data file",
         [&] {
             const std::string older = quillora::testing::ReadFileBytes(TempPath("table.dbf"));
             AppendRecord(*openTable(true), "bravo", "0002");
             quillora::testing::WriteFileBytes(TempPath("table.dbf"), older);
         },
         "lists record 4, past the data file's 3 records"},
        {"a key changed behind the index", [&] { rename(*openTable(false), 1, "zulu", "0004"); },
         "tag NAME lists record 1 under a key the record does not have"},
        {"a unique key changed behind the index",
         [&] { rename(*openTable(false), 1, "delta", "0007"); },
         "tag CODE lists record 1 under a key the record does not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        {
            auto pTable = CreateSample();
            ASSERT_NE(IndexedTable::Create(*pTable, tags, CdxCollation::kMachine), nullptr)
                << m_Context.LastError();
            AppendRecord(*pTable, "delta", "0004");
            AppendRecord(*pTable, "alpha", "0001");
            AppendRecord(*pTable, "charlie", "0003");
        }
        c.m_Change();
        const std::string data = quillora::testing::ReadFileBytes(TempPath("table.dbf"));
        const std::string index = quillora::testing::ReadFileBytes(IndexFile());
        {
            auto pTable = openTable(true);
            auto* pIndex = dynamic_cast<IndexedTable*>(pTable->AttachedIndex());
            ASSERT_NE(pIndex, nullptr);
            const Status checked = pIndex->CheckAgainstRecords();
            if (c.m_pCause == nullptr) {
                EXPECT_TRUE(checked.IsOk()) << checked.Message();
            } else {
                EXPECT_EQ(checked.Code(), ErrorCode::Corrupt);
                EXPECT_NE(checked.Message().find("index " + IndexFile().string()),
                          std::string::npos)
                    << checked.Message();
                EXPECT_NE(checked.Message().find(c.m_pCause), std::string::npos)
                    << checked.Message();
            }
        }
        EXPECT_EQ(quillora::testing::ReadFileBytes(TempPath("table.dbf")), data);
        EXPECT_EQ(quillora::testing::ReadFileBytes(IndexFile()), index);
    }
}

// Records a private batch appends to the wide sample: enough that both the held records and
// the held memo values pass the size at which they are written out in the middle of the
// batch.
constexpr std::uint32_t kPrivateAppends = 5000;
// Every this many records carries a memo value of kHeldNoteBytes bytes.
constexpr std::uint32_t kNoteEvery = 10;
constexpr std::size_t kHeldNoteBytes = 2500;
// The sample's fields and a wide one that the batch leaves blank, the tags of kTags, and
// in_lRecords records before the batch; closed.
void CreateWideIndexedTable(Context& io_Context, const std::filesystem::path& in_Base,
                            std::uint32_t in_lRecords) {
    const FieldDefinition fields[] = {
        {"NAME", 'C', 10, 0}, {"CODE", 'C', 4, 0}, {"NOTES", 'M', 0, 0}, {"WIDE", 'C', 250, 0}};
    auto pTable = DataFile::Create(io_Context, in_Base, fields);
    ASSERT_NE(pTable, nullptr) << io_Context.LastError();
    ASSERT_NE(IndexedTable::Create(*pTable, kTags, CdxCollation::kMachine), nullptr)
        << io_Context.LastError();
    for (std::uint32_t i = 0; i < in_lRecords; ++i) {
        ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
        ASSERT_EQ(pTable->Blank(), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "before" + std::to_string(i)),
                  EngineResult::kOk);
        ASSERT_EQ(pTable->Append(), EngineResult::kOk) << io_Context.LastError();
    }
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
}

std::string BatchName(std::uint32_t in_lNumber) {
    return "n" + std::to_string(in_lNumber);
}

std::string BatchCode(std::uint32_t in_lNumber) {
    std::string code = std::to_string(in_lNumber % 10000);
    return std::string(4 - code.size(), '0') + code;
}

std::string BatchNote(std::uint32_t in_lNumber) {
    std::string note = BatchName(in_lNumber) + ":";
    note.resize(kHeldNoteBytes, static_cast<char>('a' + in_lNumber % 26));
    return note;
}

// Appends the numbered record (its NAME, CODE and, for every kNoteEvery-th, its NOTES);
// false when a call fails.
bool AppendBatchRecord(DataFile& io_Table, std::uint32_t in_lNumber) {
    const std::string note = BatchNote(in_lNumber);
    return io_Table.AppendStart() == EngineResult::kOk && io_Table.Blank() == EngineResult::kOk &&
           io_Table.AssignText(*io_Table.Field("NAME"), BatchName(in_lNumber)) ==
               EngineResult::kOk &&
           io_Table.AssignText(*io_Table.Field("CODE"), BatchCode(in_lNumber)) ==
               EngineResult::kOk &&
           (in_lNumber % kNoteEvery != 0 ||
            io_Table.AssignMemo(*io_Table.Field("NOTES"), Bytes(note)) == EngineResult::kOk) &&
           io_Table.Append() == EngineResult::kOk;
}

// A private batch (a table being built) holds its records and memo values and lists them in
// the index at its end: afterwards every tag lists exactly the records (the changes made to
// them inside the batch, held or already written, included), on a table that was empty (every
// tag built at once) or not (the new records added). A seek inside the batch finds a record
// appended in it, and the appends after the seek are listed too. Other handles see the records
// and their memo values once the batch has ended.
TEST_F(IndexRepairTest, APrivateBatchListsItsRecordsAtItsEndAndFindsThemOnTheWay) {
    for (const bool bEmptyAtStart : {true, false}) {
        SCOPED_TRACE(bEmptyAtStart ? "a new table" : "a table with records");
        const std::uint32_t lBefore = bEmptyAtStart ? 0 : 3;
        CreateWideIndexedTable(m_Context, Base(), lBefore);
        auto pTable = DataFile::Open(m_Context, Base());
        auto pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
        ASSERT_EQ(pTable->BeginBatch(DataFile::BatchKind::kPrivate), EngineResult::kOk)
            << m_Context.LastError();
        EXPECT_EQ(Mark(), 1);
        const std::uint32_t lSeekAt = kPrivateAppends / 2;
        for (std::uint32_t i = 1; i <= kPrivateAppends; ++i) {
            ASSERT_TRUE(AppendBatchRecord(*pTable, i)) << i << ": " << m_Context.LastError();
            if (i == lSeekAt) {
                pIndex->Select("NAME");
                std::string key = BatchName(lSeekAt - 7);
                std::transform(key.begin(), key.end(), key.begin(), ::toupper);
                ASSERT_EQ(pIndex->Seek(key, true), IndexSeek::kExact) << m_Context.LastError();
                EXPECT_EQ(pTable->RecordNumber(), static_cast<std::int32_t>(lBefore + i - 7));
                pIndex->Select("");
            }
        }
        EXPECT_EQ(pTable->RecordCount(), static_cast<std::int32_t>(lBefore + kPrivateAppends));
        // Changes inside the batch: of a record written out already, of one still held, of
        // one listed by the seek's catching up, and a deletion the filtered tag leaves out.
        const std::vector<std::uint32_t> changed = {lBefore + 5, lBefore + lSeekAt - 100,
                                                    lBefore + kPrivateAppends - 3};
        for (const std::uint32_t lRecNo : changed) {
            ASSERT_EQ(pTable->Go(static_cast<std::int32_t>(lRecNo)), EngineResult::kOk);
            ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "changed"), EngineResult::kOk);
        }
        ASSERT_EQ(pTable->Go(static_cast<std::int32_t>(lBefore + 9)), EngineResult::kOk);
        ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
        ASSERT_EQ(pTable->EndBatch(), EngineResult::kOk) << m_Context.LastError();
        EXPECT_EQ(Mark(), 0);
        EXPECT_EQ(ExpectTagsMatchRecords(*pTable, *pIndex),
                  static_cast<std::int32_t>(lBefore + kPrivateAppends));
        // The changed records, found through the tag in record order.
        pIndex->Select("NAME");
        std::vector<std::uint32_t> found;
        for (IndexSeek seek = pIndex->Seek("CHANGED", true); seek == IndexSeek::kExact;
             seek = pIndex->Seek("CHANGED", false)) {
            found.push_back(static_cast<std::uint32_t>(pTable->RecordNumber()));
        }
        EXPECT_EQ(found, changed);

        Context readerContext;
        auto pReader = DataFile::Open(readerContext, Base());
        ASSERT_NE(pReader, nullptr) << readerContext.LastError();
        EXPECT_EQ(pReader->RecordCount(), static_cast<std::int32_t>(lBefore + kPrivateAppends));
        for (const std::uint32_t lRecNo : changed) {
            ASSERT_EQ(pReader->Go(static_cast<std::int32_t>(lRecNo)), EngineResult::kOk);
            EXPECT_EQ(Text(pReader->FieldBytes(*pReader->Field("NAME"))), "changed   ") << lRecNo;
        }
        for (std::uint32_t i = kNoteEvery; i <= kPrivateAppends; i += kNoteEvery) {
            ASSERT_EQ(pReader->Go(static_cast<std::int32_t>(lBefore + i)), EngineResult::kOk);
            std::vector<std::uint8_t> note;
            ASSERT_EQ(pReader->ReadMemo(*pReader->Field("NOTES"), note), EngineResult::kOk)
                << readerContext.LastError();
            ASSERT_EQ(Text(note), BatchNote(i)) << i;
        }
        pReader.reset();
        pIndex.reset();
        ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    }
}

// Runs of records read in one piece are the records read one at a time: runs within the
// records a private batch has written out, within those it still holds, across the two, and
// up to the last record.
TEST_F(IndexRepairTest, ARunOfRecordsReadsAsItsRecordsOneAtATime) {
    CreateWideIndexedTable(m_Context, Base(), 3);
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    ASSERT_EQ(pTable->BeginBatch(DataFile::BatchKind::kPrivate), EngineResult::kOk);
    for (std::uint32_t i = 1; i <= kPrivateAppends; ++i) {
        ASSERT_TRUE(AppendBatchRecord(*pTable, i)) << i << ": " << m_Context.LastError();
    }
    const auto lCount = static_cast<std::uint32_t>(pTable->RecordCount());
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> record;
    for (std::uint32_t lRecNo = 1; lRecNo <= lCount; ++lRecNo) {
        ASSERT_TRUE(pTable->ReadStoredRecord(lRecNo, record));
        all.insert(all.end(), record.begin(), record.end());
    }
    const std::size_t lLength = record.size();
    std::vector<std::uint8_t> run;
    for (const std::uint32_t lFirst : {1u, 2u, 512u, 2000u, lCount / 2, lCount - 600, lCount}) {
        for (const std::uint32_t lWanted : {1u, 3u, 512u, 1500u, lCount}) {
            const std::uint32_t lRun = std::min(lWanted, lCount - lFirst + 1);
            ASSERT_TRUE(pTable->ReadStoredRecordRun(lFirst, lRun, run));
            const auto from = all.begin() + static_cast<std::ptrdiff_t>((lFirst - 1) * lLength);
            EXPECT_TRUE(std::equal(run.begin(), run.end(), from,
                                   from + static_cast<std::ptrdiff_t>(lRun * lLength)) &&
                        run.size() == lRun * lLength)
                << "from " << lFirst << ", " << lRun << " records";
        }
    }
    ASSERT_EQ(pTable->EndBatch(), EngineResult::kOk) << m_Context.LastError();
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
}

// A process killed inside a private batch leaves a table that is not taken as it stood: the
// index stays marked, and the next open rebuilds it from the records that reached the file,
// every one of them whole (its memo value included), none of those still held counted.
TEST_F(IndexRepairTest, APrivateBatchKilledHalfWayLeavesTheIndexToBeRebuilt) {
    CreateWideIndexedTable(m_Context, Base(), 3);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        Context context;
        auto pTable = DataFile::Open(context, Base());
        auto pIndex = pTable != nullptr ? IndexedTable::OpenProduction(*pTable) : nullptr;
        if (pIndex == nullptr ||
            pTable->BeginBatch(DataFile::BatchKind::kPrivate) != EngineResult::kOk) {
            ::_exit(2);
        }
        for (std::uint32_t i = 1; i <= kPrivateAppends; ++i) {
            if (!AppendBatchRecord(*pTable, i)) {
                ::_exit(3);
            }
        }
        // Past the first writes of held records and values; killed here, in the batch.
        const char ready = 'r';
        if (::write(pipeEnds[1], &ready, 1) != 1) {
            ::_exit(4);
        }
        ::pause();
        ::_exit(5);
    }
    ::close(pipeEnds[1]);
    char ready = 0;
    ASSERT_EQ(::read(pipeEnds[0], &ready, 1), 1);
    ::close(pipeEnds[0]);
    ::kill(child, SIGKILL);
    int lStatus = 0;
    ASSERT_EQ(::waitpid(child, &lStatus, 0), child);
    ASSERT_TRUE(WIFSIGNALED(lStatus)) << "child ended with " << WEXITSTATUS(lStatus);
    EXPECT_EQ(Mark(), 1);

    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    EXPECT_EQ(Mark(), 0);
    const std::int32_t lCount = ExpectTagsMatchRecords(*pTable, *pIndex);
    EXPECT_GT(lCount, 3);
    EXPECT_LT(lCount, static_cast<std::int32_t>(3 + kPrivateAppends));
    for (std::int32_t lRecNo = 4; lRecNo <= lCount; ++lRecNo) {
        const auto i = static_cast<std::uint32_t>(lRecNo - 3);
        ASSERT_EQ(pTable->Go(lRecNo), EngineResult::kOk);
        ASSERT_EQ(NameOf(*pTable), BatchName(i).append(10 - BatchName(i).size(), ' '));
        if (i % kNoteEvery == 0) {
            std::vector<std::uint8_t> note;
            ASSERT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), note), EngineResult::kOk)
                << m_Context.LastError();
            ASSERT_EQ(Text(note), BatchNote(i)) << i;
        }
    }
}

}  // namespace
}  // namespace plat::xbase
