/*
 * Builds tree tables on disk in the test's folder and checks what they hold through the table's
 * own reads, seeks and text dump. Create attaches a table, collects its messages and creates its
 * files; Append then writes records field by field, so a test can store values that no data object
 * would give. Tags, FieldNames and Dump turn the structure and contents into text that is compared
 * whole. The order of the steps counts: attach, set the mode, create, append, and only then seek,
 * walk or dump.
 */
#include "storage/tables/KrdTreeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/TableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;

// A data object that is no node of a tree.
class FlatDO : public KrdDO {
public:
    std::unique_ptr<KrdDO> Clone() const override { return std::make_unique<FlatDO>(*this); }
};

// One item of a tree table.
struct TreeRow {
    // The tests fill this struct by position, so a field added or moved here shifts the values in
    // their braces. For example {2, 1, 1, 0, 2, 6, 1, 1, 7, 0, u"Eagle"} is ID 2 under parent 1 as
    // child 1 with no children, placement 2, category 6, language 1, version 1, media DB ID 7,
    // duplicate byte 0.
    std::uint32_t m_lId = 0;
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChildNum = 0;
    std::uint32_t m_lNumChild = 0;
    std::uint8_t m_Placement = 0;
    std::uint8_t m_Category = 0;
    std::uint8_t m_Language = 0;
    std::uint16_t m_wVersion = 0;
    std::uint32_t m_lMediaDBId = 0;
    // Stored as a raw byte. The tag filters compare it with the character '0' (byte 48), so the
    // number 0 does not pass them.
    std::uint8_t m_Duplicate = 0;
    wstring m_Name;
    // This and the action below come after the name, so a row that leaves them out keeps 0 for
    // both; they are written only to a table that has the update fields.
    std::uint32_t m_lUpdateSeq = 0;
    std::uint8_t m_UpdateAction = 0;
};

// A message received by the table's callback.
struct Message {
    std::int32_t m_lNumber;
    // Empty both when the message came without a text 1 and when that text was empty.
    wstring m_Text1;
    KrdMessageKind m_Kind;
};

class TreeTableTest : public TableTest {
protected:
    // A tree table at "book\tree" of the test's folder, created in the mode asked, with the
    // messages it announces collected.
    void Create(KrdTreeTable& io_Table, bool in_bUpdate = false) {
        fs::create_directories(TempPath("book"));
        io_Table.Attach(WindowsForm(TempPath("book")) + u"\\tree", 1, nullptr);
        // Set before the table is created, since the creation itself sends messages that the tests
        // check. The callback stores into the fixture, which outlives the tables that are local to
        // a test body.
        io_Table.SetMessageCallback(
            7, [this](std::uint32_t, std::int32_t in_lNumber, const wstring* in_pText1,
                      const wstring*, const wstring*, KrdMessageKind in_Kind) {
                m_Messages.push_back({in_lNumber, in_pText1 ? *in_pText1 : wstring(), in_Kind});
                return 0;
            });
        // The mode decides which fields and tags the create makes, so it has to be set before
        // CreateTable.
        io_Table.SetUpdateFlag(in_bUpdate);
        ASSERT_TRUE(io_Table.CreateTable());
    }

