/*
 * Checks the briefcase table against real files: its layout and root record, the order and
 * uniqueness of its tags, the copy of an old briefcase and the text dump. The fixture's Create
 * attaches a table to a base path and creates it, with or without the root; Append then writes
 * records straight through the underlying KrdTable, and Number and Text read the current record
 * back. The copy tests build their old briefcase from OldEntries under one name and fill a new
 * table under another.
 */
#include "storage/tables/KrdBriefCaseTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/KruException.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "storage/KrdDOType.h"
#include "storage/TableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;

// The values of one record, filled by position in the tests. CHILDNUM comes before NUMCHILD here,
// the reverse of the table's field order, so take care when adding an entry. The sort key is not
// included; Append takes it separately.
struct Entry {
    std::uint32_t m_lId;
    std::uint32_t m_lParent;
    std::uint32_t m_lChildNum;
    std::uint32_t m_lNumChild;
    std::uint8_t m_Type;
    std::uint32_t m_lBook;
    std::uint32_t m_lArticle;
    std::string m_Name;
    std::string m_Description;
    std::string m_Url;
};

class BriefCaseTableTest : public TableTest {
protected:
    // Returns void because the ASSERT macros need it; a failure ends this helper, not the test
    // that called it.
    void Create(KrdBriefCaseTable& io_Table, const std::string& in_Name, bool in_bWithRoot) {
        io_Table.Attach(Base(in_Name), 1, nullptr);
        ASSERT_TRUE(in_bWithRoot ? io_Table.CreateTable() : io_Table.CreateWithFields());
    }

    // Follows the order AddRootRecord uses: start the append, blank the buffer, assign the fields,
    // then append. It does not compute NAMESORT from the name but stores what it is given, so a
    // test can plant a key that does not fit.
    static void Append(KrdTable& io_Table, const Entry& in_Entry, const wstring& in_Sort = u"") {
        ASSERT_EQ(0, io_Table.AppendStart());
        ASSERT_EQ(0, io_Table.Blank());
        ASSERT_EQ(0, io_Table.AssignUInt32("ID", in_Entry.m_lId));
        ASSERT_EQ(0, io_Table.AssignUInt32("PARENTID", in_Entry.m_lParent));
        ASSERT_EQ(0, io_Table.AssignUInt32("CHILDNUM", in_Entry.m_lChildNum));
        ASSERT_EQ(0, io_Table.AssignUInt32("NUMCHILD", in_Entry.m_lNumChild));
        ASSERT_EQ(0, io_Table.AssignByte("DOTYPE", KrdKindByte::Copied(in_Entry.m_Type)));
        ASSERT_EQ(0, io_Table.AssignUInt32("BOOKID", in_Entry.m_lBook));
        ASSERT_EQ(0, io_Table.AssignUInt32("MOID", in_Entry.m_lArticle));
        ASSERT_EQ(0, io_Table.AssignString("NAME", WidenText(in_Entry.m_Name)));
        ASSERT_EQ(0, io_Table.AssignString("DESCRIPT", WidenText(in_Entry.m_Description)));
        ASSERT_EQ(0, io_Table.AssignString("URL", WidenText(in_Entry.m_Url)));
        ASSERT_EQ(0, io_Table.AssignString("NAMESORT", in_Sort));
        ASSERT_EQ(0, io_Table.Append());
    }

    // Uses EXPECT, not ASSERT, as a function that returns a value must: a failed read marks the
    // test as failed and the helper still returns.
    static std::uint32_t Number(KrdTable& io_Table, const char* in_pField) {
        std::uint32_t lValue = 0;
        EXPECT_EQ(0, io_Table.GetUInt32(in_pField, lValue));
        return lValue;
    }

    static std::string Text(KrdTable& io_Table, const char* in_pField) {
        wstring value;
        EXPECT_EQ(0, io_Table.GetString(in_pField, value)) << in_pField;
        return NarrowText(value);
    }

