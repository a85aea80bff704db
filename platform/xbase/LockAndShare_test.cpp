#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/Attributes.h"
#include "platform/fs/File.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/PathMap.h"
#include "platform/xbase/PackJournal.h"
#include "platform/xbase/TableFileName.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase::testing {
namespace {

class LockAndShareTest : public XbaseTest {
protected:
    // Runs in_Child in a forked process; returns its exit code (the child returns it).
    int InChildProcess(const std::function<int()>& in_Child) {
        pid_t lPid = fork();
        if (lPid == 0) {
            _exit(in_Child());
        }
        int lStatus = 0;
        waitpid(lPid, &lStatus, 0);
        return WIFEXITED(lStatus) ? WEXITSTATUS(lStatus) : -1;
    }
};

TEST_F(LockAndShareTest, SecondHandleSeesAppendsAndWritesAtOnce) {
    auto pWriter = CreateSample();
    auto pReader = DataFile::Open(m_Context, Base());
    ASSERT_NE(pReader, nullptr) << m_Context.LastError();
    std::string sNotes = "shared memo";
    AppendRecord(*pWriter, "one", "1", &sNotes);
    EXPECT_EQ(pReader->RecordCount(), 1);
    ASSERT_EQ(pReader->Go(1), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pReader), "one       ");
    std::vector<std::uint8_t> value;
    ASSERT_EQ(pReader->ReadMemo(*pReader->Field("NOTES"), value), EngineResult::kOk);
    EXPECT_EQ(Text(value), sNotes);

    // Both handles append in turn; each append takes the count the other one wrote.
    AppendRecord(*pReader, "two", "2");
    AppendRecord(*pWriter, "three", "3");
    EXPECT_EQ(pWriter->RecordNumber(), 3);
    EXPECT_EQ(pReader->RecordCount(), 3);
    ASSERT_EQ(pWriter->Go(2), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pWriter), "two       ");
}

TEST_F(LockAndShareTest, AnotherProcessSeesAnAppendAtOnce) {
    auto pTable = CreateSample();
    std::string sNotes(100, '\0');
    AppendRecord(*pTable, "parent", "P", &sNotes);
    int lChild = InChildProcess([&]() {
        Context context;
        auto pChild = DataFile::Open(context, Base());
        if (pChild == nullptr || pChild->RecordCount() != 1 || pChild->Go(1) != EngineResult::kOk) {
            return 1;
        }
        std::vector<std::uint8_t> value;
        if (pChild->ReadMemo(*pChild->Field("NOTES"), value) != EngineResult::kOk ||
            Text(value) != sNotes) {
            return 2;
        }
        std::string sChildNotes = "from the child";
        if (pChild->AppendStart() != EngineResult::kOk ||
            pChild->AssignText(*pChild->Field("NAME"), "child") != EngineResult::kOk ||
            pChild->AssignMemo(*pChild->Field("NOTES"), Bytes(sChildNotes)) != EngineResult::kOk ||
            pChild->Append() != EngineResult::kOk) {
            return 3;
        }
        return 0;  // the child's handle stays open: no close is needed for the parent to see it
    });
    ASSERT_EQ(lChild, 0);
    EXPECT_EQ(pTable->RecordCount(), 2);
    ASSERT_EQ(pTable->Go(2), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pTable), "child     ");
    std::vector<std::uint8_t> value;
    ASSERT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), value), EngineResult::kOk);
    EXPECT_EQ(Text(value), "from the child");
}

