#include "platform/xbase/IndexedTable.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "platform/xbase/CdxFile.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::Bytes;
using testing::Text;
using testing::XbaseTest;

// The notes of record id in its first form and once rewritten: lengths that cross memo blocks,
// so that a value read at the wrong place or from stale bytes does not pass for the right one.
std::string OriginalNotes(std::uint32_t in_lId) {
    return "o" + std::string(20 + in_lId * 37 % 700, static_cast<char>('a' + in_lId % 26));
}
std::string RewrittenNotes(std::uint32_t in_lId) {
    return "r" + std::string(800 + in_lId % 300, static_cast<char>('A' + in_lId % 26));
}
// The CODE of record id: four digits.
std::string CodeOf(std::uint32_t in_lId) {
    std::string sCode = std::to_string(in_lId);
    return std::string(4 - sCode.size(), '0') + sCode;
}
// Gives the record in hand a name and notes; false when the engine refuses either.
bool AssignNameAndNotes(DataFile& io_Table, const std::string& in_Name,
                        const std::string& in_Notes) {
    return io_Table.AssignText(*io_Table.Field("NAME"), in_Name) == EngineResult::kOk &&
           io_Table.AssignMemo(*io_Table.Field("NOTES"), Bytes(in_Notes)) == EngineResult::kOk;
}
// Appends record id (its code, name "n<id>" and first notes); false when any step fails.
bool AppendNumbered(DataFile& io_Table, std::uint32_t in_lId) {
    return io_Table.AppendStart() == EngineResult::kOk && io_Table.Blank() == EngineResult::kOk &&
           io_Table.AssignText(*io_Table.Field("CODE"), CodeOf(in_lId)) == EngineResult::kOk &&
           AssignNameAndNotes(io_Table, "n" + std::to_string(in_lId), OriginalNotes(in_lId)) &&
           io_Table.Append() == EngineResult::kOk;
}

class IndexedTableTest : public XbaseTest {
protected:
    // The sample table with record 1 (code 0001, name "n1", its first notes) and both tags,
    // closed again: where the two-process tests start.
    void CreateIndexedSampleOfOneRecord() {
        auto pTable = CreateSample();
        std::string sNotes = OriginalNotes(1);
        AppendRecord(*pTable, "n1", CodeOf(1), &sNotes);
        ASSERT_NE(IndexSample(*pTable), nullptr);
    }

    std::shared_ptr<IndexedTable> IndexSample(DataFile& io_Table) {
        auto pIndex = IndexedTable::Create(io_Table,
                                           {{"NAME", "UPPER(NAME)", "", false, false},
                                            {"CODE", "CODE", ".NOT. DELETED()", true, false}},
                                           CdxCollation::kMachine);
        EXPECT_NE(pIndex, nullptr) << m_Context.LastError();
        return pIndex;
    }

    // Names in the selected order, walked with the table's own Top and Skip.
    std::vector<std::string> Walk(DataFile& io_Table) {
        std::vector<std::string> names;
        for (EngineResult r = io_Table.Top(); r == EngineResult::kOk; r = io_Table.Skip(1)) {
            names.push_back(NameOf(io_Table));
        }
        return names;
    }
};

TEST_F(IndexedTableTest, EveryChangeOfARecordUpdatesEveryTag) {
    auto pTable = CreateSample();
    AppendRecord(*pTable, "delta", "0004");
    auto pIndex = IndexSample(*pTable);  // indexes the record already there
    AppendRecord(*pTable, "Alpha", "0001");
    AppendRecord(*pTable, "charlie", "0003");
    AppendRecord(*pTable, "bravo", "0001");  // same code: left out of the unique tag
    pIndex->Select("name");
    EXPECT_EQ(Walk(*pTable),
              (std::vector<std::string>{"Alpha     ", "bravo     ", "charlie   ", "delta     "}));
    pIndex->Select("CODE");
    EXPECT_EQ(Walk(*pTable).size(), 3u);

    // A write-back of a changed record, and a deletion mark.
    ASSERT_EQ(pTable->Go(3), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "aaron"), EngineResult::kOk);
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);  // leaving the record writes it back
    ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    EXPECT_EQ(Walk(*pTable), (std::vector<std::string>{"Alpha     ", "aaron     "}));
    pIndex->Select("NAME");
    EXPECT_EQ(Walk(*pTable),
              (std::vector<std::string>{"aaron     ", "Alpha     ", "bravo     ", "delta     "}));
    pIndex->Select("");
    EXPECT_EQ(Walk(*pTable).front(), "delta     ");  // record order
}

TEST_F(IndexedTableTest, SeeksAndPositionsGoThroughTheSelectedTag) {
    auto pTable = CreateSample();
    auto pIndex = IndexSample(*pTable);
    for (const char* name : {"MARY", "JOHN", "MARK", "JOHN", "ZOE"}) {
        AppendRecord(*pTable, name, name);
    }
    pIndex->Select("NAME");
    EXPECT_EQ(pIndex->Seek("JOHN", true), IndexSeek::kExact);
    EXPECT_EQ(pTable->RecordNumber(), 2);
    EXPECT_EQ(pIndex->Seek("JOHN", false), IndexSeek::kExact);
    EXPECT_EQ(pTable->RecordNumber(), 4);
    EXPECT_EQ(pIndex->Seek("JOHN", false), IndexSeek::kAfter);
    EXPECT_EQ(pTable->RecordNumber(), 3);  // MARK
    EXPECT_EQ(pIndex->Seek("MAR", true), IndexSeek::kExact);
    EXPECT_EQ(pTable->RecordNumber(), 3);
    EXPECT_EQ(pIndex->Seek("ZZ", true), IndexSeek::kEnd);
    EXPECT_TRUE(pTable->IsEof());
    EXPECT_EQ(pTable->RecordNumber(), -1);
    EXPECT_EQ(pIndex->SetPosition(0.5), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 3);
    EXPECT_DOUBLE_EQ(pIndex->Position(), 0.5);
    EXPECT_EQ(pTable->Skip(1), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 1);  // MARY
    pIndex->Select("");
    EXPECT_EQ(pIndex->Seek("JOHN", true), IndexSeek::kFailed);
}

