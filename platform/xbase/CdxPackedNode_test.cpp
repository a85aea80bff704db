#include "platform/xbase/CdxPackedNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/ByteOrder.h"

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

// Leaves of keys of 1 to 240 bytes that share long and short beginnings with the key before
// them, end in many blanks or none, repeat one key under several records, and hold binary
// bytes; and an empty one.
struct LeafShape {
    const char* m_What;
    std::size_t m_lKeyLength;
    std::vector<CdxEntry> m_Entries;
};

std::vector<LeafShape> LeafShapes() {
    return {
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
        {"binary keys with zeros, inner blanks and high bytes",
         4,
         {{std::string("\0\0\0\0", 4), 1},
          {std::string("\0\0\0\x01", 4), 2},
          {std::string("\0 \0 ", 4), 3},
          {std::string("\x7f   ", 4), 3},
          {std::string("\x80\0\0\0", 4), 3},
          {std::string("\xff\xff\xff\xff", 4), 0xFFFFFFFFu}}},
        {"big-endian numbers, as an id tag holds them", 4,
         [] {
             std::vector<CdxEntry> entries;
             for (std::uint32_t n = 100; n < 200; ++n) {  // across a byte boundary
                 std::string key(4, '\0');
                 StoreBe32(reinterpret_cast<std::uint8_t*>(key.data()), n * 2);
                 entries.push_back({key, n});
             }
             return entries;
         }()},
        {"a single byte key", 1, {{"a", 1}, {"b", 1}, {"b", 2}, {"d", 7}}},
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
        {"an empty leaf", 8, {}},
    };
}

