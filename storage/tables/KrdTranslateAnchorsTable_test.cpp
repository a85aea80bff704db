/*
 * Checks the anchor table on a newly created table per test: its definitions, exact lookups, names
 * at and beyond the field width, and the text dump. SetUp attaches and creates the table, so the
 * tests begin with no records and can count on the order in which they add them. Lookups are
 * judged by both the returned flag and the output string.
 */
#include "storage/tables/KrdTranslateAnchorsTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/TableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;

class AnchorsTableTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        m_Table.Attach(Base("anchors"), 1, nullptr);
        ASSERT_TRUE(m_Table.CreateTable());
    }

    std::string Dump() {
        const fs::path path = TempPath("anchors.txt");
        EXPECT_TRUE(m_Table.ExportText(WindowsForm(path), false));
        return ReadFileBytes(path);
    }

    KrdTranslateAnchorsTable m_Table;
};

TEST_F(AnchorsTableTest, FieldsAndTags) {
    KrdTable& t = *m_Table.GetTable();
    std::vector<std::string> fields;
    for (auto pField = t.GetFieldInfo(); pField; pField = t.GetNextFieldInfo()) {
        fields.push_back(pField->m_Name + " " + pField->m_cType +
                         std::to_string(pField->m_wLength));
    }
    // Field names come back in capitals although they were given in mixed case; the tag
    // expressions below keep their spelling.
    EXPECT_EQ(fields, (std::vector<std::string>{"ANCHORNAME C80", "FILENAME C80", "QLNAME C80"}));
    std::vector<std::string> tags;
    for (auto pTag = t.FirstTag(); pTag; pTag = t.NextTag()) {
        tags.push_back(pTag->m_Name + " " + pTag->m_Expression + " " +
                       std::to_string(pTag->m_sUnique) + (pTag->m_Filter ? " filter" : ""));
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"ANCHOR AnchorName 0",
                                              "ANCHORFILE AnchorName + FileName 0"}));
}

TEST_F(AnchorsTableTest, LookupsMatchWholeNamesOnly) {
    EXPECT_FALSE(m_Table.AddAnchor(u"", u"a.htm", u"x"));
    // The refused record must not leave a blank one behind.
    EXPECT_EQ(m_Table.GetTable()->GetRecordCount(), 0);
    // Two records share "ab" in different files, and "abc" begins with it, so the cases below can
    // tell an exact match from a prefix and one file from another.
    ASSERT_TRUE(m_Table.AddAnchor(u"ab", u"ch1.htm", u"QL0001"));
    ASSERT_TRUE(m_Table.AddAnchor(u"abc", u"ch2.htm", u"QL0002"));
    ASSERT_TRUE(m_Table.AddAnchor(u"ab", u"ch3.htm", u"QL0003"));

    struct Case {
        const char16_t* m_pAnchor;
        const char16_t* m_pFile;  // null: look up by the anchor alone
        bool m_bFound;
        const char16_t* m_pQlName;
    };
    const Case cases[] = {
        {u"ab", nullptr, true, u"QL0001"},  // the first of two records with the name
        {u"abc", nullptr, true, u"QL0002"},
        {u"a", nullptr, false, u""},   // a prefix of a name is no match
        {u"AB", nullptr, false, u""},  // case counts
        {u"abcd", nullptr, false, u""},
        {u"ab", u"ch3.htm", true, u"QL0003"},
        {u"ab", u"ch1.htm", true, u"QL0001"},
        {u"ab", u"ch2.htm", false, u""},  // the anchor lies in another file
        {u"ab", u"ch3", false, u""},
        {u"abc", u"ch2.htm", true, u"QL0002"},
    };
    for (const Case& test : cases) {
        // Starts with text in it, so a failed lookup that does not clear the string is noticed.
        wstring qlName = u"left over";
        const bool bFound = test.m_pFile == nullptr
                                ? m_Table.FindByAnchor(test.m_pAnchor, qlName)
                                : m_Table.FindByAnchorAndFile(test.m_pAnchor, test.m_pFile, qlName);
        // The anchor is printed on failure to show which case broke.
        EXPECT_EQ(bFound, test.m_bFound) << NarrowText(test.m_pAnchor);
        EXPECT_EQ(qlName, test.m_pQlName) << NarrowText(test.m_pAnchor);
    }
}

TEST_F(AnchorsTableTest, ANameThatFillsTheFieldIsFoundALongerOneNever) {
    // Exactly 80 characters, so padding adds nothing to this key.
    const wstring full(80, u'n');
    const wstring longer = full + u"x";
    ASSERT_TRUE(m_Table.AddAnchor(full, u"f.htm", u"full"));
    // Cut to 80 characters, this record gets the same anchor key as the first one, yet the lookup
    // by the full name must still give the first.
    ASSERT_TRUE(m_Table.AddAnchor(longer, u"g.htm", u"longer"));
    wstring qlName;
    EXPECT_TRUE(m_Table.FindByAnchor(full, qlName));
    EXPECT_EQ(qlName, u"full");
    EXPECT_FALSE(m_Table.FindByAnchor(longer, qlName));
    EXPECT_FALSE(m_Table.FindByAnchorAndFile(longer, u"g.htm", qlName));
    EXPECT_FALSE(m_Table.FindByAnchorAndFile(u"n", wstring(81, u'f'), qlName));
    // The longer name was stored cut to the field.
    ASSERT_EQ(0, m_Table.GetTable()->GoTo(2));
    wstring stored;
    ASSERT_EQ(0, m_Table.GetTable()->GetString("AnchorName", stored));
    EXPECT_EQ(stored, full);
}

TEST_F(AnchorsTableTest, Dump) {
    EXPECT_EQ(Dump(), "Anchor\tFileName\tQL Name\t\r\n\r\n");
    ASSERT_TRUE(m_Table.AddAnchor(u"top", u"ch1.htm", u"QL0001"));
    // The empty file name must still give its column, hence two tabs in a row, and the blank
    // inside "fig 2" must survive the trimming.
    ASSERT_TRUE(m_Table.AddAnchor(u"fig 2", u"", u"QL0002"));
    // This second export goes to the same path; a single header in the result shows that the file
    // was replaced, not extended.
    EXPECT_EQ(Dump(),
              "Anchor\tFileName\tQL Name\t\r\n\r\n"
              "top\tch1.htm\tQL0001\r\n"
              "fig 2\t\tQL0002\r\n");
}

}  // namespace
