#include "platform/xbase/CdxNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace plat::xbase {
namespace {

CdxNode Leaf(std::vector<CdxEntry> in_Entries) {
    CdxNode node;
    node.m_wAttributes = CdxNode::kLeaf | CdxNode::kRoot;
    node.m_Entries = std::move(in_Entries);
    return node;
}

TEST(CdxNode, LeafRoundTripKeepsKeysWithBlanksZerosAndSharedPrefixes) {
    std::size_t lKeyLength = 8;
    CdxNode node = Leaf({
        {std::string("        "), 1},            // all blanks
        {std::string("\0\0\0\0    ", 8), 2},     // zeros, then blanks
        {std::string("AB      "), 70000},        // wide record number
        {std::string("AB C    "), 3},            // shares bytes with the blanks above
        {std::string("ABCDEFGH"), 0xFFFFFFFFu},  // no trailing blanks, 32-bit record
        {std::string("ABCDEFG "), 5},
        {std::string("\xff\xfe \x20\x20\x00\x01\x20", 8), 6},  // binary with inner blanks
    });
    std::sort(node.m_Entries.begin(), node.m_Entries.end());  // a leaf holds them in order
    node.m_lLeft = 0x600;
    node.m_lRight = kNoPage;
    CdxPage page{};
    ASSERT_TRUE(EncodeNode(node, lKeyLength, page));
    CdxNode decoded = DecodeNode(page, lKeyLength, "test").Value();
    EXPECT_EQ(decoded.m_wAttributes, node.m_wAttributes);
    EXPECT_EQ(decoded.m_lLeft, 0x600u);
    EXPECT_EQ(decoded.m_lRight, kNoPage);
    ASSERT_EQ(decoded.m_Entries.size(), node.m_Entries.size());
    for (std::size_t i = 0; i < node.m_Entries.size(); ++i) {
        EXPECT_EQ(decoded.m_Entries[i], node.m_Entries[i]) << i;
    }
    // Bytes 20..23: record, duplicate and trailing bit widths and the entry size.
    EXPECT_EQ(page[20], 32);
    EXPECT_EQ(page[21], 4);
    EXPECT_EQ(page[22], 4);
    EXPECT_EQ(page[23], 5);
}

TEST(CdxNode, InteriorRoundTripAndPageCapacity) {
    std::size_t lKeyLength = 240;
    CdxNode node;
    node.m_wAttributes = 0;
    node.m_Entries = {{std::string(240, 'a'), 1}, {std::string(240, 'b'), 2}};
    node.m_Children = {1024, 2048};
    CdxPage page{};
    ASSERT_TRUE(EncodeNode(node, lKeyLength, page));
    CdxNode decoded = DecodeNode(page, lKeyLength, "test").Value();
    EXPECT_EQ(decoded.m_Children, node.m_Children);
    EXPECT_EQ(decoded.m_Entries[1], node.m_Entries[1]);
    // Record number and child are big-endian after the key.
    EXPECT_EQ(page[12 + 240 + 3], 1);
    EXPECT_EQ(page[12 + 240 + 6], 0x04);
    node.m_Entries.push_back({std::string(240, 'c'), 3});
    node.m_Children.push_back(4096);
    EXPECT_FALSE(EncodeNode(node, lKeyLength, page));
}

TEST(CdxNode, LeafThatOverflowsIsRefused) {
    std::vector<CdxEntry> entries;
    for (std::uint32_t i = 0; i < 100; ++i) {
        entries.push_back(
            {std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i * 7919), i});
    }
    for (CdxEntry& entry : entries) {
        entry.m_Key.resize(12, 'x');
    }
    CdxPage page{};
    EXPECT_FALSE(EncodeNode(Leaf(entries), 12, page));
}