    // Starts the append, blanks the record, assigns the fields and then appends it. Fields not
    // named here, such as USERNOTE and REFLIST, stay as Blank leaves them. The ASSERT macros
    // return from the function they stand in, so this helper has to return void.
    static void Append(KrdTable& io_Table, const TreeRow& in_Row) {
        ASSERT_EQ(0, io_Table.AppendStart());
        ASSERT_EQ(0, io_Table.Blank());
        ASSERT_EQ(0, io_Table.AssignUInt32("ID", in_Row.m_lId));
        ASSERT_EQ(0, io_Table.AssignUInt32("PARENTID", in_Row.m_lParent));
        ASSERT_EQ(0, io_Table.AssignUInt32("CHILDNUM", in_Row.m_lChildNum));
        ASSERT_EQ(0, io_Table.AssignUInt32("NUMCHILD", in_Row.m_lNumChild));
        ASSERT_EQ(0, io_Table.AssignByte("MOTYPE", in_Row.m_Placement));
        ASSERT_EQ(0, io_Table.AssignByte("MEDIATYP", KrdKindByte::Copied(in_Row.m_Category)));
        ASSERT_EQ(0, io_Table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)));
        ASSERT_EQ(0, io_Table.AssignByte("LANG", in_Row.m_Language));
        // The cast keeps the two bytes and changes only how they are read: 65535 goes in as -1,
        // and the dump still shows 65535.
        ASSERT_EQ(0, io_Table.AssignInt16("VERSION", static_cast<std::int16_t>(in_Row.m_wVersion)));
        ASSERT_EQ(0, io_Table.AssignUInt32("MEDIADBID", in_Row.m_lMediaDBId));
        ASSERT_EQ(0, io_Table.AssignByte("DUPLICAT", in_Row.m_Duplicate));
        ASSERT_EQ(0, io_Table.AssignString("NAME", in_Row.m_Name));
        // The NAME and MEDIA tags are built on NAMESORT and not on the memo NAME, so a record
        // needs this lower-case copy to be sorted by its name.
        ASSERT_EQ(0, io_Table.AssignString("NAMESORT", ToLowerText(in_Row.m_Name)));
        if (io_Table.HasField("UPDTSEQ")) {
            ASSERT_EQ(0, io_Table.AssignUInt32("UPDTSEQ", in_Row.m_lUpdateSeq));
            ASSERT_EQ(0, io_Table.AssignByte("UPDTACTION", in_Row.m_UpdateAction));
        }
        ASSERT_EQ(0, io_Table.Append());
    }

    // Gives each tag as "name expression unique filter", with "-" for a tag without a filter, in
    // the order the table hands them out. The ID tag becomes "ID ID 25 .NOT. DELETED()".
    static std::vector<std::string> Tags(KrdTable& io_Table) {
        std::vector<std::string> tags;
        for (auto pTag = io_Table.FirstTag(); pTag; pTag = io_Table.NextTag()) {
            tags.push_back(pTag->m_Name + " " + pTag->m_Expression + " " +
                           std::to_string(pTag->m_sUnique) + " " + pTag->m_Filter.value_or("-"));
        }
        return tags;
    }

    // Gives each field as its name, type letter and length, as in "NAMESORT C80". The walk must
    // begin with GetFieldInfo, because GetNextFieldInfo goes on from where the last call stopped.
    static std::vector<std::string> FieldNames(KrdTable& io_Table) {
        std::vector<std::string> names;
        for (auto pField = io_Table.GetFieldInfo(); pField; pField = io_Table.GetNextFieldInfo()) {
            names.push_back(pField->m_Name + " " + pField->m_cType +
                            std::to_string(pField->m_wLength));
        }
        return names;
    }

    // Reads from the current record, so the caller seeks or moves first. A failed read marks the
    // test as failed but still returns 0 and lets it go on.
    static std::uint32_t Number(KrdTable& io_Table, const char* in_pField) {
        std::uint32_t lValue = 0;
        EXPECT_EQ(0, io_Table.GetUInt32(in_pField, lValue));
        return lValue;
    }

    // Exports to a file and returns its raw bytes, so that line ends and the one-byte form of
    // accented letters are compared too.
    std::string Dump(KrdTreeTable& io_Table) {
        const fs::path path = TempPath("tree.txt");
        EXPECT_TRUE(io_Table.ExportText(WindowsForm(path), false));
        return ReadFileBytes(path);
    }

    std::vector<Message> m_Messages;
};

