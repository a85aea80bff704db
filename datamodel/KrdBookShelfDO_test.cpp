/*
 * Checks shelves and binders as nodes: how shelves are ordered, when two nodes count as the same,
 * which identifiers they accept, and how both come back from tables. The first tests compare
 * objects in memory, with Shelf building most of the shelves. The fixture tests go through data
 * sources: shelves through a KrdTagListDS on a table built field by field, binders through a
 * KrdHierarchicalDS, which also has to keep each child's place under its parent. IDs are handed
 * out during Append and InsertChild, so they are checked after those calls.
 */
#include "datamodel/KrdBookShelfDO.h"

#include <gtest/gtest.h>

#include <string>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdTagListDS.h"
#include "library/KrdBookDO.h"
#include "storage/tables/KrdBriefCaseTable.h"

namespace {

using krd::testing::DataSourceTest;

// The type is a plain number so that the cases can pass stored values, even one with no rank of
// its own, such as 7. The shelf gets no identifier.
std::unique_ptr<KrdBookShelfDO> Shelf(const std::string& in_Name, int in_lType,
                                      const std::string& in_Internal = "") {
    auto pShelf = std::make_unique<KrdBookShelfDO>();
    pShelf->SetName(WidenText(in_Name));
    pShelf->SetShelfType(static_cast<KrdShelfType>(in_lType));
    pShelf->SetInternalName(WidenText(in_Internal));
    return pShelf;
}

TEST(BookShelfDOTest, SortModeThreeOrdersByShelfTypeThenName) {
    struct Case {
        const char* m_pName;
        int m_lType;
        const char* m_pOtherName;
        int m_lOtherType;
        int m_lMode;
        KrdDOCompareResult m_Result;
    };
    // In the first row Zoo of type 4 ranks 1 and Alpha of type 1 ranks 2, so Zoo comes first
    // against the alphabet. The last row has the same shelves in mode 1, where the names turn the
    // answer to kDOAfter. Type 7 takes the shared last rank 4 and so follows type 3 with rank 3.
    const Case cases[] = {
        // Type ranks 2, 4, 1, 3, then any other.
        {"Zoo", 4, "Alpha", 1, 3, kDOBefore},
        {"Alpha", 1, "Zoo", 4, 3, kDOAfter},
        {"Zoo", 2, "Alpha", 4, 3, kDOBefore},
        {"Alpha", 7, "Zoo", 3, 3, kDOAfter},
        {"Beta", 2, "Alpha", 2, 3, kDOAfter},
        {"Alpha", 2, "Beta", 2, 3, kDOBefore},
        // Other sort modes go by name alone.
        {"Zoo", 4, "Alpha", 1, 1, kDOAfter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_pName) + " " + c.m_pOtherName);
        auto pMine = Shelf(c.m_pName, c.m_lType);
        auto pTheirs = Shelf(c.m_pOtherName, c.m_lOtherType);
        // The mode goes on the left object alone, since Compare reads its own.
        ASSERT_TRUE(pMine->SetSortMode(c.m_lMode));
        EXPECT_EQ(pMine->Compare(*pTheirs, false), c.m_Result);
    }
    EXPECT_EQ(KrdBookShelfDO::GetShelfTypeRank(KrdShelfType::kUnshelvedBooks), 0);
    EXPECT_EQ(KrdBookShelfDO::GetShelfTypeRank(KrdShelfType::kListedBooks), 3);
    EXPECT_EQ(KrdBookShelfDO::GetShelfTypeRank(KrdShelfType::kNone), 4);
}

TEST(BookShelfDOTest, EqualNamesAreDecidedByInternalNames) {
    // Both names give one sort key because the key is lower-cased, which leaves "hist-a" and
    // "hist-b" to decide.
    auto pFirst = Shelf("History", 1, "hist-a");
    auto pSecond = Shelf("history", 1, "hist-b");
    EXPECT_EQ(pFirst->Compare(*pSecond, false), kDOBefore);
    EXPECT_EQ(pSecond->Compare(*pFirst, false), kDOAfter);
    EXPECT_EQ(pFirst->Compare(*pFirst->Clone(), false), kDOEqual);
    // A book whose name gives the same sort key is not comparable with a shelf.
    KrdBookDO book;
    book.SetName(u"History");
    EXPECT_EQ(pFirst->Compare(book, false), kDONotComparable);
    EXPECT_FALSE(pFirst->IsSame(book));
    // Sameness ignores shelf type and internal name: type 1 with "hist-a" matches type 3 with an
    // empty one.
    EXPECT_TRUE(pFirst->IsSame(*Shelf("History", 3)));
}

