// Opening a library, as the user waits for it, over generated libraries of 100 and 1,000 books:
// - load-books: the library loads its books from the library table (a book object per record,
//   each reading its basic attributes from the book's attribute table under the attribute
//   lock and writing its picture files), against SQLite reading the same library rows from one
//   database and each book's same attribute keys from one database per book, in one read
//   transaction under a lock of the same kind, and copying the same background picture. Both sides
//   open every book's attributes anew in every round, as the program's load at the opening of a
//   library does: before each of our rounds the thread's table manager lets go of the books' tables
//   it kept from the round before;
// - bookcase-walk: the bookcase's tree (20 shelves holding the books) walked from its root,
//   each book entry with the fields of its library record, against one SQLite join of the same
//   rows in tree order.
// The generated books hold no stored pictures: both sides copy the library's "bgd.jpg" to each
// book's background file.
//
//   library_load_bench [rounds]
//
// Prints: load-books ours <seconds> sqlite <seconds> ratio <ours/sqlite>
//         bookcase-walk ours <seconds> sqlite <seconds> ratio <ours/sqlite>
//         load-books-100 ours <seconds> sqlite <seconds> ratio <ours/sqlite>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "attributes/KrdBookAttribKeys.h"
#include "attributes/KrdBookAttribs.h"
#include "bench/BenchRows.h"
#include "bench/NameValueRows.h"
#include "bench/SampleLibraryBench.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/sync/KruSemaphore.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryBooks.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdAttributesTable.h"
#include "storage/tables/KrdLibraryTable.h"

namespace {

namespace fs = std::filesystem;
using bench::Seconds;

constexpr int kShelves = 20;
constexpr char kProgram[] = "library_load_bench";

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep(kProgram, in_bOk, in_pWhat);
}

wstring WindowsPath(const fs::path& in_Path) {
    return bench::WindowsPath(kProgram, in_Path);
}

// ---- the generated library

// The ISBN of book n (from 1), unique and one plain name.
wstring IsbnOf(int in_lBook) {
    char text[32];
    std::snprintf(text, sizeof text, "9-99-%06d-0", in_lBook);
    return WidenText(text);
}

// The attributes a compiled book keeps: the basic ones that loading reads, and a few that the
// page code reads later, so that the table is not made only of the keys looked for.
SamplePairs AttributesOf(int in_lBook) {
    const wstring number = WidenText(std::to_string(in_lBook));
    return {
        {BookAttribSearchEngineTypeKey, u"1"},
        {BookAttribMediaSearchEngineTypeKey, u"1"},
        {BookAttribSearchLanguageKey, u"2"},
        {BookAttribNoOfHighlightsKey, u"4"},
        {BookAttribTableTypeKey, u"1"},
        {BookAttribAuthorKey, u"Author of book " + number},
        {BookAttribOpenLevelKey, u"2"},
        {BookAttribWebSiteAttachedKey, u"0"},
        {BookAttribWebSiteNameKey, u"http://books.example.com/" + number},
        {u"Book Version #", u"1.0.0." + number},
        {u"Hyper-Query Status", u"0"},
        {u"Default Bookshelf", u"Shelf"},
        {u"Before <H1>", u"<table width=\"90%\"><tr><td><h1>"},
        {u"After <H1>", u"</h1></td></tr></table>"},
        {u"Body attributes", u"bgcolor=\"#FFFFF0\" text=black"},
    };
}

// The keys that loading a book looks up, in its order: the basic attributes, the background
// picture, the additional picture and the numbered pictures 0 to 20.
std::vector<std::string> LoadedKeys() {
    std::vector<std::string> keys;
    for (const wstring* pKey :
         {&BookAttribSearchEngineTypeKey, &BookAttribMediaSearchEngineTypeKey,
          &BookAttribSearchLanguageKey, &BookAttribNoOfHighlightsKey, &BookAttribTableTypeKey,
          &BookAttribAuthorKey, &BookAttribOpenLevelKey, &BookAttribWebSiteAttachedKey,
          &BookAttribWebSiteNameKey, &BookAttribBackgroundKey, &BookAttribAdditionalGifFileKey}) {
        keys.push_back(NarrowText(*pKey));
    }
    for (std::uint32_t i = 0; i <= KrdBookAttribs::kHighestGifFile; ++i) {
        keys.push_back(NarrowText(BookAttribGifFileKey) + std::to_string(i));
    }
    return keys;
}

