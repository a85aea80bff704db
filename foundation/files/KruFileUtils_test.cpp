/*
 * Runs the file helpers against real files and folders in a temporary place, and against a
 * scripted folder browser where a user would have to answer. A test lays out its files with host
 * paths through std::filesystem, then hands the same places to the helpers in Windows form, wide
 * through WinPath or narrow through NarrowWinPath for the functions ending in "A". Tests of
 * searches, sizes, listings and table renames start from the folder that MakeLibrary builds, so
 * their expected names and sums depend on its exact contents. Many checks build on the state left
 * by the lines before them, so their order inside a test matters.
 */
#include "foundation/files/KruFileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/FilesTestSupport.h"
#include "platform/fs/File.h"
#include "platform/ui/ScriptedFolderBrowser.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using quillora::testing::MakeReadOnly;
using quillora::testing::NarrowWinPath;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

namespace {

class FileUtilsTest : public quillora::testing::FileTest {
protected:
    // A small library folder: a table of three files, a file without extension, a subfolder.
    fs::path MakeLibrary() {
        const fs::path lib = TempPath("Lib");
        fs::create_directories(lib / "Sub" / "deeper");
        // Each file has its own size, so a wrong sum shows which file was missed or counted twice:
        // the three table files give 123, the two below "Sub" give 18, the whole tree 142.
        // Changing a size or adding a file here changes the expected values in the size and
        // listing tests.
        WriteFileBytes(lib / "Books.dbf", std::string(100, 'd'));
        WriteFileBytes(lib / "Books.cdx", std::string(20, 'c'));
        WriteFileBytes(lib / "Books.fpt", std::string(3, 'f'));
        WriteFileBytes(lib / "readme", "r");
        WriteFileBytes(lib / "Sub" / "s.txt", std::string(7, 's'));
        // Sits two levels down, so that a tree size which stopped at the first subfolder would
        // come out 11 short.
        WriteFileBytes(lib / "Sub" / "deeper" / "d.txt", std::string(11, 'x'));
        return lib;
    }
};

// Needs no fixture, because narrowing works on the text alone and touches no file.
TEST(FileUtils, NarrowPathRefusesWhatCannotBeNarrowedWhole) {
    std::string narrow;
    EXPECT_TRUE(NarrowPath(u"C:\\caf\u00E9", narrow));
    EXPECT_EQ(narrow, "C:\\caf\xE9");
    // The two lengths stand on either side of the limit: 259 units still pass, 260 do not.
    EXPECT_TRUE(NarrowPath(wstring(259, u'a'), narrow));
    EXPECT_FALSE(NarrowPath(wstring(260, u'a'), narrow));
    // U+015C cut to its low byte would be 0x5C, the backslash, so the name would silently become
    // "C:\a\b".
    EXPECT_FALSE(NarrowPath(u"C:\\a\u015Cb", narrow));  // would narrow to "\" of another path
    // The explicit length of 6 keeps the zero unit and the "b" behind it; built from the bare
    // literal, the text would end at "C:\a" and be accepted.
    EXPECT_FALSE(NarrowPath(wstring(u"C:\\a\0b", 6), narrow));
}

TEST_F(FileUtilsTest, ExistenceOfFilesAndFolders) {
    const fs::path lib = MakeLibrary();
    const wstring libPath = WinPath(lib);
    struct ExistCase {
        wstring m_Path;
        bool m_bExact, m_bExpected;
    };
    // The same name is asked both ways: "books" without exact name finds the table's files, while
    // with exact name it fails because no entry lacks the extension. The last case is refused for
    // its length, as a plain false.
    const ExistCase cases[] = {
        {libPath + u"\\books", false, true},  // any extension, any case
        {libPath + u"\\books", true, false},
        {libPath + u"\\BOOKS.DBF", true, true},
        {libPath + u"\\readme", true, true},
        {libPath + u"\\sub", true, true},  // a folder counts
        {libPath + u"\\*.fpt", true, true},
        {libPath + u"\\*.qxa", true, false},
        {libPath + u"\\dir.x\\books", false, false},  // the "." in a folder does not count
        {libPath + u"\\nothing", false, false},
        {libPath + u"\\" + wstring(300, u'a'), true, false},
    };
    for (const ExistCase& c : cases) {
        // The message copies the wide path unit by unit into a narrow string, which is enough here
        // because the case names are plain ASCII.
        EXPECT_EQ(FileExists(c.m_Path, c.m_bExact), c.m_bExpected)
            << std::string(c.m_Path.begin(), c.m_Path.end()) << " " << c.m_bExact;
    }
    wstring name;
    EXPECT_TRUE(FindFileAnyExtension(libPath + u"\\books", name));
    // Books.dbf was written first, yet the .cdx is expected, so the answer follows the order of
    // names and not of creation.
    EXPECT_EQ(name, u"Books.cdx");  // the first entry of the search
    EXPECT_EQ(FirstMatchingName(libPath + u"\\*.dbf"), u"Books.dbf");
    EXPECT_EQ(FirstMatchingName(libPath + u"\\*.zzz"), u"");
    // Without the exact flag "books" becomes "books.dbf" and is found; with it the bare name is
    // looked up and is missing. "books.cdx" already holds a dot, so nothing is appended to it.
    EXPECT_TRUE(TableFileExists(libPath + u"\\books", false));
    EXPECT_FALSE(TableFileExists(libPath + u"\\books", true));
    EXPECT_TRUE(TableFileExists(libPath + u"\\books.cdx", false));
    EXPECT_TRUE(SearchFileInFolder(libPath, u"BOOKS.FPT"));
    // "s.txt" exists only one level down and "sub" is a folder, so neither counts as a file of
    // this folder.
    EXPECT_FALSE(SearchFileInFolder(libPath, u"s.txt"));
    EXPECT_FALSE(SearchFileInFolder(libPath, u"sub"));

    struct FolderCase {
        wstring m_Path;
        bool m_bStrict, m_bExpected;
    };
    // A file's path fails with and without the strict flag, and a final backslash or another
    // letter case does no harm. The drive root covers the three-character rule, where there is no
    // folder name to look up.
    const FolderCase folderCases[] = {
        {libPath, false, true},
        {libPath, true, true},
        {libPath + u"\\SUB\\", true, true},
        {libPath + u"\\books.dbf", true, false},
        {libPath + u"\\books.dbf", false, false},
        {libPath + u"\\none", false, false},
        {u"", false, false},
        {u"Z:\\", true, true},
    };
    for (const FolderCase& c : folderCases) {
        EXPECT_EQ(FolderExists(c.m_Path, c.m_bStrict), c.m_bExpected)
            << std::string(c.m_Path.begin(), c.m_Path.end()) << " " << c.m_bStrict;
    }
    // Neither "new" nor "sub" exists, so only the form of the path can make this pass; the next
    // line differs by one doubled backslash and fails.
    EXPECT_TRUE(IsValidFolderPath(libPath + u"\\new\\sub"));
    EXPECT_FALSE(IsValidFolderPath(libPath + u"\\new\\\\sub"));
    EXPECT_TRUE(IsValidFolderPath(libPath + u"\\Sub"));
    EXPECT_FALSE(IsValidFolderPath(u"relative\\x"));
}

TEST_F(FileUtilsTest, ReadOnlyAttribute) {
    const fs::path file = TempPath("f");
    WriteFileBytes(file, "x");
    EXPECT_FALSE(IsReadOnly(WinPath(file)));
    MakeReadOnly(file);
    EXPECT_TRUE(IsReadOnly(WinPath(file)));
    EXPECT_TRUE(IsReadOnlyA(NarrowWinPath(file)));
    EXPECT_TRUE(ClearReadOnly(WinPath(file)));
    EXPECT_FALSE(IsReadOnly(WinPath(file)));
    // A missing file counts as read-only, so a true answer does not prove that the file exists.
    EXPECT_TRUE(IsReadOnly(WinPath(TempPath("missing"))));  // unreadable attributes
    EXPECT_FALSE(ClearReadOnlyA(NarrowWinPath(TempPath("missing"))));
    EXPECT_FALSE(IsFileInUse(WinPath(file)));
    {
        // The exclusive open lives only in this block. Leaving it closes the file, which the check
        // after the block relies on to see the file as free again.
        auto held =
            plat::fs::File::Open(NarrowWinPath(file), plat::fs::Access::Read,
                                 plat::fs::Disposition::OpenExisting, plat::fs::Share::Exclusive);
        ASSERT_TRUE(held);
        EXPECT_TRUE(IsFileInUse(WinPath(file)));
        EXPECT_TRUE(IsFileInUseA(NarrowWinPath(file)));
    }
    EXPECT_FALSE(IsFileInUse(WinPath(file)));
    EXPECT_FALSE(IsFileInUse(WinPath(TempPath("missing"))));
}

TEST_F(FileUtilsTest, SizesOfFilesAndTrees) {
    const fs::path lib = MakeLibrary();
    const wstring libPath = WinPath(lib);
    EXPECT_EQ(GetFileSizeOf(libPath + u"\\books.dbf"), 100u);
    EXPECT_EQ(GetFileSizeOfA(NarrowWinPath(lib / "Books.cdx")), 20u);
    EXPECT_EQ(QueryFileSize(libPath + u"\\books.fpt"), 3u);
    EXPECT_EQ(GetFileSizeOf(libPath + u"\\missing"), 0u);
    EXPECT_EQ(FolderTreeSize(libPath), 100u + 20 + 3 + 1 + 7 + 11);
    EXPECT_EQ(FolderTreeSizeA(NarrowWinPath(lib / "Sub")), 18u);
    EXPECT_EQ(FolderTreeSize(libPath + u"\\missing"), 0u);
    // The prefix "s" matches "Sub" whatever the letter case, giving 7 + 11. The prefix "b" gives 0
    // although three files begin with it, since only subfolders are compared.
    EXPECT_EQ(FolderTreeSizeMatching(u"s", libPath), 18u);  // files of the folder not counted
    EXPECT_EQ(FolderTreeSizeMatching(u"b", libPath), 0u);
    EXPECT_EQ(SizeOfFilesWithBaseName(u"books", libPath), 123u);
    const plat::Result<std::uint64_t> free = GetFreeSpaceBytes(libPath);
    // Stops the test here on failure, because the lines below read the value out of the result.
    ASSERT_TRUE(free) << free.Message();
    EXPECT_GT(*free, 0u);
    EXPECT_TRUE(HasFreeSpace(libPath, 1).Value());
    // Twice the free bytes is more than the volume has as long as the count is not 0, which the
    // check above establishes.
    EXPECT_FALSE(HasFreeSpace(libPath, *free * 2).Value());
    // The shift by 20 divides by 1048576 and drops the rest: 3670016 bytes, or 3.5 mebibytes,
    // would answer 3.
    EXPECT_EQ(GetFreeSpaceValue(libPath).Value(), static_cast<float>(*free >> 20));
}

// A free-space query that cannot be answered is a failure naming the path and the cause, never
// 0 bytes, which a caller would report as a full disk.
TEST_F(FileUtilsTest, AFreeSpaceQueryThatFailsNamesThePathAndTheCause) {
    // One path has no volume at all, one names an unmapped drive, and one names a server without
    // the share needed to reach a volume.
    const struct {
        const char16_t* m_pPath;
        const char* m_pCause;
    } cases[] = {
        {u"", "names no drive or share"},
        {u"Q:\\Books\\Library", "Q:"},  // a drive that is not mapped
        {u"\\\\server", "names no drive or share"},
    };
    for (const auto& c : cases) {
        const std::string shown = NarrowText(wstring(c.m_pPath));
        // All three functions must pass on the same kind of failure. The braced list holds Status
        // objects of its own, so they stay valid after the temporary results they came from are
        // gone.
        for (const plat::Status& failure :
             {GetFreeSpaceBytes(c.m_pPath).GetStatus(), HasFreeSpace(c.m_pPath, 1).GetStatus(),
              GetFreeSpaceValue(c.m_pPath).GetStatus()}) {
            EXPECT_FALSE(failure.IsOk()) << shown;
            EXPECT_NE(failure.Message().find("free space of \"" + shown + "\""), std::string::npos)
                << failure.Message();
            EXPECT_NE(failure.Message().find(c.m_pCause), std::string::npos) << failure.Message();
        }
    }
}

TEST_F(FileUtilsTest, FilesIdentical) {
    struct SameCase {
        std::string m_A, m_B;
        bool m_bExpected;
    };
    std::string big(3000, 'q');
    std::string bigLast = big;
    // The two big texts differ only in byte 3000, so a comparison that stopped after a first block
    // would wrongly call them identical.
    bigLast.back() = 'r';
    const SameCase cases[] = {
        {"", "", true},        {"abc", "abc", true},  {big, big, true},
        {big, bigLast, false}, {"abc", "abd", false}, {"abc", "abcd", false},
    };
    for (const SameCase& c : cases) {
        WriteFileBytes(TempPath("a"), c.m_A);
        WriteFileBytes(TempPath("b"), c.m_B);
        EXPECT_EQ(FilesIdentical(WinPath(TempPath("a")), WinPath(TempPath("b"))), c.m_bExpected);
    }
    // A file that cannot be opened is not identical to anything, not even an empty file.
    WriteFileBytes(TempPath("a"), "");
    EXPECT_FALSE(FilesIdentical(WinPath(TempPath("a")), WinPath(TempPath("missing"))));
    // Even the same path on both sides answers false when the file is missing, since nothing could
    // be read to compare.
    EXPECT_FALSE(FilesIdentical(WinPath(TempPath("missing")), WinPath(TempPath("missing"))));
}

TEST_F(FileUtilsTest, CompareFileTimes) {
    WriteFileBytes(TempPath("old"), "o");
    WriteFileBytes(TempPath("new"), "n");
    const auto lNow = fs::last_write_time(TempPath("new"));
    // Sets the gap by hand, because two files written in quick succession may carry the same time
    // and would then compare as 0.
    fs::last_write_time(TempPath("old"), lNow - std::chrono::seconds(10));
    EXPECT_EQ(CompareFileTimes(WinPath(TempPath("old")), WinPath(TempPath("new"))), 1);
    EXPECT_EQ(CompareFileTimes(WinPath(TempPath("new")), WinPath(TempPath("old"))), -1);
    EXPECT_EQ(CompareFileTimesA(NarrowWinPath(TempPath("new")), NarrowWinPath(TempPath("new"))), 0);
    EXPECT_EQ(CompareFileTimes(WinPath(TempPath("new")), WinPath(TempPath("missing"))), 0);
}

TEST_F(FileUtilsTest, ListingFolders) {
    const fs::path lib = MakeLibrary();
    const wstring libPath = WinPath(lib);
    // The old entry must vanish, as this function empties the list first. ListFolderEntries below
    // starts from "kept" instead, which must survive because that function appends.
    std::vector<wstring> list = {u"stale"};
    EXPECT_TRUE(FindFilesByExtension(libPath, list));
    EXPECT_EQ(list, (std::vector<wstring>{libPath + u"\\Books.cdx", libPath + u"\\Books.dbf",
                                          libPath + u"\\Books.fpt", libPath + u"\\readme"}));
    // Given without a dot and in capitals; the match ignores case and the result keeps the
    // spelling on disk. ListFolderEntries takes a suffix that includes the dot.
    const wstring dbf = u"DBF";
    EXPECT_TRUE(FindFilesByExtension(libPath, list, &dbf));
    EXPECT_EQ(list, (std::vector<wstring>{libPath + u"\\Books.dbf"}));
    EXPECT_FALSE(FindFilesByExtension(libPath + u"\\missing", list));

    list = {u"kept"};
    EXPECT_TRUE(ListFolderEntries(list, libPath, u"", false));
    // The three table files lose their extensions and stay as three equal names, so duplicates are
    // not merged. "readme" comes before "Sub", which shows an order that ignores letter case.
    EXPECT_EQ(list,
              (std::vector<wstring>{u"kept", u"Books", u"Books", u"Books", u"readme", u"Sub"}));
    list.clear();
    EXPECT_TRUE(ListFolderEntries(list, libPath, u".dbf", true));
    EXPECT_EQ(list, (std::vector<wstring>{u"Books.dbf"}));
    list = {u"kept"};
    // A missing folder is a success with nothing added here, whereas FindFilesByExtension and
    // ListSubfolders answer false for it.
    EXPECT_TRUE(ListFolderEntries(list, libPath + u"\\missing", u"", true));
    EXPECT_EQ(list, (std::vector<wstring>{u"kept"}));

    list.clear();
    EXPECT_TRUE(ListSubfolders(list, libPath));
    EXPECT_EQ(list, (std::vector<wstring>{u"Sub"}));
    EXPECT_FALSE(ListSubfolders(list, libPath + u"\\missing"));
}

TEST_F(FileUtilsTest, MapFileView) {
    std::string content(4000, 'm');
    // A byte above 127 tests the widening: it must become U+00E9, not the 0xFFE9 that extending a
    // signed char would give.
    content[0] = '\xE9';
    WriteFileBytes(TempPath("x.htm"), content);
    const wstring path = WinPath(TempPath("x.htm"));
    // "Z:\tmp\...\x.htm" as a URL: file:///Z|/tmp/.../x.htm
    wstring url = u"file:///Z|";
    // Starts at 2 to skip the drive letter and colon, which the URL prefix already supplies as
    // "Z|".
    for (std::size_t i = 2; i < path.size(); ++i) {
        url.push_back(path[i] == u'\\' ? u'/' : path[i]);
    }
    wstring text = u"old";
    EXPECT_EQ(MapFileView(url, text, 100), 100u);
    ASSERT_EQ(text.size(), 100u);
    EXPECT_EQ(text[0], u'\u00E9');
    EXPECT_EQ(MapFileView(path, text, 0), 4000u);
    EXPECT_EQ(text.size(), 4000u);
    WriteFileBytes(TempPath("empty"), "");
    // Set once for both failing calls: an empty and a missing file each answer 0 and must leave
    // this text alone.
    text = u"kept";
    EXPECT_EQ(MapFileView(WinPath(TempPath("empty")), text, 0), 0u);
    EXPECT_EQ(MapFileView(WinPath(TempPath("missing")), text, 0), 0u);
    EXPECT_EQ(text, u"kept");
}

TEST_F(FileUtilsTest, RenamingFilesOfATable) {
    const fs::path lib = MakeLibrary();
    const wstring libPath = WinPath(lib);
    EXPECT_TRUE(RenameFilesWithBaseName(libPath + u"\\books", libPath + u"\\titles"));
    for (const char* name : {"titles.cdx", "titles.dbf", "titles.fpt"}) {
        EXPECT_TRUE(fs::exists(lib / name)) << name;
    }
    EXPECT_FALSE(fs::exists(lib / "Books.dbf"));
    // The first call moved every file away from "books", so the same call now finds nothing to
    // rename and fails.
    EXPECT_FALSE(RenameFilesWithBaseName(libPath + u"\\books", libPath + u"\\titles"));

    // When one file cannot take its new name, none of them does.
    WriteFileBytes(lib / "names.fpt", "in the way");
    EXPECT_FALSE(RenameFilesWithBaseName(libPath + u"\\titles", libPath + u"\\names"));
    for (const char* name : {"titles.cdx", "titles.dbf", "titles.fpt"}) {
        EXPECT_TRUE(fs::exists(lib / name)) << name;
    }
    EXPECT_FALSE(fs::exists(lib / "names.cdx"));
    EXPECT_FALSE(fs::exists(lib / "names.dbf"));
    // The file that was in the way must be neither overwritten nor removed by the undo.
    EXPECT_EQ(ReadFileBytes(lib / "names.fpt"), "in the way");

    EXPECT_TRUE(RenameFileTo(libPath + u"\\readme", libPath + u"\\readme.txt"));
    // Fails because the source went away with the line above; the next one fails because its
    // target now exists.
    EXPECT_FALSE(RenameFileTo(libPath + u"\\readme", libPath + u"\\x"));
    EXPECT_FALSE(RenameFileTo(libPath + u"\\titles.dbf", libPath + u"\\readme.txt"));
}

// A rename or an attribute change that fails says which file and why.
TEST_F(FileUtilsTest, FailedRenamesAndAttributeChangesNameTheFileAndTheCause) {
    const fs::path lib = MakeLibrary();
    const wstring libPath = WinPath(lib);
    // The codes tell the two causes apart: a target already there gives Exists, a source that is
    // missing gives NotFound. The message must name the file concerned in either case.
    const plat::Status taken = RenameFileTo(libPath + u"\\books.dbf", libPath + u"\\readme");
    EXPECT_EQ(taken.Code(), plat::ErrorCode::Exists) << taken.Message();
    EXPECT_NE(taken.Message().find("readme"), std::string::npos) << taken.Message();
    const plat::Status missing = RenameFileTo(libPath + u"\\missing", libPath + u"\\x");
    EXPECT_EQ(missing.Code(), plat::ErrorCode::NotFound) << missing.Message();
    EXPECT_NE(missing.Message().find("missing"), std::string::npos) << missing.Message();
    const plat::Status notThere = ClearReadOnly(libPath + u"\\missing");
    EXPECT_EQ(notThere.Code(), plat::ErrorCode::NotFound) << notThere.Message();
    EXPECT_NE(notThere.Message().find("missing"), std::string::npos) << notThere.Message();
    const plat::Status noFiles = RenameFilesWithBaseName(libPath + u"\\none", libPath + u"\\x");
    EXPECT_EQ(noFiles.Code(), plat::ErrorCode::NotFound) << noFiles.Message();
    EXPECT_NE(noFiles.Message().find("none"), std::string::npos) << noFiles.Message();
}

TEST_F(FileUtilsTest, ShortPathsTempNamesAndTime) {
    wstring shortPath = u"old";
    GetShortPath(shortPath, WinPath(m_Temp.Path()));
    EXPECT_EQ(shortPath, WinPath(m_Temp.Path()));
    // A missing path must clear the text left by the call before, not leave it standing.
    GetShortPath(shortPath, WinPath(TempPath("missing")));
    EXPECT_EQ(shortPath, u"");

    wstring first, second;
    EXPECT_TRUE(MakeTempName(first));
    EXPECT_TRUE(MakeTempName(second));
    EXPECT_NE(first, second);
    // The file is already on disk when the name is handed out, which is what keeps the second call
    // from getting the same name.
    EXPECT_TRUE(FileExists(first, true));

    const wstring now = CurrentTimeText();
    ASSERT_EQ(now.size(), 8u);
    EXPECT_EQ(now[2], u':');
    EXPECT_EQ(now[5], u':');
    // Comparing texts works as comparing numbers here, because the hour has two digits: "09" sorts
    // before "23".
    EXPECT_LE(now.substr(0, 2), u"23");
}

TEST_F(FileUtilsTest, BrowseForFolderAnswersTheChosenFolderInWindowsForm) {
    // The script answers the first call with the folder and the second with no value, which stands
    // for the user cancelling. The test keeps its own pointer to read the prompts afterwards.
    auto browser = std::make_shared<plat::ui::ScriptedFolderBrowser>(
        std::vector<plat::ui::ScriptedFolderBrowser::Answer>{m_Temp.Path(), std::nullopt});
    // The browser is shared by the whole program, so the former one is kept and put back at the
    // end for whatever runs next.
    const auto previous = plat::ui::InstallFolderBrowser(browser);
    wstring folder = u"old";
    EXPECT_TRUE(BrowseForFolder(u"Choose a folder \u00E9", folder));
    EXPECT_EQ(folder, WinPath(m_Temp.Path()));
    EXPECT_FALSE(BrowseForFolder(u"Again", folder));  // cancelled
    // Cancelling leaves the earlier choice in the caller's variable.
    EXPECT_EQ(folder, WinPath(m_Temp.Path()));
    // The prompts arrive narrow, so U+00E9 in the title is the single byte E9.
    EXPECT_EQ(browser->Prompts(), (std::vector<std::string>{"Choose a folder \xE9", "Again"}));
    plat::ui::InstallFolderBrowser(previous);
}

}  // namespace