// One process appends records and rewrites earlier ones (new name, longer notes) while this
// one seeks records by code and reads each whole, notes included: every record found is one
// the writer committed, its name and notes of the same form, and every record the writer
// acknowledged is found.
TEST_F(IndexedTableTest, SeeksInOneProcessReadOnlyCommittedRowsWhileAnotherWrites) {
    constexpr std::uint32_t kRecords = 1500;
    CreateIndexedSampleOfOneRecord();
    if (HasFatalFailure()) {
        return;
    }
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
        for (std::uint32_t lId = 2; lId <= kRecords; ++lId) {
            if (!AppendNumbered(*pTable, lId)) {
                ::_exit(3);
            }
            if (lId % 5 == 0) {
                std::uint32_t lOld = lId / 2;  // record number lOld holds id lOld
                if (pTable->Go(static_cast<std::int32_t>(lOld)) != EngineResult::kOk ||
                    !AssignNameAndNotes(*pTable, "r" + std::to_string(lOld),
                                        RewrittenNotes(lOld)) ||
                    pTable->Flush() != EngineResult::kOk) {
                    ::_exit(4);
                }
            }
            if (::write(pipeEnds[1], &lId, sizeof lId) != sizeof lId) {
                ::_exit(5);
            }
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    pIndex->Select("CODE");
    std::mt19937 random(7);
    std::uint32_t lAcknowledged = 1;
    std::uint32_t lReads = 0;
    std::vector<std::uint8_t> notes;
    // Reads the record of id in_lId: false (with a failure) unless it is whole and committed.
    // The engine's readers take no lock against writers; a seek that meets the tag in the
    // middle of a change reads it again once the change is over, so the first seek of an
    // acknowledged id finds it, and the record it stands on is the one sought, as committed.
    auto readCommitted = [&](std::uint32_t in_lId) {
        IndexSeek found = pIndex->Seek(CodeOf(in_lId), true);
        EXPECT_EQ(found, IndexSeek::kExact) << "id " << in_lId << ": " << m_Context.LastError();
        EXPECT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), notes), EngineResult::kOk)
            << m_Context.LastError();
        std::string sName = NameOf(*pTable);
        std::string sId = std::to_string(in_lId);
        std::string sOriginal = "n" + sId, sRewritten = "r" + sId;
        sOriginal.resize(10, ' ');
        sRewritten.resize(10, ' ');
        bool bCommitted = Text(pTable->FieldBytes(*pTable->Field("CODE"))) == CodeOf(in_lId) &&
                          ((sName == sOriginal && Text(notes) == OriginalNotes(in_lId)) ||
                           (sName == sRewritten && Text(notes) == RewrittenNotes(in_lId)));
        EXPECT_TRUE(bCommitted) << "id " << in_lId << ": name '" << sName << "', notes of "
                                << notes.size() << " bytes";
        ++lReads;
        return bCommitted && !HasFailure();
    };
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    bool bWriting = true;
    while (bWriting) {
        std::uint32_t lId = 0;
        ssize_t lGot = 0;
        while ((lGot = ::read(pipeEnds[0], &lId, sizeof lId)) == sizeof lId) {
            lAcknowledged = lId;
        }
        bWriting = lGot != 0;  // 0: the writer has ended
        for (int i = 0; i < 20; ++i) {
            std::uint32_t lSought =
                std::uniform_int_distribution<std::uint32_t>(1, lAcknowledged)(random);
            if (!readCommitted(lSought)) {
                ::kill(child, SIGKILL);
                bWriting = false;
                break;
            }
        }
    }
    ::close(pipeEnds[0]);
    int lStatus = 0;
    ASSERT_EQ(::waitpid(child, &lStatus, 0), child);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0) << lStatus;
    EXPECT_EQ(lAcknowledged, kRecords);
    EXPECT_GT(lReads, 1000u);
    // The writer is gone: every id is found.
    for (std::uint32_t lId = 1; lId <= kRecords && !HasFailure(); ++lId) {
        readCommitted(lId);
    }
}

