/*
 * Checks how the search criteria read and write table rows, compare, clone and turn into query
 * text. The table tests share a fixture that builds one table with the columns of all the criteria
 * read here, so a single row can serve as a type, a text hit, a media type or a tree node. They
 * append rows first, then place the table on one with Top and hand it to ReadRecord. The other
 * tests build their criteria directly and need no table.
 */
#include "datamodel/KrdQryCriteria.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/KruText.h"
#include "storage/KrdTableCodebase.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::TableTest;

// The string starts empty and is narrowed so that expectations can be plain literals; an expected
// "" stands for a criterion that gives no query text.
std::string QueryValue(const KrdDO& in_Object) {
    wstring value;
    in_Object.GetQueryValue(value);
    return NarrowText(value);
}

// A table of named queries and one of hits, as the criteria read their rows.
class QryCriteriaTableTest : public TableTest {
protected:
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. A failed step is reported and the table is handed back all the same.
    std::unique_ptr<KrdTableCodebase> CreateTable() {
        auto pTable = std::make_unique<KrdTableCodebase>();
        EXPECT_EQ(0, pTable->AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, pTable->AddField("NAME", 'C', 20, 0));
        EXPECT_EQ(0, pTable->AddField("QRYNAME", 'C', 20, 0));
        EXPECT_EQ(0, pTable->AddField("QRYTYPE", 'C', 1, 0));
        EXPECT_EQ(0, pTable->AddField("COUNT", 'C', 4, 0));
        EXPECT_EQ(0, pTable->AddField("PARENTID", 'C', 4, 0));
        EXPECT_EQ(0, pTable->AddField("CHILDNUM", 'C', 4, 0));
        EXPECT_EQ(0, pTable->AddField("NUMCHILD", 'C', 4, 0));
        EXPECT_EQ(0, pTable->Open(Base("queries"), 1, 0, 0, 0));
        return pTable;
    }

    // A failed ASSERT here leaves this helper but not the test that called it, which then runs on
    // without the row.
    static void AppendRow(KrdTable& io_Table, const wstring& in_QueryName, int in_lType) {
        ASSERT_EQ(0, io_Table.AppendStart());
        ASSERT_EQ(0, io_Table.Blank());
        ASSERT_EQ(0, io_Table.AssignString("NAME", u"row"));
        ASSERT_EQ(0, io_Table.AssignString("QRYNAME", in_QueryName));
        // A negative type keeps the field as Blank left it, which is not the same as storing the
        // byte 0; the cases need both.
        if (in_lType >= 0) {
            ASSERT_EQ(0, io_Table.AssignByte(
                             "QRYTYPE", KrdKindByte::Copied(static_cast<std::uint8_t>(in_lType))));
        }
        ASSERT_EQ(0, io_Table.Append());
    }
};

// Rows without a type code name the two text zones by their exact names only.
TEST_F(QryCriteriaTableTest, TypeReadFromRowFillsMissingCodesOfTextZones) {
    struct Case {
        const char16_t* m_pName;
        int m_lStored;  // -1: the field left blank
        std::int32_t m_lExpected;
    };
    // A stored code other than 0 wins over the name: "TITLE" with 2 stays 2. 200 lies above 127,
    // so a byte read as signed would give -56 instead.
    const Case cases[] = {
        {u"TITLE", -1, 5}, {u"TITLE", 0, 5},  {u"TEXT", 0, 6},  {u"TEXT", -1, 6},
        {u"Title", 0, 0},  {u"TITLES", 0, 0}, {u"TITLE", 2, 2}, {u"MINE", 200, 200},
    };
    auto pTable = CreateTable();
    for (const Case& test : cases) {
        AppendRow(*pTable, test.m_pName, test.m_lStored);
    }
    int lIndex = 0;
    // Rows are expected in the order they were appended, so lIndex must advance together with Skip
    // to pick the matching case.
    for (int rc = pTable->Top(nullptr); rc == 0 && !pTable->IsEof();
         rc = pTable->Skip(nullptr, 1), ++lIndex) {
        const Case& test = cases[lIndex];
        SCOPED_TRACE(lIndex);
        KrdQryTypeDO type;
        EXPECT_TRUE(type.ReadRecord(*pTable));
        EXPECT_EQ(type.GetQueryName(), wstring(test.m_pName));
        EXPECT_EQ(KindNumber(type.GetQueryType()), test.m_lExpected);
        EXPECT_EQ(type.GetName(), u"row");
    }
    // Without this count, a failing Top or an early end would skip the checks in the loop and the
    // test would still pass.
    EXPECT_EQ(lIndex, 8);
}