// Each key is rebuilt in the node's one buffer from the bytes the key before it left there,
// so a wrong offset or a blank count applied to the wrong key shows as a wrong key.
TEST(CdxPackedNode, LeavesDecodeEveryKeyWhateverItShares) {
    for (const LeafShape& c : LeafShapes()) {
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

CdxPage EncodedLeaf(const LeafShape& in_Shape) {
    CdxNode node;
    node.m_wAttributes = CdxNode::kLeaf;
    node.m_Entries = in_Shape.m_Entries;
    CdxPage page{};
    EXPECT_TRUE(EncodeNode(node, in_Shape.m_lKeyLength, page)) << in_Shape.m_What;
    return page;
}

// The entries sought in a leaf: each entry, with the record number before and after it, the
// key alone (record 0 and the highest), keys between and around them, and beginnings of keys
// (shorter than the key length, as a seek of part of a key asks).
std::vector<CdxEntry> Targets(const LeafShape& in_Shape) {
    std::vector<CdxEntry> targets = {{std::string(in_Shape.m_lKeyLength, '\0'), 0},
                                     {std::string(in_Shape.m_lKeyLength, '\xff'), 0xFFFFFFFFu},
                                     {"", 0},
                                     {"N", 0},
                                     {"SAME", 0}};
    for (const CdxEntry& entry : in_Shape.m_Entries) {
        targets.push_back(entry);
        targets.push_back({entry.m_Key, entry.m_lRecord + 1});
        targets.push_back({entry.m_Key, entry.m_lRecord - 1});
        targets.push_back({entry.m_Key, 0});
        std::string above = entry.m_Key;
        above.back() = static_cast<char>(above.back() + 1);
        targets.push_back({above, 0});
        targets.push_back({entry.m_Key.substr(0, entry.m_Key.size() / 2), 0});
        targets.push_back({entry.m_Key.substr(0, entry.m_Key.size() - 1), 0xFFFFFFFFu});
    }
    return targets;
}

// What a search of the decoded node answers: the index of the first entry not less than the
// target (greater, in_bAfter).
std::size_t DecodedLowerBound(const std::vector<CdxEntry>& in_Entries, const CdxEntry& in_Target,
                              bool in_bAfter) {
    auto at = in_bAfter ? std::upper_bound(in_Entries.begin(), in_Entries.end(), in_Target)
                        : std::lower_bound(in_Entries.begin(), in_Entries.end(), in_Target);
    return static_cast<std::size_t>(at - in_Entries.begin());
}

// A leaf searched in its encoded form answers what a search of its decoded node answers: the
// position, the entry there or the one before it, whether its keys keep to the bounds of
// their parent; and searched again once checked (SearchCheckedLeaf), the same again.
TEST(CdxPackedNode, AnEncodedLeafSearchAnswersWhatTheDecodedNodeAnswers) {
    for (const LeafShape& shape : LeafShapes()) {
        SCOPED_TRACE(shape.m_What);
        ASSERT_TRUE(std::is_sorted(shape.m_Entries.begin(), shape.m_Entries.end()));
        const CdxPage page = EncodedLeaf(shape);
        const std::vector<CdxEntry> decoded =
            EntriesOf(CdxPackedNode::Decode(page, shape.m_lKeyLength, "test").Value());
        ASSERT_EQ(decoded, shape.m_Entries);
        for (const CdxEntry& target : Targets(shape)) {
            for (bool bAfter : {false, true}) {
                for (bool bBefore : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "target " << ::testing::PrintToString(target.m_Key) << "/"
                                 << target.m_lRecord << " after " << bAfter << " before "
                                 << bBefore);
                    CdxLeafSearch search;
                    search.m_pTarget = &target;
                    search.m_bAfter = bAfter;
                    search.m_bBefore = bBefore;
                    const std::size_t lExpected = DecodedLowerBound(decoded, target, bAfter);
                    CdxEntry answer{"stale", 99};
                    CdxLeafFound found =
                        CdxPackedNode::SearchLeaf(page, shape.m_lKeyLength, search, answer, "test")
                            .Value();
                    EXPECT_EQ(found.m_lIndex, lExpected);
                    EXPECT_EQ(found.m_lSize, decoded.size());
                    EXPECT_FALSE(found.m_bOutside);
                    const std::size_t lCopied = bBefore ? lExpected - 1 : lExpected;
                    if ((bBefore && lExpected > 0) || (!bBefore && lExpected < decoded.size())) {
                        EXPECT_EQ(answer, decoded[lCopied]);
                    } else {
                        EXPECT_EQ(answer, (CdxEntry{"stale", 99})) << "nothing to copy";
                    }
                    if (bBefore) {
                        continue;
                    }
                    CdxEntry checkedAnswer;
                    std::optional<CdxLeafFound> checked = CdxPackedNode::SearchCheckedLeaf(
                        page, shape.m_lKeyLength, search, checkedAnswer);
                    ASSERT_EQ(checked.has_value(), lExpected < decoded.size());
                    if (checked) {
                        EXPECT_EQ(checked->m_lIndex, lExpected);
                        EXPECT_EQ(checkedAnswer, decoded[lExpected]);
                        EXPECT_FALSE(checked->m_bOutside);
                    }
                }
            }
        }
        if (decoded.empty()) {
            continue;
        }
        // Bounds a parent gives: the first key not below the entry before the leaf's, the last
        // not above the leaf's own entry (keys alone).
        struct Bounds {
            const char* m_What;
            std::string m_Low;
            std::string m_High;
            bool m_bOutside;
        };
        const std::string& first = decoded.front().m_Key;
        const std::string& last = decoded.back().m_Key;
        const Bounds bounds[] = {
            {"the leaf's own first and last keys", first, last, false},
            {"no lower bound", "", last, false},
            {"a first key below the lower bound", last, "", first < last},
            {"a last key above the upper bound", "", first, first < last},
            {"a key longer than the first", first + "\x01", "", true},
        };
        for (const Bounds& b : bounds) {
            CdxLeafSearch search;
            search.m_pTarget = &decoded.back();
            search.m_Low = b.m_Low;
            search.m_High = b.m_High;
            CdxEntry answer;
            EXPECT_EQ(CdxPackedNode::SearchLeaf(page, shape.m_lKeyLength, search, answer, "test")
                          .Value()
                          .m_bOutside,
                      b.m_bOutside)
                << b.m_What;
        }
    }
}

// A damaged leaf fails its encoded search exactly when its decoding fails, with the same
// damage reported, and otherwise answers as its decoded node does; searched as checked, it
// answers something or nothing, and never reads outside its page (checked under the address
// sanitizer).
TEST(CdxPackedNode, AnEncodedLeafSearchFailsWhereDecodingFails) {
    for (const LeafShape& shape : LeafShapes()) {
        SCOPED_TRACE(shape.m_What);
        const CdxPage good = EncodedLeaf(shape);
        const std::vector<CdxEntry> targets = Targets(shape);
        std::size_t lFailed = 0;
        for (std::size_t lAt = 0; lAt < kCdxPageSize; ++lAt) {
            for (int flip : {0x01, 0x10, 0x80}) {
                CdxPage page = good;
                page[lAt] = static_cast<std::uint8_t>(page[lAt] ^ flip);
                if ((page[0] & CdxNode::kLeaf) == 0) {
                    continue;  // no longer a leaf: never searched encoded
                }
                Result<CdxPackedNode> decoded =
                    CdxPackedNode::Decode(page, shape.m_lKeyLength, "p");
                for (std::size_t t = 0; t < targets.size(); t += 5) {
                    CdxLeafSearch search;
                    search.m_pTarget = &targets[t];
                    CdxEntry answer;
                    Result<CdxLeafFound> found =
                        CdxPackedNode::SearchLeaf(page, shape.m_lKeyLength, search, answer, "p");
                    ASSERT_EQ(found.IsOk(), decoded.IsOk()) << "byte " << lAt << " xor " << flip;
                    CdxEntry checkedAnswer;
                    static_cast<void>(CdxPackedNode::SearchCheckedLeaf(
                        page, shape.m_lKeyLength, search, checkedAnswer));  // any answer
                    if (!found) {
                        ++lFailed;
                        EXPECT_EQ(found.Code(), ErrorCode::Corrupt);
                        EXPECT_EQ(found.Message(), decoded.Message());
                        continue;
                    }
                    std::vector<CdxEntry> entries = EntriesOf(*decoded);
                    EXPECT_EQ(found->m_lIndex, DecodedLowerBound(entries, targets[t], false))
                        << "byte " << lAt << " xor " << flip;
                }
            }
        }
        if (!shape.m_Entries.empty()) {
            EXPECT_GT(lFailed, 0u) << "no damage met";
        }
    }
    // Keys out of order where their bytes differ first, later in the key, or in the record
    // numbers of one key.
    for (std::vector<CdxEntry> entries : std::vector<std::vector<CdxEntry>>{
             {{"KEY1", 1}, {"KEY3", 2}, {"KEY2", 3}, {"KEY4", 4}},
             {{"KEY1", 7}, {"KEY1", 3}},
             {{"A   ", 1}, {"B   ", 1}, {"C   ", 1}, {"D   ", 1}, {"E   ", 1}, {"BB  ", 1}}}) {
        CdxPage page = EncodedLeaf({"out of order", 4, entries});
        const CdxEntry first = entries.front();
        CdxLeafSearch search;
        search.m_pTarget = &first;  // found at once: the keys after it are checked all the same
        CdxEntry answer;
        Result<CdxLeafFound> found = CdxPackedNode::SearchLeaf(page, 4, search, answer, "p");
        EXPECT_EQ(found.Code(), ErrorCode::Corrupt);
        EXPECT_NE(found.Message().find("out of order"), std::string::npos) << found.Message();
    }
}

}  // namespace
}  // namespace plat::xbase
