/*
 * Checks the library, library-entry and book-size tables against real table files in a test
 * folder. The fixture attaches and creates a table, exports it to a text file and reads the bytes
 * back, and can also build files with fewer fields than the classes define today. The tests cover
 * layout, replaced and failed creates, tag lookups, dumps and the import from a metadata source.
 * Expected dumps are compared byte for byte, so they pin line ends and character encoding as well
 * as the values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "storage/KrdDOType.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "storage/tables/KrdLibraryTable.h"
#include "storage/tables/KrdQxbSizesTable.h"
#include "storage/tables/MetaDataTestSupport.h"
#include "storage/tables/TablesTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::FieldNames;
using krd::testing::TableTest;
using krd::testing::TagNames;
using krd::testing::TestMetaData;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;

// One book of the library table.
struct LibraryRow {
    // Stored as four raw bytes and dumped as ten digits, which is what the largest 32-bit value
    // needs.
    std::uint32_t m_lId;
    wstring m_Name;
    std::uint8_t m_BookStat;
    std::uint8_t m_NewStat;
    wstring m_Path;
    std::uint8_t m_BookType;
    std::uint8_t m_BookChange;
    // Kept as a plain byte here; AppendBook wraps it in KrdKindByte when it stores it.
    std::uint8_t m_DOType;
    wstring m_Template;
    std::uint8_t m_TableType;
    wstring m_ISBN;
};

// The third book repeats the first one's ISBN.
std::vector<LibraryRow> SampleBooks() {
    // The second book holds the edge values: the largest 32-bit ID, a byte of 255, letters outside
    // ASCII and an empty template name. Tests rely on this order, since the first record of a
    // repeated ISBN is the one its tag keeps.
    return {
        {7, u"Atlas of Birds", 10, 0, u"ATLAS", 1, 0, 2, u"Nature", 1, u"0-12-345678-9"},
        {4294967295u, u"Zoology \u00C9t\u00E9", 255, 1, u"ZOO", 2, 1, 2, u"", 0, u"0-99-000000-1"},
        {12, u"Atlas (again)", 0, 0, u"ATLAS2", 1, 0, 2, u"Nature", 1, u"0-12-345678-9"},
    };
}

// A failed ASSERT leaves this helper but not the test that called it, so the test runs on with the
// record not appended.
void AppendBook(KrdTable& io_Table, const LibraryRow& in_Row) {
    ASSERT_EQ(0, io_Table.AppendStart());
    // Clears the record first, so that no field carries over a value from an earlier one.
    ASSERT_EQ(0, io_Table.Blank());
    ASSERT_EQ(0, io_Table.AssignUInt32("ID", in_Row.m_lId));
    ASSERT_EQ(0, io_Table.AssignString("NAME", in_Row.m_Name));
    ASSERT_EQ(0, io_Table.AssignByte("BOOKSTAT", in_Row.m_BookStat));
    ASSERT_EQ(0, io_Table.AssignByte("NEWSTAT", in_Row.m_NewStat));
    ASSERT_EQ(0, io_Table.AssignString("BOOKPATH", in_Row.m_Path));
    ASSERT_EQ(0, io_Table.AssignByte("BOOKTYPE", in_Row.m_BookType));
    ASSERT_EQ(0, io_Table.AssignByte("BOOKCHANGE", in_Row.m_BookChange));
    ASSERT_EQ(0, io_Table.AssignByte("DOTYPE", KrdKindByte::Copied(in_Row.m_DOType)));
    ASSERT_EQ(0, io_Table.AssignString("TEMPNAME", in_Row.m_Template));
    ASSERT_EQ(0, io_Table.AssignByte("TBLTYPE", in_Row.m_TableType));
    ASSERT_EQ(0, io_Table.AssignString("ISBN", in_Row.m_ISBN));
    ASSERT_EQ(0, io_Table.Append());
}

// Takes the name as given, without changing its case, so tests can store names that differ in case
// alone.
void AppendSize(KrdTable& io_Table, const wstring& in_Name, std::uint32_t in_lSize,
                std::uint32_t in_lRights) {
    ASSERT_EQ(0, io_Table.AppendStart());
    ASSERT_EQ(0, io_Table.Blank());
    ASSERT_EQ(0, io_Table.AssignString("NAME", in_Name));
    ASSERT_EQ(0, io_Table.AssignUInt32("SIZEVAL", in_lSize));
    ASSERT_EQ(0, io_Table.AssignUInt32("RIGHTSID", in_lRights));
    ASSERT_EQ(0, io_Table.Append());
}

// Supplies the create, dump and older-file helpers that the tests below share.
class LibraryTablesTest : public TableTest {
protected:
    // Attaches the table object at the base name in the test's folder and creates it.
    void Create(KrdQLTable& io_Table, const std::string& in_Name) {
        // Attach has to come first: CreateTable works on the attached table and its base path, and
        // returns false without one.
        io_Table.Attach(Base(in_Name), 1, nullptr);
        ASSERT_TRUE(io_Table.CreateTable());
        ASSERT_TRUE(io_Table.GetTable()->IsOpen());
    }

    std::string Dump(KrdQLTable& io_Table) {
        const fs::path path = TempPath("dump.txt");
        // EXPECT is used because ASSERT needs a function that returns void. The writers put out
        // "\n", while the bytes read back have CR LF, so the export converts line ends on the way
        // to the file.
        EXPECT_TRUE(io_Table.ExportText(WindowsForm(path), false));
        return ReadFileBytes(path);
    }

    // A table at the base name holding the fields given, made without the table class: the
    // files an older program left.
    void CreateOlder(const std::string& in_Name,
                     const std::vector<std::pair<const char*, int>>& in_Fields) {
        // Uses the table layer directly, because a table class would create its full present field
        // list.
        KrdTableCodebase table;
        // A width of 0 in the list stands for a memo field, which is added as type 'M' with width
        // 10; other widths give character fields.
        for (const auto& [pName, lWidth] : in_Fields) {
            EXPECT_EQ(0,
                      table.AddField(pName, lWidth == 0 ? 'M' : 'C', lWidth == 0 ? 10 : lWidth, 0));
        }
        ASSERT_EQ(0, table.Open(Base(in_Name), 1, 0, 0, 0));
        ASSERT_EQ(0, table.AppendStart());
        ASSERT_EQ(0, table.Blank());
        for (const auto& [pName, lWidth] : in_Fields) {
            // Each field gets a value that is easy to spot in a dump: ID becomes 5, one-byte
            // fields become 3, and the others hold their own name, so BOOKPATH contains
            // "BOOKPATH".
            if (std::string(pName) == "ID") {
                ASSERT_EQ(0, table.AssignUInt32("ID", 5));
            } else if (lWidth == 1) {
                // The field name comes from the loop and not from a literal, hence the Computed
                // wrapper.
                ASSERT_EQ(0, table.AssignByte(KrdByteField::Computed(pName), 3));
            } else {
                ASSERT_EQ(0, table.AssignString(pName, WidenText(pName)));
            }
        }
        ASSERT_EQ(0, table.Append());
        // Closed so that the test can then open the files through a table class.
        ASSERT_EQ(0, table.Close());
    }
};

TEST_F(LibraryTablesTest, EachTableHasItsFieldsAndTags) {
    // The expected fields are written as name, type letter and width, so "BOOKPATH C30" is a
    // character field 30 wide.
    struct Case {
        const char* m_pName;
        std::unique_ptr<KrdQLTable> m_pTable;
        std::vector<std::string> m_Fields;
        std::vector<std::string> m_Tags;
    };
    // A plain array, because the unique_ptr makes Case move-only and a vector cannot copy such
    // elements out of a braced list.
    Case cases[] = {
        {"library",
         std::make_unique<KrdLibraryTable>(),
         {"ID C4", "NAME C200", "BOOKSTAT C1", "NEWSTAT C1", "BOOKPATH C30", "BOOKTYPE C1",
          "BOOKCHANGE C1", "DOTYPE C1", "TEMPNAME C20", "TBLTYPE C1", "ISBN C30"},
         {"ID ID 25", "ISBN ISBN 25", "NAME UPPER(NAME) 25"}},
        {"libentry",
         std::make_unique<KrdLibEntryTable>(),
         {"NAME M10", "TEMPNAME C20", "ISBN C30", "BOOKTYPE C1", "BOOKCHANGE C1"},
         {}},
        {"QXBsizes",
         std::make_unique<KrdQxbSizesTable>(),
         {"NAME C40", "SIZEVAL C4", "RIGHTSID C4"},
         {"NAME UPPER(NAME) 0", "ID RIGHTSID 25"}},
    };
    for (Case& c : cases) {
        // Names the table in a failure message, since the cases share the same checks.
        SCOPED_TRACE(c.m_pName);
        Create(*c.m_pTable, c.m_pName);
        KrdTable& table = *c.m_pTable->GetTable();
        // Vectors compare element by element, so the order of fields and tags is checked along
        // with their content.
        EXPECT_EQ(FieldNames(table), c.m_Fields);
        EXPECT_EQ(TagNames(table), c.m_Tags);
        EXPECT_EQ(table.GetRecordCount(), 0);
    }
}

TEST_F(LibraryTablesTest, CreateReplacesOldFilesAndFailsWhereNoTableCanBe) {
    KrdLibraryTable first;
    Create(first, "library");
    for (const LibraryRow& row : SampleBooks()) {
        AppendBook(*first.GetTable(), row);
    }
    // The first object lets go of the files before the second one creates its table over them.
    ASSERT_EQ(0, first.GetTable()->Close());
    KrdLibraryTable second;
    Create(second, "library");
    // No records and no key for book 7 show that both the data and the index were replaced.
    EXPECT_EQ(second.GetTable()->GetRecordCount(), 0);
    EXPECT_EQ(-1, second.GetTable()->SeekUInt32(7, "ID", true));

    // Every class answers a failed create with false, the book-size table included.
    KrdLibraryTable library;
    KrdLibEntryTable entry;
    KrdQxbSizesTable sizes;
    for (KrdQLTable* pTable : std::vector<KrdQLTable*>{&library, &entry, &sizes}) {
        // The folder "missing" was never made, so no file can be created at this path.
        pTable->Attach(WindowsForm(TempPath("missing")) + u"\\sub\\table", 1, nullptr);
        EXPECT_FALSE(pTable->CreateTable());
        // The table object stays attached after the failed create, but it is not open.
        EXPECT_FALSE(pTable->GetTable()->IsOpen());
    }
    // Never attached, so this is the case of no table at all, as opposed to a create that fails.
    KrdQxbSizesTable detached;
    EXPECT_FALSE(detached.CreateTable());
}

TEST_F(LibraryTablesTest, LibraryTagsAreUniqueAndNamesCompareAsBytes) {
    KrdLibraryTable library;
    Create(library, "library");
    KrdTable& table = *library.GetTable();
    for (const LibraryRow& row : SampleBooks()) {
        AppendBook(table, row);
    }
    // Both records of one ISBN are stored; the tag holds the first one only.
    EXPECT_EQ(table.GetRecordCount(), 3);
    // With true the seek finds the first record of the key, which is book 7 and not the later book
    // 12.
    ASSERT_EQ(0, table.SeekString(u"0-12-345678-9", "ISBN", true));
    std::uint32_t lId = 0;
    ASSERT_EQ(0, table.GetUInt32("ID", lId));
    EXPECT_EQ(lId, 7u);
    // With false the seek looks for a further record of the same key; -1 shows the tag holds no
    // second one.
    EXPECT_EQ(-1, table.SeekString(u"0-12-345678-9", "ISBN", false));
    int lInTag = 0;
    // Walks the tag from its first key to the end. Of the three books, 12 is left out because its
    // ISBN repeats that of book 7, so the count is 2.
    for (std::int16_t s = table.Top("ISBN"); s == 0 && !table.IsEof(); s = table.Skip("ISBN", 1)) {
        ++lInTag;
    }
    EXPECT_EQ(lInTag, 2);

    // Book 12 is missing from the ISBN tag but still reachable by ID, because each tag judges
    // uniqueness on its own key.
    ASSERT_EQ(0, table.SeekUInt32(12, "ID", true));
    wstring name;
    ASSERT_EQ(0, table.GetString("NAME", name));
    EXPECT_EQ(name, u"Atlas (again)");
    // Keys compare as bytes: the name tag is found in upper case only.
    EXPECT_EQ(0, table.SeekString(u"ATLAS OF BIRDS", "NAME", true));
    // The seek does not change the case of its key, so code that looks up a title here must
    // convert it to upper case first.
    EXPECT_EQ(-1, table.SeekString(u"Atlas of Birds", "NAME", true));
    EXPECT_EQ(-1, table.SeekString(u"atlas of birds", "NAME", true));
}

TEST_F(LibraryTablesTest, LibraryDump) {
    KrdLibraryTable library;
    Create(library, "library");
    for (const LibraryRow& row : SampleBooks()) {
        AppendBook(*library.GetTable(), row);
    }
    // Rows come in the order of appending. Byte 10 prints as 0a and 255 as ff, the empty template
    // leaves two tabs side by side, and the accented letters come out as the single bytes C9 and
    // E9.
    EXPECT_EQ(Dump(library),
              "ID      \tBS\tNS\tBType\tBChange\tDO\tTB\tPATH    \tTEMPLATE\tISBN\tNAME\t\r\n"
              "\r\n"
              "0000000007\t0a\t00\t01\t00\t02\t01\tATLAS\tNature\t0-12-345678-9\tAtlas of Birds\r\n"
              "4294967295\tff\t01\t02\t01\t02\t00\tZOO\t\t0-99-000000-1\tZoology \xC9t\xE9\r\n"
              "0000000012\t00\t00\t01\t00\t02\t01\tATLAS2\tNature\t0-12-345678-9\tAtlas (again)"
              "\r\n");
}

TEST_F(LibraryTablesTest, OlderFilesWithoutTypeAndChangeBytesAreDumped) {
    // The list leaves out BOOKTYPE and BOOKCHANGE, the two fields the dump must do without.
    CreateOlder("library", {{"ID", 4},
                            {"NAME", 200},
                            {"BOOKSTAT", 1},
                            {"NEWSTAT", 1},
                            {"BOOKPATH", 30},
                            {"DOTYPE", 1},
                            {"TEMPNAME", 20},
                            {"TBLTYPE", 1},
                            {"ISBN", 30}});
    KrdLibraryTable library;
    // Attached but not created, as CreateTable would replace the older files with empty ones.
    library.Attach(Base("library"), 1, nullptr);
    EXPECT_EQ(Dump(library),
              "ID      \tBS\tNS\tBType\tBChange\tDO\tTB\tPATH    \tTEMPLATE\tISBN\tNAME\t\r\n\r\n"
              "0000000005\t03\t03\tabsent\tabsent\t03\t03\tBOOKPATH\tTEMPNAME\tISBN\tNAME\r\n");

    // NAME has width 0 and so becomes a memo, as in the present layout; both byte fields are
    // missing.
    CreateOlder("libentry", {{"NAME", 0}, {"TEMPNAME", 20}, {"ISBN", 30}});
    KrdLibEntryTable entry;
    entry.Attach(Base("libentry"), 1, nullptr);
    // Here a missing byte field prints as three blanks, where the library table prints "absent".
    EXPECT_EQ(Dump(entry),
              "QuilloraID\tBType\tBChange\tTEMPLATE\tNAME\t\r\n\r\n"
              "ISBN\t   \t   \tTEMPNAME\tNAME\r\n");
}

TEST_F(LibraryTablesTest, LibraryEntryIsFilledFromTheSource) {
    TestMetaData source;
    // The title has 13 + 300 = 313 characters, so it shows that the memo keeps long names whole.
    // Author is set although the table has no field for it.
    source.m_Values = {{"Title", wstring(u"A Book Named ") + wstring(300, u'x')},
                       {"TemplateName", u"Classic"},
                       {"Isbn", u"1-23-456789-0"},
                       {"Author", u"not used here"}};
    source.m_BookType = 0x2c;

    KrdLibEntryTable entry;
    // Without a table, or a closed one, or without a source: false, nothing appended, the
    // source not loaded.
    entry.SetSource(&source);
    // No table is attached yet, so the first guard refuses the import.
    EXPECT_FALSE(entry.ImportText());
    Create(entry, "libentry");
    // Now the table is open and the source is the missing part.
    entry.SetSource(nullptr);
    EXPECT_FALSE(entry.ImportText());
    entry.SetSource(&source);
    // A closed table is still attached, so this reaches the IsOpen check and not the null check.
    ASSERT_EQ(0, entry.GetTable()->Close());
    EXPECT_FALSE(entry.ImportText());
    // Still zero after three refused imports, because the guards run before the source is opened.
    EXPECT_EQ(source.m_lOpens, 0);

    // Creating again opens a fresh, empty table in place of the closed one.
    Create(entry, "libentry");
    entry.SetSource(&source);
    ASSERT_TRUE(entry.ImportText());
    EXPECT_EQ(source.m_lOpens, 1);
    KrdTable& table = *entry.GetTable();
    EXPECT_EQ(table.GetRecordCount(), 1);
    // The table has no tags, so the first record is taken without naming one.
    ASSERT_EQ(0, table.Top(nullptr));
    wstring text;
    ASSERT_EQ(0, table.GetString("NAME", text));
    EXPECT_EQ(text, source.m_Values["Title"]);
    ASSERT_EQ(0, table.GetString("TEMPNAME", text));
    EXPECT_EQ(text, u"Classic");
    char cType = 0;
    ASSERT_EQ(0, table.GetChar("BOOKTYPE", cType));
    EXPECT_EQ(static_cast<std::uint8_t>(cType), 0x2c);
    // BOOKCHANGE stays blank.
    EXPECT_EQ(Dump(entry),
              "QuilloraID\tBType\tBChange\tTEMPLATE\tNAME\t\r\n\r\n"
              "1-23-456789-0\t2c\t20\tClassic\tA Book Named " +
                  std::string(300, 'x') + "\r\n");

    // A source that gives nothing still makes exactly one record.
    TestMetaData empty;
    entry.SetSource(&empty);
    ASSERT_TRUE(entry.ImportText());
    // The count goes from 1 to 2: a second import adds a record and leaves the first in place.
    EXPECT_EQ(table.GetRecordCount(), 2);
}

TEST_F(LibraryTablesTest, BookSizesAreFoundByNameInAnyCase) {
    KrdQxbSizesTable sizes;
    Create(sizes, "QXBsizes");
    KrdTable& table = *sizes.GetTable();
    // Records 1 and 3 have names that differ in case alone, with another name appended between
    // them.
    AppendSize(table, u"Atlas.QxB", 1048576, 3);
    AppendSize(table, u"zoology.qxb", 4294967295u, 1);
    AppendSize(table, u"ATLAS.QXB", 7, 2);
    // Unlike the library's name tag, this one is found with a key in upper, lower or mixed case.
    for (const char16_t* pKey : {u"ATLAS.QXB", u"atlas.qxb", u"Atlas.QxB"}) {
        SCOPED_TRACE(NarrowText(pKey));
        ASSERT_EQ(0, table.SeekString(pKey, "NAME", true));
        EXPECT_EQ(table.GetRecordNumber(), 1);
        // The name that differs only in case is in the tag too, next to it.
        ASSERT_EQ(0, table.SeekString(pKey, "NAME", false));
        // The next match is record 3 and not 2, because the seek follows the tag and not the order
        // of appending.
        EXPECT_EQ(table.GetRecordNumber(), 3);
    }
    ASSERT_EQ(0, table.SeekString(u"ZOOLOGY.QXB", "NAME", true));
    // The tag named "ID" is built on RIGHTSID, and 2 is the value given to the third record.
    ASSERT_EQ(0, table.SeekUInt32(2, "ID", true));
    EXPECT_EQ(table.GetRecordNumber(), 3);

    // The dump keeps the order of appending and the case of the names; sizes are padded to ten
    // digits, so 7 becomes 0000000007.
    EXPECT_EQ(Dump(sizes),
              "Name\tSize\tID\r\n\r\n"
              "Atlas.QxB\t0001048576\t0000000003\r\n"
              "zoology.qxb\t4294967295\t0000000001\r\n"
              "ATLAS.QXB\t0000000007\t0000000002\r\n");
}

TEST_F(LibraryTablesTest, EmptyTablesDumpTheirHeaderAlone) {
    KrdQxbSizesTable sizes;
    Create(sizes, "QXBsizes");
    // The header line and the empty line after it are written even when there are no records.
    EXPECT_EQ(Dump(sizes), "Name\tSize\tID\r\n\r\n");
    KrdLibEntryTable entry;
    Create(entry, "libentry");
    EXPECT_EQ(Dump(entry), "QuilloraID\tBType\tBChange\tTEMPLATE\tNAME\t\r\n\r\n");
}

}  // namespace