// The lists are compared element by element, so the order of the fields is checked as well as
// their names, types and lengths.
const std::vector<std::string> kPlainFields = {
    "ID C4",     "NAMESORT C80", "NAME M10",      "PARENTID C4",  "CHILDNUM C4",   "NUMCHILD C4",
    "MOTYPE C1", "MEDIATYP C1",  "DOTYPE C1",     "USERNOTE M10", "PARAGRPHNO C1", "HTMLLEVEL C1",
    "LANG C1",   "VERSION C2",   "EMBEDLIST M10", "REFLIST M10",  "MEDIADBID C4",  "DUPLICAT C1"};

// TREE joins two four-byte numbers into one key of eight bytes, parent first, so the children of a
// parent lie together and are sorted by child number. UMDBID and MEDIA leave out records whose
// DUPLICAT is not the character '0'.
const std::vector<std::string> kCreatedTags = {
    "ID ID 25 .NOT. DELETED()", "TREE PARENTID + CHILDNUM 0 .NOT. DELETED()",
    "NAME UPPER(NAMESORT) 0 -", "UMDBID MEDIADBID 0 DUPLICAT = '0'",
    "MEDIA MEDIATYP + NAMESORT 0 DUPLICAT = '0'"};

TEST_F(TreeTableTest, CreateMakesTheFieldsAndAllTagsButMediaDBID) {
    KrdTreeTable table;
    Create(table);
    KrdTable& t = *table.GetTable();
    EXPECT_TRUE(t.IsOpen());
    EXPECT_EQ(FieldNames(t), kPlainFields);
    EXPECT_EQ(Tags(t), kCreatedTags);
    // Message 14 announces the creation, 21 the path, both only to inform.
    ASSERT_EQ(m_Messages.size(), 2u);
    EXPECT_EQ(m_Messages[0].m_lNumber, 14);
    EXPECT_EQ(m_Messages[0].m_Kind, KrdMessageKind::kNotify);
    EXPECT_EQ(m_Messages[1].m_lNumber, 21);
    EXPECT_EQ(m_Messages[1].m_Text1, table.GetBasePath());
    EXPECT_EQ(m_Messages[1].m_Kind, KrdMessageKind::kNotify);

    // The first re-index adds "MEDIADBID" after "NAME".
    ASSERT_TRUE(table.Reindex(false));
    std::vector<std::string> reindexed = kCreatedTags;
    // Position 3 is just behind ID, TREE and NAME.
    reindexed.insert(reindexed.begin() + 3, "MEDIADBID MEDIADBID 0 -");
    // The table is opened again from its path, so the tags compared are those that the re-index
    // left in the files.
    ASSERT_EQ(0, table.GetTable()->Open(table.GetBasePath(), 0, 0, 0, 1));
    EXPECT_EQ(Tags(*table.GetTable()), reindexed);
}

TEST_F(TreeTableTest, UpdateModeAddsItsFieldsAndTag) {
    KrdTreeTable table;
    Create(table, true);
    KrdTable& t = *table.GetTable();
    std::vector<std::string> fields = kPlainFields;
    // The update fields follow all the plain ones, so the positions of the plain fields are the
    // same in both modes.
    fields.push_back("UPDTSEQ C4");
    fields.push_back("UPDTACTION C1");
    EXPECT_EQ(FieldNames(t), fields);
    std::vector<std::string> tags = kCreatedTags;
    tags.push_back("UPDTSEQ UPDTSEQ 0 -");
    EXPECT_EQ(Tags(t), tags);
}

