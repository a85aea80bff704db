// The installer's flow end to end: the real program, headless, on the sample disk set, driven
// by answer files; and the main frame's space arithmetic in-process with a measured free space.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/KruText.h"
#include "installer/CMainFrame.h"
#include "installer/CShelfLoaderApp.h"
#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "installer/ShelfLoaderDlg.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "platform/fs/DriveMap.h"
#include "platform/module/Library.h"
#include "platform/sync/SyncTestSupport.h"
#include "platform/ui/UiSession.h"
#include "storage/KrdTableCodebase.h"
#include "storage/TableHolderTestSupport.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdSwapTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::EndThreadTables;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;
using Status = ShelfLoaderExitStatus;

fs::path ProgramFolder() {
    return plat::module::ExecutableFolder().Value();
}

// The program started headless in a child process whose output the test reads line by line
// while it runs: to act at a point of the run (start a second run, send a signal, kill it).
class RunningProgram {
public:
    explicit RunningProgram(std::vector<std::string> in_Arguments) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        m_lChild = fork();
        if (m_lChild == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(pipeEnds[1], STDERR_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            std::vector<char*> argv;
            for (std::string& argument : in_Arguments) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        m_lOutput = pipeEnds[0];
    }
    ~RunningProgram() {
        if (m_lChild > 0) {
            kill(m_lChild, SIGKILL);
            Finish();
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Reads lines until one begins with in_Prefix (true) or the output ends (false).
    bool ReadUntilLineStarting(const std::string& in_Prefix) {
        char c = 0;
        std::string line;
        while (read(m_lOutput, &c, 1) == 1) {
            m_Output += c;
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.rfind(in_Prefix, 0) == 0) {
                return true;
            }
            line.clear();
        }
        return false;
    }
    void Signal(int in_lSignal) { kill(m_lChild, in_lSignal); }
    // Reads the rest of the output and waits for the end: the exit status, or -1 when a signal
    // ended the program.
    int Finish() {
        char buffer[4096];
        for (ssize_t lRead; (lRead = read(m_lOutput, buffer, sizeof buffer)) > 0;) {
            m_Output.append(buffer, static_cast<std::size_t>(lRead));
        }
        close(m_lOutput);
        int lStatus = 0;
        waitpid(m_lChild, &lStatus, 0);
        m_lChild = 0;
        return WIFEXITED(lStatus) ? WEXITSTATUS(lStatus) : -1;
    }
    const std::string& Output() const { return m_Output; }

private:
    pid_t m_lChild = 0;
    int m_lOutput = -1;
    std::string m_Output;
};

class ShelfLoaderFlowTest : public TableTest {
protected:
    // Writes the sample disk set and points drive D: of the test's prefix at its first disk.
    void MakeSet(bool in_bPreinstalled, int in_lBooks = 6, std::uint32_t in_lScaleMB = 0) {
        SampleDiskSetOptions options;
        options.m_lBooks = in_lBooks;
        options.m_bPreinstalled = in_bPreinstalled;
        options.m_lScaleMB = in_lScaleMB;
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleDiskSet(Set().string(), options, counts, error)) << error;
        plat::Result<std::string> map = plat::fs::DriveMapFolder();
        ASSERT_TRUE(map) << map.Message();
        PointDriveAt(1);
        EndThreadTables();
    }
    // "Inserts" disk n: drive D: now leads to it.
    void PointDriveAt(int in_lDisk) {
        const fs::path link = m_Prefix.Path() / "drives" / "d:";
        std::error_code error;
        fs::remove(link, error);
        fs::create_directory_symlink(Disk(in_lDisk), link);
    }

    fs::path Set() const { return TempPath("set"); }
    fs::path Disk(int in_lDisk) const { return Set() / ("disk" + std::to_string(in_lDisk)); }
    fs::path Product() const { return Set() / "product"; }

    // Runs the program headless with an answer file (one step a line) and the arguments after
    // the options.
    CommandResult Run(const std::string& in_Answers, const std::vector<std::string>& in_Arguments,
                      const std::vector<std::string>& in_Options = {}) {
        const fs::path answers = TempPath("answers.txt");
        WriteFileBytes(answers, in_Answers);
        std::vector<std::string> argv{(ProgramFolder() / "ShelfLoader").string(), "--ui=headless",
                                      "--answers=" + answers.string()};
        argv.insert(argv.end(), in_Options.begin(), in_Options.end());
        argv.insert(argv.end(), in_Arguments.begin(), in_Arguments.end());
        return RunCommand(argv);
    }

    // The program started headless with the arguments after the options, no answer file.
    std::unique_ptr<RunningProgram> Start(const std::vector<std::string>& in_Arguments,
                                          const std::vector<std::string>& in_Options = {}) {
        std::vector<std::string> argv{(ProgramFolder() / "ShelfLoader").string(), "--ui=headless"};
        argv.insert(argv.end(), in_Options.begin(), in_Options.end());
        argv.insert(argv.end(), in_Arguments.begin(), in_Arguments.end());
        return std::make_unique<RunningProgram>(argv);
    }

    // The product table's records on the disks, in row order.
    std::vector<KrdSwapDO> Records() {
        std::vector<KrdSwapDO> records;
        {
            KrdSwap swap;
            swap.SetFolders(WindowsForm(Disk(1)), WindowsForm(Product()));
            for (int lRow = 0;; ++lRow) {
                std::unique_ptr<KrdSwapDO> pRecord = swap.GetRecordAt(lRow);
                if (!pRecord) {
                    break;
                }
                records.push_back(*pRecord);
            }
        }
        EndThreadTables();
        return records;
    }
    // The actions recorded, in row order.
    std::vector<int> Actions() {
        std::vector<int> actions;
        for (const KrdSwapDO& record : Records()) {
            actions.push_back(record.GetAction());
        }
        return actions;
    }
    // Adds records to the set's table that claim more space than the product's whole volume
    // holds (so more than any measure of its free space).
    void ClaimMoreThanTheFreeSpace() {
        const std::uintmax_t lVolume = fs::space(Product()).capacity;
        constexpr std::uint32_t kClaim = 0xF0000000u;
        const std::uintmax_t lRecords = lVolume / kClaim + 2;
        KrdSwapTable swap;
        swap.Attach(WindowsForm(Disk(1) / "Data" / "swap"), 1, nullptr);
        ASSERT_TRUE(swap.Reopen(0));
        KrdTable& table = *swap.GetTable();
        for (std::uintmax_t i = 0; i < lRecords; ++i) {
            KrdSwapDO record;
            record.SetISBN(u"9-99-" + WidenText(std::to_string(100000 + i)) + u"-X");
            record.SetName(u"Huge Book " + WidenText(std::to_string(i)));
            record.SetDiskName(u"Disk 1");
            record.SetDiskNumber(1);
            record.SetSizes(kClaim, kClaim, 0, 0);
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        record.WriteRecord(table) && table.Append() == 0);
        }
    }

    // The --disks option naming the set's three disks.
    // Names every disk the set has (a set of fewer than three books has a disk per book).
    std::string DisksOption() const {
        std::string option = "--disks=" + Disk(1).string();
        for (int lDisk = 2; fs::is_directory(Disk(lDisk)); ++lDisk) {
            option += "," + Disk(lDisk).string();
        }
        return option;
    }
    // Records every book in full (the choice stage, option 1 preselected).
    void ChooseEveryBookInFull() {
        const CommandResult result =
            Run("", {"FirstStage", m_Source, Product().string(), "0", "1"});
        ASSERT_EQ(result.m_lExitCode, 0) << result.m_Output;
    }
    // The shelf listing of the product's library.
    std::string ShelfListing() {
        const CommandResult result =
            RunCommand({(ProgramFolder() / "shelf_list").string(), Product().string()});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        return result.m_Output;
    }

    const std::string m_Source = "D:\\";
};

