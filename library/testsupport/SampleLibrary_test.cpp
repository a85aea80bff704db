/*
 * Checks the sample library by writing it to disk and looking at the result, and checks MakeSzdd
 * by expanding its output again. Make writes the library at the path "sample" and returns that
 * root, from which the tests build the paths they look at; Tables gathers the tables below it.
 * File formats are judged by outside programs run through RunCommand, so python3 with its dbf
 * module, unzip and msexpand must be installed. The last test runs the command line tool in place
 * of the function.
 */
#include "library/testsupport/SampleLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "library/testsupport/SzddWriter.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::FileTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

class SampleLibraryTest : public FileTest {
protected:
    // The sample library in the test's folder.
    fs::path Make(bool in_bFresh, SampleLibraryCounts* io_pCounts = nullptr) {
        const fs::path root = TempPath("sample");
        SampleLibraryCounts counts;
        std::string error;
        // ASSERT_TRUE returns without a value, so it cannot stand in a function that returns a
        // path. A failed write is recorded here and the calling test goes on with whatever was
        // written.
        EXPECT_TRUE(MakeSampleLibrary(root.string(), in_bFresh, counts, error)) << error;
        if (io_pCounts != nullptr) {
            *io_pCounts = counts;
        }
        return root;
    }

    // Every ".dbf" below the folder, in a stable order.
    static std::vector<fs::path> Tables(const fs::path& in_Folder) {
        std::vector<fs::path> tables;
        for (const auto& entry : fs::recursive_directory_iterator(in_Folder)) {
            // The comparison is exact: the .cdx and .fpt files beside a table are left out, and so
            // would be a table written as ".DBF".
            if (entry.path().extension() == ".dbf") {
                tables.push_back(entry.path());
            }
        }
        // The directory iterator gives no fixed order, so the paths are sorted.
        std::sort(tables.begin(), tables.end());
        return tables;
    }
};

TEST_F(SampleLibraryTest, HoldsTheLibraryAndTheDiskThatTheLibraryIssuesTestAgainst) {
    SampleLibraryCounts counts;
    const fs::path root = Make(false, &counts);
    const fs::path data = root / "Program" / "Data";
    const fs::path disk = root / "Disk" / "Data";
    const fs::path installed = data / "Books" / "0-00-000001-X";
    const fs::path added = disk / "Books" / "0-00-000002-7";
    // The list mixes files with folders such as "MAC QUERY"; fs::exists accepts both.
    const fs::path expected[] = {
        data / "library.dbf",
        data / "bookcase.dbf",
        data / "briefcase.dbf",
        data / "preferences.dbf",
        data / "Publisher" / "PublisherPrefs.dbf",
        data / "MediaDB" / "media.dbf",
        data / "bgd.jpg",
        data / "Icons" / "leaf.bmp",
        data / "Template" / "Basic" / "preferences.dbf",
        data / "Template" / "Basic" / "English" / "preferences.dbf",
        data / "Template" / "Basic" / "English" / "query.dbf",
        installed / "libentry.dbf",
        installed / "attributes.dbf",
        installed / "tree.dbf",
        installed / "viewdata.dbf",
        installed / "query.dbf",
        installed / "data0001",
        installed / "annotation.dbf",
        installed / "anpackets.dbf",
        installed / "AnnotationPackets" / "one.qxa",
        disk / "swap.dbf",
        disk / "preferences.dbf",
        disk / "bookcase.dbf",
        disk / "briefcase.dbf",
        disk / "Books" / "0-00-000001-X" / "libentry.dbf",
        added / "libentry.dbf",
        added / "attributes.dbf",
        added / "tree.dbf",
        added / "viewdata.dbf",
        added / "viewdata.cdx",
        added / "viewdata.fpt",
        added / "query.dbf",
        added / "Herbal" / "English" / "query.dbf",
        added / "data0001",
        added / "data0002",
        added / "database",
        added / "Fonts" / "DejaVuSans.ttf",
        added / "Fonts" / "sub" / "DejaVuSerif.ttf",
        added / "Fonts" / "Herbal.fon",
        added / "Herbal" / "preferences.dbf",
        added / "Herbal" / "English",
        added / "Herbal" / "TreeIcons" / "leaf.bmp",
        added / "Herbal" / "ViewerIcons",
        added / "MAC QUERY",
        added / "MAC FONTS",
        added / "MAC TEMPLATE",
        disk / "Books" / "0-00-000002-7.qxb",
        root / "User",
    };
    for (const fs::path& path : expected) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    // is_empty throws when the path is missing, so the folder must exist for this check to pass.
    EXPECT_TRUE(fs::is_empty(root / "User"));
    EXPECT_EQ(ReadFileBytes(data / "Icons" / "leaf.bmp"),
              ReadFileBytes(added / "Herbal" / "TreeIcons" / "leaf.bmp"));
    // The walk covers Program, Disk and User, so the reported count has to include the tables of
    // all three. Tables packed inside the .qxb archive are not found by it.
    EXPECT_EQ(counts.m_lTables, static_cast<int>(Tables(root).size()));
    EXPECT_GT(counts.m_lFolders, 20);
    EXPECT_GT(counts.m_lFiles, counts.m_lTables);

    // A second run replaces the first one's folders and gives the same counts.
    SampleLibraryCounts again;
    // The path is the same as in the first run, while the counts start again from zero in Make.
    Make(false, &again);
    EXPECT_EQ(again.m_lFolders, counts.m_lFolders);
    EXPECT_EQ(again.m_lTables, counts.m_lTables);
    EXPECT_EQ(again.m_lFiles, counts.m_lFiles);
}