TEST_F(TreeTableTest, AMissingIndexIsRebuiltFromTheTags) {
    {
        // The first table is closed and destroyed at the end of this block, before its index file
        // is removed, so the second object can take nothing over from it.
        KrdTreeTable table;
        Create(table);
        Append(*table.GetTable(), {1, 0, 1, 1, 1, 9, 1, 1, 0, 1, u"Contents"});
        Append(*table.GetTable(), {2, 1, 1, 0, 2, 6, 1, 1, 7, 0, u"Eagle"});
        ASSERT_EQ(0, table.GetTable()->Close());
    }
    fs::remove(TempPath("book/tree.cdx"));
    // As the book adder does it: a new object, the tags, a re-index.
    KrdTreeTable table;
    table.Attach(WindowsForm(TempPath("book")) + u"\\tree", 1, nullptr);
    // The tags must be defined before the re-index, since the index file that could have named
    // them is gone.
    table.DefineTags();
    ASSERT_TRUE(table.Reindex(false));
    ASSERT_TRUE(fs::exists(TempPath("book/tree.cdx")));
    KrdTable& t = *table.GetTable();
    ASSERT_EQ(0, t.Open(table.GetBasePath(), 0, 0, 0, 1));
    // The five tags of a fresh table and MEDIADBID.
    EXPECT_EQ(Tags(t).size(), 6u);
    ASSERT_EQ(0, t.SeekUInt32(2, "ID", true));
    EXPECT_EQ(Number(t, "PARENTID"), 1u);
    // MEDIADBID has no filter, so it finds item 2 by its media DB ID 7 although the item's
    // DUPLICAT is the byte 0.
    EXPECT_EQ(0, t.SeekUInt32(7, "MEDIADBID", true));
    // Only the record whose DUPLICAT is the character "0" is in the filtered tags.
    EXPECT_EQ(-1, t.SeekUInt32(7, "UMDBID", true));
    // An empty tag has no first record: the move fails and leaves the table at its end.
    EXPECT_EQ(-1, t.Top("MEDIA"));
    EXPECT_TRUE(t.IsEof());
}

TEST_F(TreeTableTest, TheFilteredTagsHoldTheFirstCopiesOnly) {
    KrdTreeTable table;
    Create(table);
    KrdTable& t = *table.GetTable();
    // Both records have media DB ID 5, but only this one has the character '0' as DUPLICAT; the
    // byte 1 keeps the next one out of UMDBID and MEDIA.
    Append(t, {1, 0, 1, 2, 1, 9, 1, 1, 5, '0', u"Kept"});
    Append(t, {2, 1, 1, 0, 1, 9, 1, 1, 5, 1, u"Copy"});
    ASSERT_EQ(0, t.SeekUInt32(5, "UMDBID", true));
    EXPECT_EQ(Number(t, "ID"), 1u);
    // Were the copy in the tag, key 5 would have a second entry to find here.
    EXPECT_EQ(-1, t.SeekUInt32(5, "UMDBID", false));
    std::vector<std::uint32_t> ids;
    // Either sign ends the walk: a status other than 0 or the end of the table.
    for (std::int16_t s = t.Top("MEDIA"); s == 0 && !t.IsEof(); s = t.Skip("MEDIA", 1)) {
        ids.push_back(Number(t, "ID"));
    }
    EXPECT_EQ(ids, std::vector<std::uint32_t>{1});
}

TEST_F(TreeTableTest, TheTreeTagGivesAParentsChildrenInOrder) {
    KrdTreeTable table;
    Create(table);
    KrdTable& t = *table.GetTable();
    // Children of 5 appended out of order, with children of other parents around them; child
    // numbers above 255 check that the big-endian keys order numerically.
    Append(t, {10, 5, 300, 0, 1, 9, 1, 1, 0, 1, u"c300"});
    Append(t, {11, 6, 1, 0, 1, 9, 1, 1, 0, 1, u"other"});
    Append(t, {12, 5, 2, 0, 1, 9, 1, 1, 0, 1, u"c2"});
    Append(t, {13, 4, 9, 0, 1, 9, 1, 1, 0, 1, u"other"});
    Append(t, {14, 5, 1, 0, 1, 9, 1, 1, 0, 1, u"c1"});
    // Only the parent's four bytes are sought, the first half of the eight-byte key. The seek
    // stops at the first key that begins with them, which is the child with the lowest number, ID
    // 14.
    ASSERT_EQ(0, t.SeekUInt32(5, "TREE", true));
    std::vector<std::uint32_t> children;
    // The tag runs on into the next parent, so the loop must check PARENTID itself. After child
    // 300 comes the record of parent 6, which ends it.
    for (std::int16_t s = 0; s == 0 && !t.IsEof() && Number(t, "PARENTID") == 5;
         s = t.Skip("TREE", 1)) {
        children.push_back(Number(t, "CHILDNUM"));
    }
    EXPECT_EQ(children, (std::vector<std::uint32_t>{1, 2, 300}));
}

