/*
 * Creates the two tables in the fixture's folder and checks them from both sides: the fields and
 * tags as the open table reports them, and the text dump as bytes. Records go in through the
 * underlying KrdTable with AppendStart, Blank, the assignments and then Append. Dump exports the
 * same table to a file and reads it back. The dump tests compare the whole file, so a change of
 * column name, padding or line end fails them too.
 */
#include "storage/tables/KrdNetworkUsersTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdBookRightsTable.h"
#include "storage/tables/TablesTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::FieldNames;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;

class UserTablesTest : public TableTest {
protected:
    // Walks the table's own tag cursor, where FirstTag starts it and NextTag moves it on until it
    // gives a null. The result reads like "NAME UPPER(NAMESORT) unique".
    static std::vector<std::string> TagNames(KrdTable& io_Table) {
        std::vector<std::string> tags;
        for (auto pTag = io_Table.FirstTag(); pTag; pTag = io_Table.NextTag()) {
            tags.push_back(pTag->m_Name + " " + pTag->m_Expression +
                           (pTag->m_sUnique != 0 ? " unique" : ""));
        }
        return tags;
    }

    // Gives NAME and NAMESORT the same text, so the tag on NAMESORT can be searched by the user's
    // name. A failing ASSERT leaves this helper alone: the test that called it is marked failed
    // but runs on.
    static void AppendUser(KrdTable& io_Table, std::uint32_t in_lId, const std::string& in_Name,
                           const std::string& in_Password) {
        ASSERT_EQ(0, io_Table.AppendStart());
        ASSERT_EQ(0, io_Table.Blank());
        ASSERT_EQ(0, io_Table.AssignUInt32("ID", in_lId));
        ASSERT_EQ(0, io_Table.AssignString("NAME", WidenText(in_Name)));
        ASSERT_EQ(0, io_Table.AssignString("NAMESORT", WidenText(in_Name)));
        ASSERT_EQ(0, io_Table.AssignString("LASTNAME", u"Last"));
        ASSERT_EQ(0, io_Table.AssignString("FIRSTNAME", u"First"));
        ASSERT_EQ(0, io_Table.AssignString("PASSWORD", WidenText(in_Password)));
        ASSERT_EQ(0, io_Table.Append());
    }

    // EXPECT is used because ASSERT needs a function returning void. Successive calls in one test
    // write to the same "dump.txt".
    std::string Dump(KrdQLTable& io_Table) {
        const fs::path path = TempPath("dump.txt");
        EXPECT_TRUE(io_Table.ExportText(WindowsForm(path), false));
        return ReadFileBytes(path);
    }
};

TEST_F(UserTablesTest, NetworkUsersHaveTheirFieldsAndTags) {
    KrdNetworkUsersTable table;
    table.Attach(Base("networkusr"), 1, nullptr);
    ASSERT_TRUE(table.CreateTable());
    KrdTable& t = *table.GetTable();
    // An entry is field name, type letter and length. ID has four bytes, too few for the digits of
    // 70000, which the dump test stores and gets back.
    EXPECT_EQ(FieldNames(t),
              (std::vector<std::string>{"ID C4", "NAME C40", "NAMESORT C40", "LASTNAME C40",
                                        "FIRSTNAME C40", "PASSWORD C12"}));
    EXPECT_EQ(TagNames(t),
              (std::vector<std::string>{"ID ID unique", "NAME UPPER(NAMESORT) unique"}));
}

// Keys compare as bytes after UPPER: a second user whose sort key differs only in letter case
// is stored but left out of "NAME".
TEST_F(UserTablesTest, SecondUserDifferingInCaseIsLeftOutOfTheNameTag) {
    KrdNetworkUsersTable table;
    table.Attach(Base("networkusr"), 1, nullptr);
    ASSERT_TRUE(table.CreateTable());
    KrdTable& t = *table.GetTable();
    AppendUser(t, 1, "alice", "pw1");
    AppendUser(t, 2, "ALICE", "pw2");
    EXPECT_EQ(t.GetRecordCount(), 2);
    // True starts the search afresh and finds user 1. The later call with false looks for a
    // further record of the same key and gets -1, which shows that user 2 has no entry in this
    // tag.
    ASSERT_EQ(0, t.SeekString(u"ALICE", "NAME", true));
    std::uint32_t lId = 0;
    ASSERT_EQ(0, t.GetUInt32("ID", lId));
    EXPECT_EQ(lId, 1u);
    EXPECT_EQ(-1, t.SeekString(u"ALICE", "NAME", false));
    // The record left out of "NAME" is still reached through "ID", as its own ID is unique.
    ASSERT_EQ(0, t.SeekUInt32(2, "ID", true));
}

// The dump keeps the "Password" column, empty.
TEST_F(UserTablesTest, NetworkUserDumpLeavesPasswordsOut) {
    KrdNetworkUsersTable table;
    table.Attach(Base("networkusr"), 1, nullptr);
    ASSERT_TRUE(table.CreateTable());
    AppendUser(*table.GetTable(), 1, "alice", "s3cret");
    // 70000 does not fit in 16 bits, where it would come out as 4464, so the row also proves that
    // the full ID is kept.
    AppendUser(*table.GetTable(), 70000, "bob", "hunter2");
    const std::string dump = Dump(table);
    // Column titles differ from field names: NAMESORT is headed "SortedUser". Two empty lines
    // follow the header, and a row ends with a tab because the empty password column comes last.
    EXPECT_EQ(dump,
              "ID\tUser\tSortedUser\tLastName\tFirstName\tPassword\r\n\r\n\r\n"
              "0000000001\talice\talice\tLast\tFirst\t\r\n"
              "0000070000\tbob\tbob\tLast\tFirst\t\r\n");
    EXPECT_EQ(dump.find("s3cret"), std::string::npos);
}

