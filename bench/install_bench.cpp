// The install stage of a whole disk set against doing the same by hand: the sample disk set of
// 30 books on three disks with 300 MiB of pages spread over them (make_diskset --books 30
// --scale 300), every book installed in full by the install engine into a fresh product folder
// (the disks swapped through a drive link as the engine asks), against the same result made
// with "cp" and SQLite as a user who knows what the install leaves would make it:
// - one "cp -r --parents" a disk of the files of its books that the install keeps (not the
//   Macintosh folders, not the book's template set folder) into the books folder, and "unzip"
//   of any book archive;
// - one "cp -r" of each template set into the template folder, once for each set (the install
//   copies the first book's set into the library and deletes the set folder from every book),
//   the set's tree icons moved to the program's graphics folder;
// - the library's background copied for every book;
// - the library's table writes in one transaction a book, as the install commits a book whole:
//   the library row, the book's shelf row and its shelf's child count, the swap record's
//   status. Neither side syncs a file (the install syncs none), so SQLite runs with
//   synchronous=OFF (in WAL mode).
// Both sides leave the same files in their folders.
//
// Both sides get the same treatment. Every round starts from fresh targets, the last round's
// files deleted and everything written back (sync) before the clock starts; the disks are read
// once before the first round; one round of each side runs uncounted first (it pays for the
// code and the tables loaded once); the bench and its children run on one processor; then the
// rounds alternate, the side that goes first taking turns. Each side counts the median of its
// rounds in processor time (user and system, children included). On a shared virtual machine
// a round's processor time still moves with the load of the host, and by more for a round
// that starts processes and copies than for one that opens tables: the median of many rounds
// of both sides taken in the same stretch of time moves with it on both sides alike, where a
// best round rests on one quiet moment of one side.
//
//   install_bench [MB of pages] [books] [rounds]
//
// Prints: install ours <seconds> cp+sqlite <seconds> ratio <ours/reference>
// Fails (exit 1) when the run fails or a step of the reference fails.
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "engines/KreInstallEngine.h"
#include "engines/KreInstallSinks.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "installer/KrdRegisterAllTypes.h"
#include "installer/KrdSwap.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "platform/fs/PathMap.h"
#include "storage/TableTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("install_bench", in_bOk, in_pWhat);
}

wstring WindowsPath(const fs::path& in_Path) {
    const auto path = plat::fs::ToWindowsPath(in_Path.string());
    Check(static_cast<bool>(path), "path");
    return WidenText(*path);
}

// Puts the asked disk in the drive (a link beside the disks).
class DriveSwapper : public KreDiskPrompter {
public:
    explicit DriveSwapper(fs::path in_Drive) : m_Drive(std::move(in_Drive)) {}
    bool RequestDisk(const wstring&, std::uint16_t in_wDisk, std::int32_t) override {
        PutIn(in_wDisk);
        return true;
    }
    void PutIn(int in_lDisk) const {
        fs::remove(m_Drive);
        fs::create_directory_symlink(m_Drive.parent_path() / ("disk" + std::to_string(in_lDisk)),
                                     m_Drive);
    }

private:
    fs::path m_Drive;
};

class ErrorCount : public KreErrorSink {
public:
    void OnError(std::uint8_t in_Message, const wstring& in_Name,
                 const plat::Status& in_Cause) override {
        std::fprintf(stderr, "install_bench: message %u for %s%s%s\n",
                     static_cast<unsigned>(in_Message), NarrowText(in_Name).c_str(),
                     in_Cause.IsOk() ? "" : ": ", in_Cause.Message().c_str());
        ++m_lErrors;
    }
    int m_lErrors = 0;
};

constexpr int kDefaultRounds = 21;

