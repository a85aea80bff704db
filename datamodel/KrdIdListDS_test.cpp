// The id-list data sources over a small media table: going to positions, media-database ids,
// the bisections by name and by object, and the media list's seeks within its media type.
#include "datamodel/KrdIdListDS.h"

#include <gtest/gtest.h>

#include <vector>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdMediaIDListDS.h"
#include "datamodel/KrdMediaTypeSortKey.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/ByteOrder.h"

namespace {

using krd::testing::DataSourceTest;

constexpr std::uint32_t kDB = KrdIdListDS::kMediaDBFlag;

// One record of the sample media table.
struct MediaRow {
    std::uint32_t m_lId;
    std::string m_Name;  // also its sort key: plain lower-case words
    std::uint8_t m_MediaType;
    std::uint32_t m_lMediaDBID = 0;
    char m_cDuplicate = '0';
};

// Media type 4 holds most rows; record 5 is a second copy of the media-database record 7,
// with a lower sort key than its first copy (record 3); two rows share the key "fig".
const std::vector<MediaRow> kRows = {
    {1, "apple", 4}, {2, "banana", 4}, {3, "cherry", 4, 7}, {5, "aaa", 4, 7, '1'},
    {6, "delta", 6}, {8, "fig", 4},    {9, "fig", 4},       {10, "grape", 4},
};

class KrdIdListDSTest : public DataSourceTest {
protected:
    void SetUp() override {
        DataSourceTest::SetUp();
        KrdTableCodebase table;
        AddTreeFields(table);
        EXPECT_EQ(0, table.AddField("MEDIATYP", 'C', 1, 0));
        EXPECT_EQ(0, table.AddField("MEDIADBID", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("DUPLICAT", 'C', 1, 0));
        EXPECT_EQ(0, table.AddTag("MEDIADBID", "MEDIADBID", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("UMDBID", "MEDIADBID", "DUPLICAT = '0'", false, false, false));
        EXPECT_EQ(
            0, table.AddTag("MEDIA", "MEDIATYP + NAMESORT", "DUPLICAT = '0'", false, false, false));
        ASSERT_EQ(0, table.Open(Base("media"), 1, 0, 0, 0));
        for (const MediaRow& row : kRows) {
            const wstring name = WidenText(row.m_Name);
            ASSERT_TRUE(
                table.AppendStart() == 0 && table.Blank() == 0 &&
                table.AssignUInt32("ID", row.m_lId) == 0 && table.AssignString("NAME", name) == 0 &&
                table.AssignString("NAMESORT", name) == 0 &&
                table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                table.AssignByte("MEDIATYP", KrdKindByte::Copied(row.m_MediaType)) == 0 &&
                table.AssignUInt32("MEDIADBID", row.m_lMediaDBID) == 0 &&
                table.AssignByte("DUPLICAT", static_cast<std::uint8_t>(row.m_cDuplicate)) == 0 &&
                table.Append() == 0);
        }
    }

    // The stored form of the ids.
    static std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& in_Ids) {
        std::vector<std::uint8_t> bytes(in_Ids.size() * 4);
        for (std::size_t i = 0; i < in_Ids.size(); ++i) {
            plat::StoreLe32(bytes.data() + i * 4, in_Ids[i]);
        }
        return bytes;
    }

    template <class List>
    std::unique_ptr<List> OpenList(const std::vector<std::uint32_t>& in_Ids,
                                   std::uint8_t in_MediaType = 0, int in_lSortKind = 1) {
        auto pList = std::make_unique<List>(0);
        EXPECT_TRUE(pList->Open(Base("media"), 1, 0, KrdDOType::kPerRecord, true));
        pList->SetSortKind(in_lSortKind);
        pList->SetMediaType(MediaTypeFromStored(in_MediaType));
        std::vector<std::uint8_t> bytes = Bytes(in_Ids);
        pList->SetSource(static_cast<std::uint32_t>(in_Ids.size()), bytes);
        return pList;
    }

    std::unique_ptr<KrdMediaIDListDS> OpenMediaList(const std::vector<std::uint32_t>& in_Ids,
                                                    int in_lSortKind = 1) {
        auto pList = OpenList<KrdMediaIDListDS>(in_Ids, 4, in_lSortKind);
        pList->SetTagName("MEDIA");
        return pList;
    }

    static std::unique_ptr<KrdDO> Media(std::uint32_t in_lId, const std::string& in_Name,
                                        int in_lMediaType = 4) {
        auto pMedia = std::make_unique<KrdQLMediaDO>();
        pMedia->SetID(KrdLocalMOID(in_lId));
        pMedia->SetName(WidenText(in_Name));
        pMedia->SetMediaType(static_cast<KrdMediaType>(in_lMediaType));
        return pMedia;
    }
};

TEST_F(KrdIdListDSTest, GoesToMediaObjectsAndMediaDatabaseRecords) {
    auto pList = OpenList<KrdIdListDS>({2, 7 | kDB}, 0, 3);
    int lFirst = -1;
    int lSecond = -1;
    EXPECT_EQ(2u, pList->GetCount(&lFirst, &lSecond));
    EXPECT_EQ(2, lFirst);
    EXPECT_EQ(2, lSecond);

    std::unique_ptr<KrdDO> pRecord = pList->GoTo(2);
    auto* pMediaDB = dynamic_cast<KrdMediaDBDO*>(pRecord.get());
    ASSERT_NE(nullptr, pMediaDB);
    EXPECT_EQ(7u, IdOf(*pMediaDB));
    EXPECT_EQ(3, pMediaDB->GetSortKind());
    EXPECT_EQ(KrdMediaType::kSound, pMediaDB->GetMediaType());
    // Of the two records of number 7, the one with the lowest sort key shows it.
    ASSERT_NE(nullptr, pMediaDB->GetAttachedMediaDO());
    EXPECT_EQ("aaa", NameOf(pRecord));
    EXPECT_EQ(2u, pList->GetPosition());

    EXPECT_EQ(nullptr, pList->GoTo(3));
    EXPECT_EQ(nullptr, pList->GoTo(0));
    EXPECT_EQ(2u, pList->GetPosition());

    std::unique_ptr<KrdDO> pFirst = pList->First();
    EXPECT_EQ("banana", NameOf(pFirst));
    EXPECT_EQ(3, dynamic_cast<KrdMediaDO&>(*pFirst).GetSortKind());
    EXPECT_EQ(nullptr, pList->Previous(nullptr));
    EXPECT_EQ("banana aaa", Walk(*pList));
    EXPECT_EQ("aaa banana", Walk(*pList, true));
    EXPECT_FALSE(pList->UpdateDO(*pFirst));
    EXPECT_FALSE(pList->RemoveCurrent(*pFirst));
}

TEST_F(KrdIdListDSTest, MissingRecordsAndShortSourcesGiveNone) {
    // A media-database number no record refers to, an id no record has.
    auto pList = OpenList<KrdIdListDS>({99 | kDB, 77});
    EXPECT_EQ(nullptr, pList->GoTo(1));
    EXPECT_EQ(nullptr, pList->GoTo(2));
    EXPECT_EQ(nullptr, pList->GetDOByMediaDBID(99));

    // A stored count larger than the stored ids is cut to them.
    std::vector<std::uint8_t> bytes = Bytes({1, 2});
    pList->SetSource(5, bytes);
    EXPECT_EQ(2u, pList->GetCount(nullptr, nullptr));
    EXPECT_EQ("apple banana", Walk(*pList));

    KrdIdListDS empty(0);
    EXPECT_EQ(nullptr, empty.First());
    EXPECT_EQ(nullptr, empty.Last());
    EXPECT_EQ(nullptr, empty.Previous(nullptr));
    EXPECT_EQ(nullptr, empty.FindByName(u"apple", 0, 0, true));
}

TEST_F(KrdIdListDSTest, BisectsItemsInSortOrderByNameAndByObject) {
    // Sorted by key: apple banana delta fig grape.
    auto pList = OpenList<KrdIdListDS>({1, 2, 6, 8, 10});
    struct Case {
        const char16_t* m_pName;
        int m_lLow;
        int m_lHigh;
        const char* m_pExpected;
    };
    const Case cases[] = {
        {u"apple", 0, 0, "apple"}, {u"b", 0, 0, "banana"},  {u"cat", 0, 0, "delta"},
        {u"fig", 0, 0, "fig"},     {u"zzz", 0, 0, "grape"}, {u"Apple", 0, 0, "apple"},
        {u"apple", 3, 0, "delta"}, {u"zzz", 1, 3, "delta"}, {u"c", 2, 4, "delta"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m_pExpected, NameOf(pList->FindByName(c.m_pName, c.m_lLow, c.m_lHigh, false)))
            << NarrowText(c.m_pName) << " " << c.m_lLow << ".." << c.m_lHigh;
        std::unique_ptr<KrdDO> pLike = Media(50, NarrowText(c.m_pName));
        EXPECT_EQ(c.m_pExpected, NameOf(pList->FindLike(*pLike, c.m_lLow, c.m_lHigh)))
            << NarrowText(c.m_pName);
    }
    // The answer becomes the position.
    EXPECT_EQ("delta", NameOf(pList->FindByName(u"cat", 0, 0, false)));
    EXPECT_EQ(3u, pList->GetPosition());
}

TEST_F(KrdIdListDSTest, FindByNameWithAMediaTypeSeeksTheMediaTag) {
    auto pList = OpenList<KrdIdListDS>({1}, 4);
    EXPECT_EQ("banana", NameOf(pList->FindByName(u"BANANA", 0, 0, false)));
    EXPECT_EQ("cherry", NameOf(pList->FindByName(u"c", 0, 0, false)));
    // Past the last key of the tag: its last record.
    pList->SetMediaType(KrdMediaType::kPhoto);
    EXPECT_EQ("delta", NameOf(pList->FindByName(u"zzz", 0, 0, false)));
}

TEST_F(KrdIdListDSTest, MediaListFindsByNameWithinItsMediaType) {
    auto pList = OpenMediaList({1, 2, 7 | kDB, 8, 9, 10}, 2);
    std::unique_ptr<KrdDO> pFound = pList->FindByName(u"Banana", 0, 0, false);
    EXPECT_EQ("banana", NameOf(pFound));
    EXPECT_EQ(2u, pList->GetPosition());
    EXPECT_EQ(2, dynamic_cast<KrdMediaDO&>(*pFound).GetSortKind());

    // The first copy of a media-database record, answered as that record.
    pFound = pList->FindByName(u"cherry", 0, 0, false);
    auto* pMediaDB = dynamic_cast<KrdMediaDBDO*>(pFound.get());
    ASSERT_NE(nullptr, pMediaDB);
    EXPECT_EQ(7u, IdOf(*pMediaDB));
    EXPECT_EQ("cherry", NameOf(pFound));
    EXPECT_EQ(3u, pList->GetPosition());
    EXPECT_EQ(2, pMediaDB->GetSortKind());

    // After the type's last key: none, or with allow-last the type's last record.
    EXPECT_EQ(nullptr, pList->FindByName(u"zzz", 0, 0, false));
    EXPECT_EQ("grape", NameOf(pList->FindByName(u"zzz", 0, 0, true)));
    EXPECT_EQ(6u, pList->GetPosition());

    // A record the list does not hold: found, at position 0.
    auto pShort = OpenMediaList({1});
    EXPECT_EQ("banana", NameOf(pShort->FindByName(u"banana", 0, 0, false)));
    EXPECT_EQ(0u, pShort->GetPosition());

    auto pEmpty = OpenMediaList({});
    EXPECT_EQ(nullptr, pEmpty->FindByName(u"apple", 0, 0, true));
}

TEST_F(KrdIdListDSTest, MediaListFindsTheObjectAmongEqualSortKeys) {
    auto pList = OpenMediaList({1, 2, 7 | kDB, 8, 9, 10});
    for (std::uint32_t lId : {8u, 9u}) {
        std::unique_ptr<KrdDO> pFound = pList->FindLike(*Media(lId, "fig"), 0, 0);
        ASSERT_NE(nullptr, pFound);
        EXPECT_EQ(lId, IdOf(*pFound));
        EXPECT_EQ(lId == 8 ? 4u : 5u, pList->GetPosition());
    }
    // No item is the object: the item found by name stays the answer and the position.
    std::unique_ptr<KrdDO> pFound = pList->FindLike(*Media(99, "fig"), 0, 0);
    ASSERT_NE(nullptr, pFound);
    EXPECT_EQ("fig", NameOf(pFound));
    EXPECT_EQ(IdOf(*pFound) == 8 ? 4u : 5u, pList->GetPosition());
}

TEST(MediaTypeSortKey, ReordersLowBytesFourToSixOnly) {
    const std::pair<int, int> cases[] = {{4, 6},         {5, 4},         {6, 5},
                                         {3, 3},         {7, 7},         {0, 0},
                                         {0x104, 0x106}, {0x205, 0x204}, {0x7F06, 0x7F05}};
    for (const auto& [lType, lKey] : cases) {
        EXPECT_EQ(lKey, MediaTypeSortKey(static_cast<KrdMediaType>(lType))) << lType;
    }
}

TEST_F(KrdIdListDSTest, MediaListInMediaOrderPlacesOtherMediaTypesAtItsEnds) {
    // The list's type 4 sorts as 6: after types 5 (as 4) and 6 (as 5), before 7.
    auto pList = OpenMediaList({1, 2, 8, 10}, KrdMediaIDListDS::kMediaOrder);
    struct Case {
        int m_lMediaType;
        const char* m_pName;
        const char* m_pExpected;
    };
    const Case cases[] = {
        {5, "zzz", "apple"}, {6, "zzz", "apple"},     {3, "zzz", "apple"},
        {7, "aaa", "grape"}, {4, "banana", "banana"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m_pExpected,
                  NameOf(pList->FindLike(*Media(50, c.m_pName, c.m_lMediaType), 0, 0)))
            << c.m_lMediaType;
    }
    // Only media objects can be placed in media order.
    KrdBookShelfDO shelf;
    EXPECT_EQ(nullptr, pList->FindLike(shelf, 0, 0));
}

TEST_F(KrdIdListDSTest, MediaListTakesTheFirstCopyOfAMediaDatabaseRecord) {
    auto pMediaList = OpenMediaList({7 | kDB});
    EXPECT_EQ(3u, IdOf(*pMediaList->GetDOByMediaDBID(7)));
    EXPECT_EQ("cherry", NameOf(pMediaList->First()));
    auto pList = OpenList<KrdIdListDS>({7 | kDB});
    EXPECT_EQ(5u, IdOf(*pList->GetDOByMediaDBID(7)));
}

}  // namespace