// One process appends records while another rewrites records already there (new names,
// longer notes), both through the index, and this one keeps reading the newest records: the last
// one the record count covers, and the last ones of the CODE tag. Whatever it reaches is a record
// whole as one of the writers committed it: neither a counted record whose bytes are not all
// written, nor a tag entry of a record that is not, nor notes read from half-placed blocks.
// Afterwards every tag lists every record once, under its key: the writers changing the tags'
// pages at the same time lose none of each other's entries.
TEST_F(IndexedTableTest, ReadersReachOnlyWholeRecordsWhileTwoProcessesAppendAndRewrite) {
    constexpr std::uint32_t kRecords = 1200;
    CreateIndexedSampleOfOneRecord();
    if (HasFatalFailure()) {
        return;
    }
    // The rewriter runs until the appender is done (a flag shared with the children).
    void* pShared = ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE,
                           MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pShared, MAP_FAILED);
    auto* pAppended = new (pShared) std::atomic<bool>(false);
    auto writer = [&](bool in_bAppender) {
        Context context;
        auto pTable = DataFile::Open(context, Base());
        if (pTable == nullptr || IndexedTable::OpenProduction(*pTable) == nullptr) {
            ::_exit(2);
        }
        if (in_bAppender) {
            for (std::uint32_t lId = 2; lId <= kRecords; ++lId) {
                if (!AppendNumbered(*pTable, lId)) {
                    ::_exit(3);
                }
            }
            pAppended->store(true);
            ::_exit(0);
        }
        std::mt19937 random(3);
        while (!pAppended->load()) {
            std::int32_t lCount = pTable->RecordCount();
            if (lCount < 1) {
                ::_exit(4);
            }
            // Record number n holds id n. Its first rewrite gives it new notes; later ones
            // change only its name (between "r" and "s"), a change of the record alone.
            auto lRecNo = std::uniform_int_distribution<std::int32_t>(1, lCount)(random);
            if (pTable->Go(lRecNo) != EngineResult::kOk) {
                ::_exit(4);
            }
            std::string sId = std::to_string(lRecNo);
            bool bDone =
                NameOf(*pTable)[0] == 'n'
                    ? AssignNameAndNotes(*pTable, "r" + sId,
                                         RewrittenNotes(static_cast<std::uint32_t>(lRecNo)))
                    : pTable->AssignText(*pTable->Field("NAME"),
                                         (NameOf(*pTable)[0] == 'r' ? "s" : "r") + sId) ==
                          EngineResult::kOk;
            if (!bDone || pTable->Flush() != EngineResult::kOk) {
                ::_exit(4);
            }
        }
        ::_exit(0);
    };
    std::vector<pid_t> writers;
    for (bool bAppender : {true, false}) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writer(bAppender);
        }
        writers.push_back(child);
    }

    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    pIndex->Select("CODE");
    std::vector<std::uint8_t> notes;
    std::uint32_t lReads = 0;
    // The record the table stands on, as one of the writers committed it.
    auto expectWhole = [&](const char* in_pReachedBy) {
        std::string sCode = Text(pTable->FieldBytes(*pTable->Field("CODE")));
        std::uint32_t lId = static_cast<std::uint32_t>(std::atoi(sCode.c_str()));
        bool bRead = pTable->ReadMemo(*pTable->Field("NOTES"), notes) == EngineResult::kOk;
        std::string sName = NameOf(*pTable);
        auto named = [&](char in_Form) {
            std::string sExpected = in_Form + std::to_string(lId);
            sExpected.resize(10, ' ');
            return sName == sExpected;
        };
        bool bWhole = bRead && lId >= 1 && lId <= kRecords && sCode == CodeOf(lId) &&
                      static_cast<std::int32_t>(lId) == pTable->RecordNumber() &&
                      ((named('n') && Text(notes) == OriginalNotes(lId)) ||
                       ((named('r') || named('s')) && Text(notes) == RewrittenNotes(lId)));
        EXPECT_TRUE(bWhole) << in_pReachedBy << ": record " << pTable->RecordNumber() << " code '"
                            << sCode << "' name '" << sName << "', notes of " << notes.size()
                            << " bytes; " << m_Context.LastError();
        ++lReads;
        return bWhole;
    };
    auto running = [&] {
        for (pid_t& child : writers) {
            int lStatus = 0;
            if (child > 0 && ::waitpid(child, &lStatus, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0) << lStatus;
                child = -1;
            }
        }
        return std::any_of(writers.begin(), writers.end(), [](pid_t p) { return p > 0; });
    };
    while (running() && !HasFailure()) {
        std::int32_t lCount = pTable->RecordCount();
        ASSERT_GE(lCount, 1) << m_Context.LastError();
        ASSERT_EQ(pTable->Go(lCount), EngineResult::kOk) << m_Context.LastError();
        expectWhole("the last record counted");
        ASSERT_EQ(pTable->Bottom(), EngineResult::kOk) << m_Context.LastError();
        for (int i = 0; i < 4 && expectWhole("the end of the CODE tag"); ++i) {
            EngineResult stepped = pTable->Skip(-1);
            ASSERT_NE(stepped, EngineResult::kFailed) << m_Context.LastError();
            if (stepped != EngineResult::kOk) {
                break;  // before the first record
            }
        }
    }
    for (pid_t child : writers) {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    ::munmap(pShared, sizeof(std::atomic<bool>));
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(lReads, 200u);

    // Every tag lists every record once, under the record's key as it stands.
    ASSERT_EQ(pTable->RecordCount(), static_cast<std::int32_t>(kRecords));
    CdxIndex& index = pIndex->Index();
    for (std::size_t lTag = 0; lTag < index.TagCount(); ++lTag) {
        SCOPED_TRACE(index.Tag(lTag).m_Name);
        std::vector<CdxEntry> expected;
        for (std::int32_t lRecNo = 1; lRecNo <= static_cast<std::int32_t>(kRecords); ++lRecNo) {
            ASSERT_EQ(pTable->Go(lRecNo), EngineResult::kOk);
            expected.push_back(
                {index.KeyOf(lTag, pTable->RecordBytes()), static_cast<std::uint32_t>(lRecNo)});
        }
        std::sort(expected.begin(), expected.end());
        Result<std::vector<CdxEntry>> listed = index.Entries(lTag);
        ASSERT_TRUE(listed) << listed.Message();
        EXPECT_TRUE(*listed == expected)
            << listed->size() << " entries for " << expected.size() << " records";
    }
}

