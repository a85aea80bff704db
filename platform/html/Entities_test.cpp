#include "platform/html/Entities.h"

#include <gtest/gtest.h>

namespace {

TEST(EntitiesTest, EveryFormOfACharacterGivesOneCodePoint) {
    struct Case {
        const char* m_pName;
        char32_t m_lCode;
    };
    const Case named[] = {
        {"mdash", 0x2014},
        {"hellip", 0x2026},
        {"euro", 0x20AC},
        {"dagger", 0x2020},
        {"Dagger", 0x2021},
        {"rarr", 0x2192},
        {"pi", 0x03C0},
        {"Pi", 0x03A0},
        {"eacute", 0xE9},
        {"nbsp", 0xA0},
        {"amp", '&'},
        {"apos", '\''},
        {"AElig", 0xC6},
        {"zwnj", 0x200C},
        {"yuml", 0xFF},
        // Unknown names, a wrong letter case and the empty name are no references.
        {"MDASH", 0},
        {"emdash", 0},
        {"", 0},
        {"mdash;", 0},
    };
    for (const Case& c : named) {
        EXPECT_EQ(plat::html::NamedEntity(c.m_pName), c.m_lCode) << c.m_pName;
    }
    // Numbers 0x80 to 0x9F mean their code page 1252 characters; the code page's holes stay.
    EXPECT_EQ(plat::html::NumericEntity(151), 0x2014u);
    EXPECT_EQ(plat::html::NumericEntity(0x80), 0x20ACu);
    EXPECT_EQ(plat::html::NumericEntity(0x81), 0x81u);
    EXPECT_EQ(plat::html::NumericEntity(8212), 0x2014u);
    EXPECT_EQ(plat::html::NumericEntity(65), 0x41u);
    EXPECT_EQ(plat::html::NumericEntity(0x1F600), 0x1F600u);
    for (const unsigned long long lBad : {0ULL, 0xD800ULL, 0xDFFFULL, 0x110000ULL, ~0ULL}) {
        EXPECT_EQ(plat::html::NumericEntity(lBad), 0xFFFDu) << lBad;
    }
}

}  // namespace
