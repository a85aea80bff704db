// Data objects: name forms and their caches, comparison, verification, reading and writing
// records, tree positions and copies.
#include "datamodel/KrdDO.h"

#include <gtest/gtest.h>

#include <optional>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdRootDO.h"

namespace {

using krd::testing::DataSourceTest;
using krd::testing::SampleRecord;

// A concrete object with an optional secondary ordering text.
class TextDO : public KrdRootDO {
public:
    explicit TextDO(const wstring& in_Name, std::optional<wstring> in_Secondary = std::nullopt)
        : m_Secondary(std::move(in_Secondary)) {
        SetName(in_Name);
    }
    // Points into the object's own optional, so the text lives as long as the object; null, unlike
    // an empty text, means that there is none.
    const wstring* GetSecondaryText() const override {
        return m_Secondary ? &*m_Secondary : nullptr;
    }

private:
    std::optional<wstring> m_Secondary;
};

TEST(KrdDOTest, NameFormsAreBuiltFromTheNameAndCachedUntilItChanges) {
    TextDO object(u"The <i>Caf&eacute;</i>, Volume  Two");
    wstring form;
    EXPECT_EQ(u"The Caf\u00e9, Volume  Two", object.GetDisplayName(form, 0));
    // The forms lose more at each step. The display form drops the tags and resolves the entity,
    // the second form also drops the accent, and the sort key also drops case and the comma and
    // joins the two spaces into one.
    EXPECT_EQ(u"The Cafe, Volume  Two", object.GetNameForm2(form));
    EXPECT_EQ(u"the cafe volume two", object.GetSortKey(form));
    // Capitalised on request; the cache keeps the plain form.
    TextDO lower(u"the old man and the sea");
    EXPECT_EQ(u"The Old Man And The Sea", lower.GetDisplayName(form, kDisplayCapitalised));
    EXPECT_EQ(u"the old man and the sea", lower.GetDisplayName(form, 0));

    object.SetName(u"Another");
    // The sort key of the old name was cached above; an answer of "the cafe volume two" here would
    // mean that SetName had left it in place.
    EXPECT_EQ(u"another", object.GetSortKey(form));
    object.SetSortKey(u"zzz");
    // "zzz" cannot be derived from "Another", so this answer can only come from the replaced
    // cache.
    EXPECT_EQ(u"zzz", object.GetSortKey(form));
    EXPECT_EQ(u"Another", object.GetDisplayName(form, 0));
}

TEST(KrdDOTest, CompareOrdersBySortKeyAndDeepDecidesTies) {
    struct Case {
        wstring m_A;
        wstring m_B;
        KrdDOCompareResult m_Shallow;
        KrdDOCompareResult m_Deep;
    };
    const Case cases[] = {
        {u"Apple", u"banana", kDOBefore, kDOBefore},
        {u"cherry", u"Banana", kDOAfter, kDOAfter},
        {u"Apple", u"Apple", kDOEqual, kDOEqual},
        // Same sort key; the second forms differ in case.
        {u"Cafe!", u"cafe", kDOEqual, kDOBefore},
        // Same sort and second forms; the display forms differ (e before e-acute).
        {u"Cafe", u"Caf\u00e9", kDOEqual, kDOBefore},
        {u"Caf\u00e9", u"Cafe", kDOEqual, kDOAfter},
        // A prefix sorts first.
        {u"Ban", u"Banana", kDOBefore, kDOBefore},
    };
    for (const Case& c : cases) {
        TextDO a(c.m_A);
        TextDO b(c.m_B);
        // Each pair is compared both ways because the shallow answer stops at the sort keys:
        // "Cafe!" and "cafe" both have the key "cafe" and tie here, while the deep call goes on to
        // the second forms, where 'C' (0x43) comes before 'c' (0x63).
        EXPECT_EQ(c.m_Shallow, a.Compare(b, false))
            << NarrowText(c.m_A) << "/" << NarrowText(c.m_B);
        EXPECT_EQ(c.m_Deep, a.Compare(b, true)) << NarrowText(c.m_A) << "/" << NarrowText(c.m_B);
    }
}

TEST(KrdDOTest, SecondaryTextsDecideEqualSortKeysWhenDeep) {
    TextDO none(u"Chapter");
    TextDO one(u"Chapter", u"1.2");
    // The lower-case name keeps the sort key equal but makes the second form sort after that of
    // "Chapter". Only if the secondary texts are asked before the second forms can this object
    // come first.
    TextDO two(u"chapter", u"1.10");
    EXPECT_EQ(kDOEqual, none.Compare(one, false));
    EXPECT_EQ(kDOBefore, none.Compare(one, true));  // none sorts before one
    EXPECT_EQ(kDOAfter, one.Compare(none, true));
    EXPECT_EQ(-1, none.CompareSecondary(one));
    // Neither object has a secondary text, which gives 0 although the names differ: the names play
    // no part in this comparison.
    EXPECT_EQ(0, none.CompareSecondary(TextDO(u"x")));
    // Normalised ("1.10" -> "110", "1.2" -> "12"), then unit by unit.
    EXPECT_EQ(kDOBefore, two.Compare(one, true));
}

TEST(KrdDOTest, IsSameAsksForTheSameTypeAndTheExactName) {
    TextDO a(u"Name");
    EXPECT_TRUE(a.IsSame(TextDO(u"Name")));
    EXPECT_FALSE(a.IsSame(TextDO(u"name")));
    EXPECT_FALSE(a.IsSame(TextDO(u"Name ")));
    // Gets the same name as the other object, so that only the DO type is left to make the two
    // differ.
    std::unique_ptr<KrdDO> pAnnotation = KrdFactory().CreateDO(KrdDOType::kAnnotation);
    pAnnotation->SetName(u"Name");
    EXPECT_FALSE(a.IsSame(*pAnnotation));
}

TEST(KrdDOTest, VerifyReportsTheFirstDifference) {
    wstring form;
    TextDO built(u"Alpha");
    built.GetSortKey(form);  // builds all three forms
    TextDO fresh(u"Alpha");
    TextDO displayOnly(u"Alpha");
    displayOnly.GetDisplayName(form, 0);
    TextDO otherBuilt(u"Beta");
    otherBuilt.GetSortKey(form);

    int lError = 0;
    EXPECT_FALSE(built.Verify(&fresh, nullptr));
    struct Case {
        const KrdDO& m_This;
        const KrdDO* m_pOther;
        int m_lError;
    };
    // The rows fix the order of the checks: sort key, then display form, then name. "built"
    // differs from "fresh" in the display cache too, yet the sort key is reported. Verify must not
    // fill the caches it inspects, since "fresh" serves in five rows and has to count as uncached
    // in the last.
    const Case cases[] = {
        {built, nullptr, KrdVerifyError::kNoOther},
        {built, &fresh, KrdVerifyError::kSortKeyOnlyHere},
        {built, &otherBuilt, KrdVerifyError::kSortKeysDiffer},
        {fresh, &built, KrdVerifyError::kSortKeyOnlyThere},
        {displayOnly, &fresh, KrdVerifyError::kDisplayOnlyHere},
        {fresh, &displayOnly, KrdVerifyError::kDisplayOnlyThere},
        {fresh, &otherBuilt, KrdVerifyError::kSortKeyOnlyThere},
    };
    for (const Case& c : cases) {
        // Reset for each row, so that a number left by the row before cannot pass for this one's
        // answer.
        lError = 0;
        EXPECT_FALSE(c.m_This.Verify(c.m_pOther, &lError));
        EXPECT_EQ(c.m_lError, lError);
    }
    TextDO otherFresh(u"Beta!");
    // Neither object holds a cached form, so the check gets as far as the names.
    EXPECT_FALSE(fresh.Verify(&otherFresh, &lError));
    EXPECT_EQ(KrdVerifyError::kNamesDiffer, lError);
    // Names that differ only in what the comparison removes are the same.
    TextDO sameName(u"alpha");
    EXPECT_TRUE(fresh.Verify(&sameName, &lError));
}

TEST(KrdDOTest, CopiesKeepTypesCachesTreePlaceAndParentClass) {
    std::unique_ptr<KrdDO> pMedia = KrdFactory().CreateDO(KrdDOType::kQLMedia);
    auto* pNode = dynamic_cast<KrdHierarchicalDO*>(pMedia.get());
    ASSERT_NE(nullptr, pNode);
    pNode->SetName(u"Article");
    // A plain KrdDOID goes in, but a KrdLocalMOID is expected in the copy below: only the number
    // of the argument counts, not its class.
    pNode->SetParentID(KrdDOID(12));
    pNode->SetLevel(3);
    // Differs from the default of 1, so a copy that lost the mode would show.
    pNode->SetSortMode(2);
    wstring form;
    pNode->GetSortKey(form);
    std::unique_ptr<KrdDO> pCopy = pNode->Clone();
    auto* pCopyNode = dynamic_cast<KrdHierarchicalDO*>(pCopy.get());
    ASSERT_NE(nullptr, pCopyNode);
    EXPECT_EQ(KrdDOType::kQLMedia, pCopy->GetDOType());
    EXPECT_EQ(5, pCopy->GetChildDSType());
    EXPECT_EQ(2, pCopy->GetSortMode());
    EXPECT_EQ(3, pCopyNode->GetLevel());
    // The parent's class follows the DO type (a media object's parent is a media object).
    ASSERT_NE(nullptr, pCopyNode->GetParentID());
    EXPECT_NE(nullptr, dynamic_cast<const KrdLocalMOID*>(pCopyNode->GetParentID()));
    EXPECT_EQ(12u, pCopyNode->GetParentID()->GetValue());
    int lError = 0;
    // Had Clone left the sort key behind, this would answer false with kSortKeyOnlyThere, because
    // the source holds one.
    EXPECT_TRUE(pCopy->Verify(pNode, &lError));  // the caches came along

    KrdRootDO root;
    root.SetRootWord(0x1234);
    std::unique_ptr<KrdDO> pRootCopy = root.Clone();
    // The cast to a reference throws std::bad_cast if Clone returned another class, so the test
    // fails instead of reading through null.
    EXPECT_EQ(0x1234, dynamic_cast<KrdRootDO&>(*pRootCopy).GetRootWord());
}

class KrdDORecordTest : public DataSourceTest {};

TEST_F(KrdDORecordTest, ReadAndWriteRecords) {
    // Record numbers and IDs are different things: the second row is record 2 of the table but
    // carries ID 7 and names ID 1 as its parent.
    wstring base = CreateTreeTable({{1, "Root", 0, 0, 11}, {7, "Leaf", 1, 2, 14}});
    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(base, 0, 0, 0, 0));
    // Child counts decide the child state; the parent's class follows the DO type.
    ASSERT_EQ(0, table.GoTo(1));
    ASSERT_EQ(0, table.AssignUInt32("NUMCHILD", 3));
    // The assignment fills only the record buffer; the count has to be written to the table before
    // the loop moves to other records and comes back.
    ASSERT_EQ(0, table.WriteRecord());
    struct Case {
        std::int32_t m_lRecord;
        unsigned m_lType;
        int m_lChildState;
        bool m_bLocalParent;
    };
    for (const Case& c :
         {Case{1, 11, kChildStateMayHaveChildren, true}, Case{2, 14, kChildStateLeaf, false}}) {
        ASSERT_EQ(0, table.GoTo(c.m_lRecord));
        std::unique_ptr<KrdDO> pObject = KrdFactory().CreateDO(static_cast<KrdDOType>(c.m_lType));
        ASSERT_TRUE(pObject->ReadRecord(table));
        auto& node = dynamic_cast<KrdHierarchicalDO&>(*pObject);
        EXPECT_EQ(c.m_lChildState, node.GetChildState());
        ASSERT_NE(nullptr, node.GetParentID());
        EXPECT_EQ(c.m_bLocalParent,
                  dynamic_cast<const KrdLocalMOID*>(node.GetParentID()) != nullptr);
        const auto& parentID = *node.GetParentID();
        // The cast above only tells a KrdLocalMOID from the rest. This asks in addition that the
        // parent of the type 14 object is exactly a KrdDOID and not some other kind.
        EXPECT_EQ(typeid(KrdDOID) == typeid(parentID), !c.m_bLocalParent);
    }
    // A record read after the caches were built drops them.
    std::unique_ptr<KrdDO> pLeaf = KrdFactory().CreateDO(KrdDOType::kAnnotation);
    pLeaf->SetName(u"Old");
    wstring form;
    pLeaf->GetSortKey(form);
    // No GoTo is needed: the loop ended on record 2 and the table still stands there, so this
    // reads "Leaf".
    ASSERT_TRUE(pLeaf->ReadRecord(table));
    EXPECT_EQ(u"leaf", pLeaf->GetSortKey(form));
    EXPECT_EQ(7u, IdOf(*pLeaf));
    // The root record of a tree: own ID 1, parent 0.
    ASSERT_EQ(0, table.GoTo(1));
    std::unique_ptr<KrdDO> pRoot = KrdFactory().CreateDO(KrdDOType::kAnnotation);
    ASSERT_TRUE(pRoot->ReadRecord(table));
    EXPECT_TRUE(dynamic_cast<KrdHierarchicalDO&>(*pRoot).HasRootParent());
    // Being a child of the root record is not enough: the leaf's parent is ID 1 and the answer is
    // false, while the root record, whose parent is 0, answers true.
    EXPECT_FALSE(dynamic_cast<KrdHierarchicalDO&>(*pLeaf).HasRootParent());

