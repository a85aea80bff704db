// Another FoxPro-format program beside ours, or another process of ours, played by a forked
// child. The other program takes its locks at the bytes those programs lock (for a table with a
// compound index: the data file's header and append lock at 0x7FFFFFFE, record n at 0x7FFFFFFE - n,
// the whole file as the 0x07FFFFFF bytes below 0x7FFFFFFE, the index at byte 0x7FFFFFFE of the
// .cdx) and writes the files as such a program does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/fs/File.h"
#include "platform/xbase/CdxFile.h"
#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/CdxTree.h"
#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::XbaseTest;

constexpr std::uint64_t kTheirHeaderByte = 0x7FFFFFFE;
constexpr std::uint64_t kTheirWholeFileStart = 0x7FFFFFFE - 0x07FFFFFF;
constexpr std::uint64_t kTheirWholeFileLength = 0x07FFFFFF;
constexpr std::uint64_t kTheirIndexByte = 0x7FFFFFFE;

// A pipe between the test and its child, one byte a message.
struct Channel {
    int m_Fds[2] = {-1, -1};
    Channel() { EXPECT_EQ(::pipe(m_Fds), 0); }
    ~Channel() {
        ::close(m_Fds[0]);
        ::close(m_Fds[1]);
    }
    void Send(char in_c) const { EXPECT_EQ(::write(m_Fds[1], &in_c, 1), 1); }
    char Receive() const {
        char c = 0;
        return ::read(m_Fds[0], &c, 1) == 1 ? c : '\0';
    }
};

int ExitCodeOf(pid_t in_lPid) {
    int lStatus = 0;
    ::waitpid(in_lPid, &lStatus, 0);
    return WIFEXITED(lStatus) ? WEXITSTATUS(lStatus) : -1;
}

// The other program's raw view of a data file: its header's counts, and an append as it makes
// one (the record after the last, the end mark, the count), under its append lock.
class TheirTable {
public:
    explicit TheirTable(const std::string& in_Path) {
        Result<plat::fs::File> file = plat::fs::File::OpenHost(in_Path, plat::fs::Access::ReadWrite,
                                                               plat::fs::Disposition::OpenExisting);
        if (file) {
            m_File = std::move(*file);
        }
    }
    bool Lock(std::uint64_t in_lAt, std::uint64_t in_lLength, bool in_bWait) {
        return m_File.LockRange(in_lAt, in_lLength, plat::fs::RangeLock::Exclusive, in_bWait)
            .IsOk();
    }
    void Unlock(std::uint64_t in_lAt, std::uint64_t in_lLength) {
        EXPECT_TRUE(m_File.UnlockRange(in_lAt, in_lLength));
    }
    std::uint32_t Count() { return Le32(4); }
    std::vector<std::uint8_t> Record(std::uint32_t in_lRecNo) {
        std::vector<std::uint8_t> bytes(Le16(10));
        static_cast<void>(m_File.ReadAt(Offset(in_lRecNo), bytes.data(), bytes.size()));
        return bytes;
    }
    // Appends with the append lock already held; the new record's number.
    std::uint32_t AppendHeld(const std::string& in_Record) {
        const std::uint32_t lRecNo = Count() + 1;
        std::string bytes = in_Record + '\x1A';
        EXPECT_TRUE(m_File.WriteAt(Offset(lRecNo), bytes.data(), bytes.size()));
        std::uint8_t count[4] = {};
        StoreLe32(count, lRecNo);
        EXPECT_TRUE(m_File.WriteAt(4, count, sizeof count));
        return lRecNo;
    }

private:
    std::uint32_t Le32(std::uint64_t in_lAt) {
        std::uint8_t bytes[4] = {};
        static_cast<void>(m_File.ReadAt(in_lAt, bytes, sizeof bytes));
        return LoadLe32(bytes);
    }
    std::uint16_t Le16(std::uint64_t in_lAt) {
        std::uint8_t bytes[2] = {};
        static_cast<void>(m_File.ReadAt(in_lAt, bytes, sizeof bytes));
        return LoadLe16(bytes);
    }
    std::uint64_t Offset(std::uint32_t in_lRecNo) {
        return Le16(8) + std::uint64_t{in_lRecNo - 1} * Le16(10);
    }
    plat::fs::File m_File;
};

