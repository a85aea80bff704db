#include "datamodel/KrdIdList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/ByteOrder.h"

namespace {

// The ids met walking the list from First with Next.
std::vector<std::uint32_t> Walk(KrdIdList& io_List) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t lId = io_List.First(); lId != 0; lId = io_List.Next()) {
        ids.push_back(lId);
    }
    return ids;
}

// The stored form of the ids: 4 bytes each, little-endian.
std::vector<std::uint8_t> StoredForm(const std::vector<std::uint32_t>& in_Ids) {
    std::vector<std::uint8_t> bytes(in_Ids.size() * 4);
    for (std::size_t i = 0; i < in_Ids.size(); ++i) {
        plat::StoreLe32(bytes.data() + i * 4, in_Ids[i]);
    }
    return bytes;
}

void Load(KrdIdList& io_List, const std::vector<std::uint32_t>& in_Ids,
          std::int32_t in_lGrowthStep = 40) {
    std::vector<std::uint8_t> bytes = StoredForm(in_Ids);
    ASSERT_EQ(static_cast<std::int32_t>(bytes.size()),
              io_List.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()), 0,
                                in_lGrowthStep));
}

TEST(KrdIdList, AddsOnceInOrderAndGrowsByTheStep) {
    KrdIdList list;
    ASSERT_EQ(0, list.SetBuffer(nullptr, 0, 0, 4));
    EXPECT_TRUE(list.Add(7));
    EXPECT_TRUE(list.Add(9));
    EXPECT_TRUE(list.Add(7));
    EXPECT_EQ(8, list.GetByteLength());
    EXPECT_EQ((std::vector<std::uint32_t>{7, 9}), Walk(list));

    // Remove shrinks the storage to the new length; the next add grows it by one step.
    EXPECT_TRUE(list.Remove(7));
    EXPECT_EQ(4, list.GetCapacity());
    EXPECT_TRUE(list.Add(11));
    EXPECT_EQ(8, list.GetCapacity());
    EXPECT_EQ((std::vector<std::uint32_t>{9, 11}), Walk(list));
    EXPECT_FALSE(list.Remove(7));
}

TEST(KrdIdList, WalkEndsWithZeroAndStaysThere) {
    KrdIdList list;
    EXPECT_EQ(0u, list.First());
    EXPECT_EQ(0u, list.Next());
    Load(list, {5, 6});
    EXPECT_EQ(5u, list.First());
    EXPECT_EQ(6u, list.Next());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0u, list.Next());
    }
    // The cursor is left on a match.
    EXPECT_TRUE(list.Contains(5));
    EXPECT_EQ(6u, list.Next());
}

TEST(KrdIdList, ZeroIsNeverAnId) {
    KrdIdList list;
    Load(list, {3, 4});
    EXPECT_TRUE(list.Contains(0));
    EXPECT_TRUE(list.Add(0));
    EXPECT_EQ(8, list.GetByteLength());
    // The walk's end matches 0, but there is nothing there to take out.
    EXPECT_FALSE(list.Remove(0));
    EXPECT_EQ((std::vector<std::uint32_t>{3, 4}), Walk(list));

    // A stored list that holds a 0 ends there for a walk; the 0 itself can be taken out.
    Load(list, {3, 0, 4});
    EXPECT_EQ((std::vector<std::uint32_t>{3}), Walk(list));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ((std::vector<std::uint32_t>{3, 4}), Walk(list));
}

TEST(KrdIdList, EqualsAsSetsOfTheSameLength) {
    struct Case {
        std::vector<std::uint32_t> m_Mine;
        std::vector<std::uint32_t> m_Theirs;
        bool m_bEqual;
    };
    const Case cases[] = {
        {{7, 9}, {9, 7}, true}, {{7, 9}, {7, 9, 11}, false},
        {{}, {}, true},         {{7, 9}, {7, 11}, false},
        {{7}, {}, false},       {{1, 2, 3}, {3, 1, 2}, true},
    };
    for (const Case& c : cases) {
        KrdIdList mine;
        KrdIdList theirs;
        Load(mine, c.m_Mine);
        Load(theirs, c.m_Theirs);
        EXPECT_EQ(c.m_bEqual, mine.Equals(theirs))
            << c.m_Mine.size() << " vs " << c.m_Theirs.size();
        EXPECT_EQ(c.m_bEqual, theirs.Equals(mine));
    }
}