    // The old briefcase of the upgrade: a root, two binders and two references.
    static std::vector<Entry> OldEntries() {
        // The tree numbers agree with each other: root 1 counts two children (2 and 3), binder 2
        // counts two (4 and 5). Four of the entries share BOOKID 0 and MOID 0, so the unique
        // "FULLMOID" tag holds just one of them; a copy that walked that tag would lose records.
        return {
            {1, 0, 1, 2, 2, 0, 0, "", "", ""},
            {2, 1, 1, 2, 2, 0, 0, "Reading  List", "mine", ""},
            {3, 1, 2, 0, 2, 0, 0, "Caf\xE9 Notes", "", ""},
            {4, 2, 1, 0, 1, 17, 0, "An Atlas", "the whole book", ""},
            {5, 2, 2, 0, 9, 0, 0, "A Page", "", "http://example.org/a"},
        };
    }
};

TEST_F(BriefCaseTableTest, NewTableHasItsFieldsTagsAndRootRecord) {
    KrdBriefCaseTable table;
    Create(table, "briefcase", true);
    KrdTable& t = *table.GetTable();
    std::vector<std::string> fields;
    // GetFieldInfo starts the walk and GetNextFieldInfo continues it until it gives null. The
    // lists are compared in order, so moving a field or tag fails the test too.
    for (auto pField = t.GetFieldInfo(); pField; pField = t.GetNextFieldInfo()) {
        fields.push_back(pField->m_Name + " " + pField->m_cType +
                         std::to_string(pField->m_wLength));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"ID C4", "NAME M10", "PARENTID C4", "NUMCHILD C4",
                                                "CHILDNUM C4", "DOTYPE C1", "BOOKID C4", "MOID C4",
                                                "DESCRIPT M10", "URL M10", "NAMESORT C80"}));
    std::vector<std::string> tags;
    for (auto pTag = t.FirstTag(); pTag; pTag = t.NextTag()) {
        tags.push_back(pTag->m_Name + " " + pTag->m_Expression +
                       (pTag->m_sUnique != 0 ? " unique" : ""));
    }
    EXPECT_EQ(tags,
              (std::vector<std::string>{"NAME UPPER(NAMESORT)", "ID ID unique", "BOOKID BOOKID",
                                        "TREE PARENTID+CHILDNUM unique",
                                        "FULLMOID BOOKID+MOID unique", "BINDIMP DOTYPE+NAMESORT"}));

    ASSERT_EQ(t.GetRecordCount(), 1);
    // Looks for the key PARENTID 0, CHILDNUM 1, which shows that the root is in the tag and not
    // merely stored.
    ASSERT_EQ(0, t.SeekInt32Pair(0, 1, "TREE", true));
    EXPECT_EQ(Number(t, "ID"), 1u);
    EXPECT_EQ(Number(t, "PARENTID"), 0u);
    EXPECT_EQ(Number(t, "NUMCHILD"), 0u);
    EXPECT_EQ(Number(t, "CHILDNUM"), 1u);
    char cType = 0;
    ASSERT_EQ(0, t.GetChar("DOTYPE", cType));
    EXPECT_EQ(cType, 2);
    EXPECT_EQ(Text(t, "NAME"), "");
    EXPECT_EQ(Text(t, "NAMESORT"), "");

    // The upgrade's form: fields and tags, no record.
    KrdBriefCaseTable bare;
    // No root may be added here: the copy brings the old one, and a second record with ID 1 would
    // result.
    Create(bare, "bare", false);
    EXPECT_EQ(bare.GetTable()->GetRecordCount(), 0);
}

TEST_F(BriefCaseTableTest, CreateWithoutTableFailsAndAddsNoRoot) {
    KrdBriefCaseTable table;
    // Attach has not been called, so there is no table to create or to append to.
    EXPECT_FALSE(table.CreateTable());
    EXPECT_FALSE(table.AddRootRecord());
}

