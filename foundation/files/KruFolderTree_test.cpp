/*
 * Checks the copy, move, delete and folder operations against real files in a temporary folder.
 * Host paths build and inspect the trees, while the operations receive the same places as
 * Windows-form texts, wide or narrow, so the path mapping is exercised as well. Copies report to
 * one callback that writes into a global list, and its user data decides which call cancels, so
 * the list has to be empty before a run whose calls are counted. Trees are compared as maps of
 * relative path to content, and folder listings show whether temporary siblings were left behind.
 */
#include "foundation/files/KruFolderTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "foundation/files/FilesTestSupport.h"
#include "foundation/files/KruWholeFile.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/File.h"
#include "platform/fs/ReplaceNotice.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using quillora::testing::MakeReadOnly;
using quillora::testing::NarrowWinPath;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

namespace {

// Every file under a folder with its content, by relative path; folders end with "/".
std::map<std::string, std::string> Snapshot(const fs::path& in_Root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(in_Root)) {
        // Keys are relative to the root, so trees in different places compare equal when their
        // names and contents agree. Attributes and times are not part of the result and need their
        // own checks.
        const std::string relative = fs::relative(entry.path(), in_Root).string();
        if (entry.is_directory()) {
            // The slash keeps empty folders in the comparison and tells a folder from an empty
            // file: "empty/" and "empty" would be different keys.
            entries[relative + "/"] = "";
        } else {
            entries[relative] = ReadFileBytes(entry.path());
        }
    }
    return entries;
}

