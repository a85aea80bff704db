// Navigation, seeks, deletion and packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/DataFile.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::PatchFile;
using krd::testing::TableTest;

class KrdTableNavigationTest : public TableTest {
protected:
    struct Row {
        std::uint32_t m_lId;
        std::uint32_t m_lSecond;
        std::int16_t m_sShort;
        std::uint8_t m_Kind;
        const char16_t* m_Name;
        const char16_t* m_Code;
    };

    void SetUp() override {
        TableTest::SetUp();
        m_pTable = std::make_unique<KrdTableCodebase>();
        KrdTable& table = *m_pTable;
        EXPECT_EQ(0, table.AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("SECOND", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("SHORT", 'C', 2, 0));
        EXPECT_EQ(0, table.AddField("KIND", 'C', 1, 0));
        EXPECT_EQ(0, table.AddField("NAME", 'C', 10, 0));
        EXPECT_EQ(0, table.AddField("CODE", 'C', 6, 0));
        EXPECT_EQ(0, table.AddTag("ID", "ID", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("IDSECOND", "ID+SECOND", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("SHORT", "SHORT", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("KIND", "KIND", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("NAME", "NAME", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("UNAME", "NAME", nullptr, false, false, true));
        EXPECT_EQ(0, table.AddTag("NAMECODE", "NAME+CODE", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("KINDNAME", "KIND+NAME", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("NAMEKIND", "NAME+KIND", nullptr, false, false, false));
        EXPECT_EQ(0, table.AddTag("IDNAME", "ID+NAME", nullptr, false, false, false));
        ASSERT_EQ(0, table.Open(Base("nav"), 1, 0, 0, 0));
    }

    void Append(const Row& in_Row) {
        KrdTable& table = *m_pTable;
        ASSERT_EQ(0, table.AppendStart());
        ASSERT_EQ(0, table.Blank());
        ASSERT_EQ(0, table.AssignUInt32("ID", in_Row.m_lId));
        ASSERT_EQ(0, table.AssignUInt32("SECOND", in_Row.m_lSecond));
        ASSERT_EQ(0, table.AssignInt16("SHORT", in_Row.m_sShort));
        ASSERT_EQ(0, table.AssignByte("KIND", in_Row.m_Kind));
        ASSERT_EQ(0, table.AssignString("NAME", in_Row.m_Name));
        ASSERT_EQ(0, table.AssignString("CODE", in_Row.m_Code));
        ASSERT_EQ(0, table.Append());
    }

    void AppendIds(std::initializer_list<std::uint32_t> in_Ids) {
        for (std::uint32_t lId : in_Ids) {
            Append({lId, 0, 0, 0, u"x", u""});
        }
    }

    std::uint32_t CurrentId() {
        std::uint32_t lId = 0;
        EXPECT_EQ(0, m_pTable->GetUInt32("ID", lId));
        return lId;
    }

    // The IDs met walking the tag from the top.
    std::vector<std::uint32_t> Walk(const char* in_pTag) {
        std::vector<std::uint32_t> ids;
        for (std::int16_t s = m_pTable->Top(in_pTag); s == 0; s = m_pTable->Skip(in_pTag, 1)) {
            ids.push_back(CurrentId());
        }
        return ids;
    }

    std::unique_ptr<KrdTableCodebase> m_pTable;
};

TEST_F(KrdTableNavigationTest, EmptyTable) {
    EXPECT_EQ(-1, m_pTable->Top("ID"));
    EXPECT_TRUE(m_pTable->IsEof());
    EXPECT_EQ(-1, m_pTable->Bottom(nullptr));
    EXPECT_EQ(-1, m_pTable->SeekUInt32(1, "ID", true));
    EXPECT_EQ(0, m_pTable->GetRecordCount());
}

// Every seek kind builds its key as the tag stores it, and finds its record.
TEST_F(KrdTableNavigationTest, EverySeekKindFindsItsRecord) {
    Append({1, 10, 100, 1, u"alpha", u"A1"});
    Append({256, 20, -2, 2, u"Beta", u"B2"});
    Append({7, 30, 300, 3, u"gamma", u"G3"});
    Append({65536, 40, 400, 4, u"delta", u"D4"});
    KrdTable& t = *m_pTable;
    const std::uint8_t bytes[] = {0, 0, 1, 0};
    struct Case {
        const char* m_pKind;
        std::function<std::int16_t()> m_Seek;
        std::uint32_t m_lFound;
    };
    const Case cases[] = {
        {"StringPair", [&] { return t.SeekStringPair(u"gamma     ", u"G3", "NAMECODE", true); }, 7},
        {"StringPair partial second",
         [&] { return t.SeekStringPair(u"Beta      ", u"B", "NAMECODE", true); }, 256},
        {"StringIntPair", [&] { return t.SeekStringIntPair(7, u"gam", "IDNAME", true); }, 7},
        {"ByteString", [&] { return t.SeekByteString(4, u"delta", "KINDNAME", true); }, 65536},
        {"StringByte", [&] { return t.SeekStringByte(u"alpha     ", 1, "NAMEKIND", true); }, 1},
        {"Int32Pair", [&] { return t.SeekInt32Pair(256, 20, "IDSECOND", true); }, 256},
        {"UInt32", [&] { return t.SeekUInt32(65536, "ID", true); }, 65536},
        {"Int16 negative", [&] { return t.SeekInt16(-2, "SHORT", true); }, 256},
        {"Int16", [&] { return t.SeekInt16(300, "SHORT", true); }, 7},
        {"Byte", [&] { return t.SeekByte(3, "KIND", true); }, 7},
        {"Int32", [&] { return t.SeekInt32(7, "ID", true); }, 7},
        {"Bytes", [&] { return t.SeekBytes(bytes, 4, "ID", true); }, 256},
        {"Bytes prefix", [&] { return t.SeekBytes(bytes, 3, "ID", true); }, 256},
        {"String prefix", [&] { return t.SeekString(u"gam", "NAME", true); }, 7},
        {"String upper", [&] { return t.SeekString(u"BETA", "UNAME", true); }, 256},
        {"Seek prefix", [&] { return t.Seek(u"gam", "NAME", true); }, 7},
        // A key longer than the tag's key width is compared on the key width only.
        {"Seek beyond the key width", [&] { return t.Seek(u"delta     and more", "NAME", true); },
         65536},
        {"Seek through the interface", [&] { return t.KrdTable::Seek(u"Beta", "NAME", true); },
         256},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pKind);
        ASSERT_EQ(0, t.Top(nullptr));
        ASSERT_EQ(0, test.m_Seek());
        EXPECT_EQ(test.m_lFound, CurrentId());
    }
    const Case misses[] = {
        {"UInt32 absent", [&] { return t.SeekUInt32(8, "ID", true); }, 0},
        {"lower case on an upper-cased tag", [&] { return t.SeekString(u"beta", "UNAME", true); },
         0},
        {"second part differs", [&] { return t.SeekStringIntPair(7, u"alp", "IDNAME", true); }, 0},
        {"past every key", [&] { return t.SeekString(u"zzz", "NAME", true); }, 0},
        {"no such tag", [&] { return t.SeekUInt32(7, "NOTAG", true); }, 0},
        {"Seek folds no case", [&] { return t.Seek(u"GAMMA", "NAME", true); }, 0},
        {"record order", [&] { return t.SeekUInt32(7, nullptr, true); }, 0},
    };
    for (const Case& test : misses) {
        SCOPED_TRACE(test.m_pKind);
        EXPECT_EQ(-1, test.m_Seek());
    }
    // The base interface answers "not found" for the pair seeks it does not carry out.
    EXPECT_EQ(-1, t.KrdTable::SeekStringPair(u"a", u"b", "NAMECODE", true));
    EXPECT_EQ(-1, t.KrdTable::SeekStringIntPair(7, u"gam", "IDNAME", true));
}

TEST_F(KrdTableNavigationTest, SeekNextWalksEqualKeysAndPassesOverDeletedOnes) {
    const std::uint32_t ids[] = {10, 11, 12, 13, 14, 15};
    const std::uint8_t kinds[] = {3, 1, 3, 3, 2, 3};
    for (int i = 0; i < 6; ++i) {
        Append({ids[i], 0, 0, kinds[i], u"n", u""});
    }
    ASSERT_EQ(0, m_pTable->DeleteRecord(3));  // ID 12
    std::vector<std::uint32_t> found;
    for (std::int16_t s = m_pTable->SeekByte(3, "KIND", true); s == 0;
         s = m_pTable->SeekByte(3, "KIND", false)) {
        found.push_back(CurrentId());
    }
    EXPECT_EQ((std::vector<std::uint32_t>{10, 13, 15}), found);
    // The text seek walks equal keys the same way.
    found.clear();
    for (std::int16_t s = m_pTable->Seek(u"n", "NAME", true); s == 0;
         s = m_pTable->Seek(u"n", "NAME", false)) {
        found.push_back(CurrentId());
    }
    EXPECT_EQ((std::vector<std::uint32_t>{10, 11, 13, 14, 15}), found);

    // Two records with ID 5, the first deleted: a seek lands on the second, and the next one
    // finds nothing more.
    AppendIds({5, 5});
    ASSERT_EQ(0, m_pTable->DeleteRecord(7));
    ASSERT_EQ(0, m_pTable->SeekUInt32(5, "ID", true));
    EXPECT_EQ(8, m_pTable->GetRecordNumber());
    EXPECT_EQ(-1, m_pTable->SeekUInt32(5, "ID", false));
}

TEST_F(KrdTableNavigationTest, TagsOrderBigEndianNumbersByValue) {
    AppendIds({65536, 256, 255, 1, 0x01000000});
    EXPECT_EQ((std::vector<std::uint32_t>{1, 255, 256, 65536, 0x01000000}), Walk("ID"));
    EXPECT_EQ((std::vector<std::uint32_t>{65536, 256, 255, 1, 0x01000000}), Walk(nullptr));
    EXPECT_EQ((std::vector<std::uint32_t>{65536, 256, 255, 1, 0x01000000}), Walk("UNKNOWN"));
    ASSERT_EQ(0, m_pTable->Bottom("ID"));
    EXPECT_EQ(0x01000000u, CurrentId());
    EXPECT_EQ(-1, m_pTable->Skip("ID", 1));
    EXPECT_TRUE(m_pTable->IsEof());
    ASSERT_EQ(0, m_pTable->Top("ID"));
    EXPECT_EQ(-1, m_pTable->Skip("ID", -1));
    EXPECT_TRUE(m_pTable->IsBof());
    EXPECT_EQ(1u, CurrentId());
}

// A tag stays selected from one call to the next; each step starts from whichever record is
// current, however it became current (another tag, a record number, a seek, a changed key).
TEST_F(KrdTableNavigationTest, StepsFollowTheCurrentRecordAcrossOrdersAndChanges) {
    Append({30, 0, 0, 0, u"a", u""});
    Append({10, 0, 0, 0, u"c", u""});
    Append({20, 0, 0, 0, u"b", u""});
    Append({40, 0, 0, 0, u"d", u""});
    KrdTable& t = *m_pTable;
    ASSERT_EQ(0, t.Top("ID"));
    ASSERT_EQ(0, t.Skip("ID", 1));
    EXPECT_EQ(20u, CurrentId());
    ASSERT_EQ(0, t.Skip("NAME", 1));  // after "b" in name order: "c"
    EXPECT_EQ(10u, CurrentId());
    ASSERT_EQ(0, t.Skip("ID", 1));  // after 10 in ID order
    EXPECT_EQ(20u, CurrentId());
    ASSERT_EQ(0, t.GoTo(1));  // ID 30
    ASSERT_EQ(0, t.Skip("ID", 1));
    EXPECT_EQ(40u, CurrentId());
    ASSERT_EQ(0, t.SeekUInt32(10, "ID", true));
    ASSERT_EQ(0, t.Skip("ID", 1));
    EXPECT_EQ(20u, CurrentId());
    // The current record's key changes: the next step starts from its new place.
    ASSERT_EQ(0, t.AssignUInt32("ID", 35));
    ASSERT_EQ(0, t.WriteRecord());
    ASSERT_EQ(0, t.Skip("ID", 1));
    EXPECT_EQ(40u, CurrentId());
    ASSERT_EQ(0, t.Skip("ID", -1));
    EXPECT_EQ(35u, CurrentId());
    EXPECT_EQ((std::vector<std::uint32_t>{10, 30, 35, 40}), Walk("ID"));
    // A new record appended between steps is met by the walk.
    ASSERT_EQ(0, t.Top("ID"));
    Append({15, 0, 0, 0, u"e", u""});
    ASSERT_EQ(0, t.SeekUInt32(10, "ID", true));
    ASSERT_EQ(0, t.Skip("ID", 1));
    EXPECT_EQ(15u, CurrentId());
}

// An index with a stale extra entry, as damaged indexes written elsewhere hold (a record under
// an old key besides its own): a walk in that tag ends, each step in key order, or with the
// failure result; it never goes round the same stretch for ever.
TEST_F(KrdTableNavigationTest, AWalkOverAnIndexWithAStaleEntryEnds) {
    AppendIds({10, 20, 30, 40, 50});
    m_pTable.reset();
    {
        // Record 4 (ID 40) is entered once more under ID 15, behind the table's back: the
        // entry goes into the tag's leaf as raw bytes, below the index's own writer.
        plat::xbase::Context context;
        auto pFile = plat::xbase::DataFile::Open(context, TempPath("nav"));
        ASSERT_NE(nullptr, pFile);
        const std::string indexPath = TempPath("nav.cdx").string();
        std::uint32_t lLeaf = 0;
        {
            auto pIndex = plat::xbase::CdxIndex::Open(indexPath, pFile->Layout(), true).Value();
            std::vector<std::uint32_t> pages = pIndex->Tree(*pIndex->FindTag("ID")).Pages().Value();
            ASSERT_EQ(1u, pages.size());  // five keys: the root is the only leaf
            lLeaf = pages[0];
        }
        std::string bytes = quillora::testing::ReadFileBytes(indexPath);
        plat::xbase::CdxPage page{};
        std::copy_n(bytes.begin() + lLeaf, page.size(), page.begin());
        plat::xbase::CdxNode leaf = plat::xbase::DecodeNode(page, 4, indexPath).Value();
        const plat::xbase::CdxEntry stale{std::string("\0\0\0\x0f", 4), 4};
        leaf.m_Entries.insert(std::upper_bound(leaf.m_Entries.begin(), leaf.m_Entries.end(), stale),
                              stale);
        ASSERT_TRUE(plat::xbase::EncodeNode(leaf, 4, page));
        std::copy(page.begin(), page.end(), bytes.begin() + lLeaf);
        quillora::testing::WriteFileBytes(indexPath, bytes);
    }
    m_pTable = std::make_unique<KrdTableCodebase>();
    ASSERT_EQ(0, m_pTable->Open(Base("nav"), 0, 0, 0, 0));
    for (std::int32_t lDirection : {1, -1}) {
        SCOPED_TRACE(lDirection);
        std::vector<std::uint32_t> ids;
        std::int16_t s = lDirection > 0 ? m_pTable->Top("ID") : m_pTable->Bottom("ID");
        for (; s == 0 && ids.size() < 20; s = m_pTable->Skip("ID", lDirection)) {
            ids.push_back(CurrentId());
        }
        EXPECT_LE(ids.size(), 6u);  // five records, one of them entered twice
        EXPECT_EQ(-1, s);
    }
}

// Records marked deleted are never stood on, at either end or in between, in any order.
TEST_F(KrdTableNavigationTest, DeletedRecordsAreNeverStoodOn) {
    AppendIds({1, 2, 3, 4, 5, 6});
    for (std::int32_t lRecord : {1, 3, 6}) {
        ASSERT_EQ(0, m_pTable->DeleteRecord(lRecord));
    }
    EXPECT_EQ(6, m_pTable->GetRecordCount());  // marked records still count
    EXPECT_EQ((std::vector<std::uint32_t>{2, 4, 5}), Walk("ID"));
    EXPECT_EQ((std::vector<std::uint32_t>{2, 4, 5}), Walk(nullptr));
    ASSERT_EQ(0, m_pTable->Bottom("ID"));
    EXPECT_EQ(5u, CurrentId());
    ASSERT_EQ(0, m_pTable->Skip("ID", -1));
    EXPECT_EQ(4u, CurrentId());
    ASSERT_EQ(0, m_pTable->Skip("ID", -1));
    EXPECT_EQ(2u, CurrentId());
    EXPECT_EQ(-1, m_pTable->Skip("ID", -1));
    EXPECT_EQ(-1, m_pTable->GoTo(3));
    EXPECT_EQ(0, m_pTable->GoTo(4));
    EXPECT_EQ(-1, m_pTable->GoTo(99));
    ASSERT_EQ(0, m_pTable->SetPosition(1.0, "ID"));
    EXPECT_EQ(5u, CurrentId());
    ASSERT_EQ(0, m_pTable->SetPosition(0.0, "ID"));
    EXPECT_EQ(2u, CurrentId());
}

TEST_F(KrdTableNavigationTest, PackRemovesMarkedRecordsAndRenumbers) {
    AppendIds({1, 2, 3, 4, 5});
    ASSERT_EQ(0, m_pTable->GoTo(2));
    ASSERT_EQ(0, m_pTable->DeleteRecord(-1));
    ASSERT_EQ(0, m_pTable->DeleteRecord(4));
    EXPECT_EQ(5, m_pTable->GetRecordCount());
    ASSERT_EQ(0, m_pTable->Pack());
    EXPECT_EQ(3, m_pTable->GetRecordCount());
    EXPECT_EQ(-1, m_pTable->GetRecordNumber());  // reopened: on no record
    std::vector<std::uint32_t> byNumber;
    for (std::int32_t lRecord = 1; lRecord <= 3; ++lRecord) {
        ASSERT_EQ(0, m_pTable->GoTo(lRecord));
        byNumber.push_back(CurrentId());
    }
    EXPECT_EQ((std::vector<std::uint32_t>{1, 3, 5}), byNumber);
    ASSERT_EQ(0, m_pTable->SeekUInt32(5, "ID", true));
    EXPECT_EQ(3, m_pTable->GetRecordNumber());
    EXPECT_EQ(-1, m_pTable->SeekUInt32(4, "ID", true));
    EXPECT_EQ(0, m_pTable->Pack());  // nothing pending
}

// A table object going away packs its pending deletions.
TEST_F(KrdTableNavigationTest, DestructionPacks) {
    AppendIds({1, 2, 3});
    ASSERT_EQ(0, m_pTable->DeleteRecord(1));
    m_pTable.reset();
    KrdTableCodebase table;
    ASSERT_EQ(0, table.Open(Base("nav"), 0, 0, 0, 0));
    EXPECT_EQ(2, table.GetRecordCount());
}

TEST_F(KrdTableNavigationTest, PositionsAreFractionsOfTheTagOrder) {
    AppendIds({50, 40, 30, 20, 10});
    ASSERT_EQ(0, m_pTable->SeekUInt32(30, "ID", true));
    EXPECT_DOUBLE_EQ(0.5, m_pTable->GetPosition("ID"));
    ASSERT_EQ(0, m_pTable->SetPosition(0.75, "ID"));
    EXPECT_EQ(40u, CurrentId());
    ASSERT_EQ(0, m_pTable->SetPosition(0.25, nullptr));
    EXPECT_EQ(2, m_pTable->GetRecordNumber());
    EXPECT_DOUBLE_EQ(0.25, m_pTable->GetPosition(nullptr));
}

TEST_F(KrdTableNavigationTest, TagsAreListedAsDefined) {
    std::vector<std::pair<std::string, std::string>> tags;
    for (auto pTag = m_pTable->FirstTag(); pTag != nullptr; pTag = m_pTable->NextTag()) {
        tags.emplace_back(pTag->m_Name, pTag->m_Expression);
        EXPECT_FALSE(pTag->m_Filter.has_value());
        EXPECT_EQ(0, pTag->m_sDescending);
    }
    ASSERT_EQ(10u, tags.size());
    EXPECT_EQ((std::pair<std::string, std::string>{"ID", "ID"}), tags[0]);
    EXPECT_EQ((std::pair<std::string, std::string>{"UNAME", "UPPER(NAME)"}), tags[5]);
    EXPECT_EQ(nullptr, m_pTable->NextTag());
    ASSERT_NE(nullptr, m_pTable->FirstTag());  // starts over
}

TEST_F(KrdTableNavigationTest, CreateIndexBuildsTheProductionIndexFromTheTagList) {
    KrdTableCodebase table;
    EXPECT_EQ(0, table.AddField("ID", 'C', 4, 0));
    EXPECT_EQ(0, table.AddField("NAME", 'C', 8, 0));
    ASSERT_EQ(0, table.Open(Base("plain"), 1, 0, 0, 0));
    EXPECT_EQ(nullptr, table.FirstTag());
    EXPECT_FALSE(std::filesystem::exists(TempPath("plain.cdx")));
    for (std::uint32_t lId : {3u, 1u, 2u}) {
        ASSERT_EQ(0, table.AppendStart());
        ASSERT_EQ(0, table.AssignUInt32("ID", lId));
        ASSERT_EQ(0, table.Append());
    }
    EXPECT_EQ(0, table.AddTag("ID", "ID", nullptr, true, false, false));
    EXPECT_EQ(0, table.AddTag("NAME", "NAME", ".NOT. DELETED()", false, true, false));
    EXPECT_EQ(-1, table.CreateIndex(u"other"));
    ASSERT_EQ(0, table.CreateIndex(u""));
    EXPECT_TRUE(std::filesystem::exists(TempPath("plain.cdx")));
    auto pTag = table.FirstTag();
    ASSERT_NE(nullptr, pTag);
    EXPECT_EQ(KrdTagInfo::kUniqueCode, pTag->m_sUnique);
    ASSERT_EQ(0, table.SeekUInt32(2, "ID", true));
    EXPECT_EQ(3, table.GetRecordNumber());
    // The index opens with its table from now on.
    ASSERT_EQ(0, table.Close());
    ASSERT_EQ(0, table.Open(Base("plain"), 0, 0, 0, 0));
    ASSERT_EQ(0, table.SeekUInt32(1, "ID", true));
    EXPECT_EQ(2, table.GetRecordNumber());
    auto pSecond = (table.FirstTag(), table.NextTag());
    ASSERT_NE(nullptr, pSecond);
    EXPECT_EQ(std::optional<std::string>(".NOT. DELETED()"), pSecond->m_Filter);
    EXPECT_EQ(KrdTagInfo::kDescendingCode, pSecond->m_sDescending);
    EXPECT_EQ(0, table.FirstTag()->m_sDescending);
}

// A tag name longer than a tag can hold is refused, not cut short: the name given would
// select no tag afterwards.
TEST_F(KrdTableNavigationTest, ATagNameLongerThanTenCharactersIsRefused) {
    KrdTableCodebase table;
    EXPECT_EQ(0, table.AddField("NAME", 'C', 8, 0));
    EXPECT_EQ(-1, table.AddTag("NAMEINFULL1", "NAME", nullptr, false, false, false));
    EXPECT_NE(table.GetLastStatus().Message().find("\"NAMEINFULL1\" is longer than 10"),
              std::string::npos)
        << table.GetLastStatus().Message();
    ASSERT_EQ(0, table.AddTag("NAMEINFULL", "NAME", nullptr, false, false, false));
    ASSERT_EQ(0, table.Open(Base("longname"), 1, 0, 0, 0));
    auto pTag = table.FirstTag();
    ASSERT_NE(nullptr, pTag);
    EXPECT_EQ("NAMEINFULL", pTag->m_Name);
    EXPECT_EQ(nullptr, table.NextTag());
}

// Tables created with option 1 compare letters without regard to case.
TEST_F(KrdTableNavigationTest, CreationOptionOneIgnoresLetterCase) {
    KrdTableCodebase table;
    EXPECT_EQ(0, table.AddField("NAME", 'C', 10, 0));
    EXPECT_EQ(0, table.AddTag("NAME", "NAME", nullptr, false, false, false));
    ASSERT_EQ(0, table.Open(Base("nocase"), 1, 0, 1, 0));
    for (const char16_t* pName : {u"Beta", u"alpha", u"GAMMA"}) {
        ASSERT_EQ(0, table.AppendStart());
        ASSERT_EQ(0, table.AssignString("NAME", pName));
        ASSERT_EQ(0, table.Append());
    }
    ASSERT_EQ(0, table.SeekString(u"gamma", "NAME", true));
    EXPECT_EQ(3, table.GetRecordNumber());
    ASSERT_EQ(0, table.Top("NAME"));
    EXPECT_EQ(2, table.GetRecordNumber());  // "alpha" before "Beta"
}

// A walk that stops before the end of its order says why (the table's last status): here a
// tag whose leaf lists two keys out of order. A GoTo to a record marked deleted fails naming
// the record and the mark.
TEST_F(KrdTableNavigationTest, AWalkThatStopsEarlyAndAGoToADeletedRecordSayWhy) {
    Append({1, 0, 0, 0, u"mmmm", u""});
    Append({2, 0, 0, 0, u"nnnn", u""});
    Append({3, 0, 0, 0, u"oooo", u""});
    ASSERT_EQ(0, m_pTable->DeleteRecord(1));
    EXPECT_EQ(-1, m_pTable->GoTo(1));
    std::string message = m_pTable->GetLastStatus().Message();
    EXPECT_NE(std::string::npos, message.find("record 1 is marked deleted")) << message;
    EXPECT_EQ(plat::ErrorCode::NotFound, m_pTable->GetLastStatus().Code());
    ASSERT_EQ(0, m_pTable->Close());

    PatchFile(TempPath("nav.cdx"), "nnnn", "zzzz");  // between "mmmm" and "oooo" no more
    m_pTable = std::make_unique<KrdTableCodebase>();
    ASSERT_EQ(0, m_pTable->Open(Base("nav"), 0, 0, 0, 0));
    EXPECT_EQ(-1, m_pTable->Top("NAME"));
    message = m_pTable->GetLastStatus().Message();
    EXPECT_FALSE(m_pTable->GetLastStatus().IsOk());
    EXPECT_NE(std::string::npos, message.find("nav.cdx")) << message;
}

// A seek answers found, no key, or that it cannot seek, and its answer keeps the cause whatever
// the table does next: a key no record has is no failure; a tag the index does not have and a
// damaged index are, each named, and later calls that succeed (or find no key, which leaves
// the table's last status success) do not change the cause the answer carries.
TEST_F(KrdTableNavigationTest, ASeekTellsAMissingKeyFromAnIndexItCannotSeekIn) {
    Append({1, 0, 0, 0, u"mmmm", u""});
    Append({2, 0, 0, 0, u"nnnn", u""});
    Append({3, 0, 0, 0, u"oooo", u""});

    const KrdTableAnswer missing = m_pTable->SeekUInt32(9, "ID", true);
    EXPECT_EQ(-1, missing);
    EXPECT_TRUE(missing.IsNoneThere());
    EXPECT_FALSE(missing.IsFailure());
    EXPECT_TRUE(m_pTable->GetLastStatus().IsOk());

    const KrdTableAnswer noTag = m_pTable->SeekUInt32(1, "NOTAG", true);
    EXPECT_EQ(-1, noTag);
    EXPECT_FALSE(noTag.IsNoneThere());
    ASSERT_TRUE(noTag.IsFailure());
    EXPECT_NE(std::string::npos, noTag.GetStatus().Message().find("no tag selected"))
        << noTag.GetStatus().Message();
    ASSERT_EQ(0, m_pTable->SeekUInt32(2, "ID", true));
    EXPECT_TRUE(noTag.IsFailure());
    EXPECT_NE(std::string::npos, noTag.GetStatus().Message().find("no tag selected"))
        << noTag.GetStatus().Message();

    ASSERT_EQ(0, m_pTable->Close());
    PatchFile(TempPath("nav.cdx"), "nnnn", "zzzz");  // the NAME keys out of order
    m_pTable = std::make_unique<KrdTableCodebase>();
    ASSERT_EQ(0, m_pTable->Open(Base("nav"), 0, 0, 0, 0));
    const KrdTableAnswer damaged = m_pTable->SeekString(u"mmmm", "NAME", true);
    EXPECT_EQ(-1, damaged);
    ASSERT_TRUE(damaged.IsFailure());
    EXPECT_EQ(plat::ErrorCode::Corrupt, damaged.GetStatus().Code())
        << damaged.GetStatus().Message();
    EXPECT_NE(std::string::npos, damaged.GetStatus().Message().find("nav.cdx"))
        << damaged.GetStatus().Message();
    ASSERT_EQ(0, m_pTable->GoTo(1));
    EXPECT_TRUE(m_pTable->SeekUInt32(9, "ID", true).IsNoneThere());
    EXPECT_TRUE(m_pTable->GetLastStatus().IsOk());
    EXPECT_EQ(plat::ErrorCode::Corrupt, damaged.GetStatus().Code());
}

// A table without an index cannot answer a seek: a failure naming the table, not a key that is
// not there.
TEST_F(KrdTableNavigationTest, ASeekInATableWithoutAnIndexCannotSeek) {
    KrdTableCodebase table;
    ASSERT_EQ(0, table.AddField("ID", 'C', 4, 0));
    ASSERT_EQ(0, table.Open(Base("plain"), 1, 0, 0, 0));
    ASSERT_EQ(0, table.AppendStart());
    ASSERT_EQ(0, table.AssignUInt32("ID", 1));
    ASSERT_EQ(0, table.Append());
    const KrdTableAnswer answer = table.SeekUInt32(1, "ID", true);
    EXPECT_EQ(-1, answer);
    ASSERT_TRUE(answer.IsFailure());
    EXPECT_FALSE(table.GetLastStatus().IsOk());
    EXPECT_NE(std::string::npos, answer.GetStatus().Message().find("it has no index"))
        << answer.GetStatus().Message();
    EXPECT_NE(std::string::npos, answer.GetStatus().Message().find("plain"))
        << answer.GetStatus().Message();
}

}  // namespace
