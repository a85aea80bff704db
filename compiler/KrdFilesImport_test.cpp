/*
 * Runs the import on real files in a temporary folder, with a stub reader that hands out a fixed
 * list of names. The fixture lays out a small source tree and an empty compile folder, and its
 * Import helper joins stub, folders and importer for one run. The tests then compare the files on
 * disk and the recorded failures with what the names should lead to. One covers good names and
 * repeated imports, the other names that lead outside, a missing file and a target folder that
 * cannot be made.
 */
#include "compiler/KrdFilesImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/KrdQLBookContent.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::MakeReadOnly;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// A content reader that links to the names it was given.
class LinkingContent : public KrdQLBookContent {
public:
    explicit LinkingContent(std::vector<wstring> in_Names) : m_Names(std::move(in_Names)) {}
    bool GetNextFile(wstring& io_Name) override {
        if (m_lNext >= m_Names.size()) {
            return false;
        }
        io_Name = m_Names[m_lNext++];
        return true;
    }

private:
    std::vector<wstring> m_Names;
    // Only moves forward, so one reader serves a single import.
    std::size_t m_lNext = 0;
};

class FilesImportTest : public quillora::testing::FileTest {
protected:
    void SetUp() override {
        fs::create_directories(TempPath("source/images/maps"));
        fs::create_directories(TempPath("compile"));
        WriteFileBytes(TempPath("source/style.css"), "body {}");
        WriteFileBytes(TempPath("source/images/map.gif"), "GIF89a");
        WriteFileBytes(TempPath("source/images/maps/world.gif"), "GIF89a world");
    }

    // The reader lives only for this call, while io_Import keeps its pointer. Afterwards the
    // importer is good for reading results; another run needs a new Init.
    bool Import(std::vector<wstring> in_Names, KrdFilesImport& io_Import) {
        LinkingContent content(std::move(in_Names));
        io_Import.Init(&content, WinPath(TempPath("source")), WinPath(TempPath("compile")));
        return io_Import.Import();
    }

    fs::path Target(const std::string& in_Name) const {
        return TempPath("compile") / "ExternalFiles" / in_Name;
    }
};

TEST_F(FilesImportTest, LinkedFilesAreCopiedWithTheirFolders) {
    KrdFilesImport import;
    ASSERT_TRUE(Import({u"./images/map.gif", u"style.css", u"images/maps/world.gif"}, import));
    EXPECT_EQ(import.GetTargetFolder(), WinPath(TempPath("compile")) + u"\\ExternalFiles\\");
    EXPECT_EQ(ReadFileBytes(Target("images/map.gif")), "GIF89a");
    EXPECT_EQ(ReadFileBytes(Target("style.css")), "body {}");
    EXPECT_EQ(ReadFileBytes(Target("images/maps/world.gif")), "GIF89a world");

    // A second import deletes the files of the folder but keeps its subfolders.
    KrdFilesImport again;
    // The images folder is left from the first import, so this also covers a subfolder that exists
    // already.
    ASSERT_TRUE(Import({u"images/map.gif"}, again));
    EXPECT_FALSE(fs::exists(Target("style.css")));
    // It lies in a subfolder, out of reach of the deletion that removed style.css.
    EXPECT_TRUE(fs::exists(Target("images/maps/world.gif")));

    // No linked file: the folder is left as it is.
    KrdFilesImport none;
    WriteFileBytes(Target("kept.txt"), "kept");
    ASSERT_TRUE(Import({}, none));
    EXPECT_EQ(ReadFileBytes(Target("kept.txt")), "kept");

    // Without Init the reader is null, and Import stops before it touches a folder.
    KrdFilesImport unset;
    EXPECT_FALSE(unset.Import());
}

TEST_F(FilesImportTest, NamesOutsideTheFolderAndFailedCopiesAreReported) {
    // Both files named x really exist, so a refusal cannot be mistaken for a missing file, and
    // their content would show an overwrite.
    WriteFileBytes(TempPath("compile/x"), "outside");
    WriteFileBytes(TempPath("x"), "outside");
    // Links in the source that lead outside it: to a file, and through a folder.
    fs::create_symlink(TempPath("x"), TempPath("source/images/link.gif"));
    // The link points at the temporary folder itself, so door/x leads to the outer x.
    fs::create_symlink(TempPath(""), TempPath("source/door"));
    KrdFilesImport import;
    const std::vector<wstring> hostile = {
        u"..\\x",          u"C:\\x", u"\\\\server\\x",   u"../x",
        u"images/../../x", u"/x",    u"images/link.gif", u"door/x"};
    std::vector<wstring> names = hostile;
    names.push_back(u"missing.gif");
    names.push_back(u"style.css");
    EXPECT_FALSE(Import(names, import));
    const std::vector<std::string>& failures = import.GetFailures();
    // The eight hostile names and missing.gif give one failure each, nine in all; style.css gives
    // none.
    ASSERT_EQ(failures.size(), hostile.size() + 1);
    for (std::size_t l = 0; l < hostile.size(); ++l) {
        // Failures are appended in the order of the names, so the same index fits both lists.
        EXPECT_NE(failures[l].find("\"" + NarrowText(hostile[l]) + "\" lies outside"),
                  std::string::npos)
            << failures[l];
    }
    EXPECT_NE(failures.back().find("missing.gif"), std::string::npos);
    std::vector<wstring> refused;
    for (const wstring& name : hostile) {
        refused.push_back(WinPath(TempPath("source")) + u"\\" + name);
    }
    EXPECT_EQ(import.GetRefusedFiles(), refused);
    // Nothing was written outside "ExternalFiles"; the good file was copied.
    EXPECT_EQ(ReadFileBytes(TempPath("compile/x")), "outside");
    EXPECT_EQ(ReadFileBytes(TempPath("x")), "outside");
    EXPECT_EQ(ReadFileBytes(Target("style.css")), "body {}");
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(TempPath("compile"))) {
        entries.push_back(fs::relative(entry.path(), TempPath("compile")).string());
    }
    // The directory iterator promises no order, so the entries are sorted before the comparison.
    std::sort(entries.begin(), entries.end());
    // No images or door folder appears, which shows that names such as images/link.gif were
    // refused before their folders were made.
    EXPECT_EQ(entries, (std::vector<std::string>{"ExternalFiles", "ExternalFiles/style.css", "x"}));

    // "ExternalFiles" that cannot be made: false at once.
    fs::remove_all(TempPath("compile"));
    // With the compile folder gone, ExternalFiles has no parent to be made in. Import returns
    // before any copy, hence the single failure.
    KrdFilesImport noFolder;
    EXPECT_FALSE(Import({u"style.css"}, noFolder));
    ASSERT_EQ(noFolder.GetFailures().size(), 1u);
    EXPECT_NE(noFolder.GetFailures()[0].find("ExternalFiles"), std::string::npos);
}

}  // namespace