// Looks at the owner's write bit alone; a file that group or others may write still counts as
// read-only here when the owner may not.
bool IsHostReadOnly(const fs::path& in_Path) {
    return (fs::status(in_Path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Progress calls seen by the callback below; the user data picks the call that cancels.
std::vector<std::int32_t> g_Progress;
bool RecordProgress(std::int32_t in_lBytes, std::int32_t in_lCancelAtCall, std::int32_t in_l3,
                    std::int32_t in_l4, std::int32_t in_l5) {
    // The OR is 0 only when all three values are 0, so one check covers the three fixed arguments
    // of the callback.
    EXPECT_EQ(in_l3 | in_l4 | in_l5, 0);
    g_Progress.push_back(in_lBytes);
    // The call is recorded before it is judged, so the cancelling call is in the list too. With 3
    // as user data the sizes 1 and 2 answer true and size 3 answers false, leaving three entries;
    // 0 lets the copy run to its end.
    return in_lCancelAtCall == 0 || static_cast<std::int32_t>(g_Progress.size()) < in_lCancelAtCall;
}

class FolderTreeTest : public quillora::testing::FileTest {
protected:
    // The list is global and outlives a test, so it is emptied before each one. A test that counts
    // calls over several copies must also clear it between them.
    void SetUp() override { g_Progress.clear(); }

    // A source tree: files of 0, 5,000 and 10,000 bytes, a read-only file and nested folders.
    fs::path MakeSourceTree() {
        // The contents add up to 0 + 5000 + 10000 + 4 + 6 = 15010 bytes, a sum the tree copy test
        // expects in its counter. Changing a size here means changing that sum. The folder "empty"
        // is there to show that folders without files are copied too.
        const fs::path source = TempPath("source");
        fs::create_directories(source / "sub" / "deeper");
        fs::create_directories(source / "empty");
        WriteFileBytes(source / "empty.txt", "");
        WriteFileBytes(source / "five.bin", std::string(5000, 'f'));
        WriteFileBytes(source / "sub" / "ten.bin", std::string(10000, 't'));
        // The host name holds é as two UTF-8 bytes, a letter that code page 1252 can also express.
        // The content holds it as the single byte E9, so this file counts 4 bytes.
        WriteFileBytes(source / "sub" / "deeper" / "caf\xC3\xA9.txt", "caf\xE9");
        WriteFileBytes(source / "sub" / "locked.txt", "locked");
        // Made read-only after its content is in, since the attribute would stand in the way of
        // writing it.
        MakeReadOnly(source / "sub" / "locked.txt");
        return source;
    }
};

// Covers a size that ends inside a block, an empty file and a size that is an exact number of
// blocks, with counters that do not all start at 0.
TEST_F(FolderTreeTest, CopyFileWithProgressReportsEveryBlock) {
    struct ProgressCase {
        std::size_t m_lSize;
        std::int32_t m_lStart;
        std::vector<std::int32_t> m_Expected;
    };
    // 10000 bytes are two full blocks of 4096 and a rest of 1808, so the rest appears only in the
    // final report. For 8192 bytes starting at 100, the second block already gives 100 + 8192 =
    // 8292, and the closing report repeats it. A change of block size alters these lists.
    const ProgressCase cases[] = {
        {10000, 0, {0, 4096, 8192, 10000}},
        {0, 7, {7, 7}},  // an empty file sees the counter's value twice
        {8192, 100, {100, 4196, 8292, 8292}},
    };
    for (const ProgressCase& c : cases) {
        // Without this the reports of the previous case would stand in front of the new ones. The
        // target "out" is deliberately kept: from the second case on, the copy replaces a longer
        // or shorter file, and the content check shows that nothing of the old one remains.
        g_Progress.clear();
        WriteFileBytes(TempPath("in"), std::string(c.m_lSize, 'x'));
        std::int32_t lCounter = c.m_lStart;
        EXPECT_TRUE(CopyFileWithProgressA(NarrowWinPath(TempPath("in")),
                                          NarrowWinPath(TempPath("out")), RecordProgress, 0,
                                          &lCounter));
        EXPECT_EQ(g_Progress, c.m_Expected) << c.m_lSize;
        // The counter ends at its start value plus the file's size, which is also the last value
        // reported: 100 + 8192 = 8292 in the third case.
        EXPECT_EQ(lCounter, c.m_Expected.back());
        EXPECT_EQ(ReadFileBytes(TempPath("out")), std::string(c.m_lSize, 'x'));
    }
    // Without a counter there is no progress, and the copy still happens.
    g_Progress.clear();
    EXPECT_TRUE(CopyFileWithProgressA(NarrowWinPath(TempPath("in")),
                                      NarrowWinPath(TempPath("out2")), RecordProgress, 0, nullptr));
    EXPECT_TRUE(g_Progress.empty());
    EXPECT_TRUE(fs::exists(TempPath("out2")));
}

TEST_F(FolderTreeTest, CancelledOrFailedFileCopyLeavesTheTargetAsItWas) {
    // 10000 bytes lead to four reports, so cancelling at call 1 or 3 stops the copy before it is
    // complete.
    WriteFileBytes(TempPath("in"), std::string(10000, 'n'));
    std::int32_t lCounter = 0;
    // Cancel on the first call: no target file at all.
    EXPECT_FALSE(CopyFileWithProgressA(NarrowWinPath(TempPath("in")),
                                       NarrowWinPath(TempPath("out")), RecordProgress, 1,
                                       &lCounter));
    EXPECT_FALSE(fs::exists(TempPath("out")));
    // Cancel after the second block over an existing target: the old content stays whole.
    WriteFileBytes(TempPath("out"), "old");
    // The callback cancels by the length of the list. With the entry of the first copy still in
    // it, the limit of 3 would be reached at the second call, after one block instead of two.
    g_Progress.clear();
    EXPECT_FALSE(CopyFileWithProgressA(NarrowWinPath(TempPath("in")),
                                       NarrowWinPath(TempPath("out")), RecordProgress, 3,
                                       &lCounter));
    EXPECT_EQ(ReadFileBytes(TempPath("out")), "old");
    // No temporary sibling is left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_Temp.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // The two names are "in" and "out"; a third would be a temporary file that the cancelled copy
    // did not remove.
    EXPECT_EQ(names.size(), 2u);
    // A missing source or a target folder that does not exist fail without leaving a file.
    EXPECT_FALSE(CopyFileWithProgressA(NarrowWinPath(TempPath("missing")),
                                       NarrowWinPath(TempPath("out3")), nullptr, 0, nullptr));
    EXPECT_FALSE(fs::exists(TempPath("out3")));
    EXPECT_FALSE(CopyFileWithProgressA(NarrowWinPath(TempPath("in")),
                                       NarrowWinPath(TempPath("nofolder") / "out"), nullptr, 0,
                                       nullptr));
    EXPECT_FALSE(CopyFileWithProgressA("", NarrowWinPath(TempPath("out4")), nullptr, 0, nullptr));
}

// A failed copy or move gives its cause to the caller that asks for it: the first failure (the
// clean-up that follows a failure, or a later failure given the same Status, does not replace
// it); a success writes nothing.
TEST_F(FolderTreeTest, TheFirstFailureOfAFileOperationIsKeptAsItsCause) {
    // Each row holds an operation that must fail, with the code its cause must carry. The rows
    // share the files "in" and "taken", so no operation may use them up: each runs twice, and the
    // contents are checked after the last one.
    WriteFileBytes(TempPath("in"), std::string(10000, 'n'));
    WriteFileBytes(TempPath("taken"), "old");
    const struct {
        const char* m_pName;
        std::function<bool(plat::Status*)> m_Operation;
        plat::ErrorCode m_Code;
    } cases[] = {
        {"missing source",
         [&](plat::Status* io_pCause) {
             // A missing source file gives NotFound, while the missing source folder of the tree
             // copy in the last row gives PathNotFound. Callers can tell the two apart by the
             // code.
             return CopyFileTo(WinPath(TempPath("missing")), WinPath(TempPath("out")), false,
                               io_pCause);
         },
         plat::ErrorCode::NotFound},
        {"target exists",
         [&](plat::Status* io_pCause) {
             // With in_bFailIfExists set, the existing target is the cause, and its old content
             // must survive both runs; that is checked after the loop.
             return CopyFileTo(WinPath(TempPath("in")), WinPath(TempPath("taken")), true,
                               io_pCause);
         },
         plat::ErrorCode::Exists},
        {"missing target folder",
         [&](plat::Status* io_pCause) {
             return MovePath(WinPath(TempPath("in")), WinPath(TempPath("nofolder") / "in"),
                             io_pCause);
         },
         plat::ErrorCode::NotFound},
        {"full disk",
         [&](plat::Status* io_pCause) {
             // The write limit is set by a static call and not on one file, so it has to be taken
             // back with -1 before the lambda returns. Returning the copy's result directly would
             // leave the limit in force for the rows and copies that follow.
             plat::fs::File::FailWritesAfterForTesting(100);
             const bool bCopied = CopyFileWithProgressA(NarrowWinPath(TempPath("in")),
                                                        NarrowWinPath(TempPath("out")), nullptr, 0,
                                                        nullptr, io_pCause);
             plat::fs::File::FailWritesAfterForTesting(-1);
             return bCopied;
         },
         plat::ErrorCode::DiskFull},
        {"no file of the base name",
         [&](plat::Status* io_pCause) {
             return CopyFilesWithBaseName(u"absent", WinPath(TempPath("")),
                                          WinPath(TempPath("nofolder")), nullptr, 0, nullptr,
                                          io_pCause);
         },
         plat::ErrorCode::NotFound},
        {"a tree copy of a missing folder",
         [&](plat::Status* io_pCause) {
             return CopyFolderTreeFiltered(WinPath(TempPath("missing")), WinPath(TempPath("out")),
                                           nullptr, nullptr, 0, nullptr, 0, nullptr, io_pCause);
         },
         plat::ErrorCode::PathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pName);
        // A new Status for each row, because a Status that already holds a failure keeps it and
        // would hide the cause of the next operation.
        plat::Status cause;
        EXPECT_FALSE(c.m_Operation(&cause));
        EXPECT_EQ(cause.Code(), c.m_Code) << cause.Message();
        EXPECT_FALSE(cause.Message().empty());
        // A later failure given the same Status does not replace the first.
        EXPECT_FALSE(DeleteFileAt(WinPath(TempPath("never-there")), &cause));
        EXPECT_EQ(cause.Code(), c.m_Code);
        // Without a Status the failure is only answered.
        EXPECT_FALSE(c.m_Operation(nullptr));
    }
    EXPECT_EQ(ReadFileBytes(TempPath("taken")), "old");
    EXPECT_FALSE(fs::exists(TempPath("out")));

    // A success writes nothing.
    plat::Status cause;
    EXPECT_TRUE(CopyFileTo(WinPath(TempPath("in")), WinPath(TempPath("copy")), false, &cause));
    // The Status starts without a failure and must still be so, which lets a caller pass one
    // Status through several calls and look at it once at the end.
    EXPECT_TRUE(cause.IsOk());
}

// The tree copy's space test measures the file system of the target folder: a target on a
// small file system mounted below a large one is refused up front with the space it needs and
// the space it has. A space that cannot be measured at all is refused with its own cause, never
// as a full disk.
TEST_F(FolderTreeTest, CopyFolderTreeMeasuresTheTargetsOwnFileSystem) {
    const fs::path source = TempPath("big");
    fs::create_directories(source);
    // 2 << 20 is 2097152 bytes, or 2 MB, which cannot fit the 1 MB file system mounted below.
    WriteFileBytes(source / "two-megabytes.bin", std::string(2 << 20, 'b'));
    {
        SCOPED_TRACE("an unmapped drive");
        plat::Status cause;
        // Runs before the mount on purpose: the skip below leaves the test function, so this case
        // is still checked on machines where no small file system can be mounted.
        EXPECT_FALSE(CopyFolderTree(WinPath(source), u"Q:\\copy", 0, nullptr, 0, nullptr, &cause));
        EXPECT_EQ(cause.Code(), plat::ErrorCode::PathNotFound) << cause.Message();
    }
    const fs::path small = TempPath("small");
    // A named local object, so that it lives until the last check of the test has looked into the
    // mounted folder.
    const quillora::testing::SmallFileSystem mounted(small, "1m");
    if (!mounted.IsMounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.Why();
    }
    plat::Status cause;
    // The folder "copy" does not exist yet, so the space has to be measured at its deepest
    // existing parent, the mount point. Measuring the file system that holds the temporary folder
    // instead would find the wrong amount of free space.
    EXPECT_FALSE(
        CopyFolderTree(WinPath(source), WinPath(small / "copy"), 0, nullptr, 0, nullptr, &cause));
    EXPECT_EQ(cause.Code(), plat::ErrorCode::DiskFull);
    // The search text begins after the name of the place, which varies from run to run, and pins
    // both amounts: what is free and what is needed.
    EXPECT_NE(cause.Message().find(" has 1 MB free, 2 MB are needed"), std::string::npos)
        << cause.Message();
    // The refusal comes before anything is created, so not even a temporary folder may appear on
    // the small file system.
    EXPECT_TRUE(fs::is_empty(small));
}

TEST_F(FolderTreeTest, CopyFolderTreeReplacesTheTargetWithTheSource) {
    const fs::path source = MakeSourceTree();
    const fs::path target = TempPath("target");
    // The target starts with a folder the source lacks and with a file of the same name but other
    // content. A copy that merged would leave "old/stale.txt" behind, and the comparison of the
    // two trees would show it.
    fs::create_directories(target / "old");
    WriteFileBytes(target / "old" / "stale.txt", "stale");
    WriteFileBytes(target / "five.bin", "old five");

    std::int32_t lCounter = 0;
    EXPECT_TRUE(CopyFolderTree(WinPath(source), WinPath(target), 0, RecordProgress, 0, &lCounter));
    EXPECT_EQ(Snapshot(target), Snapshot(source));
    // The sum of the sizes in MakeSourceTree, 15010 bytes; the empty file adds 0. One counter runs
    // through all files of the tree and does not restart at each file.
    EXPECT_EQ(lCounter, 5000 + 10000 + 4 + 6);
    ASSERT_FALSE(g_Progress.empty());
    EXPECT_EQ(g_Progress.front(), 0);
    EXPECT_EQ(g_Progress.back(), lCounter);
    // Equal neighbours are allowed here, as when an empty file reports the same value twice. What
    // must not happen is a step back, which a counter restarted within the tree would cause.
    EXPECT_TRUE(std::is_sorted(g_Progress.begin(), g_Progress.end()));
    // A copy is a new file of the caller's: it does not take the source's read-only attribute.
    EXPECT_FALSE(IsHostReadOnly(target / "sub" / "locked.txt"));
    // Nothing but the target is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_Temp.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // The order in which a folder is listed is not specified, so the names are sorted before they
    // are compared with a fixed list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"source", "target"}));
    // A trailing backslash on either path is fine, and a target that does not exist is made.
    EXPECT_TRUE(CopyFolderTree(WinPath(source) + u"\\", WinPath(TempPath("new")) + u"\\", 1,
                               nullptr, 0, nullptr));
    EXPECT_EQ(Snapshot(TempPath("new")), Snapshot(source));
}

TEST_F(FolderTreeTest, CancelledTreeCopyLeavesTheTargetUntouched) {
    const fs::path source = MakeSourceTree();
    const fs::path target = TempPath("target");
    fs::create_directories(target);
    WriteFileBytes(target / "keep.txt", "keep");
    const auto before = Snapshot(target);

    // The user data carries the number of the call that cancels: 1 stops at the opening report, 2
    // and 4 stop further on. The target must be the same after each of them, wherever the copy had
    // got to.
    for (std::int32_t lCancelAt : {1, 2, 4}) {
        g_Progress.clear();
        std::int32_t lCounter = 0;
        EXPECT_FALSE(CopyFolderTree(WinPath(source), WinPath(target), 0, RecordProgress, lCancelAt,
                                    &lCounter));
        EXPECT_EQ(Snapshot(target), before) << lCancelAt;
        // The callback must not be asked again once it has answered false. More entries than
        // lCancelAt would mean that the tree copy went on to another block or file after the
        // cancel.
        EXPECT_EQ(static_cast<std::int32_t>(g_Progress.size()), lCancelAt);
    }
    // Also for a target that did not exist: nothing is left under its name.
    g_Progress.clear();
    std::int32_t lCounter = 0;
    EXPECT_FALSE(CopyFolderTree(WinPath(source), WinPath(TempPath("fresh")), 0, RecordProgress, 3,
                                &lCounter));
    EXPECT_FALSE(fs::exists(TempPath("fresh")));
    std::size_t lEntries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Temp.Path())) {
        ++lEntries;
    }
    EXPECT_EQ(lEntries, 2u);  // source and target; no temporary folder left
    // A missing source is refused without touching the target.
    EXPECT_FALSE(
        CopyFolderTree(WinPath(TempPath("nosource")), WinPath(target), 0, nullptr, 0, nullptr));
    EXPECT_EQ(Snapshot(target), before);
}

TEST_F(FolderTreeTest, CopyFolderTreeFilteredPassesOverTopLevelEntriesOnly) {
    const fs::path source = TempPath("source");
    // "MAC QUERY" stands both at the top level and inside "Data", which shows how deep the filter
    // reaches. "mac fonts 2" and "Mac Fonts" differ from the filter's text in case, and the first
    // also in length, so both match only as prefixes without regard to case.
    for (const char* folder : {"MAC QUERY", "mac fonts 2", "Mac Fonts", "Data", "Data/MAC QUERY"}) {
        fs::create_directories(source / folder);
        // Each file holds the path of its own folder, so the content read back from a copy tells
        // which source folder it came from.
        WriteFileBytes(source / folder / "f.txt", folder);
    }
    WriteFileBytes(source / "setup.exe", "s");
    WriteFileBytes(source / "SETUP.ini", "i");
    WriteFileBytes(source / "book.dbf", "b");

    struct FilterCase {
        const wstring* m_pPrefix;
        const wstring* m_pFilter;
        std::vector<std::string> m_Expected;  // top-level names copied, sorted
    };
    const wstring prefix = u"setup", empty, filter = u"<*>MAC QUERY<*>MAC FONTS";
    // In the first case "setup" takes out setup.exe and SETUP.ini, and the filter takes out the
    // three MAC folders, leaving "Data" and "book.dbf". Without a file prefix the two setup files
    // return; without a folder filter the folders return as well.
    const FilterCase cases[] = {
        {&prefix, &filter, {"Data", "book.dbf"}},
        {nullptr, &filter, {"Data", "SETUP.ini", "book.dbf", "setup.exe"}},
        {&empty,
         nullptr,  // an empty prefix passes over nothing
         {"Data", "MAC QUERY", "Mac Fonts", "SETUP.ini", "book.dbf", "mac fonts 2", "setup.exe"}},
    };
    for (const FilterCase& c : cases) {
        const fs::path target = TempPath("target");
        EXPECT_TRUE(CopyFolderTreeFiltered(WinPath(source), WinPath(target), c.m_pPrefix,
                                           c.m_pFilter, 0, nullptr, 0, nullptr));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(target)) {
            names.push_back(entry.path().filename().string());
        }
        // The sort compares bytes, so capitals come before small letters: "SETUP.ini" stands
        // before "book.dbf", and "mac fonts 2" after it. The expected lists must be written in
        // this order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.m_Expected);
        // The filter does not apply below the top level.
        EXPECT_EQ(ReadFileBytes(target / "Data" / "MAC QUERY" / "f.txt"), "Data/MAC QUERY");
    }
}

