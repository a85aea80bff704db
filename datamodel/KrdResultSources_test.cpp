/*
 * Tests the sources that show only the hits of a full list or tree, and the media tree that mixes
 * annotations in among the children of an article. The fixtures build small tables in the test
 * folder and then open one source over them; the media fixture goes on to fill the annotation
 * table through the opened source. The tests then walk, search, change and reload, and compare
 * what comes back as text made by the helpers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalListDS.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQryHierarchicalDS.h"
#include "datamodel/KrdQryIDDS.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/KruText.h"
#include "library/KrdQLBook.h"
#include "pages/KrdMediaDO.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdQryHierarchicalTable.h"
#include "storage/tables/KrdQryIdTable.h"

namespace {

using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::WriteFileBytes;

// A null object reads as "none", so a lookup that finds nothing fails the comparison with a
// readable text instead of being dereferenced.
std::string SourceName(const KrdDO* in_pObject) {
    return in_pObject != nullptr ? NarrowText(in_pObject->GetName()) : "none";
}

// 0 stands both for null and for an object outside the hierarchical kind, since dynamic_cast
// answers null for either.
std::uint32_t ChildNumberOf(const KrdDO* in_pObject) {
    const auto* pNode = dynamic_cast<const KrdHierarchicalDO*>(in_pObject);
    return pNode != nullptr ? pNode->GetChildNumber() : 0;
}

// "name/childnum" of each object of a path, from the object up to the root.
std::vector<std::string> PathNames(const KrdDOPath* in_pPath) {
    // A null path gives an empty list. The expected paths all have entries, so the comparison
    // fails without touching the pointer.
    std::vector<std::string> names;
    if (in_pPath != nullptr) {
        for (const auto& pObject : *in_pPath) {
            names.push_back(SourceName(pObject.get()) + "/" +
                            std::to_string(ChildNumberOf(pObject.get())));
        }
    }
    return names;
}

class ResultSourcesTest : public TableTest {
protected:
    // A list file in the test folder; its Windows-form path.
    wstring ListFile(const std::string& in_Name, const std::string& in_Text) {
        WriteFileBytes(TempPath(in_Name), in_Text);
        return Base(in_Name);
    }
};

// Media types W, X, Y, Z of which the search found X and Z.
class QryIDDSTest : public ResultSourcesTest {
protected:
    void SetUp() override {
        ResultSourcesTest::SetUp();
        {
            // The block destroys both table objects before the source opens the same files. The
            // list numbers W to Z as 1 to 4, and AddHit takes such a number as text, so "2" and
            // "4" stand for X and Z.
            KrdQryIdTable list;
            list.Attach(Base("mtlist"), 1, nullptr);
            ASSERT_TRUE(list.DefineSecondaryFields());
            ASSERT_TRUE(list.ImportList(ListFile("mt.txt", "1\tW\n2\tX\n3\tY\n4\tZ\n")));
            KrdQryIdTable results;
            results.Attach(Base("mtres"), 1, nullptr);
            ASSERT_TRUE(results.CreateTable());
            ASSERT_TRUE(results.AddHit(u"2"));
            ASSERT_TRUE(results.AddHit(u"4"));
        }
        // Open gives the source its result table, the one GetTable answers; OpenIds adds the full
        // list, which has the names.
        ASSERT_TRUE(m_Source.Open(Base("mtres"), 1, 1, KrdDOType::kQryID, true));
        ASSERT_TRUE(m_Source.OpenIds(Base("mtlist"), 1));
    }

    KrdQryIDDS m_Source{KrdDSType::kQueryResult};
};

TEST_F(QryIDDSTest, WalksOnlyTheHits) {
    // W and Y are passed over in both directions, and a step beyond X or Z answers null rather
    // than a neighbour that is no hit.
    std::unique_ptr<KrdDO> pFirst = m_Source.First();
    EXPECT_EQ(SourceName(pFirst.get()), "X");
    std::unique_ptr<KrdDO> pNext = m_Source.Next(pFirst.get());
    EXPECT_EQ(SourceName(pNext.get()), "Z");
    EXPECT_EQ(m_Source.Next(pNext.get()), nullptr);
    std::unique_ptr<KrdDO> pLast = m_Source.Last();
    EXPECT_EQ(SourceName(pLast.get()), "Z");
    std::unique_ptr<KrdDO> pPrevious = m_Source.Previous(pLast.get());
    EXPECT_EQ(SourceName(pPrevious.get()), "X");
    EXPECT_EQ(m_Source.Previous(pPrevious.get()), nullptr);
    // "y" leads to Y whatever its case, but Y is no hit, so the search goes on to the next one, Z.
    // X is a hit and is found itself.
    EXPECT_EQ(SourceName(m_Source.FindByName(u"y", 3, 3, false).get()), "Z");
    EXPECT_EQ(SourceName(m_Source.FindByName(u"X", 0, 0, false).get()), "X");
    // Type 9 is in neither table, so there is no place from which to step.
    KrdQryIDDO unlisted(static_cast<KrdMediaType>(9));
    EXPECT_EQ(m_Source.Next(&unlisted), nullptr);
    // Both numbers start at 5 to show that GetCount writes them. The source answers no count
    // although it has two hits, and it gives no access by position.
    int lFirst = 5;
    int lSecond = 5;
    EXPECT_EQ(m_Source.GetCount(&lFirst, &lSecond), 0u);
    EXPECT_EQ(lFirst + lSecond, 0);
    EXPECT_EQ(m_Source.GoTo(1), nullptr);
    EXPECT_FALSE(m_Source.UpdateDO(*pFirst));
}

TEST_F(QryIDDSTest, RemoveCurrentTakesTheHitOut) {
    // Type 3 is Y: it stands in the list but not among the results, so there is no hit to take
    // out.
    KrdQryIDDO y(static_cast<KrdMediaType>(3));
    EXPECT_FALSE(m_Source.RemoveCurrent(y));
    std::unique_ptr<KrdDO> pFirst = m_Source.First();
    ASSERT_TRUE(m_Source.RemoveCurrent(*pFirst));
    EXPECT_EQ(SourceName(m_Source.First().get()), "Z");
    // GetTable is the result table, whose two records have become one. The full list is not what
    // shrinks.
    EXPECT_EQ(m_Source.GetTable()->GetRecordCount(), 1);
}

TEST_F(QryIDDSTest, WithoutItsListItGivesNothing) {
    KrdQryIDDS source(KrdDSType::kQueryResult);
    ASSERT_TRUE(source.Open(Base("mtres"), 1, 1, KrdDOType::kQryID, true));
    // OpenIds answers true even for a list that does not exist. The lack shows only afterwards,
    // when each lookup answers null although the result table still has its records.
    EXPECT_TRUE(source.OpenIds(Base("absent"), 1));
    EXPECT_EQ(source.First(), nullptr);
    EXPECT_EQ(source.Last(), nullptr);
    EXPECT_EQ(source.FindByName(u"X", 0, 0, true), nullptr);
}

// A root with the children A, B, C, D (B with a child B1); the search found B1 and D.
class QryHierarchicalDSTest : public ResultSourcesTest {
protected:
    void SetUp() override {
        ResultSourcesTest::SetUp();
        {
            KrdQryHierarchicalTable tree;
            tree.Attach(Base("tree"), 1, nullptr);
            ASSERT_TRUE(tree.DefineSecondaryFields());
            // The first column is the depth, not the ID of the parent: B1 (6) has depth 2 and
            // follows B (3), so it hangs under B, and C (4) goes back to depth 1 under Root.
            ASSERT_TRUE(tree.ImportList(ListFile(
                "tree.txt", "0\t1\tRoot\n1\t2\tA\n1\t3\tB\n2\t6\tB1\n1\t4\tC\n1\t5\tD\n")));
        }
        {
            KrdQryHierarchicalTable results;
            // OpenWithTree is given the tree by its bare name, so the folder that holds it is
            // passed here.
            results.AttachInFolder(Base("results"), WindowsForm(TempPath("")), 1, nullptr);
            ASSERT_TRUE(results.CreateTable());
            ASSERT_TRUE(results.OpenWithTree(u"tree"));
            ASSERT_TRUE(results.AddHit(u"6"));
            ASSERT_TRUE(results.AddHit(u"5"));
        }
        ASSERT_TRUE(m_Source.Open(Base("results"), 1, 1, KrdDOType::kQryHierarchical, true));
        ASSERT_TRUE(m_Source.OpenTree(Base("tree"), 1));
    }

    KrdQryHierarchicalDS m_Source{KrdDSType::kQueryResult};
};

TEST_F(QryHierarchicalDSTest, ChildrenAreTheHits) {
    std::unique_ptr<KrdDO> pRoot = m_Source.GetRoot();
    ASSERT_EQ(SourceName(pRoot.get()), "Root");
    // Child numbers count the shown nodes only: B and D are children 2 and 4 of Root in the tree,
    // but 1 and 2 here. B was not added as a hit itself; it is shown because it leads to the hit
    // B1.
    std::unique_ptr<KrdDO> pFirst = m_Source.GetChild(*pRoot, 1);
    EXPECT_EQ(SourceName(pFirst.get()), "B");
    EXPECT_EQ(SourceName(m_Source.GetChild(*pRoot, 2).get()), "D");
    EXPECT_EQ(m_Source.GetChild(*pRoot, 3), nullptr);
    EXPECT_EQ(SourceName(m_Source.GetChild(*pFirst, 1).get()), "B1");
    KrdQryHierarchicalDO a(2);
    EXPECT_EQ(m_Source.GetChild(a, 1), nullptr) << "A is not a hit";
    // Calls that would change the shape of the tree are refused, even for D (5), which is a hit.
    EXPECT_FALSE(m_Source.InsertChild(*pRoot, a, 1));
    EXPECT_FALSE(m_Source.RemoveChild(*pRoot, 1));
    EXPECT_FALSE(m_Source.DeleteSubtree(5));
}

TEST_F(QryHierarchicalDSTest, LeafWalksSkipNodesThatAreNoHits) {
    // From B1 the walk passes over C (4) and reaches D (5), after which there is no leaf.
    // Backwards it passes over C again and goes down through B to B1. The front of a path is the
    // leaf itself.
    KrdQryHierarchicalDO b1(6);
    std::unique_ptr<KrdDOPath> pNext = m_Source.GetNextLeafPath(b1);
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(SourceName(pNext->front().get()), "D");
    EXPECT_EQ(m_Source.GetNextLeafPath(*pNext->front()), nullptr);
    std::unique_ptr<KrdDOPath> pPrevious = m_Source.GetPreviousLeafPath(*pNext->front());
    ASSERT_NE(pPrevious, nullptr);
    EXPECT_EQ(SourceName(pPrevious->front().get()), "B1");
    KrdQryHierarchicalDO c(4);
    EXPECT_EQ(m_Source.GetNextLeafPath(c), nullptr) << "C is not a hit";
}

// A book whose kinds all lie in the test folder.
class FolderBook : public KrdQLBook {
public:
    explicit FolderBook(wstring in_Folder) : m_Folder(std::move(in_Folder)) {}
    // Answers for the annotation table alone; a request for another kind fails and leaves io_Path
    // as it was.
    bool GetKindPath(wstring& io_Path, int in_lKind, int, bool) override {
        if (in_lKind != KrdLibraryKind::kAnnotationTable) {
            return false;
        }
        io_Path = m_Folder + u"\\annotation";
        return true;
    }
    int GetTableType() const override { return 1; }

private:
    wstring m_Folder;
};

// A media tree: Root > Item (two annotations) > M1, M2, M3; M2 claims one annotation it does
// not have. The annotation table holds two notes on Item and one on M1.
class HierarchicalListDSTest : public ResultSourcesTest {
protected:
    // One media record. m_lChildNum is the stored place among the media children, m_lNumChild
    // counts those children without the annotations, and m_sNotes is the number of annotations
    // that the record claims in "USERNOTE".
    struct Node {
        std::uint32_t m_lId;
        const char* m_pName;
        std::uint32_t m_lParent;
        std::uint32_t m_lChildNum;
        std::uint32_t m_lNumChild;
        std::int16_t m_sNotes;
    };

    void SetUp() override {
        ResultSourcesTest::SetUp();
        {
            KrdTableCodebase media;
            // Width 4 holds a 32-bit number and the width 2 of "USERNOTE" a 16-bit one, so the
            // widths must go with the AssignUInt32 and AssignInt16 calls below.
            for (const char* pField : {"ID", "PARENTID", "CHILDNUM", "NUMCHILD"}) {
                EXPECT_EQ(0, media.AddField(pField, 'C', 4, 0));
            }
            EXPECT_EQ(0, media.AddField("NAME", 'C', 20, 0));
            EXPECT_EQ(0, media.AddField("USERNOTE", 'C', 2, 0));
            EXPECT_EQ(0, media.AddTag("ID", "ID", nullptr, true, false, false));
            // The joined key keeps the children of one parent together in the order of their
            // places: parent 10 with 1, 2 and 3 gives M1, M2 and M3.
            EXPECT_EQ(0, media.AddTag("TREE", "PARENTID+CHILDNUM", nullptr, true, false, false));
            ASSERT_EQ(0, media.Open(Base("tree"), 1, 0, 0, 1));
            const Node nodes[] = {{1, "Root", 0, 1, 1, 0},
                                  {10, "Item", 1, 1, 3, 2},
                                  {11, "M1", 10, 1, 0, 0},
                                  {12, "M2", 10, 2, 0, 1},
                                  {13, "M3", 10, 3, 0, 0}};
            for (const Node& node : nodes) {
                // AppendStart, the field writes and Append make one record. Blank comes before the
                // writes, as it would wipe them out afterwards.
                ASSERT_EQ(0, media.AppendStart());
                ASSERT_EQ(0, media.Blank());
                ASSERT_EQ(0, media.AssignUInt32("ID", node.m_lId));
                ASSERT_EQ(0, media.AssignUInt32("PARENTID", node.m_lParent));
                ASSERT_EQ(0, media.AssignUInt32("CHILDNUM", node.m_lChildNum));
                ASSERT_EQ(0, media.AssignUInt32("NUMCHILD", node.m_lNumChild));
                ASSERT_EQ(0, media.AssignString("NAME", WidenText(node.m_pName)));
                ASSERT_EQ(0, media.AssignInt16("USERNOTE", node.m_sNotes));
                ASSERT_EQ(0, media.Append());
            }
        }
        ASSERT_TRUE(m_Source.Open(Base("tree"), 1, 0, KrdDOType::kQLMedia, true));
        // The place of the annotation table comes from the book, so the owner must be set before
        // OpenAnnotations.
        m_Source.SetOwner(&m_Book);
        // The book has no annotation table yet: a stray backup of one does not stop it.
        WriteFileBytes(TempPath("annotation.bak"), "old");
        ASSERT_TRUE(m_Source.OpenAnnotations());
        KrdTable& notes = *m_Source.GetAnnotations()->GetTable();
        // Beta note has the lower ID and is written first, so only an order by name can show Alpha
        // note before it. Note 102 belongs to M1 (11), although the record of M1 claims none.
        const struct {
            std::uint32_t m_lId;
            const char* m_pName;
            std::uint32_t m_lArticle;
        } kNotes[] = {{100, "Beta note", 10}, {101, "Alpha note", 10}, {102, "On M1", 11}};
        for (const auto& note : kNotes) {
            ASSERT_EQ(0, notes.AppendStart());
            ASSERT_EQ(0, notes.Blank());
            ASSERT_EQ(0, notes.AssignUInt32("ID", note.m_lId));
            ASSERT_EQ(0, notes.AssignString("NAME", WidenText(note.m_pName)));
            ASSERT_EQ(0, notes.AssignString("NAMESORT", ToLowerText(WidenText(note.m_pName))));
            ASSERT_EQ(0, notes.AssignUInt32("MOID", note.m_lArticle));
            ASSERT_EQ(0, notes.Append());
        }
    }

    // Gives the object with its stored place: 12 comes back with 2, whereas the same M2 taken
    // through GetChild of Item has 4.
    std::unique_ptr<KrdDO> Stored(std::uint32_t in_lId) {
        KrdLocalMOID id(in_lId);
        return m_Source.GetDOByID(id);
    }

    // The source keeps a pointer to the book. Members are destroyed in reverse order, so the book
    // must be declared first to outlive the source.
    FolderBook m_Book{WindowsForm(TempPath(""))};
    KrdHierarchicalListDS m_Source{KrdDSType::kAnnotatedTree};
};

TEST_F(HierarchicalListDSTest, AnnotationsComeFirstAmongTheChildren) {
    std::unique_ptr<KrdDO> pItem = Stored(10);
    ASSERT_EQ(SourceName(pItem.get()), "Item");
    std::vector<std::string> children;
    // Item shows its 2 annotations and then its 3 media children, whose places move up by 2: M1
    // goes from 1 to 3. The sixth request is beyond 2 + 3 = 5 and gets null.
    for (std::uint32_t l = 1; l <= 6; ++l) {
        std::unique_ptr<KrdDO> pChild = m_Source.GetChild(*pItem, l);
        children.push_back(SourceName(pChild.get()) + "/" +
                           std::to_string(ChildNumberOf(pChild.get())));
    }
    EXPECT_EQ(children, (std::vector<std::string>{"Alpha note/1", "Beta note/2", "M1/3", "M2/4",
                                                  "M3/5", "none/0"}));
    std::unique_ptr<KrdDO> pNote = m_Source.GetChild(*pItem, 1);
    EXPECT_EQ(m_Source.GetChild(*pNote, 1), nullptr) << "an annotation has no children";
    // M2's count promises a note that the table does not hold: the next article's is not shown.
    EXPECT_EQ(m_Source.GetChild(*Stored(12), 1), nullptr);
    // The mixed tree refuses changes to its shape, for annotations and media alike, and offers no
    // leaf walks.
    EXPECT_FALSE(m_Source.InsertChild(*pItem, *pNote, 1));
    EXPECT_FALSE(m_Source.RemoveChild(*pItem, 1));
    EXPECT_FALSE(m_Source.DeleteSubtree(11));
    EXPECT_EQ(m_Source.GetNextLeafPath(*pItem), nullptr);
    EXPECT_EQ(m_Source.GetLeaf(1, false), nullptr);
}

TEST_F(HierarchicalListDSTest, PathsAndReloadsKeepTheShownPlaces) {
    std::unique_ptr<KrdDO> pItem = Stored(10);
    std::unique_ptr<KrdDO> pBeta = m_Source.GetChild(*pItem, 2);
    EXPECT_EQ(PathNames(m_Source.GetPath(*pBeta).get()),
              (std::vector<std::string>{"Beta note/2", "Item/1", "Root/1"}));
    // M2 has place 4 in the path although its record says 2. Item and Root keep their stored 1,
    // because no annotations stand before them.
    std::unique_ptr<KrdDO> pM2 = m_Source.GetChild(*pItem, 4);
    EXPECT_EQ(PathNames(m_Source.GetPath(*pM2).get()),
              (std::vector<std::string>{"M2/4", "Item/1", "Root/1"}));

    // The media table of this fixture has no field for the rank, so Reload has to carry the 7 over
    // from the old object along with the shown place.
    dynamic_cast<KrdMediaDO&>(*pM2).SetResultRank(7);
    std::unique_ptr<KrdDO> pFresh = m_Source.Reload(*pM2);
    EXPECT_EQ(SourceName(pFresh.get()), "M2");
    EXPECT_EQ(ChildNumberOf(pFresh.get()), 4u);
    EXPECT_EQ(dynamic_cast<KrdMediaDO&>(*pFresh).GetResultRank(), 7);
    std::unique_ptr<KrdDO> pNote = m_Source.Reload(*pBeta);
    EXPECT_EQ(SourceName(pNote.get()), "Beta note");
    EXPECT_EQ(ChildNumberOf(pNote.get()), 2u);
}

// The shown place is never written into the media table.
TEST_F(HierarchicalListDSTest, UpdateKeepsTheRecordsPlace) {
    // The object carries 2 annotations + stored place 2 = 4. If that 4 reached the record, the
    // next GetChild would add the annotations again and M2 would move to 6.
    std::unique_ptr<KrdDO> pM2 = m_Source.GetChild(*Stored(10), 4);
    pM2->SetName(u"M2 renamed");
    ASSERT_TRUE(m_Source.UpdateDO(*pM2));
    std::unique_ptr<KrdDO> pStored = Stored(12);
    EXPECT_EQ(SourceName(pStored.get()), "M2 renamed");
    EXPECT_EQ(ChildNumberOf(pStored.get()), 2u);
    // The same UpdateDO has to send an annotation to the annotation table instead of the media
    // table; Reload then reads the new name from there.
    std::unique_ptr<KrdDO> pNote = m_Source.GetChild(*Stored(10), 1);
    pNote->SetName(u"Alpha renamed");
    ASSERT_TRUE(m_Source.UpdateDO(*pNote));
    EXPECT_EQ(SourceName(m_Source.Reload(*pNote).get()), "Alpha renamed");
}

// Parents that lead round in a circle end the walk up.
TEST_F(HierarchicalListDSTest, PathEndsOnAParentCycle) {
    {
        KrdTable& media = *m_Source.GetTable();
        // AssignUInt32 changes the record at which the table stands, so Root is sought first. With
        // M3 (13) as its parent, the walk up runs 13, 10, 1, 13 and would never meet a root.
        ASSERT_EQ(0, media.SeekUInt32(1, "ID", true));
        ASSERT_EQ(0, media.AssignUInt32("PARENTID", 13));
        ASSERT_EQ(0, media.Flush());
    }
    // The answer is null, not a path cut off where the circle closes.
    EXPECT_EQ(m_Source.GetPath(*Stored(13)), nullptr);
}

TEST_F(HierarchicalListDSTest, AnnotationsNeedABookOwner) {
    KrdHierarchicalListDS source(KrdDSType::kAnnotatedTree);
    EXPECT_FALSE(source.OpenAnnotations());
    // Having an owner is not enough: this book has been given no place, so it cannot tell where
    // its annotation table lies.
    KrdQLBook unplaced;
    source.SetOwner(&unplaced);
    EXPECT_FALSE(source.OpenAnnotations());
}

}  // namespace
