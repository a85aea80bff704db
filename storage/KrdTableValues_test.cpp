// Field values: big-endian numbers and texts in character fields, memo values.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "platform/xbase/DataFile.h"
#include "storage/KrdBigEndianKey.h"
#include "storage/KrdMemoValue.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::EndThreadTables;
using krd::testing::StoreRawMemo;
using krd::testing::TableTest;
using krd::testing::WindowsForm;

class KrdTableValuesTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        m_pTable = std::make_unique<KrdTableCodebase>();
        EXPECT_EQ(0, m_pTable->AddField("NUM", 'C', 4, 0));
        EXPECT_EQ(0, m_pTable->AddField("SHORT", 'C', 2, 0));
        EXPECT_EQ(0, m_pTable->AddField("FLAG", 'C', 1, 0));
        EXPECT_EQ(0, m_pTable->AddField("NAME", 'C', 10, 0));
        EXPECT_EQ(0, m_pTable->AddField("FIVE", 'C', 5, 0));
        EXPECT_EQ(0, m_pTable->AddField("DATE", 'C', 8, 0));
        EXPECT_EQ(0, m_pTable->AddField("MEMO", 'M', 10, 0));
        ASSERT_EQ(0, m_pTable->Open(Base("values"), 1, 0, 0, 0));
        ASSERT_EQ(0, m_pTable->AppendStart());
        ASSERT_EQ(0, m_pTable->Blank());
        ASSERT_EQ(0, m_pTable->Append());
    }

    // The bytes a character field holds.
    std::string RawField(const char* in_pField) {
        std::uint8_t buffer[64];
        std::int32_t lCount = m_pTable->GetBytes(in_pField, buffer, sizeof(buffer));
        EXPECT_GE(lCount, 0);
        return std::string(reinterpret_cast<char*>(buffer), lCount < 0 ? 0 : lCount);
    }

    // The memo field's stored form, read through an engine handle of its own.
    std::vector<std::uint8_t> StoredMemo() {
        EXPECT_EQ(0, m_pTable->Flush());
        plat::xbase::Context context;
        context.GetSettings().m_bReadOnly = true;  // the table denies other writers
        auto pFile = plat::xbase::DataFile::Open(context, TempPath("values").string());
        EXPECT_NE(nullptr, pFile);
        std::vector<std::uint8_t> stored;
        if (pFile && pFile->Go(1) == plat::xbase::EngineResult::kOk) {
            pFile->ReadMemo(*pFile->Field("MEMO"), stored);
        }
        return stored;
    }

    std::unique_ptr<KrdTableCodebase> m_pTable;
};

TEST_F(KrdTableValuesTest, NumbersAreStoredBigEndian) {
    struct Case {
        const char* m_pField;
        std::uint32_t m_lValue;
        std::string m_Stored;
    };
    const Case cases[] = {
        {"NUM", 0x01020304u, std::string("\x01\x02\x03\x04", 4)},
        {"NUM", 0xFFFFFFFEu, std::string("\xFF\xFF\xFF\xFE", 4)},
        {"SHORT", 0x0102u, std::string("\x01\x02", 2)},
        {"FLAG", 0xA5u, std::string("\xA5", 1)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pField);
        std::string field = test.m_pField;
        if (field == "NUM") {
            ASSERT_EQ(0, m_pTable->AssignUInt32(test.m_pField, test.m_lValue));
            std::uint32_t lBack = 0;
            std::int32_t lSigned = 0;
            EXPECT_EQ(0, m_pTable->GetUInt32(test.m_pField, lBack));
            EXPECT_EQ(test.m_lValue, lBack);
            EXPECT_EQ(0, m_pTable->GetInt32(test.m_pField, lSigned));
            EXPECT_EQ(static_cast<std::int32_t>(test.m_lValue), lSigned);
        } else if (field == "SHORT") {
            ASSERT_EQ(
                0, m_pTable->AssignInt16(test.m_pField, static_cast<std::int16_t>(test.m_lValue)));
            std::int16_t sBack = 0;
            EXPECT_EQ(0, m_pTable->GetInt16(test.m_pField, sBack));
            EXPECT_EQ(static_cast<std::int16_t>(test.m_lValue), sBack);
        } else {
            ASSERT_EQ(0, m_pTable->AssignByte(KrdByteField::Computed(test.m_pField),
                                              static_cast<std::uint8_t>(test.m_lValue)));
            char cBack = 0;
            EXPECT_EQ(0, m_pTable->GetChar(test.m_pField, cBack));
            EXPECT_EQ(static_cast<char>(test.m_lValue), cBack);
        }
        EXPECT_EQ(test.m_Stored, RawField(test.m_pField));
    }
    // A byte in a wider field is followed by blanks.
    ASSERT_EQ(0, m_pTable->AssignByte("FIVE", 'x'));
    EXPECT_EQ("x    ", RawField("FIVE"));
}