TEST_F(FolderTreeTest, CopyFolderTreeMatchingCopiesMatchingFoldersIntoTheTarget) {
    const fs::path source = TempPath("source");
    // "DATA2/inner" creates both levels but puts a file only in the inner one, so the match on the
    // top-level name has to bring the whole tree below it.
    for (const char* folder : {"data1", "DATA2/inner", "other"}) {
        fs::create_directories(source / folder);
        WriteFileBytes(source / folder / "f.txt", folder);
    }
    WriteFileBytes(source / "data.txt", "not copied");
    const fs::path target = TempPath("target");
    fs::create_directories(target);
    WriteFileBytes(target / "kept.txt", "kept");
    std::int32_t lCounter = 0;
    EXPECT_TRUE(CopyFolderTreeMatching(WinPath(source), WinPath(target), u"data", 1, RecordProgress,
                                       0, &lCounter));
    // "kept.txt" stays because this copy merges into an existing target, where CopyFolderTree
    // would replace it. "other" does not begin with the prefix, and "data.txt" does but is a file,
    // so neither arrives.
    EXPECT_EQ(Snapshot(target),
              (std::map<std::string, std::string>{{"DATA2/", ""},
                                                  {"DATA2/inner/", ""},
                                                  {"DATA2/inner/f.txt", "DATA2/inner"},
                                                  {"data1/", ""},
                                                  {"data1/f.txt", "data1"},
                                                  {"kept.txt", "kept"}}));
    // Each file's content is its folder's path: "data1" has 5 characters and "DATA2/inner" has 11.
    EXPECT_EQ(lCounter, 5 + 11);
}

