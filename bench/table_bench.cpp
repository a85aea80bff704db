// Benchmark of the table layer against the xBase engine it stands on: the same appends (a
// 4-byte big-endian id, a 40-character name and a memo under two tags, the id and
// UPPER(NAME), each append flushed), random seeks by id (five per row) and a full walk in name
// order, once through KrdTableCodebase and once through the engine directly, in one run. Both
// sides store the memo in its compressed form through the same compressor, so the difference
// is what the table layer adds: its named semaphore, tag selection, value encoding and checks.
// Seek and walk times are those of one pass (all the seeks; one walk).
// Usage: table_bench [rows].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "foundation/KruText.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "platform/xbase/DataFile.h"
#include "platform/xbase/IndexedTable.h"
#include "storage/KrdMemoValue.h"
#include "storage/KrdTableCodebase.h"
#include "storage/KrdThreadTableState.h"
#include "storage/compress/KrdCompress.h"

namespace {

using bench::BigEndian;
using bench::Bytes;
using bench::Clock;
using bench::NameOf;
using bench::Seconds;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("table_bench", in_bOk, in_pWhat);
}

struct Times {
    double m_Append = 0, m_Seek = 0, m_Walk = 0;
};

const std::string kMemo(200, 'm');

// The seconds one pass takes: passes are repeated for at least a fifth of a second, so that
// a fast pass is still timed over a span the machine's other work averages out in.
template <typename Pass>
double TimePerPass(Pass in_Pass) {
    auto start = Clock::now();
    int lPasses = 0;
    do {
        in_Pass();
        ++lPasses;
    } while (Seconds(start) < 0.2);
    return Seconds(start) / lPasses;
}

Times RunTable(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
               const std::vector<std::uint32_t>& in_Seeks) {
    auto base = plat::fs::ToWindowsPath((in_Folder / "table").string());
    Check(static_cast<bool>(base), "map the folder");
    KrdTableCodebase table;
    table.AddField("ID", 'C', 4, 0);
    table.AddField("NAME", 'C', 40, 0);
    table.AddField("NOTES", 'M', 10, 0);
    table.AddTag("ID", "ID", nullptr, false, false, false);
    table.AddTag("NAME", "NAME", nullptr, false, false, true);
    // Shareable, as the library's tables are opened: others may read and write the table.
    Check(table.Open(WidenText(*base), 1, 0, 0, 1) == 0, "create table");
    const wstring memo = WidenText(kMemo);
    Times times;
    auto start = Clock::now();
    for (std::uint32_t i = 1; i <= in_lRows; ++i) {
        Check(table.AppendStart() == 0 && table.Blank() == 0, "append start");
        table.AssignUInt32("ID", i);
        table.AssignString("NAME", WidenText(NameOf(i)));
        table.AssignString("NOTES", memo);
        Check(table.Append() == 0, "append");
    }
    times.m_Append = Seconds(start);
    times.m_Seek = TimePerPass([&] {
        for (std::uint32_t id : in_Seeks) {
            Check(table.SeekUInt32(id, "ID", true) == 0, "seek");
        }
    });
    times.m_Walk = TimePerPass([&] {
        std::uint32_t lWalked = 0;
        for (std::int16_t s = table.Top("NAME"); s == 0; s = table.Skip("NAME", 1)) {
            ++lWalked;
        }
        Check(lWalked == in_lRows, "walk");
    });
    return times;
}