// A leaf filled entry by entry takes exactly the entries the encoder fits in one page: keys
// of blanks, shared prefixes, unshared bytes and record numbers that widen the entries as the
// leaf grows, after a Clear as well as from new.
TEST(CdxNode, ALeafFilledEntryByEntryTakesWhatTheEncoderFits) {
    struct Case {
        const char* m_pWhat;
        std::size_t m_lKeyLength;
        std::uint32_t m_lSeed;
    };
    const Case cases[] = {
        {"long keys, mostly blank", 80, 1},
        {"short keys", 8, 2},
        {"keys of four bytes", 4, 3},
        {"wide keys", 200, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        std::mt19937 random(c.m_lSeed);
        std::vector<CdxEntry> entries;
        for (std::uint32_t i = 0; i < 3000; ++i) {
            // A prefix shared by runs of keys, a varying tail, a random count of blanks.
            std::string key = "k" + std::to_string(random() % 50);
            key += std::string(random() % 3, static_cast<char>('a' + random() % 26));
            key += std::to_string(random() % 1000);
            key.resize(std::min(key.size(), c.m_lKeyLength - random() % 2), 'x');
            key.resize(c.m_lKeyLength, ' ');
            // Record numbers growing past the entry widths as the leaves fill.
            entries.push_back(
                {key, static_cast<std::uint32_t>(1 + random() % (i < 1500 ? 200 : 20000000))});
        }
        std::sort(entries.begin(), entries.end());
        CdxLeafFill fill(c.m_lKeyLength);
        CdxNode leaf = Leaf({});
        std::size_t lLeaves = 0;
        for (const CdxEntry& entry : entries) {
            CdxNode grown = leaf;
            grown.m_Entries.push_back(entry);
            CdxPage page{};
            const bool bFits = EncodeNode(grown, c.m_lKeyLength, page);
            ASSERT_EQ(fill.Take(entry), bFits)
                << "entry " << leaf.m_Entries.size() << " of leaf " << lLeaves;
            if (bFits) {
                leaf = std::move(grown);
            } else {
                ++lLeaves;
                fill.Clear();
                ASSERT_TRUE(fill.Take(entry));
                leaf = Leaf({entry});
            }
        }
        EXPECT_GT(lLeaves, 3u);
    }
}

TEST(CdxNode, HostilePagesGiveErrorsNotCrashes) {
    CdxPage good{};
    ASSERT_TRUE(EncodeNode(Leaf({{"KEY1", 1}, {"KEY2", 2}}), 4, good));
    struct Case {
        const char* m_What;
        std::size_t m_lAt;
        std::uint8_t m_Value;
    } cases[] = {
        {"record bits beyond 32", 20, 40},
        {"record bits zero", 20, 0},
        {"duplicate bits beyond 16", 21, 200},
        {"entry bytes zero", 23, 0},
        {"entry bytes beyond 8", 23, 9},
        {"entry too narrow for its bits", 23, 1},
        {"key count overflowing the page", 3, 0x7f},
        {"unknown attributes", 0, 9},
    };
    for (const Case& c : cases) {
        CdxPage page = good;
        page[c.m_lAt] = c.m_Value;
        EXPECT_EQ(DecodeNode(page, 4, "test").Code(), ErrorCode::Corrupt) << c.m_What;
    }
    // Duplicate and trailing counts larger than the key.
    CdxPage page = good;
    page[24 + 3 + 2] = 0xff;  // second entry, top byte: huge counts
    EXPECT_EQ(DecodeNode(page, 4, "test").Code(), ErrorCode::Corrupt);
    // Interior node claiming more keys than fit.
    CdxPage interior{};
    interior[2] = 100;
    EXPECT_EQ(DecodeNode(interior, 4, "test").Code(), ErrorCode::Corrupt);
}

// The record number of one leaf entry read from its packed bits alone (a walk's look ahead
// into the next leaf): every entry from either end, whatever the width of the entries; none
// beyond the entries, from an interior page, or from widths that do not fit the page.
TEST(CdxNode, ALeafEntrysRecordIsReadFromItsBitsAlone) {
    for (std::uint32_t lBase : {1u, 300u, 70000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(lBase);
        std::vector<CdxEntry> entries;
        for (std::uint32_t i = 0; i < 20; ++i) {
            entries.push_back({"K" + std::to_string(100 + i), lBase + i});
        }
        CdxPage page{};
        ASSERT_TRUE(EncodeNode(Leaf(entries), 4, page));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(LeafRecordAt(page, i, false), entries[i].m_lRecord) << i;
            EXPECT_EQ(LeafRecordAt(page, i, true), entries[entries.size() - 1 - i].m_lRecord) << i;
        }
        EXPECT_EQ(LeafRecordAt(page, entries.size(), false), 0u);
        EXPECT_EQ(LeafRecordAt(page, entries.size(), true), 0u);
        CdxPage wide = page;
        wide[23] = 200;  // entries wider than eight bytes
        EXPECT_EQ(LeafRecordAt(wide, 0, false), 0u);
        CdxPage overflowing = page;
        overflowing[3] = 0x7f;  // more entries than the page holds
        EXPECT_EQ(LeafRecordAt(overflowing, 0, false), 0u);
    }
    CdxNode interior;
    interior.m_wAttributes = CdxNode::kRoot;
    interior.m_Entries = {{"KEY1", 5}};
    interior.m_Children = {0x400};
    CdxPage page{};
    ASSERT_TRUE(EncodeNode(interior, 4, page));
    EXPECT_EQ(LeafRecordAt(page, 0, false), 0u);
}

}  // namespace
}  // namespace plat::xbase