// The folders of a book that no install copies.
const std::set<std::string> kMacFolders = {"MAC QUERY", "MAC FONTS", "MAC TEMPLATE"};
// A book's template set is the subfolder that holds the set's preferences table.
constexpr char kSetPreferences[] = "preferences.dbf";
// The set's tree icons, the program's folder they go to, the library's background and the
// folder of its copy for every book (the product folder's layout).
constexpr char kSetIcons[] = "TreeIcons";
constexpr char kGraphics[] = "graphics";
constexpr char kLibraryBackground[] = "bgd.jpg";
constexpr char kBackgrounds[] = "Temp/Backgrounds";
// The table of book sizes that the install makes beside the books (and leaves empty here).
constexpr char kBookSizesTable[] = "QXBsizes";

// The processor time (user and system) of this process and of its children that ended: both
// sides count processor time, not wall time, so that other work on a shared machine does not
// decide the figures (the copies by hand run in child processes).
double ProcessorSeconds() {
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        struct rusage usage {};
        ::getrusage(who, &usage);
        for (const timeval& time : {usage.ru_utime, usage.ru_stime}) {
            seconds += static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
        }
    }
    return seconds;
}

// The files under a folder with their sizes, by their paths in it; in_Left names files of the
// folder itself that are left out.
std::map<std::string, std::uintmax_t> KeptFiles(const fs::path& in_Folder,
                                                const std::set<std::string>& in_Left = {}) {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(in_Folder)) {
        if (entry.is_regular_file() && (entry.path().parent_path() != in_Folder ||
                                        in_Left.count(entry.path().stem().string()) == 0)) {
            files[fs::relative(entry.path(), in_Folder).string()] = entry.file_size();
        }
    }
    return files;
}

double Median(std::vector<double> in_Values) {
    std::sort(in_Values.begin(), in_Values.end());
    const std::size_t lMiddle = in_Values.size() / 2;
    return in_Values.size() % 2 == 1 ? in_Values[lMiddle]
                                     : (in_Values[lMiddle - 1] + in_Values[lMiddle]) / 2;
}

void Exec(sqlite3* in_pDb, const char* in_pSql) {
    Check(sqlite3_exec(in_pDb, in_pSql, nullptr, nullptr, nullptr) == SQLITE_OK, in_pSql);
}

