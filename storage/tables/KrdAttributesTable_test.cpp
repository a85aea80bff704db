/*
 * Tests how the attribute table fills itself from a metadata source, and what the metadata base
 * class answers on its own. The fixture creates an empty table and collects its messages; each
 * fill test prepares a TestMetaData, hands it over with SetSource, calls ImportText and compares
 * the records and messages with lists built from kKeys. The order of kKeys therefore has to match
 * the order in which the table writes its records. Taking the further attributes removes them from
 * the source, so a source can hand them out only once.
 */
#include "storage/tables/KrdAttributesTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/KruText.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/MetaDataTestSupport.h"
#include "storage/tables/TablesTestSupport.h"

namespace {

using krd::testing::TableTest;
using krd::testing::TestMetaData;

using Pair = std::pair<std::string, std::string>;

// The getter names of the test source and the keys their values are written under, in the
// order of the records.
const std::vector<std::pair<std::string, std::string>> kKeys = {
    {"BookVersion", "Book Version #"},
    {"TextDate", "Text Date"},
    {"CompileDate", "Compile Date"},
    {"UserName", "User Name"},
    {"MergingLevel", "Merging Level"},
    {"OpenLevel", "Open Level"},
    {"Author", "Author"},
    {"Copyright", "Copyright"},
    {"Publisher", "Publisher"},
    {"RealIsbn", "RealISBN"},
    {"SearchLanguage", "Search Language"},
    {"DeweyDecimal", "Dewey Decimal"},
    {"LocNumber", "LOC Number"},
    {"HowOftenToCheck", "How Often To Check"},
    {"UpdateNextExpected", "Update Next Expected"},
    {"CopyrightHLinkTxt", "Copyright HLink Txt"},
    {"DefaultBookshelf", "Default Bookshelf"},
    {"", "Def Shelf Internal"},
    {"HyperQueryStatus", "Hyper-Query Status"},
    {"WebSiteAttached", "WebSiteAttached"},
    {"WebSiteName", "Web Site Name"},
    {"WebSiteUrl", "Web Site URL"},
    {"BodyAttributes", "Body attributes"},
    {"Background", "Background"},
    {"OverviewPage", "Overview Page #"},
};

class AttributesTableTest : public TableTest {
protected:
    // The base SetUp runs first, before a path is asked for and the table is created. The callback
    // is installed after the create, so the collected messages come from the import under test.
    void SetUp() override {
        TableTest::SetUp();
        m_Table.Attach(Base("attributes"), 1, nullptr);
        ASSERT_TRUE(m_Table.CreateTable());
        m_Table.SetMessageCallback(
            0, [this](std::uint32_t, std::int32_t in_lNumber, const wstring* in_pText1,
                      const wstring*, const wstring*, KrdMessageKind) {
                // Keeps the message number and its first text, so an empty value for "Publisher"
                // is recorded as "45 Publisher".
                m_Messages.push_back(std::to_string(in_lNumber) + " " + NarrowText(*in_pText1));
                return 1;
            });
    }

    std::vector<Pair> Records() { return krd::testing::NameValueRecords(*m_Table.GetTable()); }