// A library of in_lBooks books written over the sample library's copy at in_Root: the library
// table, each book's attribute table, and a bookcase of 20 shelves under its root holding the
// books in ID order.
void WriteLibrary(const fs::path& in_Root, int in_lBooks) {
    bench::WriteOverSampleLibrary(kProgram, in_Root, [&](KrdLibrary& library) {
        const std::int32_t lData = KrdPathLocation::kDataOnly;
        {
            KrdLibraryTable table;
            CreateSampleTable(table, SampleKindPath(library, KrdLibraryKind::kLibraryTable, lData));
            for (int i = 1; i <= in_lBooks; ++i) {
                const SampleBook book{
                    IsbnOf(i), kInstalledBookSet, u"Book " + WidenText(std::to_string(i)), {}};
                AppendSampleLibraryRecord(*table.GetTable(), static_cast<std::uint32_t>(i), book);
            }
        }
        for (int i = 1; i <= in_lBooks; ++i) {
            KrdAttributesTable attributes;
            CreateSampleTable(attributes, SampleBookPath(library, KrdLibraryKind::kAttributesTable,
                                                         IsbnOf(i), lData));
            AppendSamplePairs(attributes, AttributesOf(i));
        }
        std::vector<SampleBookcaseNode> nodes{
            {1, 0, 1, kShelves, KrdDOType::kBookShelf, u"Bookcase", 0}};
        const int lPerShelf = in_lBooks / kShelves;
        for (int s = 0; s < kShelves; ++s) {
            nodes.push_back({static_cast<std::uint32_t>(2 + s), 1,
                             static_cast<std::uint32_t>(1 + s),
                             static_cast<std::uint32_t>(lPerShelf), KrdDOType::kBookShelf,
                             u"Shelf " + WidenText(std::to_string(s + 1)), 0});
        }
        for (int i = 1; i <= in_lBooks; ++i) {
            const int lShelf = (i - 1) / lPerShelf;
            nodes.push_back({static_cast<std::uint32_t>(1 + kShelves + i),
                             static_cast<std::uint32_t>(2 + lShelf),
                             static_cast<std::uint32_t>(1 + (i - 1) % lPerShelf), 0,
                             KrdDOType::kBook, u"Book " + WidenText(std::to_string(i)),
                             static_cast<std::uint32_t>(i)});
        }
        WriteSampleBookcase(SampleKindPath(library, KrdLibraryKind::kBookcaseTable, lData), nodes);
    });
}

// ---- the SQLite copy

void Exec(sqlite3* io_pDb, const char* in_pSql) {
    Check(sqlite3_exec(io_pDb, in_pSql, nullptr, nullptr, nullptr) == SQLITE_OK, in_pSql);
}