TEST(BookShelfDOTest, IdentifiersOfTheirOwnKindOnly) {
    KrdBookShelfDO shelf;
    EXPECT_EQ(shelf.GetDOType(), KrdDOType::kBookShelf);
    EXPECT_EQ(shelf.GetChildDSType(), KrdDSType::kBookcase);
    EXPECT_EQ(shelf.GetShelfType(), KrdShelfType::kUser);
    EXPECT_EQ(shelf.GetID(nullptr, false), nullptr);
    ASSERT_NE(shelf.GetID(nullptr, true), nullptr);
    EXPECT_EQ(shelf.GetID(nullptr, false)->GetValue(), kNoDOID);
    EXPECT_FALSE(shelf.SetID(KrdBinderID(4)));
    EXPECT_TRUE(shelf.SetID(KrdBookShelfID(4)));
    EXPECT_EQ(shelf.GetID(nullptr, false)->GetValue(), 4u);
    EXPECT_EQ(shelf.GetBookID(), nullptr);

    KrdBinderDO binder;
    EXPECT_EQ(binder.GetDOType(), KrdDOType::kBinder);
    EXPECT_EQ(binder.GetChildDSType(), KrdDSType::kBriefcase);
    EXPECT_FALSE(binder.SetID(KrdBookShelfID(4)));
    EXPECT_TRUE(binder.SetID(KrdBinderID(4)));
    EXPECT_EQ(binder.GetID(nullptr, false)->GetValue(), 4u);
}

TEST(BinderDOTest, SameOnlyWithTheSameIdentifierAndName) {
    KrdBinderDO binder;
    binder.SetName(u"Trips");
    binder.SetDescription(u"where we went");
    // Without identifiers no two binders are the same, a binder not even with itself.
    EXPECT_FALSE(binder.IsSame(binder));
    binder.SetID(KrdBinderID(7));
    // The clone brings along identifier 7 as well as the name, so both halves of the rule hold.
    auto pCopy = binder.Clone();
    EXPECT_TRUE(binder.IsSame(*pCopy));
    EXPECT_EQ(dynamic_cast<KrdBinderDO&>(*pCopy).GetDescription(), u"where we went");
    // Each half is broken in turn: 8 against 7 with the name Trips, then 7 against 7 with the name
    // Other.
    KrdBinderDO other;
    other.SetName(u"Trips");
    other.SetID(KrdBinderID(8));
    EXPECT_FALSE(binder.IsSame(other));
    other.SetID(KrdBinderID(7));
    other.SetName(u"Other");
    EXPECT_FALSE(binder.IsSame(other));
    EXPECT_FALSE(binder.IsSame(*Shelf("Trips", 1)));
}

class ShelfTableTest : public DataSourceTest {
protected:
    // A bookcase-like table: the tree fields and the shelf's own fields.
    wstring CreateBookcase() {
        // This local object is destroyed on return, before the test's list opens the same base
        // name.
        KrdTableCodebase table;
        AddTreeFields(table);
        EXPECT_EQ(0, table.AddField("SHELFTYP", 'C', 1, 0));
        EXPECT_EQ(0, table.AddField("INTRNAME", 'C', 30, 0));
        EXPECT_EQ(0, table.AddField("DESCRIPT", 'M', 10, 0));
        EXPECT_EQ(0, table.Open(Base("bookcase"), 1, 0, 0, 0));
        return Base("bookcase");
    }
};

