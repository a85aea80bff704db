// Two processes opening one library at once, again and again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "platform/module/Library.h"
#include "tools/make_sample_library/SampleLibrary.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;

std::string Probe() {
    return (plat::module::ExecutableFolder().Value() / "library_open_probe").string();
}

// Every live record of a table as "<field>" lines, read by Debian's python3-dbf (an xBase
// reader that is not ours); the field's raw bytes are taken as Latin-1. A torn table (a header
// that does not match its records, a record cut short) makes the reader fail.
constexpr const char* kReadField =
    "import codecs, dbf, sys\n"
    "t = dbf.Table(sys.argv[1])\n"
    "t.open(dbf.READ_ONLY)\n"
    "t._meta.decoder = codecs.getdecoder('latin1')\n"
    "for r in t:\n"
    "    if not dbf.is_deleted(r):\n"
    "        print(str(r[sys.argv[2]]).rstrip())\n"
    "t.close()\n";

class LibraryProcessTest : public quillora::testing::ConfigTest {};

// The book compiler (mode 3: the user's preferences and language) and the engine layer (mode
// 5: no component) open one library 50 times each at the same time.
TEST_F(LibraryProcessTest, TwoProcessesOpenOneLibraryFiftyTimesEach) {
    const fs::path root = TempPath("sample");
    SampleLibraryCounts counts;
    std::string error;
    ASSERT_TRUE(MakeSampleLibrary(root.string(), false, counts, error)) << error;
    const std::string program = NarrowText(WinPath(root / "Program"));
    const std::string user = NarrowText(WinPath(root / "User"));
    const std::string secondary = NarrowText(WinPath(root / "Disk" / "Data"));
    const auto dump = [&](const fs::path& in_Table, const char* in_pField) {
        return RunCommand({"/usr/bin/python3", "-c", kReadField, in_Table.string(), in_pField});
    };
    const CommandResult namesBefore = dump(root / "Program" / "Data" / "preferences.dbf", "name");
    ASSERT_EQ(namesBefore.m_lExitCode, 0) << namesBefore.m_Output;

    std::vector<CommandResult> results(2);
    std::vector<std::thread> threads;
    for (int lProcess = 0; lProcess < 2; ++lProcess) {
        threads.emplace_back([&, lProcess] {
            results[lProcess] =
                RunCommand({Probe(), program, user, secondary, lProcess == 0 ? "3" : "5", "50"});
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const CommandResult& result : results) {
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        EXPECT_NE(result.m_Output.find("opened 50"), std::string::npos) << result.m_Output;
    }

    // The library table holds its one book; the preferences hold each key once, the keys
    // that the first open of the user's preferences writes included.
    const CommandResult books = dump(root / "Program" / "Data" / "library.dbf", "isbn");
    ASSERT_EQ(books.m_lExitCode, 0) << books.m_Output;
    EXPECT_EQ(books.m_Output, NarrowText(kInstalledBookIsbn) + "\n");
    const CommandResult names = dump(root / "Program" / "Data" / "preferences.dbf", "name");
    ASSERT_EQ(names.m_lExitCode, 0) << names.m_Output;
    std::map<std::string, int> seen;
    std::istringstream lines(names.m_Output);
    for (std::string line; std::getline(lines, line);) {
        ++seen[line];
    }
    for (const auto& [name, lCount] : seen) {
        EXPECT_EQ(lCount, 1) << name;
    }
    std::istringstream before(namesBefore.m_Output);
    for (std::string line; std::getline(before, line);) {
        EXPECT_EQ(seen.count(line), 1u) << line;
    }
}

}  // namespace
