// Opening the user's preferences: 1,000 opens of a "preferences" table that holds every key
// of the user's settings, against SQLite holding the same rows.
// - prefs-open (the line that counts): the program's open finds the table kept open by the
//   thread's table manager (no file is opened after the first open), so SQLite keeps its
//   database open too, with one prepared statement (NAME indexed without regard to case), and
//   each round reads the keys that the open reads, in the same order, in one read transaction.
// - prefs-open-sqlite-reopens: the earlier reference, for comparison only (it flatters ours):
//   each SQLite round opens the database, prepares the statement, reads the keys and closes it.
//
//   preferences_bench [rounds]
//
// Prints: prefs-open ours <seconds> sqlite <seconds> ratio <ours/sqlite>
//         prefs-open-sqlite-reopens ours <seconds> sqlite <seconds> ratio <ours/sqlite>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "bench/NameValueRows.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/PathLibraryTestSupport.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdPreferencesTable.h"

namespace {

// Adds this program's name, so the steps below pass only a condition and a few words on what was
// being done.
void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("preferences_bench", in_bOk, in_pWhat);
}

using bench::Seconds;

// The keys that the open reads, in its order.
const std::vector<const wstring*> kOpenKeys = {&QuilloraServerNameKey,
                                               &QuilloraServerURLKey,
                                               &ActiveStoreURLKey,
                                               &ActiveStoreNameKey,
                                               &BookstoreURLKey,
                                               &BookstoreNameKey,
                                               &MediaHyperLinksKey,
                                               &TextHyperLinksKey,
                                               &SubArticlesKey,
                                               &PartMatSeKey,
                                               &HyperSSortOrderKey,
                                               &ScoMethKey,
                                               &SearchTipsKey,
                                               &PalmDialogBoxKey,
                                               &WindowsCEDialogBoxKey,
                                               &SearchMethodLanguageKey,
                                               &UseLongNamesKey,
                                               &AddToCurrentBinderKey,
                                               &SearchDutchKey,
                                               &SearchEnglishKey,
                                               &SearchFrenchKey,
                                               &SearchGermanKey,
                                               &SearchItalianKey,
                                               &SearchPortugueseKey,
                                               &SearchSpanishKey,
                                               &LastBinderKey,
                                               &BinderTitleKey,
                                               &BinderTitleiSiloKey,
                                               &BinderArticleBeginKey,
                                               &BinderABeginWPKey,
                                               &BinderAEndKey,
                                               &BinderTCEntryNEWKey,
                                               &BindTCEntryWPNEWKey,
                                               &FlashpixHLinkKey,
                                               &LinkFileContentsKey,
                                               &InternetMediaCGIKey,
                                               &DownloadsURLKey,
                                               &SiteUserNameKey,
                                               &SitePasswordKey,
                                               &LibrarianKey,
                                               &ShowDnloadBooksDlgKey,
                                               &MaxUpdatePeriodKey,
                                               &UpdateProgramPeriodKey,
                                               &CheckedProgramUpdateKey,
                                               &ShowProgramUpdateDlgKey,
                                               &HyperSearchScriptKey,
                                               &BackupPurchasesCGIKey,
                                               &RestorePurchasesCGIKey,
                                               &DeliverBookCGIKey,
                                               &ProgUpdateAutoCheckKey,
                                               &AnnotationMyTitleKey,
                                               &AnnotationStyleKey,
                                               &AnnotationPlaceKey,
                                               &AnnotationDisplayTypeKey,
                                               &AnnotationAuthorKey,
                                               &AnnotatDisplayInTreeKey,
                                               &AnnotatPacketAuthorKey,
                                               &ArticleNumberTagKey,
                                               &ItemNameTagKey,
                                               &BookNameTagKey,
                                               &ItemParentNameTagKey,
                                               &BinderSubDirTagKey,
                                               &TOCTagKey,
                                               &PageBreakTagKey,
                                               &BinderTitleTagKey,
                                               &DescriptionTagKey,
                                               &AuthorTagKey,
                                               &DateTagKey,
                                               &HighlightColorKey,
                                               &PrintMediaKey,
                                               &HypersearchSrchTypeKey,
                                               &PrintingAppKey,
                                               &PrintHighlightsKey,
                                               &TotalCustomFoldersKey};

