// A navigator over a long merged list: 100,000 search results from three books' result tables
// (Navigator/Source/ResultListFixture.h), shown by a type-4 navigator whose root's sons the
// approximate scroller makes as they are visited:
// - jump: 10,000 random GoToPosition + GetCurrentDO, against the merged list's own GoTo and
//   TakeCurrent (the item and the one after it) at the same positions;
// - walk: 10,000 GoToNext from the first item, against stepping the merged list with
//   TakeCurrent from its first item.
// Each round starts from a new navigator and a new list; the best of the rounds is printed.
//
//   scroller_bench [rounds]
//
// Prints: jump ours <seconds> cursor <seconds> ratio <ours/cursor>
//         walk ours <seconds> cursor <seconds> ratio <ours/cursor>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "Navigator/Source/ResultListFixture.h"
#include "bench/BenchRows.h"
#include "bench/SampleLibraryBench.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSListCursor.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdLibrary.h"
#include "platform/fs/DriveMap.h"

namespace {

namespace fs = std::filesystem;
using bench::Seconds;
using krn::testing::ResultTables;

constexpr char kProgram[] = "scroller_bench";
// Both the length the result tables are made with and the bound for the random jump positions;
// MakeNavigator stops the run if the navigator counts a different number.
constexpr int kItems = 100000;
// Must stay below kItems: a walk of 10,000 steps from index 0 ends on index 10,000, whose name is
// then looked up in the expected names.
constexpr int kSteps = 10000;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep(kProgram, in_bOk, in_pWhat);
}

// Best times in seconds. They start at 1e9 so that the first round's std::min replaces them with a
// real measurement.
struct Figures {
    double m_JumpOurs = 1e9, m_JumpCursor = 1e9, m_WalkOurs = 1e9, m_WalkCursor = 1e9;
};

// A ratio below 1 means the navigator was faster: 0.02 s against 0.04 s prints 0.50.
void Print(const char* in_pMeasure, double in_Ours, double in_Cursor) {
    std::printf("%s ours %.6f cursor %.6f ratio %.2f\n", in_pMeasure, in_Ours, in_Cursor,
                in_Ours / in_Cursor);
}

// A new navigator over the merged list of the tables copied to in_Folder.
std::unique_ptr<KrnDONav> MakeNavigator(KrnControlTower& io_Tower, const ResultTables& in_Tables,
                                        const fs::path& in_Folder) {
    auto pNav = std::make_unique<KrnDONav>(&io_Tower, KrnNavigatorType::kMergedResults, nullptr,
                                           nullptr, 0);
    KrnNodeCreator* pCreator = pNav->GetImp()->GetContainer()->GetCreator();
    // The sources have to be in the suppliers list before Rebuild, since the checks below expect
    // the rebuilt navigator to cover the whole merged list.
    in_Tables.AddSources(*pCreator->GetSuppliersList(), in_Folder);
    pCreator->Rebuild(false, false);
    // Without this check a navigator built some other way would still give figures, but not for
    // the scroller this program is meant to time.
    Check(pCreator->UsesApproximateScroller(), "the approximate scroller");
    Check(pNav->GetNumberOfObjects() == kItems, "the list's length");
    // The walk counts its steps from here: it expects to start on index 0.
    pNav->GoToFirst();
    return pNav;
}

