#include "html/KruEmbeddedParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string AsciiOf(const wstring& in_Text) {
    return std::string(in_Text.begin(), in_Text.end());
}

struct SplitCase {
    const char16_t* m_pText;
    const char16_t* m_pSeparator;
    const char* m_pName;
    const char* m_pAlign;
    const char* m_pFrame;
    const char* m_pWidth;
    const char* m_pHeight;
    const char* m_pOthers;
};

TEST(KruEmbeddedParserTest, SplitsNameSettingsAndOtherWords) {
    const SplitCase cases[] = {
        {u"clip.avi align=LEFT width=100 loop", u" ", "clip.avi", "LEFT", "", "100", "", " loop"},
        {u"pic", u" ", "pic", "", "", "", "", ""},
        {u"", u" ", "", "", "", "", "", ""},
        // Markers are found without regard to case and anywhere in the word.
        {u"a WIDTH=5", u" ", "a", "", "", "5", "", ""},
        {u"a valign=top", u" ", "a", "top", "", "", "", ""},
        {u"a Height=40 FRAME=Yes", u" ", "a", "", "Yes", "", "40", ""},
        // Empty words are skipped; the last word with a marker wins.
        {u"a  width=5", u" ", "a", "", "", "5", "", ""},
        {u"a width=5 width=7", u" ", "a", "", "", "7", "", ""},
        {u"a ", u" ", "a", "", "", "", "", ""},
        {u" a", u" ", "", "", "", "", "", " a"},
        // The first marker of the list decides for a word holding two.
        {u"a width=align=3", u" ", "a", "3", "", "", "", ""},
        {u"a width=", u" ", "a", "", "", "", "", ""},
        // Other separators; an empty one stands for a blank.
        {u"m,align=right,x,y", u",", "m", "right", "", "", "", ",x,y"},
        {u"m x", u"", "m", "", "", "", "", " x"},
        // A longer separator cuts at its first character; its rest opens the next word.
        {u"m;;x;;width=2", u";;", "m", "", "", "2", "", ";;;x"},
    };
    for (const SplitCase& test : cases) {
        SCOPED_TRACE(AsciiOf(test.m_pText));
        const KruEmbeddedParser parser(test.m_pText, test.m_pSeparator);
        EXPECT_EQ(AsciiOf(parser.GetName()), test.m_pName);
        EXPECT_EQ(AsciiOf(parser.GetAlign()), test.m_pAlign);
        EXPECT_EQ(AsciiOf(parser.GetFrame()), test.m_pFrame);
        EXPECT_EQ(AsciiOf(parser.GetWidth()), test.m_pWidth);
        EXPECT_EQ(AsciiOf(parser.GetHeight()), test.m_pHeight);
        EXPECT_EQ(AsciiOf(parser.GetOtherAttributes()), test.m_pOthers);
    }
}

}  // namespace