// A new shelf appended through a tag list takes the ID the list gave its record; read back,
// every field is as written, and the tree fields stay the table's.
TEST_F(ShelfTableTest, ShelvesRoundTripThroughATable) {
    KrdTagListDS list(KrdDSType::kBookcase);
    ASSERT_TRUE(list.Open(CreateBookcase(), 1, 0, KrdDOType::kPerRecord, true));
    ASSERT_TRUE(list.SetTagName("ID"));
    // Type 4 differs from a new shelf's type, so a lost SHELFTYP would show when the record is
    // read.
    auto pFirst = Shelf("Poetry", 4, "poetry-int");
    pFirst->SetDescription(u"verse");
    // pFirst has no identifier yet; WriteRecord finds that and takes the ID of the new record,
    // here 1.
    ASSERT_TRUE(list.Append(*pFirst));
    ASSERT_TRUE(list.Append(*Shelf("Prose", 2)));
    ASSERT_NE(pFirst->GetID(nullptr, false), nullptr);
    EXPECT_EQ(pFirst->GetID(nullptr, false)->GetValue(), 1u);

    auto pRead = list.GetDOByID(KrdDOID(1));
    auto* pShelf = dynamic_cast<KrdBookShelfDO*>(pRead.get());
    ASSERT_NE(pShelf, nullptr);
    wstring internal;
    EXPECT_EQ(pShelf->GetInternalName(internal), u"poetry-int");
    EXPECT_EQ(pShelf->GetDescription(), u"verse");
    EXPECT_EQ(pShelf->GetShelfType(), KrdShelfType::kDefault);
    EXPECT_EQ(pShelf->GetName(), u"Poetry");
    // Written back, the type stays 4.
    ASSERT_TRUE(list.UpdateDO(*pShelf));
    auto pAgain = list.GetDOByID(KrdDOID(1));
    EXPECT_EQ(dynamic_cast<KrdBookShelfDO&>(*pAgain).GetShelfType(), KrdShelfType::kDefault);
    EXPECT_EQ(IdOf(*list.GetDOByID(KrdDOID(2))), 2u);
}

// Binders go into a new briefcase under its root through the tree source, and come back with
// their names, descriptions and places.
TEST_F(ShelfTableTest, BindersRoundTripThroughTheBriefcase) {
    {
        // The inner block ends this table object's life before the tree source opens the same base
        // name.
        KrdBriefCaseTable briefcase;
        briefcase.Attach(Base("briefcase"), 1, nullptr);
        ASSERT_TRUE(briefcase.CreateTable());
    }
    KrdHierarchicalDS source(KrdDSType::kBriefcase);
    ASSERT_TRUE(source.Open(Base("briefcase"), 1, 0, KrdDOType::kPerRecord, true));
    auto pRoot = source.GetRoot();
    ASSERT_TRUE(pRoot);
    EXPECT_EQ(pRoot->GetDOType(), KrdDOType::kBinder);
    EXPECT_TRUE(dynamic_cast<KrdHierarchicalDO&>(*pRoot).HasRootParent());

    KrdBinderDO trips;
    trips.SetName(u"Trips");
    trips.SetDescription(u"where we went");
    ASSERT_TRUE(source.InsertChild(*pRoot, trips, 1));
    KrdBinderDO recipes;
    recipes.SetName(u"Recipes");
    // Also placed at 1, Recipes pushes Trips to place 2, while the IDs follow the order of
    // insertion: Trips 2, Recipes 3, after the root's 1.
    ASSERT_TRUE(source.InsertChild(*pRoot, recipes, 1));
    ASSERT_NE(trips.GetID(nullptr, false), nullptr);
    EXPECT_EQ(trips.GetID(nullptr, false)->GetValue(), 2u);
    EXPECT_EQ(recipes.GetID(nullptr, false)->GetValue(), 3u);

    // pRoot was read before the two insertions, so it is read afresh before its children are asked
    // for.
    pRoot = source.Reload(*pRoot);
    ASSERT_TRUE(pRoot);
    auto pFirst = source.GetChild(*pRoot, 1);
    auto pSecond = source.GetChild(*pRoot, 2);
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_EQ(NameOf(pFirst), "Recipes");
    auto& read = dynamic_cast<KrdBinderDO&>(*pSecond);
    EXPECT_EQ(read.GetName(), u"Trips");
    EXPECT_EQ(read.GetDescription(), u"where we went");
    EXPECT_EQ(read.GetChildNumber(), 2u);
    EXPECT_TRUE(read.IsSame(trips));
    ASSERT_NE(read.GetParentID(), nullptr);
    EXPECT_EQ(read.GetParentID()->GetValue(), 1u);
}

}  // namespace