// Processes that append records with memo values, and rewrite some of them with longer
// values (which move to new blocks at the end), all at once: each value placed at the end
// takes blocks no other process took, so every record reads back its own final value.
TEST_F(LockAndShareTest, ProcessesPlacingMemoValuesAtOnceNeverShareBlocks) {
    CreateSample();
    constexpr int kChildren = 4;
    constexpr int kRecordsEach = 300;
    // The value record i of child c ends with; a rewrite (every other record) makes it longer
    // than the first one, so it needs new blocks.
    auto valueOf = [](int in_lChild, int in_lRecord, bool in_bRewritten) {
        std::size_t lLength = static_cast<std::size_t>(in_lRecord % 7) * 20 + 5;
        if (in_bRewritten) {
            lLength += 90;
        }
        std::string value(lLength, static_cast<char>('a' + in_lChild));
        value += std::to_string(in_lRecord);
        return value;
    };
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        pid_t lPid = fork();
        if (lPid == 0) {
            Context context;
            auto pTable = DataFile::Open(context, Base());
            if (pTable == nullptr) {
                _exit(1);
            }
            const FieldLayout& name = *pTable->Field("NAME");
            const FieldLayout& notes = *pTable->Field("NOTES");
            for (int i = 0; i < kRecordsEach; ++i) {
                std::string first = valueOf(c, i, false);
                if (pTable->AppendStart() != EngineResult::kOk ||
                    pTable->Blank() != EngineResult::kOk ||
                    pTable->AssignText(name, std::to_string(c) + "/" + std::to_string(i)) !=
                        EngineResult::kOk ||
                    pTable->AssignMemo(notes, Bytes(first)) != EngineResult::kOk ||
                    pTable->Append() != EngineResult::kOk) {
                    _exit(2);
                }
                if (i % 2 == 0) {
                    std::string longer = valueOf(c, i, true);
                    if (pTable->AssignMemo(notes, Bytes(longer)) != EngineResult::kOk ||
                        pTable->Write() != EngineResult::kOk) {
                        _exit(3);
                    }
                }
            }
            _exit(0);
        }
        ASSERT_GT(lPid, 0);
        children.push_back(lPid);
    }
    for (pid_t lPid : children) {
        int lStatus = 0;
        ASSERT_EQ(waitpid(lPid, &lStatus, 0), lPid);
        ASSERT_TRUE(WIFEXITED(lStatus));
        EXPECT_EQ(WEXITSTATUS(lStatus), 0);
    }

    auto pTable = DataFile::Open(m_Context, Base());
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    ASSERT_EQ(pTable->RecordCount(), kChildren * kRecordsEach);
    std::vector<std::uint8_t> value;
    for (std::int32_t lRecNo = 1; lRecNo <= kChildren * kRecordsEach; ++lRecNo) {
        ASSERT_EQ(pTable->Go(lRecNo), EngineResult::kOk);
        std::string sName = NameOf(*pTable);
        int lChild = std::stoi(sName.substr(0, sName.find('/')));
        int lRecord = std::stoi(sName.substr(sName.find('/') + 1));
        ASSERT_EQ(pTable->ReadMemo(*pTable->Field("NOTES"), value), EngineResult::kOk);
        EXPECT_EQ(Text(value), valueOf(lChild, lRecord, lRecord % 2 == 0)) << "record " << lRecNo;
    }
}

TEST_F(LockAndShareTest, RecordLocksExcludeOtherHandlesAndProcesses) {
    auto pFirst = CreateSample();
    AppendRecord(*pFirst, "one", "1");
    AppendRecord(*pFirst, "two", "2");
    auto pSecond = DataFile::Open(m_Context, Base());
    ASSERT_EQ(pFirst->Go(1), EngineResult::kOk);
    ASSERT_EQ(pSecond->Go(1), EngineResult::kOk);
    EXPECT_EQ(pFirst->LockRecord(), EngineResult::kOk);
    EXPECT_EQ(pFirst->LockRecord(), EngineResult::kOk);  // again: still ours
    EXPECT_EQ(pSecond->LockRecord(), EngineResult::kLocked);
    int lChild = InChildProcess([&]() {
        Context context;
        auto pChild = DataFile::Open(context, Base());
        if (pChild == nullptr || pChild->Go(1) != EngineResult::kOk) {
            return 1;
        }
        if (pChild->LockRecord() != EngineResult::kLocked) {
            return 2;
        }
        return pChild->Go(2) == EngineResult::kOk && pChild->LockRecord() == EngineResult::kOk ? 0
                                                                                               : 3;
    });
    EXPECT_EQ(lChild, 0);
    ASSERT_EQ(pSecond->Go(2), EngineResult::kOk);
    EXPECT_EQ(pSecond->LockRecord(), EngineResult::kOk);  // another record is free
    EXPECT_EQ(pFirst->Unlock(), EngineResult::kOk);
    ASSERT_EQ(pSecond->Go(1), EngineResult::kOk);
    EXPECT_EQ(pSecond->LockRecord(), EngineResult::kOk);
    // No record, no lock.
    auto pThird = DataFile::Open(m_Context, Base());
    EXPECT_EQ(pThird->LockRecord(), EngineResult::kFailed);
}

