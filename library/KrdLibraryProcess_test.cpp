// Two processes opening one library at once, again and again; one process removing a book
// while another holds the library open with its books loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibraryBooks.h"
#include "library/LibraryRegistryTestSupport.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/module/Library.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;

std::string ProbePath(const char* in_pName = "library_open_probe") {
    return (plat::module::ExecutableFolder().Value() / in_pName).string();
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
            results[lProcess] = RunCommand(
                {ProbePath(), program, user, secondary, lProcess == 0 ? "3" : "5", "50"});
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

class BookRemovalProcessTest : public quillora::testing::LibraryRegistryTest {};

// While this process holds the library with its books loaded (and loads them again and again),
// another removes a book through the status protocol. Neither crashes; every record read here
// is whole (its ID, ISBN and name belong together); the next load here no longer has the book.
TEST_F(BookRemovalProcessTest, AnotherProcessRemovesABookWhileThisOneHoldsTheLibrary) {
    constexpr std::uint32_t kBooks = 10;
    constexpr std::uint32_t kRemoved = 7;
    std::vector<quillora::testing::LibraryRow> rows;
    for (std::uint32_t lID = 1; lID <= kBooks; ++lID) {
        rows.emplace_back(lID, IsbnOf(lID));
    }
    WriteLibrary(rows);
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    ASSERT_EQ(m_pLibrary->GetBooks()->CountLoaded(), kBooks);

    // Every loaded book's record as it was read: "" when whole, else what is wrong.
    auto checkRecords = [&]() -> std::string {
        KrdLibraryBooks& books = *m_pLibrary->GetBooks();
        for (KrdBook* pBook = books.First(); pBook != nullptr; pBook = books.Next()) {
            KrdBookDO* pRecord = pBook->GetBookDO();
            const std::uint32_t lID = pRecord->GetIDValue();
            if (pRecord->GetISBN() != IsbnOf(lID) || pRecord->GetName() != u"Book " + IsbnOf(lID)) {
                return "record " + std::to_string(lID) + ": " + NarrowText(pRecord->GetISBN());
            }
        }
        return "";
    };

    CommandResult removal;
    std::atomic<bool> bDone = false;
    std::thread other([&] {
        removal =
            RunCommand({ProbePath("book_removal_probe"), NarrowText(m_Program), NarrowText(m_User),
                        NarrowText(m_Secondary), NarrowText(IsbnOf(kRemoved))});
        bDone = true;
    });
    int lLoads = 0;
    while (!bDone) {
        // The other process may have marked the row 2 and not yet removed it: this load then
        // finishes the removal itself, as it would after an interrupted one.
        m_pLibrary->LoadBooks();
        const std::uint32_t lLoaded = m_pLibrary->GetBooks()->CountLoaded();
        EXPECT_TRUE(lLoaded == kBooks || lLoaded == kBooks - 1) << lLoaded;
        EXPECT_EQ(checkRecords(), "");
        ++lLoads;
    }
    other.join();
    EXPECT_EQ(removal.m_lExitCode, 0) << removal.m_Output;
    // Whichever process finished the removal, it was made once and whole.
    EXPECT_TRUE(removal.m_Output == "removed\n" || removal.m_Output == "commit failed\n" ||
                removal.m_Output == "not marked\n" || removal.m_Output == "no such book\n")
        << removal.m_Output;

    ASSERT_TRUE(m_pLibrary->LoadBooks());
    EXPECT_EQ(m_pLibrary->GetBooks()->CountLoaded(), kBooks - 1);
    EXPECT_EQ(m_pLibrary->GetBookOfID(kRemoved), nullptr);
    EXPECT_EQ(checkRecords(), "");
    EXPECT_FALSE(fs::exists(BookFolder(IsbnOf(kRemoved))));
    std::vector<std::uint32_t> expected;
    for (std::uint32_t lID = 1; lID <= kBooks; ++lID) {
        if (lID != kRemoved) {
            expected.push_back(lID);
        }
    }
    EXPECT_EQ(FieldValues("library", "ID"), expected);
    EXPECT_EQ(BookIdsOf("bookcase"), expected);
    EXPECT_EQ(BookIdsOf("briefcase"), expected);
    RecordProperty("loads", lLoads);
}

}  // namespace