TEST_F(KrdTableValuesTest, TextsAreBlankPaddedAndReadWithoutTrailingBlanks) {
    struct Case {
        const char16_t* m_Assigned;
        std::string m_Stored;
        const char16_t* m_Read;
    };
    const Case cases[] = {
        {u"ab", "ab        ", u"ab"},
        {u"a b c ", "a b c     ", u"a b c"},
        {u"0123456789xyz", "0123456789", u"0123456789"},  // cut at the width
        {u"\u00e9t\u00e9", "\xe9t\xe9       ", u"\u00e9t\u00e9"},
        {u"", "          ", u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_Stored);
        ASSERT_EQ(0, m_pTable->AssignString("NAME", test.m_Assigned));
        EXPECT_EQ(test.m_Stored, RawField("NAME"));
        wstring back = u"old";
        EXPECT_EQ(0, m_pTable->GetString("NAME", back));
        EXPECT_EQ(wstring(test.m_Read), back);
    }
    // A leading or inner blank is kept; a tab at the end is not a blank.
    ASSERT_EQ(0, m_pTable->AssignString("NAME", u" x\t"));
    wstring back;
    EXPECT_EQ(0, m_pTable->GetString("NAME", back));
    EXPECT_EQ(u" x\t", back);
}

TEST_F(KrdTableValuesTest, MissingFieldsLeaveTheOutValueAlone) {
    std::uint32_t lValue = 9;
    wstring text = u"keep";
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(-1, m_pTable->GetUInt32("NOPE", lValue));
    EXPECT_EQ(9u, lValue);
    EXPECT_EQ(-1, m_pTable->GetString("NOPE", text));
    EXPECT_EQ(u"keep", text);
    EXPECT_EQ(-1, m_pTable->GetBytes("NOPE", buffer, sizeof(buffer)));
    EXPECT_EQ(0, m_pTable->GetBytes("NUM", buffer, 0));
    EXPECT_EQ(0u, m_pTable->GetFieldLength("NOPE"));
    EXPECT_EQ(-1, m_pTable->AssignString("NOPE", u"x"));
    EXPECT_EQ(-1, m_pTable->AssignUInt32(nullptr, 1));
    char c = 'k';
    EXPECT_EQ(-1, m_pTable->GetChar("MEMO", c));  // character fields only
    EXPECT_EQ('k', c);
}

// A field is named by the text at an address: when the text there changes, the field it
// names now is the one used, in any case, and a text that only begins like a name names no
// field.
TEST_F(KrdTableValuesTest, FieldsAreThoseTheNameNamesNow) {
    char name[8] = "NAME";
    ASSERT_EQ(0, m_pTable->AssignString(name, u"first"));
    std::strcpy(name, "FIVE");
    ASSERT_EQ(0, m_pTable->AssignString(name, u"five"));
    std::strcpy(name, "name");
    ASSERT_EQ(0, m_pTable->AssignString(name, u"second"));
    for (const char* pPart : {"NAM", "NAMES", "", "FIV"}) {
        std::strcpy(name, pPart);
        EXPECT_EQ(-1, m_pTable->AssignString(name, u"none")) << pPart;
    }
    EXPECT_EQ("second    ", RawField("NAME"));
    EXPECT_EQ("five ", RawField("FIVE"));
}

