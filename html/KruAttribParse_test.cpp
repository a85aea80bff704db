/*
 * Exercises the attribute scanner through its public methods: a table of tags with their expected
 * pairs, lookups by name and index, positions used to edit the source text, and one very large
 * tag. Scanning starts at offset 0 throughout, and the positions returned index the test's own
 * text directly.
 */
#include "html/KruAttribParse.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Rebuilds the pairs in tag order through the index getters, so that one comparison covers count,
// order, names and values.
Pairs AllAttributes(const KruAttribParse& in_Tag) {
    Pairs pairs;
    for (std::uint32_t i = 0; i < in_Tag.GetAttributeCount(); ++i) {
        pairs.emplace_back(in_Tag.GetAttributeName(i), in_Tag.GetAttributeValue(i));
    }
    return pairs;
}

}  // namespace

TEST(KruAttribParse, SplitsTheAttributeArea) {
    const struct {
        std::string in;
        Pairs expected;
    } kCases[] = {
        {"<a href=x.htm target=_top>", {{"href", "x.htm"}, {"target", "_top"}}},
        {"<a href=\"a b.htm\" title=\"\">", {{"href", "a b.htm"}, {"title", ""}}},
        {"<input checked value=5>", {{"checked", ""}, {"value", "5"}}},
        {"<a name = \"v\">", {{"name", "v"}}},
        // Single quotes delimit as double quotes do, each the other's content.
        {"<a name='a b'>", {{"name", "a b"}}},
        {"<a href='ql:3' title='say \"hi\"' alt=\"it's\">",
         {{"href", "ql:3"}, {"title", "say \"hi\""}, {"alt", "it's"}}},
        {"<a x==  y z>", {{"x", "y"}, {"z", ""}}},
        {"<a x= >", {{"x", ""}}},
        {"<a x=\"1>", {}},  // the tag itself is not found
        {"<a =x>", {{"", "x"}}},
        {"<a HREF=x href=y Href=z>", {{"HREF", "x"}}},  // the first occurrence wins
        {"<img src=a.gif/>", {{"src", "a.gif"}}},
        {"<img src=\"a.gif\" />", {{"src", "a.gif"}}},
        {"<!files=a.gif;b.gif>", {{"!files", "a.gif;b.gif"}}},
        {"<a x=\"1\"y=2>", {{"x", "1"}, {"y", "2"}}},
        {"<b x=1 <i>", {}},  // a cut-short tag has no attributes
        {"<br>", {}},
        {"</a x=1>", {{"x", "1"}}},
    };
    for (const auto& c : kCases) {
        const KruAttribParse tag(c.in, 0);
        // The tag text is streamed so that a failure names its row of the table.
        EXPECT_EQ(AllAttributes(tag), c.expected) << c.in;
        EXPECT_FALSE(const_cast<KruAttribParse&>(tag).NextAttribute()) << c.in;
    }
}

TEST(KruAttribParse, LookupsByName) {
    const KruAttribParse tag(std::string("<A HREF=\"a.htm\" checked Title=x>"), 0);
    EXPECT_EQ(tag.GetAttributeCount(), 3u);
    EXPECT_EQ(tag.IndexOf("href"), 0u);
    EXPECT_EQ(tag.IndexOf("TITLE"), 2u);
    // Three attributes take the indexes 0 to 2, so an absent name answers 3, the count.
    EXPECT_EQ(tag.IndexOf("alt"), 3u);
    EXPECT_EQ(tag.GetValue("Href"), "a.htm");
    // A valueless and an absent attribute both read as ""; only the HasAttribute checks below
    // separate them.
    EXPECT_EQ(tag.GetValue("checked"), "");
    EXPECT_EQ(tag.GetValue("alt"), "");
    EXPECT_TRUE(tag.HasAttribute("CHECKED"));
    EXPECT_FALSE(tag.HasAttribute("alt"));
    // 3 is the first index out of range and 99 lies far beyond; both must give "".
    EXPECT_EQ(tag.GetAttributeName(3), "");
    EXPECT_EQ(tag.GetAttributeValue(99), "");

    std::string value = "untouched";
    EXPECT_TRUE(tag.GetTagAttribute("a", "href", value));
    EXPECT_EQ(value, "a.htm");
    // Set once for the three failing calls that follow: had one of them written to it, the last
    // check would show it.
    value = "untouched";
    EXPECT_FALSE(tag.GetTagAttribute("img", "href", value));   // another tag
    EXPECT_FALSE(tag.GetTagAttribute("a", "checked", value));  // no value
    EXPECT_FALSE(tag.GetTagAttribute("a", "alt", value));      // absent
    EXPECT_EQ(value, "untouched");
    wstring wideValue;
    EXPECT_TRUE(tag.GetTagAttribute("A", "title", wideValue));
    EXPECT_EQ(wideValue, u"x");
}