// Runs four timed blocks per round, each with its own navigator or cursor, which is destroyed at
// the block's end. Building them and adding their sources happens before the clock starts. The
// control tower is shared by the navigators of all rounds and outlives them.
Figures Measure(KrdLibrary& io_Library, const ResultTables& in_Tables, const fs::path& in_Folder,
                int in_lRounds) {
    KrnControlTower tower(&io_Library);
    // The fixed seed gives both sides, and repeated runs of the same build, the same positions.
    std::mt19937 random(20261215);
    // Both bounds are inclusive, hence kItems - 1 as the last index.
    std::uniform_int_distribution<int> anyPosition(0, kItems - 1);
    std::vector<int> positions(kSteps);
    for (int& lPosition : positions) {
        lPosition = anyPosition(random);
    }
    const std::vector<wstring>& names = in_Tables.Names();

    Figures figures;
    for (int lRound = 0; lRound < in_lRounds; ++lRound) {
        {
            std::unique_ptr<KrnDONav> pNav = MakeNavigator(tower, in_Tables, in_Folder);
            std::size_t lNames = 0;
            const auto start = bench::Clock::now();
            for (int lPosition : positions) {
                pNav->GoToPosition(lPosition);
                const KrdDO* pDO = pNav->GetCurrentDO();
                // Summing the name lengths makes the loop use what it reads; a null item adds 0,
                // and a sum of 0 after the loop fails the check.
                lNames += pDO ? pDO->GetName().size() : 0;
            }
            figures.m_JumpOurs = std::min(figures.m_JumpOurs, Seconds(start));
            Check(lNames > 0, "items reached");
            // Outside the timed part, one more jump to the last position proves that jumps land on
            // the right item, not merely on some item.
            pNav->GoToPosition(positions.back());
            Check(pNav->GetCurrentDO()->GetName() == names[positions.back()], "a jump's item");
        }
        {
            std::unique_ptr<KrnDONav> pNav = MakeNavigator(tower, in_Tables, in_Folder);
            std::size_t lNames = 0;
            const auto start = bench::Clock::now();
            for (int lStep = 0; lStep < kSteps; ++lStep) {
                const KrdDO* pDO = pNav->GoToNext();
                lNames += pDO ? pDO->GetName().size() : 0;
            }
            figures.m_WalkOurs = std::min(figures.m_WalkOurs, Seconds(start));
            Check(lNames > 0, "items walked");
            Check(pNav->GetCurrentDO()->GetName() == names[kSteps], "the walk's last item");
        }
        {
            KrdDSListCursor cursor(nullptr, KrdDSType::kQuery, nullptr, true);
            in_Tables.AddSources(cursor, in_Folder);
            std::size_t lNames = 0;
            const auto start = bench::Clock::now();
            for (int lPosition : positions) {
                std::unique_ptr<KrdDO> pItem = cursor.GoTo(lPosition);
                // For position 99,999 this asks for index 100,000, one past the last item, so a
                // null pNext is accepted and adds nothing.
                std::unique_ptr<KrdDO> pNext = cursor.TakeCurrent(lPosition + 1);
                lNames += pItem ? pItem->GetName().size() : 0;
                lNames += pNext ? 1 : 0;
            }
            figures.m_JumpCursor = std::min(figures.m_JumpCursor, Seconds(start));
            Check(lNames > 0, "items gone to");
        }
        {
            KrdDSListCursor cursor(nullptr, KrdDSType::kQuery, nullptr, true);
            in_Tables.AddSources(cursor, in_Folder);
            std::size_t lNames = 0;
            const auto start = bench::Clock::now();
            // Setting the direction, sorting the sources and taking the first item come after the
            // clock starts, so they count in the cursor's walk time.
            cursor.SetDirection(true);
            cursor.SortSources();
            std::unique_ptr<KrdDO> pItem = cursor.TakeCurrent(0);
            // Item 0 is already taken, so steps 1 to kSteps inclusive make 10,000 moves, as many
            // as the navigator's walk. A null item ends the loop early and then fails the check on
            // the last item.
            for (int lStep = 1; lStep <= kSteps && pItem; ++lStep) {
                pItem = cursor.TakeCurrent(lStep);
                lNames += pItem ? pItem->GetName().size() : 0;
            }
            figures.m_WalkCursor = std::min(figures.m_WalkCursor, Seconds(start));
            Check(pItem && pItem->GetName() == names[kSteps], "the cursor's last item");
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    // atoi returns 0 for text that is not a number, so such an argument ends in the usage message,
    // as 0 and negative counts do.
    const int lRounds = argc > 1 ? std::atoi(argv[1]) : 3;
    if (lRounds <= 0) {
        std::fprintf(stderr, "usage: scroller_bench [rounds]\n");
        return 2;
    }
    // The random suffix keeps the folders of separate runs apart.
    const fs::path folder =
        fs::temp_directory_path() / ("scroller_bench_" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "prefix");
    // The machine's state (drive map, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    Figures figures;
    {
        const ResultTables tables("hits", kItems);
        Check(tables.IsWritten(), "the result tables");
        const fs::path root = folder / "library";
        SampleLibraryCounts counts;
        std::string error;
        Check(MakeSampleLibrary(root.string(), false, counts, error), "sample library");
        KrdLibrary library;
        Check(bench::OpenSampleLibrary(kProgram, library, root, 4), "library open");
        figures = Measure(library, tables, folder / "hits", lRounds);
    }
    // Comes after the block above, whose end destroys the library and then the tables, and before
    // the folder is removed.
    ReleaseSampleFiles(bench::WindowsPath(kProgram, folder / "library"));
    Print("jump", figures.m_JumpOurs, figures.m_JumpCursor);
    Print("walk", figures.m_WalkOurs, figures.m_WalkCursor);
    // Flushed before the cleanup, because remove_all throws on failure and the figures should be
    // out by then.
    std::fflush(stdout);
    fs::remove_all(folder);
    return 0;
}