class FormatLocksTest : public XbaseTest {
protected:
    std::string Dbf() const { return Base().string() + ".dbf"; }
    std::string Cdx() const { return Base().string() + ".cdx"; }

    // NAME C(10), CODE C(4), tags NAME and CODE; records "n1".."n<in_lRecords>".
    void CreateTable(std::uint32_t in_lRecords) {
        const FieldDefinition fields[] = {{"NAME", 'C', 10, 0}, {"CODE", 'C', 4, 0}};
        auto pTable = DataFile::Create(m_Context, Base(), fields);
        ASSERT_NE(pTable, nullptr) << m_Context.LastError();
        ASSERT_NE(
            IndexedTable::Create(
                *pTable, {{"NAME", "NAME", "", false, false}, {"CODE", "CODE", "", false, false}},
                CdxCollation::kMachine),
            nullptr)
            << m_Context.LastError();
        for (std::uint32_t l = 1; l <= in_lRecords; ++l) {
            Append(*pTable, "n" + std::to_string(l));
        }
    }
    void Append(DataFile& io_Table, const std::string& in_Name) {
        ASSERT_EQ(io_Table.AppendStart(), EngineResult::kOk);
        ASSERT_EQ(io_Table.Blank(), EngineResult::kOk);
        ASSERT_EQ(io_Table.AssignText(*io_Table.Field("NAME"), in_Name), EngineResult::kOk);
        ASSERT_EQ(io_Table.Append(), EngineResult::kOk) << m_Context.LastError();
    }
    // A record as the other program writes it: no deletion mark, NAME, CODE.
    static std::string TheirRecord(const std::string& in_Name) {
        std::string name = in_Name;
        name.resize(10, ' ');
        return " " + name + "    ";
    }
    // Every tag's entries as a reader of the index sees them.
    std::vector<std::vector<CdxEntry>> Entries() {
        auto pTable = DataFile::Open(m_Context, Base());
        Result<std::unique_ptr<CdxIndex>> index = CdxIndex::Open(Cdx(), pTable->Layout(), true);
        std::vector<std::vector<CdxEntry>> entries;
        for (std::size_t l = 0; index && l < (*index)->TagCount(); ++l) {
            Result<std::vector<CdxEntry>> tag = (*index)->Entries(l);
            entries.push_back(tag ? *tag : std::vector<CdxEntry>{});
        }
        return entries;
    }
};

