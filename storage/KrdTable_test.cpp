// Opening, creating, closing, locking and writing tables.
#include "storage/KrdTableCodebase.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

#include "foundation/KruException.h"
#include "foundation/sync/KruSemaphore.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTableFiles.h"
#include "storage/TableHolderTestSupport.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::EndThreadTables;
using krd::testing::ExclusiveFileHolder;
using krd::testing::PatchFile;
using krd::testing::TableTest;
using krd::testing::WindowsForm;

// True when no one holds the table semaphore.
bool SemaphoreIsFree() {
    KruSemaphore semaphore;
    if (!semaphore.Wait(0)) {
        return false;
    }
    semaphore.Release();
    return true;
}

class KrdTableTest : public TableTest {};

TEST_F(KrdTableTest, OpeningAMissingTableThrowsCode9WithItsPath) {
    KrdTableCodebase table;
    wstring base = Base("missing");
    try {
        const std::int16_t sAnswer = table.Open(base, 0, 0, 0, 0);
        FAIL() << "no exception, answered " << sAnswer;
    } catch (const KruException& error) {
        EXPECT_EQ(KruExceptionCode::kTableOpenFailed, error.GetCode());
        EXPECT_EQ(base, error.GetMessage());
    }
    EXPECT_FALSE(table.IsOpen());
    EXPECT_TRUE(SemaphoreIsFree());
}

