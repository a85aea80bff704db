// Benchmark of the merged list over many data sources (KrdDSListDS and its cursor).
//
// merge: 20 in-memory sources of 50,000 items each (names spread over the key space, so the
// sources interleave), walked from First with Next through all 1,000,000 items, against a
// merge by std::priority_queue over the same sources (First and Next of the same objects,
// ordered by the same KrdDO::Compare). Both sides make one object per item through the
// sources; the difference is the cursor's bookkeeping against a binary heap.
//
// goto-scale: GoTo to the first, middle and last index of a merged list of 20 sources, at
// 10N = 1,000,000 items and at N = 100,000, 300 rounds a run, the best of eleven runs of each
// size, the runs of the two sizes alternating. A walk over the items before the index would
// make the ratio about 10; reading a few items per source and halving of the step keeps it near
// the ratio of the logarithms (about 1.25 here).
//
// tag-goto-scale: the same GoTo rounds over a merged list of four tag lists over real tables (the
// NAME tag of tables of tree records), at 10M = 200,000 records and M = 20,000, 100 rounds a run,
// the best of seven runs of each size, alternating. Each source's GoTo positions its table by a
// fraction of its tag; a count of the tag's entries that walked every leaf on every call made
// the ratio about 10; counts kept until the tag changes keep it near the logarithms'.
//
// Usage: dslist_bench [items per source].
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSListDS.h"
#include "datamodel/KrdRegisterDataModelTypes.h"
#include "datamodel/KrdTagListDS.h"
#include "datamodel/MemoryListDS.h"
#include "foundation/KruText.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTableCodebase.h"
#include "storage/tables/KrdRegisterTableTypes.h"

namespace {

using bench::Clock;
using bench::Seconds;
using krd::testing::MemoryListDS;

constexpr int kSources = 20;
constexpr int kItemsType = KrdDSType::kQueryFields;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("dslist_bench", in_bOk, in_pWhat);
}

// The sources of one merged list: item i of source s is named by a hash of (s, i), so that
// the items of all sources interleave.
std::vector<MemoryListDS*> MakeSources(int in_lPerSource) {
    std::vector<MemoryListDS*> sources;
    for (int s = 0; s < kSources; ++s) {
        std::vector<std::unique_ptr<KrdDO>> items;
        items.reserve(static_cast<std::size_t>(in_lPerSource));
        for (int i = 0; i < in_lPerSource; ++i) {
            std::uint32_t lId = static_cast<std::uint32_t>(s * in_lPerSource + i);
            char name[32];
            std::snprintf(name, sizeof name, "Item %08u-%02d",
                          static_cast<unsigned>((lId * 2654435761u) % 100000007u), s);
            auto pItem = std::make_unique<KrdBookShelfDO>();
            pItem->SetName(WidenText(name));
            items.push_back(std::move(pItem));
        }
        sources.push_back(new MemoryListDS(kItemsType, std::move(items)));
    }
    return sources;
}

// The merged list over the sources; it owns them from here on.
std::unique_ptr<KrdDSListDS> MakeList(const std::vector<MemoryListDS*>& in_Sources) {
    auto pList = std::make_unique<KrdDSListDS>(kItemsType, nullptr);
    for (MemoryListDS* pSource : in_Sources) {
        pList->AddSource(pSource);
    }
    return pList;
}

struct HeapEntry {
    std::unique_ptr<KrdDO> m_pItem;
    int m_lSource;
};

struct AfterInOrder {
    bool operator()(const HeapEntry& a, const HeapEntry& b) const {
        return a.m_pItem->Compare(*b.m_pItem, true) == kDOAfter;
    }
};

// The merge by a binary heap: the count of items and the name of the last one.
std::size_t HeapMerge(const std::vector<MemoryListDS*>& in_Sources, wstring& io_Last) {
    std::priority_queue<HeapEntry, std::vector<HeapEntry>, AfterInOrder> heap;
    for (int s = 0; s < static_cast<int>(in_Sources.size()); ++s) {
        if (auto pItem = in_Sources[static_cast<std::size_t>(s)]->First()) {
            heap.push(HeapEntry{std::move(pItem), s});
        }
    }
    std::size_t lCount = 0;
    while (!heap.empty()) {
        HeapEntry top = std::move(const_cast<HeapEntry&>(heap.top()));
        heap.pop();
        ++lCount;
        auto pNext = in_Sources[static_cast<std::size_t>(top.m_lSource)]->Next(top.m_pItem.get());
        if (heap.empty() && !pNext) {
            io_Last = top.m_pItem->GetName();
        }
        if (pNext) {
            heap.push(HeapEntry{std::move(pNext), top.m_lSource});
        }
    }
    return lCount;
}