TEST_F(QryCriteriaTableTest, TypeWritesItsNameAndCodeAndReadsThemBack) {
    auto pTable = CreateTable();
    KrdQryTypeDO subject(KrdQueryKind::kSubject);
    subject.SetName(u"Subjects");
    ASSERT_EQ(0, pTable->AppendStart());
    ASSERT_EQ(0, pTable->Blank());
    // WriteRecord fills fields of the new record; starting, blanking and appending it remain the
    // caller's steps.
    EXPECT_TRUE(subject.WriteRecord(*pTable));
    ASSERT_EQ(0, pTable->Append());
    ASSERT_EQ(0, pTable->Top(nullptr));
    KrdQryTypeDO read;
    ASSERT_TRUE(read.ReadRecord(*pTable));
    EXPECT_EQ(read.GetQueryName(), u"SUBJECT");
    // "SUBJECT" is not a name that replaces a missing code, so this type must come from the stored
    // byte.
    EXPECT_EQ(read.GetQueryType(), KrdQueryType::kSubject);
    EXPECT_EQ(read.GetName(), u"Subjects");
}

TEST_F(QryCriteriaTableTest, HitsReadTheirCountsAndIds) {
    auto pTable = CreateTable();
    ASSERT_EQ(0, pTable->AppendStart());
    ASSERT_EQ(0, pTable->Blank());
    // The five numbers of this row all differ, so a value read from the wrong column shows up.
    ASSERT_EQ(0, pTable->AssignUInt32("ID", 42));
    ASSERT_EQ(0, pTable->AssignString("NAME", u"hit"));
    ASSERT_EQ(0, pTable->AssignUInt32("COUNT", 17));
    ASSERT_EQ(0, pTable->AssignUInt32("PARENTID", 3));
    ASSERT_EQ(0, pTable->AssignUInt32("CHILDNUM", 2));
    ASSERT_EQ(0, pTable->AssignUInt32("NUMCHILD", 4));
    ASSERT_EQ(0, pTable->Append());
    ASSERT_EQ(0, pTable->Top(nullptr));

    KrdQryStringDO text;
    ASSERT_TRUE(text.ReadRecord(*pTable));
    EXPECT_EQ(text.GetCount(), 17u);
    EXPECT_EQ(QueryValue(text), "hit");

    KrdQryIDDO media;
    ASSERT_TRUE(media.ReadRecord(*pTable));
    EXPECT_EQ(KindNumber(media.GetMediaTypeValue()), 42u);
    EXPECT_EQ(QueryValue(media), "QLMED2a");  // 42 as two hexadecimal digits

    KrdQryHierarchicalDO node;
    ASSERT_TRUE(node.ReadRecord(*pTable));
    // Seven zeros fill 42 up to nine digits.
    EXPECT_EQ(QueryValue(node), "000000042");
    EXPECT_EQ(node.GetNumChildren(), 4u);
    EXPECT_EQ(node.GetChildNumber(), 2u);
    ASSERT_NE(node.GetParentID(), nullptr);
    EXPECT_EQ(node.GetParentID()->GetValue(), 3u);

    // No row holds a date or the constant condition.
    KrdQryDateDO date;
    KrdQryFixedDO fixed;
    // The table still stands on the row read above, so the refusal does not come from a missing
    // record.
    EXPECT_FALSE(date.ReadRecord(*pTable));
    EXPECT_FALSE(fixed.ReadRecord(*pTable));
}

TEST(KrdQryCriteriaTest, QueryKindsGiveNamesAndTypes) {
    struct Case {
        int m_lKind;
        const char16_t* m_pName;
        std::int32_t m_lType;
    };
    // Kinds are not type codes: kind 2 gives type 6. 0 and 7 lie outside the kinds 1 to 5 and give
    // an empty name with type 0.
    for (const Case& test :
         {Case{1, u"KEYWORD", 1}, Case{2, u"TEXT", 6}, Case{3, u"TITLE", 5}, Case{4, u"SUBJECT", 2},
          Case{5, u"MEDIA", 4}, Case{7, u"", 0}, Case{0, u"", 0}}) {
        KrdQryTypeDO type(test.m_lKind);
        EXPECT_EQ(type.GetQueryName(), wstring(test.m_pName)) << test.m_lKind;
        EXPECT_EQ(KindNumber(type.GetQueryType()), test.m_lType) << test.m_lKind;
        EXPECT_EQ(QueryValue(type), "");
    }
}