TEST_F(FolderTreeTest, CreatingFolders) {
    const fs::path root = TempPath("a");
    // None of the three levels exists beforehand, so the call has to create "a", "b" and "c" in
    // turn. The single-level CreateFolder calls below rely on "a" being there.
    EXPECT_TRUE(CreateFolderPath(WinPath(root / "b" / "c")));
    EXPECT_TRUE(fs::is_directory(root / "b" / "c"));
    EXPECT_TRUE(CreateFolderPath(WinPath(root / "b")));  // existing: true
    EXPECT_FALSE(CreateFolder(WinPath(root / "b")));     // existing: false
    EXPECT_TRUE(CreateFolder(WinPath(root / "d")));
    EXPECT_TRUE(fs::is_directory(root / "d"));
    EXPECT_TRUE(CreateFolderPath(WinPath(root / "e" / "f") + u"\\"));
    EXPECT_TRUE(fs::is_directory(root / "e" / "f"));
    WriteFileBytes(root / "file", "x");
    // A file stands where a folder level is needed, so the path cannot be completed and the answer
    // is false.
    EXPECT_FALSE(CreateFolderPath(WinPath(root / "file" / "g")));
    EXPECT_TRUE(RemoveEmptyFolder(WinPath(root / "d")));
    EXPECT_FALSE(fs::exists(root / "d"));
    EXPECT_FALSE(RemoveEmptyFolder(WinPath(root / "e")));  // not empty
}