// An index written by another program may hold a tag the engine cannot evaluate: the table
// opens read-only, that tag set aside (a walk by it fails naming it, its other tags and the
// record order serve), and a write is refused with a text that names the path, the tag, its
// expression and why.
TEST_F(KrdTableTest, AnIndexTagTheEngineCannotEvaluateIsNamedInTheFailure) {
    const struct {
        const char* m_pWhat;
        const char* m_pFrom;
        const char* m_pTo;
        const char* m_pTag;
    } cases[] = {
        {"a function outside the subset", "UPPER(NAME)", "LOWER(NAME)", "NAME"},
        {"a field the table does not have", "KIND+NAME", "SORT+NAME", "KINDNAME"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        {
            auto pTable = CreateSample("foreign");
            ASSERT_TRUE(AppendSample(*pTable, 2, u"two"));
            ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
        }
        PatchFile(TempPath("foreign.cdx"), test.m_pFrom, test.m_pTo);
        KrdTableCodebase table;
        ASSERT_EQ(0, table.Open(Base("foreign"), 0, 0, 0, 0));
        EXPECT_TRUE(table.GetLastStatus().IsOk());
        std::vector<std::int32_t> records;
        for (std::int16_t r = table.Top(nullptr); r == 0; r = table.Skip(nullptr, 1)) {
            records.push_back(table.GetRecordNumber());
        }
        EXPECT_EQ((std::vector<std::int32_t>{1, 2}), records);
        // A walk by that tag fails as a seek in it does, naming it.
        EXPECT_EQ(-1, table.Top(test.m_pTag));
        const std::string walked = table.GetLastStatus().Message();
        EXPECT_NE(std::string::npos, walked.find(std::string("tag ") + test.m_pTag)) << walked;
        ASSERT_EQ(0, table.SeekUInt32(1, "ID", true));
        EXPECT_EQ(2, table.GetRecordNumber());

        EXPECT_EQ(-1, table.DeleteRecord(1));
        const std::string message = table.GetLastStatus().Message();
        EXPECT_NE(std::string::npos, message.find(NarrowText(Base("foreign")))) << message;
        EXPECT_NE(std::string::npos, message.find(std::string("tag ") + test.m_pTag)) << message;
        EXPECT_NE(std::string::npos, message.find(test.m_pTo)) << message;
        ASSERT_EQ(0, table.Close());
        EXPECT_TRUE(SemaphoreIsFree());
    }
}

// Beside its answers (code 9 with the path, -1 for a create) a failed open keeps the file
// layer's reason: the host file and the cause. Code 9's message carries the cause after the
// path, except for a table that is simply not there; a later open that succeeds clears it.
TEST_F(KrdTableTest, AFailedOpenKeepsTheFileLayersReasonBesideItsAnswer) {
    CreateSample("held").reset();
    CreateSample("kept").reset();
    ASSERT_TRUE(
        plat::fs::SetAttributes(NarrowText(Base("kept")) + ".dbf", plat::fs::kAttributeReadOnly));
    const struct {
        const char* m_pWhat;
        const char* m_pName;
        bool m_bCreate;
        bool m_bHeld;  // another process keeps the data file to itself
        plat::ErrorCode m_Code;
        const char* m_pFile;   // the host file the reason names
        const char* m_pCause;  // what the reason says of it (and code 9's message after the path)
    } cases[] = {
        {"a missing table", "missing", false, false, plat::ErrorCode::NotFound, "missing.dbf",
         nullptr},
        {"a table held by another program", "held", false, true, plat::ErrorCode::InUse, "held.dbf",
         "in use"},
        {"a create over a table held by another program", "held", true, true,
         plat::ErrorCode::InUse, "held.dbf", "in use"},
        {"a create over read-only files", "kept", true, false, plat::ErrorCode::ReadOnly, "kept",
         "read-only"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        std::optional<ExclusiveFileHolder> holder;
        if (test.m_bHeld) {
            holder.emplace(TempPath(test.m_pName + std::string(".dbf")));
        }
        KrdTableCodebase table;
        const wstring base = Base(test.m_pName);
        if (test.m_bCreate) {
            AddSampleFields(table);
            EXPECT_EQ(-1, table.Open(base, 1, 0, 0, 0));
        } else {
            try {
                const std::int16_t sAnswer = table.Open(base, 0, 0, 0, 0);
                ADD_FAILURE() << "no exception, answered " << sAnswer;
            } catch (const KruException& error) {
                EXPECT_EQ(KruExceptionCode::kTableOpenFailed, error.GetCode());
                const std::string message = NarrowText(error.GetMessage());
                if (test.m_pCause == nullptr) {
                    EXPECT_EQ(NarrowText(base), message);
                } else {
                    EXPECT_EQ(0u, message.find(NarrowText(base) + ": ")) << message;
                    EXPECT_NE(std::string::npos, message.find(TempPath(test.m_pFile).string()))
                        << message;
                    EXPECT_NE(std::string::npos, message.find(test.m_pCause)) << message;
                }
            }
        }
        EXPECT_FALSE(table.IsOpen());
        const plat::Status& status = table.GetLastStatus();
        EXPECT_EQ(test.m_Code, status.Code()) << status.Message();
        EXPECT_NE(std::string::npos, status.Message().find(TempPath(test.m_pFile).string()))
            << status.Message();
        if (test.m_pCause != nullptr) {
            EXPECT_NE(std::string::npos, status.Message().find(test.m_pCause)) << status.Message();
        }
        EXPECT_TRUE(SemaphoreIsFree());
    }
    // Let go by the other program, the table opens and its reason is cleared. A missing table
    // still throws, so that open has no answer to read.
    KrdTableCodebase table;
    EXPECT_THROW(static_cast<void>(table.Open(Base("missing"), 0, 0, 0, 0)), KruException);
    ASSERT_EQ(0, table.Open(Base("held"), 0, 0, 0, 0));
    EXPECT_TRUE(table.GetLastStatus().IsOk()) << table.GetLastStatus().Message();
}

TEST_F(KrdTableTest, CreateReplacesAnExistingTable) {
    {
        auto pTable = CreateSample();
        ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
        ASSERT_TRUE(AppendSample(*pTable, 2, u"two"));
    }
    auto pTable = CreateSample();
    EXPECT_EQ(0, pTable->GetRecordCount());
    EXPECT_TRUE(pTable->HasField("NAME"));
    EXPECT_TRUE(pTable->HasField("note"));
    EXPECT_FALSE(pTable->HasField("OTHER"));
    EXPECT_FALSE(pTable->HasField(nullptr));
}

TEST_F(KrdTableTest, ReopenedTableKeepsItsRecordsAndName) {
    {
        auto pTable = CreateSample("Books");
        ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
        ASSERT_EQ(0, pTable->Close());
    }
    KrdTableCodebase table;
    wstring name;
    EXPECT_FALSE(table.GetTableName(name));
    EXPECT_EQ(u"", table.GetFileName());
    ASSERT_EQ(0, table.Open(ToUpperText(Base("Books")), 0, 0, 0, 0));
    EXPECT_TRUE(table.GetTableName(name));
    EXPECT_EQ(u"books", name);
    // The file name is the base path as the open was given it; with ".dbf" it names the
    // data file.
    EXPECT_EQ(ToUpperText(Base("Books")), table.GetFileName());
    auto dataFile = plat::fs::ToHostPath(NarrowText(table.GetFileName() + u".dbf"));
    ASSERT_TRUE(dataFile) << dataFile.Message();
    EXPECT_TRUE(std::filesystem::equivalent(*dataFile, TempPath("Books.dbf")));
    EXPECT_EQ(1, table.GetRecordCount());
    EXPECT_EQ(-1, table.GetRecordNumber());  // on no record right after opening
    EXPECT_EQ(0, table.Close());
    EXPECT_EQ(0, table.GetRecordNumber());
    EXPECT_EQ(0, table.GetRecordCount());
    EXPECT_FALSE(table.GetTableName(name));
    // The same object opened on another table names that one.
    {
        auto pTable = CreateSample("Shelves");
        ASSERT_EQ(0, pTable->Close());
    }
    ASSERT_EQ(0, table.Open(Base("Shelves"), 0, 0, 0, 0));
    EXPECT_TRUE(table.GetTableName(name));
    EXPECT_EQ(u"shelves", name);
}

// Tables copied from other systems often carry upper-case file names.
TEST_F(KrdTableTest, TableWithUpperCaseFileNamesOpensUnderAPathInAnotherCase) {
    {
        auto pTable = CreateSample("Copied");
        ASSERT_EQ(0, pTable->AppendStart());
        ASSERT_EQ(0, pTable->Blank());
        ASSERT_EQ(0, pTable->AssignUInt32("ID", 2));
        ASSERT_EQ(0, pTable->AssignString("NOTE", u"a note"));
        ASSERT_EQ(0, pTable->Append());
        ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
        ASSERT_EQ(0, pTable->Close());
    }
    for (const char* pExtension : {"dbf", "cdx", "fpt"}) {
        std::string upper = pExtension;
        for (char& c : upper) {
            c = static_cast<char>(c - 'a' + 'A');
        }
        std::filesystem::rename(TempPath(std::string("Copied.") + pExtension),
                                TempPath("COPIED." + upper));
    }
    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(ToLowerText(Base("Copied")), 0, 0, 0, 0));
    EXPECT_EQ(2, table.GetRecordCount());
    ASSERT_EQ(0, table.SeekUInt32(2, "ID", true));
    wstring note;
    ASSERT_EQ(0, table.GetString("NOTE", note));
    EXPECT_EQ(u"a note", note);
    ASSERT_TRUE(AppendSample(table, 3, u"three"));
    ASSERT_EQ(0, table.SeekUInt32(3, "ID", true));
    EXPECT_EQ(3, table.GetRecordNumber());
    EXPECT_EQ(0, table.Close());
    for (const char* pName : {"Copied.dbf", "Copied.cdx", "Copied.fpt", "copied.dbf"}) {
        EXPECT_FALSE(std::filesystem::exists(TempPath(pName))) << pName;
    }
}

TEST_F(KrdTableTest, FieldInfoListsTheOpenTablesFields) {
    KrdTableCodebase table;
    EXPECT_EQ(nullptr, table.GetFieldInfo());
    auto pTable = CreateSample();
    auto pField = pTable->GetFieldInfo();
    ASSERT_NE(nullptr, pField);
    EXPECT_EQ("ID", pField->m_Name);
    EXPECT_EQ('C', pField->m_cType);
    EXPECT_EQ(4, pField->m_wLength);
    std::vector<std::string> names{pField->m_Name};
    while (auto pNext = pTable->GetNextFieldInfo()) {
        names.push_back(pNext->m_Name);
    }
    EXPECT_EQ((std::vector<std::string>{"ID", "NAME", "KIND", "NOTE"}), names);
    EXPECT_EQ(nullptr, pTable->GetNextFieldInfo());
}

TEST_F(KrdTableTest, DefinitionsRefuseNullRecordsAndNames) {
    KrdTableCodebase table;
    EXPECT_EQ(-1, table.AddFieldInfo(nullptr));
    EXPECT_EQ(-1, table.AddTagInfo(nullptr));
    EXPECT_EQ(-1, table.AddTag(nullptr, "ID", nullptr, false, false, false));
    EXPECT_EQ(-1, table.AddTag("ID", nullptr, nullptr, false, false, false));
    KrdFieldInfo field{"ID", 'C', 4, 0};
    EXPECT_EQ(0, table.AddFieldInfo(&field));
}

// Every operation on a closed table fails without touching anything.
TEST_F(KrdTableTest, ClosedTableRefusesEveryOperation) {
    KrdTableCodebase table;
    std::uint32_t lValue = 5;
    wstring text = u"x";
    std::uint8_t buffer[4] = {};
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(0, table.Close());
    EXPECT_EQ(-1, table.LockRecord());
    EXPECT_EQ(-1, table.Flush());
    EXPECT_EQ(-1, table.AppendStart());
    EXPECT_EQ(-1, table.Append());
    EXPECT_EQ(-1, table.WriteRecord());
    EXPECT_EQ(-1, table.Unlock());
    EXPECT_EQ(-1, table.GetUInt32("ID", lValue));
    EXPECT_EQ(5u, lValue);
    EXPECT_EQ(-1, table.GetString("NAME", text));
    EXPECT_EQ(u"x", text);
    EXPECT_EQ(0, table.GetBytes("ID", buffer, sizeof(buffer)));
    EXPECT_EQ(0u, table.GetFieldLength("ID"));
    EXPECT_EQ(-1, table.Top(nullptr));
    EXPECT_EQ(-1, table.SeekUInt32(1, "ID", true));
    EXPECT_EQ(-1, table.DeleteRecord(-1));
    EXPECT_EQ(-1, table.Pack());
    EXPECT_FALSE(table.IsEof());
    EXPECT_EQ(0.0, table.GetPosition(nullptr));
}

// Another handle holds the table with writing denied: the open falls back to read-only, and
// the read-only table refuses every change but reads.
TEST_F(KrdTableTest, TableThatCannotBeWrittenOpensReadOnlyAndRefusesWrites) {
    auto pOwner = CreateSample();
    ASSERT_TRUE(AppendSample(*pOwner, 3, u"three"));
    ASSERT_EQ(0, pOwner->Close());
    ASSERT_EQ(0, pOwner->Open(Base(), 0, 0, 0, 0));  // not shareable: others may not write

    KrdTableCodebase reader;
    ASSERT_EQ(0, reader.Open(Base(), 0, 0, 0, 1));
    ASSERT_EQ(0, reader.Top(nullptr));
    EXPECT_EQ(-1, reader.WriteRecord());
    EXPECT_EQ(-1, reader.Unlock());
    EXPECT_EQ(-1, reader.DeleteRecord(-1));
    EXPECT_EQ(-1, reader.AppendStart());
    std::uint32_t lId = 0;
    EXPECT_EQ(0, reader.GetUInt32("ID", lId));
    EXPECT_EQ(3u, lId);
    EXPECT_EQ(1, reader.GetRecordCount());
}

// A write, append, delete or pack that fails keeps its answer (-1) and says why with it: the
// step, the table's file, named once, and the cause, carried by the answer and kept as the
// table's last status, which the objects above hand up.
TEST_F(KrdTableTest, AFailingWriteAppendDeleteOrPackKeepsItsReasonBesideItsAnswer) {
    const std::string path = TempPath("table").string();
    const struct {
        const char* m_pName;
        const char* m_pStep;  // the step the message says failed
        std::function<KrdTableAnswer(KrdTable&)> m_Operation;
    } cases[] = {
        {"write", "write a record of",
         [](KrdTable& io_Table) {
             EXPECT_EQ(0, io_Table.GoTo(1));
             EXPECT_EQ(0, io_Table.AssignString("NAME", u"changed"));
             return io_Table.WriteRecord();
         }},
        // An unlock writes the changed record: the write is what failed.
        {"unlock", "write a record of",
         [](KrdTable& io_Table) {
             EXPECT_EQ(0, io_Table.GoTo(1));
             EXPECT_EQ(0, io_Table.AssignString("NAME", u"changed"));
             return io_Table.Unlock();
         }},
        {"append", "append a record to",
         [](KrdTable& io_Table) {
             EXPECT_EQ(0, io_Table.AppendStart());
             EXPECT_EQ(0, io_Table.AssignUInt32("ID", 9));
             return io_Table.Append();
         }},
        {"delete", "delete a record of",
         [](KrdTable& io_Table) { return io_Table.DeleteRecord(1); }},
        {"pack", "pack",
         [](KrdTable& io_Table) {
             plat::fs::File::FailWritesAfterForTesting(-1);
             if (io_Table.DeleteRecord(1) != 0) {
                 return KrdTableAnswer();  // not the failure looked for
             }
             plat::fs::File::FailWritesAfterForTesting(0);
             return io_Table.Pack();
         }},
    };
    for (const auto& c : cases) {
        auto pTable = CreateSample();
        ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
        ASSERT_TRUE(AppendSample(*pTable, 2, u"two"));
        ASSERT_TRUE(pTable->GetLastStatus().IsOk());
        // The disk runs full with the next byte written.
        plat::fs::File::FailWritesAfterForTesting(0);
        const KrdTableAnswer answer = c.m_Operation(*pTable);
        plat::fs::File::FailWritesAfterForTesting(-1);
        EXPECT_EQ(-1, answer) << c.m_pName;
        const plat::Status& cause = pTable->GetLastStatus();
        EXPECT_EQ(answer.GetStatus().Message(), cause.Message()) << c.m_pName;
        // The full disk stays one up to the caller, which words it as such.
        EXPECT_EQ(cause.Code(), plat::ErrorCode::DiskFull) << c.m_pName << ": " << cause.Message();
        EXPECT_NE(cause.Message().find("No space left on device"), std::string::npos)
            << c.m_pName << ": " << cause.Message();
        const std::size_t lNamed = cause.Message().find(path);
        EXPECT_NE(lNamed, std::string::npos) << c.m_pName << ": " << cause.Message();
        EXPECT_EQ(cause.Message().find(path + ".dbf", lNamed + 1), std::string::npos)
            << c.m_pName << ": " << cause.Message();
        EXPECT_EQ(cause.Message().rfind("cannot " + std::string(c.m_pStep), 0), 0u)
            << c.m_pName << ": " << cause.Message();
        pTable.reset();
        EndThreadTables();
    }

    // A table opened read-only because another open denies writing refuses a write, an append
    // and a change of a field, and says so with that cause: the table is in use.
    auto pOwner = CreateSample();
    ASSERT_TRUE(AppendSample(*pOwner, 3, u"three"));
    ASSERT_EQ(0, pOwner->Close());
    ASSERT_EQ(0, pOwner->Open(Base(), 0, 0, 0, 0));
    KrdTableCodebase reader;
    ASSERT_EQ(0, reader.Open(Base(), 0, 0, 0, 1));
    ASSERT_EQ(0, reader.Top(nullptr));
    const std::pair<const char*, std::function<std::int16_t()>> writes[] = {
        {"write", [&] { return reader.WriteRecord(); }},
        {"append", [&] { return reader.AppendStart(); }},
        {"assign", [&] { return reader.AssignString("NAME", u"changed"); }},
    };
    for (const auto& [pName, write] : writes) {
        EXPECT_EQ(-1, write()) << pName;
        EXPECT_EQ(plat::ErrorCode::InUse, reader.GetLastStatus().Code()) << pName;
        for (const std::string& expected : {path, std::string("open read-only")}) {
            EXPECT_NE(reader.GetLastStatus().Message().find(expected), std::string::npos)
                << pName << ": " << reader.GetLastStatus().Message();
        }
    }
}

TEST_F(KrdTableTest, ReadOnlyFilesOnWritableMediaAreMadeWritable) {
    {
        auto pTable = CreateSample();
        ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
    }
    std::string base = NarrowText(Base());
    for (const char* pExtension : {".dbf", ".fpt"}) {
        ASSERT_TRUE(plat::fs::SetAttributes(base + pExtension, plat::fs::kAttributeReadOnly));
    }
    EXPECT_TRUE(IsTableReadOnlyA(base.c_str()));
    EXPECT_TRUE(HasReadOnlyTableFileA(base.c_str()));

    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(Base(), 0, 0, 0, 0));
    EXPECT_FALSE(IsTableReadOnlyA(base.c_str()));
    ASSERT_EQ(0, table.Top(nullptr));
    EXPECT_EQ(0, table.AssignString("NAME", u"changed"));
    EXPECT_EQ(0, table.WriteRecord());
}