double TimeGoTos(KrdDSListDS& io_List, int in_lRounds) {
    std::uint32_t lTotal = io_List.GetCount(nullptr, nullptr);
    Clock::time_point start = Clock::now();
    for (int r = 0; r < in_lRounds; ++r) {
        for (std::uint32_t lIndex : {1u, lTotal / 2, lTotal}) {
            Check(io_List.GoTo(lIndex) != nullptr, "GoTo");
        }
    }
    return Seconds(start);
}

// The best of the timed runs of GoTo rounds over two merged lists, of in_lPerSource / 10 and
// in_lPerSource items per source, after one untimed round each that normalises the names the
// probes touch. The runs of the two sizes alternate, so that both meet the same load of the
// machine: on a busy machine the best runs of one size taken all at once and those of the other
// taken seconds later can differ by a factor of two with no change in the code. The small list
// is built first, on a heap that nothing has used before.
struct ScaleTimes {
    double m_Small = 1e9;
    double m_Large = 1e9;
};

// in_Make(n) makes a list of n items per source.
template <typename MakeFn>
ScaleTimes TimeScale(MakeFn in_Make, int in_lPerSource, int in_lRounds, int in_lRuns) {
    std::unique_ptr<KrdDSListDS> pSmall = in_Make(in_lPerSource / 10);
    std::unique_ptr<KrdDSListDS> pLarge = in_Make(in_lPerSource);
    TimeGoTos(*pSmall, 1);
    TimeGoTos(*pLarge, 1);
    ScaleTimes times;
    for (int lRun = 0; lRun < in_lRuns; ++lRun) {
        times.m_Small = std::min(times.m_Small, TimeGoTos(*pSmall, in_lRounds));
        times.m_Large = std::min(times.m_Large, TimeGoTos(*pLarge, in_lRounds));
    }
    return times;
}

ScaleTimes TimeGoToScale(int in_lPerSource) {
    return TimeScale([](int in_lCount) { return MakeList(MakeSources(in_lCount)); }, in_lPerSource,
                     300, 11);
}

// A table of in_lRecords tree records at the Windows-form base path in_Base, with the tags ID
// and NAME (upper-cased names spread over the key space); false when it cannot be written.
bool WriteTagTable(const wstring& in_Base, int in_lRecords, int in_lSeed) {
    KrdTableCodebase table;
    // A definition the table cannot take makes the create below fail, which is checked.
    static_cast<void>(table.AddField("ID", 'C', 4, 0));
    static_cast<void>(table.AddField("NAME", 'C', 24, 0));
    static_cast<void>(table.AddField("NAMESORT", 'C', 24, 0));
    static_cast<void>(table.AddField("DOTYPE", 'C', 1, 0));
    static_cast<void>(table.AddField("PARENTID", 'C', 4, 0));
    static_cast<void>(table.AddField("CHILDNUM", 'C', 4, 0));
    static_cast<void>(table.AddField("NUMCHILD", 'C', 4, 0));
    static_cast<void>(table.AddTag("ID", "ID", nullptr, false, false, false));
    static_cast<void>(table.AddTag("NAME", "NAMESORT", nullptr, false, false, true));
    if (table.Open(in_Base, 1, 0, 0, 0) != 0) {
        return false;
    }
    for (int i = 0; i < in_lRecords; ++i) {
        auto lId = static_cast<std::uint32_t>(i + 1);
        char name[32];
        std::snprintf(name, sizeof name, "Item %08u-%02d",
                      static_cast<unsigned>((lId * 2654435761u) % 100000007u), in_lSeed);
        if (table.AppendStart() != 0 || table.Blank() != 0 || table.AssignUInt32("ID", lId) != 0 ||
            table.AssignString("NAME", WidenText(name)) != 0 ||
            table.AssignString("NAMESORT", WidenText(name)) != 0 ||
            table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kBookShelf)) != 0 ||
            table.AssignUInt32("PARENTID", 0) != 0 || table.AssignUInt32("CHILDNUM", lId) != 0 ||
            table.AssignUInt32("NUMCHILD", 0) != 0 || table.Append() != 0) {
            return false;
        }
    }
    return true;
}

