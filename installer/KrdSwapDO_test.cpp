// Swap records read from and written to both layouts of the swap table.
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
        table.AddField("NAME", 'C', 20, 0);
        table.AddField("ISBN", 'C', 20, 0);
        table.AddField("DISKNAME", 'C', 20, 0);
        table.AddField("DISKNUM", 'C', 1, 0);
        table.AddField("FULLSIZE", 'C', 4, 0);
        table.AddField("COMPCTSIZE", 'C', 4, 0);
        if (in_bProduct) {
            table.AddField("VDATASIZE", 'C', 4, 0);
            table.AddField("DATADIRSIZ", 'C', 4, 0);
            table.AddField("INSTSTATUS", 'C', 1, 0);
            table.AddField("INSTACTION", 'C', 1, 0);
            table.AddField("ROWNUM", 'C', 4, 0);
        } else {
            table.AddField("VERSION", 'C', 2, 0);
        }
        table.AddTag("ISBN", "ISBN", nullptr, false, false, false);
        wstring base = Base(in_bProduct ? "swap" : "diskswap");
        EXPECT_EQ(0, table.Open(base, 1, 0, 0, 0));
        EXPECT_EQ(0, table.AppendStart());
        EXPECT_EQ(0, table.Blank());
        table.AssignString("NAME", u"A Book");
        table.AssignString("ISBN", u"0-11-222");
        table.AssignString("DISKNAME", u"Disk Two");
        table.AssignByte("DISKNUM", 2);
        table.AssignUInt32("FULLSIZE", 70000);
        table.AssignUInt32("COMPCTSIZE", 300);
        if (in_bProduct) {
            table.AssignUInt32("VDATASIZE", 11);
            table.AssignUInt32("DATADIRSIZ", 12);
            table.AssignByte("INSTSTATUS", 7);
            table.AssignByte("INSTACTION", 1);
            table.AssignUInt32("ROWNUM", 5);
        } else {
            table.AssignInt16("VERSION", 3);
        }
        EXPECT_EQ(0, table.Append());
        return base;
    }
};

TEST_F(KrdSwapDOTest, ReadsAndWritesBothLayouts) {
    for (bool bProduct : {true, false}) {
        KrdTagListDS source(0);
        source.SetTagName("ISBN");
        ASSERT_TRUE(source.Open(CreateSwap(bProduct), 1, 0, 19, true));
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

}  // namespace
