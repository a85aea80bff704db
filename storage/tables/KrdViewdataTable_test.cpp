/*
 * Runs the viewdata table against real files: a "book" folder holds the table and a "source"
 * folder beside it holds the media files to store. SetUp creates the table and records each
 * message, Append writes records with chosen format and location bytes, and StoreViewdata is then
 * judged by the record, the copied file and the messages. Changed records are flushed before they
 * are read back. Each test starts with the two messages of the creation already collected.
 */
#include "storage/tables/KrdViewdataTable.h"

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
using quillora::testing::WriteFileBytes;

// A message received by the table's callback.
struct ViewdataMessage {
    std::int32_t m_lNumber;
    // Holds three entries for every message, with "(none)" for a text that was not given, so a
    // missing text differs from an empty one.
    std::vector<wstring> m_Texts;
    KrdMessageKind m_Kind;
};

class ViewdataTableTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        fs::create_directories(TempPath("book"));
        m_Table.Attach(WindowsForm(TempPath("book")) + u"\\viewdata", 1, nullptr);
        // In place before CreateTable, so that messages 15 and 21 are collected as the first two.
        m_Table.SetMessageCallback(
            0, [this](std::uint32_t, std::int32_t in_lNumber, const wstring* in_p1,
                      const wstring* in_p2, const wstring* in_p3, KrdMessageKind in_Kind) {
                ViewdataMessage message{in_lNumber, {}, in_Kind};
                for (const wstring* pText : {in_p1, in_p2, in_p3}) {
                    message.m_Texts.push_back(pText != nullptr ? *pText : u"(none)");
                }
                m_Messages.push_back(message);
                return 0;
            });
        ASSERT_TRUE(m_Table.CreateTable());
    }

    // Appends a record of the ID with the first view data's value, format and location.
    void Append(std::uint32_t in_lId, const wstring& in_Viewdata, std::uint8_t in_Format,
                std::uint8_t in_Location, std::uint8_t in_Format2 = 0,
                std::uint8_t in_Location2 = 0) {
        // HOTSPOT, VIEWDATA2 and the other fields not assigned stay blank. FORMAT2 and LOCATION2
        // are 0 unless given, which the dump shows as UNDEF.
        KrdTable& t = *m_Table.GetTable();
        ASSERT_EQ(0, t.AppendStart());
        ASSERT_EQ(0, t.Blank());
        ASSERT_EQ(0, t.AssignUInt32("ID", in_lId));
        ASSERT_EQ(0, t.AssignString("VIEWDATA", in_Viewdata));
        ASSERT_EQ(0, t.AssignString("CAPTION", u"caption"));
        ASSERT_EQ(0, t.AssignByte("FORMAT", in_Format));
        ASSERT_EQ(0, t.AssignByte("LOCATION", in_Location));
        ASSERT_EQ(0, t.AssignByte("FORMAT2", in_Format2));
        ASSERT_EQ(0, t.AssignByte("LOCATION2", in_Location2));
        ASSERT_EQ(0, t.Append());
    }

    // Seeks the record first and so moves the table; a change made to another record should be
    // flushed before this is called.
    wstring Viewdata(std::uint32_t in_lId) {
        KrdTable& t = *m_Table.GetTable();
        EXPECT_EQ(0, t.SeekUInt32(in_lId, "ID", true));
        wstring value;
        EXPECT_EQ(0, t.GetString("VIEWDATA", value));
        return value;
    }

    // A source file of the book's sources, with its Windows-form path.
    wstring Source(const std::string& in_Name, const std::string& in_Bytes) {
        // Does nothing when the folder is already there, so a test can make several sources.
        fs::create_directories(TempPath("source"));
        WriteFileBytes(TempPath("source") / in_Name, in_Bytes);
        return WindowsForm(TempPath("source") / in_Name);
    }

    KrdViewdataTable m_Table;
    std::vector<ViewdataMessage> m_Messages;
};