TEST(KrdIdList, StoredFormIsLittleEndianBothWays) {
    const std::uint8_t stored[] = {0x07, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x84};
    KrdIdList list;
    ASSERT_EQ(8, list.SetBuffer(stored, 8, 4000, 4000));
    EXPECT_EQ(4000, list.GetCapacity());
    EXPECT_EQ((std::vector<std::uint32_t>{7, 0x84030201u}), Walk(list));

    ASSERT_TRUE(list.Add(0x0A0B0C0Du));
    std::vector<std::uint8_t> out(12, 0xEE);
    EXPECT_EQ(12, list.CopyTo(out));
    EXPECT_EQ((std::vector<std::uint8_t>{0x07, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x84, 0x0D, 0x0C,
                                         0x0B, 0x0A}),
              out);

    // Too little room: nothing is copied, the length tells how much is needed.
    std::vector<std::uint8_t> small(4, 0xEE);
    EXPECT_EQ(12, list.CopyTo(small));
    EXPECT_EQ((std::vector<std::uint8_t>(4, 0xEE)), small);
    EXPECT_EQ(12, list.CopyTo({}));

    // Stored bytes ending in part of an id: the part is never read, and an add replaces it.
    const std::uint8_t ragged[] = {0x07, 0x00, 0x00, 0x00, 0x01, 0x02};
    ASSERT_EQ(6, list.SetBuffer(ragged, 6, 0, 4));
    EXPECT_EQ((std::vector<std::uint32_t>{7}), Walk(list));
    ASSERT_TRUE(list.Add(9));
    EXPECT_EQ(8, list.GetByteLength());
    EXPECT_EQ((std::vector<std::uint32_t>{7, 9}), Walk(list));
}

TEST(KrdIdList, RefusedSetBufferChangesNothing) {
    KrdIdList list;
    Load(list, {1, 2});
    EXPECT_EQ(-1, list.SetBuffer(nullptr, -1, 16, 4));
    EXPECT_EQ(-1, list.SetBuffer(nullptr, 8, -5, 4));
    EXPECT_EQ(8, list.GetByteLength());
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2}), Walk(list));

    // Room without bytes: a given length with no source reads as zeros, an empty walk.
    EXPECT_EQ(0, list.SetBuffer(nullptr, 0, 16, 4));
    EXPECT_EQ(16, list.GetCapacity());
    EXPECT_TRUE(Walk(list).empty());
}

TEST(KrdIdList, GrowthStepBelowOneIdStillMakesRoom) {
    KrdIdList list;
    ASSERT_EQ(0, list.SetBuffer(nullptr, 0, 0, 0));
    for (std::uint32_t lId = 1; lId <= 5; ++lId) {
        EXPECT_TRUE(list.Add(lId));
    }
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3, 4, 5}), Walk(list));
    EXPECT_GE(list.GetCapacity(), list.GetByteLength());
}

// A list longer than 65,535 ids (a book's media of one type can be that many): every walk
// ends, and ids past that mark are found, added and removed.
TEST(KrdIdList, WalksListsBeyondSixteenBitsToTheirEnd) {
    constexpr std::uint32_t kCount = 70000;
    std::vector<std::uint32_t> ids(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        ids[i] = i + 1;
    }
    KrdIdList list;
    Load(list, ids, 4000);
    EXPECT_TRUE(list.Contains(kCount));
    EXPECT_EQ(0u, list.Next());
    EXPECT_FALSE(list.Contains(kCount + 1));
    EXPECT_TRUE(list.Add(kCount + 1));
    EXPECT_TRUE(list.Add(kCount));
    EXPECT_EQ(static_cast<std::int32_t>((kCount + 1) * 4), list.GetByteLength());
    EXPECT_TRUE(list.Remove(66000));
    EXPECT_FALSE(list.Contains(66000));
    std::vector<std::uint32_t> walked = Walk(list);
    ASSERT_EQ(kCount, walked.size());
    EXPECT_EQ(65999u, walked[65998]);
    EXPECT_EQ(66001u, walked[65999]);
    EXPECT_EQ(kCount + 1, walked.back());
}

// Against a model (a vector kept in insertion order without repeats), over random adds and
// removes from a small range of ids so that repeats and misses are frequent.
TEST(KrdIdList, MatchesAnInsertionOrderedModel) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::uint32_t> pick(1, 40);
    for (std::int32_t lStep : {4, 40, 4000}) {
        KrdIdList list;
        ASSERT_EQ(0, list.SetBuffer(nullptr, 0, 0, lStep));
        std::vector<std::uint32_t> model;
        for (int i = 0; i < 2000; ++i) {
            const std::uint32_t lId = pick(random);
            const auto found = std::find(model.begin(), model.end(), lId);
            if (random() % 3 == 0) {
                EXPECT_EQ(found != model.end(), list.Remove(lId));
                if (found != model.end()) {
                    model.erase(found);
                }
            } else {
                EXPECT_TRUE(list.Add(lId));
                if (found == model.end()) {
                    model.push_back(lId);
                }
            }
            ASSERT_GE(list.GetCapacity(), list.GetByteLength());
        }
        EXPECT_EQ(model, Walk(list));
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(list.GetByteLength()));
        list.CopyTo(bytes);
        EXPECT_EQ(StoredForm(model), bytes);
    }
}

}  // namespace