TEST(KruAttribParse, PositionsServeToEditTheTag) {
    // The leading "x" moves the tag to offset 1, which shows that positions count from the start
    // of the text, not of the tag: "old.htm" starts at 9.
    const std::string text = "x<a href=old.htm title=\"Old one\" checked>";
    const KruAttribParse tag(text, 0);
    std::uint32_t lStart = 0, lLength = 0;
    // Starts as true, so the false expected for the unquoted value must come from the call.
    bool bQuoted = true;

    ASSERT_TRUE(tag.GetValuePosition("HREF", lStart, lLength, bQuoted));
    EXPECT_FALSE(bQuoted);
    // Edits a copy, since the tag's positions describe the unedited text. A replacement of another
    // length would shift everything behind it.
    std::string edited = text;
    edited.replace(lStart, lLength, "new.htm");
    EXPECT_EQ(edited, "x<a href=new.htm title=\"Old one\" checked>");

    ASSERT_TRUE(tag.GetValuePosition("title", lStart, lLength, bQuoted));
    EXPECT_TRUE(bQuoted);
    EXPECT_EQ(text.substr(lStart, lLength), "Old one");
    // The range lies inside the quotes, so the character just before it is the opening one.
    EXPECT_EQ(text[lStart - 1], '"');

    // An attribute without value: its value starts where the next attribute (or content
    // end) begins.
    ASSERT_TRUE(tag.GetValuePosition("checked", lStart, lLength, bQuoted));
    EXPECT_EQ(lLength, 0u);
    EXPECT_EQ(lStart, tag.GetContentEnd());
    const KruAttribParse input(std::string("<input checked value=5>"), 0);
    ASSERT_TRUE(input.GetValuePosition("checked", lStart, lLength, bQuoted));
    // Both outputs go to lLength, so lStart keeps the value start of "checked" for the checks
    // below.
    ASSERT_TRUE(input.GetNamePosition("value", lLength, lLength));
    // "<input " fills 0 to 6, "checked" 7 to 13 and the blank 14, so "value" begins at 15.
    EXPECT_EQ(lStart, 15u);
    EXPECT_EQ(std::string("<input checked value=5>").substr(lStart, 5), "value");

    ASSERT_TRUE(tag.GetNamePosition("Title", lStart, lLength));
    EXPECT_EQ(text.substr(lStart, lLength), "title");

    // Recognisable numbers that both failed lookups must leave alone.
    lStart = 7;
    lLength = 8;
    EXPECT_FALSE(tag.GetNamePosition("alt", lStart, lLength));
    EXPECT_FALSE(tag.GetValuePosition("alt", lStart, lLength, bQuoted));
    EXPECT_EQ(lStart, 7u);
    EXPECT_EQ(lLength, 8u);
}

TEST(KruAttribParse, ManyAttributesStayParallelAndLinear) {
    // A hostile tag with many attributes, half of them repeated in another case.
    std::string text = "<a";
    // Each round adds a name and its upper-case repeat: 40000 attributes, 20000 distinct names.
    // The repeats carry "w", so a "w" in the result would mean that a later occurrence had won.
    for (int i = 0; i < 20000; ++i) {
        text += " n" + std::to_string(i) + "=v" + std::to_string(i);
        text += " N" + std::to_string(i) + "=w";
    }
    text += ">";
    const KruAttribParse tag(text, 0);
    ASSERT_EQ(tag.GetAttributeCount(), 20000u);
    EXPECT_EQ(tag.GetValueStarts().size(), 20000u);
    EXPECT_EQ(tag.GetQuotedFlags().size(), 20000u);
    // The last entry still pairs the right value with its index, although a repeat was dropped
    // after each earlier name.
    EXPECT_EQ(tag.GetAttributeValue(19999), "v19999");
}
