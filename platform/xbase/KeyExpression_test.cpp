/*
 * Checks key and filter expressions by compiling each text against one shared test layout and
 * running the result over the bytes of a hand-made record. Most tests walk a table of cases and
 * attach the expression to each failure, so a bad row can be told from its neighbours. Accepted
 * texts are judged by the key bytes or the pass result, refused ones by their error code and, for
 * keys, by the message too.
 */
#include "platform/xbase/KeyExpression.h"

#include <gtest/gtest.h>

#include "platform/xbase/CdxTestRecords.h"

namespace plat::xbase {
namespace {

using testing::BigEndian;
using testing::TestLayout;
using testing::TestRecord;

TEST(KeyExpression, EvaluatesTheTagExpressionsOfTheTables) {
    // CHILDNUM is 0x20, whose last big-endian byte is the same as a blank, so a key trimmed at its
    // end would fail the PARENTID + CHILDNUM rows.
    TestRecord record{0x01020304, "Mixed Case_z", 7, 0x20, '0', false};
    std::vector<std::uint8_t> bytes = record.Bytes();
    // NAME is 20 bytes wide: 12 characters and 8 blanks of padding, which belong to the key.
    std::string name = "Mixed Case_z        ";
    std::string upperName = "MIXED CASE_Z        ";
    struct Case {
        const char* m_Expression;
        std::string m_Key;
    } cases[] = {
        {"ID", BigEndian(0x01020304)},
        {"id", BigEndian(0x01020304)},
        {"NAME", name},
        {"UPPER(NAME)", upperName},
        {"upper( name )", upperName},
        {"PARENTID + CHILDNUM", BigEndian(7) + BigEndian(0x20)},
        {"PARENTID+CHILDNUM", BigEndian(7) + BigEndian(0x20)},
        {"UPPER(NAME + ID)", upperName + BigEndian(0x01020304)},
        {"DUPLICAT + UPPER(NAME)", "0" + upperName},
    };
    for (const Case& c : cases) {
        KeyExpression expression = KeyExpression::Compile(c.m_Expression, TestLayout()).Value();
        EXPECT_EQ(expression.Evaluate(bytes), c.m_Key) << c.m_Expression;
        // The length is known before any record is read and must match what Evaluate returns, for
        // example 1 + 20 = 21 for DUPLICAT + UPPER(NAME).
        EXPECT_EQ(expression.Length(), c.m_Key.size()) << c.m_Expression;
    }
}

TEST(KeyExpression, UpperChangesOnlyAsciiLetters) {
    // The ID bytes 0x61 to 0x64 are the letters "abcd", so UPPER around the whole sum changes a
    // binary field as well. The byte 0xE9 lies outside a-z and must come through unchanged.
    TestRecord record{0x61626364, "\xe9t\xe9 a-z", 0, 0, '0', false};
    KeyExpression expression = KeyExpression::Compile("UPPER(ID + NAME)", TestLayout()).Value();
    std::string key = expression.Evaluate(record.Bytes());
    // Eleven bytes are the 4 of ID and the 7 characters put in NAME; the padding after them is
    // left out.
    EXPECT_EQ(key.substr(0, 11), std::string("ABCD\xe9T\xe9 A-Z"));
}

// A record cut short (a file that ends early) reads as blanks past its end: within a part,
// at a part's start, and under UPPER alike.
TEST(KeyExpression, BytesPastACutRecordReadAsBlanks) {
    // The name fills all 20 bytes, so a blank in its part of a key can come only from the cut.
    TestRecord record{0x01020304, "abcdefghijklmnopqrst", 7, 0x20, '0', false};
    const std::vector<std::uint8_t> whole = record.Bytes();
    const std::string blanks13(13, ' ');
    struct Case {
        const char* m_Expression;
        // The flag takes 1 byte, ID 4 and NAME 20. A cut at 12 therefore keeps 7 bytes of NAME,
        // and a cut at 27 keeps the first 2 of PARENTID, both zero for the value 7.
        std::size_t m_lCut;  // bytes of the record kept: the deletion flag, then ID, NAME, ...
        std::string m_Key;
    } cases[] = {
        {"NAME + ID", 12, "abcdefg" + blanks13 + BigEndian(0x01020304)},
        {"UPPER(NAME) + PARENTID", 12, "ABCDEFG" + blanks13 + "    "},
        {"UPPER(NAME) + PARENTID", whole.size(), "ABCDEFGHIJKLMNOPQRST" + BigEndian(7)},
        {"ID + UPPER(NAME)", 3, std::string("\x01\x02  ") + std::string(20, ' ')},
        {"ID + UPPER(NAME)", 0, std::string(24, ' ')},
        {"PARENTID + CHILDNUM", 27, std::string("\0\0", 2) + "  " + "    "},
    };
    for (const Case& c : cases) {
        KeyExpression expression = KeyExpression::Compile(c.m_Expression, TestLayout()).Value();
        // The cut may be 0, giving an empty record, but must not exceed the size of the whole
        // record.
        const std::vector<std::uint8_t> cut(whole.begin(),
                                            whole.begin() + static_cast<std::ptrdiff_t>(c.m_lCut));
        EXPECT_EQ(expression.Evaluate(cut), c.m_Key) << c.m_Expression << " cut at " << c.m_lCut;
    }
}

TEST(KeyExpression, RefusesWhatItCannotEvaluateAndNamesTheExpression) {
    // Twelve NAME fields would make exactly 240 bytes, the longest key allowed; the thirteenth
    // takes the last entry over it.
    const char* refused[] = {
        "",                                                                  // nothing
        "NOSUCH",                                                            // unknown field
        "NOTES",                                                             // memo field
        "LOWER(NAME)",                                                       // another function
        "STR(ID)",                                                           // another function
        "NAME - ID",                                                         // another operator
        "NAME +",                                                            // incomplete
        "UPPER(NAME",                                                        // unbalanced
        "NAME NAME",                                                         // two terms
        "'text'",                                                            // a constant
        "DTOS(NAME)",                                                        // date function
        "NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME+NAME",  // 260 bytes
    };
    for (const char* text : refused) {
        // This name hides the array inside the loop body; the loop's range is already bound to the
        // array by then.
        Result<KeyExpression> refused = KeyExpression::Compile(text, TestLayout());
        // Stops the test here, because the code and message below are meaningful only for a
        // refusal.
        ASSERT_FALSE(refused) << "accepted: " << text;
        EXPECT_EQ(refused.Code(), ErrorCode::Unsupported) << text;
        // The quotes are part of the search, so the empty expression must still show up as a pair
        // of quotes.
        EXPECT_NE(refused.Message().find(std::string("\"") + text + "\""), std::string::npos)
            << refused.Message();
    }
}

// A field filter ignores the deletion flag, so a deleted record marked '0' passes DUPLICAT = '0'.
// The prefix rule runs one way: "abc" passes for "ab", while "a" does not.
TEST(FilterExpression, EvaluatesDeletionAndDuplicateMarks) {
    struct Case {
        const char* m_Filter;
        TestRecord m_Record;
        bool m_bPasses;
    } cases[] = {
        {"", {1, "a", 0, 0, '1', true}, true},
        {".NOT. DELETED()", {1, "a", 0, 0, '0', false}, true},
        {".not. deleted()", {1, "a", 0, 0, '0', true}, false},
        {"DUPLICAT = '0'", {1, "a", 0, 0, '0', true}, true},
        {"DUPLICAT = '0'", {1, "a", 0, 0, '\x01', false}, false},
        {"duplicat='0'", {1, "a", 0, 0, '1', false}, false},
        {"NAME = \"ab\"", {1, "abc", 0, 0, '0', false}, true},
        {"NAME = 'ab'", {1, "a", 0, 0, '0', false}, false},
    };
    for (const Case& c : cases) {
        FilterExpression filter = FilterExpression::Compile(c.m_Filter, TestLayout()).Value();
        EXPECT_EQ(filter.Passes(c.m_Record.Bytes()), c.m_bPasses) << c.m_Filter;
    }
}

// The last text joins two filters that each compile alone, so it shows that combining them is
// refused.
TEST(FilterExpression, RefusesOtherFilters) {
    for (const char* text : {"DELETED()", ".NOT. DELETED", "DUPLICAT = 0", "DUPLICAT <> '0'",
                             "NOTES = 'x'", ".AND.", "DUPLICAT = '0' .AND. .NOT. DELETED()"}) {
        EXPECT_EQ(FilterExpression::Compile(text, TestLayout()).Code(), ErrorCode::Unsupported)
            << text;
    }
}

}  // namespace
}  // namespace plat::xbase
