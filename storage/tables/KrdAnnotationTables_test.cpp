/*
 * Tests the four annotation tables on real files in a temporary folder. The usual path is to
 * attach a table object to a base path, let CreateTable write the files, then work on the open
 * KrdTable behind GetTable. The fixture's static helpers turn field layouts, tags and tag order
 * into plain lists, so that one comparison covers a whole table. Packet tables need SetSource
 * before CreateTable, because the create itself writes the first packet and takes its name from
 * that source. The last test compares whole dump files byte for byte.
 */
#include "storage/tables/KrdAnnotationTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;

// One row for Append, filled by position: id, name, packet, article, content, paragraph. Changing
// the member order silently changes the meaning of the braced lists in the tests, since three of
// the members are 32-bit numbers.
struct Annotation {
    std::uint32_t m_lId;
    std::string m_Name;
    std::uint32_t m_lPacket;
    std::uint32_t m_lArticle;
    std::string m_Content;
    std::uint8_t m_Paragraph;
};

class AnnotationTablesTest : public TableTest {
protected:
    // Today's date as text in the form the packet table stores, so the tests can compare CREATDATE
    // and MODDATE with it directly.
    static std::string Today() {
        wstring text;
        KruDate(true).FormatText(text, 0);
        return NarrowText(text);
    }

    // Walks the table's field cursor until it answers null and renders each field as name, type
    // letter and length, so a four-byte character field named ID becomes "ID C4". The order of the
    // list is the order of the fields in the record.
    static std::vector<std::string> Fields(KrdTable& io_Table) {
        std::vector<std::string> fields;
        for (auto pField = io_Table.GetFieldInfo(); pField; pField = io_Table.GetNextFieldInfo()) {
            fields.push_back(pField->m_Name + " " + pField->m_cType +
                             std::to_string(pField->m_wLength));
        }
        return fields;
    }

    // Renders each tag as name, key expression and, when its unique flag is not zero, the word
    // "unique". A table without tags gives an empty list.
    static std::vector<std::string> Tags(KrdTable& io_Table) {
        std::vector<std::string> tags;
        for (auto pTag = io_Table.FirstTag(); pTag; pTag = io_Table.NextTag()) {
            tags.push_back(pTag->m_Name + " " + pTag->m_Expression +
                           (pTag->m_sUnique != 0 ? " unique" : ""));
        }
        return tags;
    }

    // Uses EXPECT and not ASSERT because a fatal assertion returns from the function without a
    // value, which only a void function allows. A failed read is therefore reported with the field
    // name, and the test goes on.
    static std::string Text(KrdTable& io_Table, const char* in_pField) {
        wstring value;
        EXPECT_EQ(0, io_Table.GetString(in_pField, value)) << in_pField;
        return NarrowText(value);
    }

    // The value starts at 0, so a failed read yields 0 next to the reported failure and not an
    // undefined number.
    static std::uint32_t Number(KrdTable& io_Table, const char* in_pField) {
        std::uint32_t lValue = 0;
        EXPECT_EQ(0, io_Table.GetUInt32(in_pField, lValue));
        return lValue;
    }

    // Adds one record in the order AppendStart, Blank, assignments, Append. Blank comes before the
    // assignments so that a field not assigned here, such as RESERVED, reads as empty. NAME and
    // NAMESORT get the same text, and the dates are fixed so that dumps are predictable. A failed
    // ASSERT leaves only this helper, not the calling test.
    static void Append(KrdTable& io_Table, const Annotation& in_Note) {
        ASSERT_EQ(0, io_Table.AppendStart());
        ASSERT_EQ(0, io_Table.Blank());
        ASSERT_EQ(0, io_Table.AssignUInt32("ID", in_Note.m_lId));
        ASSERT_EQ(0, io_Table.AssignString("NAME", WidenText(in_Note.m_Name)));
        ASSERT_EQ(0, io_Table.AssignString("NAMESORT", WidenText(in_Note.m_Name)));
        ASSERT_EQ(0, io_Table.AssignUInt32("PACKETID", in_Note.m_lPacket));
        ASSERT_EQ(0, io_Table.AssignUInt32("MOID", in_Note.m_lArticle));
        ASSERT_EQ(0, io_Table.AssignString("CREATDATE", u"01/02/2003"));
        ASSERT_EQ(0, io_Table.AssignString("MODDATE", u"04/05/2006"));
        ASSERT_EQ(0, io_Table.AssignString("CONTENT", WidenText(in_Note.m_Content)));
        ASSERT_EQ(0, io_Table.AssignByte("PARAGRPHNO", in_Note.m_Paragraph));
        ASSERT_EQ(0, io_Table.Append());
    }

