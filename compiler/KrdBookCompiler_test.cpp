// The book compiler on a bare compile folder: its progress stepping, the deletion of a table's
// files, and the identity it reads from a library entry.
#include "compiler/KrdBookCompiler.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBookDO.h"
#include "storage/KrdTableCodebase.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

class BookCompilerTest : public quillora::testing::FileTest {
protected:
    // A compiler over the test's compile folder that records its messages.
    void SetUp() override {
        FileTest::SetUp();
        m_Folder = TempPath("book");
        fs::create_directories(m_Folder);
        m_Compiler.SetFolders(wstring(), WinPath(m_Folder), WinPath(m_Folder), 1);
        m_Compiler.SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                             const wstring* in_pText1, const wstring*,
                                             const wstring*, KrdMessageKind) {
            m_Messages.push_back(std::to_string(in_lNumber) +
                                 (in_pText1 ? " " + NarrowText(*in_pText1) : ""));
            return 0;
        });
    }

    // Writes a library entry of one record.
    void WriteLibraryEntry(const wstring& in_TempName, const wstring& in_Name,
                           const wstring& in_Isbn) {
        KrdTableCodebase table;
        EXPECT_EQ(0, table.AddField("NAME", 'C', 60, 0));
        EXPECT_EQ(0, table.AddField("TEMPNAME", 'C', 40, 0));
        EXPECT_EQ(0, table.AddField("ISBN", 'C', 20, 0));
        ASSERT_EQ(0, table.Open(WinPath(m_Folder / "libentry"), 1, 0, 0, 0));
        ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                    table.AssignString("NAME", in_Name) == 0 &&
                    table.AssignString("TEMPNAME", in_TempName) == 0 &&
                    table.AssignString("ISBN", in_Isbn) == 0 && table.Append() == 0);
        ASSERT_EQ(0, table.Close());
    }

    fs::path m_Folder;
    KrdBookCompiler m_Compiler;
    std::vector<std::string> m_Messages;
};

TEST_F(BookCompilerTest, StartsEmptyWithTheContinueFlagSet) {
    KrdBookCompiler compiler(KrdBookCompiler::kOebSource);
    EXPECT_EQ(compiler.GetSourceKind(), KrdBookCompiler::kOebSource);
    EXPECT_EQ(compiler.GetLibrary(), nullptr);
    EXPECT_EQ(compiler.GetBook(), nullptr);
    EXPECT_TRUE(compiler.GetContinue());
}

// Each indexed document steps the plan: the position is scaled to the plan's scale, reported
// against its total with its tag; the callback's answer becomes the continue flag. Without a
// plan nothing is reported.
TEST_F(BookCompilerTest, StepProgressFollowsThePlan) {
    std::vector<std::array<std::int32_t, 5>> reports;
    bool bAnswer = true;
    m_Compiler.SetProgressCallback(
        [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e) {
            reports.push_back({a, b, c, d, e});
            return bAnswer;
        });
    m_Compiler.StepProgress();
    EXPECT_TRUE(reports.empty());

    m_Compiler.SetProgressPlan(200, 1000, 1000, 77);
    m_Compiler.StepProgress();
    m_Compiler.StepProgress();
    bAnswer = false;
    m_Compiler.StepProgress();
    using R = std::array<std::int32_t, 5>;
    EXPECT_EQ(reports,
              (std::vector<R>{{5, 1000, 1, 77, 0}, {10, 1000, 1, 77, 0}, {15, 1000, 1, 77, 0}}));
    EXPECT_FALSE(m_Compiler.GetContinue());

    // A plan without steps leaves the flag alone.
    reports.clear();
    m_Compiler.SetProgressPlan(0, 1000, 1000, 0);
    bAnswer = true;
    m_Compiler.StepProgress();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(m_Compiler.GetContinue());
}

