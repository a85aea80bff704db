// The walk over a record's children: CHILDNUM order whatever the record order, and an early,
// clean end on every kind of damage a tree table can carry.
#include "pages/TreeChildWalker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/DataSourceTestSupport.h"
#include "library/KrdQLBook.h"
#include "storage/KrdTableCodebase.h"

namespace {

using krd::testing::DataSourceTest;
using krd::testing::SampleRecord;

// A book whose tree table is the test's fixture table (or none).
class FixtureBook : public KrdQLBook {
public:
    explicit FixtureBook(wstring in_Path) : m_Path(std::move(in_Path)) {}
    std::unique_ptr<KrdTable> OpenTreeTable(std::int32_t) override {
        if (m_Path.empty()) {
            return nullptr;
        }
        auto pTable = std::make_unique<KrdTableCodebase>();
        if (pTable->Open(m_Path, 0, 1, 0, 1) != 0) {
            return nullptr;
        }
        return pTable;
    }

private:
    wstring m_Path;
};

struct Node {
    SampleRecord m_Record;
    std::uint32_t m_lChildren;
};

class TreeChildWalkerTest : public DataSourceTest {
protected:
    // The tree: 1 (root, 3 children: 4, 2, 3 stored out of order), 2 with one child 5, 6 that
    // claims two children of which only the first exists, 7 that claims "no count".
    wstring WriteTree() {
        const std::vector<Node> nodes = {
            {{1, "root", 0, 1}, 3},       {{4, "third", 1, 3}, 0},
            {{2, "first", 1, 1}, 1},      {{3, "second", 1, 2}, 0},
            {{5, "grandchild", 2, 1}, 0}, {{6, "damaged", 0, 2}, 2},
            {{8, "only", 6, 1}, 0},       {{7, "uncounted", 0, 3}, TreeChildWalker::kNoCount},
        };
        KrdTableCodebase table;
        AddTreeFields(table);
        EXPECT_EQ(0, table.Open(Base("tree"), 1, 0, 0, 0));
        for (const Node& node : nodes) {
            EXPECT_TRUE(AppendTreeRecord(table, node.m_Record));
            EXPECT_EQ(0, table.AssignUInt32("NUMCHILD", node.m_lChildren));
            EXPECT_EQ(0, table.Flush());
        }
        EXPECT_EQ(0, table.Close());
        return Base("tree");
    }

    // The IDs the walk yields under the parent.
    static std::string Walk(KrdBook& io_Book, std::uint32_t in_lParent) {
        TreeChildWalker walker;
        walker.Start(io_Book, in_lParent);
        std::string ids;
        while (KrdTable* pTable = walker.Next()) {
            std::uint32_t lId = 0;
            EXPECT_EQ(0, pTable->GetUInt32("ID", lId));
            ids += (ids.empty() ? "" : " ") + std::to_string(lId);
        }
        EXPECT_EQ(nullptr, walker.Next());  // stays ended
        return ids;
    }
};

TEST_F(TreeChildWalkerTest, YieldsChildrenInChildNumberOrderAndEndsOnDamage) {
    FixtureBook book(WriteTree());
    const struct {
        std::uint32_t m_lParent;
        const char* m_pExpected;
    } cases[] = {
        {1, "2 3 4"},           // CHILDNUM order, not record order
        {2, "5"},     {3, ""},  // NUMCHILD 0
        {6, "8"},               // the second claimed child is missing: the walk ends there
        {7, ""},                // no count
        {99, ""},               // no such parent
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.m_pExpected, Walk(book, testCase.m_lParent))
            << "parent " << testCase.m_lParent;
    }
}

TEST_F(TreeChildWalkerTest, WithoutATableNothingIsWalkedAndReleaseEndsAWalkEarly) {
    FixtureBook noTable(u"");
    EXPECT_EQ("", Walk(noTable, 1));

    FixtureBook book(WriteTree());
    TreeChildWalker walker;
    walker.Start(book, 1);
    ASSERT_NE(nullptr, walker.Next());
    walker.Release();
    EXPECT_EQ(nullptr, walker.Next());
    walker.Init();
    EXPECT_EQ(nullptr, walker.Next());  // no walk started
}

}  // namespace
