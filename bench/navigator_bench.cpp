// Positions in a long list: a book whose tree holds 100,000 records under its root, shown by a
// navigator over the book (its sons made only when a position lands on them):
// - position: 10,000 random GoToPosition + GetCurrentDO, against reading the same records by a
//   direct seek of parent ID and child number in the table's "TREE" tag (and making their
//   objects as the data source does);
// - scroll: ScrollTo + GetScrollPosition at 10,000 random scroll positions (the range the
//   list's length ten times over), against the same seeks of the records those land on.
// Both start from a new navigator, so that our time includes making the nodes.
// - sort: Sort (true) of 2,000 shelves (see NavigatorSortBench.h).
//
//   navigator_bench [rounds]
//
// Prints: position ours <seconds> seek <seconds> ratio <ours/seek>
//         scroll ours <seconds> seek <seconds> ratio <ours/seek>
//         sort ours <seconds> stable_sort <seconds> ratio <ours/stable_sort>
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
#include "Navigator/Source/KrnNode.h"
#include "bench/BenchRows.h"
#include "bench/NavigatorSortBench.h"
#include "bench/SampleLibraryBench.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdTreeTable.h"

namespace {

namespace fs = std::filesystem;
using bench::Seconds;

constexpr char kProgram[] = "navigator_bench";
constexpr std::uint32_t kRecords = 100000;
constexpr int kLookups = 10000;
// The record ID of the book's root; its children follow from ID 2 on.
constexpr std::uint32_t kRootId = 1;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep(kProgram, in_bOk, in_pWhat);
}

wstring WindowsPath(const fs::path& in_Path) {
    return bench::WindowsPath(kProgram, in_Path);
}

wstring RecordName(std::uint32_t in_lNumber) {
    return u"Section " + WidenText(std::to_string(in_lNumber));
}

// The sample library with its installed book's tree made long: the root and kRecords records
// under it.
void WriteLibrary(const fs::path& in_Root) {
    bench::WriteOverSampleLibrary(kProgram, in_Root, [&](KrdLibrary& library) {
        KrdTreeTable tree;
        CreateSampleTable(tree, SampleBookPath(library, KrdLibraryKind::kMediaTable,
                                               kInstalledBookIsbn, KrdPathLocation::kDataOnly));
        KrdTable& table = *tree.GetTable();
        auto append = [&](std::uint32_t in_lId, std::uint32_t in_lParent, std::uint32_t in_lNumber,
                          std::uint32_t in_lChildren) {
            const wstring name = in_lParent == 0 ? u"Long book" : RecordName(in_lNumber);
            Check(table.AppendStart() == 0 && table.Blank() == 0 &&
                      table.AssignUInt32("ID", in_lId) == 0 &&
                      table.AssignString("NAME", name) == 0 &&
                      table.AssignString("NAMESORT", MakeCompareKey(name)) == 0 &&
                      table.AssignUInt32("PARENTID", in_lParent) == 0 &&
                      table.AssignUInt32("CHILDNUM", in_lNumber) == 0 &&
                      table.AssignUInt32("NUMCHILD", in_lChildren) == 0 &&
                      table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                      table.AssignString("DUPLICAT", u"0") == 0 && table.Append() == 0,
                  "tree record");
        };
        append(kRootId, 0, 1, kRecords);
        for (std::uint32_t n = 1; n <= kRecords; ++n) {
            append(kRootId + n, kRootId, n, 0);
        }
    });
}

// A new navigator over the book (type 1: the book's articles), its sons not made yet.
std::unique_ptr<KrnDONav> MakeNavigator(KrnControlTower& io_Tower, KrdLibrary& io_Library) {
    KrdBook* pBook = io_Library.GetBookOfID(1);
    Check(pBook && pBook->GetBookDO(), "the book");
    auto pNav = std::make_unique<KrnDONav>(&io_Tower, KrnNavigatorType::kBookContents,
                                           pBook->GetBookDO(), nullptr, 0);
    Check(pNav->GetNumberOfObjects() == static_cast<std::int32_t>(kRecords), "the list's length");
    return pNav;
}

// The record at a position, read by a direct seek and made into its object as the data source
// makes it.
std::unique_ptr<KrdDO> SeekRecord(KrdTable& io_Table, KrdDSFactory* in_pOwner,
                                  std::int32_t in_lPosition) {
    if (io_Table.SeekInt32Pair(static_cast<std::int32_t>(kRootId), in_lPosition + 1, "TREE",
                               true) != 0) {
        return nullptr;
    }
    char cType = 0;
    if (io_Table.GetChar("DOTYPE", cType) != 0) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pObject =
        KrdFactory().CreateDO(DOTypeFromStored(static_cast<std::uint8_t>(cType)));
    if (!pObject) {
        return nullptr;
    }
    pObject->SetOwner(in_pOwner);
    return pObject->ReadRecord(io_Table) ? std::move(pObject) : nullptr;
}

struct Figures {
    double m_PositionOurs = 1e9, m_PositionSeek = 1e9, m_ScrollOurs = 1e9, m_ScrollSeek = 1e9;
};

