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
//              included; SQLite: SELECT id, name, notes ... WHERE id = ?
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
// to the microsecond), the line that counts first, then both sides' peak resident memory. When
// both 100,000 and 1,000,000 rows are measured, `<measure>-growth ours <x> sqlite-txn-mmap <y>
// ratio <x/y>` follows for seek-row and walk-memo: each side's time per operation at 1,000,000
// rows over its time per operation at 100,000 rows (1.00: a row costs the same in the larger
// table), and ours over SQLite's.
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
#include <functional>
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

// The time of one run of a phase of in_lOps operations: one untimed run, then kTimedPasses
// passes of runs of at least kOpsPerPass operations in all; the shortest pass, per run.
constexpr int kTimedPasses = 3;
constexpr std::uint32_t kOpsPerPass = 100000;
double Best(std::uint32_t in_lOps, const std::function<void()>& in_Run) {
    const std::uint32_t lRuns = std::max<std::uint32_t>(1, (kOpsPerPass + in_lOps - 1) / in_lOps);
    in_Run();
    double lBest = 1e30;
    for (int i = 0; i < kTimedPasses; ++i) {
        auto start = Clock::now();
        for (std::uint32_t r = 0; r < lRuns; ++r) {
            in_Run();
        }
        lBest = std::min(lBest, Seconds(start) / lRuns);
    }
    return lBest;
}

// Bytes read, summed so that no read can be left out by the compiler.
volatile std::size_t g_lSink = 0;

