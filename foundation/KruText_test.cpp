#include "foundation/KruText.h"

#include <gtest/gtest.h>

#include <cstring>

// ---- Conversion ----

TEST(WidenNarrow, EveryByteSurvivesTheRoundTrip) {
    std::string bytes;
    for (int i = 0; i <= 255; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    wstring wide;
    ASSERT_TRUE(WidenText(wide, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ASSERT_EQ(wide.size(), 256u);
    for (int i = 0; i <= 255; ++i) {
        EXPECT_EQ(wide[i], i) << "byte " << i << " must widen without code-page translation";
    }
    EXPECT_EQ(NarrowText(wide), bytes);

    char buffer[257];
    ASSERT_EQ(NarrowText(buffer, sizeof buffer, wide), 257u);
    EXPECT_EQ(std::memcmp(buffer, bytes.data(), 256), 0);
    EXPECT_EQ(buffer[256], '\0');
}

TEST(WidenNarrow, WidenTakesExactlyCountBytesAndReplacesTheOutput) {
    wstring wide = u"old content";
    ASSERT_TRUE(WidenText(wide, "a\0b\xe9zzz", 4));
    EXPECT_EQ(wide, wstring(u"a\0b\xe9", 4));
    ASSERT_TRUE(WidenText(wide, "", 0));
    EXPECT_TRUE(wide.empty());
}

TEST(WidenNarrow, UnitsAbove255NarrowToTheirCodePage1252Byte) {
    const struct {
        char16_t wUnit;
        unsigned char byte;
    } kCases[] = {
        {0x2019, 146},  // right single quotation mark, e.g. from "&#8217;"
        {0x2018, 145}, {0x201C, 147}, {0x201D, 148},
        {0x2014, 151}, {0x2013, 150}, {0x20AC, 128},  // euro sign
        {0x2122, 153},                                // trade mark sign
        {0x0100, '?'},  // no code page 1252 form: never its low byte (0)
        {0x4E2D, '?'},  // low byte 0x2D would be a hyphen
    };
    for (const auto& c : kCases) {
        const wstring wide(1, c.wUnit);
        EXPECT_EQ(NarrowText(wide), std::string(1, static_cast<char>(c.byte))) << int(c.wUnit);
    }
}

TEST(WidenNarrow, BufferFormWritesTheZeroAndRefusesATooSmallBuffer) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(NarrowText(buffer, sizeof buffer, u""), 1u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');

    EXPECT_EQ(NarrowText(buffer, sizeof buffer, u"abc"), 4u);
    EXPECT_STREQ(buffer, "abc");

    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(NarrowText(buffer, sizeof buffer, u"abcd"), 0u);  // no room for the zero
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
}

// ---- Numbers ----

TEST(Numbers, TextToLongReadsTheLeadingDecimalValue) {
    const struct {
        wstring_view text;
        std::int32_t lExpected;
    } kCases[] = {
        {u"  42abc", 42},
        {u"\t\n\v\f\r7", 7},
        {u"-5", -5},
        {u"+7", 7},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"--5", 0},
        {u"- 5", 0},
        {u"2147483647", 2147483647},
        {u"2147483648", -2147483647 - 1},
        {u"4294967295", -1},
        {u"4294967296", -1},            // overflow: all bits set
        {u"99999999999999999999", -1},  // far beyond, without wrapping
        {u"-4294967295", 1},            // two's complement of the unsigned value
        {u"-4294967296", -1},           // overflow whatever the sign
        {u"00000000000000000012", 12},  // leading zeros never overflow
        {u"\xB2"
         u"5",
         0},  // a superscript two is not a digit
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(TextToLong(c.text), c.lExpected) << NarrowText(c.text);
        EXPECT_EQ(TextToInt(c.text), c.lExpected) << NarrowText(c.text);
    }
}

TEST(Numbers, ParseDecimalTakesOnlyWholeTextsOfAtMostTenDigits) {
    const struct {
        wstring_view text;
        std::int32_t lExpected;
    } kCases[] = {
        {u"", 0},
        {u"12a", 0},
        {u"12345678901", 0},  // eleven digits
        {u"0000000042", 42},
        {u"9999999999", -1},
        {u"4294967295", -1},
        {u"153", 153},
        {u" 5", 0},
        {u"-5", 0},
        {u"+5", 0},
        {u"1\xB9", 0},  // superscript one
        {u"\xBD", 0},   // one half
        {u"\x663", 0},  // an Arabic-Indic digit
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ParseDecimal(c.text), c.lExpected) << NarrowText(c.text);
    }
}

TEST(Numbers, FormattersWriteTheirPrintfForms) {
    wstring out = u"previous";
    const struct {
        bool bResult;
        wstring out;
        wstring_view expected;
    } kCases[] = {
        {FormatHex32(out, 255), out, u"000000ff"},
        {FormatHex32(out, 0xDEADBEEF), out, u"deadbeef"},
        {FormatULong(out, 7, true), out, u"0000000007"},
        {FormatULong(out, 7, false), out, u"7"},
        {FormatULong(out, 4294967295u, true), out, u"4294967295"},
        {FormatUShort4(out, 42, true), out, u"0042"},
        {FormatUShort4(out, 65535, true), out, u"65535"},
        {FormatUShort4(out, 0, false), out, u"0"},
        {FormatUnsigned5(out, 42, true), out, u"00042"},
        {FormatUnsigned5(out, 42, false), out, u"42"},
        {FormatHexByte(out, 10), out, u"0a"},
        {FormatHexByte(out, 255), out, u"ff"},
        {FormatByte3(out, 7, true), out, u"007"},
        {FormatByte3(out, 7, false), out, u"7"},
        {FormatByte3(out, 255, true), out, u"255"},
    };
    for (const auto& c : kCases) {
        EXPECT_TRUE(c.bResult);
        EXPECT_EQ(c.out, c.expected);
    }
}

// ---- Case ----

TEST(Case, OnlyAsciiLettersChange) {
    EXPECT_EQ(ToLowerText(u"\xC0"
                          u"B"),
              u"\xC0"
              u"b");
    EXPECT_EQ(ToUpperText(u"\xE0"
                          u"b"),
              u"\xE0"
              u"B");
    EXPECT_EQ(ToLowerText(u"ABC xyz @[`{"), u"abc xyz @[`{");
    EXPECT_EQ(ToUpperText(u"ABC xyz @[`{"), u"ABC XYZ @[`{");
    EXPECT_EQ(ToLowerText(u"\x8A\x8C\xDE"), u"\x8A\x8C\xDE");
    // Every length up to past three chunks of the upper-casing loop, each unit in every
    // position, also written into a string that held a longer text before.
    const wstring_view kUnits = u"az`{\xE9Mq";
    const wstring_view kUpper = u"AZ`{\xE9MQ";
    wstring into(80, u'x');
    for (std::size_t lLength = 0; lLength <= 50; ++lLength) {
        wstring text;
        wstring expected;
        for (std::size_t i = 0; i < lLength; ++i) {
            text += kUnits[(i + lLength) % kUnits.size()];
            expected += kUpper[(i + lLength) % kUpper.size()];
        }
        EXPECT_EQ(ToUpperText(text), expected) << lLength;
        ToUpperText(into, text);
        EXPECT_EQ(into, expected) << lLength;
    }
}

// ---- Separators and words ----

TEST(Separators, SkipSeparatorsMovesOverTheFourSeparatorsOnly) {
    const wstring_view text = u" \t\n\rx\v \f";
    const struct {
        TextPosition lFrom;
        bool bForward;
        TextPosition lExpected;
    } kCases[] = {
        {0, true, 4},
        {3, false, kNoPosition},
        {4, true, 4},
        {4, false, 4},
        {6, true, 7},
        {6, false, 5},
        {8, true, 8},
        {100, false, 100},
        {kNoPosition, true, kNoPosition},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SkipSeparators(text, c.lFrom, c.bForward), c.lExpected)
            << c.lFrom << (c.bForward ? " forward" : " backward");
    }
    EXPECT_FALSE(IsSeparatorAt(text, kNoPosition));
    EXPECT_FALSE(IsSeparatorAt(text, 8));
    EXPECT_FALSE(IsSeparatorAt(text, 5));  // vertical tab
    EXPECT_TRUE(IsSeparatorAt(text, 6));
}

