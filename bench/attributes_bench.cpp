// A book's attributes as page generation reads them, over the sample library's installed book
// attached to 20 book objects, each reading a copy of the book's attribute table of its own
// (opened by OpenAttributesFrom), as the SQLite side reads 20 databases:
// - attr-cached: one million cached getter calls (five heading and paragraph pieces, the books
//   in turn) against the same values copied out of one std::unordered_map per book;
// - attr-first-read: 1,000 fresh reads of one key. Each takes the attribute lock, looks for the
//   book's attribute table (another process may have deleted it: a read then answers nothing),
//   opens it (the table object and its files are kept from the last read: the thread's table
//   manager keeps the files open, so no file is opened after the first), reads the key as the
//   table is now (through a shared mapping that sees every other writer's change at once),
//   closes it and gives the lock back. Every read is thus a transaction of its own against the
//   table as another process may have left it. The like reference is SQLite with one
//   connection per book kept open (opened before the clock starts) and a prepared statement,
//   under a lock of the same kind, reading each key in a transaction of its own (autocommit:
//   SQLite takes its file lock and checks the file for another connection's change on every
//   read, as ours looks for the table on every read);
// - attr-first-read-sqlite-one-transaction: for the record only: the same open connections with
//   all of a book's reads in one read transaction begun before the clock starts. That shares
//   one snapshot between the reads and keeps every writer out for the whole run (a rollback
//   journal's shared lock), which the program's reads never do;
// - attr-first-read-sqlite-reopens: for the record only: SQLite opening each book's database
//   anew and reading the key in its own transaction.
//
//   attributes_bench [cached calls] [first reads]
//
// Prints: attr-cached ours <seconds> map <seconds> ratio <ours/map>
//         attr-first-read ours <seconds> sqlite <seconds> ratio <ours/sqlite>
//         attr-first-read-sqlite-one-transaction ours <seconds> sqlite <seconds> ratio <...>
//         attr-first-read-sqlite-reopens ours <seconds> sqlite <seconds> ratio <ours/sqlite>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchRows.h"
#include "bench/NameValueRows.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/sync/KruSemaphore.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"

namespace {

namespace fs = std::filesystem;
using bench::Seconds;

constexpr int kBooks = 20;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("attributes_bench", in_bOk, in_pWhat);
}

wstring WindowsPath(const fs::path& in_Path) {
    const auto path = plat::fs::ToWindowsPath(in_Path.string());
    Check(static_cast<bool>(path), "path");
    return WidenText(*path);
}

// Copies the files of a book folder's attribute table into a new folder beside it.
void CopyAttributeTable(const fs::path& in_BookFolder, const fs::path& in_Copy) {
    fs::create_directories(in_Copy);
    int lFiles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(in_BookFolder)) {
        if (ToLowerText(WidenText(entry.path().stem().string())) == u"attributes") {
            fs::copy_file(entry.path(), in_Copy / entry.path().filename());
            ++lFiles;
        }
    }
    Check(lFiles > 0, "attribute table copied");
}

// The pieces read for every page, with their getters.
struct Piece {
    const char16_t* m_pKey;
    wstring (KrdBook::*m_pGetter)();
};
const Piece kPieces[] = {
    {u"Before <H1>", &KrdBook::GetBeforeH1},
    {u"After <H1>", &KrdBook::GetAfterH1},
    {u"Body attributes", &KrdBook::GetBodyAttributes},
    {u"Before <p>", &KrdBook::GetBeforeParagraph},
    {u"After </p>", &KrdBook::GetAfterParagraph},
};
constexpr std::size_t kPieceCount = std::size(kPieces);
const char16_t kFirstReadKey[] = u"Update Version #";

double RunCachedOurs(std::vector<std::unique_ptr<KrdQLBook>>& io_Books, int in_lCalls,
                     std::size_t& io_lBytes) {
    const auto start = bench::Clock::now();
    for (int i = 0; i < in_lCalls; ++i) {
        KrdQLBook& book = *io_Books[static_cast<std::size_t>(i % kBooks)];
        const wstring value =
            (book.*kPieces[static_cast<std::size_t>(i) % kPieceCount].m_pGetter)();
        io_lBytes += value.size();
    }
    return Seconds(start);
}

double RunCachedMap(const std::vector<std::unordered_map<wstring, wstring>>& in_Maps, int in_lCalls,
                    std::size_t& io_lBytes) {
    std::vector<wstring> keys;
    for (const Piece& piece : kPieces) {
        keys.emplace_back(piece.m_pKey);
    }
    const auto start = bench::Clock::now();
    for (int i = 0; i < in_lCalls; ++i) {
        const auto& map = in_Maps[static_cast<std::size_t>(i % kBooks)];
        const wstring value = map.find(keys[static_cast<std::size_t>(i) % kPieceCount])->second;
        io_lBytes += value.size();
    }
    return Seconds(start);
}

