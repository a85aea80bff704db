/*
 * Checks the query tables against real files in a test folder: their layouts, the import of list
 * files, the counting of hits and the text dumps. A test attaches a table to a path, creates it in
 * its list or result layout, feeds it a list file or hits, and compares the records or the dumped
 * bytes with literal rows. Messages the tables report are gathered as short texts in m_Messages,
 * so a test can also demand that nothing was reported. The order attach, create, then import or
 * count holds throughout, and some tests break it on purpose to see the call fail.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/KrdFactory.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdQryHierarchicalTable.h"
#include "storage/tables/KrdQryIdTable.h"
#include "storage/tables/KrdQryStringTable.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "storage/tables/TablesTestSupport.h"

namespace {

using krd::testing::FieldNames;
using krd::testing::TableTest;
using krd::testing::TagNames;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

// Turns tables and messages into plain strings, so that a failed comparison shows whole rows. The
// callback set by Listen captures the fixture, which outlives the tables the tests declare as
// locals.
class QryTablesTest : public TableTest {
protected:
    // Collects the table's messages as "number: text1 text2 text3", numbers (sent as
    // zero-padded texts) in plain decimal.
    void Listen(KrdQLTable& io_Table) {
        io_Table.SetMessageCallback(0, [this](std::uint32_t, std::int32_t in_lNumber,
                                              const wstring* in_p1, const wstring* in_p2,
                                              const wstring* in_p3, KrdMessageKind) {
            std::string text = std::to_string(in_lNumber) + ":";
            for (const wstring* pText : {in_p1, in_p2, in_p3}) {
                // A null text shows as "-", which keeps it apart from an empty one.
                std::string value = pText != nullptr ? NarrowText(*pText) : "-";
                // Only a text made wholly of digits is converted, which drops its leading zeros:
                // "0002" becomes "2", while "x1" stays as it is. The empty check comes first
                // because find_first_not_of also answers npos for an empty text, and stoul would
                // throw on it.
                if (!value.empty() && value.find_first_not_of("0123456789") == std::string::npos) {
                    value = std::to_string(std::stoul(value));
                }
                text += " " + value;
            }
            m_Messages.push_back(text);
            return 1;
        });
    }

    // A list file in the test folder; its Windows-form path.
    wstring ListFile(const std::string& in_Name, const std::string& in_Text) {
        WriteFileBytes(TempPath(in_Name), in_Text);
        return Base(in_Name);
    }

    // The tree of a hierarchical list: "ID PARENTID CHILDNUM NUMCHILD NAME" per record, in
    // record order.
    static std::vector<std::string> TreeRows(KrdTable& io_Table) {
        std::vector<std::string> rows;
        // No tag is named, so the rows come in the order the list lines were appended. An empty
        // table gives no rows.
        for (std::int16_t s = io_Table.Top(nullptr); s == 0 && !io_Table.IsEof();
             s = io_Table.Skip(nullptr, 1)) {
            std::string row;
            for (const char* pField : {"ID", "PARENTID", "CHILDNUM", "NUMCHILD"}) {
                std::uint32_t lValue = 0;
                EXPECT_EQ(0, io_Table.GetUInt32(pField, lValue)) << pField;
                // The fields are read without sign, so a stored -1 shows as 4294967295.
                row += std::to_string(lValue) + " ";
            }
            wstring name;
            EXPECT_EQ(0, io_Table.GetString("NAME", name));
            rows.push_back(row + NarrowText(name));
        }
        return rows;
    }

    // "ID:COUNT" of each result record, in "ID" order.
    static std::vector<std::string> Counts(KrdTable& io_Table) {
        std::vector<std::string> rows;
        // Going by the "ID" tag makes the result independent of the order in which a hit on a node
        // appends that node and its ancestors.
        for (std::int16_t s = io_Table.Top("ID"); s == 0 && !io_Table.IsEof();
             s = io_Table.Skip("ID", 1)) {
            std::uint32_t lId = 0;
            std::uint32_t lCount = 0;
            EXPECT_EQ(0, io_Table.GetUInt32("ID", lId));
            EXPECT_EQ(0, io_Table.GetUInt32("COUNT", lCount));
            rows.push_back(std::to_string(lId) + ":" + std::to_string(lCount));
        }
        return rows;
    }

    // Builds the tree "tree" in the test folder from the list text and leaves a hierarchical
    // table attached at "results" (created empty) with that tree open.
    void MakeTreeAndResults(KrdQryHierarchicalTable& io_Results, const std::string& in_List) {
        {
            // The block ends the life of this table before OpenWithTree opens the same files. The
            // ASSERT macros return from the function they stand in, so a failure here leaves this
            // helper but not the test that called it.
            KrdQryHierarchicalTable tree;
            tree.AttachInFolder(Base("tree"), u"", 1, nullptr);
            ASSERT_TRUE(tree.DefineSecondaryFields());
            ASSERT_TRUE(tree.ImportList(ListFile("tree.txt", in_List)));
        }
        // The second path is the folder in which OpenWithTree finds "tree"; the result table
        // itself lies at the first.
        io_Results.AttachInFolder(Base("results"), WindowsForm(TempPath("")), 1, nullptr);
        ASSERT_TRUE(io_Results.CreateTable());
        // Closed again so that OpenWithTree has to open the results from their files along with
        // the tree.
        ASSERT_EQ(0, io_Results.GetTable()->Close());
        ASSERT_TRUE(io_Results.OpenWithTree(u"tree"));
        Listen(io_Results);
    }

    // Each line is level, identifier, name. Book (1) has the children Part One (2) and Part Two
    // (4), and Chapter (3) lies under Part One, so node 3 has two ancestors and node 4 has one.
    static constexpr const char* kBookList =
        "0\t1\tBook\n1\t2\tPart One\n2\t3\tChapter\n1\t4\tPart Two\n";

    std::vector<std::string> m_Messages;
};

// Each layout: its fields and tags, and whether keys compare without regard to case.
TEST_F(QryTablesTest, LayoutsHaveTheirFieldsAndTags) {
    // The table comes from a function and not from a kind number, because the named queries table
    // is not among the kinds the factory makes.
    struct Case {
        const char* m_pLabel;
        std::function<std::unique_ptr<KrdQryTable>()> m_Make;
        bool m_bList;  // created in the list layout
        std::vector<std::string> m_Fields;
        std::vector<std::string> m_Tags;
    };
    auto kind = [](unsigned in_lKind) {
        // The kind is captured by value, since the parameter is gone by the time the case is run.
        return [in_lKind] { return KrdFactory().CreateQryTable(in_lKind); };
    };
    const Case cases[] = {
        {"string results",
         kind(1),
         false,
         {"NAME M10", "NAMESORT C35", "COUNT C4"},
         {"NAME UPPER(NAMESORT) 25"}},
        {"hierarchical results", kind(2), false, {"ID C4", "COUNT C4"}, {"ID ID 25"}},
        {"id results", kind(3), false, {"ID C4", "COUNT C4"}, {"ID ID 25"}},
        {"fast id results",
         kind(4),
         false,
         {"IDLIST M10", "LOCATION C1", "ID C4", "COUNT C4"},
         {"ID ID 25"}},
        {"tree",
         kind(2),
         true,
         {"ID C4", "PARENTID C4", "CHILDNUM C4", "NUMCHILD C4", "NAME M10"},
         {"ID ID 25", "TREE PARENTID+CHILDNUM 25"}},
        {"id list", kind(3), true, {"ID C4", "NAME C20"}, {"ID ID 25", "NAME UPPER(NAME) 25"}},
        {"named queries",
         [] { return std::make_unique<KrdQryTypeTable>(); },
         true,
         {"NAME C35", "QRYNAME C35", "QRYTYPE C1"},
         {"NAME UPPER(NAME) 25", "QRYNAME UPPER(QRYNAME) 0"}},
    };
    int lNumber = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        std::unique_ptr<KrdQryTable> pTable = test.m_Make();
        ASSERT_NE(pTable, nullptr);
        // The running number gives each case its own files, t1 to t7, so that no layout meets the
        // files of another.
        pTable->AttachInFolder(Base("t" + std::to_string(++lNumber)), u"", 1, nullptr);
        ASSERT_TRUE(test.m_bList ? pTable->DefineSecondaryFields() : pTable->CreateTable());
        KrdTable& table = *pTable->GetTable();
        EXPECT_EQ(FieldNames(table), test.m_Fields);
        EXPECT_EQ(TagNames(table), test.m_Tags);
        EXPECT_EQ(table.GetRecordCount(), 0);
    }
    // 0 and 5 lie just outside the factory's kinds 1 to 4.
    EXPECT_EQ(KrdFactory().CreateQryTable(0), nullptr);
    EXPECT_EQ(KrdFactory().CreateQryTable(5), nullptr);
}

// The query tables whose create has nothing to make, or fails, say so.
TEST_F(QryTablesTest, CreateReportsFailure) {
    // The path is usable here, so the false comes from the class itself: this table is created
    // through DefineSecondaryFields only.
    KrdQryTypeTable named;
    named.Attach(Base("query"), 1, nullptr);
    EXPECT_FALSE(named.CreateTable());
    for (unsigned lKind = 1; lKind <= 4; ++lKind) {
        SCOPED_TRACE(lKind);
        std::unique_ptr<KrdQryTable> pTable = KrdFactory().CreateQryTable(lKind);
        // Asked twice for two causes: first there is no table object at all, then there is one
        // whose files cannot be created because the folder does not exist.
        EXPECT_FALSE(pTable->CreateTable()) << "nothing attached";
        pTable->Attach(WindowsForm(TempPath("missing/folder/results")), 1, nullptr);
        EXPECT_FALSE(pTable->CreateTable()) << "no such folder";
        EXPECT_FALSE(pTable->DefineSecondaryFields()) << "no such folder";
    }
}

TEST_F(QryTablesTest, ListFileBuildsTheTree) {
    KrdQryHierarchicalTable tree;
    tree.Attach(Base("tree"), 1, nullptr);
    Listen(tree);
    ASSERT_TRUE(tree.DefineSecondaryFields());
    ASSERT_TRUE(tree.ImportList(ListFile("tree.txt", kBookList)));
    // The row "4 1 2 0 Part Two" reads as node 4, parent 1, second child, no children. Book's own
    // child count of 2 is only known once later lines have been read.
    EXPECT_EQ(TreeRows(*tree.GetTable()),
              (std::vector<std::string>{"1 0 1 2 Book", "2 1 1 1 Part One", "3 2 1 0 Chapter",
                                        "4 1 2 0 Part Two"}));
    EXPECT_TRUE(m_Messages.empty());
    KrdTable& table = *tree.GetTable();
    // The "TREE" key is PARENTID followed by CHILDNUM, so the pair 1, 2 reaches the second child
    // of Book, which is node 4.
    ASSERT_EQ(0, table.SeekInt32Pair(1, 2, "TREE", true));
    std::uint32_t lId = 0;
    ASSERT_EQ(0, table.GetUInt32("ID", lId));
    EXPECT_EQ(lId, 4u);
}

// Bad lines are reported and still written.
TEST_F(QryTablesTest, BadListLinesAreReportedAndWritten) {
    struct Case {
        const char* m_pLabel;
        const char* m_pList;
        std::vector<std::string> m_Rows;
        std::vector<std::string> m_Messages;
    };
    const Case cases[] = {
        {"root not at level 0",
         "1\t1\tBook\n2\t2\tPart\n",
         {"1 0 1 1 Book", "2 1 1 0 Part"},
         {"8: 1 1 -"}},
        {"root not node 1", "0\t7\tBook\n", {"7 0 1 0 Book"}, {"8: 1 7 -"}},
        {"second root",
         "0\t1\tBook\n0\t2\tOther\n",
         {"1 0 1 0 Book", "2 0 2 0 Other"},
         {"9: 2 2 -"}},
        {"bad identifier and empty name",
         "0\t1\tBook\n1\tx1\tPart\n1\t3\t\n",
         {"1 0 1 2 Book", "0 1 1 0 Part", "3 1 2 0 "},
         {"10: 2 0 x1", "5: 3 3 -"}},
        // A line two levels deeper becomes a child of the line before it.
        {"level skipped",
         "0\t1\tBook\n2\t2\tDeep\n2\t3\tDeeper\n1\t4\tPart\n",
         {"1 0 1 2 Book", "2 1 1 1 Deep", "3 2 1 0 Deeper", "4 1 2 0 Part"},
         {"23: 2 2 -"}},
        {"negative level",
         "0\t1\tBook\n-1\t2\tLoose\n",
         {"1 0 1 0 Book", "2 4294967295 4294967295 4294967295 Loose"},
         {}},
    };
    int lNumber = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        // The message list belongs to the fixture and not to the table, so what the case before
        // left must go.
        m_Messages.clear();
        KrdQryHierarchicalTable tree;
        tree.Attach(Base("tree" + std::to_string(++lNumber)), 1, nullptr);
        Listen(tree);
        ASSERT_TRUE(tree.DefineSecondaryFields());
        ASSERT_TRUE(tree.ImportList(ListFile("list.txt", test.m_pList)));
        EXPECT_EQ(TreeRows(*tree.GetTable()), test.m_Rows);
        EXPECT_EQ(m_Messages, test.m_Messages);
    }
}

TEST_F(QryTablesTest, IdListIsReadAndDumped) {
    KrdQryIdTable list;
    list.Attach(Base("idlist"), 1, nullptr);
    Listen(list);
    ASSERT_TRUE(list.DefineSecondaryFields());
    ASSERT_TRUE(list.ImportList(ListFile("ids.txt", "12\tMaps\r\nabc\tBad\n\n13\t\n")));
    EXPECT_EQ(m_Messages, (std::vector<std::string>{"10: 2 0 abc", "5: 3 13 -"}));
    ASSERT_TRUE(list.ExportText(Base("ids.dump"), true));
    // The unreadable identifier is stored as 0 and the missing name as an empty text. A tab
    // follows the name as well, before the line end.
    EXPECT_EQ(ReadFileBytes(TempPath("ids.dump")),
              "Id\tName\r\n\r\n12\tMaps\t\r\n0\tBad\t\r\n13\t\t\r\n");
    // The name was stored as "Maps"; the tag on UPPER(NAME) lets the capitals find it.
    ASSERT_EQ(0, list.GetTable()->SeekString(u"MAPS", "NAME", true));
}

TEST_F(QryTablesTest, ImportListFailsWithoutFileOrTable) {
    KrdQryIdTable list;
    // Attaching only names the files. Until DefineSecondaryFields creates them no table is open,
    // so the import fails although the list file is there.
    list.Attach(Base("idlist"), 1, nullptr);
    EXPECT_FALSE(list.ImportList(ListFile("ids.txt", "1\tA\n"))) << "table not created";
    ASSERT_TRUE(list.DefineSecondaryFields());
    // Now the table is open and the file is what is lacking; the import gives up before it appends
    // a record.
    EXPECT_FALSE(list.ImportList(Base("absent.txt")));
    EXPECT_EQ(list.GetTable()->GetRecordCount(), 0);
}

// A node enters the results with its missing ancestors and leaves them with them.
TEST_F(QryTablesTest, HierarchicalHitsCountForAncestors) {
    KrdQryHierarchicalTable results;
    MakeTreeAndResults(results, kBookList);
    KrdTable& table = *results.GetTable();
    ASSERT_TRUE(results.AddHit(u"3"));
    EXPECT_EQ(Counts(table), (std::vector<std::string>{"1:1", "2:1", "3:1"}));
    // The second hit raises node 3 alone. An ancestor counts the child records that entered below
    // it and not the hits on them, so 1 and 2 stay at 1.
    ASSERT_TRUE(results.AddHit(u"3"));
    EXPECT_EQ(Counts(table), (std::vector<std::string>{"1:1", "2:1", "3:2"}));
    // Node 4 is new to the results, so its parent goes up: Book now stands at 2, one for Part One
    // and one for Part Two.
    ASSERT_TRUE(results.AddHit(u"4"));
    EXPECT_EQ(Counts(table), (std::vector<std::string>{"1:2", "2:1", "3:2", "4:1"}));
    ASSERT_TRUE(results.RemoveHit(u"4"));
    ASSERT_TRUE(results.RemoveHit(u"3"));
    EXPECT_EQ(Counts(table), (std::vector<std::string>{"1:1", "2:1", "3:1"}));
    // Node 3 falls from 1 to nothing, which takes the last child from 2 and then from 1, so all
    // three records go.
    ASSERT_TRUE(results.RemoveHit(u"3"));
    EXPECT_TRUE(Counts(table).empty());
    // Node 3 is in the tree but no longer in the results: the answer is false, yet no message is
    // sent.
    EXPECT_FALSE(results.RemoveHit(u"3"));
    EXPECT_TRUE(m_Messages.empty());
    ASSERT_TRUE(results.AddHit(u"2"));
    ASSERT_TRUE(results.ExportText(Base("hits.dump"), false));
    EXPECT_EQ(ReadFileBytes(TempPath("hits.dump")), "Id\tCount\r\n\r\n1\t1\r\n2\t1\r\n");
}

TEST_F(QryTablesTest, HierarchicalHitOnUnknownNodeIsReported) {
    KrdQryHierarchicalTable results;
    MakeTreeAndResults(results, kBookList);
    EXPECT_FALSE(results.AddHit(u"9"));
    EXPECT_FALSE(results.AddHit(u"x"));
    EXPECT_FALSE(results.RemoveHit(u"x"));
    // Message 55 carries the identifier as its second value. The text "x" is no number and is
    // looked up as 0, which no node has, so both calls with it report 0.
    EXPECT_EQ(m_Messages, (std::vector<std::string>{"55: 0 9 -", "55: 0 0 -", "55: 0 0 -"}));
    EXPECT_TRUE(Counts(*results.GetTable()).empty());
    // Without its tree the table cannot place a node.
    ASSERT_TRUE(results.CloseTree());
    m_Messages.clear();
    // Node 3 was a good node while the tree was open; without the tree it is reported just like an
    // unknown one.
    EXPECT_FALSE(results.AddHit(u"3"));
    EXPECT_EQ(m_Messages, (std::vector<std::string>{"55: 0 3 -"}));
}

// A damaged tree whose parents form a cycle still gives an answer.
TEST_F(QryTablesTest, HierarchicalHitsEndOnParentCycles) {
    KrdQryHierarchicalTable results;
    MakeTreeAndResults(results, kBookList);
    {
        // Node 1's parent becomes 3, whose ancestors lead back to 1.
        ASSERT_TRUE(results.CloseTree());
        // The parent is changed through a plain table object, which knows nothing of trees and so
        // does not object to the cycle 3, 2, 1, 3. The changed record is written back by the Close
        // below.
        KrdTableCodebase tree;
        ASSERT_EQ(0, tree.Open(Base("tree"), 0, 0, 0, 1));
        ASSERT_EQ(0, tree.SeekUInt32(1, "ID", true));
        ASSERT_EQ(0, tree.AssignUInt32("PARENTID", 3));
        ASSERT_EQ(0, tree.Close());
    }
    ASSERT_TRUE(results.OpenWithTree(u"tree"));
    KrdTable& table = *results.GetTable();
    // The way up from 3 leads back to 3, yet each node on it is entered once and counted once.
    ASSERT_TRUE(results.AddHit(u"3"));
    EXPECT_EQ(Counts(table), (std::vector<std::string>{"1:1", "2:1", "3:1"}));
    ASSERT_TRUE(results.AddHit(u"4"));
    EXPECT_EQ(Counts(table), (std::vector<std::string>{"1:2", "2:1", "3:1", "4:1"}));
    ASSERT_TRUE(results.RemoveHit(u"3"));
    ASSERT_TRUE(results.RemoveHit(u"4"));
    // Both hits are taken back in the order they were given, and even node 1, which had reached 2,
    // leaves no record behind.
    EXPECT_TRUE(Counts(table).empty());
}

TEST_F(QryTablesTest, WriteNumberByIdSkipsAMissingNode) {
    KrdQryHierarchicalTable tree;
    tree.Attach(Base("tree"), 1, nullptr);
    ASSERT_TRUE(tree.DefineSecondaryFields());
    ASSERT_TRUE(tree.ImportList(ListFile("tree.txt", kBookList)));
    // No node 9 exists, so the call answers false, and the 77 must not turn up in any row below.
    EXPECT_FALSE(tree.WriteNumberById(9, "NUMCHILD", 77));
    // Node 4 has no children; the number is written as given and not checked against the tree.
    EXPECT_TRUE(tree.WriteNumberById(4, "NUMCHILD", 5));
    EXPECT_EQ(TreeRows(*tree.GetTable()),
              (std::vector<std::string>{"1 0 1 2 Book", "2 1 1 1 Part One", "3 2 1 0 Chapter",
                                        "4 1 2 5 Part Two"}));
}

TEST_F(QryTablesTest, IdHits) {
    // Kinds 3 and 4 differ in their fields but must count, remove and dump alike, so one set of
    // expectations serves both.
    for (unsigned lKind : {3u, 4u}) {
        SCOPED_TRACE(lKind);
        std::unique_ptr<KrdQryTable> pResults = KrdFactory().CreateQryTable(lKind);
        pResults->Attach(Base("ids" + std::to_string(lKind)), 1, nullptr);
        ASSERT_TRUE(pResults->CreateTable());
        KrdTable& table = *pResults->GetTable();
        ASSERT_TRUE(pResults->AddHit(u"7"));
        ASSERT_TRUE(pResults->AddHit(u"7"));
        // "12a" is no number and is counted under identifier 0. The hierarchical table refuses
        // such a text, because it has to find the node in its tree.
        ASSERT_TRUE(pResults->AddHit(u"12a"));
        ASSERT_TRUE(pResults->AddHit(u"3"));
        EXPECT_EQ(Counts(table), (std::vector<std::string>{"0:1", "3:1", "7:2"}));
        ASSERT_TRUE(pResults->RemoveHit(u"7"));
        ASSERT_TRUE(pResults->RemoveHit(u"3"));
        EXPECT_FALSE(pResults->RemoveHit(u"3"));
        EXPECT_EQ(Counts(table), (std::vector<std::string>{"0:1", "7:1"}));
        ASSERT_TRUE(pResults->RemoveHit(u"0"));
        // With false the dump shows the results, Id and Count; the list test passes true and gets
        // Id and Name.
        ASSERT_TRUE(pResults->ExportText(Base("ids.dump"), false));
        EXPECT_EQ(ReadFileBytes(TempPath("ids.dump")), "Id\tCount\r\n\r\n7\t1\r\n");
    }
}

TEST_F(QryTablesTest, StringHits) {
    KrdQryStringTable results;
    results.Attach(Base("strings"), 1, nullptr);
    ASSERT_TRUE(results.CreateTable());
    KrdTable& table = *results.GetTable();
    ASSERT_TRUE(results.AddHit(u"Hello, World!"));
    ASSERT_TRUE(results.AddHit(u"hello world"));
    ASSERT_TRUE(results.AddHit(u"Caf\u00e9"));
    // The text is 45 characters long with its blanks and has no punctuation to drop, so its key
    // cannot fit the 35 of NAMESORT. The dump below shows that no record was added for it.
    EXPECT_FALSE(results.AddHit(u"a text that is far too long for the key field"));
    ASSERT_TRUE(results.ExportText(Base("strings.dump"), false));
    // The record keeps the text of its first hit, so "hello world" shows only in the count of 2.
    // The accented letter is dumped as the single byte E9.
    EXPECT_EQ(ReadFileBytes(TempPath("strings.dump")),
              "Name\tCount\r\n\r\nHello, World!\t2\r\nCaf\xE9\t1\r\n");
    // Taking hits back finds the record by the same key the hits were counted on.
    ASSERT_TRUE(results.RemoveHit(u"HELLO WORLD."));
    ASSERT_TRUE(results.RemoveHit(u"Hello, World!"));
    // The accent is folded away in the key, so the plain capitals find the record that was stored
    // with it.
    ASSERT_TRUE(results.RemoveHit(u"CAFE"));
    EXPECT_FALSE(results.RemoveHit(u"cafe"));
    // A count of 0 records means the deleted ones were packed away and not just marked.
    EXPECT_EQ(table.GetRecordCount(), 0);
}

TEST_F(QryTablesTest, NamedQueriesTextFormRoundTrips) {
    KrdQryTypeTable named;
    named.Attach(Base("query"), 1, nullptr);
    ASSERT_TRUE(named.DefineSecondaryFields());
    // The third line has no name and must leave no record. The type 263 does not fit the one byte
    // of QRYTYPE: it comes back as 7, which is 263 less 256.
    ASSERT_TRUE(named.OpenImportFile(ListFile(
        "query.txt", "Title\tTITLE\t0\nKeywords\tKEYWORD\t1\n\tNONAME\t3\nDates\tDATE\t263\n")));
    ASSERT_TRUE(named.ImportText());
    ASSERT_TRUE(named.ExportText(Base("query.dump"), true));
    const std::string dump = ReadFileBytes(TempPath("query.dump"));
    EXPECT_EQ(dump,
              "Name\tQuery Name\tType\r\n\r\nTitle\tTITLE\t0\r\nKeywords\tKEYWORD\t1\r\n"
              "Dates\tDATE\t7\r\n");

    // The dump reads back as the same table.
    KrdQryTypeTable copy;
    // This file starts with a heading and an empty line, which the first one lacked; neither may
    // become a record.
    copy.Attach(Base("query2"), 1, nullptr);
    ASSERT_TRUE(copy.DefineSecondaryFields());
    ASSERT_TRUE(copy.OpenImportFile(Base("query.dump")));
    ASSERT_TRUE(copy.ImportText());
    ASSERT_TRUE(copy.ExportText(Base("query2.dump"), true));
    EXPECT_EQ(ReadFileBytes(TempPath("query2.dump")), dump);

    // The rows read as query types; the tags find them without regard to case.
    KrdTable& table = *copy.GetTable();
    // The seek is what selects the row: ReadRecord takes the record the table stands on.
    ASSERT_EQ(0, table.SeekString(u"title", "NAME", true));
    KrdQryTypeDO type;
    ASSERT_TRUE(type.ReadRecord(table));
    EXPECT_EQ(type.GetQueryName(), u"TITLE");
    EXPECT_EQ(type.GetQueryType(), KrdQueryType::kTitle);
    // The name in this row is "Keywords", so only the tag on QRYNAME can find "keyword".
    ASSERT_EQ(0, table.SeekString(u"keyword", "QRYNAME", true));
    ASSERT_TRUE(type.ReadRecord(table));
    EXPECT_EQ(type.GetQueryType(), KrdQueryType::kKeyword);

    // The index is rebuilt from the same tags.
    ASSERT_EQ(0, named.GetTable()->Close());
    KrdQryTypeTable reindexed;
    reindexed.Attach(Base("query"), 1, nullptr);
    try {
        ASSERT_TRUE(reindexed.Reindex(true));
    } catch (const KruException& error) {
        FAIL() << error.GetCode() << " " << NarrowText(error.GetMessage());
    }
    // No tags are defined on this object, so those it lists were read from the rebuilt files.
    KrdTableCodebase check;
    ASSERT_EQ(0, check.Open(Base("query"), 0, 0, 0, 1));
    EXPECT_EQ(TagNames(check),
              (std::vector<std::string>{"NAME UPPER(NAME) 25", "QRYNAME UPPER(QRYNAME) 0"}));
    EXPECT_EQ(0, check.SeekString(u"dates", "NAME", true));
}

}  // namespace
