// Swap records read from and written to both layouts of the swap table, and the rules that
// relate their statuses, actions and sizes.
#include "installer/KrdSwapDO.h"

#include <gtest/gtest.h>

#include "datamodel/KrdTagListDS.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::TableTest;

class KrdSwapDOTest : public TableTest {
protected:
    // A swap table in the product layout (with INSTSTATUS, INSTACTION, ROWNUM and the two
    // further sizes) or the disk-set layout (with VERSION), holding one book.
    wstring CreateSwap(bool in_bProduct) {
        KrdTableCodebase table;
        EXPECT_EQ(0, table.AddField("NAME", 'C', 20, 0));
        EXPECT_EQ(0, table.AddField("ISBN", 'C', 20, 0));
        EXPECT_EQ(0, table.AddField("DISKNAME", 'C', 20, 0));
        EXPECT_EQ(0, table.AddField("DISKNUM", 'C', 1, 0));
        EXPECT_EQ(0, table.AddField("FULLSIZE", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("COMPCTSIZE", 'C', 4, 0));
        if (in_bProduct) {
            EXPECT_EQ(0, table.AddField("VDATASIZE", 'C', 4, 0));
            EXPECT_EQ(0, table.AddField("DATADIRSIZ", 'C', 4, 0));
            EXPECT_EQ(0, table.AddField("INSTSTATUS", 'C', 1, 0));
            EXPECT_EQ(0, table.AddField("INSTACTION", 'C', 1, 0));
            EXPECT_EQ(0, table.AddField("ROWNUM", 'C', 4, 0));
        } else {
            EXPECT_EQ(0, table.AddField("VERSION", 'C', 2, 0));
        }
        EXPECT_EQ(0, table.AddTag("ISBN", "ISBN", nullptr, false, false, false));
        wstring base = Base(in_bProduct ? "swap" : "diskswap");
        EXPECT_EQ(0, table.Open(base, 1, 0, 0, 0));
        EXPECT_EQ(0, table.AppendStart());
        EXPECT_EQ(0, table.Blank());
        EXPECT_EQ(0, table.AssignString("NAME", u"A Book"));
        EXPECT_EQ(0, table.AssignString("ISBN", u"0-11-222"));
        EXPECT_EQ(0, table.AssignString("DISKNAME", u"Disk Two"));
        EXPECT_EQ(0, table.AssignByte("DISKNUM", 2));
        EXPECT_EQ(0, table.AssignUInt32("FULLSIZE", 70000));
        EXPECT_EQ(0, table.AssignUInt32("COMPCTSIZE", 300));
        if (in_bProduct) {
            EXPECT_EQ(0, table.AssignUInt32("VDATASIZE", 11));
            EXPECT_EQ(0, table.AssignUInt32("DATADIRSIZ", 12));
            EXPECT_EQ(0, table.AssignByte("INSTSTATUS", 7));
            EXPECT_EQ(0, table.AssignByte("INSTACTION", 1));
            EXPECT_EQ(0, table.AssignUInt32("ROWNUM", 5));
        } else {
            EXPECT_EQ(0, table.AssignInt16("VERSION", 3));
        }
        EXPECT_EQ(0, table.Append());
        return base;
    }
};

TEST_F(KrdSwapDOTest, ReadsAndWritesBothLayouts) {
    for (bool bProduct : {true, false}) {
        KrdTagListDS source(0);
        source.SetTagName("ISBN");
        ASSERT_TRUE(source.Open(CreateSwap(bProduct), 1, 0, KrdDOType::kSwap, true));
        auto pObject = source.First();
        auto* pSwap = dynamic_cast<KrdSwapDO*>(pObject.get());
        ASSERT_NE(nullptr, pSwap);
        EXPECT_EQ(u"A Book", pSwap->GetName());
        EXPECT_EQ(u"0-11-222", pSwap->GetISBN());
        EXPECT_EQ(u"Disk Two", pSwap->GetDiskName());
        EXPECT_EQ(2, pSwap->GetDiskNumber());
        EXPECT_EQ(70000u, pSwap->GetFullSize());
        EXPECT_EQ(300u, pSwap->GetCompactSize());
        EXPECT_EQ(bProduct ? 7 : 0, pSwap->GetStatus());
        EXPECT_EQ(bProduct ? 1 : 0, pSwap->GetAction());
        EXPECT_EQ(bProduct ? 5u : 0u, pSwap->GetRowNumber());
        EXPECT_EQ(bProduct ? 0 : 3, pSwap->GetVersion());

        // The chosen action goes back into the record.
        pSwap->SetAction(2);
        pSwap->SetSizes(301, 70001, 21, 22);
        wstring isbn = u"0-11-222";
        ASSERT_TRUE(source.UpdateByString(*pSwap, &isbn));
        KrdTable& table = *source.GetTable();
        ASSERT_EQ(0, table.SeekString(isbn, "ISBN", true));
        std::uint32_t lValue = 0;
        char cAction = 0;
        EXPECT_EQ(0, table.GetUInt32("COMPCTSIZE", lValue));
        EXPECT_EQ(301u, lValue);
        EXPECT_EQ(bProduct ? 0 : -1, table.GetChar("INSTACTION", cAction));
        EXPECT_EQ(bProduct ? 2 : 0, cAction);
        EXPECT_EQ(bProduct ? 0 : -1, table.GetUInt32("DATADIRSIZ", lValue));
        EXPECT_EQ(bProduct ? 22u : 301u, lValue);
    }
}

// A record with a status, an action and sizes.
KrdSwapDO Record(int in_lStatus, int in_lAction, std::uint32_t in_lFull = 5000,
                 std::uint32_t in_lCompact = 300, std::uint32_t in_lDataFolders = 0) {
    KrdSwapDO record;
    record.SetStatus(in_lStatus);
    record.SetAction(in_lAction);
    record.SetSizes(in_lCompact, in_lFull, 0, in_lDataFolders);
    return record;
}

TEST(KrdSwapDORules, SizeForStatusAndStatusAfterAction) {
    // Status 0 to 7 (and one beyond): the full size for 1 to 3, the compact size for 4 to 6.
    const std::uint32_t kSizes[] = {0, 5000, 5000, 5000, 300, 300, 300, 0, 0};
    for (int lStatus = 0; lStatus <= 8; ++lStatus) {
        EXPECT_EQ(kSizes[lStatus], Record(lStatus, 1).SizeForStatus(lStatus)) << lStatus;
    }
    // Action 0 to 7 on each status 0 to 7: action 1 keeps the status.
    const int kAfter[] = {0, -1, 1, 4, 7, 4, 1, 0};
    for (int lAction = 0; lAction <= 7; ++lAction) {
        for (int lStatus = 0; lStatus <= 7; ++lStatus) {
            const int lWant = kAfter[lAction] < 0 ? lStatus : kAfter[lAction];
            EXPECT_EQ(lWant, Record(lStatus, lAction).StatusAfterAction())
                << "action " << lAction << " status " << lStatus;
        }
    }
}

// The space of an action by the record's sizes alone (full 5,000, compact 300), the same on
// every status; sizes past 2^31 stay positive.
TEST(KrdSwapDORules, SpaceForActionTakesTheRecordsSizes) {
    const double kSpace[] = {0, 0, 5000, 300, -300, 4700, 0, 0};
    for (int lAction = 0; lAction <= 7; ++lAction) {
        for (int lStatus = 0; lStatus <= 7; ++lStatus) {
            EXPECT_EQ(kSpace[lAction], Record(lStatus, lAction).SpaceForAction(lAction))
                << "action " << lAction << " status " << lStatus;
        }
    }
    KrdSwapDO huge;
    huge.SetSizes(0xF0000000u, 0xFFFFFFFFu, 0, 0);
    EXPECT_EQ(4294967295.0, huge.SpaceForAction(KrdSwapDO::kActionFull));
    EXPECT_EQ(-4026531840.0, huge.SpaceForAction(KrdSwapDO::kActionRemove));
    EXPECT_EQ(268435455.0, huge.SpaceForAction(KrdSwapDO::kActionFullToCompact));
}

TEST(KrdSwapDORules, ApplyLevelSetsTheActionOfEachStatus) {
    // Rows: levels 0 to 5; columns: statuses 0 to 7. 9 marks the action left as it was.
    const int kActions[6][8] = {
        {9, 9, 9, 9, 9, 9, 9, 9},  // no level
        {1, 1, 1, 1, 1, 1, 1, 1},  // nothing
        {9, 1, 2, 2, 6, 2, 2, 2},  // full
        {9, 5, 3, 3, 1, 3, 3, 3},  // compact
        {9, 4, 4, 4, 4, 4, 4, 1},  // remove
        {9, 9, 9, 9, 9, 9, 9, 9},  // not a level of records
    };
    for (int lLevel = 0; lLevel <= 5; ++lLevel) {
        for (int lStatus = 0; lStatus <= 7; ++lStatus) {
            KrdSwapDO record = Record(lStatus, 9);
            record.ApplyLevel(lLevel);
            EXPECT_EQ(kActions[lLevel][lStatus], record.GetAction())
                << "level " << lLevel << " status " << lStatus;
            EXPECT_EQ(lStatus, record.GetStatus());
        }
    }
    // A status outside 0 to 7 is left alone by every level but 1.
    KrdSwapDO odd = Record(8, 9);
    odd.ApplyLevel(2);
    EXPECT_EQ(9, odd.GetAction());
}

TEST(KrdSwapDORules, CopySizeLeavesLargeDataFoldersOnTheDiskAndTheRecordAlone) {
    constexpr std::uint32_t kLimit = 10485760;
    struct Case {
        std::uint32_t m_lDataFolders;
        bool m_bCdless;
        std::uint32_t m_lCopy;
        bool m_bWhole;
    };
    const Case cases[] = {
        {0, false, 50000000, true},
        {kLimit, false, 50000000, true},
        {kLimit + 1, false, 50000000 - kLimit - 1, false},
        {kLimit + 1, true, 50000000, true},
        {60000000, false, 0, false},  // data folders beyond the full size leave nothing
    };
    for (const Case& test : cases) {
        const KrdSwapDO record = Record(7, 2, 50000000, 100, test.m_lDataFolders);
        // Asked twice: the record is not reduced by the first answer.
        for (int lCall = 0; lCall < 2; ++lCall) {
            bool bWhole = !test.m_bWhole;
            EXPECT_EQ(test.m_lCopy, record.GetCopySize(test.m_bCdless, bWhole))
                << test.m_lDataFolders << " call " << lCall;
            EXPECT_EQ(test.m_bWhole, bWhole) << test.m_lDataFolders;
        }
        EXPECT_EQ(50000000u, record.GetFullSize());
    }
}

}  // namespace