TEST_F(TreeTableTest, SetNumberOfChildrenChangesTheRecordOfTheId) {
    KrdTreeTable table;
    Create(table);
    KrdTable& t = *table.GetTable();
    Append(t, {1, 0, 1, 0, 1, 9, 1, 1, 0, 1, u"Root"});
    Append(t, {2, 1, 1, 0, 1, 9, 1, 1, 0, 1, u"Child"});
    EXPECT_TRUE(table.SetNumberOfChildren(1, "NUMCHILD", 1));
    // An ID that no record has still gives true. The counts below show that 42 was written
    // nowhere.
    EXPECT_TRUE(table.SetNumberOfChildren(99, "NUMCHILD", 42));
    // The count may still wait in the changed record, so it is written before the table is walked.
    ASSERT_EQ(0, t.Flush());
    std::vector<std::uint32_t> counts;
    // Without a tag the records come in the order they were appended, so the counts belong to IDs
    // 1 and 2.
    for (std::int16_t s = t.Top(nullptr); s == 0 && !t.IsEof(); s = t.Skip(nullptr, 1)) {
        counts.push_back(Number(t, "NUMCHILD"));
    }
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{1, 0}));
}

TEST_F(TreeTableTest, DumpOfAPlainTable) {
    KrdTreeTable table;
    Create(table);
    KrdTable& t = *table.GetTable();
    Append(t, {1, 0, 1, 2, 1, 9, 1, 1, 0, 1, u"Contents"});
    Append(t, {2, 1, 1, 0, 4, 6, 0, 300, 7, 0, u"Eagle \u00e9t\u00e9"});
    // Values at the edges: numbers outside the tree show as 4294967295, bytes without a code word
    // as COR or CORUP, DUPLICAT 255 as the hex digits ff, and an empty name leaves the row ending
    // in a tab.
    Append(t, {3, KrdTreeTable::kOutsideTree, KrdTreeTable::kOutsideTree,
               KrdTreeTable::kOutsideTree, 7, 200, 2, 65535, 0, 255, u""});
    EXPECT_EQ(Dump(table),
              "ID       \tParent   \tChildNum \tNum Child\tMO\tMedia\tMediaDBID\tDU\tLan\tVrsn\t"
              "Name\r\n"
              "0000000001\t0000000000\t0000000001\t0000000002\tMC \tTEXT \t0000000000\t01\tENG\t"
              "00001\tContents\r\n"
              "0000000002\t0000000001\t0000000001\t0000000000\tEMB\tPHOTO\t0000000007\t00\tUND\t"
              "00300\tEagle \xe9t\xe9\r\n"
              "0000000003\t4294967295\t4294967295\t4294967295\tCOR\tCORUP\t0000000000\tff\tCOR\t"
              "65535\t\r\n");
}

