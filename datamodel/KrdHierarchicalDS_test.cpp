#include "datamodel/KrdHierarchicalDS.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "pages/KrdQLMediaDO.h"

namespace {

using krd::testing::DataSourceTest;

// One node of a test tree: its number and its parent's (0 for the root). Brothers are
// numbered in the order they are listed.
struct Node {
    std::uint32_t m_lId;
    std::uint32_t m_lParent;
};

// The tree used by most tests:
//   1 ( 2 ( 5 6 ) 3 4 ( 7 ( 8 ) ) )
const std::vector<Node> kSample = {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 4}, {8, 7}};

class HierarchicalDSTest : public DataSourceTest {
protected:
    // The tree table laid out like the briefcase's tree fields, with "ID" and "TREE" unique,
    // so that two records sharing a place would hide one of them.
    void CreateTable(const std::vector<Node>& in_Nodes) {
        KrdTableCodebase table;
        EXPECT_EQ(0, table.AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("NAME", 'C', 20, 0));
        EXPECT_EQ(0, table.AddField("NAMESORT", 'C', 20, 0));
        EXPECT_EQ(0, table.AddField("PARENTID", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("NUMCHILD", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("CHILDNUM", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("DOTYPE", 'C', 1, 0));
        EXPECT_EQ(0, table.AddTag("ID", "ID", nullptr, true, false, false));
        EXPECT_EQ(0, table.AddTag("TREE", "PARENTID+CHILDNUM", nullptr, true, false, false));
        ASSERT_EQ(0, table.Open(Base("tree"), 1, 0, 0, 0));
        std::map<std::uint32_t, std::uint32_t> counts;
        for (const Node& node : in_Nodes) {
            ++counts[node.m_lParent];
        }
        std::map<std::uint32_t, std::uint32_t> placed;
        for (const Node& node : in_Nodes) {
            AppendRaw(table, node.m_lId, node.m_lParent, ++placed[node.m_lParent],
                      counts[node.m_lId]);
        }
    }

    static void AppendRaw(KrdTable& io_Table, std::uint32_t in_lId, std::uint32_t in_lParent,
                          std::uint32_t in_lChildNum, std::uint32_t in_lNumChild,
                          KrdDOType in_DOType = KrdDOType::kQLMedia) {
        const wstring name = WidenText("n" + std::to_string(in_lId));
        ASSERT_EQ(0, io_Table.AppendStart());
        ASSERT_EQ(0, io_Table.Blank());
        ASSERT_EQ(0, io_Table.AssignUInt32("ID", in_lId));
        ASSERT_EQ(0, io_Table.AssignString("NAME", name));
        ASSERT_EQ(0, io_Table.AssignString("NAMESORT", name));
        ASSERT_EQ(0, io_Table.AssignUInt32("PARENTID", in_lParent));
        ASSERT_EQ(0, io_Table.AssignUInt32("CHILDNUM", in_lChildNum));
        ASSERT_EQ(0, io_Table.AssignUInt32("NUMCHILD", in_lNumChild));
        ASSERT_EQ(0, io_Table.AssignByte("DOTYPE", StoredDOType(in_DOType)));
        ASSERT_EQ(0, io_Table.Append());
    }

    // Opens the source on a table of raw records {ID, PARENTID, CHILDNUM, NUMCHILD}, which
    // need not form a sound tree.
    void OpenRawSource(const std::vector<std::array<std::uint32_t, 4>>& in_Records) {
        CreateTable({});
        {
            KrdTableCodebase table;
            ASSERT_EQ(0, table.Open(Base("tree"), 0, 0, 0, 0));
            for (const auto& record : in_Records) {
                AppendRaw(table, record[0], record[1], record[2], record[3]);
            }
        }
        ASSERT_TRUE(m_Source.Open(Base("tree"), 1, 0, KrdDOType::kPerRecord, true));
    }

    // The names of children 1 to in_lCount of a node asked for in turn ("-" for none).
    std::string ChildrenInTurn(std::uint32_t in_lParent, std::uint32_t in_lCount) {
        std::string names;
        auto pParent = Handle(in_lParent);
        for (std::uint32_t n = 1; n <= in_lCount; ++n) {
            names += (n == 1 ? "" : " ") + NameOf(m_Source.GetChild(*pParent, n));
        }
        return names;
    }

    void OpenSource(const std::vector<Node>& in_Nodes = kSample) {
        CreateTable(in_Nodes);
        ASSERT_TRUE(m_Source.Open(Base("tree"), 1, 0, KrdDOType::kPerRecord, true));
    }

    KrdTable& Table() { return *m_Source.GetTable(); }

    // An object standing for node in_lId, as a caller holding only its number would have it.
    static std::unique_ptr<KrdQLMediaDO> Handle(std::uint32_t in_lId) {
        auto pObject = std::make_unique<KrdQLMediaDO>();
        pObject->SetID(KrdLocalMOID(in_lId));
        return pObject;
    }

    // A new child object without an identifier.
    static std::unique_ptr<KrdQLMediaDO> NewChild(const std::string& in_Name) {
        auto pObject = std::make_unique<KrdQLMediaDO>();
        pObject->SetName(WidenText(in_Name));
        return pObject;
    }

    // Walks every live record and checks the tree they form: unique numbers, one root at
    // (0, 1), every parent present, the children of each node numbered 1..NUMCHILD without
    // gaps and found at their place through "TREE", every record reachable from the root.
    // Answers the tree as "1(2(5 6) 3 4(7(8)))", or what is wrong.
    std::string Shape() {
        struct Record {
            std::uint32_t m_lParent = 0;
            std::uint32_t m_lChildNum = 0;
            std::uint32_t m_lNumChild = 0;
        };
        KrdTable& table = Table();
        std::map<std::uint32_t, Record> records;
        std::map<std::uint32_t, std::set<std::uint32_t>> children;  // by parent: places
        for (int rc = table.Top(nullptr); rc == 0 && !table.IsEof(); rc = table.Skip(nullptr, 1)) {
            std::uint32_t lId = 0;
            Record record;
            if (table.GetUInt32("ID", lId) != 0 ||
                table.GetUInt32("PARENTID", record.m_lParent) != 0 ||
                table.GetUInt32("CHILDNUM", record.m_lChildNum) != 0 ||
                table.GetUInt32("NUMCHILD", record.m_lNumChild) != 0) {
                return "unreadable record " + std::to_string(table.GetRecordNumber());
            }
            if (!records.emplace(lId, record).second) {
                return "two records " + std::to_string(lId);
            }
            if (!children[record.m_lParent].insert(record.m_lChildNum).second) {
                return "two children at " + std::to_string(record.m_lParent) + "," +
                       std::to_string(record.m_lChildNum);
            }
        }
        if (records.empty()) {
            return "";
        }
        for (const auto& [lId, record] : records) {
            if (record.m_lParent != 0 && records.count(record.m_lParent) == 0) {
                return "no parent for " + std::to_string(lId);
            }
            const std::set<std::uint32_t>& places = children[lId];
            if (places.size() != record.m_lNumChild ||
                (!places.empty() && (*places.begin() != 1 || *places.rbegin() != places.size()))) {
                return "children of " + std::to_string(lId) + " do not match NUMCHILD";
            }
        }
        if (children[0] != std::set<std::uint32_t>{1}) {
            return "not one root";
        }
        std::size_t lSeen = 0;
        std::string shape = Render(0, 1, lSeen);
        if (lSeen != records.size()) {
            return "unreachable records in " + shape;
        }
        return shape;
    }

    // The node at (parent, place) and its subtree, found through "TREE".
    std::string Render(std::uint32_t in_lParent, std::uint32_t in_lPlace, std::size_t& io_lSeen) {
        KrdTable& table = Table();
        if (++io_lSeen > 1000 ||
            table.SeekInt32Pair(static_cast<std::int32_t>(in_lParent),
                                static_cast<std::int32_t>(in_lPlace), "TREE", true) != 0) {
            return "?";
        }
        std::uint32_t lId = 0;
        std::uint32_t lNumChild = 0;
        if (table.GetUInt32("ID", lId) != 0 || table.GetUInt32("NUMCHILD", lNumChild) != 0) {
            return "?";
        }
        std::string out = std::to_string(lId);
        for (std::uint32_t k = 1; k <= lNumChild; ++k) {
            out += (k == 1 ? "(" : " ") + Render(lId, k, io_lSeen);
        }
        return lNumChild != 0 ? out + ")" : out;
    }

    static std::string PathIds(const std::unique_ptr<KrdDOPath>& in_pPath) {
        if (!in_pPath) {
            return "null";
        }
        std::string out;
        for (const auto& pObject : *in_pPath) {
            out += (out.empty() ? "" : " ") + std::to_string(IdOf(*pObject));
        }
        return out;
    }

    std::uint32_t LiveRecords() {
        std::uint32_t lCount = 0;
        for (int rc = Table().Top(nullptr); rc == 0 && !Table().IsEof();
             rc = Table().Skip(nullptr, 1)) {
            ++lCount;
        }
        return lCount;
    }

    KrdHierarchicalDS m_Source{KrdDSType::kBriefcase};
};

TEST_F(HierarchicalDSTest, HelperSeesTheSampleTree) {
    OpenSource();
    EXPECT_EQ(Shape(), "1(2(5 6) 3 4(7(8)))");
    EXPECT_EQ(m_Source.GetTableName(), u"tree");
}

TEST_F(HierarchicalDSTest, RootChildLeafAndPath) {
    OpenSource();
    auto pRoot = m_Source.GetRoot();
    ASSERT_TRUE(pRoot);
    EXPECT_EQ(IdOf(*pRoot), 1u);
    EXPECT_EQ(pRoot->GetDOType(), KrdDOType::kQLMedia);

    auto pParent = Handle(4);
    EXPECT_EQ(NameOf(m_Source.GetChild(*pParent, 1)), "n7");
    EXPECT_EQ(NameOf(m_Source.GetChild(*pParent, 2)), "-");
    KrdQLMediaDO noID;
    EXPECT_EQ(NameOf(m_Source.GetChild(noID, 1)), "-");

    EXPECT_EQ(NameOf(m_Source.GetLeaf(1, false)), "n5");
    EXPECT_EQ(NameOf(m_Source.GetLeaf(1, true)), "n8");
    EXPECT_EQ(NameOf(m_Source.GetLeaf(3, true)), "n3");
    EXPECT_EQ(NameOf(m_Source.GetLeaf(99, false)), "-");

    EXPECT_EQ(PathIds(m_Source.GetPath(*Handle(8))), "8 7 4 1");
    EXPECT_EQ(PathIds(m_Source.GetPath(*Handle(1))), "1");
    EXPECT_EQ(PathIds(m_Source.GetPath(*Handle(99))), "null");
    EXPECT_EQ(PathIds(m_Source.GetPath(noID)), "null");
    // The path starts with a clone of the object given, not a reread.
    auto pEight = Handle(8);
    pEight->SetName(u"mine");
    EXPECT_EQ(NarrowText((*m_Source.GetPath(*pEight))[0]->GetName()), "mine");

    auto pFresh = m_Source.Reload(*pEight);
    ASSERT_TRUE(pFresh);
    EXPECT_EQ(NameOf(pFresh), "n8");
    EXPECT_EQ(dynamic_cast<KrdHierarchicalDO&>(*pFresh).GetChildNumber(), 1u);
    EXPECT_FALSE(m_Source.Reload(*Handle(99)));
}

// Children asked for in turn step to the next record in tree order; a duplicate or missing
// number answers what a seek of that place answers.
TEST_F(HierarchicalDSTest, ChildrenInTurnMatchTheirPlaces) {
    OpenSource();
    EXPECT_EQ(ChildrenInTurn(1, 4), "n2 n3 n4 -");
}

TEST_F(HierarchicalDSTest, ChildrenInTurnOverDuplicateAndMissingPlaces) {
    // Node 3 is a second child 1 of 1; 1 has no child 2 and no child 4.
    OpenRawSource(
        {{1, 0, 1, 6}, {2, 1, 1, 0}, {3, 1, 1, 0}, {4, 1, 3, 1}, {5, 4, 1, 0}, {6, 1, 5, 0}});
    EXPECT_EQ(ChildrenInTurn(1, 6), "n2 - n4 - n6 -");
    // The table stands on the last child of 4 when child 2 of 4 is asked for.
    EXPECT_EQ(ChildrenInTurn(4, 2), "n5 -");
}

TEST_F(HierarchicalDSTest, RootMissingGivesNoRoot) {
    OpenSource({{2, 1}, {3, 1}});
    EXPECT_FALSE(m_Source.GetRoot());
}

// The leaves in tree order are 5 6 3 8; the walk goes both ways over all of them, and a node
// with children leads to its own first (next) or last (previous) leaf.
TEST_F(HierarchicalDSTest, LeafWalksInBothDirections) {
    OpenSource();
    struct Case {
        std::uint32_t m_lFrom;
        const char* m_pNext;
        const char* m_pPrevious;
    };
    const Case cases[] = {
        {5, "6 2 1", "null"},      {6, "3 1", "5 2 1"},     {3, "8 7 4 1", "6 2 1"},
        {8, "null", "3 1"},        {1, "5 2 1", "8 7 4 1"}, {2, "5 2 1", "6 2 1"},
        {4, "8 7 4 1", "8 7 4 1"}, {99, "null", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_lFrom);
        EXPECT_EQ(PathIds(m_Source.GetNextLeafPath(*Handle(c.m_lFrom))), c.m_pNext);
        EXPECT_EQ(PathIds(m_Source.GetPreviousLeafPath(*Handle(c.m_lFrom))), c.m_pPrevious);
    }
}

TEST_F(HierarchicalDSTest, InsertChildOpensTheGapAtItsPlace) {
    struct Case {
        std::uint32_t m_lParent;
        std::uint32_t m_lPosition;
        const char* m_pShape;
    };
    // The new child draws number 9.
    const Case cases[] = {
        {1, 1, "1(9 2(5 6) 3 4(7(8)))"},  {1, 2, "1(2(5 6) 9 3 4(7(8)))"},
        {1, 4, "1(2(5 6) 3 4(7(8)) 9)"},  {3, 1, "1(2(5 6) 3(9) 4(7(8)))"},
        {8, 1, "1(2(5 6) 3 4(7(8(9))))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pShape);
        OpenSource();
        auto pChild = NewChild("new");
        ASSERT_TRUE(m_Source.InsertChild(*Handle(c.m_lParent), *pChild, c.m_lPosition));
        EXPECT_EQ(Shape(), c.m_pShape);
        // The child's new identifier is the record's number.
        EXPECT_EQ(IdOf(*pChild), 9u);
        auto pStored = m_Source.GetDOByID(KrdDOID(9));
        EXPECT_EQ(NameOf(pStored), "new");
        ASSERT_EQ(0, m_Source.GetTable()->Close());
    }
}

TEST_F(HierarchicalDSTest, InsertChildRefusesWhatWouldBreakTheNumbering) {
    OpenSource();
    auto pChild = NewChild("new");
    EXPECT_FALSE(m_Source.InsertChild(*Handle(1), *pChild, 0));
    EXPECT_FALSE(m_Source.InsertChild(*Handle(1), *pChild, 5));
    EXPECT_FALSE(m_Source.InsertChild(*Handle(99), *pChild, 1));
    KrdQLMediaDO noID;
    EXPECT_FALSE(m_Source.InsertChild(noID, *pChild, 1));
    EXPECT_EQ(Shape(), "1(2(5 6) 3 4(7(8)))");
    // Nothing was drawn for the refused child.
    EXPECT_EQ(pChild->GetID(nullptr, false), nullptr);
}

TEST_F(HierarchicalDSTest, InsertChildKeepsAFreeNumberAndDrawsForATakenOne) {
    OpenSource();
    auto pFree = Handle(40);
    ASSERT_TRUE(m_Source.InsertChild(*Handle(3), *pFree, 1));
    EXPECT_EQ(IdOf(*pFree), 40u);
    // A child read from the tree holds a taken number and its old tree fields: it is stored
    // as a new node with a new number, at the place asked for.
    auto pCopy = m_Source.Reload(*Handle(6));
    ASSERT_TRUE(pCopy);
    ASSERT_TRUE(m_Source.InsertChild(*Handle(4), *pCopy, 2));
    EXPECT_EQ(IdOf(*pCopy), 41u);
    // An identifier that does not know its number yet draws one too.
    auto pUnknown = Handle(kNoDOID);
    ASSERT_TRUE(m_Source.InsertChild(*Handle(1), *pUnknown, 4));
    EXPECT_EQ(IdOf(*pUnknown), 42u);
    EXPECT_EQ(Shape(), "1(2(5 6) 3(40) 4(7(8) 41) 42)");
}

// A table opened by another handle that denies writing opens read-only here: the insert
// answers false and the tree stays as it was.
TEST_F(HierarchicalDSTest, InsertChildReportsATableThatRefusesWrites) {
    CreateTable(kSample);
    KrdTableCodebase owner;
    ASSERT_EQ(0, owner.Open(Base("tree"), 0, 0, 0, 0));
    ASSERT_TRUE(m_Source.Open(Base("tree"), 1, 0, KrdDOType::kPerRecord, true));
    auto pChild = NewChild("new");
    EXPECT_FALSE(m_Source.InsertChild(*Handle(1), *pChild, 1));
    EXPECT_FALSE(m_Source.MoveEntry(*Handle(2), 3));
    EXPECT_EQ(Shape(), "1(2(5 6) 3 4(7(8)))");
}

TEST_F(HierarchicalDSTest, RemoveChildTakesTheSubtreeAndClosesTheGap) {
    for (bool bPack : {true, false}) {
        SCOPED_TRACE(bPack ? "pack" : "no pack");
        OpenSource();
        m_Source.SetPackAfterRemoval(bPack);
        // The first of the root's three children, with its two children.
        ASSERT_TRUE(m_Source.RemoveChild(*Handle(1), 1));
        EXPECT_EQ(Shape(), "1(3 4(7(8)))");
        EXPECT_EQ(LiveRecords(), 5u);
        EXPECT_EQ(Table().GetRecordCount(), bPack ? 5 : 8);
        EXPECT_FALSE(m_Source.RemoveChild(*Handle(1), 3));
        ASSERT_TRUE(m_Source.RemoveChild(*Handle(4), 1));
        EXPECT_EQ(Shape(), "1(3 4)");
        ASSERT_EQ(0, m_Source.GetTable()->Close());
    }
}

TEST_F(HierarchicalDSTest, DeleteSubtreeOfAMiddleChildAndOfTheRoot) {
    OpenSource({{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 3}, {6, 3}});
    ASSERT_TRUE(m_Source.DeleteSubtree(3));
    EXPECT_EQ(Shape(), "1(2 4)");
    EXPECT_FALSE(m_Source.DeleteSubtree(3));
    ASSERT_TRUE(m_Source.DeleteSubtree(1));
    EXPECT_EQ(LiveRecords(), 0u);
}

// A web page kept as a local copy is made as its own object before its record goes.
TEST_F(HierarchicalDSTest, DeleteSubtreeRemovesALocalPageNode) {
    CreateTable(kSample);
    {
        KrdTableCodebase table;
        ASSERT_EQ(0, table.Open(Base("tree"), 0, 0, 0, 0));
        ASSERT_EQ(0, table.SeekUInt32(3, "ID", true));
        ASSERT_EQ(0, table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kLocalUrlMedia)));
        ASSERT_EQ(0, table.WriteRecord());
    }
    ASSERT_TRUE(m_Source.Open(Base("tree"), 1, 0, KrdDOType::kPerRecord, true));
    ASSERT_TRUE(m_Source.RemoveChild(*Handle(1), 2));
    EXPECT_EQ(Shape(), "1(2(5 6) 4(7(8)))");
}

TEST_F(HierarchicalDSTest, MoveEntryAmongBrothers) {
    OpenSource({{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}});
    auto pTwo = Handle(2);
    ASSERT_TRUE(m_Source.MoveEntry(*pTwo, 3));
    EXPECT_EQ(Shape(), "1(3 4 2(6) 5)");
    // The object was read again: it knows its new place and its name.
    EXPECT_EQ(pTwo->GetChildNumber(), 3u);
    EXPECT_EQ(NarrowText(pTwo->GetName()), "n2");
    ASSERT_TRUE(m_Source.MoveEntry(*pTwo, 1));
    EXPECT_EQ(Shape(), "1(2(6) 3 4 5)");
    ASSERT_TRUE(m_Source.MoveEntry(*Handle(5), 2));
    EXPECT_EQ(Shape(), "1(2(6) 5 3 4)");
    ASSERT_TRUE(m_Source.MoveEntry(*Handle(2), 4));
    EXPECT_EQ(Shape(), "1(5 3 4 2(6))");

    for (std::uint32_t lPosition : {0u, 4u, 5u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(lPosition);
        EXPECT_FALSE(m_Source.MoveEntry(*Handle(2), lPosition));
    }
    EXPECT_FALSE(m_Source.MoveEntry(*Handle(6), 2));
    EXPECT_FALSE(m_Source.MoveEntry(*Handle(99), 1));
    EXPECT_EQ(Shape(), "1(5 3 4 2(6))");
}

// Brothers put into an order at once: listed first in the order given, the others after them
// as they stood; a unique "TREE" tag never sees two brothers at one place (Shape would show a
// hidden record).
TEST_F(HierarchicalDSTest, SetChildOrderPlacesTheListedBrothersFirst) {
    struct Case {
        std::vector<std::uint32_t> m_Order;
        bool m_bResult;
        std::string m_Shape;
    };
    const Case cases[] = {
        {{5, 4, 3, 2}, true, "1(5 4 3 2(9))"},  // one exchange of two cycles
        {{3, 4, 5, 2}, true, "1(3 4 5 2(9))"},  // one cycle of four
        {{2, 3, 4, 5}, true, "1(2(9) 3 4 5)"},  // already in place
        {{4, 2}, true, "1(4 2(9) 3 5)"},        // the rest follow in their order
        {{}, true, "1(2(9) 3 4 5)"},            // nothing listed
        {{3, 3}, false, "1(2(9) 3 4 5)"},       // listed twice
        {{3, 9}, false, "1(2(9) 3 4 5)"},       // another parent
        {{3, 99}, false, "1(2(9) 3 4 5)"},      // no record
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_Shape);
        OpenSource({{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {9, 2}});
        std::vector<std::unique_ptr<KrdQLMediaDO>> handles;
        std::vector<KrdDO*> order;
        for (std::uint32_t lId : test.m_Order) {
            handles.push_back(Handle(lId));
            order.push_back(handles.back().get());
        }
        EXPECT_EQ(test.m_bResult, m_Source.SetChildOrder(order));
        EXPECT_EQ(test.m_Shape, Shape());
        ASSERT_EQ(0, m_Source.GetTable()->Close());
    }
}

// An object read before its brothers moved still holds its old place: writing it back
// changes its own fields only.
TEST_F(HierarchicalDSTest, UpdateDOKeepsTheTreeFields) {
    OpenSource();
    auto pThree = m_Source.Reload(*Handle(3));
    ASSERT_TRUE(pThree);
    auto pChild = NewChild("new");
    ASSERT_TRUE(m_Source.InsertChild(*Handle(1), *pChild, 1));
    ASSERT_TRUE(m_Source.InsertChild(*Handle(3), *NewChild("under"), 1));
    pThree->SetName(u"renamed");
    ASSERT_TRUE(m_Source.UpdateDO(*pThree));
    EXPECT_EQ(Shape(), "1(9 2(5 6) 3(10) 4(7(8)))");
    EXPECT_EQ(NameOf(m_Source.Reload(*Handle(3))), "renamed");
    EXPECT_FALSE(m_Source.UpdateDO(*Handle(99)));
}

TEST_F(HierarchicalDSTest, InsertChildBatchOpensGapsForItsCaller) {
    OpenSource({{1, 0}, {2, 1}, {3, 1}});
    auto pParent = m_Source.Reload(*Handle(1));
    ASSERT_TRUE(pParent);
    // Two children go in before the two brothers: the first call opens a gap of two at place
    // 1 and fills its last place; the second fills place 1; the caller sets the count.
    int lCount = 0;
    auto pFirst = NewChild("first");
    ASSERT_TRUE(m_Source.InsertChildBatch(*pParent, *pFirst, 1, 2, &lCount));
    EXPECT_EQ(lCount, 2);
    // A child without an identifier gets none; its record has the number 4.
    EXPECT_EQ(pFirst->GetID(nullptr, false), nullptr);
    auto pSecond = Handle(kNoDOID);
    ASSERT_TRUE(m_Source.InsertChildBatch(*pParent, *pSecond, 1, 1, &lCount));
    EXPECT_EQ(lCount, 1);
    EXPECT_EQ(IdOf(*pSecond), 5u);
    ASSERT_EQ(0, Table().SeekUInt32(1, "ID", true));
    ASSERT_EQ(0, Table().AssignUInt32("NUMCHILD", 4));
    ASSERT_EQ(0, Table().WriteRecord());
    EXPECT_EQ(Shape(), "1(5 4 2 3)");

    int lNegative = -1;
    EXPECT_FALSE(m_Source.InsertChildBatch(*pParent, *NewChild("x"), 1, 1, &lNegative));
    EXPECT_FALSE(m_Source.InsertChildBatch(*pParent, *NewChild("x"), 1, -1, &lCount));
    EXPECT_FALSE(m_Source.InsertChildBatch(*pParent, *NewChild("x"), 1, 1, nullptr));
    KrdQLMediaDO noID;
    EXPECT_FALSE(m_Source.InsertChildBatch(noID, *NewChild("x"), 1, 1, &lCount));
    EXPECT_EQ(Shape(), "1(5 4 2 3)");
}

// A damaged table whose PARENTID links go round: 2 is 3's parent and 3 is 2's, and 9 is its
// own parent; the leaf 5 stands under 2 at the place of 3, so that a climb from it finds
// each node its parent's last child. Every walk stops and answers failure.
TEST_F(HierarchicalDSTest, WalksStopOnACycle) {
    OpenRawSource({{1, 0, 1, 1}, {2, 3, 1, 1}, {3, 2, 1, 1}, {9, 9, 1, 1}, {5, 2, 1, 0}});
    for (std::uint32_t lId : {2u, 3u, 9u}) {
        SCOPED_TRACE(lId);
        EXPECT_EQ(PathIds(m_Source.GetPath(*Handle(lId))), "null");
        EXPECT_FALSE(m_Source.GetLeaf(lId, false));
        EXPECT_FALSE(m_Source.GetLeaf(lId, true));
        EXPECT_EQ(PathIds(m_Source.GetNextLeafPath(*Handle(lId))), "null");
        EXPECT_EQ(PathIds(m_Source.GetPreviousLeafPath(*Handle(lId))), "null");
        EXPECT_FALSE(m_Source.DeleteSubtree(lId));
    }
    EXPECT_EQ(PathIds(m_Source.GetNextLeafPath(*Handle(5))), "null");
    EXPECT_EQ(PathIds(m_Source.GetPreviousLeafPath(*Handle(5))), "null");
    // Nothing of the cycle was removed.
    EXPECT_EQ(LiveRecords(), 5u);
}

TEST_F(HierarchicalDSTest, SourceWithoutTableAnswersFailure) {
    auto pChild = NewChild("x");
    EXPECT_FALSE(m_Source.GetRoot());
    EXPECT_FALSE(m_Source.InsertChild(*Handle(1), *pChild, 1));
    EXPECT_FALSE(m_Source.MoveEntry(*Handle(1), 1));
    EXPECT_FALSE(m_Source.DeleteSubtree(1));
    EXPECT_FALSE(m_Source.RemoveChild(*Handle(1), 1));
    EXPECT_EQ(PathIds(m_Source.GetPath(*Handle(1))), "null");
}

}  // namespace