    KrdAttributesTable m_Table;
    std::vector<std::string> m_Messages;
};

TEST_F(AttributesTableTest, EveryAttributeIsWrittenInOrderThenTheFurtherOnes) {
    TestMetaData source;
    std::vector<Pair> expected;
    for (const auto& [getter, key] : kKeys) {
        // The empty getter name marks "Def Shelf Internal", which has no getter of its own. The
        // "Shelf of" text is never given to the source; the expectation below uses the value of
        // "Default Bookshelf", because the import repeats the value written just before.
        const std::string value = getter.empty() ? "Shelf of " + key : "value of " + key;
        if (!getter.empty()) {
            source.m_Values[getter] = WidenText(value);
        }
        expected.emplace_back(key, getter.empty() ? "value of Default Bookshelf" : value);
    }
    // Replaces the value set in the loop with one that spans two lines, to show that line breaks
    // are stored unchanged.
    source.m_Values["BodyAttributes"] = u"bgcolor=\"#FFFFFF\"\r\ntext=\"#000000\"";
    // Index 22 is "Body attributes", counting from 0 in kKeys; adding a key before it moves this
    // index.
    expected[22].second = "bgcolor=\"#FFFFFF\"\r\ntext=\"#000000\"";
    source.AddExtraAttribute(u"Extra One", u"1");
    // Equal to the built-in key "Author" except for case. The import must add it as a second
    // record and neither merge nor refuse it.
    source.AddExtraAttribute(u"author", u"a key that differs only in case");
    expected.emplace_back("Extra One", "1");
    expected.emplace_back("author", "a key that differs only in case");

    m_Table.SetSource(&source);
    ASSERT_TRUE(m_Table.ImportText());
    EXPECT_EQ(source.m_lOpens, 1);
    EXPECT_EQ(Records(), expected);
    // No value was empty, so message 45 must not appear.
    EXPECT_TRUE(m_Messages.empty());
    // The further attributes were taken off the source.
    wstring name;
    wstring value;
    EXPECT_FALSE(source.PopExtraAttribute(name, value));
    // Both "Author" records are found by a seek on the key in any case.
    KrdTable& table = *m_Table.GetTable();
    ASSERT_EQ(0, table.SeekString(u"AUTHOR", "NAME", true));
    ASSERT_EQ(0, table.SeekString(u"AUTHOR", "NAME", false));
}

TEST_F(AttributesTableTest, EmptyValuesTakeTheirDefaultsOrAreReported) {
    TestMetaData source;
    // The only built-in value set here; the other getters answer empty text.
    source.m_Values["Author"] = u"An Author";
    source.AddExtraAttribute(u"Further", u"");
    m_Table.SetSource(&source);
    ASSERT_TRUE(m_Table.ImportText());

    // No overview page: 24 records, then the further one.
    std::vector<Pair> expected;
    std::vector<std::string> messages;
    // The bound leaves out the last key, "Overview Page #": an empty overview page gives no record
    // and so no message either.
    for (std::size_t l = 0; l + 1 < kKeys.size(); ++l) {
        const std::string& key = kKeys[l].second;
        std::string value;
        if (key == "Author") {
            value = "An Author";
        } else if (key == "Default Bookshelf" || key == "Def Shelf Internal") {
            value = "Nonfiction";
        } else if (key == "Hyper-Query Status") {
            value = "0";
        } else {
            // Defaults are put in before the record is written, so only keys still empty are
            // reported: 24 records less the four with a value make 20 messages, and "Further" adds
            // one.
            messages.push_back("45 " + key);
        }
        expected.emplace_back(key, value);
    }
    expected.emplace_back("Further", "");
    messages.push_back("45 Further");
    EXPECT_EQ(Records(), expected);
    EXPECT_EQ(m_Messages, messages);
}

TEST_F(AttributesTableTest, NeedsAnOpenTableAndASource) {
    TestMetaData source;
    source.AddExtraAttribute(u"Kept", u"still in the source");
    // The table is open here and only the source is missing. The next two calls have a source but
    // a closed table, then a table object that was never attached.
    EXPECT_FALSE(m_Table.ImportText());
    m_Table.SetSource(&source);
    ASSERT_EQ(0, m_Table.GetTable()->Close());
    EXPECT_FALSE(m_Table.ImportText());
    KrdAttributesTable detached;
    detached.SetSource(&source);
    EXPECT_FALSE(detached.ImportText());
    // The import checks its conditions before it calls Open, so a refused import leaves the source
    // untouched, its further attributes included.
    EXPECT_EQ(source.m_lOpens, 0);
    wstring name;
    wstring value;
    EXPECT_TRUE(source.PopExtraAttribute(name, value));
    EXPECT_EQ(name, u"Kept");
    // The table was closed above and must be opened again before its records can be counted.
    ASSERT_EQ(0, m_Table.GetTable()->Open(Base("attributes"), 0, 0, 1, 0));
    EXPECT_EQ(m_Table.GetTable()->GetRecordCount(), 0);
}

// The metadata base itself: no folder, no open; no values; no extra attributes.
TEST(MetaDataTest, BaseAnswersEmptyValues) {
    KrdMetaData base;
    EXPECT_FALSE(base.Open());
    base.SetSourceFolder(u"C:\\books\\source");
    EXPECT_EQ(base.GetSourceFolder(), u"C:\\books\\source");
    EXPECT_TRUE(base.Open());
    // A second Open answers false. The import ignores the answer of Open, so a source that was
    // opened earlier still fills the table.
    EXPECT_FALSE(base.Open());
    EXPECT_EQ(base.GetAuthor(), u"");
    EXPECT_EQ(base.GetIsbn(), u"");
    EXPECT_EQ(base.GetBookType(), 1);
    wstring name = u"n";
    wstring value = u"v";
    EXPECT_FALSE(base.PopExtraAttribute(name, value));
    // A failed pop leaves both arguments as they were.
    EXPECT_EQ(name, u"n");
    EXPECT_EQ(value, u"v");
}

}  // namespace