TEST_F(QryCriteriaTableTest, TypesCompareWithoutCaseThenByStoredUnits) {
    // The kind constructor gives fixed names, so a name in mixed case has to come in through a
    // row.
    auto pTable = CreateTable();
    AppendRow(*pTable, u"Title", 0);
    ASSERT_EQ(0, pTable->Top(nullptr));
    KrdQryTypeDO mixed;
    ASSERT_TRUE(mixed.ReadRecord(*pTable));
    KrdQryTypeDO title(KrdQueryKind::kTitle);
    KrdQryTypeDO text(KrdQueryKind::kText);

    // Equal without regard to case, the capital's lower code sorts first; not the same.
    EXPECT_EQ(title.Compare(mixed, false), kDOBefore);
    // Both names fold to the same text, so their second unit decides: 'I' is 73 and 'i' is 105.
    // Swapping the operands must turn the result round.
    EXPECT_EQ(mixed.Compare(title, false), kDOAfter);
    EXPECT_FALSE(title.IsSame(mixed));
    // "text" before "title" although 'T' < 't' would say otherwise for "Title".
    EXPECT_EQ(text.Compare(mixed, false), kDOBefore);
    EXPECT_EQ(title.Compare(KrdQryTypeDO(KrdQueryKind::kTitle), false), kDOEqual);
    EXPECT_TRUE(title.IsSame(KrdQryTypeDO(KrdQueryKind::kTitle)));
    // A prefix sorts first; another class cannot be compared.
    EXPECT_EQ(KrdQryTypeDO().Compare(title, false), kDOBefore);
    // Its NAME equals the query name of title, so the class alone has to make the difference.
    KrdQryStringDO notAType(u"TITLE");
    EXPECT_EQ(title.Compare(notAType, false), kDONotComparable);
    EXPECT_FALSE(title.IsSame(notAType));
}

TEST(KrdQryCriteriaTest, MediaTypeIdsAreOwnedCreatedOnDemandAndChecked) {
    KrdQryIDDO none;
    // Without a media type nothing is dereferenced: no word, value 0.
    EXPECT_EQ(QueryValue(none), "");
    EXPECT_EQ(KindNumber(none.GetMediaTypeValue()), 0u);
    EXPECT_EQ(none.GetID(nullptr, false), nullptr);
    KrdQryIDDO withType(static_cast<KrdMediaType>(3));
    // Checked both ways, because either side may be the one that holds no id.
    EXPECT_FALSE(none.IsSame(withType));
    EXPECT_FALSE(withType.IsSame(none));

    KrdDOID* pCreated = none.GetID(nullptr, true);
    ASSERT_NE(pCreated, nullptr);
    EXPECT_EQ(pCreated->GetValue(), kNoDOID);
    // A second call must hand back the id already held, not replace it. The criterion keeps
    // ownership, so the test does not delete it.
    EXPECT_EQ(none.GetID(nullptr, true), pCreated);

    // The class of the identifier decides, not its value: 9 is refused as a plain KrdDOID and
    // taken as a KrdMediaTypeID.
    EXPECT_FALSE(withType.SetID(KrdDOID(9)));
    EXPECT_TRUE(withType.SetID(KrdMediaTypeID(9)));
    EXPECT_EQ(KindNumber(withType.GetMediaTypeValue()), 9u);

    // A clone holds its own id: the original may die first.
    auto pOriginal = std::make_unique<KrdQryIDDO>(KrdMediaType::kUrl);
    // The address is just a recognisable non-null value, not a real factory. The test relies on
    // SetOwner and Clone copying the pointer without using what it points to.
    KrdDSFactory* pOwner = reinterpret_cast<KrdDSFactory*>(&withType);
    pOriginal->SetOwner(pOwner);
    std::unique_ptr<KrdDO> pClone = pOriginal->Clone();
    EXPECT_TRUE(pOriginal->IsSame(*pClone));
    pOriginal.reset();
    auto& clone = dynamic_cast<KrdQryIDDO&>(*pClone);
    // 12 is the value of KrdMediaType::kUrl, so the criterion built from 12 below differs from the
    // clone in its name alone.
    EXPECT_EQ(KindNumber(clone.GetMediaTypeValue()), 12u);
    EXPECT_EQ(clone.GetOwner(), pOwner);

    // Same value but another name: not the same criterion.
    KrdQryIDDO named(static_cast<KrdMediaType>(12));
    named.SetName(u"other");
    EXPECT_FALSE(clone.IsSame(named));
}

