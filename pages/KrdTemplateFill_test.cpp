// Filling a template in one pass: values are never searched for placeholders.
#include "pages/KrdTemplateFill.h"

#include <gtest/gtest.h>

#include <array>

#include "foundation/KruText.h"

namespace {

TEST(TemplateFillTest, PlaceholdersAreReplacedInOnePass) {
    const std::array<KrdTemplateValue, 4> values{{
        {u"**Title**", u"**Button** & <b>"},
        {u"**Button**", u"<A HREF='ql:x'>x</A>"},
        {u"**Date**", u""},
        {u"**DateLabel**", u"Written"},
    }};
    const struct {
        const char16_t* m_pTemplate;
        const char16_t* m_pExpected;
    } cases[] = {
        // A value that holds a placeholder keeps it as text.
        {u"<H1>**Title**</H1>**Button**", u"<H1>**Button** & <b></H1><A HREF='ql:x'>x</A>"},
        {u"**Title****Title**", u"**Button** & <b>**Button** & <b>"},
        // The longer of two placeholders that start at one place.
        {u"**DateLabel** **Date**.", u"Written ."},
        // Unknown placeholders, stray asterisks and a cut placeholder stay.
        {u"**Other** * ** **Titl", u"**Other** * ** **Titl"},
        {u"***Title**", u"***Button** & <b>"},
        {u"", u""},
        {u"no placeholders", u"no placeholders"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.m_pExpected, FillTemplate(test.m_pTemplate, values))
            << NarrowText(test.m_pTemplate);
    }
}

}  // namespace