    // The ids of the records in the order of the tag.
    static std::vector<std::uint32_t> IdsInOrder(KrdTable& io_Table, const char* in_pTag) {
        std::vector<std::uint32_t> ids;
        // Stops at the end of the tag or at the first non-zero answer. An error in the middle
        // gives a shorter list, which then fails the caller's comparison.
        for (int rc = io_Table.Top(in_pTag); rc == 0 && !io_Table.IsEof();
             rc = io_Table.Skip(in_pTag, 1)) {
            ids.push_back(Number(io_Table, "ID"));
        }
        return ids;
    }
};

TEST_F(AnnotationTablesTest, NewTablesHaveTheirFieldsAndTags) {
    KrdAnnotationsTable notes;
    notes.Attach(Base("annotation"), 1, nullptr);
    ASSERT_TRUE(notes.CreateTable());
    EXPECT_EQ(Fields(*notes.GetTable()),
              (std::vector<std::string>{"ID C4", "NAME M10", "NAMESORT C80", "PACKETID C4",
                                        "MOID C4", "CREATDATE C10", "MODDATE C10", "CONTENT M10",
                                        "PARAGRPHNO C1", "RESERVED M10"}));
    EXPECT_EQ(
        Tags(*notes.GetTable()),
        (std::vector<std::string>{"ID ID unique", "NAME UPPER(NAMESORT)",
                                  "PACKTNAME PACKETID + NAMESORT", "ARTCLENAME MOID + NAMESORT"}));
    EXPECT_EQ(notes.GetTable()->GetRecordCount(), 0);

    // The library is declared before the table that points to it, so it outlives the table; the
    // table does not own its source.
    KrdLibrary library;
    KrdAnnotationPacketTable packets;
    packets.SetSource(&library);
    packets.Attach(Base("anpackets"), 1, nullptr);
    ASSERT_TRUE(packets.CreateTable());
    EXPECT_EQ(
        Fields(*packets.GetTable()),
        (std::vector<std::string>{"ID C4", "NAME M10", "NAMESORT C80", "CREATDATE C10",
                                  "MODDATE C10", "DESCRIPT M10", "AUTHOR C80", "RESERVED M10"}));
    EXPECT_EQ(Tags(*packets.GetTable()),
              (std::vector<std::string>{"ID ID unique", "NAMEAUTHOR UPPER(NAMESORT + AUTHOR)"}));

    KrdAnnotationsOfPacketTable ofPacket;
    ofPacket.Attach(Base("anofpackt"), 1, nullptr);
    ASSERT_TRUE(ofPacket.CreateTable());
    EXPECT_EQ(Fields(*ofPacket.GetTable()),
              (std::vector<std::string>{"ID C4", "NAME M10", "MOID C4", "CREATDATE C10",
                                        "MODDATE C10", "CONTENT M10", "PARAGRPHNO C1"}));
    EXPECT_EQ(Tags(*ofPacket.GetTable()), (std::vector<std::string>{"ID ID unique"}));

    KrdAnnotationPacketInfoTable info;
    info.Attach(Base("anpcktinfo"), 1, nullptr);
    ASSERT_TRUE(info.CreateTable());
    std::vector<std::string> infoFields = Fields(*info.GetTable());
    // Fatal, because the lines below index the list up to 5 and would read past its end if fields
    // were missing.
    ASSERT_EQ(infoFields.size(), 6u);
    EXPECT_EQ(infoFields[0], "NAME M10");
    EXPECT_EQ(infoFields[1], "ISBN C30");
    EXPECT_EQ(infoFields[4], "DESCRIPT M10");
    // Only the type letter of AUTHOR is compared: unlike the other memo fields it is declared with
    // a width other than 10.
    EXPECT_EQ(infoFields[5].substr(0, 8), "AUTHOR M");
    EXPECT_TRUE(Tags(*info.GetTable()).empty());
    // With no tags defined there must be no index file beside the table either.
    EXPECT_FALSE(std::filesystem::exists(TempPath("anpcktinfo.cdx")));
}