Times RunEngine(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
                const std::vector<std::uint32_t>& in_Seeks) {
    using namespace plat::xbase;
    Context context;
    context.GetSettings().m_Access = AccessMode::kShared;  // as the table layer opens it
    const FieldDefinition fields[] = {
        {"ID", 'C', 4, 0}, {"NAME", 'C', 40, 0}, {"NOTES", 'M', 10, 0}};
    auto pTable = DataFile::Create(context, (in_Folder / "engine").string(), fields);
    Check(pTable != nullptr, "create engine table");
    auto pIndex = IndexedTable::Create(
        *pTable, {{"ID", "ID", "", false, false}, {"NAME", "UPPER(NAME)", "", false, false}},
        CdxCollation::kMachine);
    Check(pIndex != nullptr, "create index");
    KrdCompress* pCompress = GetGlobalCompress();
    Times times;
    auto start = Clock::now();
    std::vector<std::uint8_t> stored;
    for (std::uint32_t i = 1; i <= in_lRows; ++i) {
        Check(pTable->AppendStart() == EngineResult::kOk && pTable->Blank() == EngineResult::kOk,
              "engine append start");
        pTable->AssignBytes(*pTable->Field("ID"), Bytes(BigEndian(i)));
        pTable->AssignText(*pTable->Field("NAME"), NameOf(i));
        KrdMemoValue::Store(*pCompress, Bytes(kMemo), stored);
        pTable->AssignMemo(*pTable->Field("NOTES"), stored);
        Check(pTable->Append() == EngineResult::kOk && pTable->Flush() == EngineResult::kOk,
              "engine append");
    }
    times.m_Append = Seconds(start);
    pIndex->Select("ID");
    times.m_Seek = TimePerPass([&] {
        for (std::uint32_t id : in_Seeks) {
            Check(pIndex->Seek(BigEndian(id), true) == IndexSeek::kExact, "engine seek");
        }
    });
    pIndex->Select("NAME");
    times.m_Walk = TimePerPass([&] {
        std::uint32_t lWalked = 0;
        for (EngineResult r = pTable->Top(); r == EngineResult::kOk; r = pTable->Skip(1)) {
            ++lWalked;
        }
        Check(lWalked == in_lRows, "engine walk");
    });
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t lRows =
        argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 20000;
    if (lRows == 0) {
        std::fprintf(stderr, "usage: table_bench [rows]\n");
        return 2;
    }
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("table_bench_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder / "prefix");
    // The machine's state (drive map, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    // As the installer runs: tables of this thread are not kept open after they close.
    ResetThreadTableState(1);
    std::mt19937 random(1);
    std::vector<std::uint32_t> seeks(std::size_t{lRows} * 5);
    for (std::uint32_t& id : seeks) {
        id = 1 + static_cast<std::uint32_t>(random() % lRows);
    }
    // The machine is shared: each side runs five times, in turns, and its best time of
    // each phase counts.
    constexpr int kRounds = 5;
    Times ours{1e9, 1e9, 1e9};
    Times engine{1e9, 1e9, 1e9};
    auto best = [](Times& io_Best, const Times& in_Run) {
        io_Best.m_Append = std::min(io_Best.m_Append, in_Run.m_Append);
        io_Best.m_Seek = std::min(io_Best.m_Seek, in_Run.m_Seek);
        io_Best.m_Walk = std::min(io_Best.m_Walk, in_Run.m_Walk);
    };
    {
        // The table made the process-wide compressor; the engine's runs use the same one.
        KrdTableCodebase keeper;
        for (int lRound = 0; lRound < kRounds; ++lRound) {
            std::filesystem::path round = folder / std::to_string(lRound);
            std::filesystem::create_directories(round);
            if (lRound % 2 == 0) {
                best(ours, RunTable(round, lRows, seeks));
                best(engine, RunEngine(round, lRows, seeks));
            } else {
                best(engine, RunEngine(round, lRows, seeks));
                best(ours, RunTable(round, lRows, seeks));
            }
            std::filesystem::remove_all(round);
        }
    }
    std::filesystem::remove_all(folder);
    auto line = [](const char* in_Name, double in_Ours, double in_Engine) {
        std::printf("table %s ours %.6f engine %.6f ratio %.2f\n", in_Name, in_Ours, in_Engine,
                    in_Ours / in_Engine);
    };
    line("append", ours.m_Append, engine.m_Append);
    line("seek", ours.m_Seek, engine.m_Seek);
    line("walk", ours.m_Walk, engine.m_Walk);
    return 0;
}