TEST_F(BookCompilerTest, DeleteTableFilesDeletesTheIndexOrTheWholeSet) {
    for (const char* pFile : {"tree.dbf", "tree.cdx", "tree.fpt", "treeview.cdx"}) {
        WriteFileBytes(m_Folder / pFile, "x");
    }
    EXPECT_TRUE(m_Compiler.DeleteTableFiles(WinPath(m_Folder), u"tree", true));
    EXPECT_FALSE(fs::exists(m_Folder / "tree.cdx"));
    EXPECT_TRUE(fs::exists(m_Folder / "tree.dbf"));
    EXPECT_TRUE(fs::exists(m_Folder / "tree.fpt"));
    EXPECT_TRUE(m_Compiler.DeleteTableFiles(WinPath(m_Folder), u"tree", false));
    EXPECT_FALSE(fs::exists(m_Folder / "tree.dbf"));
    EXPECT_FALSE(fs::exists(m_Folder / "tree.fpt"));
    EXPECT_TRUE(fs::exists(m_Folder / "treeview.cdx"));
    // Missing files are no failure.
    EXPECT_TRUE(m_Compiler.DeleteTableFiles(WinPath(m_Folder), u"tree", false));
}

// The library entry gives TEMPNAME and NAME only while they are empty, and the ISBN always; a
// record's data object takes the template name and the entry's ISBN.
TEST_F(BookCompilerTest, TheLibraryEntryCompletesTheIdentity) {
    m_Compiler.ReadLibraryEntry(nullptr);
    EXPECT_EQ(m_Messages,
              (std::vector<std::string>{"146 " + NarrowText(WinPath(m_Folder)) + "\\libentry"}));
    WriteLibraryEntry(u"Basic", u"The Book", u"0-00-000001-X");
    KrdBookDO record;
    m_Compiler.ReadLibraryEntry(&record);
    EXPECT_EQ(m_Compiler.GetTemplateName(), u"Basic");
    EXPECT_EQ(m_Compiler.GetName(), u"The Book");
    EXPECT_EQ(m_Compiler.GetIsbn(), u"0-00-000001-X");
    EXPECT_EQ(record.GetTempName(), u"Basic");
    EXPECT_EQ(record.GetISBN(), u"0-00-000001-X");

    fs::remove(m_Folder / "libentry.dbf");
    WriteLibraryEntry(u"Other", u"Other Name", u"0-00-000002-7");
    m_Compiler.ReadLibraryEntry(nullptr);
    EXPECT_EQ(m_Compiler.GetTemplateName(), u"Basic");
    EXPECT_EQ(m_Compiler.GetName(), u"The Book");
    EXPECT_EQ(m_Compiler.GetIsbn(), u"0-00-000002-7");
}

// A TEMPNAME that names anything but one folder of the compile folder is refused with a
// message: it names folders that the compiler removes and writes.
TEST_F(BookCompilerTest, ATemplateNameThatLeavesTheFolderIsRefused) {
    for (const char16_t* pName : {u"..", u"..\\..\\Windows", u"a/b", u"C:\\x"}) {
        SCOPED_TRACE(NarrowText(pName));
        fs::remove(m_Folder / "libentry.dbf");
        WriteLibraryEntry(pName, u"Name", u"1");
        KrdBookCompiler compiler;
        compiler.SetFolders(wstring(), WinPath(m_Folder), WinPath(m_Folder), 1);
        std::vector<std::int32_t> numbers;
        compiler.SetMessageCallback([&](std::uint32_t, std::int32_t in_lNumber, const wstring*,
                                        const wstring*, const wstring*, KrdMessageKind) {
            numbers.push_back(in_lNumber);
            return 0;
        });
        compiler.ReadLibraryEntry(nullptr);
        EXPECT_EQ(compiler.GetTemplateName(), u"");
        EXPECT_EQ(numbers, (std::vector<std::int32_t>{KrdBookCompiler::kRefusedNameMessage}));
        wstring tempName = u"kept";
        compiler.ReadLibraryEntryTempName(tempName);
        EXPECT_EQ(tempName, u"kept");
    }
}

}  // namespace
