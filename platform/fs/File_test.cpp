/*
 * Opens real files on a temporary drive C in the various access, disposition and sharing modes,
 * and checks contents, refusals and attributes against what the host system itself reports.
 * Opening is the centre: a disposition decides what happens to an existing or missing file, the
 * read-only attribute can refuse the open, and the sharing mode decides whether two opens may
 * stand side by side. An open lasts until Close or until its object goes out of scope, so inner
 * blocks end a hold before the next check. The staged replacements are tested here as well, with
 * their data written through the same file interface.
 */
#include "platform/fs/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fs/Attributes.h"
#include "platform/fs/DriveCTest.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/Replacement.h"
#include "testsupport/TestEnvironment.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

using FileHandleTest = DriveCTest;

TEST_F(FileHandleTest, WritesReadsSeeksAndMeasures) {
    Result<File> file = File::Open("C:\\data.bin", Access::ReadWrite, Disposition::CreateNew);
    ASSERT_TRUE(file) << file.Message();
    ASSERT_TRUE(file->Write("hello world", 11));
    EXPECT_EQ(*file->Size(), 11u);
    EXPECT_EQ(*file->Seek(6, SeekFrom::Begin), 6u);
    char buffer[16] = {};
    // 16 bytes are asked for, but from position 6 of 11 just 5 are left. The next read, at the
    // end, answers 0 and not a failure.
    EXPECT_EQ(*file->Read(buffer, sizeof buffer), 5u);  // short only at the end
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(*file->Read(buffer, sizeof buffer), 0u);
    // The position stands at the end of the file after the reads, so the "J" lands at the front
    // through the offset given here.
    ASSERT_TRUE(file->WriteAt(0, "J", 1));
    EXPECT_EQ(*file->ReadAt(0, buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "Jello");
    // Cuts "Jello world" down to its first 5 bytes.
    ASSERT_TRUE(file->SetSize(5));
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(ReadFileBytes(Host("data.bin")), "Jello");
    // Using a closed file throws, unlike a failed operation, which comes back as a result code.
    EXPECT_THROW((void)file->Read(buffer, 1), UsageError);  // misuse: the file is closed
}

TEST_F(FileHandleTest, ANameWithACodePageLetterIsCreatedAsWrittenAndFoundInAnyCase) {
    // The disk holds the name in UTF-8, where the accented letter takes two bytes; the Windows
    // paths below carry it as one code page byte.
    stdfs::create_directory(Host("Caf\xC3\xA9"));
    {
        // \xC9 is the capital of \xE9, so finding the existing folder needs case folding beyond
        // the ASCII letters. The inner block closes the file before its bytes are read back.
        Result<File> created =
            File::Open("C:\\CAF\xC9\\R\xE9sum\xE9.txt", Access::Write, Disposition::CreateNew);
        ASSERT_TRUE(created) << created.Message();
        ASSERT_TRUE(created->Write("cv", 2));
    }
    // On disk in UTF-8, in the folder that already existed, with the new name as written.
    EXPECT_EQ(ReadFileBytes(Host("Caf\xC3\xA9/R\xC3\xA9sum\xC3\xA9.txt")), "cv");
    // Now the file name itself has its accented letters in the other case.
    Result<File> found =
        File::Open("c:\\caf\xE9\\R\xC9SUM\xC9.TXT", Access::Read, Disposition::OpenExisting);
    ASSERT_TRUE(found) << found.Message();
    char buffer[4] = {};
    EXPECT_EQ(*found->Read(buffer, sizeof buffer), 2u);
}

TEST_F(FileHandleTest, AStagedNewFileAppearsOnlyWholeAtCommit) {
    // Lists the raw folder, so temporary names are seen too. The result is not sorted, which is
    // enough here because at most one entry is expected.
    const auto Names = [this] {
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(DriveC())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    };
    {
        // Dropped without Commit: nothing of it stays, under any name.
        auto staged = Replacement::Begin(Host("part.bin"), Staging::Always);
        ASSERT_TRUE(staged) << staged.Message();
        ASSERT_TRUE((*staged)->Data().Write("half", 4));
        EXPECT_FALSE(stdfs::exists(Host("part.bin")));
        // Nothing stood under the name at Begin, so there is no file to replace.
        EXPECT_FALSE((*staged)->ReplacesAFile());
    }
    // Leaving the block destroyed the uncommitted replacement, and its temporary file went with
    // it.
    EXPECT_TRUE(Names().empty());

    auto staged = Replacement::Begin(Host("whole.bin"), Staging::Always);
    ASSERT_TRUE(staged) << staged.Message();
    ASSERT_TRUE((*staged)->Data().Write("whole", 5));
    // The data is already written, but the final name must stay free until Commit.
    EXPECT_FALSE(stdfs::exists(Host("whole.bin")));
    ASSERT_TRUE((*staged)->Commit());
    EXPECT_EQ(ReadFileBytes(Host("whole.bin")), "whole");
    EXPECT_EQ(Names(), std::vector<std::string>{"whole.bin"});

    // By default a free name is written in place.
    auto direct = Replacement::Begin(Host("direct.bin"));
    ASSERT_TRUE(direct) << direct.Message();
    // Without Staging::Always the file is visible under its own name straight after Begin, before
    // any Commit.
    EXPECT_TRUE(stdfs::exists(Host("direct.bin")));
}

TEST_F(FileHandleTest, DispositionsAnswerAsTheirNamesSay) {
    WriteFileBytes(Host("old.txt"), "old content");
    EXPECT_EQ(File::Open("C:\\old.txt", Access::Write, Disposition::CreateNew).Code(),
              ErrorCode::Exists);
    EXPECT_EQ(File::Open("C:\\none.txt", Access::Read, Disposition::OpenExisting).Code(),
              ErrorCode::NotFound);
    // Opening in a missing folder answers NotFound, even though this disposition would create the
    // file.
    EXPECT_EQ(File::Open("C:\\nodir\\x.txt", Access::Write, Disposition::CreateAlways).Code(),
              ErrorCode::NotFound);
    stdfs::create_directory(Host("folder"));
    EXPECT_EQ(File::Open("C:\\folder", Access::Read, Disposition::OpenExisting).Code(),
              ErrorCode::IsFolder);
    {
        // OpenAlways keeps what the file holds and starts writing at position 0, so "new" covers
        // the "old" of "old content".
        Result<File> kept = File::Open("C:\\OLD.TXT", Access::Write, Disposition::OpenAlways);
        ASSERT_TRUE(kept);
        ASSERT_TRUE(kept->Write("new", 3));
    }
    EXPECT_EQ(ReadFileBytes(Host("old.txt")), "new content");
    // CreateAlways empties the existing file on opening alone; nothing is written to it.
    ASSERT_TRUE(File::Open("C:\\old.txt", Access::Write, Disposition::CreateAlways));
    EXPECT_EQ(ReadFileBytes(Host("old.txt")), "");
}

TEST_F(FileHandleTest, ReadOnlyFilesRefuseWritesAndDeletesEvenForRoot) {
    WriteFileBytes(Host("locked.txt"), "keep me");
    ASSERT_TRUE(SetAttributes("C:\\locked.txt", kAttributeReadOnly));
    struct stat info {};
    ASSERT_EQ(stat(Host("locked.txt").c_str(), &info), 0);
    // The attribute shows on the host as all three write bits being off, for owner, group and
    // others.
    EXPECT_EQ(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
    EXPECT_TRUE(IsReadOnly("C:\\LOCKED.TXT"));

    // Root is not stopped by permission bits, so the open itself has to refuse. CreateAlways and
    // TruncateExisting matter most here: a check made after the cut would come too late.
    for (Disposition disposition : {Disposition::OpenExisting, Disposition::OpenAlways,
                                    Disposition::CreateAlways, Disposition::TruncateExisting}) {
        Result<File> file = File::Open("C:\\locked.txt", Access::Write, disposition);
        ASSERT_FALSE(file);
        EXPECT_EQ(file.Code(), ErrorCode::ReadOnly);
        // The call used a Windows path, but the message names the host path.
        EXPECT_NE(file.Message().find(Host("locked.txt")), std::string::npos) << file.Message();
    }
    // Truncating changes the file even when it is opened for reading, so it is refused as well.
    EXPECT_EQ(File::Open("C:\\locked.txt", Access::Read, Disposition::TruncateExisting).Code(),
              ErrorCode::ReadOnly);
    EXPECT_EQ(RemoveFile("C:\\locked.txt").Code(), ErrorCode::ReadOnly);
    // None of the refused opens emptied the file on the way to its refusal.
    EXPECT_EQ(ReadFileBytes(Host("locked.txt")), "keep me");
    EXPECT_TRUE(File::Open("C:\\locked.txt", Access::Read, Disposition::OpenExisting));

    // Clearing the attribute makes it writable again.
    ASSERT_TRUE(SetAttributes("C:\\locked.txt", kAttributeNormal));
    EXPECT_FALSE(IsReadOnly("C:\\locked.txt"));
    EXPECT_TRUE(File::Open("C:\\locked.txt", Access::Write, Disposition::OpenExisting));
    EXPECT_TRUE(RemoveFile("C:\\locked.txt"));
    EXPECT_FALSE(stdfs::exists(Host("locked.txt")));
}

// The open that examines the file after opening it refuses exactly what the open that looks
// first refuses, and answers the facts of the file it opened.
TEST_F(FileHandleTest, AnOpenWithFactsRefusesAsTheOpenDoesAndTellsTheFileItOpened) {
    WriteFileBytes(Host("plain.txt"), "twelve bytes");
    WriteFileBytes(Host("locked.txt"), "keep me");
    ASSERT_TRUE(SetAttributes("C:\\locked.txt", kAttributeReadOnly));
    stdfs::create_directory(Host("folder"));
    // Each row is opened by host path. Read access to the read-only file is allowed, write access
    // is not, and the folder answers IsFolder whatever the access.
    const struct {
        const char* m_pName;
        Access m_Access;
        Disposition m_Disposition;
        ErrorCode m_Expected;
    } cases[] = {
        {"plain.txt", Access::ReadWrite, Disposition::OpenExisting, ErrorCode::None},
        {"locked.txt", Access::Read, Disposition::OpenExisting, ErrorCode::None},
        {"locked.txt", Access::ReadWrite, Disposition::OpenExisting, ErrorCode::ReadOnly},
        {"locked.txt", Access::Write, Disposition::OpenAlways, ErrorCode::ReadOnly},
        {"folder", Access::Read, Disposition::OpenExisting, ErrorCode::IsFolder},
        {"folder", Access::ReadWrite, Disposition::OpenAlways, ErrorCode::IsFolder},
        {"none.txt", Access::Read, Disposition::OpenExisting, ErrorCode::NotFound},
        {"made.txt", Access::ReadWrite, Disposition::OpenAlways, ErrorCode::None},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pName);
        const std::string host = Host(test.m_pName);
        EntryFacts facts;
        Result<File> file = File::OpenHostWithFacts(host, test.m_Access, test.m_Disposition, facts);
        EXPECT_EQ(file.Code(), test.m_Expected) << file.Message();
        if (!file) {
            EXPECT_NE(file.Message().find(host), std::string::npos) << file.Message();
            // The open without facts must refuse in the same way. Repeating it is harmless because
            // a refused open has created nothing.
            EXPECT_EQ(File::OpenHost(host, test.m_Access, test.m_Disposition).Code(),
                      test.m_Expected);
            continue;
        }
        // Asks the open file again, to compare with the facts filled in while opening. For
        // "made.txt" this covers a file that the open has just created.
        Result<EntryFacts> asked = file->Facts();
        ASSERT_TRUE(asked);
        EXPECT_TRUE(facts.m_bRegular);
        EXPECT_EQ(facts.m_Size, asked->m_Size);
        EXPECT_EQ(facts.m_bReadOnly, asked->m_bReadOnly);
        // Device and inode together identify a file, so this proves that the facts belong to the
        // file now found under that name.
        EXPECT_EQ((FileIdentity{facts.m_lDevice, facts.m_lInode}), HostFileIdentity(host).Value());
    }
    EXPECT_EQ(ReadFileBytes(Host("locked.txt")), "keep me");

    // A new file is not looked for before it is made; what stands in its way still names itself.
    Result<File> root = File::OpenFolder(DriveC());
    ASSERT_TRUE(root);
    // A folder in the way gives IsFolder, while a file in the way gives Exists.
    EXPECT_EQ(root->OpenAt("folder", Access::Write, Disposition::CreateNew).Code(),
              ErrorCode::IsFolder);
    EXPECT_EQ(root->OpenAt("plain.txt", Access::Write, Disposition::CreateNew).Code(),
              ErrorCode::Exists);
    EXPECT_TRUE(root->OpenAt("new.txt", Access::Write, Disposition::CreateNew));
}

TEST_F(FileHandleTest, HiddenSystemAndArchiveLiveInTheExtendedAttribute) {
    WriteFileBytes(Host("a.txt"), "a");
    EXPECT_EQ(*GetAttributes("C:\\a.txt"), kAttributeNormal);
    ASSERT_TRUE(SetAttributes("C:\\a.txt", kAttributeHidden | kAttributeArchive));
    EXPECT_EQ(*GetAttributes("C:\\a.txt"), kAttributeHidden | kAttributeArchive);

    char stored[32] = {};
    // Reads the stored value past our own functions. getxattr adds no terminating zero, so the
    // string below is built from the returned length.
    const ssize_t lLength =
        getxattr(Host("a.txt").c_str(), "user.DOSATTRIB", stored, sizeof stored);
    ASSERT_GT(lLength, 0) << "the file system of the test folder keeps user attributes";
    // The value is hexadecimal text: hidden is 0x02 and archive 0x20, together 0x22.
    EXPECT_EQ(std::string(stored, static_cast<std::size_t>(lLength)), "0x22");

    // Read-only joins without disturbing the others, and clearing one keeps the rest.
    ASSERT_TRUE(
        SetAttributes("C:\\a.txt", kAttributeHidden | kAttributeReadOnly | kAttributeSystem));
    EXPECT_EQ(*GetAttributes("C:\\a.txt"),
              kAttributeHidden | kAttributeReadOnly | kAttributeSystem);
    ASSERT_TRUE(SetAttributes("C:\\a.txt", 0));
    EXPECT_EQ(*GetAttributes("C:\\a.txt"), kAttributeNormal);
    // With no attribute left, the extended attribute is removed and not stored as zero; getxattr
    // then answers -1.
    EXPECT_LT(getxattr(Host("a.txt").c_str(), "user.DOSATTRIB", stored, sizeof stored), 0);

    // A value in a form we do not read counts as clear.
    ASSERT_EQ(setxattr(Host("a.txt").c_str(), "user.DOSATTRIB", "\x04\x00", 2, 0), 0);
    EXPECT_EQ(*GetAttributes("C:\\a.txt"), kAttributeNormal);

    stdfs::create_directory(Host("dir"));
    EXPECT_EQ(*GetAttributes("C:\\DIR"), kAttributeDirectory);
    EXPECT_EQ(GetAttributes("C:\\missing").Code(), ErrorCode::NotFound);
    EXPECT_TRUE(IsReadOnly("C:\\missing"));  // unreadable attributes count as read-only
}

TEST_F(FileHandleTest, ExclusiveOpensAndTheInUseProbe) {
    WriteFileBytes(Host("t.dbf"), "table");
    // The probe has to let go of the file again, or the opens below would find it in use.
    EXPECT_FALSE(*IsFileInUse("C:\\t.dbf"));
    {
        Result<File> shared = File::Open("C:\\t.dbf", Access::Read, Disposition::OpenExisting);
        ASSERT_TRUE(shared);
        // An open in the same process counts too, even a shared one for reading.
        EXPECT_TRUE(*IsFileInUse("C:\\T.DBF"));
        // Two shared opens go together; the exclusive one after it is refused while the first is
        // held.
        EXPECT_TRUE(File::Open("C:\\t.dbf", Access::Read, Disposition::OpenExisting));
        EXPECT_EQ(File::Open("C:\\t.dbf", Access::Read, Disposition::OpenExisting, Share::Exclusive)
                      .Code(),
                  ErrorCode::InUse);
    }
    EXPECT_FALSE(*IsFileInUse("C:\\t.dbf"));
    {
        Result<File> exclusive =
            File::Open("C:\\t.dbf", Access::ReadWrite, Disposition::OpenExisting, Share::Exclusive);
        ASSERT_TRUE(exclusive);
        // An exclusive open also keeps out an open that merely wants to read and share.
        EXPECT_EQ(File::Open("C:\\t.dbf", Access::Read, Disposition::OpenExisting).Code(),
                  ErrorCode::InUse);
    }
    // A missing file is a failure and not "free", so callers must check the result before using
    // its value.
    EXPECT_EQ(IsFileInUse("C:\\none.dbf").Code(), ErrorCode::NotFound);
}

TEST_F(FileHandleTest, AnotherProcessHoldingTheFileIsSeen) {
    WriteFileBytes(Host("shared.dbf"), "x");
    // One pipe for each direction: the child reports that it holds the file, and the parent tells
    // it when to end.
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child keeps this open while it waits for the parent's byte, so the probe below runs
        // during the hold.
        Result<File> held = File::Open("C:\\shared.dbf", Access::Read, Disposition::OpenExisting);
        const char ready = held ? 'y' : 'n';
        (void)!write(toParent[1], &ready, 1);
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        // _exit leaves without running destructors or the test framework's clean-up in the child.
        // The system closes the child's files as the process ends.
        _exit(0);
    }
    char ready = 0;
    // Blocks until the child has tried its open; probing earlier could find the file still free.
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'y');
    EXPECT_TRUE(*IsFileInUse("C:\\shared.dbf"));
    (void)!write(toChild[1], "g", 1);
    int lStatus = 0;
    // Waits for the child to be gone, so that its hold has surely ended before the last probe.
    waitpid(child, &lStatus, 0);
    EXPECT_FALSE(*IsFileInUse("C:\\shared.dbf"));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) {
        close(fd);
    }
}

TEST_F(FileHandleTest, AFullDiskIsAFailureNotASuccess) {
    // Drive Z leads to the host's root folder. On Linux /dev/full can be opened like a file, but
    // every write to it fails for lack of space.
    Result<File> full = File::Open("Z:\\dev\\full", Access::Write, Disposition::OpenExisting);
    ASSERT_TRUE(full) << full.Message();
    const Status written = full->Write("data", 4);
    // The open succeeded, so the shortage shows at the write and must come back as DiskFull, with
    // the host path in the message.
    EXPECT_EQ(written.Code(), ErrorCode::DiskFull);
    EXPECT_NE(written.Message().find("/dev/full"), std::string::npos) << written.Message();
}

}  // namespace
}  // namespace plat::fs