TEST_F(KrdTableValuesTest, GetBytesNeverWritesPastTheBuffer) {
    ASSERT_EQ(0, m_pTable->AssignString("NAME", u"abcdefghij"));
    std::uint8_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(10, m_pTable->GetBytes("NAME", buffer, 16));  // the field's width
    EXPECT_EQ(3, m_pTable->GetBytes("NAME", buffer, 3));
    EXPECT_EQ('j', buffer[9]);
    EXPECT_EQ(0xEE, buffer[10]);
}

TEST_F(KrdTableValuesTest, PadToFieldWidth) {
    wstring text = u"abc";
    EXPECT_TRUE(m_pTable->PadToFieldWidth("FIVE", text));
    EXPECT_EQ(u"abc  ", text);
    text = u"abcdef";
    EXPECT_FALSE(m_pTable->PadToFieldWidth("FIVE", text));
    EXPECT_EQ(u"abcdef", text);
    EXPECT_EQ(5u, m_pTable->GetFieldLength("FIVE"));
}

TEST_F(KrdTableValuesTest, AssignTextWithAPictureStoresTheDate) {
    ASSERT_EQ(0, m_pTable->AssignText("DATE", "12/31/99", "MM/DD/YY"));
    EXPECT_EQ("19991231", RawField("DATE"));
    ASSERT_EQ(0, m_pTable->AssignText("DATE", "", nullptr));
    EXPECT_EQ("        ", RawField("DATE"));
    ASSERT_EQ(0, m_pTable->AssignText("MEMO", "plain", nullptr));
    wstring back;
    EXPECT_EQ(0, m_pTable->GetString("MEMO", back));
    EXPECT_EQ(u"plain", back);
}