TEST_F(SampleLibraryTest, FreshLeavesTheProgramsDataFolderEmpty) {
    WriteFileBytes(TempPath("sample"), "");  // a file in the way is not a folder to write into
    SampleLibraryCounts counts;
    std::string error;
    EXPECT_FALSE(MakeSampleLibrary(TempPath("sample").string(), true, counts, error));
    EXPECT_FALSE(error.empty());
    // Make writes to this same path, so the blocking file has to go first.
    fs::remove(TempPath("sample"));

    const fs::path root = Make(true);
    // is_empty is also true for a file of zero bytes, so the path is first shown to be a folder.
    EXPECT_TRUE(fs::is_directory(root / "Program" / "Data"));
    EXPECT_TRUE(fs::is_empty(root / "Program" / "Data"));
    // The fresh form empties only the program's side; the disk is written as usual.
    EXPECT_TRUE(fs::exists(root / "Disk" / "Data" / "swap.dbf"));
}

TEST_F(SampleLibraryTest, AnIndependentReaderOpensEveryTable) {
    const fs::path root = Make(false);
    const std::vector<fs::path> tables = Tables(root);
    // Without tables the script would print nothing and exit with 0, and the line count below
    // would match at 0, so a minimum is required first.
    ASSERT_GT(tables.size(), 20u);
    // Prints one line for each table, its record count and its file name without the folder, such
    // as "2 swap.dbf". A table that cannot be opened raises an exception, which ends Python with a
    // nonzero exit code.
    std::string script =
        "import dbf, sys\n"
        "for path in sys.argv[1:]:\n"
        "    t = dbf.Table(path)\n"
        "    t.open(dbf.READ_ONLY)\n"
        "    print(len(t), path.rsplit('/', 1)[1])\n"
        "    t.close()\n";
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
    // With -c, sys.argv[0] is "-c" itself, so the paths added here are what the script reads as
    // sys.argv[1:].
    for (const fs::path& table : tables) {
        argv.push_back(table.string());
    }
    const CommandResult result = RunCommand(argv);
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;
    EXPECT_NE(result.m_Output.find("1 library.dbf"), std::string::npos) << result.m_Output;
    EXPECT_NE(result.m_Output.find("4 bookcase.dbf"), std::string::npos) << result.m_Output;
    EXPECT_NE(result.m_Output.find("2 swap.dbf"), std::string::npos) << result.m_Output;
    // Several folders hold a query.dbf; one matching line is enough.
    EXPECT_NE(result.m_Output.find("4 query.dbf"), std::string::npos) << result.m_Output;
    // One line for each table and nothing more: any further line in the captured output would
    // break the equality.
    EXPECT_EQ(
        static_cast<std::size_t>(std::count(result.m_Output.begin(), result.m_Output.end(), '\n')),
        tables.size());
}