TEST_F(IndexedTableTest, PackRebuildsAndTheIndexOpensWithItsTable) {
    {
        auto pTable = CreateSample();
        auto pIndex = IndexSample(*pTable);
        for (const char* name : {"c", "a", "b", "d"}) {
            AppendRecord(*pTable, name, name);
        }
        ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
        ASSERT_EQ(pTable->Delete(), EngineResult::kOk);
        ASSERT_EQ(pTable->Pack(), EngineResult::kOk) << m_Context.LastError();
        EXPECT_EQ(pTable->RecordNumber(), -1);
        std::vector<CdxEntry> entries = pIndex->Index().Entries(0).Value();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].m_lRecord, 2u);  // b, renumbered from 3
        ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    }
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr);
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    std::vector<IndexTagInfo> tags = pIndex->Tags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[1].m_Name, "CODE");
    EXPECT_EQ(tags[1].m_Expression, "CODE");
    EXPECT_EQ(tags[1].m_Filter, ".NOT. DELETED()");
    EXPECT_EQ(tags[1].m_sUnique, IndexTagInfo::kUniqueCode);
    EXPECT_EQ(tags[0].m_sUnique, 0);
    AppendRecord(*pTable, "e", "e");
    EXPECT_EQ(pIndex->Index().Entries(0).Value().size(), 4u);

    m_Context.GetSettings().m_bAutoOpenIndex = false;
    auto pOther = DataFile::Open(m_Context, Base());
    EXPECT_EQ(IndexedTable::OpenProduction(*pOther), nullptr);
}

TEST_F(IndexedTableTest, ACorruptIndexIsAFailureInTheContext) {
    auto pTable = CreateSample();
    IndexSample(*pTable);
    pTable->AttachIndex(nullptr);
    quillora::testing::WriteFileBytes(TempPath("table.cdx"), std::string(1500, 'x'));
    EXPECT_EQ(IndexedTable::OpenProduction(*pTable), nullptr);
    EXPECT_NE(m_Context.LastError().find("table.cdx"), std::string::npos) << m_Context.LastError();
}

// A table whose header names a production index that is gone fails its open as damaged,
// naming both files; without the flag, or with automatic opening off, it opens without one.
TEST_F(IndexedTableTest, ATableThatNamesAMissingIndexIsDamaged) {
    {
        auto pTable = CreateSample();
        IndexSample(*pTable);
        ASSERT_EQ(pTable->SetProductionIndexFlag(true), EngineResult::kOk);
        ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    }
    std::filesystem::remove(TempPath("table.cdx"));
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr);
    m_Context.ClearError();
    EXPECT_EQ(IndexedTable::OpenProduction(*pTable), nullptr);
    const Status failure = m_Context.LastFailure();
    EXPECT_EQ(failure.Code(), ErrorCode::Corrupt) << failure.Message();
    EXPECT_NE(failure.Message().find("table.cdx"), std::string::npos) << failure.Message();
    EXPECT_NE(failure.Message().find("table.dbf"), std::string::npos) << failure.Message();

    m_Context.ClearError();
    m_Context.GetSettings().m_bAutoOpenIndex = false;
    EXPECT_EQ(IndexedTable::OpenProduction(*pTable), nullptr);
    EXPECT_EQ(m_Context.ErrorCode(), 0) << m_Context.LastError();
    m_Context.GetSettings().m_bAutoOpenIndex = true;
    ASSERT_EQ(pTable->SetProductionIndexFlag(false), EngineResult::kOk);
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(IndexedTable::OpenProduction(*pTable), nullptr);
    EXPECT_EQ(m_Context.ErrorCode(), 0) << m_Context.LastError();
}

TEST_F(IndexedTableTest, AnAppendThatFailsOnAFullDiskLeavesNoRecordBehind) {
    auto pTable = CreateSample();
    // Several tags, so that the index grows faster than the data file.
    auto pIndex = IndexedTable::Create(*pTable,
                                       {{"NAME", "UPPER(NAME)", "", false, false},
                                        {"CODE", "CODE+NAME", "", false, false},
                                        {"BOTH", "NAME+CODE", "", false, false},
                                        {"BACK", "NAME", "", false, true}},
                                       CdxCollation::kMachine);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    int lAppended = 0;
    auto appendNext = [&] {
        EXPECT_EQ(pTable->AppendStart(), EngineResult::kOk);
        EXPECT_EQ(pTable->Blank(), EngineResult::kOk);
        pTable->AssignText(*pTable->Field("NAME"), "n" + std::to_string(1000 + lAppended));
        pTable->AssignText(*pTable->Field("CODE"), std::to_string(lAppended % 7));
        return pTable->Append();
    };
    for (; lAppended < 100; ++lAppended) {
        ASSERT_EQ(appendNext(), EngineResult::kOk);
    }
    // No file may grow past the index's present size (as on a full disk): the data file has
    // room for many records, the index none for its next page.
    std::uintmax_t lLimit = std::filesystem::file_size(TempPath("table.cdx"));
    ASSERT_LT(std::filesystem::file_size(TempPath("table.dbf")) + 150 * 25, lLimit);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = lLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    EngineResult failed = EngineResult::kOk;
    for (; lAppended < 250 && failed == EngineResult::kOk; ++lAppended) {
        failed = appendNext();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(failed, EngineResult::kFailed) << "the index never needed to grow";
    --lAppended;  // the last one failed
    EXPECT_EQ(pTable->RecordCount(), lAppended);
    pIndex.reset();
    pTable.reset();
    // After reopening: the records that were appended, each once; a retry then appends one.
    pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    EXPECT_EQ(pTable->RecordCount(), lAppended);
    pIndex->Select("NAME");
    EXPECT_EQ(Walk(*pTable).size(), static_cast<std::size_t>(lAppended));
    AppendRecord(*pTable, "n" + std::to_string(1000 + lAppended), "c");
    std::vector<std::string> names = Walk(*pTable);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(lAppended + 1));
    EXPECT_EQ(names.back(), "n" + std::to_string(1000 + lAppended) + "     ");
}

