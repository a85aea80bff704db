/*
 * Creates, removes, copies and moves real files and folders through Windows paths on a temporary
 * drive C, then looks at the host folder to see what is there. Each test judges an operation by
 * the code it answers, the bytes and names on disk, and often the paths announced. The fixture
 * feeds the announcements into one list, in the order they arrive, so a test that sets files up
 * with operations of its own clears the list before the step it measures. Host() gives the disk
 * path behind a drive path and is written in the exact letter case on disk, while the Windows
 * paths vary the case on purpose.
 */
#include "platform/fs/FileOperations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/Attributes.h"
#include "platform/fs/DriveCTest.h"
#include "platform/fs/File.h"
#include "platform/fs/ReplaceNotice.h"
#include "testsupport/TestEnvironment.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

// Holds one replace listener for the length of each test. The listener writes into the fixture
// itself, so it must be registered and removed in step with the fixture's life.
class FileOperationsTest : public DriveCTest {
protected:
    void SetUp() override {
        // The drive is set up before the listener is added, so nothing announced during that
        // set-up could reach m_Announced.
        DriveCTest::SetUp();
        // Each path is stored as a string of the fixture's own, so it can be compared after the
        // notice is gone.
        m_ListenerId = AddReplaceListener(
            [this](const ReplaceNotice& in_Notice) { m_Announced.emplace_back(in_Notice.m_Path); });
    }
    // The listener captures this. Left registered, it would write into a destroyed vector at the
    // next notice of a later test.
    void TearDown() override { RemoveReplaceListener(m_ListenerId); }

    // Names in the folder, to show that no temporary sibling was left behind.
    std::vector<std::string> Listing(const std::string& in_Folder) const {
        std::vector<std::string> names;
        // The iterator skips just the dot and dot-dot entries, so a hidden temporary sibling would
        // show up in the result.
        for (const auto& entry : stdfs::directory_iterator(Host(in_Folder))) {
            names.push_back(entry.path().filename().string());
        }
        // The iterator gives names in no fixed order. Sorting goes by byte value, so capitals come
        // first: "NEU.dbf" stands before "b.dbf" in the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Kept from SetUp so that TearDown can remove exactly this listener.
    ReplaceListenerId m_ListenerId = 0;
    // The announced paths in order of arrival, spelled as the caller wrote them.
    std::vector<std::string> m_Announced;
};

TEST_F(FileOperationsTest, FoldersAreCreatedOnceAndRemovedOnlyWhenEmpty) {
    ASSERT_TRUE(CreateFolder("C:\\New"));
    EXPECT_TRUE(stdfs::is_directory(Host("New")));
    // The host folder is called "New". Without a lookup that ignores letter case, a case-sensitive
    // disk would take "NEW" as a second folder.
    EXPECT_EQ(CreateFolder("C:\\NEW").Code(), ErrorCode::Exists);
    // The folder "a" is missing, so the answer concerns the parent and not the name "b".
    EXPECT_EQ(CreateFolder("C:\\a\\b").Code(), ErrorCode::PathNotFound);

    WriteFileBytes(Host("New/f.txt"), "x");
    EXPECT_EQ(RemoveFolder("C:\\new").Code(), ErrorCode::NotEmpty);
    EXPECT_EQ(RemoveFolder("C:\\new\\f.txt").Code(), ErrorCode::NotFolder);
    EXPECT_EQ(RemoveFile("C:\\new").Code(), ErrorCode::IsFolder);
    ASSERT_TRUE(RemoveFile("C:\\new\\F.TXT"));
    // The folder is still there and just the file is gone, hence NotFound and not PathNotFound.
    EXPECT_EQ(RemoveFile("C:\\new\\f.txt").Code(), ErrorCode::NotFound);
    ASSERT_TRUE(RemoveFolder("C:\\new"));
    EXPECT_FALSE(stdfs::exists(Host("New")));
}

TEST_F(FileOperationsTest, RemovingALinkNeverTouchesWhatItPointsTo) {
    stdfs::create_directories(m_Temp.Path() / "outside");
    WriteFileBytes(m_Temp.Path() / "outside" / "precious.txt", "keep");
    stdfs::create_directory_symlink(m_Temp.Path() / "outside", Host("link"));
    stdfs::create_symlink(m_Temp.Path() / "outside" / "precious.txt", Host("filelink"));
    ASSERT_TRUE(SetAttributes("C:\\filelink", kAttributeReadOnly));  // the target becomes read-only

    ASSERT_TRUE(RemoveFolder("C:\\link"));
    // This succeeds although the file behind the link is read-only: the read-only rule is applied
    // to the link being deleted, not to what it points to.
    ASSERT_TRUE(RemoveFile("C:\\filelink"));
    // symlink_status looks at the link itself. A plain exists() follows links and would also
    // answer false for a link left behind with its target gone.
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(Host("link"))));
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(Host("filelink"))));
    EXPECT_EQ(ReadFileBytes(m_Temp.Path() / "outside" / "precious.txt"), "keep");
}