TEST_F(KrdTableTest, TableFileChecks) {
    std::string base = NarrowText(Base("files"));
    EXPECT_TRUE(IsTableReadOnlyA(base.c_str()));  // no data file
    EXPECT_FALSE(ClearTableFilesReadOnlyA(base.c_str()));
    EXPECT_TRUE(IsTableReadOnlyA(nullptr));
    EXPECT_FALSE(ClearTableFilesReadOnlyA(nullptr));
    CreateSample("files");
    EXPECT_FALSE(IsTableReadOnlyA(base.c_str()));
    ASSERT_TRUE(plat::fs::SetAttributes(base + ".fpt", plat::fs::kAttributeReadOnly));
    EXPECT_TRUE(IsTableReadOnlyA(base.c_str()));
    EXPECT_TRUE(ClearTableFilesReadOnly(WidenText(base)));
    EXPECT_FALSE(IsTableReadOnlyA(base.c_str()));
    std::string tooLong(300, 'x');
    EXPECT_FALSE(ClearTableFilesReadOnlyA(tooLong.c_str()));
}

TEST_F(KrdTableTest, CreateNeverReplacesReadOnlyFiles) {
    CreateSample("kept");
    std::string base = NarrowText(Base("kept"));
    ASSERT_TRUE(plat::fs::SetAttributes(base + ".dbf", plat::fs::kAttributeReadOnly));
    KrdTableCodebase table;
    AddSampleFields(table);
    EXPECT_EQ(-1, table.Open(Base("kept"), 1, 0, 0, 0));
    EXPECT_FALSE(table.IsOpen());
}

