#include "datamodel/KrdDSSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/MemoryListDS.h"
#include "foundation/KruText.h"

namespace {

using krd::testing::MemoryListDS;

std::string NameOf(const KrdDO* in_pItem) {
    return in_pItem != nullptr ? NarrowText(in_pItem->GetName()) : "-";
}

// A list that claims more items than it holds, as a table whose count is out of date would.
class ShortListDS : public MemoryListDS {
public:
    using MemoryListDS::MemoryListDS;
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override {
        return MemoryListDS::GetCount(io_pFirst, io_pSecond) + 3;
    }
    using MemoryListDS::GetCount;
};

// Lists of items named by the words of each string ("a b b d"); every item has an id of its own.
std::vector<std::unique_ptr<MemoryListDS>> ListsOf(const std::vector<std::string>& in_Lists) {
    std::vector<std::unique_ptr<MemoryListDS>> lists;
    std::uint32_t lId = 1;
    for (const std::string& words : in_Lists) {
        std::vector<std::unique_ptr<KrdDO>> items;
        std::string word;
        for (char c : words + " ") {
            if (c != ' ') {
                word += c;
                continue;
            }
            if (!word.empty()) {
                auto pItem = std::make_unique<KrdBookShelfDO>();
                pItem->SetName(WidenText(word));
                pItem->SetID(KrdBookShelfID(lId++));
                items.push_back(std::move(pItem));
            }
            word.clear();
        }
        lists.push_back(std::make_unique<MemoryListDS>(4, std::move(items)));
    }
    return lists;
}

struct SelectCase {
    const char* m_pWhat;
    std::vector<std::string> m_Lists;
};

const SelectCase kCases[] = {
    {"one list", {"a b c d e f g h"}},
    {"empty lists among others", {"", "b d f", "", "a c e g", ""}},
    {"interleaved", {"a e i m q u", "b f j n r v", "c g k o s w", "d h l p t x"}},
    {"one list far ahead", {"a b c d e f g h i j k l m n o p", "x y z"}},
    {"equal items across and within lists", {"a b b b c", "b b d", "a b c c c", "b"}},
    {"every item equal", {"m m m m m", "m m m", "m m m m m m m m"}},
};

// Every index of every shape: the item is the one at that index of the merged order, each
// list is split into items not after it and items not before it, the split ends in an equal
// item exactly when EndsEqual says so, and the list stands on its first item not passed.
TEST(KrdDSSelectionTest, SelectsEveryIndexAndSplitsEachList) {
    for (const SelectCase& c : kCases) {
        SCOPED_TRACE(c.m_pWhat);
        auto lists = ListsOf(c.m_Lists);
        std::vector<std::string> merged;
        KrdDSSelection selection;
        for (const auto& pList : lists) {
            int lCount = static_cast<int>(pList->GetCount(nullptr, nullptr));
            for (int p = 1; p <= lCount; ++p) {
                merged.push_back(NameOf(pList->GoTo(static_cast<std::uint32_t>(p)).get()));
            }
            selection.AddList(pList.get(), lCount);
        }
        std::sort(merged.begin(), merged.end());
        const int lTotal = static_cast<int>(merged.size());
        for (int lIndex = 0; lIndex < lTotal; ++lIndex) {
            SCOPED_TRACE("index " + std::to_string(lIndex));
            ASSERT_TRUE(selection.Select(lIndex));
            const KrdDO& item = *selection.GetItem();
            EXPECT_EQ(merged[static_cast<std::size_t>(lIndex)], NameOf(&item));
            int lPassed = 0;
            for (std::size_t i = 0; i < lists.size(); ++i) {
                MemoryListDS& list = *lists[i];
                int lSplit = selection.GetPassed(i);
                lPassed += lSplit;
                auto pNext = selection.TakeNext(i);
                if (lSplit < static_cast<int>(list.GetCount(nullptr, nullptr))) {
                    ASSERT_TRUE(pNext);
                    EXPECT_EQ(static_cast<std::uint32_t>(lSplit + 1), list.GetPosition());
                    EXPECT_NE(kDOBefore, pNext->Compare(item, true));
                    EXPECT_TRUE(list.GoTo(static_cast<std::uint32_t>(lSplit + 1))->IsSame(*pNext));
                } else {
                    EXPECT_FALSE(pNext);
                }
                auto pLastPassed =
                    lSplit > 0 ? list.GoTo(static_cast<std::uint32_t>(lSplit)) : nullptr;
                if (pLastPassed) {
                    EXPECT_NE(kDOAfter, pLastPassed->Compare(item, true));
                }
                EXPECT_EQ(pLastPassed && pLastPassed->Compare(item, true) == kDOEqual,
                          selection.EndsEqual(i));
            }
            EXPECT_EQ(lIndex, lPassed);
        }
        EXPECT_FALSE(selection.Select(-1));
        EXPECT_FALSE(selection.Select(lTotal));
        EXPECT_EQ(nullptr, selection.GetItem());
    }
}

TEST(KrdDSSelectionTest, ReportsAListThatHoldsFewerItemsThanItCounts) {
    std::vector<std::unique_ptr<KrdDO>> items;
    for (const char* pName : {"b", "d"}) {
        auto pItem = std::make_unique<KrdBookShelfDO>();
        pItem->SetName(WidenText(pName));
        items.push_back(std::move(pItem));
    }
    ShortListDS shortList(4, std::move(items));
    auto lists = ListsOf({"a c e"});
    KrdDSSelection selection;
    selection.AddList(&shortList, static_cast<int>(shortList.GetCount(nullptr, nullptr)));
    selection.AddList(lists[0].get(), 3);
    // The last index lies beyond what the short list holds: its missing items are asked for.
    EXPECT_FALSE(selection.Select(7));
    EXPECT_TRUE(selection.Select(0));
    EXPECT_EQ("a", NameOf(selection.GetItem()));
}

// The number of items read grows with the logarithm of the index, not with the index: ten
// times the items cost a few more steps of one read per list each.
TEST(KrdDSSelectionTest, ReadsAFewItemsPerListAndStep) {
    constexpr int kLists = 8;
    auto readsFor = [](int in_lPerList) {
        std::vector<std::unique_ptr<MemoryListDS>> lists;
        KrdDSSelection selection;
        for (int s = 0; s < kLists; ++s) {
            std::vector<std::unique_ptr<KrdDO>> items;
            for (int i = 0; i < in_lPerList; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "%07d", i * kLists + (s * 5) % kLists);
                auto pItem = std::make_unique<KrdBookShelfDO>();
                pItem->SetName(WidenText(name));
                items.push_back(std::move(pItem));
            }
            lists.push_back(std::make_unique<MemoryListDS>(4, std::move(items)));
            selection.AddList(lists.back().get(), in_lPerList);
        }
        std::uint64_t lReads = 0;
        for (int lIndex : {kLists * in_lPerList / 2, kLists * in_lPerList - 1}) {
            EXPECT_TRUE(selection.Select(lIndex));
            EXPECT_EQ(lIndex, std::stoi(NameOf(selection.GetItem())));
        }
        for (const auto& pList : lists) {
            lReads += pList->m_lGoTos;
        }
        return static_cast<double>(lReads);
    };
    double small = readsFor(400);
    double large = readsFor(4000);
    // Two indexes, each about log2(index / lists) steps of one read per list and some blocks.
    EXPECT_LT(small, 2 * 2 * kLists * std::log2(400.0));
    EXPECT_LT(large - small, 2 * 2 * kLists * std::log2(10.0));
}

}  // namespace