TEST_F(FileOperationsTest, CopyKeepsTimeAndReadOnlyAndReplacesOnlyWhenAllowed) {
    WriteFileBytes(Host("src.dbf"), "source bytes");
    // 1234567890 seconds plus 500 nanoseconds. The odd half microsecond would be lost by a copy
    // that kept time to the microsecond, and the LL suffix makes the product 64 bits wide, as it
    // does not fit in 32.
    const std::int64_t kTime = 1000000000LL * 1234567890 + 500;
    ASSERT_TRUE(SetModifiedTime("C:\\src.dbf", kTime));
    ASSERT_TRUE(SetAttributes("C:\\src.dbf", kAttributeReadOnly | kAttributeArchive));

    // The source is found in another letter case, while the new target takes its name as written:
    // the next line reads "Copy.dbf" from disk.
    ASSERT_TRUE(CopyFile("C:\\SRC.DBF", "C:\\Copy.dbf"));
    EXPECT_EQ(ReadFileBytes(Host("Copy.dbf")), "source bytes");
    Result<FileInfo> copy = GetFileInfo("C:\\copy.dbf");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->m_ModifiedNs, kTime);
    EXPECT_EQ(copy->m_lAttributes, kAttributeReadOnly | kAttributeArchive);

    // The read-only copy is not replaced unless asked; a writable one is, when allowed.
    EXPECT_EQ(CopyFile("C:\\src.dbf", "C:\\copy.dbf").Code(), ErrorCode::ReadOnly);
    WriteFileBytes(Host("other.dbf"), "other bytes");
    CopyOptions overReadOnly;
    overReadOnly.m_bReplaceReadOnly = true;
    // The option lifts the read-only refusal of the copy just above. The target then takes the
    // attributes of other.dbf, so its own read-only mark does not come back.
    ASSERT_TRUE(CopyFile("C:\\other.dbf", "C:\\copy.dbf", overReadOnly));
    EXPECT_EQ(ReadFileBytes(Host("Copy.dbf")), "other bytes");
    EXPECT_FALSE(IsReadOnly("C:\\copy.dbf")) << "the copy takes the source's attributes";
    // Removed here so that the listing at the end holds two names.
    ASSERT_TRUE(RemoveFile("C:\\other.dbf"));
    ASSERT_TRUE(SetAttributes("C:\\copy.dbf", kAttributeNormal));
    WriteFileBytes(Host("Copy.dbf"), "old");
    CopyOptions noReplace;
    noReplace.m_bFailIfExists = true;
    EXPECT_EQ(CopyFile("C:\\src.dbf", "C:\\copy.dbf", noReplace).Code(), ErrorCode::Exists);
    EXPECT_EQ(ReadFileBytes(Host("Copy.dbf")), "old");
    // The copies and the removal above have announced paths of their own.
    m_Announced.clear();
    ASSERT_TRUE(CopyFile("C:\\src.dbf", "C:\\copy.dbf"));
    EXPECT_EQ(ReadFileBytes(Host("Copy.dbf")), "source bytes");
    EXPECT_EQ(m_Announced, (std::vector<std::string>{"C:\\copy.dbf"}))
        << "the target that is overwritten is announced, not the source";

    // Both names lead to one file, as they differ in letter case alone. src.dbf is also read-only,
    // yet the answer is InUse and not ReadOnly.
    EXPECT_EQ(CopyFile("C:\\src.dbf", "C:\\SRC.dbf").Code(), ErrorCode::InUse);
    EXPECT_EQ(CopyFile("C:\\none.dbf", "C:\\x.dbf").Code(), ErrorCode::NotFound);
    // Neither the refused copies nor the one with a missing source left a temporary file or an
    // "x.dbf".
    EXPECT_EQ(Listing(""), (std::vector<std::string>{"Copy.dbf", "src.dbf"}));
}