TEST_F(SampleLibraryTest, TheBookArchiveIsAZipAndTheFontIsSzdd) {
    const fs::path root = Make(false);
    const fs::path added = root / "Disk" / "Data" / "Books" / "0-00-000002-7";
    // The -l option lists the entries without extracting them.
    const CommandResult listing = RunCommand(
        {"unzip", "-l", (root / "Disk" / "Data" / "Books" / "0-00-000002-7.qxb").string()});
    ASSERT_EQ(listing.m_lExitCode, 0) << listing.m_Output;
    for (const char* pEntry : {"libentry.dbf", "Fonts/DejaVuSans.ttf", "Herbal/preferences.dbf",
                               "data0002/00000002.htm", "MAC TEMPLATE/Herbal/template.txt"}) {
        EXPECT_NE(listing.m_Output.find(pEntry), std::string::npos) << pEntry;
    }

    // msexpand (of mscompress) gives back the font that was compressed.
    const fs::path expanded = TempPath("expanded.ttf");
    // msexpand is used as a filter here, so a shell is needed for the redirections. The single
    // quotes keep a path with blanks in one piece.
    const CommandResult expand =
        RunCommand({"/bin/sh", "-c",
                    "msexpand < '" + (added / "Fonts" / "sub" / "DejaVuSerif.ttf").string() +
                        "' > '" + expanded.string() + "'"});
    ASSERT_EQ(expand.m_lExitCode, 0) << expand.m_Output;
    EXPECT_EQ(ReadFileBytes(expanded),
              ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
    // Shows that matches were really used: with literals alone, every eight bytes would cost nine,
    // and the file would come out larger than the font.
    EXPECT_LT(fs::file_size(added / "Fonts" / "sub" / "DejaVuSerif.ttf"),
              fs::file_size("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
}

TEST(SzddWriter, ShortAndRepetitiveInputsExpandExactly) {
    quillora::testing::TempFolder folder;
    // The cases are no data at all, input shorter than a match, matches that overlap their own
    // output, a run longer than the 4096-byte window, and text that begins with the blanks the
    // window is filled with.
    const std::vector<std::string> inputs = {
        "", "a", "abcabcabcabcabcabcabcabcabcabc", std::string(5000, 'x') + "tail",
        std::string("   leading blanks match the window's first bytes")};
    int lCase = 0;
    for (const std::string& input : inputs) {
        const std::vector<std::uint8_t> packed = MakeSzdd({input.begin(), input.end()}, 't');
        // The header alone takes 14 bytes: 8 of signature, the mode, the missing character and 4
        // of length. The missing character is therefore at index 9, and the size must be known
        // before it is read.
        ASSERT_GE(packed.size(), 14u);
        EXPECT_EQ(packed[9], 't');
        const fs::path in = folder / ("in" + std::to_string(lCase));
        const fs::path out = folder / ("out" + std::to_string(lCase));
        WriteFileBytes(in, std::string(packed.begin(), packed.end()));
        const CommandResult expand = RunCommand(
            {"/bin/sh", "-c", "msexpand < '" + in.string() + "' > '" + out.string() + "'"});
        ASSERT_EQ(expand.m_lExitCode, 0) << expand.m_Output;
        EXPECT_EQ(ReadFileBytes(out), input) << lCase;
        ++lCase;
    }
}

TEST_F(SampleLibraryTest, TheGeneratorPrintsOneLineOfCounts) {
    // The link /proc/self/exe leads to the running test program. The tool is expected in the same
    // folder, whatever the working directory is.
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "make_sample_library";
    const CommandResult result = RunCommand({tool.string(), TempPath("cli").string()});
    ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;
    EXPECT_EQ(std::count(result.m_Output.begin(), result.m_Output.end(), '\n'), 1);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(result.m_Output.rfind("sample library: ", 0), 0u) << result.m_Output;
    EXPECT_TRUE(fs::exists(TempPath("cli") / "Program" / "Data" / "library.dbf"));

    // A missing folder argument and an option the tool does not know must both end with exit code
    // 2.
    EXPECT_EQ(RunCommand({tool.string()}).m_lExitCode, 2);
    EXPECT_EQ(RunCommand({tool.string(), TempPath("x").string(), "--stale"}).m_lExitCode, 2);
}

}  // namespace