// While the other program holds a lock, our change that needs it waits, and what the lock
// guards stands still for the holder; once it lets go, our change is made. The child takes the
// lock and looks at what it guards, the test starts our change on a thread and gives it the
// time to go wrong (it ends at once where it takes no lock), the child looks again and lets go.
TEST_F(FormatLocksTest, OurWritersWaitForTheLocksAnotherProgramHolds) {
    struct Case {
        const char* m_pWhat;
        bool m_bIndexFile;
        std::uint64_t m_lByte;
        // What the lock guards, as the holder sees it.
        std::function<std::string()> m_Guarded;
        // Our change, on its own handles.
        std::function<bool(Context&)> m_Change;
    };
    auto openIndexed = [this](Context& io_Context, std::shared_ptr<IndexedTable>& io_pIndex) {
        auto pTable = DataFile::Open(io_Context, Base());
        if (pTable != nullptr) {
            io_pIndex = IndexedTable::OpenProduction(*pTable);
        }
        return pTable;
    };
    const Case cases[] = {
        {"record 1", false, kTheirHeaderByte - 1,
         [this] {
             std::vector<std::uint8_t> bytes = TheirTable(Dbf()).Record(1);
             return std::string(bytes.begin(), bytes.end());
         },
         [&](Context& io_Context) {
             std::shared_ptr<IndexedTable> pIndex;
             auto pTable = openIndexed(io_Context, pIndex);
             return pTable != nullptr && pIndex != nullptr && pTable->Go(1) == EngineResult::kOk &&
                    pTable->AssignText(*pTable->Field("CODE"), "ours") == EngineResult::kOk &&
                    pTable->Flush() == EngineResult::kOk;
         }},
        {"the append lock", false, kTheirHeaderByte,
         [this] { return std::to_string(TheirTable(Dbf()).Count()); },
         [&](Context& io_Context) {
             std::shared_ptr<IndexedTable> pIndex;
             auto pTable = openIndexed(io_Context, pIndex);
             return pTable != nullptr && pIndex != nullptr &&
                    pTable->AppendStart() == EngineResult::kOk &&
                    pTable->Blank() == EngineResult::kOk &&
                    pTable->AssignText(*pTable->Field("NAME"), "ours") == EngineResult::kOk &&
                    pTable->Append() == EngineResult::kOk;
         }},
        {"the index lock", true, kTheirIndexByte,
         [this] {
             std::string seen;
             for (const std::vector<CdxEntry>& tag : Entries()) {
                 for (const CdxEntry& entry : tag) {
                     seen += entry.m_Key + std::to_string(entry.m_lRecord) + ";";
                 }
             }
             return seen;
         },
         [&](Context& io_Context) {
             std::shared_ptr<IndexedTable> pIndex;
             auto pTable = openIndexed(io_Context, pIndex);
             return pTable != nullptr && pIndex != nullptr && pTable->Go(2) == EngineResult::kOk &&
                    pTable->AssignText(*pTable->Field("NAME"), "a2") == EngineResult::kOk &&
                    pTable->Flush() == EngineResult::kOk;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        std::filesystem::remove(Dbf());
        std::filesystem::remove(Cdx());
        CreateTable(3);
        if (HasFatalFailure()) {
            return;
        }
        Channel toChild;
        Channel fromChild;
        const pid_t lPid = ::fork();
        if (lPid == 0) {
            TheirTable file(c.m_bIndexFile ? Cdx() : Dbf());
            if (!file.Lock(c.m_lByte, 1, true)) {
                ::_exit(2);
            }
            const std::string before = c.m_Guarded();
            fromChild.Send('L');
            toChild.Receive();
            const bool bSteady = c.m_Guarded() == before;
            file.Unlock(c.m_lByte, 1);
            ::_exit(bSteady ? 0 : 1);
        }
        ASSERT_EQ(fromChild.Receive(), 'L');
        Context context;
        std::future<bool> change =
            std::async(std::launch::async, [&] { return c.m_Change(context); });
        // Ours would be done long before this unless it waits for the lock.
        static_cast<void>(change.wait_for(std::chrono::seconds(1)));
        toChild.Send('C');
        EXPECT_EQ(ExitCodeOf(lPid), 0) << "what the lock guards changed while it was held";
        EXPECT_TRUE(change.get()) << context.LastError();
    }
    auto pTable = DataFile::Open(m_Context, Base());
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr);
    EXPECT_TRUE(pIndex->CheckAgainstRecords()) << pIndex->CheckAgainstRecords().Message();
    pIndex->Select("NAME");
    ASSERT_EQ(pTable->Top(), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pTable), "a2        ");  // the last case's change was made
}

// A lock of the whole file by another program: a record lock of ours is refused naming that
// lock, and the access modes of our opens are not mistaken for it.
TEST_F(FormatLocksTest, AnotherProgramsWholeFileLockIsNamedAsSuch) {
    CreateTable(2);
    Channel toChild;
    Channel fromChild;
    const pid_t lPid = ::fork();
    if (lPid == 0) {
        TheirTable file(Dbf());
        if (!file.Lock(kTheirWholeFileStart, kTheirWholeFileLength, true)) {
            ::_exit(2);
        }
        fromChild.Send('L');
        toChild.Receive();
        ::_exit(0);
    }
    ASSERT_EQ(fromChild.Receive(), 'L');
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();  // a lock of records bars no open
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    EXPECT_EQ(pTable->LockRecord(), EngineResult::kLocked);
    const std::string error = m_Context.LastError();
    EXPECT_NE(error.find("holds the whole file locked"), std::string::npos) << error;
    EXPECT_NE(error.find("record 2 of " + Dbf()), std::string::npos) << error;
    EXPECT_EQ(error.find("writing denied"), std::string::npos) << error;
    toChild.Send('C');
    EXPECT_EQ(ExitCodeOf(lPid), 0);
    EXPECT_EQ(pTable->LockRecord(), EngineResult::kOk) << m_Context.LastError();
}

