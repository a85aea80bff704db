// Benchmark of the xBase engine against SQLite: appends of a record with a 4-byte
// big-endian id, a 40-character name and a memo under two tags (the id; UPPER(NAME)), each
// append flushed; random seeks by id; a full walk in name order. The same work on SQLite
// in-process with the same indexes and synchronous=OFF. Usage: xbase_bench [rows].
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/xbase/DataFile.h"
#include "platform/xbase/IndexedTable.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point in_Start) {
    return std::chrono::duration<double>(Clock::now() - in_Start).count();
}

std::string BigEndian(std::uint32_t in_lValue) {
    return {static_cast<char>(in_lValue >> 24), static_cast<char>(in_lValue >> 16),
            static_cast<char>(in_lValue >> 8), static_cast<char>(in_lValue)};
}

std::string NameOf(std::uint32_t in_lId) {
    std::string name = "Name " + std::to_string((in_lId * 2654435761u) % 1000003u) + " of row";
    name.resize(40, ' ');
    return name;
}

std::span<const std::uint8_t> Bytes(const std::string& in_Text) {
    return {reinterpret_cast<const std::uint8_t*>(in_Text.data()), in_Text.size()};
}

void Check(bool in_bOk, const char* in_What) {
    if (!in_bOk) {
        std::fprintf(stderr, "xbase_bench: %s failed\n", in_What);
        std::exit(1);
    }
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
        Check(pTable->Append() == EngineResult::kOk && pTable->Flush() == EngineResult::kOk, "append");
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

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t lRows =
        argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    if (lRows == 0) {
        std::fprintf(stderr, "usage: xbase_bench [rows]\n");
        return 2;
    }
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("xbase_bench_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder);
    std::mt19937 random(1);
    std::vector<std::uint32_t> seeks(lRows);
    for (std::uint32_t& id : seeks) {
        id = 1 + static_cast<std::uint32_t>(random() % lRows);
    }
    Times ours = RunOurs(folder, lRows, seeks);
    Times sqlite = RunSqlite(folder, lRows, seeks);
    std::filesystem::remove_all(folder);
    auto line = [](const char* in_Name, double in_Ours, double in_Sqlite) {
        std::printf("phase %s ours %.3f sqlite %.3f ratio %.2f\n", in_Name, in_Ours, in_Sqlite,
                    in_Ours / in_Sqlite);
    };
    line("append", ours.m_Append, sqlite.m_Append);
    line("seek", ours.m_Seek, sqlite.m_Seek);
    line("walk", ours.m_Walk, sqlite.m_Walk);
    return 0;
}