double RunFirstReadOurs(std::vector<std::unique_ptr<KrdQLBook>>& io_Books, int in_lReads) {
    std::size_t lBytes = 0;
    const auto start = bench::Clock::now();
    for (int i = 0; i < in_lReads; ++i) {
        lBytes += io_Books[static_cast<std::size_t>(i % kBooks)]->GetUpdateVersion().size();
    }
    const double seconds = Seconds(start);
    Check(lBytes > 0, "read");
    return seconds;
}

double RunFirstReadSqlite(const std::vector<fs::path>& in_Databases, int in_lReads) {
    const std::string key = NarrowText(kFirstReadKey);
    std::size_t lBytes = 0;
    // A lock of the same kind as the books' attribute lock, under a name of its own.
    KruSemaphore lock("BenchSqliteAttributes");
    const auto start = bench::Clock::now();
    for (int i = 0; i < in_lReads; ++i) {
        Check(lock.Wait(-1), "lock");
        sqlite3* pDb = nullptr;
        Check(sqlite3_open(in_Databases[static_cast<std::size_t>(i % kBooks)].c_str(), &pDb) ==
                  SQLITE_OK,
              "sqlite open");
        sqlite3_stmt* pRead = nullptr;
        Check(sqlite3_prepare_v2(pDb, "SELECT value FROM attributes WHERE name = ?1", -1, &pRead,
                                 nullptr) == SQLITE_OK,
              "sqlite prepare");
        sqlite3_bind_text(pRead, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        while (sqlite3_step(pRead) == SQLITE_ROW) {
            lBytes += static_cast<std::size_t>(sqlite3_column_bytes(pRead, 0));
        }
        sqlite3_finalize(pRead);
        sqlite3_close(pDb);
        lock.Release();
    }
    const double seconds = Seconds(start);
    Check(lBytes > 0, "sqlite read");
    return seconds;
}

// The same reads with every book's database open and its statement prepared before the clock
// starts. With in_bOneTransaction every book's reads run in one read transaction begun before
// the clock starts; otherwise each read is a transaction of its own (autocommit), which takes
// the database's lock and checks the file for another connection's change on every read.
double RunFirstReadSqliteOpen(const std::vector<fs::path>& in_Databases, int in_lReads,
                              bool in_bOneTransaction) {
    const std::string key = NarrowText(kFirstReadKey);
    std::vector<sqlite3*> databases;
    std::vector<sqlite3_stmt*> reads;
    for (const fs::path& database : in_Databases) {
        sqlite3* pDb = nullptr;
        Check(sqlite3_open(database.c_str(), &pDb) == SQLITE_OK, "sqlite open");
        sqlite3_stmt* pRead = nullptr;
        Check(sqlite3_prepare_v2(pDb, "SELECT value FROM attributes WHERE name = ?1", -1, &pRead,
                                 nullptr) == SQLITE_OK,
              "sqlite prepare");
        Check(!in_bOneTransaction ||
                  sqlite3_exec(pDb, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK,
              "sqlite begin");
        databases.push_back(pDb);
        reads.push_back(pRead);
    }
    std::size_t lBytes = 0;
    KruSemaphore lock("BenchSqliteAttributes");
    const auto start = bench::Clock::now();
    for (int i = 0; i < in_lReads; ++i) {
        Check(lock.Wait(-1), "lock");
        sqlite3_stmt* pRead = reads[static_cast<std::size_t>(i % kBooks)];
        sqlite3_bind_text(pRead, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        while (sqlite3_step(pRead) == SQLITE_ROW) {
            lBytes += static_cast<std::size_t>(sqlite3_column_bytes(pRead, 0));
        }
        sqlite3_reset(pRead);
        lock.Release();
    }
    const double seconds = Seconds(start);
    for (std::size_t i = 0; i < databases.size(); ++i) {
        sqlite3_finalize(reads[i]);
        if (in_bOneTransaction) {
            sqlite3_exec(databases[i], "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(databases[i]);
    }
    Check(lBytes > 0, "sqlite read");
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const int lCalls = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int lReads = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (lCalls <= 0 || lReads <= 0) {
        std::fprintf(stderr, "usage: attributes_bench [cached calls] [first reads]\n");
        return 2;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("attributes_bench_" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "prefix");
    // The machine's state (drive map, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    SampleLibraryCounts counts;
    std::string error;
    Check(MakeSampleLibrary((folder / "sample").string(), false, counts, error), "sample library");

    std::size_t lOurBytes = 0;
    std::size_t lMapBytes = 0;
    double cachedOurs = 1e9;
    double cachedMap = 1e9;
    double firstOurs = 1e9;
    double firstSqlite = 1e9;
    double firstSqliteOpen = 1e9;
    double firstSqliteOneTransaction = 1e9;
    {
        const wstring secondary = WindowsPath(folder / "sample" / "Disk" / "Data") + u"\\";
        KrdLibrary library;
        Check(library.Open(WindowsPath(folder / "sample" / "Program"),
                           WindowsPath(folder / "sample" / "User"), 5, nullptr, &secondary),
              "library open");
        wstring path;
        library.GetKindPath(path, KrdLibraryKind::kLibraryTable, KrdPathLocation::kDataOnly, false);
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        KrdBookDO record(&library);
        Check(pTable && pTable->SeekString(kInstalledBookIsbn, "ISBN", true) == 0 &&
                  record.ReadRecord(*pTable),
              "library record");
        pTable.reset();

        // The page pieces and the key of the first reads, as a compiled book holds them.
        const fs::path bookFolder =
            folder / "sample" / "Program" / "Data" / "Books" / NarrowText(kInstalledBookIsbn);
        {
            KrdPreferences store;
            Check(store.Open(WindowsPath(bookFolder / "attributes")), "attributes");
            Check(store.SetString(u"Before <H1>", u"<table width=\"100%\"><tr><td><h1>") &&
                      store.SetString(u"After <H1>", u"</h1></td></tr></table>") &&
                      store.SetString(u"Body attributes", u"bgcolor=\"#FFFFF0\" text=black") &&
                      store.SetString(u"Before <p>", u"<p class=\"text\">") &&
                      store.SetString(u"After </p>", u"</p>") &&
                      store.SetString(kFirstReadKey, u"3"),
                  "attribute values");
        }
        bench::NameValueRows rows;
        {
            KrdPreferences store;
            Check(store.Open(WindowsPath(bookFolder / "attributes")), "attributes");
            rows = bench::ReadNameValueRows(store);
        }

        std::vector<std::unique_ptr<KrdQLBook>> books;
        std::vector<std::unordered_map<wstring, wstring>> maps(kBooks);
        std::vector<fs::path> databases;
        for (int i = 0; i < kBooks; ++i) {
            books.push_back(std::make_unique<KrdQLBook>());
            Check(books.back()->Attach(&record, &library), "attach");
            // Each book object reads a table of its own, as SQLite reads a file per book.
            const std::string copy = NarrowText(kInstalledBookIsbn) + "-" + std::to_string(i);
            CopyAttributeTable(bookFolder, bookFolder.parent_path() / copy);
            Check(books.back()->OpenAttributesFrom(WidenText(copy)), "attributes of the copy");
            for (const Piece& piece : kPieces) {
                maps[static_cast<std::size_t>(i)][piece.m_pKey] =
                    ((*books.back()).*piece.m_pGetter)();
            }
            databases.push_back(folder / ("book" + std::to_string(i) + ".sqlite"));
            bench::WriteNameValueSqlite("attributes_bench", databases.back(), "attributes", rows);
        }

        // The machine is shared: each side runs five times, in turns; its best time counts.
        for (int lRound = 0; lRound < 5; ++lRound) {
            cachedOurs = std::min(cachedOurs, RunCachedOurs(books, lCalls, lOurBytes));
            cachedMap = std::min(cachedMap, RunCachedMap(maps, lCalls, lMapBytes));
            firstSqlite = std::min(firstSqlite, RunFirstReadSqlite(databases, lReads));
            firstSqliteOpen =
                std::min(firstSqliteOpen, RunFirstReadSqliteOpen(databases, lReads, false));
            firstSqliteOneTransaction = std::min(firstSqliteOneTransaction,
                                                 RunFirstReadSqliteOpen(databases, lReads, true));
            firstOurs = std::min(firstOurs, RunFirstReadOurs(books, lReads));
        }
        Check(lOurBytes == lMapBytes && lOurBytes > 0, "the same values");
    }
    std::printf("attr-cached ours %.6f map %.6f ratio %.2f\n", cachedOurs, cachedMap,
                cachedOurs / cachedMap);
    std::printf("attr-first-read ours %.6f sqlite %.6f ratio %.2f\n", firstOurs, firstSqliteOpen,
                firstOurs / firstSqliteOpen);
    std::printf("attr-first-read-sqlite-one-transaction ours %.6f sqlite %.6f ratio %.2f\n",
                firstOurs, firstSqliteOneTransaction, firstOurs / firstSqliteOneTransaction);
    std::printf("attr-first-read-sqlite-reopens ours %.6f sqlite %.6f ratio %.2f\n", firstOurs,
                firstSqlite, firstOurs / firstSqlite);
    std::fflush(stdout);
    fs::remove_all(folder);
    return 0;
}
