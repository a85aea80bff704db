// Benchmark of the xBase engine against SQLite doing the same work, measured as a user of
// either works: a table of a 4-byte big-endian id, a 40-character name and a 200-byte memo
// under two indexes (the id; UPPER(NAME)).
//
//   append     one row at a time, each committed (flushed) on its own; SQLite in autocommit
//              with synchronous=OFF, in WAL mode (the line that counts: like our engine it
//              creates no file per row) and, for the record, in its default rollback journal
//   seek-key   random seeks by id answering the record number from the index alone (a
//              cursor of the id tag; the record is not read); SQLite: SELECT rowid ...
//              WHERE id = ?, which its index answers alone too
//   seek-row   the same seeks, each followed by reading every field of the row, the memo
//              included; SQLite: SELECT id, name, notes ... WHERE id = ?. The line that counts
//              is SQLite's table keyed by id INTEGER PRIMARY KEY (the same rows, the id as its
//              number, the same seeks; sqlite-intkey-txn-mmap), whose seek descends the table's
//              own tree alone; the blob id's index (which descends the index, then the table)
//              follows for the record. Seek-key keeps the blob id's index, which answers it
//              alone and is SQLite's better form there. The line that counts is also timed
//              with both sides in one process (see below), its passes alternated.
//   walk-key   every row in name order; SQLite: SELECT rowid ... ORDER BY upper(name)
//   walk-memo  every row in name order reading every field, the memo included; SQLite:
//              SELECT id, name, notes ... ORDER BY upper(name)
//
// Each read measure is compared three times: with SQLite in one read transaction around the
// whole phase (BEGIN ... COMMIT; prepared statements) reading through PRAGMA mmap_size, the
// line that counts (our engine reads its files through mappings too); in the same transaction
// through its default page cache; and in autocommit (a transaction per statement). Every phase
// is timed by one rule, at every size and on both sides: it runs once untimed (its first touches
// of the mapped pages are not timed), then kTimedPasses passes, each repeating the phase until
// it did at least kOpsPerPass operations (a walk of 10,000 rows takes about a millisecond: ten
// of them make a pass); the shortest pass counts, as the time of one run of the phase. The same
// number of passes of the same number of operations at every size keeps the figures of
// different sizes comparable: a minimum taken over more passes would be lower.
//
// Output lines: `<measure>@<rows> ours <s> <reference> <s> ratio <ours/reference>` (seconds
// to the microsecond), the line that counts first (for seek-row the integer key's), then both
// sides' peak resident memory (which counts the pages of the files each maps) and their own memory
// (`own-memory@<rows>`: the anonymous pages, heap and caches, the highest at the end of a phase
// with the tables open, from /proc/self/smaps_rollup). When both 100,000 and 1,000,000 rows are
// measured, `<measure>-growth ours <x> <reference> <y> ratio <x/y>` follows for seek-row
// (sqlite-intkey-txn-mmap) and walk-memo (sqlite-txn-mmap): each side's time per operation at
// 1,000,000 rows over its time per operation at 100,000 rows (1.00: a row costs the same in the
// larger table), and ours over SQLite's. The sizes are measured minutes apart, while the machine's
// pace drifts by a quarter and more over minutes on a shared host, so the growth is measured on
// its own once both sizes are built: each side opens both sizes' files in one process and times
// their passes alternately, kAlternatedRounds rounds of an untimed run and a timed pass of each
// size (the untimed run gives the size back the processor's caches the other size took), the
// shortest pass of each size counting. For the same reason the seek-row line that counts is
// timed in a child of its own that opens our table and SQLite's integer-key database and
// alternates their passes by the same rule: the sides' own children run minutes apart, so
// under a changing load their figures would tell of the moment each ran.
//
// Usage: xbase_bench [rows...] (default 10000 100000 1000000). Each side runs in child
// processes of its own, so a peak memory (getrusage of the child) counts one engine alone: our
// engine's whole run, and SQLite's reads through mmap (its appends and other reads run in a
// child of their own); `xbase_bench --ours rows` runs only our side in this process (for
// profiling).
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "platform/xbase/DataFile.h"
#include "platform/xbase/IndexedTable.h"

namespace {

using bench::BigEndian;
using bench::Bytes;
using bench::Clock;
using bench::NameOf;
using bench::Seconds;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("xbase_bench", in_bOk, in_pWhat);
}

// The read measures, in the order they are printed.
enum Measure { kSeekKey, kSeekRow, kWalkKey, kWalkMemo, kMeasures };
const char* const kMeasureNames[kMeasures] = {"seek-key", "seek-row", "walk-key", "walk-memo"};