TEST_F(FolderTreeTest, RemovingTreesTakesReadOnlyFilesButNeverFollowsLinks) {
    // A folder outside the tree that links inside it point to.
    const fs::path outside = TempPath("outside");
    fs::create_directories(outside / "deep");
    WriteFileBytes(outside / "precious.txt", "precious");
    WriteFileBytes(outside / "deep" / "more.txt", "more");

    const fs::path tree = TempPath("tree");
    fs::create_directories(tree / "sub");
    WriteFileBytes(tree / "sub" / "locked.txt", "x");
    MakeReadOnly(tree / "sub" / "locked.txt");
    WriteFileBytes(tree / "top.txt", "x");
    // The links stand at the top and one level down, to a folder and to a file. Emptying must
    // remove each as an entry; entering one would delete files in "outside", whose contents are
    // read back afterwards.
    fs::create_directory_symlink(outside, tree / "linkdir");
    fs::create_directory_symlink(outside, tree / "sub" / "linkdir2");
    fs::create_symlink(outside / "precious.txt", tree / "linkfile");

    wstring folder = WinPath(tree);
    EXPECT_TRUE(EmptyFolderTree(folder));
    // The caller's text is changed: it now ends in a backslash. The same text goes to
    // RemoveFolderTree further down, which must accept that form.
    EXPECT_EQ(folder, WinPath(tree) + u"\\");
    EXPECT_TRUE(fs::is_directory(tree));
    EXPECT_TRUE(fs::is_empty(tree));
    EXPECT_EQ(ReadFileBytes(outside / "precious.txt"), "precious");
    EXPECT_EQ(ReadFileBytes(outside / "deep" / "more.txt"), "more");

    // Emptying took everything out of the tree, so it is filled again; otherwise the removal would
    // meet neither a read-only file nor a link.
    fs::create_directories(tree / "sub");
    WriteFileBytes(tree / "sub" / "locked.txt", "x");
    MakeReadOnly(tree / "sub" / "locked.txt");
    fs::create_directory_symlink(outside, tree / "linkdir");
    EXPECT_TRUE(RemoveFolderTree(folder));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(ReadFileBytes(outside / "deep" / "more.txt"), "more");

    // A tree that is itself a link is unlinked; what it points to stays.
    fs::create_directory_symlink(outside, tree);
    // The text is set anew without the backslash added by the earlier calls, so that it names the
    // link itself.
    folder = WinPath(tree);
    EXPECT_TRUE(RemoveFolderTree(folder));
    // symlink_status looks at the entry and not at what it points to, so a link left in place
    // would be noticed in any case.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(ReadFileBytes(outside / "precious.txt"), "precious");

    wstring missing = WinPath(TempPath("missing"));
    EXPECT_FALSE(RemoveFolderTree(missing));
}

