#include "platform/xbase/IndexedTable.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::Bytes;
using testing::Text;
using testing::XbaseTest;

class IndexedTableTest : public XbaseTest {
protected:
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

// The notes of record id in its first form and once rewritten: lengths that cross memo blocks,
// so that a value read at the wrong place or from stale bytes does not pass for the right one.
std::string OriginalNotes(std::uint32_t in_lId) {
    return "o" + std::string(20 + in_lId * 37 % 700, static_cast<char>('a' + in_lId % 26));
}
std::string RewrittenNotes(std::uint32_t in_lId) {
    return "r" + std::string(800 + in_lId % 300, static_cast<char>('A' + in_lId % 26));
}

// One process appends records and rewrites earlier ones (new name, longer notes) while this
// one seeks records by code and reads each whole, notes included: every record found is one
// the writer committed, its name and notes of the same form, and every record the writer
// acknowledged is found.
TEST_F(IndexedTableTest, SeeksInOneProcessReadOnlyCommittedRowsWhileAnotherWrites) {
    constexpr std::uint32_t kRecords = 1500;
    auto code = [](std::uint32_t in_lId) {
        std::string sCode = std::to_string(in_lId);
        return std::string(4 - sCode.size(), '0') + sCode;
    };
    {
        auto pTable = CreateSample();
        std::string sNotes = OriginalNotes(1);
        AppendRecord(*pTable, "n1", code(1), &sNotes);
        ASSERT_NE(IndexSample(*pTable), nullptr);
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
        auto assign = [&](const std::string& in_Name, const std::string& in_Notes) {
            return pTable->AssignText(*pTable->Field("NAME"), in_Name) == EngineResult::kOk &&
                   pTable->AssignMemo(*pTable->Field("NOTES"), Bytes(in_Notes)) ==
                       EngineResult::kOk;
        };
        for (std::uint32_t lId = 2; lId <= kRecords; ++lId) {
            if (pTable->AppendStart() != EngineResult::kOk ||
                pTable->Blank() != EngineResult::kOk ||
                pTable->AssignText(*pTable->Field("CODE"), code(lId)) != EngineResult::kOk ||
                !assign("n" + std::to_string(lId), OriginalNotes(lId)) ||
                pTable->Append() != EngineResult::kOk) {
                ::_exit(3);
            }
            if (lId % 5 == 0) {
                std::uint32_t lOld = lId / 2;  // record number lOld holds id lOld
                if (pTable->Go(static_cast<std::int32_t>(lOld)) != EngineResult::kOk ||
                    !assign("r" + std::to_string(lOld), RewrittenNotes(lOld)) ||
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
        IndexSeek found = pIndex->Seek(code(in_lId), true);
        EXPECT_EQ(found, IndexSeek::kExact) << "id " << in_lId << ": " << m_Context.LastError();
        EXPECT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), notes), EngineResult::kOk)
            << m_Context.LastError();
        std::string sName = NameOf(*pTable);
        std::string sId = std::to_string(in_lId);
        std::string sOriginal = "n" + sId, sRewritten = "r" + sId;
        sOriginal.resize(10, ' ');
        sRewritten.resize(10, ' ');
        bool bCommitted = Text(pTable->FieldBytes(*pTable->Field("CODE"))) == code(in_lId) &&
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

}  // namespace
}  // namespace plat::xbase