// Our batch holds the append lock from its start to its end: another program that appends
// meanwhile waits, and its record follows the batch's instead of being written over by them.
TEST_F(FormatLocksTest, AnotherProgramsAppendDuringOurBatchWaitsAndFollowsIt) {
    CreateTable(2);
    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->BeginBatch(DataFile::BatchKind::kPrivate), EngineResult::kOk);
    Append(*pTable, "batch1");
    Channel toChild;
    Channel fromChild;
    const pid_t lPid = ::fork();
    if (lPid == 0) {
        TheirTable file(Dbf());
        toChild.Receive();
        const bool bAtOnce = file.Lock(kTheirHeaderByte, 1, false);
        fromChild.Send(bAtOnce ? 'A' : 'W');
        if (!bAtOnce && !file.Lock(kTheirHeaderByte, 1, true)) {
            ::_exit(2);
        }
        file.AppendHeld(TheirRecord("theirs"));
        file.Unlock(kTheirHeaderByte, 1);
        ::_exit(0);
    }
    toChild.Send('G');
    EXPECT_EQ(fromChild.Receive(), 'W') << "the other program appended inside our batch";
    Append(*pTable, "batch2");
    ASSERT_EQ(pTable->EndBatch(), EngineResult::kOk) << m_Context.LastError();
    EXPECT_EQ(ExitCodeOf(lPid), 0);

    auto pReader = DataFile::Open(m_Context, Base());
    ASSERT_EQ(pReader->RecordCount(), 5);
    std::vector<std::string> names;
    for (std::int32_t l = 1; l <= 5; ++l) {
        ASSERT_EQ(pReader->Go(l), EngineResult::kOk);
        names.push_back(NameOf(*pReader));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"n1        ", "n2        ", "batch1    ",
                                               "batch2    ", "theirs    "}));
}

// Two processes append at once, ours through the engine and the other program at the
// format's bytes (its index entries made under the index lock): every record of both is
// there once, and the index lists exactly the records.
TEST_F(FormatLocksTest, TwoProgramsAppendingAtOnceLoseNothing) {
    constexpr int kEach = 150;
    CreateTable(1);
    Channel go;
    const pid_t lPid = ::fork();
    if (lPid == 0) {
        Context context;
        auto pLayout = DataFile::Open(context, Base());
        Result<std::unique_ptr<CdxIndex>> index = CdxIndex::Open(Cdx(), pLayout->Layout(), false);
        if (!index) {
            ::_exit(2);
        }
        TheirTable file(Dbf());
        go.Receive();
        for (int l = 0; l < kEach; ++l) {
            if (!file.Lock(kTheirHeaderByte, 1, true)) {
                ::_exit(3);
            }
            const std::string record = TheirRecord("t" + std::to_string(l));
            const std::uint32_t lRecNo = file.AppendHeld(record);
            const std::vector<std::uint8_t> bytes(record.begin(), record.end());
            const bool bListed = (*index)->OnAppend(lRecNo, bytes).IsOk();
            file.Unlock(kTheirHeaderByte, 1);
            if (!bListed) {
                ::_exit(4);
            }
        }
        ::_exit(0);
    }
    auto pTable = DataFile::Open(m_Context, Base());
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr);
    go.Send('G');
    for (int l = 0; l < kEach; ++l) {
        Append(*pTable, "o" + std::to_string(l));
    }
    EXPECT_EQ(ExitCodeOf(lPid), 0);

    EXPECT_TRUE(pIndex->CheckAgainstRecords()) << pIndex->CheckAgainstRecords().Message();
    ASSERT_EQ(pTable->RecordCount(), 1 + 2 * kEach);
    std::set<std::string> names;
    for (std::int32_t l = 1; l <= 1 + 2 * kEach; ++l) {
        ASSERT_EQ(pTable->Go(l), EngineResult::kOk);
        names.insert(NameOf(*pTable));
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(1 + 2 * kEach));
}

