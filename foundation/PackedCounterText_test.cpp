#include "foundation/PackedCounterText.h"

#include <gtest/gtest.h>

namespace {

wstring Chars(std::initializer_list<int> in_Values) {
    wstring text;
    for (int value : in_Values) {
        text.push_back(static_cast<char16_t>(value));
    }
    return text;
}

TEST(PackedCounterTextTest, EncodesCounterAndValuesLowByteFirst) {
    PackedCounterText packed;
    packed.InitFromText(u"");
    EXPECT_EQ(packed.GetCounter(), 0);
    std::int32_t lSecond = -7;
    EXPECT_EQ(packed.GetValues(&lSecond), 0);
    EXPECT_EQ(lSecond, 0);

    EXPECT_TRUE(packed.Increment());
    EXPECT_EQ(packed.GetText(), Chars({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    PackedCounterText values;
    EXPECT_TRUE(values.SetValues(300, 5));
    EXPECT_EQ(values.GetText(), Chars({0, 0, 44, 1, 0, 0, 5, 0, 0, 0}));

    // Negative values and every byte round-trip through the text.
    PackedCounterText round;
    ASSERT_TRUE(round.SetValues(-2, 0x7F80FF01));
    PackedCounterText back;
    back.InitFromText(round.GetText());
    EXPECT_EQ(back.GetValues(&lSecond), -2);
    EXPECT_EQ(lSecond, 0x7F80FF01);
}

TEST(PackedCounterTextTest, ShortTextsAndWideUnitsDecode) {
    PackedCounterText packed;
    // A text cut after the first value's low byte: the rest counts as 0.
    packed.InitFromText(Chars({3, 1, 9}));
    EXPECT_EQ(packed.GetCounter(), 259);
    std::int32_t lSecond = -1;
    EXPECT_EQ(packed.GetValues(&lSecond), 9);
    EXPECT_EQ(lSecond, 0);
    // Only the low 8 bits of a character count.
    packed.InitFromText(Chars({0x0102, 0}));
    EXPECT_EQ(packed.GetCounter(), 2);
}

TEST(PackedCounterTextTest, CounterStopsAt256AndNeverBelowZero) {
    PackedCounterText packed;
    packed.InitFromText(u"");
    EXPECT_TRUE(packed.Decrement());
    EXPECT_EQ(packed.GetCounter(), 0);

    packed.InitFromText(Chars({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));  // 256
    ASSERT_EQ(packed.GetCounter(), 256);
    const wstring stored = packed.GetText();
    EXPECT_FALSE(packed.Increment());
    EXPECT_EQ(packed.GetCounter(), 257);
    EXPECT_EQ(packed.GetText(), stored);
    // Back within the limit the text follows again.
    EXPECT_TRUE(packed.Decrement());
    EXPECT_EQ(packed.GetText(), stored);
}

}  // namespace