Times RunOurs(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
              const std::vector<std::uint32_t>& in_Seeks) {
    using namespace plat::xbase;
    Context context;
    const FieldDefinition fields[] = {
        {"ID", 'C', 4, 0}, {"NAME", 'C', 40, 0}, {"NOTES", 'M', 10, 0}};
    auto pTable = DataFile::Create(context, in_Folder / "bench", fields);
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

    std::vector<std::uint8_t> value;
    // Every field of the current record: what a program showing the row reads.
    auto readRow = [&] {
        std::size_t lBytes = pTable->FieldBytes(id).size() + pTable->FieldBytes(name).size();
        Check(pTable->ReadMemo(notes, value) == EngineResult::kOk, "read memo");
        g_lSink = g_lSink + lBytes + value.size();
    };
    // The key alone: where the id leads, as an index search answers it.
    std::optional<std::size_t> idTag = pIndex->Index().FindTag("ID");
    Check(idTag.has_value(), "id tag");
    CdxCursor idCursor(pIndex->Index(), *idTag);
    auto seekKey = [&] {
        for (std::uint32_t lId : in_Seeks) {
            plat::Result<CdxSeekResult> found = idCursor.Seek(BigEndian(lId), true);
            Check(found && *found == CdxSeekResult::kExact, "seek");
            g_lSink = g_lSink + idCursor.Record();
        }
    };
    // The table stood on the record found, every field read.
    auto seekRow = [&] {
        pIndex->Select("ID");
        for (std::uint32_t lId : in_Seeks) {
            Check(pIndex->Seek(BigEndian(lId), true) == IndexSeek::kExact, "seek");
            readRow();
        }
    };
    auto walk = [&](bool in_bRow) {
        pIndex->Select("NAME");
        std::uint32_t lWalked = 0;
        for (EngineResult r = pTable->Top(); r == EngineResult::kOk; r = pTable->Skip(1)) {
            ++lWalked;
            if (in_bRow) {
                readRow();
            }
        }
        Check(lWalked == in_lRows, "walk");
    };
    const auto lOps = static_cast<std::uint32_t>(in_Seeks.size());
    times.m_Reads[kSeekKey] = Best(lOps, seekKey);
    times.m_Reads[kSeekRow] = Best(lOps, seekRow);
    times.m_Reads[kWalkKey] = Best(in_lRows, [&] { walk(false); });
    times.m_Reads[kWalkMemo] = Best(in_lRows, [&] { walk(true); });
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
    std::string memo(200, 'm');
    auto start = Clock::now();
    for (std::uint32_t i = 1; i <= in_lRows; ++i) {
        std::string id = BigEndian(i), name = NameOf(i);
        sqlite3_bind_blob(pInsert, 1, id.data(), 4, SQLITE_TRANSIENT);
        sqlite3_bind_text(pInsert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(pInsert, 3, memo.data(), static_cast<int>(memo.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(pInsert) == SQLITE_DONE, "sqlite insert");  // autocommit: one per row
        sqlite3_reset(pInsert);
    }
    double lTime = Seconds(start);
    sqlite3_finalize(pInsert);
    sqlite3_close(pDb);
    return lTime;
}

// How SQLite runs the read phases.
enum class SqliteMode { kTransaction, kAutocommit, kMapped };

// The read measures on the database the rows were appended to, through a connection of its
// own: in one read transaction per phase, or a transaction per statement.
void SqliteReads(const std::filesystem::path& in_Path, SqliteMode in_Mode, std::uint32_t in_lRows,
                 const std::vector<std::uint32_t>& in_Seeks, double (&io_Times)[kMeasures]) {
    sqlite3* pDb = OpenSqlite(in_Path);
    if (in_Mode == SqliteMode::kMapped) {
        Exec(pDb, "PRAGMA mmap_size=4294967296;");
    }
    bool bTransaction = in_Mode != SqliteMode::kAutocommit;
    sqlite3_stmt* pSeekKey = Prepare(pDb, "SELECT rowid FROM t WHERE id = ?");
    sqlite3_stmt* pSeekRow = Prepare(pDb, "SELECT id, name, notes FROM t WHERE id = ?");
    sqlite3_stmt* pWalkKey = Prepare(pDb, "SELECT rowid FROM t ORDER BY upper(name)");
    sqlite3_stmt* pWalkRow = Prepare(pDb, "SELECT id, name, notes FROM t ORDER BY upper(name)");
    auto readRow = [](sqlite3_stmt* in_pStatement) {
        std::size_t lBytes = 0;
        for (int c = 0; c < 3; ++c) {
            const void* pBytes = sqlite3_column_blob(in_pStatement, c);
            lBytes += static_cast<std::size_t>(sqlite3_column_bytes(in_pStatement, c));
            Check(pBytes != nullptr, "sqlite column");
        }
        g_lSink = g_lSink + lBytes;
    };
    auto phase = [&](std::uint32_t in_lOps, const std::function<void()>& in_Pass) {
        return Best(in_lOps, [&] {
            if (bTransaction) {
                Exec(pDb, "BEGIN");
            }
            in_Pass();
            if (bTransaction) {
                Exec(pDb, "COMMIT");
            }
        });
    };
    auto seek = [&](sqlite3_stmt* in_pStatement, bool in_bRow) {
        for (std::uint32_t lId : in_Seeks) {
            std::string id = BigEndian(lId);
            sqlite3_bind_blob(in_pStatement, 1, id.data(), 4, SQLITE_TRANSIENT);
            Check(sqlite3_step(in_pStatement) == SQLITE_ROW, "sqlite seek");
            if (in_bRow) {
                readRow(in_pStatement);
            } else {
                g_lSink =
                    g_lSink + static_cast<std::size_t>(sqlite3_column_int64(in_pStatement, 0));
            }
            sqlite3_reset(in_pStatement);
        }
    };
    auto walk = [&](sqlite3_stmt* in_pStatement, bool in_bRow) {
        std::uint32_t lWalked = 0;
        while (sqlite3_step(in_pStatement) == SQLITE_ROW) {
            ++lWalked;
            if (in_bRow) {
                readRow(in_pStatement);
            } else {
                g_lSink =
                    g_lSink + static_cast<std::size_t>(sqlite3_column_int64(in_pStatement, 0));
            }
        }
        sqlite3_reset(in_pStatement);
        Check(lWalked == in_lRows, "sqlite walk");
    };
    const auto lOps = static_cast<std::uint32_t>(in_Seeks.size());
    io_Times[kSeekKey] = phase(lOps, [&] { seek(pSeekKey, false); });
    io_Times[kSeekRow] = phase(lOps, [&] { seek(pSeekRow, true); });
    io_Times[kWalkKey] = phase(in_lRows, [&] { walk(pWalkKey, false); });
    io_Times[kWalkMemo] = phase(in_lRows, [&] { walk(pWalkRow, true); });
    for (sqlite3_stmt* pStatement : {pSeekKey, pSeekRow, pWalkKey, pWalkRow}) {
        sqlite3_finalize(pStatement);
    }
    sqlite3_close(pDb);
}

// Runs in_Run in a child process; its figures come back through a pipe, its peak resident
// memory from wait4.
template <typename Figures>
Figures RunInChild(const std::function<Figures()>& in_Run, const char* in_pWhat,
                   double& io_PeakMiB) {
    int pipeEnds[2];
    Check(::pipe(pipeEnds) == 0, "pipe");
    pid_t child = ::fork();
    Check(child >= 0, "fork");
    if (child == 0) {
        ::close(pipeEnds[0]);
        Figures figures = in_Run();
        bool bSent = ::write(pipeEnds[1], &figures, sizeof figures) == sizeof figures;
        ::_exit(bSent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    Figures figures;
    bool bRead = ::read(pipeEnds[0], &figures, sizeof figures) == sizeof figures;
    ::close(pipeEnds[0]);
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

// The sizes the growth lines compare, and the measures they cover.
constexpr std::uint32_t kGrowthFrom = 100000;
constexpr std::uint32_t kGrowthTo = 1000000;
constexpr Measure kGrowthMeasures[] = {kSeekRow, kWalkMemo};

// Either side's time per operation of each read measure at one size.
struct PerOperation {
    double m_Ours[kMeasures] = {};
    double m_Mapped[kMeasures] = {};
};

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
    std::map<std::uint32_t, PerOperation> perOperations;
    for (std::uint32_t lRows : sizes) {
        std::filesystem::path folder = ScratchFolder();
        std::vector<std::uint32_t> seeks = SeekIds(lRows);
        if (bOursOnly) {
            Times ours = RunOurs(folder, lRows, seeks);
            std::filesystem::remove_all(folder);
            std::printf("ours@%u append %.6f", lRows, ours.m_Append);
            for (int m = 0; m < kMeasures; ++m) {
                std::printf(" %s %.6f", kMeasureNames[m], ours.m_Reads[m]);
            }
            std::printf("\n");
            continue;
        }
        double peakMiB = 0;
        const Times ours =
            RunInChild<Times>([&] { return RunOurs(folder, lRows, seeks); }, "our side", peakMiB);
        double sqlitePeakMiB = 0;
        const SqliteFigures sqlite = RunInChild<SqliteFigures>(
            [&] {
                SqliteFigures figures;
                figures.m_Journal = SqliteAppend(folder / "journal.sqlite", "DELETE", lRows);
                figures.m_Wal = SqliteAppend(folder / "wal.sqlite", "WAL", lRows);
                SqliteReads(folder / "journal.sqlite", SqliteMode::kTransaction, lRows, seeks,
                            figures.m_InTransaction);
                SqliteReads(folder / "journal.sqlite", SqliteMode::kAutocommit, lRows, seeks,
                            figures.m_Autocommit);
                return figures;
            },
            "sqlite side", sqlitePeakMiB);
        double mappedPeakMiB = 0;
        const MappedFigures mapped = RunInChild<MappedFigures>(
            [&] {
                MappedFigures figures;
                SqliteReads(folder / "journal.sqlite", SqliteMode::kMapped, lRows, seeks,
                            figures.m_Reads);
                return figures;
            },
            "sqlite mapped reads", mappedPeakMiB);
        std::filesystem::remove_all(folder);
        auto line = [lRows](const char* in_pMeasure, double in_Ours, const char* in_pReference,
                            double in_Reference) {
            std::printf("%s@%u ours %.6f %s %.6f ratio %.2f\n", in_pMeasure, lRows, in_Ours,
                        in_pReference, in_Reference, in_Ours / in_Reference);
        };
        line("append", ours.m_Append, "sqlite-wal", sqlite.m_Wal);
        line("append", ours.m_Append, "sqlite-journal", sqlite.m_Journal);
        for (int m = 0; m < kMeasures; ++m) {
            line(kMeasureNames[m], ours.m_Reads[m], "sqlite-txn-mmap", mapped.m_Reads[m]);
            line(kMeasureNames[m], ours.m_Reads[m], "sqlite-txn", sqlite.m_InTransaction[m]);
            line(kMeasureNames[m], ours.m_Reads[m], "sqlite-autocommit", sqlite.m_Autocommit[m]);
        }
        std::printf("memory@%u ours peak %.1f MiB sqlite-txn-mmap peak %.1f MiB\n", lRows, peakMiB,
                    mappedPeakMiB);
        PerOperation& perOperation = perOperations[lRows];
        for (int m = 0; m < kMeasures; ++m) {
            perOperation.m_Ours[m] = ours.m_Reads[m] / lRows;
            perOperation.m_Mapped[m] = mapped.m_Reads[m] / lRows;
        }
        auto from = perOperations.find(kGrowthFrom), to = perOperations.find(kGrowthTo);
        if ((lRows == kGrowthFrom || lRows == kGrowthTo) && from != perOperations.end() &&
            to != perOperations.end()) {
            for (Measure m : kGrowthMeasures) {
                double lOurs = to->second.m_Ours[m] / from->second.m_Ours[m];
                double lMapped = to->second.m_Mapped[m] / from->second.m_Mapped[m];
                std::printf("%s-growth ours %.2f sqlite-txn-mmap %.2f ratio %.2f\n",
                            kMeasureNames[m], lOurs, lMapped, lOurs / lMapped);
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