    // Writing fills NAME, NAMESORT, DOTYPE and the tree fields of the record.
    pLeaf->SetName(u"New Name!");
    // The table still stands on record 1 after the root was read; without this move the leaf would
    // be written over the root.
    ASSERT_EQ(0, table.GoTo(2));
    ASSERT_TRUE(pLeaf->WriteRecord(table));
    // The object's WriteRecord only fills the buffer; this call on the table stores the record.
    ASSERT_EQ(0, table.WriteRecord());
    wstring value;
    char cType = 0;
    std::uint32_t lParent = 0;
    EXPECT_EQ(0, table.GetString("NAMESORT", value));
    EXPECT_EQ(u"new name", value);
    EXPECT_EQ(0, table.GetChar("DOTYPE", cType));
    EXPECT_EQ(14, cType);
    EXPECT_EQ(0, table.GetUInt32("PARENTID", lParent));
    // The parent was read with the record earlier and outlives SetName, which touches only the
    // name and its cached forms.
    EXPECT_EQ(1u, lParent);
}

TEST_F(KrdDORecordTest, WritingIntoATableWithoutSortKeyOrTypeWritesTheName) {
    KrdTableCodebase table;
    // The fields are declared before Open, which is given 1 here where the tests on an existing
    // table pass 0.
    EXPECT_EQ(0, table.AddField("NAME", 'C', 10, 0));
    EXPECT_EQ(0, table.AddField("OTHER", 'C', 5, 0));
    ASSERT_EQ(0, table.Open(Base("plain"), 1, 0, 0, 0));
    TextDO object(u"Plain");
    ASSERT_EQ(0, table.AppendStart());
    // The object writes no field "OTHER"; blanking the buffer first is what lets that field read
    // back empty below.
    ASSERT_EQ(0, table.Blank());
    // "NAMESORT" and "DOTYPE" do not exist here. A field the table lacks counts as stored, so the
    // answer is still true.
    EXPECT_TRUE(object.WriteRecord(table));
    ASSERT_EQ(0, table.Append());
    wstring name;
    wstring other;
    EXPECT_EQ(0, table.GetString("NAME", name));
    EXPECT_EQ(0, table.GetString("OTHER", other));
    EXPECT_EQ(u"Plain", name);
    EXPECT_EQ(u"", other);
}

}  // namespace