void Print(const char* in_pMeasure, double in_Ours, double in_Seek) {
    std::printf("%s ours %.6f seek %.6f ratio %.2f\n", in_pMeasure, in_Ours, in_Seek,
                in_Ours / in_Seek);
}

Figures Measure(const fs::path& in_Root, int in_lRounds) {
    KrdLibrary library;
    Check(bench::OpenSampleLibrary(kProgram, library, in_Root, 5), "library open");
    Check(library.LoadBooks(), "books loaded");
    KrnControlTower tower(&library);

    std::mt19937 random(20261215);
    std::vector<std::int32_t> positions(kLookups);
    std::uniform_int_distribution<std::int32_t> anyPosition(0, kRecords - 1);
    for (std::int32_t& lPosition : positions) {
        lPosition = anyPosition(random);
    }
    // Scroll positions over a range ten times the list's length, and the positions they land
    // on (the position is scroll x length / range).
    const std::int32_t lRange = static_cast<std::int32_t>(kRecords) * 10;
    std::vector<std::int32_t> scrolls(kLookups);
    std::vector<std::int32_t> scrolled(kLookups);
    std::uniform_int_distribution<std::int32_t> anyScroll(0, lRange);
    for (int i = 0; i < kLookups; ++i) {
        scrolls[i] = anyScroll(random);
        const auto lWeight =
            static_cast<std::int32_t>(static_cast<double>(scrolls[i]) * (kRecords + 1) / lRange);
        scrolled[i] = std::min<std::int32_t>(lWeight, kRecords - 1);
    }

    Figures figures;
    for (int lRound = 0; lRound < in_lRounds; ++lRound) {
        {
            std::unique_ptr<KrnDONav> pNav = MakeNavigator(tower, library);
            std::size_t lNames = 0;
            const auto start = bench::Clock::now();
            for (std::int32_t lPosition : positions) {
                pNav->GoToPosition(lPosition);
                const KrdDO* pDO = pNav->GetCurrentDO();
                lNames += pDO ? pDO->GetName().size() : 0;
            }
            figures.m_PositionOurs = std::min(figures.m_PositionOurs, Seconds(start));
            Check(lNames > 0, "records reached");
            pNav->GoToPosition(positions.back());
            Check(pNav->GetCurrentDO()->GetName() == RecordName(positions.back() + 1),
                  "the record at a position");
        }
        {
            std::unique_ptr<KrnDONav> pNav = MakeNavigator(tower, library);
            pNav->SetScrollingRange(lRange);
            std::int64_t lSum = 0;
            const auto start = bench::Clock::now();
            for (std::int32_t lScroll : scrolls) {
                pNav->ScrollTo(lScroll);
                lSum += pNav->GetScrollPosition();
            }
            figures.m_ScrollOurs = std::min(figures.m_ScrollOurs, Seconds(start));
            Check(lSum > 0, "scroll positions");
            pNav->ScrollTo(scrolls.back());
            Check(pNav->GetCurrentDO()->GetName() == RecordName(scrolled.back() + 1),
                  "the record at a scroll position");
        }
        {
            // The same table the navigator's book source reads.
            std::unique_ptr<KrnDONav> pNav = MakeNavigator(tower, library);
            KrnNode* pRoot = pNav->GetImp()->GetContainer()->GetRoot();
            KrdDS* pSource = pRoot ? pRoot->GetDataSource() : nullptr;
            Check(pSource && pSource->GetTable(), "the book's tree source");
            KrdTable& table = *pSource->GetTable();
            KrdDSFactory* pOwner = library.GetBookOfID(1);
            for (const auto* pList : {&positions, &scrolled}) {
                std::size_t lNames = 0;
                const auto start = bench::Clock::now();
                for (std::int32_t lPosition : *pList) {
                    std::unique_ptr<KrdDO> pDO = SeekRecord(table, pOwner, lPosition);
                    lNames += pDO ? pDO->GetName().size() : 0;
                }
                double& seconds =
                    pList == &positions ? figures.m_PositionSeek : figures.m_ScrollSeek;
                seconds = std::min(seconds, Seconds(start));
                Check(lNames > 0, "records sought");
            }
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const int lRounds = argc > 1 ? std::atoi(argv[1]) : 3;
    if (lRounds <= 0) {
        std::fprintf(stderr, "usage: navigator_bench [rounds]\n");
        return 2;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("navigator_bench_" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "prefix");
    // The machine's state (drive map, lock files) of this run only.
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    const fs::path root = folder / "library";
    WriteLibrary(root);
    const Figures figures = Measure(root, lRounds);
    ReleaseSampleFiles(WindowsPath(root));
    Print("position", figures.m_PositionOurs, figures.m_PositionSeek);
    Print("scroll", figures.m_ScrollOurs, figures.m_ScrollSeek);
    {
        // Sorting 2,000 shelves of the library's bookcase.
        KrdLibrary library;
        Check(bench::OpenSampleLibrary(kProgram, library, root, 4), "library open");
        bench::PrintSortBench(library, root / "Program" / "Data");
    }
    ReleaseSampleFiles(WindowsPath(root));
    std::fflush(stdout);
    fs::remove_all(folder);
    return 0;
}
