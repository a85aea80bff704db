// The book's table texts and attributes added to an article's tables.
#include "pages/KrdTableAttributes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "pages/BookAttributesTestSupport.h"

namespace {

using quillora::testing::BookAttributesTest;

// Table texts with a fixed list of types.
KrdTableTexts Texts(const char16_t* in_pBefore, const char16_t* in_pAfter,
                    const char16_t* in_pCommon) {
    // The map is static, so the lambda below can use it without capturing it, and the returned
    // texts stay usable after this function has ended.
    static const std::map<wstring, wstring> types = {{u"grid", u"CELLPADDING=2"}};
    KrdTableTexts texts;
    texts.m_BeforeTable = in_pBefore;
    texts.m_AfterTable = in_pAfter;
    texts.m_TableAttributes = in_pCommon;
    // The lookup is exact: "grid" gives "CELLPADDING=2", while "other" or "gridx" gives an empty
    // text, as a type that the book does not list.
    texts.m_TypeAttributes = [](const wstring& in_sType) {
        const auto found = types.find(in_sType);
        return found == types.end() ? wstring() : found->second;
    };
    return texts;
}

// Each row sends one text through ApplyTableAttributes and compares the whole result, so an
// unwanted insertion fails as surely as a missing one. The two kinds of attributes go to different
// places: in "<TABLE TYPE=grid>" the type's "CELLPADDING=2" follows the name "grid" and the common
// "WIDTH=100%" comes last before the ">". A blank goes in with the type's attributes even when
// these are empty, hence "TYPE=other >".
TEST(TableAttributesTest, TablesGetTheBooksTextsAndAttributes) {
    const struct {
        const char* m_pWhat;
        KrdTableTexts m_Texts;
        const char16_t* m_pText;
        const char16_t* m_pResult;
    } cases[] = {
        {"empty texts add nothing to tags nor after tables", Texts(u"", u"", u""),
         u"<TABLE BORDER=1><TR></TABLE>", u"<TABLE BORDER=1><TR></TABLE>"},
        {"common attributes before the tag's end", Texts(u"", u"", u"WIDTH=100%"),
         u"<TABLE BORDER=1></TABLE>", u"<TABLE BORDER=1 WIDTH=100%></TABLE>"},
        {"texts before and after every table", Texts(u"<CENTER>", u"</CENTER>", u""),
         u"<TABLE></TABLE>x<TABLE></TABLE>",
         u"<CENTER><TABLE></TABLE> </CENTER>x<CENTER><TABLE></TABLE> </CENTER>"},
        {"a type that ends the tag", Texts(u"", u"", u""), u"<TABLE TYPE=grid>",
         u"<TABLE TYPE=grid CELLPADDING=2>"},
        {"a type that ends the tag, with common attributes", Texts(u"", u"", u"WIDTH=100%"),
         u"<TABLE TYPE=grid>", u"<TABLE TYPE=grid CELLPADDING=2 WIDTH=100%>"},
        {"a type followed by another attribute", Texts(u"", u"", u""),
         u"<TABLE TYPE=grid BORDER=1>", u"<TABLE TYPE=grid CELLPADDING=2 BORDER=1>"},
        {"a lower-case type attribute in an upper-case tag", Texts(u"", u"", u""),
         u"<TABLE type=grid>", u"<TABLE type=grid CELLPADDING=2>"},
        {"the spaced form of the type attribute", Texts(u"", u"", u""),
         u"<TABLE TYPE = grid BORDER=0>", u"<TABLE TYPE = grid CELLPADDING=2 BORDER=0>"},
        {"a type that the book does not list gets a blank", Texts(u"", u"", u""),
         u"<TABLE TYPE=other>", u"<TABLE TYPE=other >"},
        {"a table without a type takes none of a later tag", Texts(u"", u"", u""),
         u"<TABLE BORDER=1><TR TYPE=grid><TD>x</TABLE>",
         u"<TABLE BORDER=1><TR TYPE=grid><TD>x</TABLE>"},
        {"lower-case tables are not treated", Texts(u"<CENTER>", u"</CENTER>", u"WIDTH=1"),
         u"<table TYPE=grid></table>", u"<table TYPE=grid></table>"},
        {"a quoted > does not end the tag", Texts(u"", u"", u"WIDTH=1"),
         u"<TABLE SUMMARY=\"a>b\" TYPE=grid>",
         u"<TABLE SUMMARY=\"a>b\" TYPE=grid CELLPADDING=2 WIDTH=1>"},
        {"a tag that no > closes gets only the text before it", Texts(u"<CENTER>", u"", u"WIDTH=1"),
         u"x<TABLE TYPE=grid", u"x<CENTER><TABLE TYPE=grid"},
        {"a tag cut short by another tag", Texts(u"", u"", u"WIDTH=1"), u"<TABLE <TR>",
         u"<TABLE <TR>"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        // The text is changed in place, so every row works on its own copy.
        wstring text = test.m_pText;
        // No flags and no before-embedded function: these rows see the book's texts alone.
        ApplyTableAttributes(text, test.m_Texts, 0, nullptr);
        EXPECT_EQ(NarrowText(test.m_pResult), NarrowText(text));
    }
}

// Checks where the before-embedded text lands, which positions the function is asked for, and that
// the markers appear only with the flag.
TEST(TableAttributesTest, TheBeforeEmbeddedTextIsMarkedAsAddedUnderFlag0x40) {
    std::vector<TextPosition> asked;
    const BeforeEmbeddedTextFn beforeEmbedded = [&](const wstring& in_Text, TextPosition in_lPos) {
        asked.push_back(in_lPos);
        // The position must point at the table itself in the text handed over, not at the place it
        // had in the source text.
        EXPECT_EQ(u"<TABLE", in_Text.substr(in_lPos, 6));
        return wstring(u"<H5>t</H5>");
    };
    const KrdTableTexts texts = Texts(u"<BR>", u"", u"");
    wstring text = u"a<TABLE></TABLE>b<TABLE></TABLE>";
    ApplyTableAttributes(text, texts, 0, beforeEmbedded);
    EXPECT_EQ("a<BR><H5>t</H5><TABLE></TABLE>b<BR><H5>t</H5><TABLE></TABLE>", NarrowText(text));
    // Each position is asked in the text as it is then, with the earlier insertions.
    EXPECT_EQ((std::vector<TextPosition>{1, 31}), asked);

    text = u"<TABLE>";
    // The book's own "<BR>" stays outside the markers; only the text from the function is
    // enclosed. This call adds a position to the asked list too, which is why the list is compared
    // before it.
    ApplyTableAttributes(text, texts, 0x40, beforeEmbedded);
    EXPECT_EQ("<BR><!**HOSAFA**><H5>t</H5><!**SOF_HOSAFA**><TABLE>", NarrowText(text));
}

// Pins the reported end of the type name for plain, spaced, missing and unlisted names. In "<TABLE
// TYPE = grid>" the name starts at 14 and ends at 18, where the ">" is; in "<TABLE TYPE=>" start
// and end are both 12, an empty name.
TEST(TableAttributesTest, TheTypeNameEndsAtABlankOrTheTagAndNeverBeforeItStarts) {
    const KrdTableTexts texts = Texts(u"", u"", u"");
    const struct {
        const char16_t* m_pTag;
        TextPosition m_lValueEnd;
        const char16_t* m_pAttributes;
    } cases[] = {
        {u"<TABLE TYPE=grid>", 16, u"CELLPADDING=2"},
        {u"<TABLE TYPE=grid BORDER=1>", 16, u"CELLPADDING=2"},
        {u"<TABLE TYPE = grid>", 18, u"CELLPADDING=2"},
        {u"<TABLE TYPE=>", 12, u""},
        {u"<TABLE TYPE = >", 14, u""},
        {u"<TABLE TYPE=gridx>", 17, u""},
    };
    for (const auto& test : cases) {
        const wstring tag = test.m_pTag;
        // A plain search is enough here, as none of these tags has a ">" inside a quoted value.
        const TextPosition tagEnd = static_cast<TextPosition>(tag.find(u'>'));
        const TextPosition typePos = FindTypeAttribute(tag, 0, tagEnd);
        // "<TABLE " takes 7 units, so the attribute starts at 7 in every row. A wrong position
        // ends the test, since the calls below depend on it.
        ASSERT_EQ(7u, typePos) << NarrowText(tag);
        // 0 is none of the expected ends, so an end that was never set is noticed.
        TextPosition valueEnd = 0;
        EXPECT_EQ(NarrowText(test.m_pAttributes),
                  NarrowText(GetTypeTableAttributes(texts, tag, typePos, tagEnd, valueEnd)))
            << NarrowText(tag);
        EXPECT_EQ(test.m_lValueEnd, valueEnd) << NarrowText(tag);
        // The 4 is the length of "TYPE": the end may not fall inside the attribute's own name.
        EXPECT_GE(valueEnd, typePos + 4) << NarrowText(tag);
        EXPECT_LE(valueEnd, tagEnd) << NarrowText(tag);
    }
    // The same text with two tag ends: the table's ">" is at 6, so the cell's attribute at 11 is
    // out of range, and with the end at 20 it is found.
    EXPECT_EQ(kNoPosition, FindTypeAttribute(u"<TABLE><TD TYPE=grid>", 0, 6));
    EXPECT_EQ(11u, FindTypeAttribute(u"<TABLE><TD TYPE=grid>", 0, 20));
}

// The texts come from the book's attributes.
using TableAttributesBookTest = BookAttributesTest;

// Takes the path from stored attributes through GetTableTexts to the finished text. The type list
// holds one type per line, its name and its attributes parted by "|".
TEST_F(TableAttributesBookTest, TheBooksAttributesAreApplied) {
    WriteAttributes({{u"Before <table>", u"<CENTER>"},
                     {u"After </table>", u"</CENTER>"},
                     {u"Table attributes", u"WIDTH=90%"},
                     {u"Table Attribute Type", u"grid|CELLPADDING=2\r\nplain|BORDER=0\r\n"}});
    // The book is kept in a variable because the type attributes are read through it while the
    // tables are being treated.
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    wstring text = u"<TABLE TYPE=grid></TABLE><TABLE TYPE=plain ALIGN=left></TABLE>";
    ApplyTableAttributes(text, GetTableTexts(pBook.get()), 0, nullptr);
    EXPECT_EQ(
        "<CENTER><TABLE TYPE=grid CELLPADDING=2 WIDTH=90%></TABLE> </CENTER>"
        "<CENTER><TABLE TYPE=plain BORDER=0 ALIGN=left WIDTH=90%></TABLE> </CENTER>",
        NarrowText(text));

    // Without a book nothing but the before-embedded text is added.
    text = u"<TABLE TYPE=grid></TABLE>";
    // The type "grid" has no attributes without a book, so only the blank follows its name, and
    // flag 0 leaves the markers out.
    ApplyTableAttributes(text, GetTableTexts(nullptr), 0,
                         [](const wstring&, TextPosition) { return wstring(u"<HR>"); });
    EXPECT_EQ("<HR><TABLE TYPE=grid ></TABLE>", NarrowText(text));
}

}  // namespace