// A record that one handle holds locked is not written over by another: the change waits for
// the lock as long as a lock is waited for, then fails "in use", naming the record and the
// file. The holder writes it, and keeps its lock; once it lets go, the other handle's pending
// change is written.
TEST_F(LockAndShareTest, AChangeToARecordAnotherHandleHoldsLockedFailsUntilItIsFree) {
    auto pHolder = CreateSample();
    AppendRecord(*pHolder, "one", "1");
    auto pWriter = DataFile::Open(m_Context, Base());
    ASSERT_NE(pWriter, nullptr) << m_Context.LastError();
    ASSERT_EQ(pHolder->Go(1), EngineResult::kOk);
    ASSERT_EQ(pHolder->LockRecord(), EngineResult::kOk);

    ASSERT_EQ(pWriter->Go(1), EngineResult::kOk);
    ASSERT_EQ(pWriter->AssignText(*pWriter->Field("NAME"), "theirs"), EngineResult::kOk);
    EXPECT_EQ(pWriter->Write(), EngineResult::kFailed);
    EXPECT_EQ(m_Context.LastFailure().Code(), ErrorCode::InUse);
    EXPECT_NE(m_Context.LastError().find("record 1 of " + Base().string() + ".dbf"),
              std::string::npos)
        << m_Context.LastError();

    ASSERT_EQ(pHolder->AssignText(*pHolder->Field("NAME"), "ours"), EngineResult::kOk);
    ASSERT_EQ(pHolder->Write(), EngineResult::kOk);
    auto pReader = DataFile::Open(m_Context, Base());
    ASSERT_EQ(pReader->Go(1), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pReader), "ours      ");                // padded to the field's width
    EXPECT_EQ(pReader->LockRecord(), EngineResult::kLocked);  // the holder still holds it

    // The writer's change is still pending; once the holder lets go it is written.
    ASSERT_EQ(pHolder->Unlock(), EngineResult::kOk);
    EXPECT_EQ(pWriter->Write(), EngineResult::kOk) << m_Context.LastError();
    ASSERT_EQ(pReader->Go(1), EngineResult::kOk);
    EXPECT_EQ(NameOf(*pReader), "theirs    ");
}

TEST_F(LockAndShareTest, DenyWriteAccessKeepsOtherWritersOut) {
    CreateSample();
    auto pShared = DataFile::Open(m_Context, Base());
    ASSERT_NE(pShared, nullptr);
    m_Context.GetSettings().m_Access = AccessMode::kDenyWrite;
    EXPECT_EQ(DataFile::Open(m_Context, Base()), nullptr);  // a writer is already there
    EXPECT_NE(m_Context.LastError().find("table.dbf"), std::string::npos);
    pShared.reset();

    auto pDenying = DataFile::Open(m_Context, Base());
    ASSERT_NE(pDenying, nullptr) << m_Context.LastError();
    m_Context.GetSettings().m_Access = AccessMode::kShared;
    EXPECT_EQ(DataFile::Open(m_Context, Base()), nullptr);
    m_Context.GetSettings().m_bReadOnly = true;
    auto pReader = DataFile::Open(m_Context, Base());
    EXPECT_NE(pReader, nullptr) << "readers stay welcome";
    pDenying.reset();
    m_Context.GetSettings().m_bReadOnly = false;
    EXPECT_NE(DataFile::Open(m_Context, Base()), nullptr);
}

// The engine's opens take the file layer's sharing lock: a table open in one process is "in
// use" to the file layer in another, and free again once that process has let go of it.
TEST_F(LockAndShareTest, ATableOpenInAnotherProcessIsInUse) {
    CreateSample().reset();
    const std::string dbf = *plat::fs::ToWindowsPath(TableFileName(Base(), ".dbf").string());
    const std::string fpt = *plat::fs::ToWindowsPath(TableFileName(Base(), ".fpt").string());
    EXPECT_FALSE(*plat::fs::IsFileInUse(dbf));

    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t lPid = fork();
    if (lPid == 0) {
        Context context;
        auto pTable = DataFile::Open(context, Base());
        const char cOpened = pTable != nullptr ? 'o' : 'x';
        char cGo = 0;
        if (write(fromChild[1], &cOpened, 1) != 1 || read(toChild[0], &cGo, 1) != 1) {
            _exit(2);
        }
        _exit(0);
    }
    char cOpened = 0;
    ASSERT_EQ(read(fromChild[0], &cOpened, 1), 1);
    EXPECT_EQ(cOpened, 'o');
    EXPECT_TRUE(*plat::fs::IsFileInUse(dbf));
    EXPECT_TRUE(*plat::fs::IsFileInUse(fpt));
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    int lStatus = 0;
    waitpid(lPid, &lStatus, 0);
    for (int lFd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
        close(lFd);
    }
    EXPECT_FALSE(*plat::fs::IsFileInUse(dbf));
}