// A disk that runs full at any byte of an append (the file layer's test hook, stepped over
// every write the append makes): the append answers DiskFull whichever write met the full disk
// (a memo block, the record, a page of the index), the table keeps its records, and the index
// lists what they give, names nothing under the key that failed, and is left clean (no repair
// pending, no piece of a page past its last one). The two tags have keys of one length, so
// they split their root on the same append: a budget that lets the first one split and stops
// the second shows the first one's entry taken back out.
TEST_F(IndexedTableTest, AnAppendCutByAFullDiskAnswersDiskFullAndLeavesTheIndexClean) {
    auto makeTable = [&](const std::string& in_Name) {
        auto pTable = CreateSample(in_Name);
        auto pIndex = IndexedTable::Create(
            *pTable,
            {{"UPPER", "UPPER(NAME)", "", false, false}, {"PLAIN", "NAME", "", false, false}},
            CdxCollation::kMachine);
        EXPECT_NE(pIndex, nullptr) << m_Context.LastError();
        return std::make_pair(std::move(pTable), pIndex);
    };
    auto appendProbe = [&](DataFile& io_Table) {
        EXPECT_EQ(io_Table.AppendStart(), EngineResult::kOk);
        EXPECT_EQ(io_Table.Blank(), EngineResult::kOk);
        EXPECT_TRUE(AssignNameAndNotes(io_Table, "n0000", std::string(300, 'q')));
        return io_Table.Append();
    };
    const char* const pExtensions[] = {".dbf", ".fpt", ".cdx"};
    auto copyTable = [&](const std::string& in_From, const std::string& in_To) {
        for (const char* pExtension : pExtensions) {
            quillora::testing::WriteFileBytes(
                TempPath(in_To + pExtension),
                quillora::testing::ReadFileBytes(TempPath(in_From + pExtension)));
        }
    };
    // The number of records after which the probe's append splits the root of both tags.
    auto [pTable, pIndex] = makeTable("table");
    std::int32_t lRecords = 0;
    std::uintmax_t lIndexSize = 0;
    for (bool bBothSplit = false; !bBothSplit;) {
        ASSERT_LT(++lRecords, 1000) << "the tags never split";
        AppendRecord(*pTable, "n" + std::to_string(1000 + lRecords), CodeOf(lRecords));
        ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
        copyTable("table", "probe");
        lIndexSize = std::filesystem::file_size(TempPath("probe.cdx"));
        auto pProbe = DataFile::Open(m_Context, Base("probe"));
        ASSERT_NE(pProbe, nullptr) << m_Context.LastError();
        auto pProbeIndex = IndexedTable::OpenProduction(*pProbe);
        ASSERT_NE(pProbeIndex, nullptr) << m_Context.LastError();
        ASSERT_EQ(appendProbe(*pProbe), EngineResult::kOk) << m_Context.LastError();
        pProbeIndex.reset();
        pProbe.reset();
        bBothSplit =
            std::filesystem::file_size(TempPath("probe.cdx")) >= lIndexSize + 4 * kCdxPageSize;
    }
    pIndex.reset();
    pTable.reset();
    copyTable("table", "before");

    std::map<std::string, int> failedAt;  // the file whose write met the full disk: budgets
    bool bFirstTagSplit = false;
    EngineResult appended = EngineResult::kFailed;
    for (std::int64_t lBudget = 0; appended != EngineResult::kOk; lBudget += 13) {
        ASSERT_LT(lBudget, 20000) << "the append never succeeded";
        SCOPED_TRACE("budget " + std::to_string(lBudget));
        copyTable("before", "table");
        auto pCut = DataFile::Open(m_Context, Base());
        ASSERT_NE(pCut, nullptr) << m_Context.LastError();
        auto pCutIndex = IndexedTable::OpenProduction(*pCut);
        ASSERT_NE(pCutIndex, nullptr) << m_Context.LastError();
        m_Context.ClearError();
        plat::fs::File::FailWritesAfterForTesting(lBudget);
        appended = appendProbe(*pCut);
        plat::fs::File::FailWritesAfterForTesting(-1);
        if (appended == EngineResult::kOk) {
            continue;
        }
        const Status cause = m_Context.LastFailure();
        EXPECT_EQ(cause.Code(), ErrorCode::DiskFull) << cause.Message();
        for (const char* pExtension : {".cdx", ".fpt", ".dbf"}) {
            if (cause.Message().find(pExtension) != std::string::npos) {
                ++failedAt[pExtension];
                break;
            }
        }
        EXPECT_EQ(pCut->RecordCount(), lRecords);
        EXPECT_TRUE(pCutIndex->CheckAgainstRecords().IsOk())
            << pCutIndex->CheckAgainstRecords().Message();
        for (const auto& [tag, key] : {std::pair{"UPPER", "N0000"}, std::pair{"PLAIN", "n0000"}}) {
            pCutIndex->Select(tag);
            EXPECT_NE(pCutIndex->Seek(key, true), IndexSeek::kExact) << tag;
        }
        pCutIndex.reset();
        pCut.reset();
        const std::string index = quillora::testing::ReadFileBytes(TempPath("table.cdx"));
        EXPECT_EQ(index[kCdxUpdateMarkOffset], 0) << "a repair is left pending";
        EXPECT_EQ(index.size() % kCdxPageSize, 0u);
        bFirstTagSplit = bFirstTagSplit || index.size() >= lIndexSize + 2 * kCdxPageSize;
    }
    EXPECT_GT(failedAt[".fpt"], 0);
    EXPECT_GT(failedAt[".dbf"], 0);
    EXPECT_GT(failedAt[".cdx"], 0);
    EXPECT_TRUE(bFirstTagSplit) << "no budget stopped the second tag after the first one split";
    // The append that succeeded lists the record under both tags.
    auto pTableAfter = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTableAfter, nullptr);
    auto pIndexAfter = IndexedTable::OpenProduction(*pTableAfter);
    ASSERT_NE(pIndexAfter, nullptr);
    EXPECT_TRUE(pIndexAfter->CheckAgainstRecords().IsOk());
    pIndexAfter->Select("PLAIN");
    EXPECT_EQ(pIndexAfter->Seek("n0000", true), IndexSeek::kExact);
}