// The library's tables as SQLite holds them, with the indexes the install's lookups use, and
// the swap records of the set (their status written by the round).
void MakeReferenceTables(const fs::path& in_Database, const std::vector<std::string>& in_Isbns) {
    sqlite3* pDb = nullptr;
    Check(sqlite3_open(in_Database.c_str(), &pDb) == SQLITE_OK, "sqlite open");
    Exec(pDb,
         "PRAGMA journal_mode=WAL;"
         "BEGIN;"
         "CREATE TABLE library(id INTEGER PRIMARY KEY, name TEXT, bookstat TEXT, newstat TEXT,"
         " bookpath TEXT, booktype TEXT, bookchange TEXT, dotype TEXT, tempname TEXT,"
         " tbltype TEXT, isbn TEXT);"
         "CREATE UNIQUE INDEX library_isbn ON library(isbn);"
         "CREATE INDEX library_name ON library(upper(name));"
         "CREATE TABLE bookcase(id INTEGER PRIMARY KEY, name TEXT, namesort TEXT, parentid INTEGER,"
         " numchild INTEGER, childnum INTEGER, dotype TEXT, bookid INTEGER, shelftyp TEXT,"
         " intrname TEXT, descript TEXT);"
         "CREATE INDEX bookcase_tree ON bookcase(parentid, childnum);"
         "CREATE INDEX bookcase_book ON bookcase(bookid);"
         "INSERT INTO bookcase(id, name, namesort, parentid, numchild, childnum, dotype)"
         " VALUES (1, 'Shelf', 'SHELF', 0, 0, 1, 'S');"
         "CREATE TABLE swap(isbn TEXT PRIMARY KEY, name TEXT, instaction TEXT, inststatus TEXT,"
         " disknum INTEGER);");
    sqlite3_stmt* pInsert = nullptr;
    Check(sqlite3_prepare_v2(pDb, "INSERT INTO swap VALUES (?, ?, '2', '7', 1)", -1, &pInsert,
                             nullptr) == SQLITE_OK,
          "sqlite prepare");
    for (const std::string& isbn : in_Isbns) {
        sqlite3_bind_text(pInsert, 1, isbn.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(pInsert, 2, ("Book " + isbn).c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(pInsert) == SQLITE_DONE, "sqlite swap row");
        sqlite3_reset(pInsert);
    }
    sqlite3_finalize(pInsert);
    Exec(pDb, "COMMIT;");
    sqlite3_close(pDb);
}

// The table writes of the installed books: one transaction a book.
void WriteReferenceRows(const fs::path& in_Database, const std::vector<std::string>& in_Isbns) {
    sqlite3* pDb = nullptr;
    Check(sqlite3_open(in_Database.c_str(), &pDb) == SQLITE_OK, "sqlite open");
    Exec(pDb, "PRAGMA synchronous=OFF;");
    const char* const pStatements[] = {
        "INSERT INTO library(name, bookstat, newstat, bookpath, booktype, bookchange, dotype,"
        " tempname, tbltype, isbn) VALUES (?1, '1', '0', ?2, '1', '0', 'B', 'Basic', '0', ?2)",
        "INSERT INTO bookcase(name, namesort, parentid, numchild, childnum, dotype, bookid,"
        " shelftyp) VALUES (?1, upper(?1), 1, 0, (SELECT numchild + 1 FROM bookcase WHERE id = 1),"
        " 'B', last_insert_rowid(), '0')",
        "UPDATE bookcase SET numchild = numchild + 1 WHERE id = 1",
        "UPDATE swap SET inststatus = '1' WHERE isbn = ?2",
    };
    std::vector<sqlite3_stmt*> statements;
    for (const char* pSql : pStatements) {
        sqlite3_stmt* pStatement = nullptr;
        Check(sqlite3_prepare_v2(pDb, pSql, -1, &pStatement, nullptr) == SQLITE_OK,
              "sqlite prepare");
        statements.push_back(pStatement);
    }
    for (const std::string& isbn : in_Isbns) {
        Exec(pDb, "BEGIN;");
        for (sqlite3_stmt* pStatement : statements) {
            const std::string name = "Book " + isbn;
            if (sqlite3_bind_parameter_count(pStatement) >= 1) {
                sqlite3_bind_text(pStatement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            }
            if (sqlite3_bind_parameter_count(pStatement) >= 2) {
                sqlite3_bind_text(pStatement, 2, isbn.c_str(), -1, SQLITE_TRANSIENT);
            }
            Check(sqlite3_step(pStatement) == SQLITE_DONE, "sqlite row");
            Check(sqlite3_changes(pDb) == 1, "sqlite row written");
            sqlite3_reset(pStatement);
        }
        Exec(pDb, "COMMIT;");
    }
    for (sqlite3_stmt* pStatement : statements) {
        sqlite3_finalize(pStatement);
    }
    sqlite3_close(pDb);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const std::uint32_t lPagesMB = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 300;
    const int lBooks = argc > 2 ? std::atoi(argv[2]) : 30;
    const int lRounds = argc > 3 ? std::atoi(argv[3]) : kDefaultRounds;
    Check(lBooks > 0 && lBooks <= kMaxDiskSetBooks, "the number of books");
    Check(lRounds > 0, "the number of rounds");

    quillora::testing::ScopedPrefix prefix;
    quillora::testing::TempFolder temp;
    SampleDiskSetOptions options;
    options.m_lBooks = lBooks;
    options.m_lScaleMB = lPagesMB;
    SampleLibraryCounts counts;
    std::string error;
    const fs::path set = temp / "set";
    if (!MakeSampleDiskSet(set.string(), options, counts, error)) {
        std::fprintf(stderr, "install_bench: %s\n", error.c_str());
        Check(false, "the disk set");
    }
    const fs::path pristine = temp / "pristine-product";
    fs::copy(set / "product", pristine, fs::copy_options::recursive);
    const fs::path drive = set / "drive";
    DriveSwapper swapper(drive);

    // What the reference copies, disk by disk: the kept entries of every book (relative to the
    // disk's books folder), and the template sets with the book folder that brings each first.
    struct DiskCopy {
        fs::path m_Books;
        std::vector<std::string> m_Entries;
        std::vector<fs::path> m_Archives;
        std::vector<fs::path> m_Sets;
    };
    std::vector<DiskCopy> diskCopies;
    std::vector<std::string> isbns;
    std::set<std::string> setNames;
    for (int lDisk = 1; lDisk <= kDiskSetDisks; ++lDisk) {
        DiskCopy disk;
        disk.m_Books = set / ("disk" + std::to_string(lDisk)) / "Data" / "Books";
        std::vector<fs::path> books;
        for (const auto& entry : fs::directory_iterator(disk.m_Books)) {
            if (entry.is_directory()) {
                books.push_back(entry.path());
            }
        }
        std::sort(books.begin(), books.end());
        for (const fs::path& book : books) {
            isbns.push_back(book.filename().string());
            for (const auto& entry : fs::directory_iterator(book)) {
                const std::string name = entry.path().filename().string();
                if (kMacFolders.count(name) != 0) {
                    continue;
                }
                if (entry.is_directory() && fs::exists(entry.path() / kSetPreferences)) {
                    if (setNames.insert(name).second) {
                        disk.m_Sets.push_back(entry.path());
                    }
                    continue;
                }
                if (entry.path().extension() == ".zip") {
                    disk.m_Archives.push_back(entry.path());
                }
                disk.m_Entries.push_back(book.filename().string() + "/" + name);
            }
        }
        diskCopies.push_back(std::move(disk));
    }
    Check(static_cast<int>(isbns.size()) == lBooks, "the books of the disks");

    // Warm: every disk read once before any round.
    for (int lDisk = 1; lDisk <= kDiskSetDisks; ++lDisk) {
        const fs::path disk = set / ("disk" + std::to_string(lDisk));
        Check(quillora::testing::RunCommand(
                  {"/bin/cp", "-r", disk.string(), (temp / "warm").string()})
                      .m_lExitCode == 0,
              "the warming copy");
        fs::remove_all(temp / "warm");
    }

    const fs::path product = set / "product";
    const fs::path byHand = set / "by-hand";
    // Before either side's round: both targets fresh and nothing left to write back, so that
    // no round pays for the deletion or the write-back of an earlier one.
    // in_bKeepByHand keeps the copy by hand, to be compared with the install that follows.
    const auto freshTargets = [&](bool in_bKeepByHand) {
        fs::remove_all(product);
        fs::copy(pristine, product, fs::copy_options::recursive);
        if (!in_bKeepByHand) {
            fs::remove_all(byHand);
            fs::create_directories(byHand / "Books");
            fs::create_directories(byHand / "Template");
            MakeReferenceTables(byHand / "library.sqlite", isbns);
        }
        ::sync();
    };

    const auto install = [&](bool in_bKeepByHand) {
        freshTargets(in_bKeepByHand);
        // Every book chosen in full.
        swapper.PutIn(1);
        SetAppFolderFromPath(WindowsPath(product / "ShelfLoader.exe"));
        wstring root = WindowsPath(drive);
        SetProductRoot(root);
        {
            KrdSwap swap;
            swap.SetFolders(WindowsPath(drive), WindowsPath(product));
            swap.BuildTable();
            Check(swap.SetInstallLevel(2), "the install level");
        }
        krd::testing::EndThreadTables();
        ::sync();
        ErrorCount errors;
        double seconds = 0;
        {
            const double start = ProcessorSeconds();
            KrdSwap swap;
            swap.SetFolders(WindowsPath(drive), WindowsPath(product));
            KreInstallEngine engine(&swap);
            engine.SetSwapCallback(&swapper);
            engine.SetErrorCallback(&errors);
            Check(engine.Run(), "the install run");
            seconds = ProcessorSeconds() - start;
        }
        krd::testing::EndThreadTables();
        Check(errors.m_lErrors == 0, "no book reported");
        return seconds;
    };
    // The reference: the same files copied and the same rows written by hand.
    const auto copyByHand = [&] {
        freshTargets(false);
        const double start = ProcessorSeconds();
        for (const DiskCopy& disk : diskCopies) {
            std::vector<std::string> command = {"/bin/sh", "-c",
                                                "cd \"$0\" && exec /bin/cp -r --parents \"$@\"",
                                                disk.m_Books.string()};
            command.insert(command.end(), disk.m_Entries.begin(), disk.m_Entries.end());
            command.push_back((byHand / "Books").string());
            Check(quillora::testing::RunCommand(command).m_lExitCode == 0, "cp -r --parents");
            for (const fs::path& archive : disk.m_Archives) {
                Check(quillora::testing::RunCommand(
                          {"/usr/bin/unzip", "-q", "-o", archive.string(), "-d",
                           (byHand / "Books" / archive.parent_path().filename()).string()})
                              .m_lExitCode == 0,
                      "unzip");
            }
            for (const fs::path& templateSet : disk.m_Sets) {
                const fs::path target = byHand / "Template" / templateSet.filename();
                Check(quillora::testing::RunCommand(
                          {"/bin/cp", "-r", templateSet.string(), target.string()})
                              .m_lExitCode == 0,
                      "cp -r of a template set");
                // The set's tree icons go to the program's graphics folder, the icons there
                // kept.
                const fs::path icons = target / kSetIcons;
                if (fs::is_directory(icons)) {
                    fs::create_directories(byHand / kGraphics);
                    for (const auto& icon : fs::directory_iterator(icons)) {
                        const fs::path kept = byHand / kGraphics / icon.path().filename();
                        if (!fs::exists(kept)) {
                            fs::rename(icon.path(), kept);
                        }
                    }
                    fs::remove_all(icons);
                }
            }
        }
        // The library's background, copied for every installed book.
        fs::create_directories(byHand / kBackgrounds);
        for (const std::string& isbn : isbns) {
            fs::copy_file(pristine / "Data" / kLibraryBackground, byHand / kBackgrounds / isbn);
        }
        WriteReferenceRows(byHand / "library.sqlite", isbns);
        return ProcessorSeconds() - start;
    };

    // Both sides run on the processor the bench started on, the copies by hand included (a
    // child keeps its parent's processors): a child started on another processor, or a table
    // mapping unmapped while the process ran on several, costs processor time that depends on
    // what the other processors run at that moment.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    CPU_SET(::sched_getcpu(), &processors);
    Check(::sched_setaffinity(0, sizeof(processors), &processors) == 0, "the processor pin");

    // One uncounted round of each side, then the counted rounds alternating. The uncounted
    // rounds leave both results, which must hold the same files.
    copyByHand();
    install(true);
    Check(KeptFiles(product / "Data" / "Books", {kBookSizesTable}) == KeptFiles(byHand / "Books"),
          "the same book files on both sides");
    for (const char* pFolder : {kGraphics, kBackgrounds}) {
        Check(KeptFiles(product / pFolder) == KeptFiles(byHand / pFolder),
              "the same program files on both sides");
    }
    Check(KeptFiles(product / "Data" / "Template") == KeptFiles(byHand / "Template"),
          "the same template sets on both sides");
    std::vector<double> ours;
    std::vector<double> reference;
    for (int lRound = 0; lRound < lRounds; ++lRound) {
        if (lRound % 2 == 0) {
            ours.push_back(install(false));
            reference.push_back(copyByHand());
        } else {
            reference.push_back(copyByHand());
            ours.push_back(install(false));
        }
    }
    const double dOurs = Median(ours);
    const double dReference = Median(reference);
    std::printf("install ours %.3f cp+sqlite %.3f ratio %.2f\n", dOurs, dReference,
                dOurs / dReference);
    return 0;
}