// Memo values: compressed when that makes them shorter, else stored raw behind a zero header;
// both read back identical, through every reading operation.
TEST_F(KrdTableValuesTest, MemoValuesReadBackIdentical) {
    std::mt19937 random(42);
    std::string noise(3000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    std::string prose;
    while (prose.size() < 5000) {
        prose += "The river runs to the sea, and the sea is never full. ";
    }
    struct Case {
        const char* m_pName;
        std::string m_Value;
        bool m_bCompressed;
    };
    const Case cases[] = {
        {"prose", prose, true},
        {"noise", noise, false},
        {"one byte", "x", false},
        {"empty", "", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        ASSERT_EQ(0, m_pTable->AssignBytes(
                         "MEMO", reinterpret_cast<const std::uint8_t*>(test.m_Value.data()),
                         static_cast<std::uint32_t>(test.m_Value.size())));
        ASSERT_EQ(0, m_pTable->WriteRecord());
        std::vector<std::uint8_t> stored = StoredMemo();
        ASSERT_GE(stored.size(), 4u);
        std::uint32_t lHeader = KrdBigEndianKey::To32(stored);
        if (test.m_bCompressed) {
            EXPECT_EQ(test.m_Value.size(), lHeader);
            EXPECT_LT(stored.size(), test.m_Value.size());
        } else {
            EXPECT_EQ(0u, lHeader);
            EXPECT_EQ(test.m_Value, std::string(stored.begin() + 4, stored.end()));
        }
        EXPECT_EQ(test.m_Value.size(), m_pTable->GetFieldLength("MEMO"));
        std::vector<std::uint8_t> back(test.m_Value.size() + 8);
        EXPECT_EQ(static_cast<std::int32_t>(test.m_Value.size()),
                  m_pTable->GetBytes("MEMO", back.data(), static_cast<std::uint32_t>(back.size())));
        EXPECT_EQ(test.m_Value, std::string(back.begin(), back.begin() + test.m_Value.size()));
        wstring text;
        EXPECT_EQ(0, m_pTable->GetString("MEMO", text));
        EXPECT_EQ(WidenText(test.m_Value), text);
        std::ostringstream out;
        EXPECT_EQ(0, m_pTable->ExportFieldToStream("MEMO", out));
        EXPECT_EQ(test.m_Value, out.str());
    }
}

TEST_F(KrdTableValuesTest, MemoNumbersAndEmptyMemos) {
    std::uint32_t lValue = 7;
    std::int16_t sValue = 7;
    wstring text = u"x";
    // A blank new record's memo holds nothing at all: the empty value, the number 0.
    EXPECT_EQ(0u, m_pTable->GetFieldLength("MEMO"));
    EXPECT_EQ(0, m_pTable->GetUInt32("MEMO", lValue));
    EXPECT_EQ(0u, lValue);
    EXPECT_EQ(0, m_pTable->GetString("MEMO", text));
    EXPECT_EQ(u"", text);
    ASSERT_EQ(0, m_pTable->AssignString("MEMO", u""));
    ASSERT_EQ(0, m_pTable->WriteRecord());
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0}), StoredMemo());
    EXPECT_EQ(0, m_pTable->GetInt16("MEMO", sValue));
    EXPECT_EQ(0, sValue);

    ASSERT_EQ(0, m_pTable->AssignUInt32("MEMO", 0xCAFEBABEu));
    EXPECT_EQ(0, m_pTable->GetUInt32("MEMO", lValue));
    EXPECT_EQ(0xCAFEBABEu, lValue);
    EXPECT_EQ(4u, m_pTable->GetFieldLength("MEMO"));
    ASSERT_EQ(0, m_pTable->AssignInt16("MEMO", -2));
    EXPECT_EQ(0, m_pTable->GetInt16("MEMO", sValue));
    EXPECT_EQ(-2, sValue);
    ASSERT_EQ(0, m_pTable->AssignByte("MEMO", 0x7F));
    EXPECT_EQ(0, m_pTable->GetUInt32("MEMO", lValue));
    EXPECT_EQ(0x7F000000u, lValue);  // the missing bytes count as 0
}

// A stored form whose header promises more than its payload holds, a memo another program
// wrote as it is, or one shorter than a header (zeros that start like a plain value's
// header), is a failed read with a message, never a value of the header's length nor a part
// of the memo; its length is refused alike.
TEST_F(KrdTableValuesTest, DamagedMemoValuesAreFailedReads) {
    const std::vector<std::vector<std::uint8_t>> cases = {
        {0x7F, 0xFF, 0xFF, 0xFF, 'j', 'u', 'n', 'k'},
        {'W', 'r', 'i', 't', 't', 'e', 'n', ' ', 'e', 'l', 's', 'e', 'w', 'h', 'e', 'r', 'e'},
        {0, 0, 0},
    };
    for (const std::vector<std::uint8_t>& stored : cases) {
        SCOPED_TRACE(std::string(stored.begin(), stored.end()));
        ASSERT_EQ(0, m_pTable->Close());
        StoreRawMemo(TempPath("values"), 1, "MEMO", stored);
        ASSERT_EQ(0, m_pTable->Open(Base("values"), 0, 0, 0, 0));
        ASSERT_EQ(0, m_pTable->GoTo(1));
        wstring text = u"unchanged";
        EXPECT_EQ(-1, m_pTable->GetString("MEMO", text));
        EXPECT_EQ(u"unchanged", text);
        EXPECT_NE(std::string::npos,
                  m_pTable->GetLastStatus().Message().find("memo MEMO of record 1 in " +
                                                           TempPath("values.dbf").string() +
                                                           " is not in this table's stored form"))
            << m_pTable->GetLastStatus().Message();
        std::uint8_t buffer[16];
        EXPECT_EQ(-1, m_pTable->GetBytes("MEMO", buffer, sizeof(buffer)));
        // Its length is refused as its read is: none taken from its first four bytes, which
        // callers would size a buffer from.
        EXPECT_EQ(0u, m_pTable->GetFieldLength("MEMO"));
        std::vector<std::uint8_t> bytes;
        EXPECT_FALSE(ReadFieldBytes(*m_pTable, "MEMO", bytes));
        EXPECT_NE(std::string::npos,
                  m_pTable->GetLastStatus().Message().find("is not in this table's stored form"));
        std::ostringstream out;
        EXPECT_EQ(-1, m_pTable->ExportFieldToStream("MEMO", out));
    }
}

