// Data sources over real tables: opening, new IDs, appends, walks, positions, name searches,
// removals and updates of the tag lists and the sequential list.
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdTagListDS.h"

#include <gtest/gtest.h>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdSeqListDS.h"
#include "datamodel/TreeRecordTestSupport.h"
#include "foundation/KruException.h"
#include "library/KrdBookDO.h"
#include "pages/KrdAnnotationDO.h"

namespace {

using krd::testing::DataSourceTest;
using krd::testing::SampleRecord;
using krd::testing::TreeRecordDO;

class KrdListDSTest : public DataSourceTest {
protected:
    // A tag list in the order of in_pTag over the table at in_Base, building annotation objects.
    std::unique_ptr<KrdTagListDS> OpenList(const wstring& in_Base, const char* in_pTag = "ID",
                                           KrdDOType in_lDOType = KrdDOType::kAnnotation) {
        auto pList = std::make_unique<KrdTagListDS>(0);
        pList->SetTagName(in_pTag);
        EXPECT_TRUE(pList->Open(in_Base, 1, 0, in_lDOType, true));
        return pList;
    }

    std::vector<SampleRecord> ThreeRecords() {
        return {{2, "Bravo"}, {1, "Alpha"}, {3, "Charlie"}};
    }
};

TEST_F(KrdListDSTest, OpenFailsWithoutAnExceptionForAMissingTableOrAnUnknownKind) {
    KrdTagListDS list(1);
    EXPECT_FALSE(list.Open(Base("missing"), 1, 0, KrdDOType::kAnnotation, false));
    EXPECT_EQ(Base("missing"), list.GetTablePath());
    ASSERT_NE(nullptr, list.GetTable());  // the unopened table stays attached
    EXPECT_FALSE(list.GetTable()->IsOpen());
    EXPECT_FALSE(list.First());
    EXPECT_EQ(0u, list.NewID());

    wstring base = CreateTreeTable(ThreeRecords());
    EXPECT_FALSE(list.Open(base, 2, 0, KrdDOType::kAnnotation, false));
    EXPECT_EQ(nullptr, list.GetTable());
    EXPECT_EQ(2, list.GetTableKind());
    EXPECT_TRUE(list.Open(base, 1, 0, KrdDOType::kAnnotation, false));
    EXPECT_EQ(3u, list.KrdDS::GetCount());
}

TEST_F(KrdListDSTest, NewIDTakesOneAboveTheHighestOrTheFirstGapBelowTheTop) {
    struct Case {
        std::vector<std::uint32_t> m_Ids;
        std::uint32_t m_lExpected;
    };
    const Case cases[] = {
        {{}, 1},
        {{1, 2, 7}, 8},
        {{7, 1, 2}, 8},
        {{1, 2, 5, kNoDOID}, 3},
        {{1, 2, 3, kNoDOID}, 4},
        {{kNoDOID}, 1},
        // One above 0xFFFFFFFE would be the no-identifier value: the gap is taken instead.
        {{1, 0xFFFFFFFEu}, 2},
    };
    int lTable = 0;
    for (const Case& c : cases) {
        std::vector<SampleRecord> records;
        for (std::uint32_t lId : c.m_Ids) {
            records.push_back({lId, "r" + std::to_string(lId)});
        }
        auto pList = OpenList(CreateTreeTable(records, "ids" + std::to_string(lTable++)));
        EXPECT_EQ(c.m_lExpected, pList->NewID()) << lTable;
    }
}

TEST_F(KrdListDSTest, AppendKeepsAFreeIdentifierAndDrawsOneOtherwise) {
    auto pList = OpenList(CreateTreeTable(ThreeRecords()));
    struct Case {
        std::optional<std::uint32_t> m_lId;  // none: the object holds no identifier
        std::uint32_t m_lStored;
    };
    const Case cases[] = {
        {9, 9},         // free: kept
        {2, 10},        // taken: a fresh one
        {kNoDOID, 11},  // the placeholder is never stored
        {std::nullopt, 12},
    };
    for (const Case& c : cases) {
        TreeRecordDO note;
        note.SetName(u"Note");
        if (c.m_lId) {
            note.SetID(KrdDOID(*c.m_lId));
        }
        ASSERT_TRUE(pList->Append(note));
        EXPECT_EQ(c.m_lStored, IdOf(note));
        auto pStored = pList->GetDOByID(KrdDOID(c.m_lStored));
        ASSERT_TRUE(pStored);
        EXPECT_EQ("Note", NameOf(pStored));
    }
    // An object that takes only its own kind of identifier refuses the drawn one; its record
    // carries the number all the same.
    KrdBookDO book;
    book.SetName(u"Book");
    ASSERT_TRUE(pList->Append(book));
    EXPECT_EQ(nullptr, book.GetID(nullptr, false));
    EXPECT_TRUE(pList->SeekID(std::make_unique<KrdDOID>(13).get()));
    EXPECT_EQ(8u, pList->KrdDS::GetCount());
    // The placeholder stays readable where a table holds it.
    auto pOld = OpenList(CreateTreeTable({{kNoDOID, "Old"}}, "old"));
    EXPECT_EQ("Old", NameOf(pOld->GetDOByID(KrdDOID(kNoDOID))));
}

TEST_F(KrdListDSTest, AppendAndUpdateReportWhatTheTableDid) {
    wstring base = CreateTreeTable(ThreeRecords());
    // Another handle denies writing: the list's table opens read-only.
    KrdTableCodebase owner;
    ASSERT_EQ(0, owner.Open(base, 0, 0, 0, 0));
    auto pList = OpenList(base);
    TreeRecordDO note;
    note.SetName(u"Note");
    // Each failed write keeps why beside its false: the table's reason, naming its file.
    const std::string file = NarrowText(base);
    EXPECT_TRUE(pList->GetLastStatus().IsOk());
    EXPECT_FALSE(pList->Append(note));
    EXPECT_NE(pList->GetLastStatus().Message().find("cannot start a record of " + file),
              std::string::npos)
        << pList->GetLastStatus().Message();
    EXPECT_NE(pList->GetLastStatus().Message().find("read-only"), std::string::npos);
    auto pFirst = pList->First();
    ASSERT_TRUE(pFirst);
    pFirst->SetName(u"Renamed");
    EXPECT_FALSE(pList->UpdateDO(*pFirst));
    EXPECT_NE(pList->GetLastStatus().Message().find("cannot write a record of " + file),
              std::string::npos)
        << pList->GetLastStatus().Message();
    EXPECT_FALSE(pList->RemoveCurrent(*pFirst));
    EXPECT_EQ(3u, pList->KrdDS::GetCount());

    KrdTagListDS noTable(0);
    EXPECT_FALSE(noTable.Append(note));
    EXPECT_EQ(noTable.GetLastStatus().Message(),
              "cannot append a record to the table: the source has none");
    EXPECT_FALSE(noTable.UpdateDO(note));
}

TEST_F(KrdListDSTest, UpdatesWriteTheObjectBackIntoItsRecord) {
    wstring base = CreateTreeTable(ThreeRecords());
    auto pList = OpenList(base, "NAME");
    auto pBravo = pList->GetDOByID(KrdDOID(2));
    ASSERT_TRUE(pBravo);
    pBravo->SetName(u"Zulu");
    ASSERT_TRUE(pList->UpdateDO(*pBravo));
    KrdAnnotationDO stranger;  // no identifier: not updated
    EXPECT_FALSE(pList->UpdateDO(stranger));
    // By key of the list's tag.
    pBravo->SetName(u"Yankee");
    wstring key = u"ZULU";
    EXPECT_TRUE(pList->UpdateByString(*pBravo, &key));
    EXPECT_FALSE(pList->UpdateByString(*pBravo, &key));  // no longer there
    auto pIdList = OpenList(base, "ID");
    auto pCharlie = pIdList->GetDOByID(KrdDOID(3));
    pCharlie->SetName(u"Xray");
    EXPECT_TRUE(pIdList->UpdateByKey(*pCharlie, 3));
    EXPECT_FALSE(pIdList->UpdateByKey(*pCharlie, 77));

    // A second source sees the changes at once.
    auto pReader = OpenList(base, "NAME");
    EXPECT_EQ("Alpha Xray Yankee", Walk(*pReader));
    std::uint32_t lKey = 1;
    EXPECT_EQ("Alpha", NameOf(pIdList->GetDOByKey(&lKey)));
    EXPECT_FALSE(pIdList->GetDOByKey(nullptr));
    EXPECT_EQ("Xray", NameOf(pReader->GetDOByString(u"XRAY")));
}

TEST_F(KrdListDSTest, WalksFollowTheTagAndPassOverDeletedRecords) {
    wstring base =
        CreateTreeTable({{4, "Delta"}, {2, "Bravo"}, {1, "Alpha"}, {3, "Charlie"}, {5, "Echo"}});
    // Another table object marks Alpha and Echo deleted; its marks stay until it packs.
    KrdTableCodebase marker;
    ASSERT_EQ(0, marker.Open(base, 0, 0, 0, 0));
    ASSERT_EQ(0, marker.DeleteRecord(3));
    ASSERT_EQ(0, marker.DeleteRecord(5));

    auto pList = OpenList(base, "NAME");
    EXPECT_EQ("Bravo Charlie Delta", Walk(*pList));
    EXPECT_EQ("Delta Charlie Bravo", Walk(*pList, true));
    EXPECT_EQ(5u, pList->KrdDS::GetCount());  // marked records count until the pack
    KrdSeqListDS seq(8);
    ASSERT_TRUE(seq.Open(base, 1, 0, KrdDOType::kAnnotation, true));
    EXPECT_EQ("Delta Bravo Charlie", Walk(seq));
    EXPECT_EQ("Charlie Bravo Delta", Walk(seq, true));
}

TEST_F(KrdListDSTest, PositionsAndGoTo) {
    auto pList = OpenList(CreateTreeTable(ThreeRecords()), "NAME");
    EXPECT_EQ("Bravo", NameOf(pList->GoTo(2)));
    EXPECT_EQ(2u, pList->GetPosition());
    EXPECT_EQ("Charlie", NameOf(pList->GoTo(3)));
    EXPECT_EQ(3u, pList->GetPosition());
    EXPECT_EQ("Alpha", NameOf(pList->GoTo(1)));
    EXPECT_EQ(1u, pList->GetPosition());
    EXPECT_FALSE(pList->GoTo(4));
    EXPECT_FALSE(pList->GoTo(0));
    int lFirst = 5;
    int lSecond = 5;
    EXPECT_EQ(3u, pList->GetCount(&lFirst, &lSecond));
    EXPECT_EQ(0, lFirst);
    EXPECT_EQ(0, lSecond);

    auto pEmpty = OpenList(CreateTreeTable({}, "empty"), "NAME");
    EXPECT_EQ(1u, pEmpty->GetPosition());
    EXPECT_FALSE(pEmpty->First());
    EXPECT_FALSE(pEmpty->Last());
    EXPECT_FALSE(pEmpty->GoTo(1));

    KrdSeqListDS seq(8);
    ASSERT_TRUE(
        seq.Open(CreateTreeTable(ThreeRecords(), "seq"), 1, 0, KrdDOType::kAnnotation, false));
    EXPECT_EQ("Alpha", NameOf(seq.GoTo(2)));
    EXPECT_EQ(2u, seq.GetPosition());
    EXPECT_EQ("Charlie", NameOf(seq.GoTo(3)));
    EXPECT_EQ("Bravo", NameOf(seq.GoTo(1)));
    EXPECT_FALSE(seq.GoTo(4));
}

TEST_F(KrdListDSTest, FindByNameStandsOnTheFirstKeyNotLessThanTheName) {
    auto pList = OpenList(
        CreateTreeTable({{1, "Alpha"}, {2, "Bravo"}, {3, "Charlie"}, {4, "Charlie Two"}}), "NAME");
    struct Case {
        wstring m_Name;
        bool m_bAllowLast;
        std::string m_Found;
    };
    const Case cases[] = {
        {u"bravo", false, "Bravo"}, {u"<b>Br</b>", false, "Bravo"},  // normalised and upper-cased
        {u"Bz", false, "Charlie"},  {u"charlie t", false, "Charlie Two"}, {u"A", false, "Alpha"},
        {u"Zulu", false, "-"},      {u"Zulu", true, "Charlie Two"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m_Found, NameOf(pList->FindByName(c.m_Name, 0, 0, c.m_bAllowLast)))
            << NarrowText(c.m_Name);
    }
    // The list walks on from the record found.
    EXPECT_EQ("Bravo", NameOf(pList->FindByName(u"b", 0, 0, false)));
    EXPECT_EQ("Charlie", NameOf(pList->Next(nullptr)));
    KrdAnnotationDO like;
    like.SetName(u"Zulu");
    EXPECT_EQ("Charlie Two", NameOf(pList->FindLike(like, 0, 0)));
}

TEST_F(KrdListDSTest, AWalkGoesOnAfterARemovalUnlessTheTableWasMoved) {
    wstring base = CreateTreeTable({{1, "Alpha"}, {2, "Bravo"}, {3, "Charlie"}, {4, "Delta"}});
    auto pList = OpenList(base, "NAME");
    auto pAlpha = pList->First();
    auto pBravo = pList->Next(nullptr);
    ASSERT_EQ("Bravo", NameOf(pBravo));
    ASSERT_TRUE(pList->Remove(*pBravo));
    EXPECT_EQ(3u, pList->KrdDS::GetCount());  // packed at once
    EXPECT_EQ("Charlie", NameOf(pList->Next(nullptr)));
    EXPECT_EQ("Delta", NameOf(pList->Next(nullptr)));
    EXPECT_FALSE(pList->Next(nullptr));

    // Backwards after a removal: the record before the removed one.
    auto pCharlie = pList->GoTo(2);
    ASSERT_EQ("Charlie", NameOf(pCharlie));
    ASSERT_TRUE(pList->RemoveCurrent(*pCharlie));
    EXPECT_EQ("Alpha", NameOf(pList->Previous(nullptr)));
    EXPECT_FALSE(pList->Previous(nullptr));

    // Removing an object whose record is not there leaves the table where it stood.
    auto pDelta = pList->Last();
    EXPECT_FALSE(pList->Remove(*pBravo));
    EXPECT_EQ("Alpha", NameOf(pList->Previous(nullptr)));  // the list still stood on Delta
    EXPECT_EQ("Delta", NameOf(pList->Next(nullptr)));
    EXPECT_FALSE(pList->Next(nullptr));

    // Someone else moves the same table object: the walk stops.
    pList->First();
    ASSERT_EQ(0, pList->GetTable()->GoTo(2));
    EXPECT_FALSE(pList->Next(nullptr));
    EXPECT_FALSE(pList->Previous(nullptr));
    // The argument-less forms walk alike.
    pList->First();
    EXPECT_EQ("Delta", NameOf(pList->Next()));
    EXPECT_EQ("Alpha", NameOf(pList->Previous()));
}

// An annotation that counts the calls of its removal hook.
class CountingNote : public KrdAnnotationDO {
public:
    bool PrepareRemoval() override {
        ++m_lPrepared;
        return true;
    }
    int m_lPrepared = 0;
};

TEST_F(KrdListDSTest, OnlyTheAnnotationTableRunsTheRemovalHook) {
    for (const char* pName : {"annotation", "notes"}) {
        auto pList = OpenList(CreateTreeTable(ThreeRecords(), pName));
        CountingNote note;
        note.SetID(KrdDOID(2));
        ASSERT_TRUE(pList->Remove(note));
        EXPECT_EQ(std::string(pName) == "annotation" ? 1 : 0, note.m_lPrepared) << pName;
        EXPECT_FALSE(pList->GetDOByID(KrdDOID(2)));
    }
}

TEST_F(KrdListDSTest, SequentialListAppendsUpdatesAndMarksRecords) {
    wstring base = CreateTreeTable(ThreeRecords());
    KrdSeqListDS seq(8);
    ASSERT_TRUE(seq.Open(base, 1, 0, KrdDOType::kAnnotation, true));
    TreeRecordDO note;
    note.SetName(u"Delta");
    ASSERT_TRUE(seq.Append(note));
    EXPECT_EQ(4u, IdOf(note));
    auto pFirst = seq.First();
    ASSERT_EQ("Bravo", NameOf(pFirst));
    pFirst->SetName(u"Bravissimo");
    ASSERT_TRUE(seq.UpdateDO(*pFirst));
    ASSERT_EQ("Alpha", NameOf(seq.Next(nullptr)));
    EXPECT_TRUE(seq.RemoveCurrent(*pFirst));  // marks Alpha; no pack
    EXPECT_EQ(4u, seq.KrdDS::GetCount());
    EXPECT_EQ("Bravissimo Charlie Delta", Walk(seq));
}

}  // namespace