// A step in tag order leaves the record's read to its first use. A record that the file no
// longer holds by then (another process's pack cut the file) is a failure at that read: no
// bytes of the record stood on before pass for it, the handle stands on no record, and a memo
// read or a change answers the failure.
TEST_F(IndexedTableTest, ARecordCutFromTheFileAfterAStepIsAFailedReadNotTheRecordBefore) {
    auto pTable = CreateSample();
    auto pIndex = IndexSample(*pTable);
    const std::string notes = "notes of bravo";
    AppendRecord(*pTable, "alpha", "0001");
    AppendRecord(*pTable, "bravo", "0002", &notes);
    AppendRecord(*pTable, "charlie", "0003");
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    pIndex->Select("NAME");
    ASSERT_EQ(pTable->Top(), EngineResult::kOk);
    ASSERT_EQ(NameOf(*pTable), "alpha     ");
    ASSERT_EQ(pTable->Skip(1), EngineResult::kOk);
    EXPECT_EQ(pTable->RecordNumber(), 2);

    // Records 2 and 3 and the end mark go.
    const std::filesystem::path data = pTable->DataPath();
    std::uintmax_t lSize = std::filesystem::file_size(data);
    std::filesystem::resize_file(data, lSize - 2 * pTable->Layout().m_lRecordLength - 1);

    // The memo read is the record's first use: it answers the failure.
    m_Context.ClearError();
    std::vector<std::uint8_t> value;
    EXPECT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), value), EngineResult::kFailed);
    EXPECT_NE(m_Context.LastError().find("record 2"), std::string::npos) << m_Context.LastError();
    EXPECT_EQ(pTable->RecordNumber(), -1);
    EXPECT_EQ(NameOf(*pTable), std::string(10, ' '));
    EXPECT_FALSE(pTable->IsDeleted());
    EXPECT_EQ(pTable->AssignText(*pTable->Field("NAME"), "zulu"), EngineResult::kFailed);

    // Read at once, by number: a failure too, not the zeros a mapping shows past the file's end.
    m_Context.ClearError();
    EXPECT_EQ(pTable->Go(3), EngineResult::kFailed);
    EXPECT_NE(m_Context.LastError().find("record 3"), std::string::npos) << m_Context.LastError();
}

// Asked for first after a step, a record's deletion mark is read alone: the mark as the file
// holds it then (another handle's deletion after the step counts), the fields still at their
// own first use (another handle's change after the mark was read shows). A mark the file no
// longer holds is a failed read like any first use of a record cut from the file.
TEST_F(IndexedTableTest, AMarkAskedForAfterAStepIsReadAloneAndTheFieldsAtTheirFirstUse) {
    auto pTable = CreateSample();
    auto pIndex = IndexSample(*pTable);
    AppendRecord(*pTable, "alpha", "0001");
    AppendRecord(*pTable, "bravo", "0002");
    AppendRecord(*pTable, "charlie", "0003");
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    Context otherContext;
    auto pOther = DataFile::Open(otherContext, Base());
    ASSERT_NE(pOther, nullptr) << otherContext.LastError();
    ASSERT_NE(IndexedTable::OpenProduction(*pOther), nullptr) << otherContext.LastError();
    auto change = [&](bool in_bDelete, const std::string& in_Code) {
        ASSERT_EQ(pOther->Go(2), EngineResult::kOk);
        ASSERT_EQ(in_bDelete ? pOther->Delete() : pOther->Recall(), EngineResult::kOk);
        ASSERT_EQ(pOther->AssignText(*pOther->Field("CODE"), in_Code), EngineResult::kOk);
        ASSERT_EQ(pOther->Flush(), EngineResult::kOk) << otherContext.LastError();
    };

    pIndex->Select("NAME");
    ASSERT_EQ(pTable->Top(), EngineResult::kOk);
    ASSERT_EQ(pTable->Skip(1), EngineResult::kOk);
    ASSERT_EQ(pTable->RecordNumber(), 2);
    change(true, "0022");
    EXPECT_TRUE(pTable->IsDeleted());
    change(false, "0222");
    EXPECT_EQ(Text(pTable->FieldBytes(*pTable->Field("CODE"))), "0222");
    EXPECT_FALSE(pTable->IsDeleted());
    EXPECT_EQ(NameOf(*pTable), "bravo     ");

    // Record 3 and the end mark go after the step reached the record.
    ASSERT_EQ(pTable->Skip(1), EngineResult::kOk);
    ASSERT_EQ(pTable->RecordNumber(), 3);
    const std::filesystem::path data = pTable->DataPath();
    std::filesystem::resize_file(
        data, std::filesystem::file_size(data) - pTable->Layout().m_lRecordLength - 1);
    m_Context.ClearError();
    EXPECT_FALSE(pTable->IsDeleted());
    EXPECT_EQ(pTable->RecordNumber(), -1);
    EXPECT_NE(m_Context.LastError().find("record 3"), std::string::npos) << m_Context.LastError();
    EXPECT_EQ(NameOf(*pTable), std::string(10, ' '));
}

