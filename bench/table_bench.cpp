// Benchmark of the table layer against the xBase engine it stands on: the same appends (a
// 4-byte big-endian id, a 40-character name and a memo under two tags, the id and
// UPPER(NAME), each append flushed) and the read measures of xbase_bench: seek-key (random
// seeks by id, five per row), seek-row (the same seeks, each followed by reading every field,
// the memo included), walk-key (a full walk in name order) and walk-memo (the walk reading
// every field, the memo included), once through KrdTableCodebase and once through the engine
// directly, in one run. Both sides store the memo in its compressed form through the same
// compressor and read it back expanded, and both answer live records only: the table layer
// passes over records marked deleted by itself, so the engine's side asks every record it
// reaches for its mark (IsDeleted after a seek, IsDeletedInWalk in a walk), as a program
// listing a table's records through the engine does. The difference is thus what the table
// layer adds: its named semaphore, tag selection, value encoding and checks. Read times are
// those of one pass (all the seeks; one walk), the two sides' passes taking turns.
// Usage: table_bench [rows].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
    double m_Append = 0, m_SeekKey = 0, m_SeekRow = 0, m_WalkKey = 0, m_WalkMemo = 0;
};

// Bytes read, summed so that no read can be left out by the compiler.
volatile std::size_t g_lSink = 0;

const std::string kMemo(200, 'm');

// Times the passes of two sides in turns, one pass of each after the other, until each side
// has run for at least a fifth of a second; the shortest pass of each side counts. Taking
// turns puts both sides under the same load of the (shared) machine; the shortest pass is the
// one the machine's other work disturbed least.
template <typename OursPass, typename EnginePass>
void TimeInTurns(OursPass in_Ours, EnginePass in_Engine, double& io_lOurs, double& io_lEngine) {
    double lOursTotal = 0, lEngineTotal = 0;
    while (lOursTotal < 0.2 || lEngineTotal < 0.2) {
        auto start = Clock::now();
        in_Ours();
        double lOurs = Seconds(start);
        start = Clock::now();
        in_Engine();
        double lEngine = Seconds(start);
        lOursTotal += lOurs;
        lEngineTotal += lEngine;
        io_lOurs = std::min(io_lOurs, lOurs);
        io_lEngine = std::min(io_lEngine, lEngine);
    }
}

// The table layer's side: a KrdTableCodebase table.
class TableSide {
public:
    TableSide(const std::filesystem::path& in_Folder, std::uint32_t in_lRows) : m_lRows(in_lRows) {
        auto base = plat::fs::ToWindowsPath((in_Folder / "table").string());
        Check(static_cast<bool>(base), "map the folder");
        // A definition the table cannot take makes the create below fail, which is checked.
        static_cast<void>(m_Table.AddField("ID", 'C', 4, 0));
        static_cast<void>(m_Table.AddField("NAME", 'C', 40, 0));
        static_cast<void>(m_Table.AddField("NOTES", 'M', 10, 0));
        static_cast<void>(m_Table.AddTag("ID", "ID", nullptr, false, false, false));
        static_cast<void>(m_Table.AddTag("NAME", "NAME", nullptr, false, false, true));
        // Shareable, as the library's tables are opened: others may read and write the table.
        Check(m_Table.Open(WidenText(*base), 1, 0, 0, 1) == 0, "create table");
    }
    void Append() {
        const wstring memo = WidenText(kMemo);
        for (std::uint32_t i = 1; i <= m_lRows; ++i) {
            Check(m_Table.AppendStart() == 0 && m_Table.Blank() == 0, "append start");
            Check(m_Table.AssignUInt32("ID", i) == 0 &&
                      m_Table.AssignString("NAME", WidenText(NameOf(i))) == 0 &&
                      m_Table.AssignString("NOTES", memo) == 0,
                  "assign the fields");
            Check(m_Table.Append() == 0, "append");
        }
    }
    void Seek(const std::vector<std::uint32_t>& in_Seeks, bool in_bRow) {
        for (std::uint32_t id : in_Seeks) {
            Check(m_Table.SeekUInt32(id, "ID", true) == 0, "seek");
            if (in_bRow) {
                ReadRow();
            }
        }
    }
    void Walk(bool in_bRow) {
        std::uint32_t lWalked = 0;
        for (std::int16_t s = m_Table.Top("NAME"); s == 0; s = m_Table.Skip("NAME", 1)) {
            ++lWalked;
            if (in_bRow) {
                ReadRow();
            }
        }
        Check(lWalked == m_lRows, "walk");
    }

private:
    // Every field of the current record, as a program showing the row reads them.
    void ReadRow() {
        std::uint32_t lId = 0;
        Check(m_Table.GetUInt32("ID", lId) == 0 && m_Table.GetString("NAME", m_Name) == 0 &&
                  m_Table.GetString("NOTES", m_Notes) == 0,
              "read row");
        g_lSink = g_lSink + lId + m_Name.size() + m_Notes.size();
    }