// The user's own packet: ID 1, named after the user's preference, dated today.
TEST_F(AnnotationTablesTest, NewPacketTableStartsWithTheUsersPacket) {
    const std::string today = Today();
    struct Case {
        const char* m_pLabel;
        const char16_t* m_pTitle;  // null: the preference is never set (nor opened)
        // The expected name in single-byte form: U+00E9 from the title comes back from NarrowText
        // as the byte E9.
        std::string m_Expected;
    };
    for (const Case& test :
         {Case{"unset", nullptr, ""}, Case{"set", u"Caf\u00e9 Notes", "Caf\xE9 Notes"}}) {
        SCOPED_TRACE(test.m_pLabel);
        KrdLibrary library;
        // The unset case must not touch the preferences at all, since it checks that an unopened
        // preference gives an empty name and still lets the create succeed.
        if (test.m_pTitle != nullptr) {
            library.GetUserPreferences().SetAnnotationMyTitle(test.m_pTitle);
        }
        KrdAnnotationPacketTable packets;
        packets.SetSource(&library);
        // The label in the base name gives each case its own files.
        packets.Attach(Base(std::string("anpackets_") + test.m_pLabel), 1, nullptr);
        ASSERT_TRUE(packets.CreateTable());
        KrdTable& t = *packets.GetTable();
        ASSERT_EQ(t.GetRecordCount(), 1);
        ASSERT_EQ(0, t.Top(nullptr));
        EXPECT_EQ(Number(t, "ID"), 1u);
        EXPECT_EQ(Text(t, "NAME"), test.m_Expected);
        EXPECT_EQ(Text(t, "NAMESORT"), "");
        EXPECT_EQ(Text(t, "CREATDATE"), today);
        EXPECT_EQ(Text(t, "MODDATE"), today);
        EXPECT_EQ(Text(t, "AUTHOR"), "");
        // Finds the packet by its number through the tag, which shows that the record was indexed
        // as well as stored.
        EXPECT_EQ(0, t.SeekUInt32(1, "ID", true));
    }
}

TEST_F(AnnotationTablesTest, PacketTableWithoutSourceStoresAnUnnamedPacketAndFails) {
    KrdAnnotationPacketTable packets;
    packets.Attach(Base("anpackets"), 1, nullptr);
    // False here does not mean that no table exists: the files are created and the packet is
    // stored, and only its name is lacking. That is why the table can be read below.
    EXPECT_FALSE(packets.CreateTable());
    KrdTable& t = *packets.GetTable();
    ASSERT_EQ(t.GetRecordCount(), 1);
    ASSERT_EQ(0, t.Top(nullptr));
    EXPECT_EQ(Number(t, "ID"), 1u);
    EXPECT_EQ(Text(t, "NAME"), "");
    EXPECT_EQ(Text(t, "CREATDATE"), Today());
}

TEST_F(AnnotationTablesTest, CreateWithoutAttachedTableFailsAndAddsNothing) {
    KrdLibrary library;
    KrdAnnotationPacketTable packets;
    // The source is set so that the missing attachment is the only cause left for the two
    // refusals.
    packets.SetSource(&library);
    EXPECT_FALSE(packets.CreateTable());
    EXPECT_FALSE(packets.AddFirstPacket());
    KrdAnnotationsTable notes;
    EXPECT_FALSE(notes.CreateTable());
}

// Files left at the base path, a stray backup among them, neither stop the create nor
// survive in the new table.
TEST_F(AnnotationTablesTest, CreateReplacesOldFilesDespiteABackupFile) {
    {
        // The inner block destroys the first table object before the second one creates its files
        // at the same base path. Its record has id 1, so a count of 0 after the second create
        // proves that it is gone.
        KrdAnnotationsTable old;
        old.Attach(Base("annotation"), 1, nullptr);
        ASSERT_TRUE(old.CreateTable());
        Append(*old.GetTable(), {1, "old", 1, 1, "", 0});
    }
    // The stream is a temporary, so the stray file is written and closed by the end of this
    // statement and is not held open during the create.
    std::ofstream(TempPath("annotation.bak")) << "stray";
    KrdAnnotationsTable notes;
    notes.Attach(Base("annotation"), 1, nullptr);
    ASSERT_TRUE(notes.CreateTable());
    EXPECT_EQ(notes.GetTable()->GetRecordCount(), 0);
    // An append after the replacement shows that the new table is usable, not merely empty.
    Append(*notes.GetTable(), {2, "new", 1, 1, "", 0});
    EXPECT_EQ(notes.GetTable()->GetRecordCount(), 1);
}