TEST_F(FolderTreeTest, DeletingFiles) {
    const fs::path lib = TempPath("lib");
    // A folder whose name fits "books.*". The deletion concerns files, so it must stay, and its
    // presence must not turn the answer to false.
    fs::create_directories(lib / "books.sub");
    for (const char* name :
         {"books.dbf", "books.cdx", "books.fpt", "books", "booksx.dbf", "other.dbf"}) {
        WriteFileBytes(lib / name, name);
    }
    MakeReadOnly(lib / "books.fpt");
    EXPECT_TRUE(DeleteMatchingFilesA(u"books", WinPath(lib)));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(lib)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // "books" without an extension is gone too, since ".*" in the Windows manner also matches a
    // name with no dot. "booksx.dbf" stays because its base name is longer than "books".
    EXPECT_EQ(names, (std::vector<std::string>{"books.sub", "booksx.dbf", "other.dbf"}));
    EXPECT_FALSE(DeleteMatchingFilesA(u"none", WinPath(lib)));  // nothing matches
    // The book operations' name for the same deletion.
    WriteFileBytes(lib / "libentry.dbf", "x");
    WriteFileBytes(lib / "libentry.fpt", "x");
    EXPECT_TRUE(DeleteFilesWithBaseName(u"libentry", WinPath(lib)));
    EXPECT_FALSE(fs::exists(lib / "libentry.dbf"));
    EXPECT_FALSE(fs::exists(lib / "libentry.fpt"));
    // The first call took both files, so the second finds nothing and answers false; a caller
    // cannot treat false as meaning that files are left.
    EXPECT_FALSE(DeleteFilesWithBaseName(u"libentry", WinPath(lib)));

    // DeleteFileAt refuses a read-only file.
    MakeReadOnly(lib / "other.dbf");
    EXPECT_FALSE(DeleteFileAt(WinPath(lib / "other.dbf")));
    EXPECT_TRUE(fs::exists(lib / "other.dbf"));
    EXPECT_TRUE(DeleteFileAt(WinPath(lib / "booksx.dbf")));
    EXPECT_FALSE(fs::exists(lib / "booksx.dbf"));
    EXPECT_FALSE(DeleteFileAt(WinPath(lib / "booksx.dbf")));

    // DeleteFilesByPattern splits the path.
    WriteFileBytes(lib / "t.dbf", "t");
    WriteFileBytes(lib / "t.cdx", "t");
    // The path is split into the folder "lib" and the name "t", so it selects "t.dbf" and "t.cdx"
    // although no file called "t" exists.
    EXPECT_TRUE(DeleteFilesByPattern(WinPath(lib / "t")));
    EXPECT_FALSE(fs::exists(lib / "t.dbf"));
    EXPECT_FALSE(fs::exists(lib / "t.cdx"));

    // DeleteFilesInFolder takes the files, read-only ones too, and leaves subfolders.
    WriteFileBytes(lib / "books.sub" / "inner", "i");
    // "other.dbf" is still here and read-only after DeleteFileAt refused it. This call must delete
    // it all the same, which shows the difference between the two functions.
    EXPECT_TRUE(DeleteFilesInFolder(WinPath(lib)));
    names.clear();
    for (const auto& entry : fs::recursive_directory_iterator(lib)) {
        names.push_back(fs::relative(entry.path(), lib).string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"books.sub", "books.sub/inner"}));
    EXPECT_FALSE(DeleteFilesInFolder(WinPath(TempPath("missing"))));
}

TEST_F(FolderTreeTest, DeleteFilesMatchingByPartOfTheName) {
    const fs::path root = TempPath("root");
    fs::create_directories(root / "xtmpx" / "inner");
    fs::create_directories(root / "keep");
    WriteFileBytes(root / "xtmpx" / "inner" / "f", "f");
    WriteFileBytes(root / "a_tmp.txt", "a");
    WriteFileBytes(root / "b.txt", "b");

    // As files: the matching file goes, the matching folder stays.
    EXPECT_TRUE(DeleteFilesMatching(WinPath(root), u"tmp", false));
    EXPECT_FALSE(fs::exists(root / "a_tmp.txt"));
    EXPECT_TRUE(fs::exists(root / "xtmpx" / "inner" / "f"));
    // As folders: the matching folder goes with its tree.
    WriteFileBytes(root / "c_tmp.txt", "c");
    // The part is given in capitals and still finds "xtmpx", so case is ignored. "c_tmp.txt"
    // matches too but is a file, which this mode leaves alone.
    EXPECT_TRUE(DeleteFilesMatching(WinPath(root), u"TMP", true));
    EXPECT_FALSE(fs::exists(root / "xtmpx"));
    EXPECT_TRUE(fs::exists(root / "c_tmp.txt"));
    EXPECT_TRUE(fs::exists(root / "b.txt"));
    EXPECT_FALSE(DeleteFilesMatching(WinPath(root), u"zzz", false));
    // A read-only match stays, and that is no failure.
    WriteFileBytes(root / "d_tmp.txt", "d");
    fs::permissions(root / "c_tmp.txt", fs::perms::owner_read);
    // Both remaining matches are files: the read-only "c_tmp.txt" is kept and "d_tmp.txt" goes.
    // DeleteMatchingFilesA treats read-only files differently and deletes them.
    EXPECT_TRUE(DeleteFilesMatching(WinPath(root), u"tmp", false));
    EXPECT_TRUE(fs::exists(root / "c_tmp.txt"));
    EXPECT_FALSE(fs::exists(root / "d_tmp.txt"));
}