// The same rows in SQLite: library.sqlite with the library and bookcase tables (the bookcase
// indexed on its tree key, the library on ID), and book<n>.sqlite with each book's attributes.
void WriteSqlite(const fs::path& in_Folder, int in_lBooks) {
    fs::create_directories(in_Folder / "Backgrounds");
    sqlite3* pDb = nullptr;
    Check(sqlite3_open((in_Folder / "library.sqlite").c_str(), &pDb) == SQLITE_OK, "sqlite open");
    Exec(pDb,
         "CREATE TABLE library(id INTEGER PRIMARY KEY, name TEXT, bookstat INTEGER,"
         " newstat INTEGER, bookpath TEXT, booktype INTEGER, dotype INTEGER, tempname TEXT,"
         " tbltype INTEGER, isbn TEXT UNIQUE);"
         "CREATE TABLE bookcase(id INTEGER PRIMARY KEY, name TEXT, parentid INTEGER,"
         " childnum INTEGER, numchild INTEGER, dotype INTEGER, bookid INTEGER);"
         "CREATE UNIQUE INDEX tree ON bookcase(parentid, childnum);"
         "BEGIN");
    sqlite3_stmt* pBook = nullptr;
    sqlite3_prepare_v2(pDb, "INSERT INTO library VALUES(?1, ?2, 0, 0, ?3, 1, 1, ?4, 1, ?3)", -1,
                       &pBook, nullptr);
    for (int i = 1; i <= in_lBooks; ++i) {
        const std::string isbn = NarrowText(IsbnOf(i));
        const std::string name = "Book " + std::to_string(i);
        const std::string set = NarrowText(kInstalledBookSet);
        sqlite3_bind_int(pBook, 1, i);
        sqlite3_bind_text(pBook, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(pBook, 3, isbn.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(pBook, 4, set.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(pBook) == SQLITE_DONE, "sqlite library row");
        sqlite3_reset(pBook);
    }
    sqlite3_finalize(pBook);
    sqlite3_stmt* pNode = nullptr;
    sqlite3_prepare_v2(pDb, "INSERT INTO bookcase VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &pNode,
                       nullptr);
    const auto node = [&](int in_lId, const std::string& in_Name, int in_lParent, int in_lNumber,
                          int in_lChildren, KrdDOType in_Type, int in_lBook) {
        sqlite3_bind_int(pNode, 1, in_lId);
        sqlite3_bind_text(pNode, 2, in_Name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(pNode, 3, in_lParent);
        sqlite3_bind_int(pNode, 4, in_lNumber);
        sqlite3_bind_int(pNode, 5, in_lChildren);
        sqlite3_bind_int(pNode, 6, KindNumber(in_Type));
        sqlite3_bind_int(pNode, 7, in_lBook);
        Check(sqlite3_step(pNode) == SQLITE_DONE, "sqlite bookcase row");
        sqlite3_reset(pNode);
    };
    const int lPerShelf = in_lBooks / kShelves;
    node(1, "Bookcase", 0, 1, kShelves, KrdDOType::kBookShelf, 0);
    for (int s = 0; s < kShelves; ++s) {
        node(2 + s, "Shelf " + std::to_string(s + 1), 1, 1 + s, lPerShelf, KrdDOType::kBookShelf,
             0);
    }
    for (int i = 1; i <= in_lBooks; ++i) {
        node(1 + kShelves + i, "Book " + std::to_string(i), 2 + (i - 1) / lPerShelf,
             1 + (i - 1) % lPerShelf, 0, KrdDOType::kBook, i);
    }
    sqlite3_finalize(pNode);
    Exec(pDb, "COMMIT");
    sqlite3_close(pDb);

    for (int i = 1; i <= in_lBooks; ++i) {
        bench::NameValueRows rows;
        for (const auto& [name, value] : AttributesOf(i)) {
            rows.emplace_back(NarrowText(name), NarrowText(value));
        }
        bench::WriteNameValueSqlite(kProgram, in_Folder / ("book" + std::to_string(i) + ".sqlite"),
                                    "attributes", rows);
    }
}

// ---- the runs

sqlite3* OpenReadOnly(const fs::path& in_Database) {
    sqlite3* pDb = nullptr;
    Check(sqlite3_open_v2(in_Database.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
          "sqlite open");
    return pDb;
}

// What the reference keeps of a loaded book, as the book object keeps its record and members.
struct ReferenceBook {
    std::int64_t m_lId = 0;
    std::string m_Name, m_Path, m_Set, m_Isbn;
    std::vector<std::string> m_Values;
};

double LoadBooksOurs(KrdLibrary& io_Library, const fs::path& in_Books, int in_lBooks) {
    ReleaseSampleFiles(WindowsPath(in_Books));
    const auto start = bench::Clock::now();
    Check(io_Library.LoadBooks(), "LoadBooks");
    const double seconds = Seconds(start);
    Check(io_Library.GetBooks() != nullptr &&
              io_Library.GetBooks()->CountLoaded() == static_cast<std::uint32_t>(in_lBooks),
          "the books loaded");
    return seconds;
}

double LoadBooksSqlite(const fs::path& in_Folder, const fs::path& in_Background, int in_lBooks) {
    const std::vector<std::string> keys = LoadedKeys();
    // A lock of the same kind as the books' attribute lock, under a name of its own.
    KruSemaphore lock("BenchSqliteLibraryLoad");
    std::vector<ReferenceBook> books;
    const auto start = bench::Clock::now();
    sqlite3* pDb = OpenReadOnly(in_Folder / "library.sqlite");
    sqlite3_stmt* pRows = nullptr;
    sqlite3_prepare_v2(pDb,
                       "SELECT id, name, bookstat, bookpath, booktype, tempname, tbltype, isbn"
                       " FROM library ORDER BY id",
                       -1, &pRows, nullptr);
    while (sqlite3_step(pRows) == SQLITE_ROW) {
        ReferenceBook book;
        book.m_lId = sqlite3_column_int64(pRows, 0);
        book.m_Name = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 1));
        book.m_Path = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 3));
        book.m_Set = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 5));
        book.m_Isbn = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 7));

        Check(lock.Wait(-1), "lock");
        sqlite3* pBookDb =
            OpenReadOnly(in_Folder / ("book" + std::to_string(book.m_lId) + ".sqlite"));
        sqlite3_stmt* pRead = nullptr;
        sqlite3_prepare_v2(pBookDb, "SELECT value FROM attributes WHERE name = ?1", -1, &pRead,
                           nullptr);
        // The book's keys in one read transaction, as ours reads them under one lock.
        Exec(pBookDb, "BEGIN");
        for (const std::string& key : keys) {
            sqlite3_bind_text(pRead, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (sqlite3_step(pRead) == SQLITE_ROW) {
                const auto* pValue = static_cast<const char*>(sqlite3_column_blob(pRead, 0));
                book.m_Values.emplace_back(
                    pValue, static_cast<std::size_t>(sqlite3_column_bytes(pRead, 0)));
            }
            sqlite3_reset(pRead);
        }
        Exec(pBookDb, "COMMIT");
        sqlite3_finalize(pRead);
        sqlite3_close(pBookDb);
        lock.Release();
        // A background already copied is left as it is, as ours leaves a file that already
        // holds the copy: from the second round on neither side writes it again.
        std::error_code failed;
        fs::copy_file(in_Background, in_Folder / "Backgrounds" / book.m_Isbn,
                      fs::copy_options::update_existing, failed);
        Check(!failed, "copy the background");
        books.push_back(std::move(book));
    }
    sqlite3_finalize(pRows);
    sqlite3_close(pDb);
    const double seconds = Seconds(start);
    Check(books.size() == static_cast<std::size_t>(in_lBooks) && books.back().m_Values.size() == 9,
          "sqlite books");
    return seconds;
}

