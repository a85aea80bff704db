#include "html/KruColour.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParseColour, HexadecimalFormsAndNames) {
    const struct {
        std::string text;
        std::uint32_t lExpected;
    } kCases[] = {
        {"#FF8000", 0x000080FF},
        {"#ff8000", 0x000080FF},
        {"#ff8000ee", 0x000080FF},  // characters after the seventh are ignored
        {"#fff", 0},                // too short: taken as a name
        {"#gg0000", 0},             // "g" counts 0
        {"#1g2h3i", 0x00302010},
        {"#000000", 0},
        {"White", 0x00FFFFFF},
        {"ltGray", 0x00D3D3D3},
        {"LTGREY", 0x00D3D3D3},
        {"dkgreen", 0x00006400},
        {"DKRed", 0x0000008B},
        {"lt", 0},  // "light" alone is no colour
        {"ltx", 0},
        {"cornflowerblue", 0},
        {"cornflower", 0x00ED9564},
        {"gold", 0x0000D7FF},
        {"darkturquoise", 0x00D1CE00},
        {"darkseagreen", 0x008FBC8F},
        {"aliceblue", 0x00FFF8F0},
        {"yellowgreen", 0x0032CD9A},
        {"rebeccapurple", 0},  // not in the table
        {"", 0},
        {" red", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ParseColour(c.text), c.lExpected) << c.text;
    }
}

TEST(FormatColour, WritesLowerCaseHexadecimal) {
    EXPECT_EQ(FormatColour(0x00FFA500), "#00a5ff");
    EXPECT_EQ(FormatColour(0), "#000000");
    EXPECT_EQ(FormatColour(0xFF123456), "#563412");  // the high byte is not part of the colour
    const std::string first = FormatColour(0x0000FF);
    const std::string second = FormatColour(0xFF0000);
    EXPECT_EQ(first, "#ff0000");  // a later call does not change an earlier text
    EXPECT_EQ(second, "#0000ff");
    for (const char* name : {"navy", "tomato", "gainsboro", "lightgoldenrodyellow"}) {
        EXPECT_EQ(ParseColour(FormatColour(ParseColour(name))), ParseColour(name)) << name;
    }
}