// Another program changes the tags under the index lock and raises only the file header's
// counter (a tag's own counter is this engine's): our writer, whose handle keeps decoded pages
// of the tags, sees each of its changes and writes over none of its entries.
TEST_F(FormatLocksTest, AnotherProgramsIndexChangesAreSeenByOurCachedPages) {
    constexpr int kRounds = 12;
    CreateTable(1);
    Channel toChild;
    Channel fromChild;
    const pid_t lPid = ::fork();
    if (lPid == 0) {
        Context context;
        auto pLayout = DataFile::Open(context, Base());
        Result<std::unique_ptr<CdxIndex>> index = CdxIndex::Open(Cdx(), pLayout->Layout(), false);
        Result<CdxFile> file = CdxFile::Open(Cdx(), false);
        Result<std::vector<CdxEntry>> tags = CdxTree(*file, 0, 10).All();
        if (!index || !file || !tags) {
            ::_exit(2);
        }
        TheirTable dbf(Dbf());
        TheirTable cdx(Cdx());
        for (int l = 0; l < kRounds && toChild.Receive() == 'G'; ++l) {
            if (!dbf.Lock(kTheirHeaderByte, 1, true) || !cdx.Lock(kTheirIndexByte, 1, true)) {
                ::_exit(3);
            }
            const std::string record = TheirRecord("t" + std::to_string(l));
            const std::uint32_t lRecNo = dbf.AppendHeld(record);
            const std::vector<std::uint8_t> bytes(record.begin(), record.end());
            std::vector<std::uint32_t> counters;
            for (const CdxEntry& tag : *tags) {
                counters.push_back(file->ReadCounter(tag.m_lRecord).Value());
            }
            for (std::size_t lTag = 0; lTag < (*index)->TagCount(); ++lTag) {
                if (!(*index)->Tree(lTag).Insert({(*index)->KeyOf(lTag, bytes), lRecNo})) {
                    ::_exit(4);
                }
            }
            for (std::size_t lTag = 0; lTag < tags->size(); ++lTag) {
                static_cast<void>(file->WriteCounter((*tags)[lTag].m_lRecord, counters[lTag]));
            }
            static_cast<void>(file->WriteCounter(0, file->ReadCounter(0).Value() + 1));
            cdx.Unlock(kTheirIndexByte, 1);
            dbf.Unlock(kTheirHeaderByte, 1);
            fromChild.Send('A');
        }
        ::_exit(0);
    }
    auto pTable = DataFile::Open(m_Context, Base());
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr);
    for (int l = 0; l < kRounds; ++l) {
        Append(*pTable, "o" + std::to_string(l));
        toChild.Send('G');
        ASSERT_EQ(fromChild.Receive(), 'A');
    }
    EXPECT_EQ(ExitCodeOf(lPid), 0);
    EXPECT_TRUE(pIndex->CheckAgainstRecords()) << pIndex->CheckAgainstRecords().Message();
    EXPECT_EQ(pTable->RecordCount(), 1 + 2 * kRounds);
}