TEST(Separators, TrimSeparators) {
    const struct {
        wstring_view in;
        bool bResult;
        wstring_view expected;
    } kCases[] = {
        {u" \ta b\r\n", true, u"a b"},
        {u" \t ", false, u""},
        {u"", false, u""},
        {u"x", true, u"x"},
        {u"\vx\f", true, u"\vx\f"},  // vertical tab and form feed are not separators
        {u"\xA0x\xA0", true, u"\xA0x\xA0"},
    };
    for (const auto& c : kCases) {
        wstring out = u"stale";
        EXPECT_EQ(TrimSeparators(c.in, out), c.bResult) << NarrowText(c.in);
        EXPECT_EQ(out, c.expected) << NarrowText(c.in);
    }
    wstring same = u"  in place  ";
    EXPECT_TRUE(TrimSeparators(same, same));
    EXPECT_EQ(same, u"in place");
}

TEST(Separators, FindNextAndPreviousSeparator) {
    const wstring_view text = u"ab cd\tef";
    EXPECT_EQ(FindNextSeparator(text, 0), 2u);
    EXPECT_EQ(FindNextSeparator(text, 2), 2u);
    EXPECT_EQ(FindNextSeparator(text, 3), 5u);
    EXPECT_EQ(FindNextSeparator(text, 6), kNoPosition);
    EXPECT_EQ(FindNextSeparator(text, 100), kNoPosition);
    EXPECT_EQ(FindPrevSeparator(text, 7), 5u);
    EXPECT_EQ(FindPrevSeparator(text, 5), 5u);
    EXPECT_EQ(FindPrevSeparator(text, 4), 2u);
    EXPECT_EQ(FindPrevSeparator(text, 1), kNoPosition);
    EXPECT_EQ(FindPrevSeparator(text, 100), 5u);  // beyond the end counts as the last unit
    EXPECT_EQ(FindPrevSeparator(u"ab ", 100), 2u);
    EXPECT_EQ(FindPrevSeparator(u"", 0), kNoPosition);
}