// The keys read on request only; the table holds them too.
const std::vector<const wstring*> kOtherKeys = {&FirstTimeInLibraryKey,
                                                &SaveArticleKey,
                                                &HistListSizeKey,
                                                &LibraryNameKey,
                                                &BrowserFontSizeKey,
                                                &TipTextLabelKey,
                                                &ToolButtonSoundsKey,
                                                &StartUpModeKey,
                                                &ExportNumberKey,
                                                &LastBooknameKey,
                                                &SaveProfileKey,
                                                &LastDataEngineSyncKey,
                                                &BriefcaseVersionKey,
                                                &ShowIomegaDefaultDlgOnStartupKey,
                                                &SearchEngineTypeKey,
                                                &DefaultBooksLocationKey,
                                                &DfltBookCustomFolderKey,
                                                &ExeDownloadCGIKey,
                                                &EngineStatusCGIKey,
                                                &DnloadConfigCGIKey,
                                                &DnloadEngUpdateCGIKey,
                                                &ReadyForEngUpdateKey,
                                                &SiteUserIDKey,
                                                &VersionNumberKey,
                                                &AutomaticUpdateKey,
                                                &DisplayUpdateReportKey,
                                                &ShowUpdatesFilterDlgKey,
                                                &UpdateReportDateKey,
                                                &AlHapanimKey,
                                                &MarketingRegistrationKey,
                                                &NextRegistNudgeKey,
                                                &ConnectionTypeKey,
                                                &WhenToConnectKey,
                                                &NumOfRedialsKey,
                                                &PromptOnConnectKey,
                                                &ConnectionEntryNamKey,
                                                &DisconnectAfterDwnldKey,
                                                &SearchMethKey,
                                                &SearchWithinKey,
                                                &SearchSortOrderKey,
                                                &MultWordKey,
                                                &MaxSeHitsKey,
                                                &TopNumHitsKey};

// Every row: the table as the first open leaves it, plus a value for every other key.
bench::NameValueRows Rows(KrdPreferences& io_Store) {
    // A negative length is taken as "no value stored". A key that already has one, even an empty
    // one of length 0, keeps it, so what the first open wrote is not overwritten.
    for (const wstring* pKey : kOtherKeys) {
        if (io_Store.GetValueLength(*pKey) < 0) {
            Check(io_Store.SetString(*pKey, u"1"), "set");
        }
    }
    // The open's own keys are filled the same way, so none of the lookups in the timed loops goes
    // without a stored value. TotalCustomFoldersKey is the one that gets "0" instead of "1"; both
    // fillers are one character long.
    for (const wstring* pKey : kOpenKeys) {
        if (io_Store.GetValueLength(*pKey) < 0) {
            Check(io_Store.SetString(*pKey, *pKey == TotalCustomFoldersKey ? u"0" : u"1"), "set");
        }
    }
    // Read back only after both loops have written, so the rows that go to SQLite hold the fillers
    // as well as the values of the first open.
    return bench::ReadNameValueRows(io_Store);
}

// Times the opens of the program's own side. The caller must have opened the preferences once
// before, so that the creation of missing values and the first opening of the table's file stay
// out of the measure.
double RunOurs(krd::testing::PathLibrary& io_Library, int in_lRounds) {
    const auto start = bench::Clock::now();
    for (int i = 0; i < in_lRounds; ++i) {
        // Declared inside the loop, so the time covers building the object, opening it and
        // destroying it again. With 1,000 rounds that is 1,000 separate objects, and none carries
        // its values over to the next round.
        KrdUserPreferences prefs;
        Check(prefs.Open(&io_Library, 1), "open");
    }
    return Seconds(start);
}