// The big-endian numbers order the children of a parent by place, not by their text.
TEST_F(BriefCaseTableTest, TreeTagOrdersChildrenByPlace) {
    KrdBriefCaseTable table;
    Create(table, "briefcase", true);
    KrdTable& t = *table.GetTable();
    // Places are appended out of order, so record order cannot pass for tag order. Place 10 is
    // stored as 00 00 00 0A and sorts after 00 00 00 09; as text, "10" would come before "2".
    for (std::uint32_t lPlace : {10u, 2u, 9u, 1u, 3u, 8u, 4u, 7u, 5u, 6u}) {
        Append(t, {100 + lPlace, 1, lPlace, 0, 2, 0, 0, "b", "", ""});
    }
    std::vector<std::uint32_t> places;
    ASSERT_EQ(0, t.SeekInt32Pair(1, 1, "TREE", true));
    // The root has PARENTID 0 and sorts before the first child, so the walk from key 1, 1 meets
    // only children until the parent changes or the tag ends.
    for (int rc = 0; rc == 0 && !t.IsEof() && Number(t, "PARENTID") == 1; rc = t.Skip("TREE", 1)) {
        places.push_back(Number(t, "CHILDNUM"));
    }
    EXPECT_EQ(places, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// A second reference to one article is stored but invisible through "FULLMOID".
TEST_F(BriefCaseTableTest, FullMoidFindsTheFirstReferenceOnly) {
    KrdBriefCaseTable table;
    Create(table, "briefcase", true);
    KrdTable& t = *table.GetTable();
    Append(t, {2, 1, 1, 0, 4, 17, 3, "first", "", ""});
    Append(t, {3, 1, 2, 0, 4, 17, 3, "second", "", ""});
    // The root and both references: the duplicate key does not make the second append fail.
    EXPECT_EQ(t.GetRecordCount(), 3);
    ASSERT_EQ(0, t.SeekInt32Pair(17, 3, "FULLMOID", true));
    EXPECT_EQ(Text(t, "NAME"), "first");
    // Passing false asks for a further match after the one just found; -1 shows that the tag has
    // no second entry for 17, 3.
    EXPECT_EQ(-1, t.SeekInt32Pair(17, 3, "FULLMOID", false));
}

TEST_F(BriefCaseTableTest, CopyFromOldTableOfVersionOneCopiesEveryRecord) {
    {
        // The inner scope destroys this table object before the copy opens the same files.
        KrdBriefCaseTable old;
        Create(old, "old", false);
        for (const Entry& entry : OldEntries()) {
            // A key that fits none of the names, so a copy that merely carried NAMESORT over would
            // be caught below.
            Append(*old.GetTable(), entry, u"stale");
        }
    }
    KrdBriefCaseTable table;
    Create(table, "new", false);
    ASSERT_TRUE(table.CopyFromOldTable(Base("old"), 1));
    KrdTable& t = *table.GetTable();
    ASSERT_EQ(t.GetRecordCount(), 5);
    const std::vector<Entry> entries = OldEntries();
    std::size_t lIndex = 0;
    // With no tag given, both this walk and the copy go in record order, so record n matches entry
    // n.
    for (int rc = t.Top(nullptr); rc == 0 && !t.IsEof(); rc = t.Skip(nullptr, 1), ++lIndex) {
        const Entry& entry = entries.at(lIndex);
        SCOPED_TRACE(entry.m_lId);
        EXPECT_EQ(Number(t, "ID"), entry.m_lId);
        EXPECT_EQ(Number(t, "PARENTID"), entry.m_lParent);
        EXPECT_EQ(Number(t, "CHILDNUM"), entry.m_lChildNum);
        EXPECT_EQ(Number(t, "NUMCHILD"), entry.m_lNumChild);
        EXPECT_EQ(Number(t, "BOOKID"), entry.m_lBook);
        char cType = 0;
        ASSERT_EQ(0, t.GetChar("DOTYPE", cType));
        EXPECT_EQ(static_cast<std::uint8_t>(cType), entry.m_Type);
        EXPECT_EQ(Text(t, "NAME"), entry.m_Name);
        EXPECT_EQ(Text(t, "DESCRIPT"), entry.m_Description);
        EXPECT_EQ(Text(t, "URL"), entry.m_Url);
        // The sort key is computed anew from the name.
        wstring sort;
        ASSERT_EQ(0, t.GetString("NAMESORT", sort));
        // NAMESORT is 80 characters wide, so a longer key is stored cut off.
        EXPECT_EQ(sort, MakeCompareKey(WidenText(entry.m_Name)).substr(0, 80));
    }
    // Guards against a walk that ends early, which would leave entries unchecked.
    EXPECT_EQ(lIndex, 5u);
}

// Only version 1 can be copied; any other answers false with the new table left empty, so
// that the caller keeps the old briefcase instead of putting an empty one in its place.
TEST_F(BriefCaseTableTest, CopyFromOldTableRefusesAnotherVersion) {
    {
        KrdBriefCaseTable old;
        Create(old, "old", false);
        for (const Entry& entry : OldEntries()) {
            Append(*old.GetTable(), entry);
        }
    }
    // The values on either side of the copyable version 1, and the largest 16-bit one. The old
    // table exists and opens, so the refusal comes from the version check.
    for (std::uint16_t wVersion : {0, 2, 0xFFFF}) {
        SCOPED_TRACE(wVersion);
        KrdBriefCaseTable table;
        Create(table, "new", false);
        EXPECT_FALSE(table.CopyFromOldTable(Base("old"), wVersion));
        EXPECT_EQ(table.GetTable()->GetRecordCount(), 0);
    }
}

TEST_F(BriefCaseTableTest, CopyFromMissingOldTableThrowsCodeNine) {
    KrdBriefCaseTable table;
    Create(table, "new", false);
    try {
        table.CopyFromOldTable(Base("nothing"), 1);
        FAIL() << "no exception";
    } catch (const KruException& error) {
        EXPECT_EQ(error.GetCode(), KruExceptionCode::kTableOpenFailed);
    }
    // A table type key the factory does not know makes no table object at all.
    KrdBriefCaseTable unknown;
    // The files at this path exist, so the false answer is due to the type key and not to a
    // missing table; the copy returns before it tries to open anything.
    unknown.Attach(Base("new"), 7, nullptr);
    EXPECT_FALSE(unknown.CopyFromOldTable(Base("new"), 1));
}

// The root record's BOOKID and MOID are left blank by its append, and blanks read as the
// number 0x20202020.
TEST_F(BriefCaseTableTest, DumpLeavesOutDescriptionAndSortKey) {
    KrdBriefCaseTable table;
    Create(table, "briefcase", true);
    // BOOKID has the largest 32-bit value, which fills all ten digits. "secret" and "a page" are
    // the description and sort key that must not appear in the dump.
    Append(*table.GetTable(), {2, 1, 1, 0, 9, 4294967295u, 12, "A Page", "secret", "http://x/"},
           u"a page");
    const fs::path path = TempPath("briefcase.txt");
    ASSERT_TRUE(table.ExportText(WindowsForm(path), false));
    // The rows are written with a bare line feed, but the file has carriage return and line feed.
    // 538976288 is 0x20202020 in decimal.
    EXPECT_EQ(ReadFileBytes(path),
              "ID       \tParentID \tChildNum \tNumOfChil\tDO\tBookID   \tMOID     \tURL\tName\r\n"
              "0000000001\t0000000000\t0000000001\t0000000000\t02\t0538976288\t0538976288\t\t"
              "\r\n"
              "0000000002\t0000000001\t0000000001\t0000000000\t09\t4294967295\t0000000012\t"
              "http://x/\tA Page\r\n");
}

}  // namespace