struct Times {
    double m_Append = 0;
    double m_Reads[kMeasures] = {};
};

// The time of one run of a phase of in_lOps operations in one timed pass: runs of the phase
// until they did at least kOpsPerPass operations in all.
constexpr int kTimedPasses = 3;
constexpr std::uint32_t kOpsPerPass = 100000;
double Pass(std::uint32_t in_lOps, const std::function<void()>& in_Run) {
    const std::uint32_t lRuns = std::max<std::uint32_t>(1, (kOpsPerPass + in_lOps - 1) / in_lOps);
    auto start = Clock::now();
    for (std::uint32_t r = 0; r < lRuns; ++r) {
        in_Run();
    }
    return Seconds(start) / lRuns;
}

// The process's own memory in MiB: its anonymous pages (heap, stacks, caches of decoded
// pages), not the pages of the files it maps, which the peak resident memory also counts.
// 0 where the system does not tell.
double OwnMiB() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string name;
    double kib = 0;
    while (rollup >> name) {
        if (name == "Anonymous:" && rollup >> kib) {
            return kib / 1024.0;
        }
        rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

// The highest own memory seen at the end of a phase in this process, its tables open.
double g_OwnPeakMiB = 0;

void NoteOwnMemory() {
    g_OwnPeakMiB = std::max(g_OwnPeakMiB, OwnMiB());
}

// The time of one run of a phase: one untimed run, then the shortest of kTimedPasses passes.
double Best(std::uint32_t in_lOps, const std::function<void()>& in_Run) {
    in_Run();
    double lBest = 1e30;
    for (int i = 0; i < kTimedPasses; ++i) {
        lBest = std::min(lBest, Pass(in_lOps, in_Run));
    }
    NoteOwnMemory();
    return lBest;
}

// Bytes read, summed so that no read can be left out by the compiler.
volatile std::size_t g_lSink = 0;

bool IsSeek(Measure in_Measure) {
    return in_Measure == kSeekKey || in_Measure == kSeekRow;
}

// The operations one run of a measure makes: a seek each of the list, or a row each of a walk.
std::uint32_t OpsOf(Measure in_Measure, std::uint32_t in_lRows,
                    const std::vector<std::uint32_t>& in_Seeks) {
    return IsSeek(in_Measure) ? static_cast<std::uint32_t>(in_Seeks.size()) : in_lRows;
}

// The read phases of our engine over one table and its index, each one run of the measure:
// every seek of the list, or one walk of every row.
class OurReader {
public:
    OurReader(plat::xbase::DataFile& io_Table, plat::xbase::IndexedTable& io_Index,
              std::uint32_t in_lRows, const std::vector<std::uint32_t>& in_Seeks)
        : m_Table(io_Table),
          m_Index(io_Index),
          m_lRows(in_lRows),
          m_Seeks(in_Seeks),
          m_Id(*io_Table.Field("ID")),
          m_Name(*io_Table.Field("NAME")),
          m_Notes(*io_Table.Field("NOTES")),
          m_IdCursor(io_Index.Index(), IdTag(io_Index)) {}

    std::uint32_t Ops(Measure in_Measure) const { return OpsOf(in_Measure, m_lRows, m_Seeks); }
    void Run(Measure in_Measure) {
        switch (in_Measure) {
            case kSeekKey:
                SeekKeys();
                break;
            case kSeekRow:
                SeekRows();
                break;
            case kWalkKey:
                Walk(false);
                break;
            default:
                Walk(true);
                break;
        }
    }

private:
    static std::size_t IdTag(plat::xbase::IndexedTable& io_Index) {
        std::optional<std::size_t> idTag = io_Index.Index().FindTag("ID");
        Check(idTag.has_value(), "id tag");
        return *idTag;
    }
    // Every field of the current record: what a program showing the row reads.
    void ReadRow() {
        std::size_t lBytes = m_Table.FieldBytes(m_Id).size() + m_Table.FieldBytes(m_Name).size();
        Check(m_Table.ReadMemo(m_Notes, m_Value) == plat::xbase::EngineResult::kOk, "read memo");
        g_lSink = g_lSink + lBytes + m_Value.size();
    }
    // The key alone: where the id leads, as an index search answers it.
    void SeekKeys() {
        for (std::uint32_t lId : m_Seeks) {
            plat::Result<plat::xbase::CdxSeekResult> found = m_IdCursor.Seek(BigEndian(lId), true);
            Check(found && *found == plat::xbase::CdxSeekResult::kExact, "seek");
            g_lSink = g_lSink + m_IdCursor.Record();
        }
    }
    // The table stood on the record found, every field read.
    void SeekRows() {
        m_Index.Select("ID");
        for (std::uint32_t lId : m_Seeks) {
            Check(m_Index.Seek(BigEndian(lId), true) == plat::xbase::IndexSeek::kExact, "seek");
            ReadRow();
        }
    }
    void Walk(bool in_bRow) {
        using plat::xbase::EngineResult;
        m_Index.Select("NAME");
        std::uint32_t lWalked = 0;
        for (EngineResult r = m_Table.Top(); r == EngineResult::kOk; r = m_Table.Skip(1)) {
            ++lWalked;
            if (in_bRow) {
                ReadRow();
            }
        }
        Check(lWalked == m_lRows, "walk");
    }

    plat::xbase::DataFile& m_Table;
    plat::xbase::IndexedTable& m_Index;
    const std::uint32_t m_lRows;
    const std::vector<std::uint32_t>& m_Seeks;
    const plat::xbase::FieldLayout& m_Id;
    const plat::xbase::FieldLayout& m_Name;
    const plat::xbase::FieldLayout& m_Notes;
    plat::xbase::CdxCursor m_IdCursor;
    std::vector<std::uint8_t> m_Value;
};

// The bench's table in in_Folder: ID, NAME and a memo under the tags ID and NAME.
std::filesystem::path OurBase(const std::filesystem::path& in_Folder) {
    return in_Folder / "bench";
}

Times RunOurs(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
              const std::vector<std::uint32_t>& in_Seeks) {
    using namespace plat::xbase;
    Context context;
    const FieldDefinition fields[] = {
        {"ID", 'C', 4, 0}, {"NAME", 'C', 40, 0}, {"NOTES", 'M', 10, 0}};
    auto pTable = DataFile::Create(context, OurBase(in_Folder), fields);
    Check(pTable != nullptr, "create table");
    auto pIndex = IndexedTable::Create(
        *pTable, {{"ID", "ID", "", false, false}, {"NAME", "UPPER(NAME)", "", false, false}},
        CdxCollation::kMachine);
    Check(pIndex != nullptr, "create index");
    const FieldLayout& id = *pTable->Field("ID");
    const FieldLayout& name = *pTable->Field("NAME");
    const FieldLayout& notes = *pTable->Field("NOTES");
    Times times;
    std::string memo(200, 'm');
    auto start = Clock::now();
    for (std::uint32_t i = 1; i <= in_lRows; ++i) {
        Check(pTable->AppendStart() == EngineResult::kOk && pTable->Blank() == EngineResult::kOk,
              "append start");
        pTable->AssignBytes(id, Bytes(BigEndian(i)));
        pTable->AssignText(name, NameOf(i));
        pTable->AssignMemo(notes, Bytes(memo));
        Check(pTable->Append() == EngineResult::kOk && pTable->Flush() == EngineResult::kOk,
              "append");
    }
    times.m_Append = Seconds(start);
    NoteOwnMemory();

    OurReader reader(*pTable, *pIndex, in_lRows, in_Seeks);
    for (int m = 0; m < kMeasures; ++m) {
        const auto measure = static_cast<Measure>(m);
        times.m_Reads[m] = Best(reader.Ops(measure), [&] { reader.Run(measure); });
    }
    return times;
}

// ---- SQLite -------------------------------------------------------------------------------

sqlite3* OpenSqlite(const std::filesystem::path& in_Path) {
    sqlite3* pDb = nullptr;
    Check(sqlite3_open(in_Path.c_str(), &pDb) == SQLITE_OK, "sqlite open");
    return pDb;
}

void Exec(sqlite3* in_pDb, const char* in_pSql) {
    Check(sqlite3_exec(in_pDb, in_pSql, nullptr, nullptr, nullptr) == SQLITE_OK, in_pSql);
}

sqlite3_stmt* Prepare(sqlite3* in_pDb, const char* in_pSql) {
    sqlite3_stmt* pStatement = nullptr;
    Check(sqlite3_prepare_v2(in_pDb, in_pSql, -1, &pStatement, nullptr) == SQLITE_OK, in_pSql);
    return pStatement;
}

// The databases the read phases run on: the blob id under an index of its own (the journal
// database, as the appends made it) or the integer primary key.
enum class SqliteKey { kBlobIndex, kIntegerPrimary };
const char kJournalDatabase[] = "journal.sqlite";
const char kIntegerKeyDatabase[] = "intkey.sqlite";

// Inserts the rows through the prepared INSERT, each a statement of its own: the id as its 4
// big-endian bytes, or its number for the integer key.
void InsertRows(sqlite3_stmt* in_pInsert, std::uint32_t in_lRows, SqliteKey in_Key) {
    std::string memo(200, 'm');
    for (std::uint32_t i = 1; i <= in_lRows; ++i) {
        std::string id = BigEndian(i), name = NameOf(i);
        if (in_Key == SqliteKey::kIntegerPrimary) {
            sqlite3_bind_int64(in_pInsert, 1, i);
        } else {
            sqlite3_bind_blob(in_pInsert, 1, id.data(), 4, SQLITE_TRANSIENT);
        }
        sqlite3_bind_text(in_pInsert, 2, name.data(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_blob(in_pInsert, 3, memo.data(), static_cast<int>(memo.size()),
                          SQLITE_TRANSIENT);
        Check(sqlite3_step(in_pInsert) == SQLITE_DONE, "sqlite insert");
        sqlite3_reset(in_pInsert);
    }
}

// Appends the rows to a new database in the journal mode given, one autocommit insert each.
double SqliteAppend(const std::filesystem::path& in_Path, const char* in_pJournalMode,
                    std::uint32_t in_lRows) {
    sqlite3* pDb = OpenSqlite(in_Path);
    Exec(pDb, (std::string("PRAGMA journal_mode=") + in_pJournalMode + ";").c_str());
    Exec(pDb,
         "PRAGMA synchronous=OFF;"
         "CREATE TABLE t(id BLOB, name TEXT, notes BLOB);"
         "CREATE INDEX t_id ON t(id); CREATE INDEX t_name ON t(upper(name));");
    sqlite3_stmt* pInsert = Prepare(pDb, "INSERT INTO t VALUES(?,?,?)");
    auto start = Clock::now();
    InsertRows(pInsert, in_lRows, SqliteKey::kBlobIndex);  // autocommit: one per row
    double lTime = Seconds(start);
    sqlite3_finalize(pInsert);
    sqlite3_close(pDb);
    return lTime;
}

// The integer-key database: the same rows keyed by id INTEGER PRIMARY KEY (the id's number),
// so that a seek by id descends the table's own tree alone, where the blob id of the journal
// database descends its index and then the table. Its rows go in one transaction, untimed:
// only its seek-row is measured (its seek-key would be the key alone, which the table holds).
void SqliteIntegerKeyTable(const std::filesystem::path& in_Path, std::uint32_t in_lRows) {
    sqlite3* pDb = OpenSqlite(in_Path);
    Exec(pDb,
         "PRAGMA synchronous=OFF;"
         "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, notes BLOB);"
         "CREATE INDEX t_name ON t(upper(name)); BEGIN;");
    sqlite3_stmt* pInsert = Prepare(pDb, "INSERT INTO t VALUES(?,?,?)");
    InsertRows(pInsert, in_lRows, SqliteKey::kIntegerPrimary);
    sqlite3_finalize(pInsert);
    Exec(pDb, "COMMIT;");
    sqlite3_close(pDb);
}

// How SQLite runs the read phases.
enum class SqliteMode { kTransaction, kAutocommit, kMapped };

// SQLite's read phases over the database the rows were appended to, through a connection of
// its own, each one run of the measure: in one read transaction around the run (also reading
// through a mapping), or a transaction per statement.
class SqliteReader {
public:
    SqliteReader(const std::filesystem::path& in_Folder, SqliteMode in_Mode, std::uint32_t in_lRows,
                 const std::vector<std::uint32_t>& in_Seeks,
                 SqliteKey in_Key = SqliteKey::kBlobIndex)
        : m_pDb(OpenSqlite(in_Folder / (in_Key == SqliteKey::kIntegerPrimary ? kIntegerKeyDatabase
                                                                             : kJournalDatabase))),
          m_bIntegerKey(in_Key == SqliteKey::kIntegerPrimary),
          m_bTransaction(in_Mode != SqliteMode::kAutocommit),
          m_lRows(in_lRows),
          m_Seeks(in_Seeks) {
        if (in_Mode == SqliteMode::kMapped) {
            Exec(m_pDb, "PRAGMA mmap_size=4294967296;");
        }
        m_Statements[kSeekKey] = Prepare(m_pDb, "SELECT rowid FROM t WHERE id = ?");
        m_Statements[kSeekRow] = Prepare(m_pDb, "SELECT id, name, notes FROM t WHERE id = ?");
        m_Statements[kWalkKey] = Prepare(m_pDb, "SELECT rowid FROM t ORDER BY upper(name)");
        m_Statements[kWalkMemo] =
            Prepare(m_pDb, "SELECT id, name, notes FROM t ORDER BY upper(name)");
    }
    ~SqliteReader() {
        for (sqlite3_stmt* pStatement : m_Statements) {
            sqlite3_finalize(pStatement);
        }
        sqlite3_close(m_pDb);
    }
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    std::uint32_t Ops(Measure in_Measure) const { return OpsOf(in_Measure, m_lRows, m_Seeks); }
    void Run(Measure in_Measure) {
        if (m_bTransaction) {
            Exec(m_pDb, "BEGIN");
        }
        const bool bRow = in_Measure == kSeekRow || in_Measure == kWalkMemo;
        if (IsSeek(in_Measure)) {
            Seek(m_Statements[in_Measure], bRow);
        } else {
            Walk(m_Statements[in_Measure], bRow);
        }
        if (m_bTransaction) {
            Exec(m_pDb, "COMMIT");
        }
    }

private:
    // Every column in its stored form: the integer key as a number (as text it would cost a
    // conversion), every other column's bytes.
    void ReadRow(sqlite3_stmt* in_pStatement) const {
        std::size_t lBytes = 0;
        for (int c = 0; c < 3; ++c) {
            if (c == 0 && m_bIntegerKey) {
                lBytes += static_cast<std::size_t>(sqlite3_column_int64(in_pStatement, c));
                continue;
            }
            const void* pBytes = sqlite3_column_blob(in_pStatement, c);
            lBytes += static_cast<std::size_t>(sqlite3_column_bytes(in_pStatement, c));
            Check(pBytes != nullptr, "sqlite column");
        }
        g_lSink = g_lSink + lBytes;
    }
    void ReadKeyOrRow(sqlite3_stmt* in_pStatement, bool in_bRow) const {
        if (in_bRow) {
            ReadRow(in_pStatement);
        } else {
            g_lSink = g_lSink + static_cast<std::size_t>(sqlite3_column_int64(in_pStatement, 0));
        }
    }
    void Seek(sqlite3_stmt* in_pStatement, bool in_bRow) {
        for (std::uint32_t lId : m_Seeks) {
            if (m_bIntegerKey) {
                sqlite3_bind_int64(in_pStatement, 1, lId);
            } else {
                std::string id = BigEndian(lId);
                sqlite3_bind_blob(in_pStatement, 1, id.data(), 4, SQLITE_TRANSIENT);
            }
            Check(sqlite3_step(in_pStatement) == SQLITE_ROW, "sqlite seek");
            ReadKeyOrRow(in_pStatement, in_bRow);
            sqlite3_reset(in_pStatement);
        }
    }
    void Walk(sqlite3_stmt* in_pStatement, bool in_bRow) {
        std::uint32_t lWalked = 0;
        while (sqlite3_step(in_pStatement) == SQLITE_ROW) {
            ++lWalked;
            ReadKeyOrRow(in_pStatement, in_bRow);
        }
        sqlite3_reset(in_pStatement);
        Check(lWalked == m_lRows, "sqlite walk");
    }

    sqlite3* m_pDb;
    const bool m_bIntegerKey;
    const bool m_bTransaction;
    const std::uint32_t m_lRows;
    const std::vector<std::uint32_t>& m_Seeks;
    sqlite3_stmt* m_Statements[kMeasures] = {};
};

// The read measures of one mode, each timed by the one rule (Best).
void SqliteReads(const std::filesystem::path& in_Folder, SqliteMode in_Mode, std::uint32_t in_lRows,
                 const std::vector<std::uint32_t>& in_Seeks, double (&io_Times)[kMeasures]) {
    SqliteReader reader(in_Folder, in_Mode, in_lRows, in_Seeks);
    for (int m = 0; m < kMeasures; ++m) {
        const auto measure = static_cast<Measure>(m);
        io_Times[m] = Best(reader.Ops(measure), [&] { reader.Run(measure); });
    }
}

// Runs in_Run in a child process; its figures and its own memory (NoteOwnMemory) come back
// through a pipe, its peak resident memory from wait4.
template <typename Figures>
Figures RunInChild(const std::function<Figures()>& in_Run, const char* in_pWhat, double& io_PeakMiB,
                   double& io_OwnMiB) {
    struct Sent {
        Figures m_Figures;
        double m_OwnMiB;
    };
    int pipeEnds[2];
    Check(::pipe(pipeEnds) == 0, "pipe");
    pid_t child = ::fork();
    Check(child >= 0, "fork");
    if (child == 0) {
        ::close(pipeEnds[0]);
        g_OwnPeakMiB = 0;
        Sent sent{in_Run(), 0};
        sent.m_OwnMiB = g_OwnPeakMiB;
        bool bSent = ::write(pipeEnds[1], &sent, sizeof sent) == sizeof sent;
        ::_exit(bSent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    Sent sent{};
    bool bRead = ::read(pipeEnds[0], &sent, sizeof sent) == sizeof sent;
    ::close(pipeEnds[0]);
    io_OwnMiB = sent.m_OwnMiB;
    const Figures& figures = sent.m_Figures;
    int status = 0;
    struct rusage usage {};
    Check(::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0 && bRead,
          in_pWhat);
    io_PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return figures;
}

// SQLite's figures: the appends in either journal mode and the reads of each mode.
struct SqliteFigures {
    double m_Journal = 0;
    double m_Wal = 0;
    double m_InTransaction[kMeasures] = {};
    double m_Autocommit[kMeasures] = {};
};
struct MappedFigures {
    double m_Reads[kMeasures] = {};
};

// The sizes the growth lines compare, the measures they cover, and the rounds of their
// alternated passes.
constexpr std::uint32_t kGrowthFrom = 100000;
constexpr std::uint32_t kGrowthTo = 1000000;
constexpr Measure kGrowthMeasures[] = {kSeekRow, kWalkMemo};
constexpr std::size_t kGrowthCount = std::size(kGrowthMeasures);
constexpr int kAlternatedRounds = 5;

// Each growth measure's time per operation at kGrowthTo rows over that at kGrowthFrom rows.
struct Growth {
    double m_Ratio[kGrowthCount] = {};
};

// The time of one run of a measure by each of two readers in one process: kAlternatedRounds
// rounds, each running the first reader's phase once untimed and then timing one pass of it,
// then the second's alike (the untimed run gives a reader back the processor's caches the
// other took); the shortest pass of each counts.
template <typename First, typename Second>
std::pair<double, double> AlternatedPasses(Measure in_Measure, First& io_First, Second& io_Second) {
    std::pair<double, double> best(1e30, 1e30);
    auto pass = [in_Measure](auto& io_Reader) {
        auto run = [&] { io_Reader.Run(in_Measure); };
        run();
        return Pass(io_Reader.Ops(in_Measure), run);
    };
    for (int r = 0; r < kAlternatedRounds; ++r) {
        best.first = std::min(best.first, pass(io_First));
        best.second = std::min(best.second, pass(io_Second));
    }
    return best;
}

// The growth of one side between its readers of the two sizes, their passes alternated.
template <typename Reader>
double AlternatedGrowth(Measure in_Measure, Reader& io_From, Reader& io_To) {
    const auto [lFrom, lTo] = AlternatedPasses(in_Measure, io_From, io_To);
    return (lTo / io_To.Ops(in_Measure)) / (lFrom / io_From.Ops(in_Measure));
}
template <typename Reader>
Growth AlternatedGrowth(Reader& io_From, Reader& io_To) {
    Growth growth;
    for (std::size_t g = 0; g < kGrowthCount; ++g) {
        growth.m_Ratio[g] = AlternatedGrowth(kGrowthMeasures[g], io_From, io_To);
    }
    return growth;
}

std::vector<std::uint32_t> SeekIds(std::uint32_t in_lRows) {
    std::mt19937 random(1);
    std::vector<std::uint32_t> seeks(in_lRows);
    for (std::uint32_t& id : seeks) {
        id = 1 + static_cast<std::uint32_t>(random() % in_lRows);
    }
    return seeks;
}

std::filesystem::path ScratchFolder() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("xbase_bench_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Our side's growth, both tables opened in one process as a program opens its tables.
Growth OurGrowth(const std::filesystem::path& in_From, const std::filesystem::path& in_To) {
    using namespace plat::xbase;
    Context context;
    auto pFromTable = DataFile::Open(context, OurBase(in_From));
    auto pToTable = DataFile::Open(context, OurBase(in_To));
    Check(pFromTable != nullptr && pToTable != nullptr, "open tables");
    auto pFromIndex = IndexedTable::OpenProduction(*pFromTable);
    auto pToIndex = IndexedTable::OpenProduction(*pToTable);
    Check(pFromIndex != nullptr && pToIndex != nullptr, "open indexes");
    const std::vector<std::uint32_t> fromSeeks = SeekIds(kGrowthFrom), toSeeks = SeekIds(kGrowthTo);
    OurReader from(*pFromTable, *pFromIndex, kGrowthFrom, fromSeeks);
    OurReader to(*pToTable, *pToIndex, kGrowthTo, toSeeks);
    return AlternatedGrowth(from, to);
}

// SQLite's growth through mmap in one read transaction a run, both databases open at once:
// seek-row on the integer-key databases (its line that counts), walk-memo on the blob-id ones.
Growth SqliteGrowth(const std::filesystem::path& in_From, const std::filesystem::path& in_To) {
    const std::vector<std::uint32_t> fromSeeks = SeekIds(kGrowthFrom), toSeeks = SeekIds(kGrowthTo);
    SqliteReader from(in_From, SqliteMode::kMapped, kGrowthFrom, fromSeeks);
    SqliteReader to(in_To, SqliteMode::kMapped, kGrowthTo, toSeeks);
    SqliteReader intFrom(in_From, SqliteMode::kMapped, kGrowthFrom, fromSeeks,
                         SqliteKey::kIntegerPrimary);
    SqliteReader intTo(in_To, SqliteMode::kMapped, kGrowthTo, toSeeks, SqliteKey::kIntegerPrimary);
    Growth growth;
    for (std::size_t g = 0; g < kGrowthCount; ++g) {
        const Measure measure = kGrowthMeasures[g];
        growth.m_Ratio[g] = measure == kSeekRow ? AlternatedGrowth(measure, intFrom, intTo)
                                                : AlternatedGrowth(measure, from, to);
    }
    return growth;
}

// The seek-row line that counts: our table and SQLite's integer-key database open in one
// process, their passes alternated (AlternatedPasses), SQLite through mmap in one read
// transaction a run. Each side's own child runs its phases minutes apart from the other's,
// while a shared machine's pace changes within a minute: alternated, a slow spell falls on
// both sides alike, and the ratio tells of the work each side does.
struct SidePair {
    double m_Ours = 0;
    double m_Reference = 0;
};
SidePair AlternatedSeekRow(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
                           const std::vector<std::uint32_t>& in_Seeks) {
    using namespace plat::xbase;
    Context context;
    auto pTable = DataFile::Open(context, OurBase(in_Folder));
    Check(pTable != nullptr, "open table");
    auto pIndex = IndexedTable::OpenProduction(*pTable);
    Check(pIndex != nullptr, "open index");
    OurReader ours(*pTable, *pIndex, in_lRows, in_Seeks);
    SqliteReader reference(in_Folder, SqliteMode::kMapped, in_lRows, in_Seeks,
                           SqliteKey::kIntegerPrimary);
    const auto [lOurs, lReference] = AlternatedPasses(kSeekRow, ours, reference);
    return {lOurs, lReference};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::uint32_t> sizes;
    bool bOursOnly = argc > 1 && std::string(argv[1]) == "--ours";
    for (int i = bOursOnly ? 2 : 1; i < argc; ++i) {
        sizes.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
        if (sizes.back() == 0) {
            std::fprintf(stderr, "usage: xbase_bench [--ours] [rows...]\n");
            return 2;
        }
    }
    if (sizes.empty()) {
        sizes = {10000, 100000, 1000000};
    }
    // The folders of the sizes the growth compares stay until it is measured.
    const bool bGrowth =
        std::ranges::count(sizes, kGrowthFrom) > 0 && std::ranges::count(sizes, kGrowthTo) > 0;
    std::map<std::uint32_t, std::filesystem::path> kept;
    auto keepOrRemove = [&](std::uint32_t in_lRows, const std::filesystem::path& in_Folder) {
        if (bGrowth && (in_lRows == kGrowthFrom || in_lRows == kGrowthTo) &&
            kept.emplace(in_lRows, in_Folder).second) {
            return;
        }
        std::filesystem::remove_all(in_Folder);
    };
    for (std::uint32_t lRows : sizes) {
        std::filesystem::path folder = ScratchFolder();
        std::vector<std::uint32_t> seeks = SeekIds(lRows);
        if (bOursOnly) {
            Times ours = RunOurs(folder, lRows, seeks);
            keepOrRemove(lRows, folder);
            std::printf("ours@%u append %.6f", lRows, ours.m_Append);
            for (int m = 0; m < kMeasures; ++m) {
                std::printf(" %s %.6f", kMeasureNames[m], ours.m_Reads[m]);
            }
            std::printf(" own-memory %.1f MiB\n", g_OwnPeakMiB);
            continue;
        }
        double peakMiB = 0;
        double ownMiB = 0;
        const Times ours = RunInChild<Times>([&] { return RunOurs(folder, lRows, seeks); },
                                             "our side", peakMiB, ownMiB);
        double sqlitePeakMiB = 0;
        double sqliteOwnMiB = 0;
        const SqliteFigures sqlite = RunInChild<SqliteFigures>(
            [&] {
                SqliteFigures figures;
                figures.m_Journal = SqliteAppend(folder / kJournalDatabase, "DELETE", lRows);
                figures.m_Wal = SqliteAppend(folder / "wal.sqlite", "WAL", lRows);
                SqliteIntegerKeyTable(folder / kIntegerKeyDatabase, lRows);
                SqliteReads(folder, SqliteMode::kTransaction, lRows, seeks,
                            figures.m_InTransaction);
                SqliteReads(folder, SqliteMode::kAutocommit, lRows, seeks, figures.m_Autocommit);
                return figures;
            },
            "sqlite side", sqlitePeakMiB, sqliteOwnMiB);
        double mappedPeakMiB = 0;
        double mappedOwnMiB = 0;
        const MappedFigures mapped = RunInChild<MappedFigures>(
            [&] {
                MappedFigures figures;
                SqliteReads(folder, SqliteMode::kMapped, lRows, seeks, figures.m_Reads);
                return figures;
            },
            "sqlite mapped reads", mappedPeakMiB, mappedOwnMiB);
        double alternatedPeakMiB = 0;
        double alternatedOwnMiB = 0;
        const SidePair seekRow =
            RunInChild<SidePair>([&] { return AlternatedSeekRow(folder, lRows, seeks); },
                                 "alternated seek-row", alternatedPeakMiB, alternatedOwnMiB);
        keepOrRemove(lRows, folder);
        auto line = [lRows](const char* in_pMeasure, double in_Ours, const char* in_pReference,
                            double in_Reference) {
            std::printf("%s@%u ours %.6f %s %.6f ratio %.2f\n", in_pMeasure, lRows, in_Ours,
                        in_pReference, in_Reference, in_Ours / in_Reference);
        };
        line("append", ours.m_Append, "sqlite-wal", sqlite.m_Wal);
        line("append", ours.m_Append, "sqlite-journal", sqlite.m_Journal);
        for (int m = 0; m < kMeasures; ++m) {
            if (m == kSeekRow) {
                // The line that counts for seek-row: SQLite at its best for a seek by id,
                // both sides timed alternately in one process.
                line(kMeasureNames[m], seekRow.m_Ours, "sqlite-intkey-txn-mmap",
                     seekRow.m_Reference);
            }
            line(kMeasureNames[m], ours.m_Reads[m], "sqlite-txn-mmap", mapped.m_Reads[m]);
            line(kMeasureNames[m], ours.m_Reads[m], "sqlite-txn", sqlite.m_InTransaction[m]);
            line(kMeasureNames[m], ours.m_Reads[m], "sqlite-autocommit", sqlite.m_Autocommit[m]);
        }
        std::printf("memory@%u ours peak %.1f MiB sqlite-txn-mmap peak %.1f MiB\n", lRows, peakMiB,
                    mappedPeakMiB);
        std::printf("own-memory@%u ours %.1f MiB sqlite-txn-mmap %.1f MiB ratio %.2f\n", lRows,
                    ownMiB, mappedOwnMiB, ownMiB / mappedOwnMiB);
        std::fflush(stdout);
    }
    if (bGrowth) {
        const std::filesystem::path& from = kept.at(kGrowthFrom);
        const std::filesystem::path& to = kept.at(kGrowthTo);
        double peakMiB = 0;
        double ownMiB = 0;
        const Growth ours =
            RunInChild<Growth>([&] { return OurGrowth(from, to); }, "our growth", peakMiB, ownMiB);
        Growth mapped;
        if (!bOursOnly) {
            mapped = RunInChild<Growth>([&] { return SqliteGrowth(from, to); },
                                        "sqlite mapped growth", peakMiB, ownMiB);
        }
        for (std::size_t g = 0; g < kGrowthCount; ++g) {
            const char* pName = kMeasureNames[kGrowthMeasures[g]];
            if (bOursOnly) {
                std::printf("%s-growth ours %.2f\n", pName, ours.m_Ratio[g]);
            } else {
                std::printf(
                    "%s-growth ours %.2f %s %.2f ratio %.2f\n", pName, ours.m_Ratio[g],
                    kGrowthMeasures[g] == kSeekRow ? "sqlite-intkey-txn-mmap" : "sqlite-txn-mmap",
                    mapped.m_Ratio[g], ours.m_Ratio[g] / mapped.m_Ratio[g]);
            }
        }
        for (const auto& [lRows, folder] : kept) {
            std::filesystem::remove_all(folder);
        }
    }
    return 0;
}