TEST_F(UserTablesTest, PurchaseRecordsHaveTheirFieldsAndTag) {
    KrdBookRightsTable table;
    table.Attach(Base("bookrights"), 1, nullptr);
    ASSERT_TRUE(table.CreateTable());
    KrdTable& t = *table.GetTable();
    EXPECT_EQ(
        FieldNames(t),
        (std::vector<std::string>{
            "ID C4",         "ISBN C30",       "PURCHTYPE C1",   "NAME C200",     "BOOKSOURCE C1",
            "PRSITEID M10",  "PRSITENAME M10", "PURCHDATE C10",  "PURCHNUM M10",  "REDOWNLOAD C1",
            "DNLOADURL M10", "DNLOADSIZE C4",  "DNLOADUSER M10", "DNLOADPWD M10", "NBRUPDATES C2",
            "UPDPERIOD C10", "MAXUPDVERS C2",  "MAXUPDDATE C10", "BACKEDUP C1",   "INSTALLED C1"}));
    // ISBN has no tag, so ID is the one key a purchase record can be sought by.
    EXPECT_EQ(TagNames(t), (std::vector<std::string>{"ID ID unique"}));
}

// The dump keeps the "USER" and "PASSWORD" columns, empty; numbers and bytes in their forms.
TEST_F(UserTablesTest, PurchaseRecordDumpLeavesCredentialsOut) {
    KrdBookRightsTable table;
    table.Attach(Base("bookrights"), 1, nullptr);
    ASSERT_TRUE(table.CreateTable());
    KrdTable& t = *table.GetTable();
    ASSERT_EQ(0, t.AppendStart());
    ASSERT_EQ(0, t.Blank());
    ASSERT_EQ(0, t.AssignUInt32("ID", 5));
    ASSERT_EQ(0, t.AssignString("ISBN", u"0-12-345678-9"));
    // Bytes are dumped as two hexadecimal digits: 2 gives "02", and the 255 assigned to INSTALLED
    // below gives "ff".
    ASSERT_EQ(0, t.AssignByte("PURCHTYPE", 2));
    ASSERT_EQ(0, t.AssignString("NAME", u"Atlas of Birds"));
    ASSERT_EQ(0, t.AssignByte("BOOKSOURCE", 1));
    ASSERT_EQ(0, t.AssignString("PRSITEID", u"S1"));
    ASSERT_EQ(0, t.AssignString("PRSITENAME", u"Shop"));
    ASSERT_EQ(0, t.AssignString("PURCHDATE", u"07/04/2002"));
    ASSERT_EQ(0, t.AssignString("PURCHNUM", u"N-77"));
    ASSERT_EQ(0, t.AssignByte("REDOWNLOAD", 1));
    ASSERT_EQ(0, t.AssignString("DNLOADURL", u"https://example.org/b"));
    ASSERT_EQ(0, t.AssignUInt32("DNLOADSIZE", 123456));
    ASSERT_EQ(0, t.AssignString("DNLOADUSER", u"buyer"));
    ASSERT_EQ(0, t.AssignString("DNLOADPWD", u"topsecret"));
    ASSERT_EQ(0, t.AssignInt16("NBRUPDATES", 3));
    // Not a calendar date, yet it comes out unchanged: the field holds ten characters of text.
    ASSERT_EQ(0, t.AssignString("UPDPERIOD", u"00/00/0001"));
    // The dump shows 16-bit numbers unsigned in five digits, so -1 appears as 65535 and the 3 in
    // NBRUPDATES as 00003.
    ASSERT_EQ(0, t.AssignInt16("MAXUPDVERS", -1));
    ASSERT_EQ(0, t.AssignString("MAXUPDDATE", u"12/31/2003"));
    ASSERT_EQ(0, t.AssignByte("BACKEDUP", 0));
    ASSERT_EQ(0, t.AssignByte("INSTALLED", 255));
    ASSERT_EQ(0, t.Append());
    const std::string dump = Dump(table);
    // The two adjacent tabs after the ten-digit size 0000123456 and its own tab are the emptied
    // user and password columns.
    EXPECT_EQ(dump,
              "ID\tISBN\tPT\tNAME\tBS\tPSiteID\tPSiteNm\tPDate\tPNum\tRD\tURL\tSIZE\tUSER\t"
              "PASSWORD\t#OFUPDS\tPERIOD\tUPDVERS\tUPDDATE\tBU\tIN\t\r\n\r\n"
              "0000000005\t0-12-345678-9\t02\tAtlas of Birds\t01\tS1\tShop\t07/04/2002\tN-77\t"
              "01\thttps://example.org/b\t0000123456\t\t\t00003\t00/00/0001\t65535\t12/31/2003\t"
              "00\tff\r\n");
    EXPECT_EQ(dump.find("buyer"), std::string::npos);
    EXPECT_EQ(dump.find("topsecret"), std::string::npos);
}

}  // namespace