TEST(Words, FindNextWordStart) {
    const struct {
        wstring_view text;
        TextPosition lFrom;
        bool bAlsoHyphen;
        TextPosition lExpected;
    } kCases[] = {
        {u"one two", 0, false, 4},
        {u"one-two", 0, true, 4},
        {u"one-two", 0, false, kNoPosition},
        {u"one ", 0, false, kNoPosition},      // no word follows
        {u"one \t\r\ntwo", 0, false, 7},       // all separators skipped behind the break
        {u"one\ttwo", 0, false, kNoPosition},  // a tab does not end a word
        {u"one two three", 4, false, 8},
        {u"   one two", 0, false, 7},  // leading separators belong to no word
        {u"a - b", 0, true, 2},        // the space comes before the hyphen
        {u"a-b c", 0, true, 2},
        {u"abc", 10, true, kNoPosition},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FindNextWordStart(c.text, c.lFrom, c.bAlsoHyphen), c.lExpected)
            << NarrowText(c.text) << " from " << c.lFrom;
    }
}

TEST(Words, IsSingleWordUsesTheFixedLetterTable) {
    const struct {
        wstring_view text;
        bool bExpected;
    } kCases[] = {
        {u"word", true},
        {u"two words", false},
        {u"word ", false},
        {u"#abc", true},  // the first character is not examined
        {u"", true},
        {u"  ", true},
        {u"  x", true},
        {u"  word", true},
        {u"x9", true},
        {u"ab-c", false},
        {u"caf\xE9", true},
        {u"\xC6r\xF8", true},
        {u"na\xEFve", true},
        {u"\x8Akoda", true},
        {u"a\xD7"
         u"b",
         false},  // multiplication sign
        {u"a\xF7"
         u"b",
         false},            // division sign
        {u"a\xB2", false},  // superscript two
        {u"a\xA0"
         u"b",
         false},  // no-break space
        {u"a\x92"
         u"b",
         false},              // right single quotation mark
        {u"a\x161", true},    // Unicode s caron, a code page 1252 letter
        {u"a\x2019", false},  // Unicode right single quotation mark
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsSingleWord(c.text), c.bExpected) << NarrowText(c.text);
    }
}

TEST(Words, CapitaliseWords) {
    const struct {
        wstring_view in;
        wstring_view expected;
    } kCases[] = {
        {u"jean-paul sartre", u"Jean-Paul Sartre"},
        {u"  the  old\tman", u"  The  Old\tman"},
        {u"\xE9mile zola", u"\xE9mile Zola"},  // only a to z change
        {u"", u""},
        {u"   ", u"   "},
        {u"a - b", u"A - B"},
        {u"end ", u"End "},
    };
    for (const auto& c : kCases) {
        wstring text(c.in);
        CapitaliseWords(text);
        EXPECT_EQ(text, c.expected) << NarrowText(c.in);
    }
}

// ---- Search, replace and split ----