// Walks the subtree below the node, counting the book entries that carry their record's ISBN.
void WalkShelf(KrdHierarchicalDS& io_Tree, KrdDO& io_Node, int& io_lBooks) {
    const auto* pNode = dynamic_cast<const KrdHierarchicalDO*>(&io_Node);
    const std::uint32_t lChildren = pNode != nullptr ? pNode->GetNumChildren() : 0;
    for (std::uint32_t n = 1; n <= lChildren; ++n) {
        std::unique_ptr<KrdDO> pChild = io_Tree.GetChild(io_Node, n);
        Check(pChild != nullptr, "bookcase child");
        if (const auto* pBook = dynamic_cast<const KrdBookDO*>(pChild.get())) {
            io_lBooks += pBook->GetISBN().empty() ? 0 : 1;
        } else {
            WalkShelf(io_Tree, *pChild, io_lBooks);
        }
    }
}

double WalkOurs(KrdLibrary& io_Library, int in_lBooks) {
    const auto start = bench::Clock::now();
    auto* pTree =
        dynamic_cast<KrdHierarchicalDS*>(io_Library.CreateDS(KrdDSType::kBookcase, nullptr));
    Check(pTree != nullptr, "bookcase source");
    std::unique_ptr<KrdDO> pRoot = pTree->GetRoot();
    Check(pRoot != nullptr, "bookcase root");
    int lBooks = 0;
    WalkShelf(*pTree, *pRoot, lBooks);
    io_Library.ReleaseDS(pTree);
    const double seconds = Seconds(start);
    Check(lBooks == in_lBooks, "every book entry with its record");
    return seconds;
}