// A walk that asks for each record's mark as it goes (and so reads the marks of records
// ahead early) answers the marks as they are when it reaches each record: records another
// handle marks or unmarks ahead of it, in the middle of the walk, are passed over or met,
// forwards and backwards.
TEST_F(IndexedTableTest, AWalkThatReadsMarksAheadAnswersMarksSetAheadOfItByAnotherHandle) {
    auto pTable = CreateSample();
    auto pIndex = IndexSample(*pTable);
    for (std::uint32_t n = 1; n <= 300; ++n) {
        ASSERT_TRUE(AppendNumbered(*pTable, n)) << m_Context.LastError();
    }
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    Context otherContext;
    auto pOther = DataFile::Open(otherContext, Base());
    ASSERT_NE(pOther, nullptr) << otherContext.LastError();
    ASSERT_NE(IndexedTable::OpenProduction(*pOther), nullptr) << otherContext.LastError();
    auto mark = [&](std::int32_t in_lRecord, bool in_bDelete) {
        ASSERT_EQ(pOther->Go(in_lRecord), EngineResult::kOk);
        ASSERT_EQ(in_bDelete ? pOther->Delete() : pOther->Recall(), EngineResult::kOk);
        ASSERT_EQ(pOther->Flush(), EngineResult::kOk) << otherContext.LastError();
    };
    pIndex->Select("NAME");
    std::vector<std::int32_t> order;
    for (EngineResult r = pTable->Top(); r == EngineResult::kOk; r = pTable->Skip(1)) {
        order.push_back(pTable->RecordNumber());
    }
    ASSERT_EQ(order.size(), 300u);

    // Walks the order (in_lStep 1 or -1) from its first or last record, asking each record's
    // mark as a walk does; at the record at in_lAt, in_Change runs. The live records met.
    auto walk = [&](std::int32_t in_lStep, std::size_t in_lAt,
                    const std::function<void()>& in_Change) {
        std::vector<std::int32_t> live;
        bool bForward = in_lStep > 0;
        std::size_t lMet = 0;
        for (EngineResult r = bForward ? pTable->Top() : pTable->Bottom(); r == EngineResult::kOk;
             r = pTable->Skip(in_lStep)) {
            if (lMet++ == in_lAt) {
                in_Change();
            }
            if (!pTable->IsDeletedInWalk(bForward)) {
                live.push_back(pTable->RecordNumber());
            }
        }
        return live;
    };
    // Marked one, two and four steps ahead of the walk, and at its end.
    std::vector<std::int32_t> live = walk(1, 100, [&] {
        for (std::size_t i : {101, 102, 104, 299}) {
            mark(order[i], true);
        }
    });
    std::vector<std::int32_t> expected = order;
    for (std::size_t i : {299, 104, 102, 101}) {
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
    }
    EXPECT_EQ(live, expected);
    // Backwards: one of them unmarked, another marked, ahead of the walk.
    live = walk(-1, 196, [&] {
        mark(order[102], false);
        mark(order[100], true);
    });
    expected = order;
    for (std::size_t i : {299, 104, 101, 100}) {
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(live, expected);
}

// A walk that reads the fields of every record gets the same records and bytes as reads of
// each record by number, forwards and backwards: also a record another handle changed after
// the step reached it and before its fields were read (each call sees what was written before
// it), and the memos of the records a few steps ahead, which another handle rewrites after the
// walk has started loading them (the walk reads memos ahead of its steps).
TEST_F(IndexedTableTest, AWalkInTagOrderReadsEachRecordItReaches) {
    auto pTable = CreateSample();
    auto pIndex = IndexSample(*pTable);
    std::map<std::int32_t, std::string> notesOf;
    for (int i = 0; i < 200; ++i) {
        std::string name = "n" + std::to_string((i * 7919) % 200 + 1000);
        std::string notes = "notes " + name;
        AppendRecord(*pTable, name, std::to_string(1000 + i), &notes);
        notesOf[i + 1] = notes;
    }
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    Context otherContext;
    auto pOther = DataFile::Open(otherContext, Base());
    ASSERT_NE(pOther, nullptr) << otherContext.LastError();
    ASSERT_NE(IndexedTable::OpenProduction(*pOther), nullptr) << otherContext.LastError();

    pIndex->Select("NAME");
    std::vector<std::int32_t> order;
    for (EngineResult r = pTable->Top(); r == EngineResult::kOk; r = pTable->Skip(1)) {
        order.push_back(pTable->RecordNumber());
    }
    ASSERT_EQ(order.size(), 200u);
    for (std::int32_t lCount : {1, -1}) {
        std::vector<std::string> walked;
        std::string previous;
        if (lCount < 0) {
            std::reverse(order.begin(), order.end());
        }
        EngineResult r = lCount > 0 ? pTable->Top() : pTable->Bottom();
        for (int lStep = 0; r == EngineResult::kOk; r = pTable->Skip(lCount), ++lStep) {
            std::int32_t lRecNo = pTable->RecordNumber();
            ASSERT_EQ(lRecNo, order[static_cast<std::size_t>(lStep)]);
            if (lStep == 100) {
                // Another handle changes the record reached before this one reads it, and the
                // notes of the records one to four steps ahead.
                ASSERT_EQ(pOther->Go(lRecNo), EngineResult::kOk);
                ASSERT_EQ(pOther->AssignText(*pOther->Field("CODE"), "9999"), EngineResult::kOk);
                ASSERT_EQ(pOther->Flush(), EngineResult::kOk);
                for (std::size_t lAhead = 1; lAhead <= 4; ++lAhead) {
                    std::int32_t lRecord = order[static_cast<std::size_t>(lStep) + lAhead];
                    notesOf[lRecord] = std::string(300 + 100 * lAhead, 'x') + "rewritten";
                    ASSERT_EQ(pOther->Go(lRecord), EngineResult::kOk);
                    ASSERT_EQ(pOther->AssignMemo(*pOther->Field("NOTES"), Bytes(notesOf[lRecord])),
                              EngineResult::kOk);
                    ASSERT_EQ(pOther->Flush(), EngineResult::kOk);
                }
            }
            std::string name = NameOf(*pTable);
            std::string code = Text(pTable->FieldBytes(*pTable->Field("CODE")));
            std::vector<std::uint8_t> notes;
            ASSERT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), notes), EngineResult::kOk);
            EXPECT_EQ(Text(notes), notesOf[lRecNo]) << "record " << lRecNo;
            ASSERT_EQ(pOther->Go(lRecNo), EngineResult::kOk);
            EXPECT_EQ(NameOf(*pOther), name);
            EXPECT_EQ(Text(pOther->FieldBytes(*pOther->Field("CODE"))), code);
            if (lStep == 100) {
                EXPECT_EQ(code, "9999");
            }
            EXPECT_TRUE(previous.empty() || (lCount > 0 ? previous < name : previous > name));
            previous = name;
            walked.push_back(name);
        }
        EXPECT_EQ(walked.size(), 200u);
    }
}