// The SQLite copy opened, with the statement that reads one key prepared.
class SqlitePreferences {
public:
    // Narrows the key names once and keeps them, so ReadOpenKeys does no text conversion of its
    // own. The database must already be written: sqlite3_open accepts a path with no file behind
    // it, and the lack of a table would show only when the statement is prepared.
    explicit SqlitePreferences(const std::filesystem::path& in_Database) {
        for (const wstring* pKey : kOpenKeys) {
            m_Keys.push_back(NarrowText(*pKey));
        }
        Check(sqlite3_open(in_Database.c_str(), &m_pDb) == SQLITE_OK, "sqlite open");
        // The -1 lets SQLite read the statement up to its closing zero. The one parameter, ?1, is
        // the key's name, so a single prepared statement serves all the keys.
        Check(sqlite3_prepare_v2(m_pDb, "SELECT value FROM preferences WHERE name = ?1", -1,
                                 &m_pRead, nullptr) == SQLITE_OK,
              "sqlite prepare");
    }
    // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while a prepared statement
    // is still alive, and the connection would then stay open.
    ~SqlitePreferences() {
        sqlite3_finalize(m_pRead);
        sqlite3_close(m_pDb);
    }
    // The object owns its connection and statement as raw pointers. A copy would finalize and
    // close the same handles a second time.
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    // Reads the keys that the open reads, in its order; answers the bytes of their values.
    std::size_t ReadOpenKeys() {
        // The sum gives the callers a proof that values were found: three values "1", "1" and "0"
        // add up to 3, while a key without a row adds nothing.
        std::size_t lValues = 0;
        for (const std::string& key : m_Keys) {
            // SQLITE_STATIC tells SQLite to use the key's bytes where they lie, without a copy.
            // That holds because m_Keys is not changed after the constructor, and because the
            // destructor finalizes the statement before the member strings go away.
            sqlite3_bind_text(m_pRead, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            // Steps on until no row is left, so if a name had two rows, the bytes of both would be
            // counted.
            while (sqlite3_step(m_pRead) == SQLITE_ROW) {
                lValues += static_cast<std::size_t>(sqlite3_column_bytes(m_pRead, 0));
            }
            // SQLite rejects a new binding on a statement that has been stepped and not reset, so
            // without this line the second key could not be bound.
            sqlite3_reset(m_pRead);
        }
        return lValues;
    }

    // Runs a statement that has no result to read. Its SQL text doubles as the name of the step,
    // so a failed "BEGIN" and a failed "COMMIT" can be told apart.
    void Exec(const char* in_pSql) {
        Check(sqlite3_exec(m_pDb, in_pSql, nullptr, nullptr, nullptr) == SQLITE_OK, in_pSql);
    }

private:
    // The bytes that the statement's parameter points to while the keys are read, in the order of
    // kOpenKeys.
    std::vector<std::string> m_Keys;
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pRead = nullptr;
};

// Each round opens the database, prepares the statement, reads the keys and closes it.
double RunSqlite(const std::filesystem::path& in_Database, int in_lRounds) {
    // The clock starts before the first database is opened, so opening, preparing and closing all
    // count here, unlike in RunSqliteOpen.
    const auto start = bench::Clock::now();
    std::size_t lValues = 0;
    for (int i = 0; i < in_lRounds; ++i) {
        // The object lives for one round: its destructor closes the database at the end of the
        // loop body, still within the measured time. Narrowing the key names is part of each round
        // too.
        SqlitePreferences database(in_Database);
        // No transaction is begun here, so SQLite runs each key's SELECT in a read transaction of
        // its own.
        lValues += database.ReadOpenKeys();
    }
    Check(lValues > 0, "sqlite read");
    return Seconds(start);
}

// The rounds with the database kept open and the statement prepared before the clock starts;
// each round reads in one transaction.
double RunSqliteOpen(const std::filesystem::path& in_Database, int in_lRounds) {
    // Built before the clock is read, which leaves the opening, the preparing and the narrowing of
    // the keys out of the time.
    SqlitePreferences database(in_Database);
    const auto start = bench::Clock::now();
    std::size_t lValues = 0;
    for (int i = 0; i < in_lRounds; ++i) {
        // A plain BEGIN takes no lock yet; the first SELECT takes the read lock and COMMIT gives
        // it up. The keys of a round are thus read under one lock instead of one lock per key. The
        // COMMIT has to stay inside the loop, since SQLite refuses a BEGIN within an open
        // transaction.
        database.Exec("BEGIN");
        lValues += database.ReadOpenKeys();
        database.Exec("COMMIT");
    }
    // Taken before the function returns, so closing the database, which the destructor does on the
    // way out, is not counted.
    const double seconds = Seconds(start);
    Check(lValues > 0, "sqlite read");
    return seconds;
}

}  // namespace