// The update columns come after "ChildNum ": thirteen columns against the eleven of a plain
// table.
TEST_F(TreeTableTest, DumpOfAnUpdateTableHasTheUpdateColumns) {
    KrdTreeTable table;
    Create(table, true);
    TreeRow row{4, 1, 2, 0, 5, 4, 1, 2, 0, 1, u"Song"};
    // Set by name, since the braces above stop at the name.
    row.m_lUpdateSeq = 12;
    row.m_UpdateAction = 3;
    Append(*table.GetTable(), row);
    const std::string text = Dump(table);
    EXPECT_EQ(text,
              "ID       \tParent   \tChildNum \tUpdateSeq\tUpdateAct\tNum Child\tMO\tMedia\t"
              "MediaDBID\tDU\tLan\tVrsn\tName\r\n"
              "0000000004\t0000000001\t0000000002\t0000000012\t03\t0000000000\tMB \tSOUND\t"
              "0000000000\t01\tENG\t00002\tSong\r\n");
    // Skips the header and its two-character line end. The remaining row is counted by tabs:
    // thirteen columns have twelve between them.
    const std::string firstRow = text.substr(text.find("\r\n") + 2);
    EXPECT_EQ(std::count(firstRow.begin(), firstRow.end(), '\t'), 12);
}

TEST_F(TreeTableTest, AppendFromDataObject) {
    KrdTreeTable table;
    Create(table);
    KrdTable& t = *table.GetTable();

    KrdQLMediaDO article;
    article.SetID(KrdLocalMOID(20));
    article.SetParentID(KrdLocalMOID(3));
    article.SetName(u"Hawks");
    ASSERT_TRUE(table.AppendFromDataObject(&article, 4));

    KrdQLMediaDO embedded;
    embedded.SetID(KrdLocalMOID(21));
    embedded.SetParentID(KrdLocalMOID(20));
    // The placement alone takes the item out of the tree: parent 20 and child number 1 are given,
    // yet PARENTID, CHILDNUM and NUMCHILD are all stored as kOutsideTree.
    embedded.SetPlacement(kMediaPlacementEmbedded);
    embedded.SetName(u"Hawk call");
    ASSERT_TRUE(table.AppendFromDataObject(&embedded, 1));

    ASSERT_EQ(0, t.SeekUInt32(20, "ID", true));
    EXPECT_EQ(Number(t, "PARENTID"), 3u);
    EXPECT_EQ(Number(t, "CHILDNUM"), 4u);
    EXPECT_EQ(Number(t, "NUMCHILD"), 0u);
    wstring name;
    ASSERT_EQ(0, t.GetString("NAME", name));
    EXPECT_EQ(name, u"Hawks");
    char cType = 0;
    ASSERT_EQ(0, t.GetChar("DOTYPE", cType));
    // The type is stored as the byte 4, not as the digit '4'.
    EXPECT_EQ(cType, 4);
    ASSERT_EQ(0, t.SeekUInt32(21, "ID", true));
    for (const char* pField : {"PARENTID", "CHILDNUM", "NUMCHILD"}) {
        EXPECT_EQ(Number(t, pField), KrdTreeTable::kOutsideTree) << pField;
    }
    // The record reads back into a media object with its placement.
    KrdQLMediaDO readBack;
    // Reads the current record, which is still the one found by the seek for ID 21.
    ASSERT_TRUE(readBack.ReadRecord(t));
    EXPECT_EQ(readBack.GetPlacement(), kMediaPlacementEmbedded);
    EXPECT_EQ(readBack.GetName(), u"Hawk call");

    // Refused: no object, not hierarchical, no ID, no parent ID; nothing is appended.
    KrdQLMediaDO noParent;
    noParent.SetID(KrdLocalMOID(22));
    KrdQLMediaDO noId;
    noId.SetParentID(KrdLocalMOID(1));
    FlatDO flat;
    EXPECT_FALSE(table.AppendFromDataObject(nullptr, 1));
    EXPECT_FALSE(table.AppendFromDataObject(&noParent, 1));
    EXPECT_FALSE(table.AppendFromDataObject(&noId, 1));
    EXPECT_FALSE(table.AppendFromDataObject(&flat, 1));
    // The two records appended above; the four refused calls added none.
    EXPECT_EQ(t.GetRecordCount(), 2);

    // This table was never attached. The article was accepted by the other table, so the refusal
    // is due to the table and not to the object.
    KrdTreeTable detached;
    EXPECT_FALSE(detached.AppendFromDataObject(&article, 1));
}

}  // namespace