// Whether thread in_lThread of process in_lProcess sleeps (state S of /proc: waiting, as a
// writer that waits for a lock does between its tries).
bool IsSleeping(pid_t in_lProcess, pid_t in_lThread) {
    std::ifstream stat("/proc/" + std::to_string(in_lProcess) + "/task/" +
                       std::to_string(in_lThread) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t lEnd = line.rfind(')');
    return lEnd != std::string::npos && lEnd + 2 < line.size() && line[lEnd + 2] == 'S';
}

// Another process of ours is in a batch (it holds the append lock) while we change a record,
// and ends the batch once our change waits for it: its end writes back a record, ours or
// another. Every writer takes the append lock before a record's lock, so nobody waits for a
// lock that a process waiting for it holds: the batch ends at once, and our change is made
// after it. A record we locked ourselves is let go while we wait and taken back after: our
// change of it is made when the batch left it as we read it, and is given up (InUse, the record
// read again as the batch wrote it) when the batch changed it; the change made again is written.
TEST_F(FormatLocksTest, AChangeDuringAnotherProcesssBatchIsMadeOnceTheBatchEnds) {
    struct Case {
        const char* m_pWhat;
        bool m_bLockedByUs;
        std::int32_t m_lBatchRecord;  // the record the batch changes, written at its end
    };
    const Case cases[] = {
        {"our record, changed by the batch too", false, 2},
        {"our locked record, changed by the batch too", true, 2},
        {"our locked record, the batch changing another", true, 3},
    };
    constexpr std::int32_t kOurRecord = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        CreateTable(3);
        auto pTable = DataFile::Open(m_Context, Base());
        ASSERT_NE(pTable, nullptr) << m_Context.LastError();
        auto pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
        Channel toChild;
        Channel fromChild;
        const pid_t lTest = ::getpid();
        const pid_t lPid = ::fork();
        if (lPid == 0) {
            Context context;
            auto pTheirs = DataFile::Open(context, Base());
            auto pTheirIndex = pTheirs ? IndexedTable::OpenProduction(*pTheirs) : nullptr;
            if (pTheirIndex == nullptr || pTheirs->BeginBatch() != EngineResult::kOk ||
                pTheirs->Go(c.m_lBatchRecord) != EngineResult::kOk ||
                pTheirs->AssignText(*pTheirs->Field("NAME"), "batch") != EngineResult::kOk) {
                ::_exit(2);
            }
            fromChild.Send('B');
            toChild.Receive();
            // Our change has started: the batch ends once it waits.
            constexpr int kMostLooks = 600000;
            int lLooks = 0;
            while (!IsSleeping(lTest, lTest) && ++lLooks < kMostLooks) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            ::_exit(pTheirs->EndBatch() == EngineResult::kOk ? 0 : 1);
        }
        ASSERT_EQ(fromChild.Receive(), 'B');
        ASSERT_EQ(pTable->Go(kOurRecord), EngineResult::kOk);
        if (c.m_bLockedByUs) {
            ASSERT_EQ(pTable->LockRecord(), EngineResult::kOk) << m_Context.LastError();
        }
        ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "ours"), EngineResult::kOk);
        toChild.Send('G');
        const EngineResult written = pTable->Write();
        const std::string error = m_Context.LastError();
        EXPECT_EQ(ExitCodeOf(lPid), 0) << "the batch did not end";
        const bool bGivenUp = c.m_bLockedByUs && c.m_lBatchRecord == kOurRecord;
        if (bGivenUp) {
            EXPECT_EQ(written, EngineResult::kFailed);
            EXPECT_EQ(m_Context.LastFailure().Code(), ErrorCode::InUse);
            EXPECT_NE(error.find("record 2 of " + Dbf() + " was changed by another"),
                      std::string::npos)
                << error;
            EXPECT_EQ(NameOf(*pTable), "batch     ");
            ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "ours"), EngineResult::kOk);
            EXPECT_EQ(pTable->Write(), EngineResult::kOk) << m_Context.LastError();
        } else {
            EXPECT_EQ(written, EngineResult::kOk) << error;
        }
        ASSERT_EQ(pTable->Unlock(), EngineResult::kOk);
        auto pReader = DataFile::Open(m_Context, Base());
        ASSERT_EQ(pReader->Go(kOurRecord), EngineResult::kOk);
        EXPECT_EQ(NameOf(*pReader), "ours      ");
        ASSERT_EQ(pReader->Go(3), EngineResult::kOk);
        EXPECT_EQ(NameOf(*pReader), c.m_lBatchRecord == 3 ? "batch     " : "n3        ");
        EXPECT_TRUE(pIndex->CheckAgainstRecords()) << pIndex->CheckAgainstRecords().Message();
        pReader.reset();
        pIndex.reset();
        pTable.reset();
    }
}

}  // namespace
}  // namespace plat::xbase