// Prepares a private folder, creates and fills the preferences table, copies its rows to SQLite,
// and only then times the three variants. The order matters: the first open has to fill the table
// before the copy is written, or the two sides would not hold the same rows.
int main(int argc, char** argv) {
    RegisterAllTypes();
    // atoi answers 0 for text that is no number, so "abc" ends in the usage message just as 0 or
    // -5 does. That exit comes before the folder is made and leaves nothing behind.
    const int lRounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (lRounds <= 0) {
        std::fprintf(stderr, "usage: preferences_bench [rounds]\n");
        return 2;
    }
    // The random number in the name keeps runs at the same time out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("preferences_bench_" + std::to_string(std::random_device()()));
    // Makes the run's folder and the prefix folder in one call, before the environment variable
    // names the latter.
    std::filesystem::create_directories(folder / "prefix");
    // The machine's state (drive map, registry, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    // Asked for only after QUILLORA_PREFIX is set, and before the first path is converted to its
    // Windows form.
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    // As the user's library does: one compressor of memo values for the whole run.
    MakeGlobalCompress(nullptr);

    // The table takes a Windows path while SQLite takes the native one, so the same folder is used
    // in two spellings. The result may be empty and is checked before it is dereferenced.
    const auto base = plat::fs::ToWindowsPath((folder / "preferences").string());
    Check(static_cast<bool>(base), "path");
    const wstring path = WidenText(*base);
    {
        // The block ends the life of this table object once the table is created, so it is gone
        // before the library's first open.
        KrdPreferencesTable table;
        table.Attach(path, 1, nullptr);
        Check(table.CreateTable(), "create");
    }
    krd::testing::PathLibrary library;
    // RunOurs passes only the library to Open, so the place of the table has to be registered here
    // under its kind.
    library.SetKindPath(KrdLibraryKind::kPreferencesTable, path);
    bench::NameValueRows rows;
    {
        // The untimed first open. Rows writes the missing values through this object's store, so
        // the timed opens find a full table; the rows are kept outside the block because the
        // object ends with it.
        KrdUserPreferences first;
        Check(first.Open(&library, 1), "first open");
        rows = Rows(*first.GetPreferences());
    }
    bench::WriteNameValueSqlite("preferences_bench", folder / "preferences.sqlite", "preferences",
                                rows);

    // The machine is shared: each side runs three times, in turns; its best time counts.
    double ours = 1e9;
    // The start values are far above a real time, so the first std::min takes the measured one.
    double sqlite = 1e9;
    double sqliteReopens = 1e9;
    const std::filesystem::path database = folder / "preferences.sqlite";
    for (int lRound = 0; lRound < 3; ++lRound) {
        // Rounds 0 and 2 run ours, sqlite, reopens; round 1 runs them in reverse. Neither ours nor
        // the reopening variant is therefore always the first to run or always the last.
        if (lRound % 2 == 0) {
            ours = std::min(ours, RunOurs(library, lRounds));
            sqlite = std::min(sqlite, RunSqliteOpen(database, lRounds));
            sqliteReopens = std::min(sqliteReopens, RunSqlite(database, lRounds));
        } else {
            sqliteReopens = std::min(sqliteReopens, RunSqlite(database, lRounds));
            sqlite = std::min(sqlite, RunSqliteOpen(database, lRounds));
            ours = std::min(ours, RunOurs(library, lRounds));
        }
    }
    // Below 1 means that the program's side is faster: 0.02 seconds against 0.04 prints a ratio of
    // 0.50.
    std::printf("prefs-open ours %.6f sqlite %.6f ratio %.2f\n", ours, sqlite, ours / sqlite);
    // Uses the same best time of ours as the line before, so the two ratios differ only in the
    // SQLite side.
    std::printf("prefs-open-sqlite-reopens ours %.6f sqlite %.6f ratio %.2f\n", ours, sqliteReopens,
                ours / sqliteReopens);
    // Sends the results out before the cleanup, so they are not held in the buffer if removing the
    // folder fails with an exception.
    std::fflush(stdout);
    // The counterpart of MakeGlobalCompress, left until the last timed open is done.
    DeleteGlobalCompress(true);
    // Takes the table, the SQLite copy and the prefix folder with it. By now the SQLite objects of
    // the timed runs have been destroyed.
    std::filesystem::remove_all(folder);
    return 0;
}