// The searches read eight units at a time: matches in every place of a block, in the tail
// behind the last whole block, and starts inside a block all answer as the plain search does.
TEST(Search, FindEitherUnitAndFindTextAnswerAsThePlainSearch) {
    for (std::size_t lSize = 0; lSize <= 40; ++lSize) {
        for (std::size_t lMatch = 0; lMatch <= lSize; ++lMatch) {
            wstring text(lSize, u'x');
            if (lMatch < lSize) {
                text[lMatch] = u'<';
            }
            if (lMatch + 3 < lSize) {
                text[lMatch + 3] = u'\xFF3C';  // the same low byte as "<": no match
            }
            for (std::size_t lFrom = 0; lFrom <= lSize + 1; ++lFrom) {
                const wstring_view view(text);
                EXPECT_EQ(FindEitherUnit(view, lFrom, u'<', u'>'), view.find(u'<', lFrom))
                    << lSize << " " << lMatch << " " << lFrom;
                EXPECT_EQ(FindText(view, u"<x", lFrom), view.find(u"<x", lFrom))
                    << lSize << " " << lMatch << " " << lFrom;
            }
        }
    }
    EXPECT_EQ(FindEitherUnit(u"abcdefghij>", 0, u'<', u'>'), 10u);
    EXPECT_EQ(FindText(u"aaaaaaaaaaaaab", u"ab"), 12u);
    EXPECT_EQ(FindText(u"abc", u""), 0u);
    EXPECT_EQ(FindText(u"abc", u"", 3), 3u);
    EXPECT_EQ(FindText(u"abc", u"", 4), wstring_view::npos);
    EXPECT_EQ(FindText(u"abc", u"abcd"), wstring_view::npos);
}

TEST(Replace, ReplaceAll) {
    const struct {
        wstring_view text;
        wstring_view find;
        wstring_view replacement;
        bool bIgnoreCase;
        wstring_view expected;
        std::uint16_t wCount;
    } kCases[] = {
        {u"aaa", u"a", u"aa", false, u"aaaaaa", 3},  // the replacement is not searched again
        {u"Hello hello", u"HELLO", u"x", true, u"x x", 2},
        {u"Hello hello", u"HELLO", u"x", false, u"Hello hello", 0},
        {u"Hello hello", u"hello", u"x", false, u"Hello x", 1},
        {u"aaaa", u"aa", u"b", false, u"bb", 2},  // matches do not overlap
        {u"aAaA", u"aa", u"xyz", true, u"xyzxyz", 2},
        {u"AbcABC", u"b", u"", true, u"AcAC", 2},
        {u"\xC9t\xE9", u"\xE9", u"e", true, u"\xC9te", 1},  // accented letters match exactly
        {u"abc", u"", u"x", false, u"abc", 0},              // an empty search matches nothing
        {u"abc", u"", u"x", true, u"abc", 0},
        {u"", u"a", u"b", false, u"", 0},
        {u"a.b.c", u".", u"..", false, u"a..b..c", 2},
    };
    for (const auto& c : kCases) {
        wstring text(c.text);
        EXPECT_EQ(ReplaceAll(text, c.find, c.replacement, c.bIgnoreCase), c.wCount)
            << NarrowText(c.text) << " / " << NarrowText(c.find);
        EXPECT_EQ(text, c.expected) << NarrowText(c.text) << " / " << NarrowText(c.find);
    }
}

// A text with room to spare is changed in place; the result must be the same as when it is
// rebuilt: growing (filled from the end), shrinking (moved towards the start), equal lengths.
TEST(Replace, ReplaceAllInTheTextsOwnRoom) {
    const struct {
        wstring_view find;
        wstring_view replacement;
        wstring_view expected;
    } kCases[] = {
        {u"</T>", u"</T> after", u"<T>a</T> afterb<T>c</T> after</T> afterd"},
        {u"</T>", u"", u"<T>ab<T>cd"},
        {u"</T>", u"[/t]", u"<T>a[/t]b<T>c[/t][/t]d"},
        {u"<T>", u"<T BORDER=1>", u"<T BORDER=1>a</T>b<T BORDER=1>c</T></T>d"},
    };
    for (const auto& c : kCases) {
        for (const std::size_t room : {std::size_t{0}, std::size_t{200}}) {
            wstring text = u"<T>a</T>b<T>c</T></T>d";
            text.reserve(text.size() + room);
            ReplaceAll(text, c.find, c.replacement, false);
            EXPECT_EQ(text, c.expected) << NarrowText(c.replacement) << " room " << room;
        }
    }
}

TEST(Replace, ReplaceAllCountHoldsAtItsLimit) {
    wstring text(70000, u'a');
    EXPECT_EQ(ReplaceAll(text, u"a", u"b", false), 65535);
    EXPECT_EQ(text, wstring(70000, u'b'));
}