// A merged list over kTagSources tag lists (NAME order) of tables of in_lPerSource records each,
// written into in_Folder.
constexpr int kTagSources = 4;

std::unique_ptr<KrdDSListDS> MakeTagList(const std::filesystem::path& in_Folder,
                                         int in_lPerSource) {
    auto pList = std::make_unique<KrdDSListDS>(kItemsType, nullptr);
    for (int s = 0; s < kTagSources; ++s) {
        auto windows = plat::fs::ToWindowsPath(
            (in_Folder / ("t" + std::to_string(in_lPerSource) + "_" + std::to_string(s))).string());
        Check(static_cast<bool>(windows), "a table path");
        wstring base = WidenText(*windows);
        Check(WriteTagTable(base, in_lPerSource, s), "the table");
        auto pSource = new KrdTagListDS(0);
        pSource->SetTagName("NAME");
        Check(pSource->Open(base, 1, 0, KrdDOType::kBookShelf, true), "the tag list");
        pList->AddSource(pSource);
    }
    return pList;
}

ScaleTimes TimeTagGoToScale(const std::filesystem::path& in_Folder, int in_lPerSource) {
    return TimeScale([&](int in_lCount) { return MakeTagList(in_Folder, in_lCount); },
                     in_lPerSource, 100, 7);
}

}  // namespace

int main(int argc, char** argv) {
    int lPerSource = argc > 1 ? std::atoi(argv[1]) : 50000;
    Check(lPerSource >= 10, "the item count");

    // GoTo first, on lists of their own that are gone before the merge's are built, so that
    // neither size runs over a heap that the merge left behind.
    ScaleTimes scale = TimeGoToScale(lPerSource);

    std::vector<MemoryListDS*> sources = MakeSources(lPerSource);
    std::unique_ptr<KrdDSListDS> pList = MakeList(sources);
    Check(pList->GetCount(nullptr, nullptr) ==
              static_cast<std::uint32_t>(kSources) * static_cast<std::uint32_t>(lPerSource),
          "the count");

    // The two merges, each run twice and the better time kept.
    double heapSeconds = 1e9;
    double oursSeconds = 1e9;
    for (int lRun = 0; lRun < 2; ++lRun) {
        wstring heapLast;
        Clock::time_point start = Clock::now();
        std::size_t lHeapCount = HeapMerge(sources, heapLast);
        heapSeconds = std::min(heapSeconds, Seconds(start));

        start = Clock::now();
        std::size_t lOurCount = 0;
        wstring ourLast;
        for (auto pItem = pList->First(); pItem; pItem = pList->Next(nullptr)) {
            ++lOurCount;
            ourLast = pItem->GetName();
        }
        oursSeconds = std::min(oursSeconds, Seconds(start));
        Check(lOurCount == lHeapCount && ourLast == heapLast, "the same merged list");
    }
    std::printf("merge ours %.3f heap %.3f ratio %.2f\n", oursSeconds, heapSeconds,
                oursSeconds / heapSeconds);

    std::printf("goto-scale ours %.4f %.4f ratio %.2f\n", scale.m_Large, scale.m_Small,
                scale.m_Large / scale.m_Small);

    // Over real tables: a private folder, which the tables' drive map must reach.
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("dslist_bench_" + std::to_string(std::random_device()()));
    fs::create_directories(folder);
    setenv("QUILLORA_PREFIX", (folder / "prefix").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    Check(static_cast<bool>(plat::fs::DriveMapFolder()), "drive map");
    RegisterTableTypes();
    RegisterDataModelTypes();
    ScaleTimes tagScale = TimeTagGoToScale(folder, 50000);
    std::printf("tag-goto-scale ours %.4f %.4f ratio %.2f\n", tagScale.m_Large, tagScale.m_Small,
                tagScale.m_Large / tagScale.m_Small);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