// Positions by fraction keep counts of the tag's pages between calls: a change of the tag,
// through this handle or another one, makes them count again, so that every position lands on
// the entry of that rank in the tag as it is now.
TEST_F(IndexedTableTest, PositionsByFractionFollowChangesOfEitherHandle) {
    auto pTable = CreateSample();
    auto pIndex = IndexSample(*pTable);
    auto name = [](char in_cFirst, int in_lNumber) {
        return in_cFirst + std::to_string(1000 + in_lNumber);
    };
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        AppendRecord(*pTable, name('n', i), "");
        names.push_back(name('n', i));
    }
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    Context otherContext;
    auto pOther = DataFile::Open(otherContext, Base());
    ASSERT_NE(pOther, nullptr) << otherContext.LastError();
    auto pOtherIndex = IndexedTable::OpenProduction(*pOther);
    ASSERT_NE(pOtherIndex, nullptr) << otherContext.LastError();

    pIndex->Select("NAME");
    auto expectPositions = [&](const char* in_pAfter) {
        std::sort(names.begin(), names.end());
        for (double fraction : {0.0, 0.1, 0.25, 0.5, 0.77, 1.0}) {
            ASSERT_EQ(pIndex->SetPosition(fraction), EngineResult::kOk) << in_pAfter;
            auto lRank = static_cast<std::size_t>(
                std::llround(fraction * static_cast<double>(names.size() - 1)));
            EXPECT_EQ(NameOf(*pTable).substr(0, 5), names[lRank]) << in_pAfter << " " << fraction;
            EXPECT_NEAR(pIndex->Position(), static_cast<double>(lRank) / (names.size() - 1), 1e-9)
                << in_pAfter << " " << fraction;
        }
    };
    expectPositions("the first records");
    for (int i = 0; i < 300; ++i) {  // before every name there
        AppendRecord(*pOther, name('a', i), "");
        names.push_back(name('a', i));
    }
    ASSERT_EQ(pOther->Flush(), EngineResult::kOk);
    expectPositions("appends through another handle");
    for (int i = 0; i < 150; ++i) {  // between the two
        AppendRecord(*pTable, name('m', i), "");
        names.push_back(name('m', i));
    }
    ASSERT_EQ(pTable->Flush(), EngineResult::kOk);
    expectPositions("appends through this handle");
    ASSERT_EQ(pOther->Go(1), EngineResult::kOk);  // n1000 becomes the last name
    ASSERT_EQ(pOther->AssignText(*pOther->Field("NAME"), "z1000"), EngineResult::kOk);
    ASSERT_EQ(pOther->Flush(), EngineResult::kOk);
    *std::find(names.begin(), names.end(), "n1000") = "z1000";
    expectPositions("a rename through another handle");
}

}  // namespace
}  // namespace plat::xbase
