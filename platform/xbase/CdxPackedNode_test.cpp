#include "platform/xbase/CdxPackedNode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plat::xbase {
namespace {

// Every entry of a packed node: its key bytes (exactly the key length) and record number.
std::vector<CdxEntry> EntriesOf(const CdxPackedNode& in_Node) {
    std::vector<CdxEntry> entries;
    for (std::size_t i = 0; i < in_Node.Size(); ++i) {
        EXPECT_EQ(in_Node.Key(i).size(), in_Node.KeyLength()) << i;
        entries.push_back(in_Node.Entry(i));
    }
    return entries;
}

// Leaves whose keys share long and short beginnings, end in many blanks or none, repeat one
// key under several records, and hold binary bytes: each key is rebuilt in the node's one
// buffer from the bytes the key before it left there, so a wrong offset or a blank count
// applied to the wrong key shows as a wrong key.
TEST(CdxPackedNode, LeavesDecodeEveryKeyWhateverItShares) {
    struct Case {
        const char* m_What;
        std::size_t m_lKeyLength;
        std::vector<CdxEntry> m_Entries;
    } cases[] = {
        {"keys of very different lengths before their blanks",
         10,
         {{std::string(10, ' '), 4},
          {"A         ", 9},
          {"ABCDEFGHIJ", 1},
          {"ABCDEFGHIK", 2},
          {"ABD       ", 3},
          {"Z        Z", 7}}},
        {"one key under several records, then a longer one",
         6,
         {{"SAME  ", 1}, {"SAME  ", 5}, {"SAME  ", 70000}, {"SAMEST", 2}, {"SAMEST", 3}}},
        {"binary keys with zeros and inner blanks",
         4,
         {{std::string("\0\0\0\0", 4), 1},
          {std::string("\0\0\0\x01", 4), 2},
          {std::string("\0 \0 ", 4), 3},
          {std::string("\xff\xff\xff\xff", 4), 0xFFFFFFFFu}}},
        {"a single byte key", 1, {{"a", 1}, {"b", 1}, {"b", 2}}},
        {"the longest key", 240, {{std::string(240, 'k'), 1}, {std::string(239, 'k') + "l", 2}}},
        // Keys are rebuilt eight bytes at a time: shared beginnings, own bytes and blanks
        // that start and end inside a word and across words.
        {"runs that start and end across words of eight bytes",
         40,
         {{"AB" + std::string(20, ' ') + '\x01' + std::string(17, ' '), 1},
          {"AB" + std::string(38, ' '), 2},
          {"NAME 1234567 OF ROW" + std::string(21, ' '), 3},
          {"NAME 1234568 OF ROW" + std::string(21, ' '), 9},
          {"NAME 12345680 OF ROW" + std::string(20, ' '), 4},
          {"NAME 1234568000000000000000000000000 OF ", 6},
          {"NAME 1234568000000000000000000000000 OFX", 6},
          {std::string(40, 'x'), 5},
          {std::string(39, 'x') + 'y', 5}}},
        {"a leaf full of one blank key, its last entries at the page's end", 3,
         [] {
             std::vector<CdxEntry> entries;
             for (std::uint32_t r = 1; r <= 162; ++r) {
                 entries.push_back({"   ", r});
             }
             return entries;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        ASSERT_TRUE(std::is_sorted(c.m_Entries.begin(), c.m_Entries.end()));
        CdxNode node;
        node.m_wAttributes = CdxNode::kLeaf;
        node.m_lLeft = 0x400;
        node.m_lRight = 0xA00;
        node.m_Entries = c.m_Entries;
        CdxPage page{};
        ASSERT_TRUE(EncodeNode(node, c.m_lKeyLength, page));
        CdxPackedNode decoded = CdxPackedNode::Decode(page, c.m_lKeyLength, "test").Value();
        EXPECT_TRUE(decoded.IsLeaf());
        EXPECT_FALSE(decoded.IsRoot());
        EXPECT_EQ(decoded.Left(), 0x400u);
        EXPECT_EQ(decoded.Right(), 0xA00u);
        EXPECT_EQ(EntriesOf(decoded), c.m_Entries);
        // Decoded straight into the form the page cache holds: the same node.
        std::shared_ptr<const CdxPackedNode> pShared =
            CdxPackedNode::DecodeShared(page, c.m_lKeyLength, "test").Value();
        EXPECT_EQ(EntriesOf(*pShared), c.m_Entries);
        EXPECT_EQ(pShared->Right(), 0xA00u);
        EXPECT_TRUE(pShared->Links().empty());
        // The packed form of the node itself, and the node unpacked, hold the same.
        EXPECT_EQ(EntriesOf(CdxPackedNode::Pack(node, c.m_lKeyLength)), c.m_Entries);
        CdxNode unpacked = decoded.Unpack();
        EXPECT_EQ(unpacked.m_Entries, c.m_Entries);
        EXPECT_EQ(unpacked.m_wAttributes, node.m_wAttributes);
        EXPECT_TRUE(unpacked.m_Children.empty());
        for (std::size_t i = 0; i < c.m_Entries.size(); ++i) {
            EXPECT_TRUE(decoded.Holds(i, c.m_Entries[i])) << i;
            CdxEntry other = c.m_Entries[i];
            ++other.m_lRecord;
            EXPECT_FALSE(decoded.Holds(i, other)) << i;
        }
    }
}

TEST(CdxPackedNode, InteriorNodesKeepEachChildBesideItsEntry) {
    std::size_t lKeyLength = 20;
    CdxNode node;
    node.m_wAttributes = CdxNode::kRoot;
    for (std::uint32_t i = 0; i < 17; ++i) {  // 17 entries of 28 bytes fill the page
        std::string key(lKeyLength, ' ');
        key.replace(0, 4, std::to_string(1000 + i * 3));
        node.m_Entries.push_back({key, 5 * i});
        node.m_Children.push_back(0x1000 + 0x200 * (16 - i));  // children in any page order
    }
    CdxPage page{};
    ASSERT_TRUE(EncodeNode(node, lKeyLength, page));
    CdxPackedNode decoded = CdxPackedNode::Decode(page, lKeyLength, "test").Value();
    EXPECT_FALSE(decoded.IsLeaf());
    EXPECT_TRUE(decoded.IsRoot());
    EXPECT_EQ(EntriesOf(decoded), node.m_Entries);
    auto children = [](const CdxPackedNode& in_Node) {
        return std::vector<std::uint32_t>(in_Node.Children().begin(), in_Node.Children().end());
    };
    EXPECT_EQ(children(decoded), node.m_Children);
    for (std::size_t i = 0; i < node.m_Children.size(); ++i) {
        EXPECT_EQ(decoded.Child(i), node.m_Children[i]);
        EXPECT_EQ(decoded.Record(i), node.m_Entries[i].m_lRecord);
    }
    EXPECT_EQ(decoded.Unpack().m_Children, node.m_Children);
    std::shared_ptr<const CdxPackedNode> pShared =
        CdxPackedNode::DecodeShared(page, lKeyLength, "test").Value();
    EXPECT_EQ(EntriesOf(*pShared), node.m_Entries);
    EXPECT_EQ(children(*pShared), node.m_Children);
    EXPECT_EQ(pShared->Links().size(), node.m_Children.size());
    EXPECT_EQ(children(CdxPackedNode::Pack(node, lKeyLength)), node.m_Children);
}

// Searches bisect a node and walks step through it: entries out of order, by key or by the
// record numbers of one key, are damage the decoding reports.
TEST(CdxPackedNode, EntriesOutOfOrderAreRefused) {
    struct Case {
        const char* m_What;
        bool m_bLeaf;
        std::vector<CdxEntry> m_Entries;
        std::size_t m_lKeyLength = 4;
    } cases[] = {
        {"leaf keys descending", true, {{"KEY2", 1}, {"KEY1", 2}}},
        {"leaf records of one key descending", true, {{"KEY1", 7}, {"KEY1", 3}}},
        {"leaf keys descending after a shared beginning",
         true,
         {{"KEY1", 1}, {"KEY3", 2}, {"KEY2", 3}}},
        {"interior keys descending", false, {{"KEY2", 1}, {"KEY1", 2}}},
        {"interior records of one key descending", false, {{"KEY1", 7}, {"KEY1", 3}}},
        {"leaf keys descending in the third word after the shared bytes",
         true,
         {{"AB" + std::string(38, ' '), 1},
          {"AB" + std::string(20, ' ') + '\x01' + std::string(17, ' '), 2}},
         40},
    };
    for (const Case& c : cases) {
        CdxNode node;
        node.m_wAttributes = c.m_bLeaf ? CdxNode::kLeaf : 0;
        node.m_Entries = c.m_Entries;
        if (!c.m_bLeaf) {
            node.m_Children = {0x400, 0x600};
        }
        CdxPage page{};
        const std::size_t lLength = c.m_lKeyLength;
        ASSERT_TRUE(EncodeNode(node, lLength, page)) << c.m_What;
        EXPECT_EQ(CdxPackedNode::Decode(page, lLength, "test").Code(), ErrorCode::Corrupt)
            << c.m_What;
        EXPECT_EQ(DecodeNode(page, lLength, "test").Code(), ErrorCode::Corrupt) << c.m_What;
        EXPECT_EQ(CdxPackedNode::DecodeShared(page, lLength, "test").Code(), ErrorCode::Corrupt)
            << c.m_What;
    }
    CdxPage page{};
    EXPECT_EQ(CdxPackedNode::Decode(page, 0, "test").Code(), ErrorCode::Corrupt) << "no key";
    EXPECT_EQ(CdxPackedNode::Decode(page, 241, "test").Code(), ErrorCode::Corrupt) << "key";
}

}  // namespace
}  // namespace plat::xbase