TEST_F(ViewdataTableTest, CreateMakesTheFieldsAndTheTag) {
    KrdTable& t = *m_Table.GetTable();
    std::vector<std::string> fields;
    for (auto pField = t.GetFieldInfo(); pField; pField = t.GetNextFieldInfo()) {
        fields.push_back(pField->m_Name + " " + pField->m_cType +
                         std::to_string(pField->m_wLength));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"ID C4", "VIEWDATA M10", "CAPTION M10",
                                                "HOTSPOT M10", "FORMAT C1", "LOCATION C1",
                                                "VIEWDATA2 M10", "FORMAT2 C1", "LOCATION2 C1"}));
    auto pTag = t.FirstTag();
    ASSERT_TRUE(pTag);
    EXPECT_EQ(pTag->m_Name + " " + pTag->m_Expression, "ID ID");
    EXPECT_EQ(pTag->m_sUnique, KrdTagInfo::kUniqueCode);
    // The tag has no filter, and the next check shows that it is the only one.
    EXPECT_FALSE(pTag->m_Filter);
    EXPECT_FALSE(t.NextTag());
    ASSERT_EQ(m_Messages.size(), 2u);
    EXPECT_EQ(m_Messages[0].m_lNumber, 15);
    EXPECT_EQ(m_Messages[0].m_Kind, KrdMessageKind::kNotify);
    EXPECT_EQ(m_Messages[1].m_lNumber, 21);
    EXPECT_EQ(m_Messages[1].m_Texts[0], m_Table.GetBasePath());
}

TEST_F(ViewdataTableTest, DumpShowsTheIdsAndTheCodeWords) {
    Append(1, u"<html>", 8, 3);
    // Four different code words in one row: format 4 is QUICK, location 2 FILE, format 7 WAV and
    // location 1 MEDDB.
    Append(26, u"data0001\\0000001A.mov", 4, 2, 7, 1);
    // The largest ID fills all ten digits. Format 200 and location 9 have no code word and show as
    // CORUP, while format 19 gives CHIMEPDB, which is longer than the other words and is not cut.
    Append(4294967295u, u"", 200, 9, 19, 4);
    const fs::path path = TempPath("viewdata.txt");
    ASSERT_TRUE(m_Table.ExportText(WindowsForm(path), false));
    EXPECT_EQ(ReadFileBytes(path),
              "ID       \tFormat \tLocation \tFormat2 \tLocation2 \r\n"
              "0000000001\tHTML \tTABLE\tUNDEF\tUNDEF\r\n"
              "0000000026\tQUICK\tFILE \tWAV  \tMEDDB\r\n"
              "4294967295\tCORUP\tCORUP\tCHIMEPDB\tINTER\r\n");
}

TEST_F(ViewdataTableTest, StoreViewdataByLocation) {
    Append(1, u"", 8, 3);              // HTML kept in the record
    Append(2, u"", 1, 3);              // a GIF kept in the record
    Append(3, u"pictures.dat", 2, 2);  // a file beside the table
    Append(4, u"old", 1, 0);           // no location: nothing is stored
    Append(5, u"old", 1, 4);           // on the Internet: nothing is stored
    Append(6, u"old", 8, 3);           // an empty HTML file gives the empty text
    // The length is given because the text has a zero byte inside: six letters and digits, then
    // the bytes 0, 1, 2 and 255 make ten. Without it the string would end after "GIF89a".
    const std::string gif("GIF89a\0\x01\x02\xff", 10);
    ASSERT_TRUE(m_Table.StoreViewdata(1, Source("page.htm", "<p>Birds</p>\r\n")));
    ASSERT_TRUE(m_Table.StoreViewdata(2, Source("bird.gif", gif)));
    ASSERT_TRUE(m_Table.StoreViewdata(3, Source("big.jpg", "JPEG bytes")));
    ASSERT_TRUE(m_Table.StoreViewdata(4, Source("x.gif", "x")));
    ASSERT_TRUE(m_Table.StoreViewdata(5, Source("y.gif", "y")));
    ASSERT_TRUE(m_Table.StoreViewdata(6, Source("empty.htm", "")));
    ASSERT_EQ(0, m_Table.GetTable()->Flush());
    EXPECT_EQ(Viewdata(1), u"<p>Birds</p>\r\n");
    std::uint8_t bytes[32] = {};
    ASSERT_EQ(0, m_Table.GetTable()->SeekUInt32(2, "ID", true));
    // GetBytes returns the number of bytes read, so 10 shows that the memo did not stop at the
    // zero byte.
    ASSERT_EQ(10, m_Table.GetTable()->GetBytes("VIEWDATA", bytes, sizeof bytes));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 10), gif);
    // For a file beside the table the record keeps the name; the contents are in the copied file
    // checked next.
    EXPECT_EQ(Viewdata(3), u"pictures.dat");
    EXPECT_EQ(ReadFileBytes(TempPath("book/pictures.dat")), "JPEG bytes");
    EXPECT_EQ(Viewdata(4), u"old");
    EXPECT_EQ(Viewdata(5), u"old");
    EXPECT_EQ(Viewdata(6), u"");
    EXPECT_TRUE(m_Messages.size() == 2u);  // only those of the creation
}