    std::uint32_t m_lRows;
    KrdTableCodebase m_Table;
    wstring m_Name, m_Notes;
};

// The engine's side: the same table through DataFile and IndexedTable directly.
class EngineSide {
public:
    EngineSide(const std::filesystem::path& in_Folder, std::uint32_t in_lRows) : m_lRows(in_lRows) {
        using namespace plat::xbase;
        m_Context.GetSettings().m_Access = AccessMode::kShared;  // as the table layer opens it
        const FieldDefinition fields[] = {
            {"ID", 'C', 4, 0}, {"NAME", 'C', 40, 0}, {"NOTES", 'M', 10, 0}};
        m_pTable = DataFile::Create(m_Context, (in_Folder / "engine").string(), fields);
        Check(m_pTable != nullptr, "create engine table");
        m_pIndex = IndexedTable::Create(
            *m_pTable, {{"ID", "ID", "", false, false}, {"NAME", "UPPER(NAME)", "", false, false}},
            CdxCollation::kMachine);
        Check(m_pIndex != nullptr, "create index");
    }
    void Append() {
        using plat::xbase::EngineResult;
        KrdCompress* pCompress = GetGlobalCompress();
        std::vector<std::uint8_t> stored;
        for (std::uint32_t i = 1; i <= m_lRows; ++i) {
            Check(m_pTable->AppendStart() == EngineResult::kOk &&
                      m_pTable->Blank() == EngineResult::kOk,
                  "engine append start");
            m_pTable->AssignBytes(*m_pTable->Field("ID"), Bytes(BigEndian(i)));
            m_pTable->AssignText(*m_pTable->Field("NAME"), NameOf(i));
            KrdMemoValue::Store(*pCompress, Bytes(kMemo), stored);
            m_pTable->AssignMemo(*m_pTable->Field("NOTES"), stored);
            Check(m_pTable->Append() == EngineResult::kOk && m_pTable->Flush() == EngineResult::kOk,
                  "engine append");
        }
    }
    void Seek(const std::vector<std::uint32_t>& in_Seeks, bool in_bRow) {
        m_pIndex->Select("ID");
        for (std::uint32_t id : in_Seeks) {
            Check(m_pIndex->Seek(BigEndian(id), true) == plat::xbase::IndexSeek::kExact &&
                      !m_pTable->IsDeleted(),
                  "engine seek");
            if (in_bRow) {
                ReadRow();
            }
        }
    }
    void Walk(bool in_bRow) {
        using plat::xbase::EngineResult;
        m_pIndex->Select("NAME");
        std::uint32_t lWalked = 0;
        for (EngineResult r = m_pTable->Top(); r == EngineResult::kOk; r = m_pTable->Skip(1)) {
            if (m_pTable->IsDeletedInWalk(true)) {
                continue;
            }
            ++lWalked;
            if (in_bRow) {
                ReadRow();
            }
        }
        Check(lWalked == m_lRows, "engine walk");
    }

private:
    void ReadRow() {
        std::size_t lBytes = m_pTable->FieldBytes(*m_pTable->Field("ID")).size() +
                             m_pTable->FieldBytes(*m_pTable->Field("NAME")).size();
        Check(m_pTable->ReadMemo(*m_pTable->Field("NOTES"), m_Stored) ==
                      plat::xbase::EngineResult::kOk &&
                  KrdMemoValue::Load(*GetGlobalCompress(), m_Stored, m_Notes),
              "engine read row");
        g_lSink = g_lSink + lBytes + m_Notes.size();
    }

