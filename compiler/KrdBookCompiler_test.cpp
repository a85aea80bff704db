// The book compiler's steps each fail with a reason that names the step, and touch no file.
#include "compiler/KrdBookCompiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tools/testsupport/TestEnvironment.h"

namespace {

TEST(KrdBookCompilerTest, EveryStepFailsNamingItselfAndTouchesNothing) {
    quillora::testing::TempFolder folder;
    quillora::testing::WriteFileBytes(folder / "query.dbf", "a query table");
    const std::string host = folder.Path().string();
    const wstring path = u"Z:" + wstring(host.begin(), host.end());
    KrdBookCompiler compiler;
    compiler.SetCallback(42);
    compiler.SetFolders(wstring(), path, path, 1);
    EXPECT_EQ(compiler.GetCallback(), 42);
    EXPECT_EQ(compiler.GetFolder2(), path);
    EXPECT_EQ(compiler.GetFailure(), "");

    struct Step {
        const char* m_pName;
        std::function<bool()> m_Run;
    };
    const Step steps[] = {
        {"make the compiled book", [&] { return compiler.CreateBook(path, nullptr, -1, 1, 0); }},
        {"read the library entry", [&] { return compiler.ReadLibraryEntry(0); }},
        {"build the full-text index", [&] { return compiler.BuildFullTextIndex(); }},
        {"check the query tables", [&] { return compiler.QueryTablesExist(); }},
        {"delete the query tables",
         [&] {
             compiler.DeleteQueryTables(path);
             return false;
         }},
        {"build the media sequence list", [&] { return compiler.BuildMediaSequenceList(); }},
        {"build the media query table", [&] { return compiler.BuildMediaQueryTable(); }},
        {"build the tree table", [&] { return compiler.BuildTreeTable(); }},
    };
    for (const Step& step : steps) {
        EXPECT_FALSE(step.m_Run()) << step.m_pName;
        EXPECT_EQ(compiler.GetFailure(),
                  std::string("the book compiler cannot ") + step.m_pName + " yet");
    }
    EXPECT_EQ(quillora::testing::ReadFileBytes(folder / "query.dbf"), "a query table");
}

}  // namespace
