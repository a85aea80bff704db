#include "foundation/CodePage1252.h"

#include <gtest/gtest.h>

#include <set>

// Every character of code page 1252 from 128 to 159 by its Unicode value, and back.
TEST(CodePage1252, UnicodeCharactersOfTheHighControlRangeMapToTheirByte) {
    const struct {
        char16_t wUnicode;
        std::uint8_t byte;
    } kCases[] = {
        {0x20AC, 128}, {0x201A, 130}, {0x0192, 131}, {0x201E, 132}, {0x2026, 133}, {0x2020, 134},
        {0x2021, 135}, {0x02C6, 136}, {0x2030, 137}, {0x0160, 138}, {0x2039, 139}, {0x0152, 140},
        {0x017D, 142}, {0x2018, 145}, {0x2019, 146}, {0x201C, 147}, {0x201D, 148}, {0x2022, 149},
        {0x2013, 150}, {0x2014, 151}, {0x02DC, 152}, {0x2122, 153}, {0x0161, 154}, {0x203A, 155},
        {0x0153, 156}, {0x017E, 158}, {0x0178, 159},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(UnitToCodePage1252(c.wUnicode), c.byte) << "U+" << std::hex << int(c.wUnicode);
    }
}

TEST(CodePage1252, BytesAreThemselvesAndOtherUnicodeIsAQuestionMark) {
    for (int i = 0; i <= 255; ++i) {
        EXPECT_EQ(UnitToCodePage1252(static_cast<char16_t>(i)), i);
    }
    // No unit above 255 outside the table may land on a control byte (its low 8 bits).
    for (const char16_t wUnit : {char16_t(0x0100), char16_t(0x0119), char16_t(0x0391),
                                 char16_t(0x2028), char16_t(0xFFFF), char16_t(0xD800)}) {
        EXPECT_EQ(UnitToCodePage1252(wUnit), '?') << int(wUnit);
    }
}

TEST(CodePage1252, LettersAndDigitsComeFromAFixedTable) {
    const std::set<int> kHighLetters = {138, 140, 142, 154, 156, 158, 159, 170, 181, 186};
    for (int i = 0; i <= 255; ++i) {
        const bool bAscii = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z');
        const bool bLatin1 = i >= 192 && i != 215 && i != 247;
        EXPECT_EQ(IsLetterUnit(static_cast<char16_t>(i)),
                  bAscii || bLatin1 || kHighLetters.count(i))
            << i;
        EXPECT_EQ(IsDecimalDigitUnit(static_cast<char16_t>(i)), i >= '0' && i <= '9') << i;
    }
    // Superscript digits and fractions are not digits; a Unicode S caron is a letter.
    EXPECT_FALSE(IsLetterOrDigitUnit(178));
    EXPECT_FALSE(IsLetterOrDigitUnit(189));
    EXPECT_TRUE(IsLetterUnit(0x0160));
    EXPECT_FALSE(IsLetterUnit(0x2019));
}