TEST_F(FolderTreeTest, CopyFolderFiles) {
    const fs::path source = TempPath("src");
    const fs::path target = TempPath("dst");
    fs::create_directories(source);
    fs::create_directories(target);
    WriteFileBytes(source / "a.txt", "new a");
    WriteFileBytes(source / "b.txt", "new b");
    WriteFileBytes(target / "a.txt", "old a");

    // Only the answer is checked here. Whether "b.txt" was copied before "a.txt" stopped the run
    // depends on the order of the listing, so the test says nothing about it.
    EXPECT_FALSE(CopyFolderFiles(WinPath(source), WinPath(target), true, false));
    EXPECT_TRUE(CopyFolderFiles(WinPath(source), WinPath(target), true, true));
    EXPECT_EQ(ReadFileBytes(target / "a.txt"), "old a");
    EXPECT_EQ(ReadFileBytes(target / "b.txt"), "new b");
    // A read-only target is not overwritten.
    MakeReadOnly(target / "a.txt");
    // Even with in_bFailIfExists off, this copy does not clear the target's read-only attribute,
    // whereas CopyFileTo does. Once the write permission is back, the same call succeeds.
    EXPECT_FALSE(CopyFolderFiles(WinPath(source), WinPath(target), false, false));
    EXPECT_EQ(ReadFileBytes(target / "a.txt"), "old a");
    fs::permissions(target / "a.txt", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(CopyFolderFiles(WinPath(source), WinPath(target), false, false));
    EXPECT_EQ(ReadFileBytes(target / "a.txt"), "new a");

    fs::create_directories(source / "sub");
    EXPECT_FALSE(CopyFolderFiles(WinPath(source), WinPath(target), false, false));
}

TEST_F(FolderTreeTest, CopyFileToAndCopyFilesWithBaseName) {
    const fs::path source = TempPath("src");
    fs::create_directories(source);
    WriteFileBytes(source / "t.dbf", "dbf");
    WriteFileBytes(source / "t.cdx", "cdx");
    WriteFileBytes(source / "tt.dbf", "other");
    MakeReadOnly(source / "t.cdx");
    // Five hours back, so that a target which merely got the time of copying could not pass for
    // one that kept the source's time.
    const auto lOldTime = fs::last_write_time(source / "t.dbf") - std::chrono::hours(5);
    fs::last_write_time(source / "t.dbf", lOldTime);

    const fs::path target = TempPath("dst");
    fs::create_directories(target);
    EXPECT_TRUE(CopyFileTo(WinPath(source / "t.dbf"), WinPath(target / "copy.dbf"), true));
    EXPECT_EQ(ReadFileBytes(target / "copy.dbf"), "dbf");
    EXPECT_EQ(fs::last_write_time(target / "copy.dbf"), lOldTime);
    EXPECT_FALSE(CopyFileTo(WinPath(source / "t.cdx"), WinPath(target / "copy.dbf"), true));
    EXPECT_EQ(ReadFileBytes(target / "copy.dbf"), "dbf");
    MakeReadOnly(target / "copy.dbf");
    // Source and target are both read-only here. The target's attribute has to be cleared before
    // it can be replaced, and that is done only because in_bFailIfExists is off.
    EXPECT_TRUE(CopyFileTo(WinPath(source / "t.cdx"), WinPath(target / "copy.dbf"), false));
    EXPECT_EQ(ReadFileBytes(target / "copy.dbf"), "cdx");

    std::int32_t lCounter = 0;
    EXPECT_TRUE(CopyFilesWithBaseName(u"t", WinPath(source), WinPath(target), RecordProgress, 0,
                                      &lCounter));
    EXPECT_EQ(ReadFileBytes(target / "t.dbf"), "dbf");
    EXPECT_EQ(ReadFileBytes(target / "t.cdx"), "cdx");
    EXPECT_FALSE(fs::exists(target / "tt.dbf"));
    // "t.dbf" and "t.cdx" hold 3 bytes each. "tt.dbf" has another base name and adds nothing.
    EXPECT_EQ(lCounter, 6);
    EXPECT_FALSE(
        CopyFilesWithBaseName(u"none", WinPath(source), WinPath(target), nullptr, 0, nullptr));
}

TEST_F(FolderTreeTest, MovesReplaceTheTargetOnlyWhenTheMoveSucceeds) {
    const fs::path a = TempPath("a");
    const fs::path b = TempPath("b");
    fs::create_directories(a / "inner");
    WriteFileBytes(a / "inner" / "f", "from a");
    fs::create_directories(b / "old");
    WriteFileBytes(b / "old" / "g", "from b");

    // A missing source leaves the target's tree alone.
    EXPECT_FALSE(MovePath(WinPath(TempPath("missing")), WinPath(b)));
    EXPECT_EQ(ReadFileBytes(b / "old" / "g"), "from b");
    // A folder replaces a folder tree.
    EXPECT_TRUE(MovePath(WinPath(a), WinPath(b)));
    EXPECT_FALSE(fs::exists(a));
    // The folder "old" is gone: a move replaces the target's tree and does not merge into it as
    // some of the copies do.
    EXPECT_EQ(Snapshot(b),
              (std::map<std::string, std::string>{{"inner/", ""}, {"inner/f", "from a"}}));
    // A file replaces a file.
    WriteFileBytes(TempPath("x"), "x");
    WriteFileBytes(TempPath("y"), "y");
    EXPECT_TRUE(MovePath(WinPath(TempPath("x")), WinPath(TempPath("y"))));
    EXPECT_EQ(ReadFileBytes(TempPath("y")), "x");

    WriteFileBytes(TempPath("p"), "p");
    EXPECT_FALSE(MoveFileReplacing(WinPath(TempPath("missing")), WinPath(TempPath("p"))));
    EXPECT_EQ(ReadFileBytes(TempPath("p")), "p");
    EXPECT_TRUE(MoveFileReplacing(WinPath(TempPath("y")), WinPath(TempPath("p"))));
    EXPECT_EQ(ReadFileBytes(TempPath("p")), "x");
    EXPECT_FALSE(fs::exists(TempPath("y")));
}

TEST_F(FolderTreeTest, AnnouncesWhatIsOverwrittenNotWhatIsRead) {
    std::vector<std::string> announced;
    // The listener writes into the local list by reference, so it must be removed before the test
    // returns. The checks in between are EXPECT and not ASSERT for that reason: a fatal check
    // would leave the function early with the listener still registered.
    const plat::fs::ReplaceListenerId lId =
        plat::fs::AddReplaceListener([&](const plat::fs::ReplaceNotice& in_Notice) {
            announced.emplace_back(in_Notice.m_Path);
        });
    const fs::path source = TempPath("src");
    const fs::path target = TempPath("dst");
    fs::create_directories(source);
    fs::create_directories(target);
    WriteFileBytes(source / "t.dbf", "new");
    WriteFileBytes(target / "t.dbf", "old");

    EXPECT_TRUE(CopyFileTo(WinPath(source / "t.dbf"), WinPath(target / "t.dbf"), false));
    EXPECT_NE(std::find(announced.begin(), announced.end(), NarrowWinPath(target / "t.dbf")),
              announced.end());
    EXPECT_EQ(std::find(announced.begin(), announced.end(), NarrowWinPath(source / "t.dbf")),
              announced.end());

    announced.clear();
    EXPECT_TRUE(CopyFolderFiles(WinPath(source), WinPath(target), false, false));
    // A copy of a folder's files announces the target folder, with a closing backslash, where the
    // copy of a single file announces the file's own path.
    EXPECT_NE(std::find(announced.begin(), announced.end(), NarrowWinPath(target) + "\\"),
              announced.end());
    for (const std::string& path : announced) {
        EXPECT_EQ(path.find(NarrowWinPath(source)), std::string::npos) << path;
    }
    plat::fs::RemoveReplaceListener(lId);
}

// A folder whose Windows path has 256 to 259 characters: its "folder\*.*" would be too long
// to search, yet it must be emptied and removed like any other.
TEST_F(FolderTreeTest, FoldersCloseToThePathLimitAreEmptiedAndRemoved) {
    // The one-letter name is taken off again, which leaves the length of the temporary folder with
    // its backslash. It must stay well below 256, because the padding is computed by an unsigned
    // subtraction.
    const std::size_t lBase = NarrowWinPath(TempPath("x")).size() - 1;  // the folder and "\\"
    for (const std::size_t lLength : {256u, 258u}) {
        SCOPED_TRACE(lLength);
        // Pad with one folder so that the whole Windows path has exactly lLength characters.
        const fs::path host = TempPath("p" + std::string(lLength - lBase - 1, 'x'));
        ASSERT_EQ(NarrowWinPath(host).size(), lLength);
        fs::create_directories(host);
        // At 256 a backslash and one letter make 258, within the limit of 259. At 258 they would
        // make 260, so that folder can hold no entry with a valid path and is tested empty.
        if (lLength == 256) {
            WriteFileBytes(host / "f", "f");  // its path has 258 characters
            fs::create_directories(host / "d");
        }
        wstring toEmpty = WinPath(host);
        EXPECT_TRUE(EmptyFolderTree(toEmpty));
        EXPECT_TRUE(fs::is_empty(host));
        if (lLength == 256) {
            // Emptying removed the file, so one is put back to let the removal meet a folder with
            // content near the limit.
            WriteFileBytes(host / "f", "f");
        }
        wstring folder = WinPath(host);
        EXPECT_TRUE(RemoveFolderTree(folder));
        EXPECT_FALSE(fs::exists(host));
    }
}

// Writes and tree copies make their temporary sibling from the full form of the path, so a
// bare name (taken from the current folder) and a drive's root work as well as a full path.
TEST_F(FolderTreeTest, BareNamesAndDriveRootsWork) {
    ASSERT_TRUE(plat::fs::DriveMapFolder());
    const fs::path driveC = m_Prefix.Path() / "drive_c";
    const fs::path work = TempPath("work");
    fs::create_directories(work);
    const fs::path source = MakeSourceTree();
    // The current folder belongs to the whole process and is put back below. Until then the checks
    // are EXPECT, so that a failure does not leave the function with the later tests running in
    // the wrong folder.
    const fs::path previous = fs::current_path();
    fs::current_path(work);

    EXPECT_TRUE(WriteBytesToFile(u"r3.txt", "abc", 3));
    EXPECT_TRUE(WriteTextToFile(u"t3.txt", u"text"));
    EXPECT_TRUE(CopyFolderTree(WinPath(source), u"dst", 0, nullptr, 0, nullptr));
    EXPECT_TRUE(
        CopyFolderTreeFiltered(WinPath(source), u"dst2", nullptr, nullptr, 0, nullptr, 0, nullptr));
    // A drive's root has no parent in which a sibling could be placed and cannot itself be
    // renamed, which makes it a case apart from the bare names above.
    EXPECT_TRUE(CopyFolderTree(WinPath(source), u"C:\\", 0, nullptr, 0, nullptr));
    EXPECT_TRUE(WriteBytesToFile(u"C:\\r4.txt", "xyz", 3));
    fs::current_path(previous);

    EXPECT_EQ(ReadFileBytes(work / "r3.txt"), "abc");
    EXPECT_EQ(ReadFileBytes(work / "t3.txt"), "text");
    EXPECT_EQ(ReadFileBytes(work / "dst" / "sub" / "ten.bin"), std::string(10000, 't'));
    EXPECT_EQ(ReadFileBytes(work / "dst2" / "five.bin"), std::string(5000, 'f'));
    EXPECT_EQ(ReadFileBytes(driveC / "sub" / "ten.bin"), std::string(10000, 't'));
    EXPECT_EQ(ReadFileBytes(driveC / "r4.txt"), "xyz");
}

// Replacing a file keeps what the user set on it: its hidden, system and archive attributes
// and its permissions.
TEST_F(FolderTreeTest, ReplacingAFileKeepsItsAttributesAndMode) {
    const fs::path path = TempPath("kept.txt");
    WriteFileBytes(path, "old");
    // The mode is set to exactly these bits: reading and writing for the owner, reading for the
    // group, nothing for others. The write below goes through a new file, so the mode has to be
    // carried over to it.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string windows = NarrowWinPath(path);
    ASSERT_TRUE(
        plat::fs::SetAttributes(windows, plat::fs::kAttributeHidden | plat::fs::kAttributeArchive));
    ASSERT_TRUE(WriteBytesToFile(WinPath(path), "new", 3));
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const plat::Result<std::uint32_t> attributes = plat::fs::GetAttributes(windows);
    ASSERT_TRUE(attributes);
    // The mask limits the comparison to the two attributes set above; other bits the system may
    // report do not matter.
    EXPECT_EQ(*attributes & (plat::fs::kAttributeHidden | plat::fs::kAttributeArchive),
              plat::fs::kAttributeHidden | plat::fs::kAttributeArchive);
}

}  // namespace