// A pack whose reopen fails throws code 9 through Pack; the semaphore is given back all the
// same, and the destructor's pack never throws.
TEST_F(KrdTableTest, FailedReopenInsidePackReleasesTheLock) {
    auto pTable = CreateSample("gone");
    ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
    ASSERT_TRUE(AppendSample(*pTable, 2, u"two"));
    ASSERT_EQ(0, pTable->DeleteRecord(1));
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        std::filesystem::remove(TempPath(std::string("gone") + pExtension));
    }
    EXPECT_THROW(static_cast<void>(pTable->Pack()), KruException);
    EXPECT_TRUE(SemaphoreIsFree());
    EXPECT_FALSE(pTable->IsOpen());

    auto pOther = CreateSample("gone2");
    ASSERT_TRUE(AppendSample(*pOther, 1, u"one"));
    ASSERT_EQ(0, pOther->DeleteRecord(1));
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        std::filesystem::remove(TempPath(std::string("gone2") + pExtension));
    }
    EXPECT_NO_THROW(pOther.reset());
    EXPECT_TRUE(SemaphoreIsFree());
}

TEST_F(KrdTableTest, OperationsHoldTheSemaphoreOnlyWhileTheyRun) {
    auto pTable = CreateSample();
    ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
    EXPECT_TRUE(SemaphoreIsFree());
    // Pack runs Unlock and Open inside itself; it would wait for ever if they waited again.
    ASSERT_EQ(0, pTable->DeleteRecord(1));
    ASSERT_EQ(0, pTable->Pack());
    EXPECT_TRUE(SemaphoreIsFree());
    EXPECT_EQ(0, pTable->GetRecordCount());

    // While another holder has the semaphore, an operation waits for it.
    KruSemaphore holder;
    ASSERT_TRUE(holder.Wait(-1));
    std::atomic<bool> bDone{false};
    std::thread waiter([&] {
        // A table object belongs to its thread; this one only waits on the semaphore.
        KrdTableCodebase other;
        other.IsOpen();
        bDone = true;
        krd::testing::EndThreadTables();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bDone);
    holder.Release();
    waiter.join();
    EXPECT_TRUE(bDone);
}

TEST_F(KrdTableTest, AHeldLockSpansSeveralOperations) {
    auto pTable = CreateSample();
    ASSERT_TRUE(pTable->HoldLock());
    EXPECT_FALSE(pTable->HoldLock());  // held already
    EXPECT_FALSE(SemaphoreIsFree());
    // Operations of the holder run under the held lock without waiting again.
    ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
    EXPECT_EQ(0, pTable->SeekUInt32(1, "ID", true));
    EXPECT_FALSE(SemaphoreIsFree());
    EXPECT_TRUE(pTable->ReleaseLock());
    EXPECT_TRUE(SemaphoreIsFree());
    EXPECT_FALSE(pTable->ReleaseLock());  // nothing held

    // A table object that goes while holding the lock gives it back.
    ASSERT_TRUE(pTable->HoldLock());
    pTable.reset();
    EXPECT_TRUE(SemaphoreIsFree());
}

TEST_F(KrdTableTest, AppendWriteAndLock) {
    auto pTable = CreateSample();
    EXPECT_EQ(-1, pTable->LockRecord());  // no current record
    ASSERT_TRUE(AppendSample(*pTable, 1, u"one"));
    EXPECT_EQ(1, pTable->GetRecordNumber());
    EXPECT_EQ(0, pTable->LockRecord());
    EXPECT_EQ(0, pTable->AssignString("NAME", u"uno"));
    EXPECT_EQ(0, pTable->WriteRecord());
    EXPECT_EQ(0, pTable->Unlock());

    KrdTableCodebase reader;
    ASSERT_EQ(0, reader.Open(Base(), 0, 0, 0, 1));
    ASSERT_EQ(0, reader.GoTo(1));
    wstring name;
    EXPECT_EQ(0, reader.GetString("NAME", name));
    EXPECT_EQ(u"uno", name);

    // A record lock keeps other handles out until it is released.
    ASSERT_EQ(0, pTable->LockRecord());
    EXPECT_EQ(static_cast<std::int16_t>(plat::xbase::EngineResult::kLocked), reader.LockRecord());
    ASSERT_EQ(0, pTable->Unlock());
    EXPECT_EQ(0, reader.LockRecord());
}

// Several table objects of one thread may open one data file; one of them may even create
// the table anew while another has it open.
TEST_F(KrdTableTest, TableCreatedWhileAnotherObjectHasItOpen) {
    auto pFirst = CreateSample("twice", 1);
    ASSERT_TRUE(AppendSample(*pFirst, 1, u"one"));
    KrdTableCodebase second;
    AddSampleFields(second);
    ASSERT_EQ(0, second.Open(Base("twice"), 1, 0, 0, 1));
    EXPECT_EQ(0, second.GetRecordCount());
    EXPECT_TRUE(AppendSample(second, 2, u"two"));
    EXPECT_EQ(1, pFirst->GetRecordCount());
}

}  // namespace