// A target that already is the copy (same bytes, time, permissions and attributes) is left in
// place: no new file, no announcement. Any difference, even one the length and time do not
// show, gives a full copy, and the result is the source's in every case.
TEST_F(FileOperationsTest, CopyOverAnIdenticalTargetLeavesItInPlace) {
    const std::int64_t kTime = 1000000000LL * 1234567890 + 500;
    struct Case {
        const char* m_pName;
        std::string m_Bytes;
        std::int64_t m_lTime;
        std::uint32_t m_lAttributes;
        // True when the target must stay the same file on disk, with no announcement; false when a
        // full copy must take its place.
        bool m_bKept;
    };
    // After the first row, each row departs from the source in one respect. "source bytxs" has the
    // same 12 bytes in length and the same time, so only comparing content tells it apart; the
    // older one differs by a single nanosecond.
    const Case cases[] = {
        {"identical", "source bytes", kTime, kAttributeArchive, true},
        {"one byte differs", "source bytxs", kTime, kAttributeArchive, false},
        {"shorter", "source", kTime, kAttributeArchive, false},
        {"older", "source bytes", kTime - 1, kAttributeArchive, false},
        {"other attributes", "source bytes", kTime, kAttributeArchive | kAttributeHidden, false},
    };
    WriteFileBytes(Host("src.gif"), "source bytes");
    ASSERT_TRUE(SetModifiedTime("C:\\src.gif", kTime));
    ASSERT_TRUE(SetAttributes("C:\\src.gif", kAttributeArchive));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        WriteFileBytes(Host("copy.gif"), test.m_Bytes);
        // Set after the write, because writing moves the modification time to the present.
        ASSERT_TRUE(SetModifiedTime("C:\\copy.gif", test.m_lTime));
        ASSERT_TRUE(SetAttributes("C:\\copy.gif", test.m_lAttributes));
        // The inode number tells whether the file was replaced. A copy renamed over the target
        // exists beside the old file until the rename, so the two cannot share a number.
        const auto inode = [&] {
            struct stat info {};
            EXPECT_EQ(::stat(Host("copy.gif").c_str(), &info), 0);
            return info.st_ino;
        };
        const auto before = inode();
        m_Announced.clear();
        std::vector<std::uint64_t> seen;
        CopyOptions options;
        options.m_Progress = [&](std::uint64_t in_Bytes) {
            seen.push_back(in_Bytes);
            return true;
        };

        ASSERT_TRUE(CopyFile("C:\\src.gif", "C:\\copy.gif", options));
        EXPECT_EQ(inode() == before, test.m_bKept);
        EXPECT_EQ(m_Announced.empty(), test.m_bKept);
        // The 12 source bytes fit into one default block, giving 0 before it and 12 after it. The
        // same two calls are expected when the target is kept, so a caller's progress display ends
        // at the full size either way.
        EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 12}));
        EXPECT_EQ(ReadFileBytes(Host("copy.gif")), "source bytes");
        Result<FileInfo> copy = GetFileInfo("C:\\copy.gif");
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->m_ModifiedNs, kTime);
        EXPECT_EQ(copy->m_lAttributes, kAttributeArchive);
    }
    EXPECT_EQ(Listing(""), (std::vector<std::string>{"copy.gif", "src.gif"}));
}