// A memo the memo file no longer holds whole (the file cut inside it) is a failed read whose
// reason names the memo file, so that whoever shows the failure can say which file is damaged.
TEST_F(KrdTableValuesTest, AMemoPastTheEndOfItsCutFileIsAFailedReadWithItsCause) {
    // Letters of no pattern, so that the stored form is not compressed below the cut.
    constexpr std::size_t kValueLength = 3000;
    constexpr std::uintmax_t kCut = 1000;
    std::minstd_rand letters(7);
    wstring value;
    for (std::size_t l = 0; l < kValueLength; ++l) {
        value += static_cast<char16_t>(u'a' + letters() % 26);
    }
    ASSERT_EQ(0, m_pTable->GoTo(1));
    ASSERT_EQ(0, m_pTable->AssignString("MEMO", value));
    ASSERT_EQ(0, m_pTable->WriteRecord());
    ASSERT_EQ(0, m_pTable->Close());
    const std::filesystem::path memo = TempPath("values.fpt");
    ASSERT_GT(std::filesystem::file_size(memo), kCut);
    std::filesystem::resize_file(memo, std::filesystem::file_size(memo) - kCut);
    ASSERT_EQ(0, m_pTable->Open(Base("values"), 0, 0, 0, 0));
    ASSERT_EQ(0, m_pTable->GoTo(1));
    wstring text = u"unchanged";
    EXPECT_EQ(-1, m_pTable->GetString("MEMO", text));
    EXPECT_EQ(u"unchanged", text);
    EXPECT_NE(std::string::npos, m_pTable->GetLastStatus().Message().find(memo.string()))
        << m_pTable->GetLastStatus().Message();
}

TEST_F(KrdTableValuesTest, FilesAndStreamsInAndOut) {
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        content += static_cast<char>(i * 7);
    }
    quillora::testing::WriteFileBytes(TempPath("in.bin"), content);
    ASSERT_EQ(0, m_pTable->AssignFromFile("MEMO", WindowsForm(TempPath("in.bin"))));
    ASSERT_EQ(0, m_pTable->ExportFieldToFile("MEMO", WindowsForm(TempPath("out.bin"))));
    EXPECT_EQ(content, quillora::testing::ReadFileBytes(TempPath("out.bin")));
    EXPECT_EQ(-1, m_pTable->AssignFromFile("MEMO", WindowsForm(TempPath("absent.bin"))));
    EXPECT_EQ(-1, m_pTable->ExportFieldToFile("NAME", WindowsForm(TempPath("name.bin"))));

    ASSERT_EQ(0, m_pTable->AssignFromFile("NAME", WindowsForm(TempPath("in.bin"))));
    EXPECT_EQ(content.substr(0, 10), RawField("NAME"));  // cut to the width

    std::istringstream in(content + "tail");
    ASSERT_EQ(0, m_pTable->AssignFromStream("MEMO", in));
    std::ostringstream out;
    ASSERT_EQ(0, m_pTable->ExportFieldToStream("MEMO", out));
    EXPECT_EQ(content + "tail", out.str());
}

}  // namespace