TEST_F(ViewdataTableTest, StoreViewdataOpensTheTableAndTakesFileUrls) {
    Append(7, u"", 8, 3);
    // Closed here so that StoreViewdata has to open the table itself. It leaves it open, which the
    // flush and the read below rely on.
    ASSERT_EQ(0, m_Table.GetTable()->Close());
    const wstring path = Source("page.htm", "<b>x</b>");
    ASSERT_TRUE(m_Table.StoreViewdata(7, u"file:///" + path));
    ASSERT_EQ(0, m_Table.GetTable()->Flush());
    EXPECT_EQ(Viewdata(7), u"<b>x</b>");
}

TEST_F(ViewdataTableTest, StoreViewdataFailures) {
    Append(1, u"", 8, 3);
    Append(2, u"", 1, 3);
    // This name stays inside the table's folder and so passes the name check; it is the copy that
    // fails.
    Append(3, u"sub\\missing\\x.dat", 2, 2);
    Append(4, u"..\\escaped.dat", 2, 2);
    Append(5, u"C:\\escaped.dat", 2, 2);
    Append(6, u"", 2, 2);
    const wstring missing = WindowsForm(TempPath("source/none.htm"));
    const wstring present = Source("ok.gif", "GIF");

    // Drops the two messages of the creation, so that an empty list means the call reported
    // nothing.
    m_Messages.clear();
    // An ID that no record has: false, nothing reported.
    EXPECT_FALSE(m_Table.StoreViewdata(99, present));
    EXPECT_TRUE(m_Messages.empty());

    struct Case {
        std::uint32_t m_lId;
        // Points to one of the two paths above, which live until the end of the test.
        const wstring* m_pSource;
        std::int32_t m_lMessage;
    };
    const Case cases[] = {
        {1, &missing, 3},  // an HTML text that cannot be read
        {2, &missing, 3},  // bytes that cannot be read
        {3, &present, 2},  // the copy fails: no such folder beside the table
        {4, &present, 2},  // names that lead out of the table's folder are refused
        {5, &present, 2}, {6, &present, 2},  // no name at all
    };
    for (const Case& test : cases) {
        // Cleared for each case, so that the count of one belongs to this call alone.
        m_Messages.clear();
        EXPECT_FALSE(m_Table.StoreViewdata(test.m_lId, *test.m_pSource)) << test.m_lId;
        ASSERT_EQ(m_Messages.size(), 1u) << test.m_lId;
        EXPECT_EQ(m_Messages[0].m_lNumber, test.m_lMessage) << test.m_lId;
        EXPECT_EQ(m_Messages[0].m_Kind, KrdMessageKind::kAsk);
        // The ID is sent twice, as texts 1 and 2, and the source path as text 3.
        const std::vector<wstring> texts = {MessageNumberText(test.m_lId),
                                            MessageNumberText(test.m_lId), *test.m_pSource};
        EXPECT_EQ(m_Messages[0].m_Texts, texts) << test.m_lId;
    }
    // The name "..\escaped.dat" in record 4 would have led to this place, one level above "book".
    EXPECT_FALSE(fs::exists(TempPath("escaped.dat")));
    ASSERT_EQ(0, m_Table.GetTable()->Flush());
    // After a failure the records still hold what Append gave them, the refused name included.
    EXPECT_EQ(Viewdata(1), u"");
    EXPECT_EQ(Viewdata(4), u"..\\escaped.dat");
}

}  // namespace
