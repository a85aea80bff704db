/*
 * Checks what makes two purchase records or two network users the same, what a new purchase record
 * holds, and that both kinds survive a trip through a table. The table tests share one path:
 * CreateTable makes the table under a base name, a KrdTagListDS opens it and selects a tag, Append
 * stores an object and gives it its ID, and GetDOByID builds a new object whose fields are
 * compared with those set. The purchase test then looks beneath the objects at the stored bytes.
 */
#include "datamodel/KrdBookRightsDO.h"

#include <gtest/gtest.h>

#include <string>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdTagListDS.h"
#include "storage/tables/KrdBookRightsTable.h"
#include "storage/tables/KrdNetworkUsersTable.h"

namespace {

using krd::testing::DataSourceTest;

KrdBookRightsDO Purchase(int in_lType, const std::string& in_ISBN, const std::string& in_Number,
                         const std::string& in_Url) {
    KrdBookRightsDO record;
    record.SetPurchaseType(in_lType);
    record.SetISBN(WidenText(in_ISBN));
    record.SetPurchaseNumber(WidenText(in_Number));
    record.SetDownloadAddress(WidenText(in_Url));
    return record;
}

TEST(BookRightsDOTest, SamePurchaseByTypeISBNNumberAndAddress) {
    struct Case {
        const char* m_pWhat;
        KrdBookRightsDO m_Mine;
        KrdBookRightsDO m_Theirs;
        bool m_bSame;
    };
    // The rows pin one key per purchase type: ISBN and number for type 2, ISBN alone for type 1,
    // address for type 0. Type 2 with "isbn" and "n1" on both sides is the same purchase even at
    // "u1" and "u2", while type 0 matches on "u" although one side lacks an ISBN.
    const Case cases[] = {
        {"type 2, numbers differ", Purchase(2, "isbn", "n1", "u"), Purchase(2, "isbn", "n2", "u"),
         false},
        {"type 2, both equal", Purchase(2, "isbn", "n1", "u1"), Purchase(2, "isbn", "n1", "u2"),
         true},
        {"type 2, ISBNs differ", Purchase(2, "a", "n1", "u"), Purchase(2, "b", "n1", "u"), false},
        {"type 1, same ISBN", Purchase(1, "isbn", "n1", "u1"), Purchase(1, "isbn", "n2", "u2"),
         true},
        {"type 1, ISBNs differ", Purchase(1, "a", "n", "u"), Purchase(1, "b", "n", "u"), false},
        {"no ISBNs, same address", Purchase(0, "", "n1", "u"), Purchase(0, "", "n2", "u"), true},
        {"one ISBN, same address", Purchase(0, "isbn", "", "u"), Purchase(0, "", "", "u"), true},
        {"no ISBNs, other address", Purchase(0, "", "", "u"), Purchase(0, "", "", "v"), false},
        {"types differ", Purchase(1, "isbn", "n", "u"), Purchase(2, "isbn", "n", "u"), false},
        {"case counts", Purchase(1, "ISBN", "", ""), Purchase(1, "isbn", "", ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        EXPECT_EQ(c.m_Mine.IsSame(c.m_Theirs), c.m_bSame);
        // In these cases Compare tells same from different and gives no order: ISBN "a" against
        // "b" yields kDOAfter, though "a" would sort first.
        EXPECT_EQ(c.m_Mine.Compare(c.m_Theirs, false), c.m_bSame ? kDOEqual : kDOAfter);
    }
    KrdBookShelfDO shelf;
    EXPECT_EQ(Purchase(1, "", "", "").Compare(shelf, true), kDOAfter);
}

TEST(BookRightsDOTest, NewRecordDefaults) {
    KrdBookRightsDO record;
    EXPECT_EQ(record.GetDOType(), KrdDOType::kPerRecord);
    EXPECT_EQ(record.GetChildDSType(), 0);
    EXPECT_EQ(record.GetBookSource(), 1);
    EXPECT_TRUE(record.MayDownloadAgain());
    EXPECT_FALSE(record.IsBackedUp());
    EXPECT_TRUE(record.GetPurchaseDate().IsEmpty());
    EXPECT_EQ(record.GetID(nullptr, false), nullptr);
    // Any identifier is kept as a plain one.
    EXPECT_TRUE(record.SetID(KrdBookShelfID(9)));
    const auto& kept = *record.GetID(nullptr, false);
    // typeid on a reference to a polymorphic object gives its dynamic type, so this fails if the
    // KrdBookShelfID is stored as it came.
    EXPECT_EQ(typeid(kept), typeid(KrdDOID));
}

TEST(NetworkUserDOTest, SameUserWhateverTheLetterCase) {
    KrdNetworkUserDO user;
    user.SetName(u"Alice Smith");
    KrdNetworkUserDO other;
    other.SetName(u"ALICE smith");
    EXPECT_TRUE(user.IsSame(other));
    other.SetName(u"Alice Smyth");
    EXPECT_FALSE(user.IsSame(other));
    KrdBookShelfDO shelf;
    shelf.SetName(u"Alice Smith");
    EXPECT_FALSE(user.IsSame(shelf));
    EXPECT_EQ(user.GetDOType(), KrdDOType::kNetworkUser);
    EXPECT_EQ(user.GetChildDSType(), KrdDSType::kNetworkUsers);
    EXPECT_TRUE(user.SetID(KrdBinderID(3)));
    // The copy has to carry both the plain kind and the value 3 of an identifier that was given as
    // a KrdBinderID.
    auto pCopy = user.Clone();
    const auto& copiedID = *pCopy->GetID(nullptr, false);
    EXPECT_EQ(typeid(copiedID), typeid(KrdDOID));
    EXPECT_EQ(pCopy->GetID(nullptr, false)->GetValue(), 3u);
}

class RecordTablesTest : public DataSourceTest {
protected:
    // The table object is local, so it is destroyed before the caller opens the same base name
    // through a list. A fatal ASSERT_TRUE would not compile in a function that returns a value,
    // hence EXPECT_TRUE.
    template <class Table>
    wstring CreateTable(const std::string& in_Name) {
        Table table;
        table.Attach(Base(in_Name), 1, nullptr);
        EXPECT_TRUE(table.CreateTable());
        return Base(in_Name);
    }
};

TEST_F(RecordTablesTest, NetworkUsersRoundTripThroughTheirTable) {
    KrdTagListDS list(KrdDSType::kNetworkUsers);
    ASSERT_TRUE(list.Open(CreateTable<KrdNetworkUsersTable>("networkusr"), 1, 0,
                          KrdDOType::kNetworkUser, true));
    // GetDOByID below must find the record by ID although NAME is the selected tag.
    ASSERT_TRUE(list.SetTagName("NAME"));
    KrdNetworkUserDO user;
    user.SetName(u"asmith");
    user.SetLastName(u"Smith");
    user.SetFirstName(u"Al\u00EDce");
    user.SetPassword(u"pa55 word");
    ASSERT_TRUE(list.Append(user));
    // Append puts the new ID into the object passed in; the first record of an empty table gets 1.
    ASSERT_NE(user.GetID(nullptr, false), nullptr);
    EXPECT_EQ(user.GetID(nullptr, false)->GetValue(), 1u);

    auto pRead = list.GetDOByID(KrdDOID(1));
    auto* pUser = dynamic_cast<KrdNetworkUserDO*>(pRead.get());
    ASSERT_NE(pUser, nullptr);
    EXPECT_EQ(pUser->GetName(), u"asmith");
    EXPECT_EQ(pUser->GetLastName(), u"Smith");
    EXPECT_EQ(pUser->GetFirstName(), u"Al\u00EDce");
    EXPECT_EQ(pUser->GetPassword(), u"pa55 word");
    EXPECT_TRUE(pUser->IsSame(user));
    // Stored as asmith and sought as ASMITH, the record must still be found by name.
    EXPECT_EQ(NameOf(list.FindByName(u"ASMITH", 0, 0, false)), "asmith");
}

TEST_F(RecordTablesTest, PurchaseRecordsRoundTripThroughTheirTable) {
    KrdTagListDS list(0);
    ASSERT_TRUE(list.Open(CreateTable<KrdBookRightsTable>("bookrights"), 1, 0,
                          KrdDOType::kBookRights, true));
    ASSERT_TRUE(list.SetTagName("ID"));

    KrdBookRightsDO record = Purchase(2, "0-12-345678-9", "N-77", "https://example.org/b");
    record.SetName(u"Atlas of Birds");
    // Several values differ on purpose from a new record's: source 3 instead of 1, no second
    // download, backed up. If such a field were skipped on writing or reading, its default would
    // show up below.
    record.SetBookSource(3);
    record.SetPurchaseSiteID(u"S1");
    record.SetPurchaseSiteName(u"Shop");
    record.SetPurchaseDate(KruDate(7, 4, 2002, 0, 0, 0));
    record.SetMayDownloadAgain(false);
    record.SetDownloadSize(123456);
    record.SetDownloadUser(u"buyer");
    record.SetDownloadPassword(u"top secret");
    record.SetNumberOfUpdates(3);
    // Month 6, day 0, year 1 is a length of time, not a calendar day; it must come back with
    // IsDuration still true.
    record.SetUpdatePeriod(KruDate(6, 0, 1, 1, 0, 0));
    record.SetMaxUpdateVersion(12);
    record.SetLastUpdateDate(KruDate(2, 29, 2004, 0, 0, 0));
    record.SetBackedUp(true);
    record.SetInstalled(true);
    ASSERT_TRUE(list.Append(record));
    // A new record as it comes: book source 1, may download again.
    KrdBookRightsDO fresh;
    ASSERT_TRUE(list.Append(fresh));

    auto pRead = list.GetDOByID(*record.GetID(nullptr, false));
    auto* pRecord = dynamic_cast<KrdBookRightsDO*>(pRead.get());
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetName(), u"Atlas of Birds");
    EXPECT_EQ(pRecord->GetISBN(), u"0-12-345678-9");
    EXPECT_EQ(pRecord->GetPurchaseType(), 2);
    EXPECT_EQ(pRecord->GetBookSource(), 3);
    EXPECT_EQ(pRecord->GetPurchaseSiteID(), u"S1");
    EXPECT_EQ(pRecord->GetPurchaseSiteName(), u"Shop");
    EXPECT_TRUE(pRecord->GetPurchaseDate().Equals(KruDate(7, 4, 2002, 0, 0, 0)));
    EXPECT_EQ(pRecord->GetPurchaseNumber(), u"N-77");
    EXPECT_FALSE(pRecord->MayDownloadAgain());
    EXPECT_EQ(pRecord->GetDownloadAddress(), u"https://example.org/b");
    EXPECT_EQ(pRecord->GetDownloadSize(), 123456u);
    EXPECT_EQ(pRecord->GetDownloadUser(), u"buyer");
    EXPECT_EQ(pRecord->GetDownloadPassword(), u"top secret");
    EXPECT_EQ(pRecord->GetNumberOfUpdates(), 3);
    EXPECT_TRUE(pRecord->GetUpdatePeriod().IsDuration());
    EXPECT_EQ(pRecord->GetUpdatePeriod().GetMonth(), 6);
    EXPECT_EQ(pRecord->GetUpdatePeriod().GetYear(), 1u);
    EXPECT_EQ(pRecord->GetMaxUpdateVersion(), 12);
    EXPECT_TRUE(pRecord->GetLastUpdateDate().Equals(KruDate(2, 29, 2004, 0, 0, 0)));
    EXPECT_TRUE(pRecord->IsBackedUp());
    EXPECT_TRUE(pRecord->IsInstalled());
    EXPECT_TRUE(pRecord->IsSame(record));

    // The stored bytes of the flags: REDOWNLOAD 0 stays 0 when written back.
    ASSERT_TRUE(list.UpdateDO(*pRecord));
    KrdTable& table = *list.GetTable();
    // The seek makes the purchase the table's current record, from which GetChar and GetString
    // then read; 0 means success for all three.
    ASSERT_EQ(0, table.SeekUInt32(record.GetID(nullptr, false)->GetValue(), "ID", true));
    // Starting at 1 means that the 0 expected below has to come from the table.
    char cByte = 1;
    ASSERT_EQ(0, table.GetChar("REDOWNLOAD", cByte));
    EXPECT_EQ(cByte, 0);
    wstring date;
    ASSERT_EQ(0, table.GetString("PURCHDATE", date));
    // The date is held as text, month first and with two digits: month 7, day 4 of 2002 becomes
    // 07/04/2002.
    EXPECT_EQ(date, u"07/04/2002");

    ASSERT_EQ(0, table.SeekUInt32(fresh.GetID(nullptr, false)->GetValue(), "ID", true));
    ASSERT_EQ(0, table.GetChar("BOOKSOURCE", cByte));
    EXPECT_EQ(cByte, 1);
    ASSERT_EQ(0, table.GetChar("REDOWNLOAD", cByte));
    EXPECT_EQ(cByte, 1);
    auto pFresh = list.GetDOByID(*fresh.GetID(nullptr, false));
    EXPECT_TRUE(dynamic_cast<KrdBookRightsDO&>(*pFresh).GetPurchaseDate().IsEmpty());
}

}  // namespace
