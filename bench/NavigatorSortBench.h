// The sort part of navigator_bench: Sort (true) of a navigator over a bookcase of 2,000 shelves
// (type 8, maximum level 1) whose names stand in a random order, against std::stable_sort of
// the same objects by the same comparison (the container's sort mode, Compare with the deep
// flag) plus one pass that writes their child positions through the same data source. Both
// start from the same bookcase table; each is the best of a few runs.
//
// Prints: sort ours <seconds> stable_sort <seconds> ratio <ours/stable_sort>
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNode.h"
#include "bench/BenchRows.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleContent.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTable.h"

namespace bench {

inline void CheckSortStep(bool in_bOk, const char* in_pWhat) {
    CheckStep("navigator_bench", in_bOk, in_pWhat);
}

// A bookcase of in_lShelves shelves under its root, named in a random order (the same order
// for the same seed).
inline void WriteShuffledBookcase(const wstring& in_Base, std::uint32_t in_lShelves,
                                  unsigned in_Seed) {
    std::vector<std::uint32_t> names(in_lShelves);
    for (std::uint32_t i = 0; i < in_lShelves; ++i) {
        names[i] = i;
    }
    std::mt19937 random(in_Seed);
    std::shuffle(names.begin(), names.end(), random);
    std::vector<SampleBookcaseNode> nodes = {
        {1, 0, 1, in_lShelves, KrdDOType::kBookShelf, u"Bookcase", 0}};
    for (std::uint32_t i = 0; i < in_lShelves; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Shelf %05u", static_cast<unsigned>(names[i]));
        nodes.push_back({2 + i, 1, 1 + i, 0, KrdDOType::kBookShelf, WidenText(name), 0});
    }
    WriteSampleBookcase(in_Base, nodes);
    ReleaseSampleFiles(in_Base);
}

// Sort (true) of the navigator's first level.
inline double RunSortOurs(KrnControlTower& io_Tower) {
    KrnDONav navigator(&io_Tower, 8, nullptr, nullptr, 1);
    const auto start = Clock::now();
    CheckSortStep(navigator.Sort(true), "sort");
    return Seconds(start);
}

// The reference: the same objects, std::stable_sort by the same comparison, one pass writing
// their child positions through the navigator's data source.
inline double RunSortReference(KrnControlTower& io_Tower) {
    KrnDONav navigator(&io_Tower, 8, nullptr, nullptr, 1);
    KrnContainer* pContainer = navigator.GetImp()->GetContainer();
    KrnNode* pRoot = pContainer->GetRoot();
    auto* pSource = dynamic_cast<KrdHierarchicalDS*>(pRoot->GetDataSource());
    CheckSortStep(pSource != nullptr, "bookcase source");
    std::vector<std::unique_ptr<KrdDO>> objects;
    for (KrnNode* pNode = pRoot->GetLeftSon(); pNode; pNode = pNode->GetRightBrother()) {
        objects.push_back(pNode->GetDO()->Clone());
    }
    const int lSortMode = pContainer->GetSortKey();
    const auto start = Clock::now();
    std::stable_sort(objects.begin(), objects.end(),
                     [lSortMode](const std::unique_ptr<KrdDO>& a, const std::unique_ptr<KrdDO>& b) {
                         a->SetSortMode(lSortMode);
                         return a->Compare(*b, true) == kDOBefore;
                     });
    std::vector<KrdDO*> order;
    order.reserve(objects.size());
    for (const std::unique_ptr<KrdDO>& pObject : objects) {
        order.push_back(pObject.get());
    }
    CheckSortStep(pSource->SetChildOrder(order), "positions");
    return Seconds(start);
}

// Writes the bookcase anew before every run, so that each sort starts from the same order.
inline void PrintSortBench(KrdLibrary& io_Library, const std::filesystem::path& in_DataFolder,
                           std::uint32_t in_lShelves = 2000, int in_lRuns = 3) {
    const auto base = plat::fs::ToWindowsPath((in_DataFolder / "bookcase").string());
    CheckSortStep(static_cast<bool>(base), "bookcase path");
    const wstring bookcase = WidenText(*base);
    KrnControlTower tower(&io_Library);
    double ours = 1e9;
    double reference = 1e9;
    for (int lRun = 0; lRun < in_lRuns; ++lRun) {
        WriteShuffledBookcase(bookcase, in_lShelves, 20261215u);
        ours = std::min(ours, RunSortOurs(tower));
        WriteShuffledBookcase(bookcase, in_lShelves, 20261215u);
        reference = std::min(reference, RunSortReference(tower));
    }
    std::printf("sort ours %.6f stable_sort %.6f ratio %.2f\n", ours, reference, ours / reference);
}

}  // namespace bench