// A choice stage killed before its outcome is recorded (an edit made in the book-by-book
// dialog, OK never pressed) leaves in the product table actions that no one confirmed: the
// next install stage takes them back (nothing recorded for every book), installs nothing and
// says why; the stage after it finds nothing to do.
TEST_F(ShelfLoaderFlowTest, AChoiceStageKilledBeforeItsOutcomeLeavesNothingToInstall) {
    MakeSet(false);
    setenv("QUILLORA_INSTALL_KILL_AT", "book-choice", 1);
    const CommandResult killed =
        Run("option 3\nok\nrow 0 item 0\n", {"FirstStage", m_Source, Product().string()});
    unsetenv("QUILLORA_INSTALL_KILL_AT");
    ASSERT_EQ(killed.m_lExitCode, -1) << killed.m_Output;
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
    const CommandResult install = Run("", arguments, {DisksOption()});
    EXPECT_EQ(install.m_lExitCode, static_cast<int>(Status::kRefused)) << install.m_Output;
    EXPECT_NE(install.m_Output.find("The last choice of what to install was never confirmed"),
              std::string::npos)
        << install.m_Output;
    for (const int lAction : Actions()) {
        EXPECT_EQ(lAction, KrdSwapDO::kActionNone);
    }
    EXPECT_NE(ShelfListing().find("library: 0 books"), std::string::npos);
    const CommandResult again = Run("", arguments, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    EXPECT_NE(again.m_Output.find("0 books installed, 6 books left as they were."),
              std::string::npos)
        << again.m_Output;
}

// Every road out of the choice stage, each with the status it ends with and what the install
// stage would then find recorded: the confirmed choice, or nothing (level 5: every action 1).
TEST_F(ShelfLoaderFlowTest, TheChoiceStageRecordsAConfirmedChoiceOrNothing) {
    enum class Recorded { Nothing, Defaults, Full, Compact };
    struct Case {
        const char* m_pName;
        bool m_bPreinstalled;
        bool m_bHuge;              // the set claims more than the free space
        std::uint32_t m_lScaleMB;  // pages added to the set (full and compact sizes differ)
        std::string m_Answers;
        std::vector<std::string> m_Tail;  // the arguments after the folders
        int m_lExitCode;
        Recorded m_Recorded;
        std::vector<std::string> m_Output;  // what the run printed, in this order
        // Texts the run must not print after the first text of m_Output that m_pAfter names.
        const char* m_pAfter = nullptr;
        std::vector<std::string> m_NotAfter = {};
    };
    const Case cases[] = {
        {"the default row confirmed",
         true,
         false,
         0,
         "ok\n",
         {},
         0,
         Recorded::Defaults,
         {"--- choice dialog ---"}},
        {"the compact row chosen",
         true,
         false,
         12,
         "option 2\nok\n",
         {},
         0,
         Recorded::Compact,
         {"--- choice dialog ---"}},
        {"a preselected option, no dialog", true, false, 0, "", {"0", "1"}, 0, Recorded::Full, {}},
        {"Cancel in the choice dialog",
         false,
         false,
         0,
         "cancel\n",
         {},
         3,
         Recorded::Nothing,
         {"--- choice dialog ---"}},
        {"Cancel in the book-by-book dialog",
         false,
         false,
         0,
         "option 3\nok\ncancel\n",
         {},
         3,
         Recorded::Nothing,
         {"Cancel"}},
        {"a preselected option without space: the message, nothing recorded",
         false,
         true,
         0,
         "",
         {"0", "1"},
         2,
         Recorded::Nothing,
         {"Not enough disk space to run this option!"}},
        {"a preselected option that is none",
         false,
         false,
         0,
         "",
         {"0", "7"},
         2,
         Recorded::Nothing,
         {}},
        // CD-less: the default row is the full install, in the dialog and when preselected.
        {"CD-less, preselected", true, false, 0, "", {"0", "0", "CDLESS"}, 0, Recorded::Full, {}},
        // ... and the rows its dialog hides cannot be preselected either, as an answer file
        // cannot choose them: no book is recorded in compact form.
        {"CD-less, the compact row preselected",
         true,
         false,
         0,
         "",
         {"0", "2", "CDLESS"},
         2,
         Recorded::Nothing,
         {"Option 2 is not offered in CD-less mode"}},
        {"CD-less, the compact row answered, then OK on the default row",
         true,
         false,
         0,
         "option 2\nok\n",
         {"0", "-1", "CDLESS"},
         0,
         Recorded::Full,
         {"the row is disabled or hidden"}},
        {"CD-less, confirmed",
         true,
         false,
         0,
         "ok\n",
         {"0", "-1", "cdless"},
         0,
         Recorded::Full,
         {"(*) 0 default \"Install every book in full\"", "[hidden]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        fs::remove_all(Set());
        MakeSet(c.m_bPreinstalled, 6, c.m_lScaleMB);
        if (c.m_bHuge) {
            ClaimMoreThanTheFreeSpace();
            EndThreadTables();
        }
        std::vector<std::string> arguments{"FirstStage", m_Source, Product().string()};
        arguments.insert(arguments.end(), c.m_Tail.begin(), c.m_Tail.end());
        const CommandResult result = Run(c.m_Answers, arguments);
        EXPECT_EQ(result.m_lExitCode, c.m_lExitCode) << result.m_Output;
        std::size_t lAt = 0;
        for (const std::string& expected : c.m_Output) {
            lAt = result.m_Output.find(expected, lAt);
            ASSERT_NE(lAt, std::string::npos) << expected << " in\n" << result.m_Output;
        }
        // Levels 2, 3 and 5 write one action into every record; level 4 each book's default.
        std::vector<int> expected;
        for (const KrdSwapDO& record : Records()) {
            switch (c.m_Recorded) {
                case Recorded::Nothing:
                    expected.push_back(KrdSwapDO::kActionNone);
                    break;
                case Recorded::Full:
                    expected.push_back(KrdSwapDO::kActionFull);
                    break;
                case Recorded::Compact:
                    expected.push_back(KrdSwapDO::kActionCompact);
                    break;
                case Recorded::Defaults:
                    expected.push_back(KrdSwap::GetDefaultLevel(&record));
                    break;
            }
        }
        EXPECT_EQ(Actions(), expected) << result.m_Output;
        // A recorded choice ends with a message that says what the install stage will do, the
        // books counted by their actions; a road that recorded nothing says nothing of it.
        const auto count = [&expected](std::initializer_list<int> in_Actions) {
            return std::to_string(std::count_if(expected.begin(), expected.end(), [&](int a) {
                return std::find(in_Actions.begin(), in_Actions.end(), a) != in_Actions.end();
            }));
        };
        const std::string said =
            "--- message box: Choice recorded ---\nYour choice was recorded. Books to install in "
            "full: " +
            count({KrdSwapDO::kActionFull, KrdSwapDO::kActionCompactToFull}) +
            "; in compact form: " +
            count({KrdSwapDO::kActionCompact, KrdSwapDO::kActionFullToCompact}) +
            "; to remove: " + count({KrdSwapDO::kActionRemove}) +
            "; left as they are: " + count({KrdSwapDO::kActionNone}) +
            ".\nThe install stage (SecondStage) carries it out.\n--- [OK] answered OK";
        EXPECT_EQ(result.m_Output.find(said) != std::string::npos, c.m_lExitCode == 0)
            << said << "\nin\n"
            << result.m_Output;
    }
}

// "Choose again" in the book-by-book dialog builds the table again from the disk set: a
// book's action changed in the first pass is back to its default in the second.
TEST_F(ShelfLoaderFlowTest, ChooseAgainBuildsTheTableAnew) {
    MakeSet(false);
    const std::vector<int> defaults = [&] {
        const CommandResult result = Run("cancel\n", {"FirstStage", m_Source, Product().string()});
        std::vector<int> actions;
        for (const KrdSwapDO& record : Records()) {
            actions.push_back(KrdSwap::GetDefaultLevel(&record));
        }
        return actions;
    }();
    // Pass 1: book 0 set to "leave as it is", then again; pass 2: confirmed as it comes.
    const CommandResult result = Run("option 3\nok\nrow 0 item 2\nagain\noption 3\nok\nok\n",
                                     {"FirstStage", m_Source, Product().string()});
    EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
    EXPECT_EQ(Actions(), defaults) << result.m_Output;
    std::size_t lFirst = result.m_Output.find("--- choice dialog ---");
    ASSERT_NE(lFirst, std::string::npos);
    EXPECT_NE(result.m_Output.find("--- choice dialog ---", lFirst + 1), std::string::npos)
        << result.m_Output;
}

// Another program keeps the library's table to itself: the choice stage cannot read it, and
// the run fails with the message of a table that cannot be opened, which names the table by
// the path the user knows and says why.
TEST_F(ShelfLoaderFlowTest, ALibraryTableHeldByAnotherProgramIsNamedWithItsCause) {
    MakeSet(true);
    const fs::path library = Product() / "Data" / "library.dbf";
    ASSERT_TRUE(fs::exists(library));
    const krd::testing::ExclusiveFileHolder holder(library);
    const CommandResult result = Run("", {"FirstStage", m_Source, Product().string()});
    EXPECT_EQ(result.m_lExitCode, static_cast<int>(Status::kFailed)) << result.m_Output;
    const std::string box = "--- message box: Table cannot be opened ---\nThe table " +
                            (Product() / "Data" / "library").string() +
                            " cannot be opened.\ncannot open " + library.string() +
                            ": the file is in use\nThe installation cannot go on.\n--- [OK] "
                            "answered OK ---";
    EXPECT_NE(result.m_Output.find(box), std::string::npos) << box << "\nin\n" << result.m_Output;
}

// The free space excludes the books installed now: an option fits by what it adds. The free
// space is measured as just more than the full install adds, and less than its whole size.
TEST_F(ShelfLoaderFlowTest, AnOptionFitsByWhatItAdds) {
    MakeSet(true);
    const std::vector<plat::ui::ScriptStep> noAnswers;
    for (const bool bCdless : {false, true}) {
        SCOPED_TRACE(bCdless ? "CD-less, option 0" : "option 1");
        std::ostringstream output;
        std::unique_ptr<plat::ui::UiSession> session =
            plat::ui::StartHeadlessSession(output, noAnswers);
        CShelfLoaderApp app(ProgramFolder());
        std::vector<std::string> arguments{"ShelfLoader",      "FirstStage", m_Source,
                                           Product().string(), "0",          bCdless ? "0" : "1"};
        if (bCdless) {
            arguments.push_back("CDLESS");
        }
        ASSERT_TRUE(app.InitInstance(arguments)) << output.str();
        KrdSwap& swap = *app.GetSwap();
        std::int64_t lNow = 0;
        for (int lRow = 0;; ++lRow) {
            std::unique_ptr<KrdSwapDO> pRecord = swap.GetRecordAt(lRow);
            if (!pRecord) {
                break;
            }
            lNow += pRecord->SizeForStatus(pRecord->GetStatus());
        }
        const double dAdded = static_cast<double>(swap.RequiredSize(2) - lNow) / 1048576;
        const double dWhole = static_cast<double>(swap.RequiredSize(2)) / 1048576;
        ASSERT_GT(lNow, 0);
        const double dFree = (dAdded + dWhole) / 2;
        for (const double dMeasured : {dFree, dAdded}) {
            CMainFrame frame([&](const wstring&) { return dMeasured; });
            const Status status = frame.OnCreate();
            EXPECT_EQ(bCdless ? frame.DefaultFits() : frame.FullFits(), dMeasured == dFree);
            EXPECT_EQ(status, dMeasured == dFree ? Status::kDone : Status::kRefused)
                << output.str();
        }
        EndThreadTables();
    }
}

// The megabytes to keep free count with a preselected option as with the dialogs: an option
// that fits in the free space but would not leave that much free is refused (and nothing is
// recorded).
TEST_F(ShelfLoaderFlowTest, APreselectedOptionLeavesTheMegabytesToKeepFree) {
    MakeSet(false);
    const std::vector<plat::ui::ScriptStep> noAnswers;
    for (const char* pReserved : {"0", "40"}) {
        SCOPED_TRACE(pReserved);
        std::ostringstream output;
        std::unique_ptr<plat::ui::UiSession> session =
            plat::ui::StartHeadlessSession(output, noAnswers);
        CShelfLoaderApp app(ProgramFolder());
        ASSERT_TRUE(app.InitInstance(
            {"ShelfLoader", "FirstStage", m_Source, Product().string(), pReserved, "1"}))
            << output.str();
        const double dFull = static_cast<double>(app.GetSwap()->RequiredSize(2)) / 1048576;
        // 30 megabytes more than the full install takes: it fits, unless 40 are kept free.
        CMainFrame frame([&](const wstring&) { return dFull + 30; });
        const Status status = frame.OnCreate();
        const bool bKept = std::string(pReserved) == "40";
        EXPECT_EQ(status, bKept ? Status::kRefused : Status::kDone) << output.str();
        EXPECT_EQ(output.str().find("Not enough disk space") != std::string::npos, bKept)
            << output.str();
        EndThreadTables();
    }
}

// The free space is measured on the file system that holds the product folder: a product
// folder on a small file system refuses the full install up front (the run used to measure
// the host's root and fail book by book).
TEST_F(ShelfLoaderFlowTest, TheProductFoldersOwnFileSystemIsMeasured) {
    MakeSet(false, 6, 8);
    const fs::path small = TempPath("small");
    const quillora::testing::SmallFileSystem mounted(small, "3m");
    if (!mounted.IsMounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.Why();
    }
    // The product folder moves onto the small file system.
    const fs::path product = small / "product";
    fs::copy(Product(), product, fs::copy_options::recursive);
    EXPECT_LE(ShelfLoaderDlg::MeasureFreeMegabytes(WindowsForm(product)).Value(), 3.0);
    const CommandResult result = Run("", {"FirstStage", m_Source, product.string(), "0", "1"});
    EXPECT_EQ(result.m_lExitCode, static_cast<int>(Status::kRefused)) << result.m_Output;
    EXPECT_NE(result.m_Output.find("Not enough disk space to run this option!"), std::string::npos)
        << result.m_Output;
}

// A book whose copy runs out of space is reported with the cause: the closing line says how
// much the book needs and how much the disk has free. Once space is freed, the first rerun of
// the same command installs what is left, every book whole and nothing "incompletely".
TEST_F(ShelfLoaderFlowTest, ACopyThatRunsOutOfSpaceSaysHowMuchIsNeededAndARerunCompletes) {
    MakeSet(false, 6, 8);
    ChooseEveryBookInFull();
    const fs::path small = TempPath("small");
    const quillora::testing::SmallFileSystem mounted(small, "4m");
    if (!mounted.IsMounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.Why();
    }
    // The chosen product moves onto the small file system, where no book fits.
    const fs::path product = small / "product";
    fs::copy(Product(), product, fs::copy_options::recursive);
    const CommandResult result =
        Run("", {"SecondStage", m_Source, product.string()}, {DisksOption()});
    EXPECT_NE(result.m_lExitCode, 0) << result.m_Output;
    for (const char* pExpected :
         {"(its files could not be copied: no space left on the disk: the disk of ", " MB free, ",
          " MB are needed)"}) {
        EXPECT_NE(result.m_Output.find(pExpected), std::string::npos) << pExpected << " in\n"
                                                                      << result.m_Output;
    }
    // Space freed (the file system grown), the same command again installs every book.
    const CommandResult grown =
        RunCommand({"/bin/mount", "-o", "remount,size=256m", "tmpfs", small.string()});
    ASSERT_EQ(grown.m_lExitCode, 0) << grown.m_Output;
    PointDriveAt(1);
    const CommandResult again =
        Run("", {"SecondStage", m_Source, product.string()}, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    EXPECT_EQ(again.m_Output.find("not installed"), std::string::npos) << again.m_Output;
    EXPECT_EQ(again.m_Output.find("incompletely"), std::string::npos) << again.m_Output;
    const CommandResult listing =
        RunCommand({(ProgramFolder() / "shelf_list").string(), product.string()});
    EXPECT_NE(listing.m_Output.find("library: 6 books on"), std::string::npos) << listing.m_Output;
}

// Listing a folder that does not exist says so and makes nothing, not even the prefix folder.
TEST_F(ShelfLoaderFlowTest, ShelfListOfAMissingFolderMakesNothing) {
    const fs::path freshPrefix = TempPath("fresh-prefix");
    const CommandResult result =
        RunCommand({"/usr/bin/env", "QUILLORA_PREFIX=" + freshPrefix.string(),
                    (ProgramFolder() / "shelf_list").string(), TempPath("nonexistent").string()});
    EXPECT_EQ(result.m_lExitCode, 1) << result.m_Output;
    EXPECT_NE(result.m_Output.find("no such folder"), std::string::npos) << result.m_Output;
    EXPECT_FALSE(fs::exists(freshPrefix));
}

// The install stage asks for disks 2 and 3 through the insert-disk prompt, headless: from the
// answer file, else by inserting the expected disk of --disks. Each row runs the whole stage
// on a fresh set whose every book is recorded in full.
TEST_F(ShelfLoaderFlowTest, TheInstallStageAsksForEachLaterDisk) {
    struct Case {
        const char* m_pName;
        std::string m_Answers;
        bool m_bDisks;  // --disks names the set's disks
        int m_lExitCode;
        int m_lBooksInstalled;
        std::vector<std::string> m_Output;  // what the run printed, in this order
        // Texts the run must not print after the first text of m_Output that m_pAfter names.
        const char* m_pAfter = nullptr;
        std::vector<std::string> m_NotAfter = {};
    };
    const Case cases[] = {
        {"every disk inserted from --disks",
         "",
         true,
         0,
         6,
         {"Book 1 of 6: Installing in full", "Quillora Sample Disk 2", "disk 2 inserted",
          "closed: the disk is in the drive", "Quillora Sample Disk 3", "disk 3 inserted",
          "closed: the disk is in the drive", "Book 6 of 6: Installing in full",
          "\n6 books installed, 0 books left as they were.\n"}},
        {"a wrong disk leaves the prompt open, OK does nothing, the right one closes it",
         "insert 3\nok\ninsert 2\n",
         true,
         0,
         6,
         {"Quillora Sample Disk 2", "disk 3 inserted",
          "Drive D: holds disk 3; the installation needs disk 2 (\"Quillora Sample Disk 2\").",
          "OK refused: the prompt stays open", "disk 2 inserted",
          "closed: the disk is in the drive"}},
        // Cancel, No: asked again; Cancel, Yes: the disk is given up for the rest of the run:
        // its books are passed over without a message and it is not asked for again. A prompt
        // nobody answers is no choice of a person: disk 3's books are not installed as
        // chosen, the run fails and says how to give the disks. The closing line lists the
        // books left out.
        {"Cancel then No, then Cancel then Yes",
         "cancel\nno\ncancel\nyes\n",
         false,
         1,
         2,
         {"Quillora Sample Disk 2", "ended Cancel", "answered No", "Quillora Sample Disk 2",
          "ended Cancel", "answered Yes", "Quillora Sample Disk 3", "not answered",
          "2 books installed, 0 books left as they were, 4 books not installed: ",
          "(its disk was not inserted)", "(no one answered the prompt for its disk)",
          "name the disks' folders with --disks"},
         "answered Yes",
         {"Quillora Sample Disk 2", "was not installed"}},
        // No --disks and no answers: the prompt for disk 2 ends unanswered, and so does disk
        // 3's; neither is taken for a disk a person gave up.
        {"no way to answer the prompts",
         "",
         false,
         1,
         2,
         {"Quillora Sample Disk 2", "not answered", "Quillora Sample Disk 3", "not answered",
          "2 books installed, 0 books left as they were, 4 books not installed: ",
          "(no one answered the prompt for its disk)", "name the disks' folders with --disks"},
         "Book 1 of 6",
         {"(its disk was not inserted)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        fs::remove_all(Set());
        MakeSet(false);
        ChooseEveryBookInFull();
        std::vector<std::string> options;
        if (c.m_bDisks) {
            options.push_back(DisksOption());
        }
        const CommandResult result =
            Run(c.m_Answers, {"SecondStage", m_Source, Product().string()}, options);
        EXPECT_EQ(result.m_lExitCode, c.m_lExitCode) << result.m_Output;
        std::size_t lAt = 0;
        for (const std::string& expected : c.m_Output) {
            lAt = result.m_Output.find(expected, lAt);
            ASSERT_NE(lAt, std::string::npos) << expected << " in\n" << result.m_Output;
        }
        if (c.m_pAfter != nullptr) {
            const std::string after = result.m_Output.substr(result.m_Output.find(c.m_pAfter));
            for (const std::string& absent : c.m_NotAfter) {
                EXPECT_EQ(after.find(absent), std::string::npos) << absent << " in\n" << after;
            }
        }
        EXPECT_NE(ShelfListing().find("library: " + std::to_string(c.m_lBooksInstalled) + " books"),
                  std::string::npos);
    }
}

// What the drive holds is said as it is, with what is needed, and the advice fits the run: a
// product folder that names another product than the disks' (the choice stage records nothing,
// the install's prompt names both products), disks 2 and 3 swapped in --disks, a choice stage
// with disk 2 or no disk in the drive. A run given --disks is not advised to give --disks.
TEST_F(ShelfLoaderFlowTest, WhatTheDriveHoldsIsSaidWithWhatIsNeeded) {
    MakeSet(false, 3);
    const fs::path productIni = Product() / "product.ini";
    const std::string ownIni = quillora::testing::ReadFileBytes(productIni);
    const auto nameProduct = [&](const std::string& in_Name) {
        WriteFileBytes(productIni, "[ProductInformation]\r\nProduct=" + in_Name +
                                       "\r\nDisk_Name=Quillora Sample Disk\r\n");
    };
    const std::string otherProduct =
        "a disk of \"Quillora Sample Library\", not of \"Another Library\", the product that " +
        productIni.string() + " names";
    const std::string disksOption =
        "--disks=" + Disk(1).string() + "," + Disk(3).string() + "," + Disk(2).string();
    struct Case {
        const char* m_pName;
        std::function<std::vector<std::string>()> m_Prepare;  // answers the stage's arguments
        std::vector<std::string> m_Output;                    // printed, in this order
    };
    const Case cases[] = {
        {"the choice stage, product.ini naming another product",
         [&] {
             nameProduct("Another Library");
             return std::vector<std::string>{"FirstStage", m_Source, Product().string(), "0", "1"};
         },
         {"The choice of what to install is made from disk 1 (\"Quillora Sample Disk\") of "
          "\"Another Library\", but drive D: holds " +
              otherProduct + ". Insert disk 1",
          "The installation cannot go on."}},
        {"the choice stage, disk 2 in the drive",
         [&] {
             PointDriveAt(2);
             return std::vector<std::string>{"FirstStage", m_Source, Product().string(), "0", "1"};
         },
         {"is made from disk 1 (\"Quillora Sample Disk\") of \"Quillora Sample Library\", but "
          "drive D: holds disk 2. Insert disk 1",
          "The installation cannot go on."}},
        {"the choice stage, no disk in the drive",
         [&] {
             const fs::path empty = TempPath("empty");
             fs::create_directories(empty);
             const fs::path link = m_Prefix.Path() / "drives" / "d:";
             fs::remove(link);
             fs::create_directory_symlink(empty, link);
             return std::vector<std::string>{"FirstStage", m_Source, Product().string(), "0", "1"};
         },
         {"but drive D: holds no disk. Insert disk 1", "The installation cannot go on."}},
        {"the install stage, product.ini naming another product, --disks given",
         [&] {
             ChooseEveryBookInFull();
             nameProduct("Another Library");
             return std::vector<std::string>{disksOption, "SecondStage", m_Source,
                                             Product().string()};
         },
         {"Drive D: holds " + otherProduct +
              "; the installation needs disk 1 (\"Quillora Sample Disk 1\")",
          "the folders that --disks names did not hold the disks asked for"}},
        {"the install stage, disks 2 and 3 swapped in --disks",
         [&] {
             ChooseEveryBookInFull();
             return std::vector<std::string>{disksOption, "SecondStage", m_Source,
                                             Product().string()};
         },
         {"disk 2 inserted",
          "Drive D: holds disk 3; the installation needs disk 2 (\"Quillora Sample Disk 2\")",
          "the folder that --disks names for disk 2, " + Disk(3).string() +
              ", does not hold that disk",
          "Drive D: holds disk 2; the installation needs disk 3 (\"Quillora Sample Disk 3\")",
          "(its disk is not in the folder that --disks names for it)",
          "the folders that --disks names did not hold the disks asked for"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        WriteFileBytes(productIni, ownIni);
        PointDriveAt(1);
        std::vector<std::string> arguments = c.m_Prepare();
        std::vector<std::string> options;
        if (arguments.front().rfind("--", 0) == 0) {
            options.push_back(arguments.front());
            arguments.erase(arguments.begin());
        }
        const bool bChoice = arguments.front() == "FirstStage";
        const CommandResult result = Run("", arguments, options);
        EXPECT_EQ(result.m_lExitCode, static_cast<int>(Status::kFailed)) << result.m_Output;
        std::size_t lAt = 0;
        for (const std::string& expected : c.m_Output) {
            lAt = result.m_Output.find(expected, lAt);
            ASSERT_NE(lAt, std::string::npos) << expected << " in\n" << result.m_Output;
        }
        EXPECT_EQ(result.m_Output.find("with --disks"), std::string::npos) << result.m_Output;
        EXPECT_EQ(result.m_Output.find("cannot be opened"), std::string::npos) << result.m_Output;
        if (bChoice) {
            // Nothing recorded: the product holds no table of a choice.
            EXPECT_FALSE(fs::exists(Product() / "Data" / "swap.dbf"));
        }
    }
}

// A run killed with SIGKILL in the middle of a book's copy leaves at most a staging folder;
// running the stage again completes the install: every book once, whole, on its shelf.
TEST_F(ShelfLoaderFlowTest, ARunKilledMidCopyIsCompletedByTheNextRun) {
    MakeSet(false, 6, 24);
    ChooseEveryBookInFull();
    // The second book's copy half done: the first book is in, the second is being copied.
    {
        const std::unique_ptr<RunningProgram> run =
            Start({"SecondStage", m_Source, Product().string()}, {DisksOption()});
        ASSERT_TRUE(run->ReadUntilLineStarting("progress   0%")) << run->Output();
        ASSERT_TRUE(run->ReadUntilLineStarting("progress   0%")) << run->Output();
        ASSERT_TRUE(run->ReadUntilLineStarting("progress  5")) << run->Output();
        run->Signal(SIGKILL);
        ASSERT_EQ(run->Finish(), -1) << run->Output();
    }
    // The kill came in the middle of a copy: its staging folder is there.
    bool bStaging = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(Product() / "Data" / "Books")) {
        bStaging = bStaging || (entry.is_directory() && entry.path().filename().string().find(
                                                            ".adding") != std::string::npos);
    }
    EXPECT_TRUE(bStaging);

    const CommandResult again =
        Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    // Each book once, on its shelf.
    const std::string listing = ShelfListing();
    EXPECT_NE(listing.find("library: 6 books on 3 shelves"), std::string::npos) << listing;
    for (const SampleDiskSetBook& book : SampleDiskSetBooks({6, 24, false})) {
        const std::string title = "  " + NarrowText(book.m_Title) + "\n";
        const std::size_t lFirst = listing.find(title);
        EXPECT_NE(lFirst, std::string::npos) << title << listing;
        EXPECT_EQ(listing.find(title, lFirst + 1), std::string::npos) << title << listing;
        // Whole: every table of the disk's book is in the installed book (the install writes
        // into some of them), every file of its data folders with its size (the template set
        // and the Macintosh folders go elsewhere or nowhere).
        const fs::path from = Disk(book.m_lDisk) / "Data" / "Books" / NarrowText(book.m_Isbn);
        const fs::path to = Product() / "Data" / "Books" / NarrowText(book.m_Isbn);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
            const fs::path relative = fs::relative(entry.path(), from);
            const std::string top = relative.begin()->string();
            const bool bInDataFolder = relative.has_parent_path() && top.rfind("data", 0) == 0;
            if (!entry.is_regular_file() || (relative.has_parent_path() && !bInDataFolder)) {
                continue;
            }
            ASSERT_TRUE(fs::exists(to / relative)) << (to / relative);
            if (bInDataFolder) {
                EXPECT_EQ(fs::file_size(to / relative), entry.file_size()) << (to / relative);
            }
        }
    }
    // No staging or moved-aside folder ("<ISBN>.adding", "<ISBN>.replaced") is left.
    for (const fs::directory_entry& entry : fs::directory_iterator(Product() / "Data" / "Books")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(!entry.is_directory() || name.find('.') == std::string::npos) << name;
    }
}

// The link of drive D: in the test's prefix, as written.
std::string DriveLinkOfD(const fs::path& in_Prefix) {
    return fs::read_symlink(in_Prefix / "drives" / "d:").string();
}

// Each book of the six-book set listed once, and the count line.
void ExpectEveryBookOnce(const std::string& in_Listing, int in_lBooks = 6) {
    EXPECT_NE(in_Listing.find("library: " + std::to_string(in_lBooks) + " books on 3 shelves"),
              std::string::npos)
        << in_Listing;
    for (const SampleDiskSetBook& book : SampleDiskSetBooks({in_lBooks, 0, false})) {
        const std::string title = "  " + NarrowText(book.m_Title) + "\n";
        const std::size_t lFirst = in_Listing.find(title);
        EXPECT_NE(lFirst, std::string::npos) << title << in_Listing;
        EXPECT_EQ(in_Listing.find(title, lFirst + 1), std::string::npos) << title << in_Listing;
    }
}

// The install stage run twice in a row with --disks: the first run's prompts point D: at disks
// 2 and 3 for that run only, so each run starts and ends with D: on disk 1; the second run
// finds every record carried out and completes again without asking for a disk.
TEST_F(ShelfLoaderFlowTest, TheInstallStageRunTwiceLeavesTheDriveMapAsItFoundIt) {
    MakeSet(false);
    ChooseEveryBookInFull();
    const std::string before = DriveLinkOfD(m_Prefix.Path());
    for (int lRun = 1; lRun <= 2; ++lRun) {
        SCOPED_TRACE(lRun);
        const CommandResult result =
            Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        EXPECT_EQ(result.m_Output.find("disk 3 inserted") != std::string::npos, lRun == 1)
            << result.m_Output;
        EXPECT_EQ(DriveLinkOfD(m_Prefix.Path()), before);
        ExpectEveryBookOnce(ShelfListing());
    }
}

// A run killed while it reads disk 3 leaves disk 3 in the drive; the next run puts back the
// drive map the killed run started from (D: on disk 1), completes every book once and ends with
// that map. A run that starts with disk 3 in the drive and work on disk 1 asks for disk 1 first
// (answered from --disks).
TEST_F(ShelfLoaderFlowTest, ARunKilledOnTheLastDiskIsCompletedWithThatDiskInTheDrive) {
    MakeSet(false);
    ChooseEveryBookInFull();
    int lBeforeDisk3 = 0;
    for (const SampleDiskSetBook& book : SampleDiskSetBooks({6, 0, false})) {
        lBeforeDisk3 += book.m_lDisk < 3 ? 1 : 0;
    }
    // The engine's kill hook: the first book of disk 3, its copy done.
    setenv("QUILLORA_INSTALL_KILL_AT", ("copied:" + std::to_string(lBeforeDisk3 + 1)).c_str(), 1);
    const CommandResult killed =
        Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
    unsetenv("QUILLORA_INSTALL_KILL_AT");
    ASSERT_EQ(killed.m_lExitCode, -1) << killed.m_Output;
    ASSERT_EQ(fs::path(DriveLinkOfD(m_Prefix.Path())), Disk(3));
    // What a run killed while it wrote its record of the map leaves beside the record.
    const fs::path staged = m_Prefix.Path() / ".drives.before-disks.~99999-0";
    WriteFileBytes(staged, "D=" + Disk(2).string() + "\n");

    const CommandResult again =
        Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    const std::string putBack = "the drive map that an interrupted run changed is put back";
    const std::size_t lPutBack = again.m_Output.find(putBack);
    EXPECT_NE(lPutBack, std::string::npos) << again.m_Output;
    EXPECT_EQ(again.m_Output.find(putBack, lPutBack + 1), std::string::npos) << again.m_Output;
    EXPECT_EQ(fs::path(DriveLinkOfD(m_Prefix.Path())), Disk(1));
    EXPECT_FALSE(fs::exists(m_Prefix.Path() / "drives.before-disks"));
    EXPECT_FALSE(fs::exists(staged));
    ExpectEveryBookOnce(ShelfListing());
}

TEST_F(ShelfLoaderFlowTest, ARunStartedWithDiskThreeInTheDriveAsksForDiskOne) {
    MakeSet(false);
    ChooseEveryBookInFull();
    PointDriveAt(3);
    const CommandResult result =
        Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
    EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
    std::size_t lAt = 0;
    for (const char* pExpected :
         {"Quillora Sample Disk 1", "disk 1 inserted", "disk 2 inserted", "disk 3 inserted"}) {
        lAt = result.m_Output.find(pExpected, lAt);
        ASSERT_NE(lAt, std::string::npos) << pExpected << " in\n" << result.m_Output;
    }
    EXPECT_EQ(fs::path(DriveLinkOfD(m_Prefix.Path())), Disk(3));
    ExpectEveryBookOnce(ShelfListing());
}

// The demo's road over the whole sample set (ten books): the choice with each book's default,
// then the install with --disks. The tenth book names no shelf: it is installed all the same,
// the run is done, and the listing shows it under the books on no shelf.
TEST_F(ShelfLoaderFlowTest, TheSampleSetInstallsItsBookOfNoShelfOnNoShelf) {
    MakeSet(false, SampleDiskSetOptions().m_lBooks);
    const std::vector<SampleDiskSetBook> books = SampleDiskSetBooks(SampleDiskSetOptions());
    ASSERT_EQ(books.size(), 10u);
    ASSERT_FALSE(books[9].m_bNamesShelf);
    const CommandResult choice = Run("", {"FirstStage", m_Source, Product().string(), "0", "0"});
    ASSERT_EQ(choice.m_lExitCode, 0) << choice.m_Output;
    const CommandResult result =
        Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
    EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
    const std::string listing = ShelfListing();
    EXPECT_NE(listing.find("(on no shelf)\n  " + NarrowText(books[9].m_Title) + "\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("library: 10 books on 3 shelves"), std::string::npos) << listing;
    for (const SampleDiskSetBook& book : books) {
        const std::string title = "  " + NarrowText(book.m_Title) + "\n";
        const std::size_t lFirst = listing.find(title);
        EXPECT_NE(lFirst, std::string::npos) << title << listing;
        EXPECT_EQ(listing.find(title, lFirst + 1), std::string::npos) << title << listing;
    }
}

// The frame's own device watch during the install: the disk taken out of the drive in the
// middle of a copy opens the insert-disk prompt at the next report; Cancel in it sets the
// engine's cancel flag, so the run ends after the book in hand (undone, not reported) instead
// of leaving the process in the middle of the copy.
TEST_F(ShelfLoaderFlowTest, CancelInTheFramesOwnDiskPromptCancelsTheRun) {
    MakeSet(false, 6, 6);
    ChooseEveryBookInFull();

    class DiskTakenOut : public CMainFrame {
    public:
        explicit DiskTakenOut(fs::path in_Drive) : m_Drive(std::move(in_Drive)) {}
        bool OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t in_lA,
                        std::int32_t in_lB, std::int32_t in_lC) override {
            if (in_lPosition > 0 && fs::is_symlink(m_Drive)) {
                fs::remove(m_Drive);
            }
            return CMainFrame::OnProgress(in_lPosition, in_lTotal, in_lA, in_lB, in_lC);
        }
        void OnBookNotify(const KrdSwapDO& in_Record) override {
            CMainFrame::OnBookNotify(in_Record);
            m_Books.push_back(NarrowText(in_Record.GetISBN()));
        }
        fs::path m_Drive;
        std::vector<std::string> m_Books;
    };

    std::ostringstream output;
    plat::Result<plat::ui::ScriptStep> cancel = plat::ui::ParseScriptStep("cancel");
    ASSERT_TRUE(cancel);
    std::unique_ptr<plat::ui::UiSession> session =
        plat::ui::StartHeadlessSession(output, std::vector<plat::ui::ScriptStep>{*cancel});
    CShelfLoaderApp app(ProgramFolder());
    ASSERT_TRUE(app.InitInstance({"ShelfLoader", "SecondStage", m_Source, Product().string()}));
    DiskTakenOut frame(m_Prefix.Path() / "drives" / "d:");
    EXPECT_EQ(frame.OnCreate(), Status::kCancelled) << output.str();
    EndThreadTables();
    const std::string printed = output.str();
    EXPECT_NE(printed.find("insert-disk prompt"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("message box"), std::string::npos) << printed;
    ASSERT_EQ(frame.m_Books.size(), 1u) << printed;
    EXPECT_FALSE(fs::exists(Product() / "Data" / "Books" / frame.m_Books[0]));
}

}  // namespace

namespace {

// Another program holds the bookcase table for the whole install: no book is reported
// installed without the shelf it names. Each book that names a shelf fails with the table and
// the cause, no navigator check reaches the person, and once the hold ends the next run places
// every book once on its shelf.
TEST_F(ShelfLoaderFlowTest, AHeldBookcaseTableFailsTheBooksAndARerunShelvesThem) {
    // The whole sample set: its tenth book names no shelf, and is installed all the same.
    MakeSet(false, SampleDiskSetOptions().m_lBooks);
    ChooseEveryBookInFull();
    const fs::path bookcase = Product() / "Data" / "bookcase.dbf";
    ASSERT_TRUE(fs::exists(bookcase));
    {
        const krd::testing::ExclusiveFileHolder holder(bookcase);
        const CommandResult held =
            Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
        EXPECT_EQ(held.m_lExitCode, static_cast<int>(Status::kFailed)) << held.m_Output;
        EXPECT_EQ(held.m_Output.find("navigator check"), std::string::npos) << held.m_Output;
        EXPECT_NE(held.m_Output.find("\n1 book installed, 0 books left as they were, 9 books not "
                                     "installed: "),
                  std::string::npos)
            << held.m_Output;
        EXPECT_NE(held.m_Output.find("(its shelf place could not be written: in use by another "
                                     "program: cannot open " +
                                     bookcase.string()),
                  std::string::npos)
            << held.m_Output;
    }
    EXPECT_NE(ShelfListing().find("library: 1 book on 0 shelves\n"), std::string::npos);
    const CommandResult again =
        Run("", {"SecondStage", m_Source, Product().string()}, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    EXPECT_NE(again.m_Output.find("\n9 books installed, 1 book left as it was.\n"),
              std::string::npos)
        << again.m_Output;
    const std::string listing = ShelfListing();
    EXPECT_NE(listing.find("library: 10 books on 3 shelves"), std::string::npos) << listing;
    for (const SampleDiskSetBook& book : SampleDiskSetBooks(SampleDiskSetOptions())) {
        const std::string title = "  " + NarrowText(book.m_Title) + "\n";
        const std::size_t lFirst = listing.find(title);
        EXPECT_NE(lFirst, std::string::npos) << title << listing;
        EXPECT_EQ(listing.find(title, lFirst + 1), std::string::npos) << title << listing;
    }
}

}  // namespace

namespace {

// Two runs of the install stage on one product: the second, started while the first copies
// its first book (the first is held still meanwhile, so that it is sure to be running), is
// refused at once and says why, and leaves the drive map to the first, which installs every
// book once. Every installer of the product meets the lock: one that names the product through
// a link to the set's folder, one with a runtime folder of its own, and one with a prefix of
// its own (another user's). The lock goes with its process: after a run killed in the middle,
// the next run is not refused and completes the install.
TEST_F(ShelfLoaderFlowTest, ASecondInstallOfTheProductIsRefusedWhileTheFirstRuns) {
    using plat::sync::testing::ScopedEnvironmentVariable;
    MakeSet(false, 6, 24);
    ChooseEveryBookInFull();
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
    {
        for (const char* pRuntime : {"run-first", "run-second"}) {
            fs::create_directories(TempPath(pRuntime));
        }
        std::unique_ptr<RunningProgram> first;
        {
            const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", TempPath("run-first"));
            first = Start(arguments, {DisksOption()});
        }
        ASSERT_TRUE(first->ReadUntilLineStarting("progress")) << first->Output();
        first->Signal(SIGSTOP);
        const fs::path alias = TempPath("alias");
        fs::create_directory_symlink(Set(), alias);
        const fs::path otherPrefix = TempPath("other-prefix");
        // Another user's prefix: a drive map of its own, with the same drives.
        fs::create_directories(otherPrefix);
        fs::copy(m_Prefix.Path() / "drives", otherPrefix / "drives",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        struct Case {
            const char* m_pName;
            fs::path m_Product;                    // the product as the second names it
            std::optional<std::string> m_Runtime;  // its XDG_RUNTIME_DIR
            std::optional<std::string> m_Prefix;   // its QUILLORA_PREFIX (none: the test's)
        };
        const Case cases[] = {
            {"through a link to the set", alias / "product", TempPath("run-first").string(), {}},
            {"with a runtime folder of its own", Product(), TempPath("run-second").string(), {}},
            {"with a prefix of its own", Product(), std::nullopt, otherPrefix.string()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.m_pName);
            const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", c.m_Runtime);
            const ScopedEnvironmentVariable prefix("QUILLORA_PREFIX",
                                                   c.m_Prefix.value_or(m_Prefix.Path().string()));
            const CommandResult second =
                Run("", {"SecondStage", m_Source, c.m_Product.string()}, {DisksOption()});
            EXPECT_EQ(second.m_lExitCode, static_cast<int>(Status::kRefused)) << second.m_Output;
            EXPECT_NE(second.m_Output.find("another install of the product in " +
                                           c.m_Product.string() + " is running"),
                      std::string::npos)
                << second.m_Output;
            // The drive map stays the first run's: D: leads to one of the set's disks as the
            // first names them, never through the second's link.
            const std::string driveAfterSecond = DriveLinkOfD(m_Prefix.Path());
            EXPECT_EQ(driveAfterSecond.rfind(Set().string() + "/disk", 0), 0u) << driveAfterSecond;
            EXPECT_EQ(driveAfterSecond.find(alias.string()), std::string::npos) << driveAfterSecond;
        }
        first->Signal(SIGCONT);
        EXPECT_EQ(first->Finish(), 0) << first->Output();
        ExpectEveryBookOnce(ShelfListing());
    }
    fs::remove_all(Set());
    MakeSet(false, 6, 24);
    ChooseEveryBookInFull();
    {
        const std::unique_ptr<RunningProgram> killed = Start(arguments, {DisksOption()});
        ASSERT_TRUE(killed->ReadUntilLineStarting("progress")) << killed->Output();
        killed->Signal(SIGKILL);
        EXPECT_EQ(killed->Finish(), -1) << killed->Output();
    }
    const CommandResult again = Run("", arguments, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    ExpectEveryBookOnce(ShelfListing());
}

// A second installer, with a runtime folder of its own, started while the first has disk 2 in
// the drive (the first held still): it is refused by the product's lock before it touches the
// drive map, so D: stays on disk 2 and the first's record of the map stays; the first then
// installs every book once and ends with D: on disk 1 and no record left.
TEST_F(ShelfLoaderFlowTest, ARefusedInstallerLeavesTheDriveMapToTheRunningOne) {
    using plat::sync::testing::ScopedEnvironmentVariable;
    MakeSet(false, 6, 24);
    ChooseEveryBookInFull();
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
    const std::unique_ptr<RunningProgram> first = Start(arguments, {DisksOption()});
    ASSERT_TRUE(first->ReadUntilLineStarting("--- disk 2 inserted")) << first->Output();
    first->Signal(SIGSTOP);
    const fs::path record = m_Prefix.Path() / "drives.before-disks";
    EXPECT_TRUE(fs::exists(record));
    {
        fs::create_directories(TempPath("run-second"));
        const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", TempPath("run-second"));
        const CommandResult second = Run("", arguments, {DisksOption()});
        EXPECT_EQ(second.m_lExitCode, static_cast<int>(Status::kRefused)) << second.m_Output;
        EXPECT_EQ(second.m_Output.find("put back"), std::string::npos) << second.m_Output;
    }
    EXPECT_EQ(DriveLinkOfD(m_Prefix.Path()), Disk(2).string());
    EXPECT_TRUE(fs::exists(record));
    first->Signal(SIGCONT);
    EXPECT_EQ(first->Finish(), 0) << first->Output();
    EXPECT_EQ(DriveLinkOfD(m_Prefix.Path()), Disk(1).string());
    EXPECT_FALSE(fs::exists(record));
    ExpectEveryBookOnce(ShelfListing());
}

}  // namespace

namespace {

// A reader that opens and closes the library while an install works in the product's work
// folder (the install held still meanwhile, so that it is sure to be in the middle of a book)
// leaves the work folder and its query and backgrounds folders to the install, which goes on
// and installs every book. Once the install has ended, a reader is the folder's only user and
// takes it away when it closes.
TEST_F(ShelfLoaderFlowTest, AReaderClosingBesideAnInstallLeavesTheWorkFolderToIt) {
    MakeSet(false, 6, 24);
    ChooseEveryBookInFull();
    const std::vector<std::string> search{(ProgramFolder() / "shelf_search").string(),
                                          Product().string(), "café"};
    const std::unique_ptr<RunningProgram> install =
        Start({"SecondStage", m_Source, Product().string()}, {DisksOption()});
    ASSERT_TRUE(install->ReadUntilLineStarting("progress")) << install->Output();
    install->Signal(SIGSTOP);
    const CommandResult reader = RunCommand(search);
    for (const char* pFolder : {"Temp", "Temp/Backgrounds", "Temp/qlqry"}) {
        EXPECT_TRUE(fs::is_directory(Product() / pFolder)) << pFolder << "\n" << reader.m_Output;
    }
    install->Signal(SIGCONT);
    EXPECT_EQ(install->Finish(), 0) << install->Output();
    ExpectEveryBookOnce(ShelfListing());
    const CommandResult alone = RunCommand(search);
    EXPECT_EQ(alone.m_lExitCode, 0) << alone.m_Output;
    EXPECT_FALSE(fs::exists(Product() / "Temp"));
}

}  // namespace

namespace {

// Ctrl-C or SIGTERM while a book of disk 2 is being copied ends the run as Cancel does: the
// book in hand is undone (no staging folder, not in the library), D: is back on disk 1, the
// status says cancelled and the summary does not count the undone book as installed. The next
// run completes the install.
TEST_F(ShelfLoaderFlowTest, AnInterruptedInstallEndsAsACancel) {
    for (const int lSignal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(lSignal);
        fs::remove_all(Set());
        MakeSet(false, 6, 24);
        ChooseEveryBookInFull();
        const std::string before = DriveLinkOfD(m_Prefix.Path());
        const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
        const std::unique_ptr<RunningProgram> run = Start(arguments, {DisksOption()});
        ASSERT_TRUE(run->ReadUntilLineStarting("--- disk 2 inserted")) << run->Output();
        ASSERT_TRUE(run->ReadUntilLineStarting("progress")) << run->Output();
        run->Signal(lSignal);
        EXPECT_EQ(run->Finish(), static_cast<int>(Status::kCancelled)) << run->Output();
        EXPECT_EQ(DriveLinkOfD(m_Prefix.Path()), before);
        EXPECT_FALSE(fs::exists(m_Prefix.Path() / "drives.before-disks"));
        int lFolders = 0;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(Product() / "Data" / "Books")) {
            if (!entry.is_directory()) {
                continue;
            }
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find('.'), std::string::npos) << name;
            ++lFolders;
        }
        EXPECT_NE(run->Output().find(std::to_string(lFolders) +
                                     (lFolders == 1 ? " book installed" : " books installed")),
                  std::string::npos)
            << run->Output();
        EXPECT_NE(run->Output().find("(the installation was cancelled during it)"),
                  std::string::npos)
            << run->Output();
        const CommandResult again = Run("", arguments, {DisksOption()});
        EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
        ExpectEveryBookOnce(ShelfListing());
    }
}

}  // namespace

namespace {

// The last line a run printed: the closing summary.
std::string ClosingLine(const std::string& in_Output) {
    std::string rest = in_Output;
    while (!rest.empty() && rest.back() == '\n') {
        rest.pop_back();
    }
    return rest.substr(rest.rfind('\n') + 1);
}

// The books the closing line counts ("2 books installed, 1 book left as it was, ..."), summed.
int BooksCounted(const std::string& in_Line) {
    static const std::regex kCount("(^|, )([0-9]+) books? ");
    int lSum = 0;
    for (std::sregex_iterator it(in_Line.begin(), in_Line.end(), kCount), end; it != end; ++it) {
        lSum += std::stoi((*it)[2]);
    }
    return lSum;
}

// Every file and folder under a folder, by relative path.
std::vector<std::string> TreeEntries(const fs::path& in_Root) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(in_Root)) {
        entries.push_back(fs::relative(entry.path(), in_Root).string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The disk runs full while the first book's template set is copied into the library (the
// program's full-disk hook): the closing line counts each book once and names the incomplete
// book with the cause; the first rerun completes it, and the books' and template sets' folders
// then hold what those of an install that was never cut hold.
TEST_F(ShelfLoaderFlowTest, ADiskFullInTheTemplateStepIsCompletedByTheFirstRerun) {
    MakeSet(false);
    ChooseEveryBookInFull();
    const fs::path uncut = TempPath("uncut") / "product";
    fs::create_directories(uncut.parent_path());
    fs::copy(Product(), uncut, fs::copy_options::recursive);
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};

    setenv("QUILLORA_INSTALL_FULL_DISK_AT", "templates:1", 1);
    const CommandResult cut = Run("", arguments, {DisksOption()});
    unsetenv("QUILLORA_INSTALL_FULL_DISK_AT");
    EXPECT_EQ(cut.m_lExitCode, static_cast<int>(Status::kFailed)) << cut.m_Output;
    const std::string closing = ClosingLine(cut.m_Output);
    EXPECT_EQ(BooksCounted(closing), 6) << closing;
    EXPECT_NE(closing.find("5 books installed, 1 book installed incompletely: \""),
              std::string::npos)
        << closing;
    EXPECT_NE(closing.find("no space left on the disk"), std::string::npos) << closing;

    const CommandResult again = Run("", arguments, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    EXPECT_NE(again.m_Output.find("\n1 book installed, 5 books left as they were.\n"),
              std::string::npos)
        << again.m_Output;
    ExpectEveryBookOnce(ShelfListing());

    const CommandResult whole = Run("", {"SecondStage", m_Source, uncut.string()}, {DisksOption()});
    ASSERT_EQ(whole.m_lExitCode, 0) << whole.m_Output;
    for (const char* pFolder : {"Books", "Template"}) {
        SCOPED_TRACE(pFolder);
        EXPECT_EQ(TreeEntries(Product() / "Data" / pFolder), TreeEntries(uncut / "Data" / pFolder));
    }
}

// Two books of the ten-book set bring the template set "Atlas": "An Atlas of Islands" (the
// eighth book the install reaches) and "Bread at Home" (the ninth). The disk runs full at a
// write of the set's copy into the library (the program's full-disk hook, after 0 to 12,000
// of the set's bytes):
// - a whole run ends with status 1 and names the incomplete book, the cause and the file;
// - a run that ends once the second book is copied (killed) leaves the first book in the
//   library without its set, which the rerun's loaded library then knows of before the set is
//   there.
// Either way one rerun completes every book, each once, no book's folder keeps a set folder,
// and the template sets are those of an install that was never cut.
TEST_F(ShelfLoaderFlowTest, ATemplateSetCutByAFullDiskIsCompletedByOneRerun) {
    constexpr int kBooks = 10;
    constexpr int kFirstAtlasBook = 8;
    MakeSet(false, kBooks);
    ChooseEveryBookInFull();
    const fs::path fresh = TempPath("fresh");
    fs::copy(Set(), fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path uncut = TempPath("uncut") / "product";
    fs::create_directories(uncut.parent_path());
    fs::copy(Product(), uncut, fs::copy_options::recursive);
    ASSERT_EQ(Run("", {"SecondStage", m_Source, uncut.string()}, {DisksOption()}).m_lExitCode, 0);
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
    for (const std::int64_t lBytes : {0, 3000, 7000, 12000}) {
        for (const bool bKilled : {false, true}) {
            SCOPED_TRACE(std::to_string(lBytes) + (bKilled ? " bytes, killed" : " bytes"));
            fs::remove_all(Set());
            fs::copy(fresh, Set(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            setenv("QUILLORA_INSTALL_FULL_DISK_AT",
                   ("templates:" + std::to_string(kFirstAtlasBook) + ":" + std::to_string(lBytes))
                       .c_str(),
                   1);
            if (bKilled) {
                setenv("QUILLORA_INSTALL_KILL_AT",
                       ("copied:" + std::to_string(kFirstAtlasBook + 1)).c_str(), 1);
            }
            const CommandResult cut = Run("", arguments, {DisksOption()});
            unsetenv("QUILLORA_INSTALL_FULL_DISK_AT");
            unsetenv("QUILLORA_INSTALL_KILL_AT");
            if (bKilled) {
                EXPECT_EQ(cut.m_lExitCode, -1) << cut.m_Output;
            } else {
                EXPECT_EQ(cut.m_lExitCode, static_cast<int>(Status::kFailed)) << cut.m_Output;
                const std::string closing = ClosingLine(cut.m_Output);
                for (const std::string& expected :
                     {std::string("1 book installed incompletely: \"An Atlas of Islands\""),
                      std::string("no space left on the disk"),
                      (Product() / "Data" / "Template").string()}) {
                    EXPECT_NE(closing.find(expected), std::string::npos) << expected << closing;
                }
            }
            const CommandResult again = Run("", arguments, {DisksOption()});
            EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
            ExpectEveryBookOnce(ShelfListing(), kBooks);
            for (const fs::directory_entry& book :
                 fs::directory_iterator(Product() / "Data" / "Books")) {
                EXPECT_FALSE(fs::exists(book.path() / "Atlas")) << book.path();
            }
            for (const char* pFolder : {"Books", "Template"}) {
                SCOPED_TRACE(pFolder);
                EXPECT_EQ(TreeEntries(Product() / "Data" / pFolder),
                          TreeEntries(uncut / "Data" / pFolder));
            }
        }
    }
}

// Another program holds a record lock on record 1 of a library table all through an install:
// - the bookcase's root (which counts the shelves), locked through the table layer as a program
//   of ours does while it edits the record: each book that names a shelf is not installed, and
//   its message names the table, the record and the cause;
// - the preferences or the library table, locked with lockf from record 1's byte on, whose range
//   runs to the end of the file and so holds the table's later lock bytes too (the append's,
//   the access modes'): the run stops at its first book, naming the table and the cause.
// No check of the navigator's is printed, and once the lock ends the rerun installs every book,
// each once and on its shelf.
TEST_F(ShelfLoaderFlowTest, ARecordHeldByAnotherProgramFailsItsBooksUntilItIsFree) {
    struct Case {
        const char* m_pTable;
        const char* m_pLock;   // the probe's lock
        const char* m_pCause;  // how the closing line gives the cause
        std::string m_Named;   // what the closing line names
    };
    const fs::path data = Product() / "Data";
    const Case cases[] = {
        {"bookcase", "lock-record",
         "its shelf place could not be written: in use by another program",
         "record 1 of " + (data / "bookcase.dbf").string()},
        {"preferences", "lock-from-record",
         "the installation stopped at it: in use by another program",
         (data / "preferences.dbf").string()},
        {"library", "lock-from-record", "the installation stopped at it: in use by another program",
         (data / "library.dbf").string()},
    };
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pTable);
        fs::remove_all(Set());
        MakeSet(false);
        ChooseEveryBookInFull();
        const fs::path table = data / c.m_pTable;
        const std::string lockOn = std::string(c.m_pLock) == "lock-record"
                                       ? NarrowText(WindowsForm(table))
                                       : table.string() + ".dbf";
        CommandResult held;
        {
            const krd::testing::ExclusiveFileHolder holder(
                std::vector<std::string>{c.m_pLock, lockOn, "1"});
            ASSERT_TRUE(holder.IsHolding());
            held = Run("", arguments, {DisksOption()});
        }
        EXPECT_EQ(held.m_lExitCode, static_cast<int>(Status::kFailed)) << held.m_Output;
        EXPECT_EQ(held.m_Output.find("navigator check"), std::string::npos) << held.m_Output;
        const std::string closing = ClosingLine(held.m_Output);
        for (const std::string& expected :
             {std::string("0 books installed"), std::string(c.m_pCause), c.m_Named}) {
            EXPECT_NE(closing.find(expected), std::string::npos) << expected << "\n" << closing;
        }
        const CommandResult again = Run("", arguments, {DisksOption()});
        EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
        ExpectEveryBookOnce(ShelfListing());
    }
}

// The disk runs full while the first book's shelf place is appended to the bookcase (the
// program's full-disk hook): the placement's answer is not taken for the outcome. The book is
// not installed, its message names the bookcase and the full disk, no navigator check reaches
// the person, the run ends with status 1, and the rerun installs it onto its shelf.
TEST_F(ShelfLoaderFlowTest, AShelfPlaceCutByAFullDiskIsNoInstalledBook) {
    MakeSet(false);
    ChooseEveryBookInFull();
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
    setenv("QUILLORA_INSTALL_FULL_DISK_AT", "shelve:1", 1);
    const CommandResult cut = Run("", arguments, {DisksOption()});
    unsetenv("QUILLORA_INSTALL_FULL_DISK_AT");
    EXPECT_EQ(cut.m_lExitCode, static_cast<int>(Status::kFailed)) << cut.m_Output;
    EXPECT_EQ(cut.m_Output.find("navigator check"), std::string::npos) << cut.m_Output;
    const std::string closing = ClosingLine(cut.m_Output);
    for (const std::string& expected :
         {std::string("5 books installed, 0 books left as they were, 1 book not installed: \""),
          std::string("(its shelf place could not be written: no space left on the disk"),
          (Product() / "Data" / "bookcase.dbf").string()}) {
        EXPECT_NE(closing.find(expected), std::string::npos) << expected << "\n" << closing;
    }
    EXPECT_NE(ShelfListing().find("library: 5 books on 3 shelves"), std::string::npos);
    const CommandResult again = Run("", arguments, {DisksOption()});
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    EXPECT_NE(again.m_Output.find("\n1 book installed, 5 books left as they were.\n"),
              std::string::npos)
        << again.m_Output;
    ExpectEveryBookOnce(ShelfListing());
}

// A library as an earlier version of the install left it after a bookcase it could not write:
// every book registered, still new (never placed), and its record marked done, but none on a
// shelf (the bookcase as it was before the install). The rerun takes each book that names a
// shelf for not done, shelves it from the library without asking for a disk, and counts it
// installed; the book that names no shelf is left as it was.
TEST_F(ShelfLoaderFlowTest, ARerunShelvesTheBooksAnEarlierRunLeftOnNoShelf) {
    constexpr int kBooks = 10;
    MakeSet(false, kBooks);
    ChooseEveryBookInFull();
    const fs::path data = Product() / "Data";
    const fs::path before = TempPath("bookcase-before");
    fs::create_directories(before);
    for (const char* pFile : {"bookcase.dbf", "bookcase.cdx", "bookcase.fpt"}) {
        if (fs::exists(data / pFile)) {
            fs::copy_file(data / pFile, before / pFile);
        }
    }
    const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
    ASSERT_EQ(Run("", arguments, {DisksOption()}).m_lExitCode, 0);
    for (const fs::directory_entry& file : fs::directory_iterator(before)) {
        fs::copy_file(file.path(), data / file.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    {
        KrdTableCodebase library;
        ASSERT_EQ(library.Open(WindowsForm(data / "library"), 0, 0, 0, 1), 0);
        const std::int32_t lRows = library.GetRecordCount();
        for (std::int32_t lRow = 1; lRow <= lRows; ++lRow) {
            ASSERT_TRUE(library.GoTo(lRow) == 0 && library.AssignByte("NEWSTAT", 1) == 0 &&
                        library.WriteRecord() == 0);
        }
    }
    EndThreadTables();
    ASSERT_NE(ShelfListing().find("library: 10 books on 0 shelves"), std::string::npos);
    // No --disks: a book that only lacks its shelf needs no disk.
    const CommandResult again = Run("", arguments);
    EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
    EXPECT_EQ(ClosingLine(again.m_Output), "9 books installed, 1 book left as it was.")
        << again.m_Output;
    ExpectEveryBookOnce(ShelfListing(), kBooks);
    const CommandResult third = Run("", arguments);
    EXPECT_EQ(third.m_lExitCode, 0) << third.m_Output;
    EXPECT_EQ(ClosingLine(third.m_Output), "0 books installed, 10 books left as they were.")
        << third.m_Output;
}

// A reader of ours keeps others from writing the bookcase table when the install starts, and
// lets it go while the install copies its first book: the install's bookcase table, opened for
// reading, is opened for writing again when a book's shelf place is written. Every book is
// installed onto its shelf and the run ends with status 0.
TEST_F(ShelfLoaderFlowTest, ABookcaseLetGoDuringTheRunTakesEveryShelfPlace) {
    MakeSet(false, 6, 24);
    ChooseEveryBookInFull();
    auto pReader = std::make_unique<krd::testing::ExclusiveFileHolder>(std::vector<std::string>{
        "open-deny-write", NarrowText(WindowsForm(Product() / "Data" / "bookcase"))});
    ASSERT_TRUE(pReader->IsHolding());
    const std::unique_ptr<RunningProgram> install =
        Start({"SecondStage", m_Source, Product().string()}, {DisksOption()});
    ASSERT_TRUE(install->ReadUntilLineStarting("progress")) << install->Output();
    pReader.reset();
    EXPECT_EQ(install->Finish(), 0) << install->Output();
    EXPECT_EQ(install->Output().find("navigator check"), std::string::npos) << install->Output();
    ExpectEveryBookOnce(ShelfListing());
}

// Another program holds a POSIX read lock on an index of the library or of the product's swap
// table all through an install: no run ends with success while books it did not install are
// left, and each says why. Once the lock ends, the rerun installs every book once, on its shelf.
TEST_F(ShelfLoaderFlowTest, AReadLockOnAnIndexIsNoSuccess) {
    // One book: each step that meets the lock waits the bounded wait.
    constexpr int kBooks = 1;
    for (const char* pIndex : {"swap.cdx", "bookcase.cdx"}) {
        SCOPED_TRACE(pIndex);
        fs::remove_all(Set());
        MakeSet(false, kBooks);
        ChooseEveryBookInFull();
        const std::vector<std::string> arguments{"SecondStage", m_Source, Product().string()};
        CommandResult held;
        {
            const krd::testing::ExclusiveFileHolder holder(
                std::vector<std::string>{"read-lock", (Product() / "Data" / pIndex).string()});
            ASSERT_TRUE(holder.IsHolding());
            held = Run("", arguments, {DisksOption()});
        }
        EXPECT_EQ(held.m_lExitCode, static_cast<int>(Status::kFailed)) << held.m_Output;
        EXPECT_EQ(held.m_Output.find("navigator check"), std::string::npos) << held.m_Output;
        EXPECT_NE(ClosingLine(held.m_Output).find(pIndex), std::string::npos) << held.m_Output;
        const CommandResult again = Run("", arguments, {DisksOption()});
        EXPECT_EQ(again.m_lExitCode, 0) << again.m_Output;
        EXPECT_NE(ShelfListing().find("library: 1 book on 1 shelf\n"), std::string::npos);
    }
}

// Another program of the product holds the lock of the product's tables and never lets it go
// (a process stopped in the middle of a table operation). The lock lives with the product, so a
// lister with a runtime folder of its own meets it; it waits the bounded wait, not for ever,
// and ends with status 1. (The message the table gives is the table tests'.)
TEST_F(ShelfLoaderFlowTest, AHeldTablesLockEndsAListerWithinItsWait) {
    using plat::sync::testing::ScopedEnvironmentVariable;
    MakeSet(false);
    const krd::testing::ExclusiveFileHolder holder(
        std::vector<std::string>{"hold-tables", Product().string()});
    ASSERT_TRUE(holder.IsHolding());
    fs::create_directories(TempPath("run-other"));
    const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", TempPath("run-other"));
    const CommandResult listing =
        RunCommand({(ProgramFolder() / "shelf_list").string(), Product().string()});
    EXPECT_EQ(listing.m_lExitCode, 1) << listing.m_Output;
}

}  // namespace

namespace {

// Every road that ends a book or a run says which file or folder and why, with a status that is
// not success: the library's table held by another program; the disk set's folder missing; a
// set given by a host folder, whose later disks no prompt can be answered for (how to give
// them is said); a product on a read-only file system, in both stages; a disk that runs full
// while a book is written into the library's tables, said to be full.
TEST_F(ShelfLoaderFlowTest, EveryStopNamesTheFileAndTheCause) {
    struct Case {
        const char* m_pName;
        // Prepares the case after the choice, and answers the arguments of the stage to run.
        std::function<std::vector<std::string>()> m_Prepare;
        std::vector<std::string> m_Output;  // what the run printed, in this order
    };
    std::unique_ptr<krd::testing::ExclusiveFileHolder> pHolder;
    const Case cases[] = {
        {"the library table held",
         [&] {
             pHolder = std::make_unique<krd::testing::ExclusiveFileHolder>(Product() / "Data" /
                                                                           "library.dbf");
             return std::vector<std::string>{"SecondStage", m_Source, Product().string()};
         },
         {"The installation stopped at the book",
          "Cause: in use by another program: cannot open " +
              (Product() / "Data" / "library.dbf").string()}},
        {"the disk set's folder missing",
         [&] {
             return std::vector<std::string>{"SecondStage", TempPath("no-such-set").string(),
                                             Product().string()};
         },
         {"The disk set's folder " + TempPath("no-such-set").string() +
          " cannot be read: no such folder."}},
        {"the set given by a host folder",
         [&] {
             // A link to the set: its host path lies under no drive but Z:.
             const fs::path alias = TempPath("alias");
             fs::create_directory_symlink(Set(), alias);
             return std::vector<std::string>{"SecondStage", (alias / "disk1").string(),
                                             Product().string()};
         },
         {"(its disk could not be asked for)", "is on no drive that takes disks",
          "(for instance D:\\) and --disks puts the other disks into that drive"}},
        {"the disk full while the first book is registered in the library's tables",
         [&] {
             setenv("QUILLORA_INSTALL_FULL_DISK_AT", "register:1", 1);
             return std::vector<std::string>{"SecondStage", m_Source, Product().string()};
         },
         {"The installation stopped at the book",
          "Cause: no space left on the disk: cannot append a record to ", "library.dbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        fs::remove_all(Set());
        MakeSet(false);
        ChooseEveryBookInFull();
        const std::vector<std::string> arguments = c.m_Prepare();
        const CommandResult result = Run("", arguments, {DisksOption()});
        pHolder.reset();
        unsetenv("QUILLORA_INSTALL_FULL_DISK_AT");
        EXPECT_EQ(result.m_lExitCode, static_cast<int>(Status::kFailed)) << result.m_Output;
        std::size_t lAt = 0;
        for (const std::string& expected : c.m_Output) {
            lAt = result.m_Output.find(expected, lAt);
            ASSERT_NE(lAt, std::string::npos) << expected << " in\n" << result.m_Output;
        }
    }
}

// A product folder on a read-only file system: the choice stage and the install stage each end
// with status 1 and the cause.
TEST_F(ShelfLoaderFlowTest, AReadOnlyProductFolderIsNamedWithItsCauseInBothStages) {
    MakeSet(false);
    ChooseEveryBookInFull();
    const fs::path small = TempPath("small");
    const quillora::testing::SmallFileSystem mounted(small, "16m");
    if (!mounted.IsMounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.Why();
    }
    const fs::path product = small / "product";
    fs::copy(Product(), product, fs::copy_options::recursive);
    ASSERT_EQ(RunCommand({"/bin/mount", "-o", "remount,ro", small.string()}).m_lExitCode, 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"FirstStage", m_Source, product.string(), "0", "1"},
          std::vector<std::string>{"SecondStage", m_Source, product.string()}}) {
        SCOPED_TRACE(arguments[0]);
        const CommandResult result = Run("", arguments, {DisksOption()});
        EXPECT_EQ(result.m_lExitCode, static_cast<int>(Status::kFailed)) << result.m_Output;
        EXPECT_NE(result.m_Output.find(product.string()), std::string::npos) << result.m_Output;
        EXPECT_NE(result.m_Output.find("Read-only file system"), std::string::npos)
            << result.m_Output;
    }
}

}  // namespace