double WalkSqlite(const fs::path& in_Folder, int in_lBooks) {
    std::vector<ReferenceBook> entries;
    const auto start = bench::Clock::now();
    sqlite3* pDb = OpenReadOnly(in_Folder / "library.sqlite");
    sqlite3_stmt* pRows = nullptr;
    Check(sqlite3_prepare_v2(
              pDb,
              "SELECT b.id, b.parentid, b.childnum, b.numchild, b.dotype, b.bookid,"
              " COALESCE(l.name, b.name), l.bookpath, l.tempname, l.isbn"
              " FROM bookcase AS b LEFT JOIN library AS l ON l.id = b.bookid AND b.bookid <> 0"
              " ORDER BY b.parentid, b.childnum",
              -1, &pRows, nullptr) == SQLITE_OK,
          "sqlite join");
    int lBooks = 0;
    while (sqlite3_step(pRows) == SQLITE_ROW) {
        ReferenceBook entry;
        entry.m_lId = sqlite3_column_int64(pRows, 0);
        entry.m_Name = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 6));
        if (sqlite3_column_type(pRows, 9) != SQLITE_NULL) {
            entry.m_Path = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 7));
            entry.m_Set = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 8));
            entry.m_Isbn = reinterpret_cast<const char*>(sqlite3_column_text(pRows, 9));
            ++lBooks;
        }
        entries.push_back(std::move(entry));
    }
    sqlite3_finalize(pRows);
    sqlite3_close(pDb);
    const double seconds = Seconds(start);
    Check(lBooks == in_lBooks, "sqlite join rows");
    return seconds;
}

struct Figures {
    double m_LoadOurs = 1e9, m_LoadSqlite = 1e9, m_WalkOurs = 1e9, m_WalkSqlite = 1e9;
};

// One generated library of in_lBooks books, measured in_lRounds times in turns; the best
// time of each side counts, the machine being shared.
Figures Measure(const fs::path& in_Folder, int in_lBooks, int in_lRounds, bool in_bWalk) {
    const fs::path root = in_Folder / ("library" + std::to_string(in_lBooks));
    WriteLibrary(root, in_lBooks);
    const fs::path reference = in_Folder / ("sqlite" + std::to_string(in_lBooks));
    WriteSqlite(reference, in_lBooks);
    const fs::path background = root / "Program" / "Data" / "bgd.jpg";
    const fs::path books = root / "Program" / "Data" / "Books";

    Figures figures;
    {
        KrdLibrary library;
        // The installer's mode: the components up to the bookcase, the books left to the caller.
        Check(bench::OpenSampleLibrary(kProgram, library, root, 4), "library open");
        for (int lRound = 0; lRound < in_lRounds; ++lRound) {
            figures.m_LoadSqlite =
                std::min(figures.m_LoadSqlite, LoadBooksSqlite(reference, background, in_lBooks));
            figures.m_LoadOurs =
                std::min(figures.m_LoadOurs, LoadBooksOurs(library, books, in_lBooks));
            if (in_bWalk) {
                figures.m_WalkSqlite =
                    std::min(figures.m_WalkSqlite, WalkSqlite(reference, in_lBooks));
                figures.m_WalkOurs = std::min(figures.m_WalkOurs, WalkOurs(library, in_lBooks));
            }
        }
    }
    // The thread keeps the files of closed tables open for their next use: this library's
    // must not weigh on the next one's.
    ReleaseSampleFiles(WindowsPath(root));
    return figures;
}

void Print(const char* in_pMeasure, double in_Ours, double in_Sqlite) {
    std::printf("%s ours %.6f sqlite %.6f ratio %.2f\n", in_pMeasure, in_Ours, in_Sqlite,
                in_Ours / in_Sqlite);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const int lRounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (lRounds <= 0) {
        std::fprintf(stderr, "usage: library_load_bench [rounds]\n");
        return 2;
    }
    const fs::path folder = fs::temp_directory_path() /
                            ("library_load_bench_" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "prefix");
    // The machine's state (drive map, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");

    const Figures hundred = Measure(folder, 100, lRounds, false);
    const Figures thousand = Measure(folder, 1000, lRounds, true);
    Print("load-books", thousand.m_LoadOurs, thousand.m_LoadSqlite);
    Print("bookcase-walk", thousand.m_WalkOurs, thousand.m_WalkSqlite);
    Print("load-books-100", hundred.m_LoadOurs, hundred.m_LoadSqlite);
    std::fflush(stdout);
    fs::remove_all(folder);
    return 0;
}