TEST(Replace, ReplaceAllWithPiecesOfItsOwnText) {
    wstring text = u"abab";
    text.reserve(64);  // room to grow in place: the replacement must be read before it moves
    const wstring_view find(text.data(), 1);             // "a"
    const wstring_view replacement(text.data() + 1, 3);  // "bab"
    EXPECT_EQ(ReplaceAll(text, find, replacement, false), 2);
    EXPECT_EQ(text, u"babbbabb");
}

TEST(Replace, ReplaceFirstAndInsertAtMarker) {
    wstring text = u"a-b-c";
    EXPECT_TRUE(ReplaceFirst(text, u"-", u"+"));
    EXPECT_EQ(text, u"a+b-c");
    EXPECT_FALSE(ReplaceFirst(text, u"B", u"x"));
    EXPECT_EQ(text, u"a+b-c");
    EXPECT_TRUE(ReplaceFirst(text, u"", u">"));
    EXPECT_EQ(text, u">a+b-c");

    const struct {
        wstring_view marker;
        wstring_view insertion;
        bool bBefore;
        bool bResult;
        wstring_view expected;
    } kCases[] = {
        {u"b", u"X", true, true, u"aXb"}, {u"b", u"X", false, true, u"abX"},
        {u"z", u"X", true, false, u"ab"}, {u"B", u"X", true, false, u"ab"},
        {u"a", u"", false, true, u"ab"},  {u"ab", u"-", false, true, u"ab-"},
    };
    for (const auto& c : kCases) {
        wstring marked = u"ab";
        EXPECT_EQ(InsertAtMarker(marked, c.marker, c.insertion, c.bBefore), c.bResult);
        EXPECT_EQ(marked, c.expected);
    }
}

TEST(Replace, ExtractBetween) {
    const struct {
        wstring_view text;
        wstring_view start;
        wstring_view end;
        wstring_view expected;
    } kCases[] = {
        {u"Name: <B>Bob</B>", u"<b>", u"</b>", u"<B>Bob"},
        {u"Name: <B>Bob</B>", u"<b>", u"</B>", u"<B>Bob</B>"},  // end with capitals never matches
        {u"Name: <B>Bob</B>", u"<i>", u"</b>", u""},
        {u"xx<a>1</a><a>2</a>", u"<A>", u"</a>", u"<a>1"},
        {u"aXa", u"a", u"a", u"aX"},  // the end is looked for behind the start
    };
    for (const auto& c : kCases) {
        wstring out = u"stale";
        EXPECT_EQ(ExtractBetween(out, c.text, c.start, c.end), c.expected) << NarrowText(c.text);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Split, SplitTextKeepsEveryPieceAndTheAppendedDelimiter) {
    const struct {
        wstring_view text;
        wstring_view delimiter;
        std::vector<wstring> parts;
    } kCases[] = {
        {u"4.0.0.1", u".", {u"4", u"0", u"0", u"1"}},
        {u"a|b", u"|", {u"a", u"b"}},
        {u"abc", u",", {u"abc"}},
        {u"a,,b", u",", {u"a", u"", u"b"}},
        {u",a,", u",", {u"", u"a", u""}},
        {u"", u",", {u""}},
        {u"a;b", u";x", {u"a", u"b"}},  // only the delimiter's first unit counts
    };
    for (const auto& c : kCases) {
        wstring text(c.text);
        std::vector<wstring> parts = {u"stale"};
        SplitText(text, parts, c.delimiter);
        EXPECT_EQ(parts, c.parts) << NarrowText(c.text);
        EXPECT_EQ(text, wstring(c.text) + c.delimiter.front()) << NarrowText(c.text);
    }
    wstring text = u"a,b";
    std::vector<wstring> parts;
    SplitText(text, parts, u"");
    EXPECT_EQ(parts, std::vector<wstring>{u"a,b"});
    EXPECT_EQ(text, u"a,b");
}

TEST(Filters, LineBreakPairsDigitsAndAlphanumerics) {
    wstring out;
    RemoveLineBreakPairs(out, u"a\r\nb\n\rc\r\r\n");
    EXPECT_EQ(out, u"ab\n\rc\r");

    KeepAlphanumerics(out, u"R2-D2, \xC9t\xE9!_z");
    EXPECT_EQ(out, u"R2D2tz");

    EXPECT_TRUE(ContainsDigit(u"abc7"));
    EXPECT_FALSE(ContainsDigit(u"abc\xB2\xBD"));
    EXPECT_FALSE(ContainsDigit(u""));

    wstring text = u"line";
    AppendNewline(text);
    EXPECT_EQ(text, u"line\n");
}