TEST_F(FileOperationsTest, CopyReportsProgressPerBlockAndCancelsCleanly) {
    WriteFileBytes(Host("big.bin"), std::string(10000, 'b'));
    WriteFileBytes(Host("empty.bin"), "");
    std::vector<std::uint64_t> seen;
    CopyOptions options;
    options.m_BlockSize = 4096;
    options.m_Progress = [&](std::uint64_t in_Bytes) {
        seen.push_back(in_Bytes);
        return true;
    };
    ASSERT_TRUE(CopyFile("C:\\big.bin", "C:\\big2.bin", options));
    // 10000 bytes are two full blocks of 4096 and a last one of 1808, with the call for 0 ahead of
    // them.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 4096, 8192, 10000}));
    seen.clear();
    ASSERT_TRUE(CopyFile("C:\\empty.bin", "C:\\empty2.bin", options));
    // An empty file still gets two calls: 0 before the first block and 0 again after the empty
    // last block.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 0}));

    // Cancel half-way: the old target stays whole, and no partial file is left anywhere.
    WriteFileBytes(Host("target.bin"), "previous");
    // The call with 0 lets the copy start and the call with 4096 stops it, so one block has been
    // copied by the time of the cancel.
    options.m_Progress = [](std::uint64_t in_Bytes) { return in_Bytes < 4096; };
    const Status cancelled = CopyFile("C:\\big.bin", "C:\\target.bin", options);
    EXPECT_EQ(cancelled.Code(), ErrorCode::Cancelled);
    EXPECT_EQ(ReadFileBytes(Host("target.bin")), "previous");
    // Refuses at the very first call, before a block is copied, and this time with a target that
    // does not exist yet.
    options.m_Progress = [](std::uint64_t) { return false; };
    EXPECT_EQ(CopyFile("C:\\big.bin", "C:\\fresh.bin", options).Code(), ErrorCode::Cancelled);
    // "fresh.bin" is missing from the list: a cancelled new target is deleted again.
    EXPECT_EQ(Listing(""), (std::vector<std::string>{"big.bin", "big2.bin", "empty.bin",
                                                     "empty2.bin", "target.bin"}));
}

TEST_F(FileOperationsTest, MoveReplacesInOneStepAndAnnouncesBothPaths) {
    WriteFileBytes(Host("a.dbf"), "new");
    WriteFileBytes(Host("b.dbf"), "old");
    EXPECT_EQ(MovePath("C:\\a.dbf", "C:\\b.dbf", false).Code(), ErrorCode::Exists);
    EXPECT_EQ(ReadFileBytes(Host("b.dbf")), "old");
    m_Announced.clear();
    ASSERT_TRUE(MovePath("C:\\A.DBF", "C:\\B.DBF", true));
    // Read under the old spelling: the move took over the existing entry "b.dbf" and did not add a
    // "B.DBF" beside it.
    EXPECT_EQ(ReadFileBytes(Host("b.dbf")), "new");
    EXPECT_FALSE(stdfs::exists(Host("a.dbf")));
    // The target that is overwritten is announced first, then the source that disappears from its
    // name.
    EXPECT_EQ(m_Announced, (std::vector<std::string>{"C:\\B.DBF", "C:\\A.DBF"}));

    // A read-only target stays; a move to a fresh name keeps the name as written.
    WriteFileBytes(Host("c.dbf"), "c");
    ASSERT_TRUE(SetAttributes("C:\\b.dbf", kAttributeReadOnly));
    EXPECT_EQ(MovePath("C:\\c.dbf", "C:\\b.dbf", true).Code(), ErrorCode::ReadOnly);
    // This move also shows that the refused one left c.dbf where it was.
    ASSERT_TRUE(MovePath("C:\\c.dbf", "C:\\Neu.DBF", false));
    EXPECT_EQ(ReadFileBytes(Host("Neu.DBF")), "c");

    // A change of letter case only renames the entry.
    ASSERT_TRUE(MovePath("C:\\neu.dbf", "C:\\NEU.dbf", false));
    EXPECT_EQ(Listing(""), (std::vector<std::string>{"NEU.dbf", "b.dbf"}));

    // Folders move too, but do not replace anything.
    stdfs::create_directories(Host("dir/sub"));
    ASSERT_TRUE(MovePath("C:\\dir", "C:\\moved", false));
    EXPECT_TRUE(stdfs::is_directory(Host("moved/sub")));
    // Even with replacing allowed, a folder does not take the place of a file.
    EXPECT_EQ(MovePath("C:\\moved", "C:\\NEU.dbf", true).Code(), ErrorCode::Exists);
    EXPECT_EQ(MovePath("C:\\none", "C:\\x", true).Code(), ErrorCode::NotFound);
}