    std::vector<std::uint8_t> m_Stored, m_Notes;
    std::uint32_t m_lRows;
    plat::xbase::Context m_Context;
    std::unique_ptr<plat::xbase::DataFile> m_pTable;
    std::shared_ptr<plat::xbase::IndexedTable> m_pIndex;
};

// One round: both tables made and filled (the side that goes first alternates), then their
// seeks and walks timed in turns; the best times of every round so far in io_Ours/io_Engine.
void RunRound(const std::filesystem::path& in_Folder, std::uint32_t in_lRows,
              const std::vector<std::uint32_t>& in_Seeks, bool in_bOursFirst, Times& io_Ours,
              Times& io_Engine) {
    TableSide ours(in_Folder, in_lRows);
    EngineSide engine(in_Folder, in_lRows);
    auto timeAppend = [](auto& io_Side, double& io_lBest) {
        auto start = Clock::now();
        io_Side.Append();
        io_lBest = std::min(io_lBest, Seconds(start));
    };
    if (in_bOursFirst) {
        timeAppend(ours, io_Ours.m_Append);
        timeAppend(engine, io_Engine.m_Append);
    } else {
        timeAppend(engine, io_Engine.m_Append);
        timeAppend(ours, io_Ours.m_Append);
    }
    TimeInTurns([&] { ours.Seek(in_Seeks, false); }, [&] { engine.Seek(in_Seeks, false); },
                io_Ours.m_SeekKey, io_Engine.m_SeekKey);
    TimeInTurns([&] { ours.Seek(in_Seeks, true); }, [&] { engine.Seek(in_Seeks, true); },
                io_Ours.m_SeekRow, io_Engine.m_SeekRow);
    TimeInTurns([&] { ours.Walk(false); }, [&] { engine.Walk(false); }, io_Ours.m_WalkKey,
                io_Engine.m_WalkKey);
    TimeInTurns([&] { ours.Walk(true); }, [&] { engine.Walk(true); }, io_Ours.m_WalkMemo,
                io_Engine.m_WalkMemo);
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
    // The machine is shared: five rounds, each side's best time of each phase counts.
    constexpr int kRounds = 5;
    Times ours{1e9, 1e9, 1e9, 1e9, 1e9};
    Times engine{1e9, 1e9, 1e9, 1e9, 1e9};
    {
        // The table made the process-wide compressor; the engine's side uses the same one.
        KrdTableCodebase keeper;
        for (int lRound = 0; lRound < kRounds; ++lRound) {
            std::filesystem::path round = folder / std::to_string(lRound);
            std::filesystem::create_directories(round);
            RunRound(round, lRows, seeks, lRound % 2 == 0, ours, engine);
            std::filesystem::remove_all(round);
        }
    }
    std::filesystem::remove_all(folder);
    auto line = [](const char* in_Name, double in_Ours, double in_Engine) {
        std::printf("table %s ours %.6f engine %.6f ratio %.2f\n", in_Name, in_Ours, in_Engine,
                    in_Ours / in_Engine);
    };
    line("append", ours.m_Append, engine.m_Append);
    line("seek-key", ours.m_SeekKey, engine.m_SeekKey);
    line("seek-row", ours.m_SeekRow, engine.m_SeekRow);
    line("walk-key", ours.m_WalkKey, engine.m_WalkKey);
    line("walk-memo", ours.m_WalkMemo, engine.m_WalkMemo);
    return 0;
}