// A new table clears away the old table's index, journal and (for a table without memos) memo
// file through the file layer: one that another open holds exclusively or that is read-only
// stays, and the create fails naming it, before the old data file is emptied.
TEST_F(LockAndShareTest, ACreateThatCannotClearAnOldFileFailsAndSaysWhich) {
    const FieldDefinition noMemo[] = {{"NAME", 'C', 10, 0}};
    const FieldDefinition withMemo[] = {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 0, 0}};
    struct Case {
        const char* m_pExtension;
        bool m_bReadOnly;  // else held open by another open of ours
        bool m_bMemo;      // the new table has memos
        const char* m_pWhy;
    } cases[] = {
        {".cdx", false, true, "in use"},
        {".pkj", true, true, "read-only"},
        {".fpt", false, false, "in use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pExtension);
        {
            auto pOld = CreateSample();
            ASSERT_NE(pOld, nullptr);
            AppendRecord(*pOld, "kept", "c");
        }
        const std::string dataPath = TableFileName(Base(), ".dbf").string();
        const std::string leftover = Base().string() + c.m_pExtension;
        if (!std::filesystem::exists(leftover)) {
            quillora::testing::WriteFileBytes(leftover, "old file");
        }
        const std::string oldData = quillora::testing::ReadFileBytes(dataPath);
        Result<plat::fs::File> holder = plat::fs::File::OpenHost(
            leftover, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting,
            plat::fs::Share::Exclusive);
        ASSERT_TRUE(holder);
        if (c.m_bReadOnly) {
            ASSERT_TRUE(holder->Close());
            ASSERT_TRUE(plat::fs::SetHostReadOnly(leftover, true));
        }

        const std::span<const FieldDefinition> fields =
            c.m_bMemo ? std::span<const FieldDefinition>(withMemo)
                      : std::span<const FieldDefinition>(noMemo);
        EXPECT_EQ(DataFile::Create(m_Context, Base(), fields), nullptr);
        EXPECT_NE(m_Context.LastError().find(leftover), std::string::npos) << m_Context.LastError();
        EXPECT_NE(m_Context.LastError().find(c.m_pWhy), std::string::npos) << m_Context.LastError();
        EXPECT_TRUE(std::filesystem::exists(leftover));
        EXPECT_EQ(quillora::testing::ReadFileBytes(dataPath), oldData);

        EXPECT_TRUE(holder->Close());
        ASSERT_TRUE(plat::fs::SetHostReadOnly(leftover, false));
        EXPECT_NE(DataFile::Create(m_Context, Base(), fields), nullptr) << m_Context.LastError();
        EXPECT_EQ(std::filesystem::exists(leftover),
                  c.m_bMemo && std::string(c.m_pExtension) == ".fpt");
    }
}

// Removing the journal is a pack's commit point: a journal that cannot go is a failure that
// names it, and a journal already gone is none.
TEST_F(LockAndShareTest, AJournalThatCannotBeRemovedIsAFailure) {
    const std::string journalPath = PackJournal::PathFor(Base().string() + ".dbf").string();
    quillora::testing::WriteFileBytes(journalPath, "XBPACKJ1");
    PackJournal journal(journalPath);
    {
        Result<plat::fs::File> holder = plat::fs::File::OpenHost(
            journalPath, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
        ASSERT_TRUE(holder);
        const Status held = journal.Remove();
        EXPECT_EQ(held.Code(), ErrorCode::InUse);
        EXPECT_NE(held.Message().find(journalPath), std::string::npos) << held.Message();
        EXPECT_TRUE(std::filesystem::exists(journalPath));
    }
    ASSERT_TRUE(plat::fs::SetHostReadOnly(journalPath, true));
    EXPECT_EQ(journal.Remove().Code(), ErrorCode::ReadOnly);
    ASSERT_TRUE(plat::fs::SetHostReadOnly(journalPath, false));
    EXPECT_TRUE(journal.Remove());
    EXPECT_FALSE(std::filesystem::exists(journalPath));
    EXPECT_TRUE(journal.Remove());
}

}  // namespace
}  // namespace plat::xbase::testing