TEST_F(FileOperationsTest, CuttingAndDeletingAnnounceThePath) {
    WriteFileBytes(Host("t.dbf"), "content");
    // Opening an existing file with CreateAlways cuts it to nothing, which counts as replacing and
    // is announced. The opened file is a temporary and is closed before the next statement.
    ASSERT_TRUE(File::Open("C:\\T.dbf", Access::Write, Disposition::CreateAlways));
    ASSERT_TRUE(RemoveFile("C:\\t.DBF"));
    EXPECT_EQ(m_Announced, (std::vector<std::string>{"C:\\T.dbf", "C:\\t.DBF"}));

    // A listener added later is called too; a removed one no more.
    std::vector<std::string> hostPaths;
    // This listener writes into a local vector, so it has to be removed before the test returns.
    const ReplaceListenerId id = AddReplaceListener(
        [&](const ReplaceNotice& in_Notice) { hostPaths.emplace_back(in_Notice.m_HostPath); });
    NotifyFileReplaced("c:\\lib\\");
    RemoveReplaceListener(id);
    NotifyFileReplaced("c:\\other");
    // The trailing backslash is dropped in the host path, and no "lib" has to exist for the notice
    // to be sent. The second notice came after the removal and is not here.
    EXPECT_EQ(hostPaths, (std::vector<std::string>{Host("lib")}));
    // The fixture's own listener heard all four: the cut, the deletion and both direct notices.
    EXPECT_EQ(m_Announced.size(), 4u);
}

// The host-path removal the other layers use keeps the read-only rule and the sharing lock:
// a file that any open of ours holds is in use, and stays.
TEST_F(FileOperationsTest, RemovingAHostFileHonoursReadOnlyAndTheSharingLock) {
    WriteFileBytes(Host("plain.dbf"), "x");
    WriteFileBytes(Host("held.dbf"), "x");
    WriteFileBytes(Host("locked.dbf"), "x");
    WriteFileBytes(Host("readonly.dbf"), "x");
    WriteFileBytes(m_Temp.Path() / "target.dbf", "keep");
    stdfs::create_symlink(m_Temp.Path() / "target.dbf", Host("link.dbf"));
    stdfs::create_directories(Host("folder"));
    ASSERT_TRUE(SetHostReadOnly(Host("readonly.dbf"), true));
    // Both results stay in scope through the loop below, since the files count as in use for as
    // long as these opens last.
    Result<File> held = File::OpenHost(Host("held.dbf"), Access::ReadWrite,
                                       Disposition::OpenExisting, Share::Shared);
    Result<File> locked = File::OpenHost(Host("locked.dbf"), Access::Read,
                                         Disposition::OpenExisting, Share::Exclusive);
    // Both opens must have worked, or the InUse rows would prove nothing and the Close calls at
    // the end would have no file.
    ASSERT_TRUE(held && locked);

    struct Case {
        const char* m_pName;
        ErrorCode m_Code;
        // Whether an entry of that name exists after the call. It is false for the missing names
        // too, as there was nothing to stay.
        bool m_bStays;
    } cases[] = {
        {"plain.dbf", ErrorCode::None, false},
        {"held.dbf", ErrorCode::InUse, true},
        {"locked.dbf", ErrorCode::InUse, true},
        {"readonly.dbf", ErrorCode::ReadOnly, true},
        {"link.dbf", ErrorCode::None, false},  // the link goes, its target stays
        {"folder", ErrorCode::IsFolder, true},
        {"missing.dbf", ErrorCode::NotFound, false},
        {"no-folder/x.dbf", ErrorCode::PathNotFound, false},
    };
    for (const Case& c : cases) {
        const std::string path = Host(c.m_pName);
        const Status removed = RemoveHostFile(path);
        EXPECT_EQ(removed.Code(), c.m_Code) << c.m_pName << ": " << removed.Message();
        if (!removed) {
            // A failure has to name the path it concerns.
            EXPECT_NE(removed.Message().find(c.m_pName), std::string::npos) << removed.Message();
        }
        EXPECT_EQ(stdfs::exists(stdfs::symlink_status(path)), c.m_bStays) << c.m_pName;
        EXPECT_EQ(*HostPathExists(path), c.m_bStays) << c.m_pName;
    }
    EXPECT_EQ(ReadFileBytes(m_Temp.Path() / "target.dbf"), "keep");
    // Not even the successful removals were announced: host-path removals send no notice.
    EXPECT_TRUE(m_Announced.empty());

    // Let go of, the file can go.
    EXPECT_TRUE(held->Close());
    // Closing ends the hold at once, although the Result objects are still in scope.
    EXPECT_TRUE(locked->Close());
    EXPECT_TRUE(RemoveHostFile(Host("held.dbf")));
    EXPECT_TRUE(RemoveHostFile(Host("locked.dbf")));
    EXPECT_FALSE(*HostPathExists(Host("held.dbf")));
}

}  // namespace
}  // namespace plat::fs