// The big-endian ids order the packets and the articles numerically, then the names.
TEST_F(AnnotationTablesTest, TagsOrderByPacketOrArticleThenName) {
    KrdAnnotationsTable notes;
    notes.Attach(Base("annotation"), 1, nullptr);
    ASSERT_TRUE(notes.CreateTable());
    KrdTable& t = *notes.GetTable();
    Append(t, {1, "b", 10, 300, "", 0});
    Append(t, {2, "a", 10, 2, "", 0});
    Append(t, {3, "c", 2, 300, "", 0});
    Append(t, {4, "a", 2, 300, "", 0});
    Append(t, {5, "b", 256, 2, "", 0});
    // Packet 2 holds "a" (4) and "c" (3), packet 10 holds "a" (2) and "b" (1), and packet 256
    // holds 5. As bytes the ids are 00 00 00 02, 00 00 00 0A and 00 00 01 00, so byte order equals
    // numeric order. With the low byte first, 256 would come before 2.
    EXPECT_EQ(IdsInOrder(t, "PACKTNAME"), (std::vector<std::uint32_t>{4, 3, 2, 1, 5}));
    // Article 2 gives "a" (2) and "b" (5); article 300 gives "a" (4), "b" (1) and "c" (3).
    EXPECT_EQ(IdsInOrder(t, "ARTCLENAME"), (std::vector<std::uint32_t>{2, 5, 4, 1, 3}));

    // A second annotation with an existing id is stored but left out of the tag "ID".
    Append(t, {3, "z", 1, 1, "", 0});
    // The count covers stored records, so it includes the duplicate, while the walk through the
    // tag below meets only five.
    EXPECT_EQ(t.GetRecordCount(), 6);
    EXPECT_EQ(IdsInOrder(t, "ID"), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(AnnotationTablesTest, PacketsOfOneNameAndAuthorAreBothInTheNameTag) {
    KrdLibrary library;
    KrdAnnotationPacketTable packets;
    packets.SetSource(&library);
    packets.Attach(Base("anpackets"), 1, nullptr);
    ASSERT_TRUE(packets.CreateTable());
    KrdTable& t = *packets.GetTable();
    // Starts at 2 because CreateTable has already stored the user's packet with ID 1.
    for (std::uint32_t lId : {2u, 3u}) {
        ASSERT_EQ(0, t.AppendStart());
        ASSERT_EQ(0, t.Blank());
        ASSERT_EQ(0, t.AssignUInt32("ID", lId));
        ASSERT_EQ(0, t.AssignString("NAME", u"Same"));
        ASSERT_EQ(0, t.AssignString("NAMESORT", u"same"));
        ASSERT_EQ(0, t.AssignString("AUTHOR", u"Ann"));
        ASSERT_EQ(0, t.Append());
    }
    // ID 1 comes first because its NAMESORT is blank, and blanks sort before letters. Packets 2
    // and 3 have equal keys and are both listed, since this tag is not unique.
    EXPECT_EQ(IdsInOrder(t, "NAMEAUTHOR"), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(AnnotationTablesTest, DumpsCarryTheHeadersAndValues) {
    const std::string today = Today();
    KrdAnnotationsTable notes;
    notes.Attach(Base("annotation"), 1, nullptr);
    ASSERT_TRUE(notes.CreateTable());
    // The tab inside the content is deliberate: the dump does not escape it, so this row shows one
    // tab more than its ten fields need.
    Append(*notes.GetTable(), {7, "Note", 2, 300, "line\tone", 0x1f});
    auto path = TempPath("annotation.txt");
    ASSERT_TRUE(notes.ExportText(WindowsForm(path), false));
    // In this dump and the next the title line is followed by two empty lines; the other two
    // tables write one. The paragraph 0x1f appears as "1f", and the tab after it precedes the
    // empty RESERVED value.
    EXPECT_EQ(ReadFileBytes(path),
              "ID\tName\tSortedName\tPkID\tMOID\tCre Date\tMod Date\tContent\tPar\tReserved\r\n"
              "\r\n\r\n"
              "0000000007\tNote\tNote\t0000000002\t0000000300\t01/02/2003\t04/05/2006\t"
              "line\tone\t1f\t\r\n");

    KrdLibrary library;
    library.GetUserPreferences().SetAnnotationMyTitle(u"Mine");
    KrdAnnotationPacketTable packets;
    packets.SetSource(&library);
    packets.Attach(Base("anpackets"), 1, nullptr);
    ASSERT_TRUE(packets.CreateTable());
    path = TempPath("anpackets.txt");
    ASSERT_TRUE(packets.ExportText(WindowsForm(path), false));
    // NAMESORT, DESCRIPT, AUTHOR and RESERVED are empty but keep their places, so eight fields
    // always give seven tabs.
    EXPECT_EQ(ReadFileBytes(path),
              "ID\tName\tSortedName\tCre Date\tMod Date\tDescr\tAuthor\tReserved\r\n\r\n\r\n"
              "0000000001\tMine\t\t" +
                  today + "\t" + today + "\t\t\t\r\n");

    KrdAnnotationsOfPacketTable ofPacket;
    ofPacket.Attach(Base("anofpackt"), 1, nullptr);
    ASSERT_TRUE(ofPacket.CreateTable());
    KrdTable& o = *ofPacket.GetTable();
    ASSERT_EQ(0, o.AppendStart());
    ASSERT_EQ(0, o.Blank());
    // The largest 32-bit number fills all ten digits and would show up as negative if the dump
    // treated it as signed.
    ASSERT_EQ(0, o.AssignUInt32("ID", 4294967295u));
    ASSERT_EQ(0, o.AssignString("NAME", u"N"));
    ASSERT_EQ(0, o.AssignUInt32("MOID", 12));
    ASSERT_EQ(0, o.AssignString("CONTENT", u"two\nlines"));
    ASSERT_EQ(0, o.AssignByte("PARAGRPHNO", 0));
    ASSERT_EQ(0, o.Append());
    path = TempPath("anofpackt.txt");
    ASSERT_TRUE(ofPacket.ExportText(WindowsForm(path), false));
    // The title line ends with an extra tab that the rows lack. The two unset dates leave empty
    // columns, and the line feed inside the content reaches the file as a carriage return and line
    // feed.
    EXPECT_EQ(ReadFileBytes(path),
              "ID\tName\tMOID\tCre Date\tMod Date\tContent\tPar\t\r\n\r\n"
              "4294967295\tN\t0000000012\t\t\ttwo\r\nlines\t00\r\n");

    KrdAnnotationPacketInfoTable info;
    info.Attach(Base("anpcktinfo"), 1, nullptr);
    ASSERT_TRUE(info.CreateTable());
    KrdTable& i = *info.GetTable();
    // Two records show that the titles are written once and that the rows follow in the order of
    // appending.
    for (const char16_t* pName : {u"P1", u"P2"}) {
        ASSERT_EQ(0, i.AppendStart());
        ASSERT_EQ(0, i.Blank());
        ASSERT_EQ(0, i.AssignString("NAME", pName));
        ASSERT_EQ(0, i.AssignString("ISBN", u"0-123"));
        ASSERT_EQ(0, i.AssignString("BOOKNAME", u"Atlas"));
        ASSERT_EQ(0, i.AssignString("AUTHOR", u"Ann"));
        ASSERT_EQ(0, i.Append());
    }
    path = TempPath("anpcktinfo.txt");
    ASSERT_TRUE(info.ExportText(WindowsForm(path), false));
    // ISBN is a 30-character field, yet its value appears without the padding blanks.
    EXPECT_EQ(ReadFileBytes(path),
              "Name\tISBN\tBookName\tCre Date\tDescr\tAuthor\t\r\n\r\n"
              "P1\t0-123\tAtlas\t\t\tAnn\r\n"
              "P2\t0-123\tAtlas\t\t\tAnn\r\n");
}

}  // namespace