TEST(KrdQryCriteriaTest, HierarchyNodesFormatAndCompareTheirIds) {
    struct Case {
        std::uint32_t m_lId;
        const char* m_pValue;
    };
    // Nine digits are a minimum, so ten-digit ids come out whole. 0 is an id like others here and
    // gives nine zeros, unlike a node without an id; the last case is the largest 32-bit value,
    // which signed formatting would turn into -1.
    for (const Case& test : {Case{42, "000000042"}, Case{0, "000000000"},
                             Case{1234567890, "1234567890"}, Case{4294967295u, "4294967295"}}) {
        EXPECT_EQ(QueryValue(KrdQryHierarchicalDO(test.m_lId)), test.m_pValue);
    }
    KrdQryHierarchicalDO none;
    EXPECT_EQ(QueryValue(none), "");
    KrdQryHierarchicalDO node(7);
    EXPECT_FALSE(none.IsSameID(node));
    EXPECT_FALSE(node.IsSameID(none));
    EXPECT_FALSE(node.IsSameID(KrdQryIDDO(static_cast<KrdMediaType>(7))));
    EXPECT_TRUE(node.IsSameID(KrdQryHierarchicalDO(7)));
    // SetID also works on a node that held no id yet; from here on both nodes hold 7 and have no
    // name, so they are the same.
    EXPECT_TRUE(none.SetID(KrdMediaTypeID(7)));  // any identifier
    EXPECT_TRUE(none.IsSame(node));
    std::unique_ptr<KrdDO> pClone = node.Clone();
    EXPECT_TRUE(node.IsSame(*pClone));
    // The pointers are compared, not the values: an id shared by both owners would be deleted
    // twice.
    EXPECT_NE(pClone->GetID(nullptr, false), node.GetID(nullptr, false));
}

TEST(KrdQryCriteriaTest, DateRangeKeepsTheToDateOnlyForRanges) {
    KrdQryDateDO date;
    std::int32_t lKind = -1;
    const KruDate* pFrom = nullptr;
    const KruDate* pTo = nullptr;
    EXPECT_FALSE(date.GetRange(lKind, pFrom, pTo));

    const KruDate from(1, 2, 1999, 0, 0, 0);
    const KruDate to(3, 4, 2001, 0, 0, 0);
    date.SetRange(1, from, &to);
    // The pointers lead to the criterion's own dates, so they are fetched again after each
    // SetRange.
    ASSERT_TRUE(date.GetRange(lKind, pFrom, pTo));
    EXPECT_EQ(lKind, 1);
    ASSERT_NE(pFrom, nullptr);
    ASSERT_NE(pTo, nullptr);
    EXPECT_TRUE(pFrom->Equals(from));
    EXPECT_TRUE(pTo->Equals(to));

    // A to date is passed although kind 2 is no range; it must be dropped, along with the one
    // stored before.
    date.SetRange(2, to, &from);
    ASSERT_TRUE(date.GetRange(lKind, pFrom, pTo));
    EXPECT_EQ(lKind, 2);
    EXPECT_TRUE(pFrom->Equals(to));
    EXPECT_EQ(pTo, nullptr);

    // The clone's dates are its own.
    date.SetRange(1, from, &to);
    auto pClone = date.Clone();
    // Changing the original after cloning shows that the clone kept its kind and both dates.
    date.SetRange(2, to, nullptr);
    ASSERT_TRUE(dynamic_cast<KrdQryDateDO&>(*pClone).GetRange(lKind, pFrom, pTo));
    EXPECT_EQ(lKind, 1);
    EXPECT_TRUE(pFrom->Equals(from));
    ASSERT_NE(pTo, nullptr);
    EXPECT_TRUE(pTo->Equals(to));

    // A date criterion gives no text here; its dates are reached through GetRange.
    EXPECT_EQ(QueryValue(date), "");
    EXPECT_EQ(QueryValue(KrdQryFixedDO()), "true");
}

}  // namespace
