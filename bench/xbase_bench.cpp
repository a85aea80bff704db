// Benchmark of the xBase engine against SQLite: appends of a record with a 4-byte
// big-endian id, a 40-character name and a memo under two tags (the id; UPPER(NAME)), each
// append flushed; random seeks by id; a full walk in name order. The same work on SQLite
// in-process with the same indexes and synchronous=OFF.
//
// Usage: xbase_bench [rows...] (default 10000 100000 1000000). Our side runs in a child
// process of its own, so its peak memory (getrusage of that child) counts our engine alone;
// `xbase_bench --ours rows` runs only our side in this process (for profiling).
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

struct Times {
    double m_Append = 0, m_Seek = 0, m_Walk = 0;
};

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
    Times times;
    std::string memo(200, 'm');
    auto start = Clock::now();
    for (std::uint32_t i = 1; i <= in_lRows; ++i) {
        Check(pTable->AppendStart() == EngineResult::kOk && pTable->Blank() == EngineResult::kOk,
              "append start");
        pTable->AssignBytes(*pTable->Field("ID"), Bytes(BigEndian(i)));
        pTable->AssignText(*pTable->Field("NAME"), NameOf(i));
        pTable->AssignMemo(*pTable->Field("NOTES"), Bytes(memo));
        Check(pTable->Append() == EngineResult::kOk && pTable->Flush() == EngineResult::kOk,
              "append");
    }
    times.m_Append = Seconds(start);
    pIndex->Select("ID");
    start = Clock::now();
    for (std::uint32_t id : in_Seeks) {
        Check(pIndex->Seek(BigEndian(id), true) == IndexSeek::kExact, "seek");
    }
    times.m_Seek = Seconds(start);
    pIndex->Select("NAME");
    start = Clock::now();
    std::uint32_t lWalked = 0;
    for (EngineResult r = pTable->Top(); r == EngineResult::kOk; r = pTable->Skip(1)) {
        ++lWalked;
    }
    times.m_Walk = Seconds(start);
    Check(lWalked == in_lRows, "walk");
    return times;
}

Times RunSqlite(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
                const std::vector<std::uint32_t>& in_Seeks) {
    sqlite3* pDb = nullptr;
    Check(sqlite3_open((in_Folder / "bench.sqlite").c_str(), &pDb) == SQLITE_OK, "sqlite open");
    sqlite3_exec(pDb,
                 "PRAGMA synchronous=OFF;"
                 "CREATE TABLE t(id BLOB, name TEXT, notes BLOB);"
                 "CREATE INDEX t_id ON t(id); CREATE INDEX t_name ON t(upper(name));",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* pInsert = nullptr;
    sqlite3_prepare_v2(pDb, "INSERT INTO t VALUES(?,?,?)", -1, &pInsert, nullptr);
    Times times;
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
    times.m_Append = Seconds(start);
    sqlite3_stmt* pSeek = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT rowid FROM t WHERE id = ? LIMIT 1", -1, &pSeek, nullptr);
    start = Clock::now();
    for (std::uint32_t idValue : in_Seeks) {
        std::string id = BigEndian(idValue);
        sqlite3_bind_blob(pSeek, 1, id.data(), 4, SQLITE_TRANSIENT);
        Check(sqlite3_step(pSeek) == SQLITE_ROW, "sqlite seek");
        sqlite3_reset(pSeek);
    }
    times.m_Seek = Seconds(start);
    sqlite3_stmt* pWalk = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT id, name, notes FROM t ORDER BY upper(name)", -1, &pWalk,
                       nullptr);
    start = Clock::now();
    std::uint32_t lWalked = 0;
    while (sqlite3_step(pWalk) == SQLITE_ROW) {
        ++lWalked;
    }
    times.m_Walk = Seconds(start);
    Check(lWalked == in_lRows, "sqlite walk");
    sqlite3_finalize(pInsert);
    sqlite3_finalize(pSeek);
    sqlite3_finalize(pWalk);
    sqlite3_close(pDb);
    return times;
}

// Runs our side in a child process; its times come back through a pipe, its peak resident
// memory from wait4.
Times RunOursAlone(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
                   const std::vector<std::uint32_t>& in_Seeks, double& io_PeakMiB) {
    int pipeEnds[2];
    Check(::pipe(pipeEnds) == 0, "pipe");
    pid_t child = ::fork();
    Check(child >= 0, "fork");
    if (child == 0) {
        ::close(pipeEnds[0]);
        Times times = RunOurs(in_Folder, in_lRows, in_Seeks);
        bool bSent = ::write(pipeEnds[1], &times, sizeof times) == sizeof times;
        ::_exit(bSent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    Times times;
    bool bRead = ::read(pipeEnds[0], &times, sizeof times) == sizeof times;
    ::close(pipeEnds[0]);
    int status = 0;
    struct rusage usage {};
    Check(::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
              WEXITSTATUS(status) == 0 && bRead,
          "our side");
    io_PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return times;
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
    for (std::uint32_t lRows : sizes) {
        std::filesystem::path folder = ScratchFolder();
        std::vector<std::uint32_t> seeks = SeekIds(lRows);
        if (bOursOnly) {
            Times ours = RunOurs(folder, lRows, seeks);
            std::filesystem::remove_all(folder);
            std::printf("ours@%u append %.3f seek %.3f walk %.3f\n", lRows, ours.m_Append,
                        ours.m_Seek, ours.m_Walk);
            continue;
        }
        double peakMiB = 0;
        Times ours = RunOursAlone(folder, lRows, seeks, peakMiB);
        Times sqlite = RunSqlite(folder, lRows, seeks);
        std::filesystem::remove_all(folder);
        auto line = [lRows](const char* in_Name, double in_Ours, double in_Sqlite) {
            std::printf("phase %s@%u ours %.3f sqlite %.3f ratio %.2f\n", in_Name, lRows, in_Ours,
                        in_Sqlite, in_Ours / in_Sqlite);
        };
        line("append", ours.m_Append, sqlite.m_Append);
        line("seek", ours.m_Seek, sqlite.m_Seek);
        line("walk", ours.m_Walk, sqlite.m_Walk);
        std::printf("memory ours@%u peak %.1f MiB\n", lRows, peakMiB);
        std::fflush(stdout);
    }
    return 0;
}
