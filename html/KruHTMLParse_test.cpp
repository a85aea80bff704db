/*
 * Runs the HTML parser over small documents and checks two results: the log of hook calls that
 * RecordingParser keeps, and the document the parser writes out. In the log a start hook is
 * "+name", an end hook is "-name[content]", and a "!" after the name marks the end of a dropped
 * element. The earlier tests feed strings and change the document from inside the hooks through
 * m_OnStart and m_OnEnd. The later ones use temporary files and fixture pages, and check that
 * block or piece size does not alter the copied bytes.
 */
#include "html/KruHTMLParse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "html/KruHTMLParseTestSupport.h"
#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

namespace {

// A context list is passed as a bare pointer with no length, so the closing nullptr is the mark of
// its end and must stay last.
constexpr const char* kOnlyA[] = {"a", nullptr};
constexpr const char* kOnlyImages[] = {"img", "image", nullptr};
constexpr const char* kParagraphAndB[] = {"p", "b", nullptr};

// One row of the hook table. An element still open when the input ends has a start but no end in
// m_pCalls, which is why "<tr><td>a<tr><td>b" expects four starts and nothing else.
struct HookCase {
    const char* m_pInput;
    const char* const* m_pContext;
    const char* m_pCalls;  // RecordingParser::CallText
};

// The structure rules: which hooks run, in which order, with which content. The document
// output of the base hooks is always the input itself.
TEST(KruHTMLParseTest, HookSequences) {
    // In the first row the second "<p>" closes the first, so "-p[a]" is logged before the new
    // "+p". The content in brackets keeps inner tags as written but leaves out the element's own
    // tags.
    const HookCase cases[] = {
        // Implicit closes of optional-end elements.
        {"<p>a<p>b</p>", nullptr, "+p -p[a] +p -p[b]"},
        {"<ul><li>a<li>b</ul>", nullptr, "+ul +li -li[a] +li -li[b] -ul[<li>a<li>b]"},
        {"<p>text<div>x</div>", nullptr, "+p -p[text] +div -div[x]"},
        {"<p>a<b>x<table>", nullptr, "+p +b -p[a<b>x] +table"},
        {"<table><tr><td>a</tr></table>", nullptr,
         "+table +tr +td -td[a] -tr[<td>a] -table[<tr><td>a</tr>]"},
        {"<tr><td>a<tr><td>b", nullptr, "+tr +td +tr +td"},
        {"<dl><dd>x</dl>", nullptr, "+dl +dd -dd[x]"},
        {"<dir><dd>x</dir>", nullptr, "+dir +dd -dd[x] -dir[<dd>x]"},
        // Empty elements close at once, before anything else is read.
        {"<br>", nullptr, "+br -br[]"},
        {"<b>x<br><!-- c --></b>", nullptr, "+b +br -br[] +!-- -!--[ c ] -b[x<br><!-- c -->]"},
        {"<img src=a.gif/>t", nullptr, "+img -img[]"},
        // End tags that name an outer element close the top; stray ones are text.
        {"<b><i>x</b>y", nullptr, "+b +i -i[x]"},
        {"</td>", nullptr, ""},
        {"<B>x</b>", nullptr, "+B -B[x]"},
        // A pending paragraph on top stays open when an end tag names the element under it.
        {"<b><p>x</b>y</p>", nullptr, "+b +p -b[<p>x] -p[x</b>y]"},
        // Comments, scripts and broken tags.
        {"<!-- <b>x</b> -->", nullptr, "+!-- -!--[ <b>x</b> ]"},
        {"<script>if (a<b) x();</script>", nullptr, "+script -script[if (a<b) x();]"},
        {"<script>x</Script>y<b>z</b>", nullptr, "+script -script[x] +b -b[z]"},
        {"<SCRIPT>a</sCrIpT>", nullptr, "+SCRIPT -SCRIPT[a]"},
        {"<b x=1 <i>y</i>", nullptr, "+i -i[y]"},
        {"<a title=\"x>y\">z</a>", nullptr, "+a -a[z]"},
        {"<a href=<%= u %>>z</a>", nullptr, "+a -a[z]"},
        // Context lists: only the listed tags are structure.
        {"<b><a href=x>y</a></b>", kOnlyA, "+a -a[y]"},
        {"a<img src=x.gif>b<b>c</b>", kOnlyImages, "+img -img[]"},
        {"<p>x<div>y</div>", kParagraphAndB, "+p -p[x] +div -div[y]"},
        {"<a><script>s</script></a>", kOnlyA, "+a -a[<script>s</script>]"},
    };
    for (const HookCase& test : cases) {
        // The rows share one loop, so the trace puts the input of the failing row into the
        // message.
        SCOPED_TRACE(test.m_pInput);
        RecordingParser parser;
        parser.SetContext(test.m_pContext);
        parser.ParseText(std::string_view(test.m_pInput));
        EXPECT_EQ(parser.CallText(), test.m_pCalls);
        // Implicit closes add no end tags to the output: "<p>a<p>b</p>" is written back with its
        // single "</p>".
        EXPECT_EQ(parser.m_Written, test.m_pInput);
    }
}

// Pass-through mode calls the same hooks with empty content.
TEST(KruHTMLParseTest, PassThroughKeepsNoContent) {
    // The constructor argument true selects pass-through mode. The order of the hooks stays that
    // of a normal parse, and the brackets in the log are empty.
    RecordingParser parser(true);
    parser.ParseText(std::string_view("<ul><li>a<li>b</ul><!--c-->"));
    EXPECT_EQ(parser.CallText(), "+ul +li -li[] +li -li[] -ul[] +!-- -!--[]");
    EXPECT_EQ(parser.m_Written, "<ul><li>a<li>b</ul><!--c-->");
}

TEST(KruHTMLParseTest, DroppedElementsLeaveTheDocumentOnly) {
    RecordingParser parser;
    parser.m_DropNames = {"style"};
    parser.ParseText(std::string_view("<div>a<style>x<b>y</b></style>b</div>"));
    // The dropped element still sees its content; its start tag, dropped by the parser, is
    // gone from the outer element's content too.
    EXPECT_EQ(parser.CallText(),
              "+div +style +b -b[y] -style![x<b>y</b>] -div[ax<b>y</b></style>b]");
    // Dropping "style" takes its start tag, its content and its end tag out of the document, so
    // just "a" and "b" remain in the div.
    EXPECT_EQ(parser.m_Written, "<div>ab</div>");
}

TEST(KruHTMLParseTest, StopCopiesTheRestUnchanged) {
    RecordingParser parser;
    parser.m_StopAt = "b";
    parser.ParseText(std::string_view("<a>1<b>2</b>3</a>"));
    // After the stop at "b" no further hook runs, not even the ends of the two elements already
    // open, while the remaining bytes still reach the output.
    EXPECT_EQ(parser.CallText(), "+a +b");
    EXPECT_EQ(parser.m_Written, "<a>1<b>2</b>3</a>");
}

// One attribute edit. m_pInput and m_pOutput hold the element alone; the test adds a surrounding
// div to both.
struct EditCase {
    const char* m_pInput;
    const char* m_pName;
    const char* m_pValue;     // null: remove the attribute
    const char* m_pExpected;  // the present value the edit requires, or null
    // The result SetAttributeValue or RemoveAttribute must return. False goes with an output equal
    // to the input.
    bool m_bChanged;
    const char* m_pOutput;
};

// Attribute edits from the start hook of "a" or "img", with and without quotes.
TEST(KruHTMLParseTest, AttributeEdits) {
    // The rows pin these rules: attribute names match in any case but the required old value does
    // not; existing quotes stay; an unquoted value gains quotes when the new one is empty or has a
    // space; a missing attribute is not added; and a removal leaves the spaces around it, as in
    // "<a  title=t>".
    const EditCase cases[] = {
        {"<a href=old.htm>x</a>", "href", "new.htm", nullptr, true, "<a href=new.htm>x</a>"},
        {"<a HREF=old.htm>x</a>", "href", "new.htm", "old.htm", true, "<a HREF=new.htm>x</a>"},
        {"<a href=old.htm>x</a>", "href", "new.htm", "OLD.htm", false, "<a href=old.htm>x</a>"},
        {"<a href=\"old\">x</a>", "href", "a b", nullptr, true, "<a href=\"a b\">x</a>"},
        {"<a href=old>x</a>", "href", "a b", nullptr, true, "<a href=\"a b\">x</a>"},
        {"<a href=old title=t>x</a>", "href", "", nullptr, true, "<a href=\"\" title=t>x</a>"},
        {"<a name=n>x</a>", "href", "h", nullptr, false, "<a name=n>x</a>"},
        {"<img ismap src=a.gif>", "ismap", "yes", nullptr, true, "<img ismap=yes src=a.gif>"},
        {"<img ismap>", "ismap", "a b", nullptr, true, "<img ismap=\"a b\">"},
        {"<a href= >x</a>", "href", "h", nullptr, true, "<a href= h>x</a>"},
        {"<a href=\"old\" title=t>x</a>", "href", nullptr, nullptr, true, "<a  title=t>x</a>"},
        {"<a href=old title=t>x</a>", "title", nullptr, "t", true, "<a href=old >x</a>"},
        {"<a href=old title=t>x</a>", "title", nullptr, "u", false, "<a href=old title=t>x</a>"},
        {"<img ismap src=a.gif>", "ismap", nullptr, nullptr, true, "<img  src=a.gif>"},
    };
    for (const EditCase& test : cases) {
        SCOPED_TRACE(test.m_pInput);
        RecordingParser parser;
        // Starts as the opposite of the expected result, so the row fails if the hook never runs.
        bool bChanged = !test.m_bChanged;
        parser.m_OnStart = [&](RecordingParser& io_Parser, const std::string& in_Name) {
            // The start hook runs for the wrapping div first. Without this return the edit would
            // be tried on it as well.
            if (in_Name == "div") {
                return;
            }
            bChanged =
                test.m_pValue != nullptr
                    ? io_Parser.SetAttributeValue(test.m_pName, test.m_pValue, test.m_pExpected)
                    : io_Parser.RemoveAttribute(test.m_pName, test.m_pExpected);
        };
        const std::string input = std::string("<div>") + test.m_pInput + "</div>";
        parser.ParseText(std::string_view(input));
        EXPECT_EQ(bChanged, test.m_bChanged);
        EXPECT_EQ(parser.m_Written, std::string("<div>") + test.m_pOutput + "</div>");
        // The enclosing element's content holds the edited tag too.
        ASSERT_FALSE(parser.m_Calls.empty());
        // The div closes last, so its end hook is the last call, and its content shows whether the
        // edit reached the stored text as well as the document.
        EXPECT_EQ(parser.m_Calls.back(), std::string("-div[") + test.m_pOutput + "]");
    }
}

TEST(KruHTMLParseTest, EditedTagIsWhatTheStackKeeps) {
    RecordingParser parser;
    std::string seenInside;
    parser.m_OnStart = [&](RecordingParser& io_Parser, const std::string& in_Name) {
        if (in_Name == "a") {
            io_Parser.SetAttributeValue("href", "b.htm", nullptr);
            // The second edit has to work on the tag as the first one left it, with b.htm in
            // place, and its result is the one kept.
            io_Parser.SetAttributeValue("href", "c.htm", nullptr);
        } else {
            // Runs in the start hook of "i", where the entry at GetDepth() - 1 is still the
            // enclosing "a".
            seenInside = io_Parser.GetEntryTagText(io_Parser.GetDepth() - 1);
        }
    };
    parser.ParseText(std::string_view("<a href=a.htm><i>x</i></a>"));
    EXPECT_EQ(seenInside, "<a href=c.htm>");
    EXPECT_EQ(parser.m_Written, "<a href=c.htm><i>x</i></a>");
}

TEST(KruHTMLParseTest, DropTokenRemovesTheTagJustCopied) {
    RecordingParser parser;
    // Starts true so that the check after the parse passes only if the hook ran and the second
    // drop was refused.
    bool bSecondDrop = true;
    parser.m_OnStart = [&](RecordingParser& io_Parser, const std::string& in_Name) {
        if (in_Name == "b") {
            EXPECT_TRUE(io_Parser.DropToken());
            bSecondDrop = io_Parser.DropToken();
        }
    };
    parser.m_OnEnd = [](RecordingParser& io_Parser, const std::string& in_Name) {
        if (in_Name == "b" || in_Name == "br") {
            io_Parser.DropToken();  // the zero-length end of "br" drops nothing
        }
    };
    parser.ParseText(std::string_view("<div>x<b>y</b><br>z</div>"));
    EXPECT_FALSE(bSecondDrop);
    // Both tags of "b" are gone and its text "y" stays. The "<br>" survives although its end hook
    // calls DropToken too.
    EXPECT_EQ(parser.m_Written, "<div>xy<br>z</div>");
    EXPECT_EQ(parser.m_Calls.back(), "-div[xy<br>z]");
}

TEST(KruHTMLParseTest, ReplaceElementContent) {
    RecordingParser parser;
    parser.m_OnEnd = [](RecordingParser& io_Parser, const std::string& in_Name) {
        if (in_Name == "b") {
            EXPECT_TRUE(io_Parser.ReplaceElementContent("new"));
        }
    };
    parser.m_OnStart = [](RecordingParser& io_Parser, const std::string&) {
        EXPECT_FALSE(io_Parser.ReplaceElementContent("never"));  // only from an end hook
    };
    parser.ParseText(std::string_view("<div>a<b>old<i>x</i></b>c</div>"));
    // The new text replaces everything between the tags, nested "<i>x</i>" included, and the tags
    // of "b" stay.
    EXPECT_EQ(parser.m_Written, "<div>a<b>new</b>c</div>");
    EXPECT_EQ(parser.m_Calls.back(), "-div[a<b>new</b>c]");

    // Inside a dropped element the document is left alone.
    RecordingParser dropping;
    dropping.m_DropNames = {"div"};
    dropping.m_OnEnd = parser.m_OnEnd;
    dropping.ParseText(std::string_view("1<div>a<b>old</b></div>2"));
    EXPECT_EQ(dropping.m_Written, "12");
    // The replacement still shows in the content that the dropped div's end hook sees, although
    // the document holds just "12".
    EXPECT_EQ(dropping.m_Calls.back(), "-div![a<b>new</b>]");

    RecordingParser passThrough(true);
    bool bReplaced = true;
    passThrough.m_OnEnd = [&](RecordingParser& io_Parser, const std::string&) {
        bReplaced = io_Parser.ReplaceElementContent("new");
    };
    passThrough.ParseText(std::string_view("<b>old</b>"));
    // With no content kept in pass-through mode there is nothing to replace, so the call reports
    // false and the output stays as read.
    EXPECT_FALSE(bReplaced);
    EXPECT_EQ(passThrough.m_Written, "<b>old</b>");
}

TEST(KruHTMLParseTest, ElementsOpenAcrossParseMore) {
    RecordingParser parser;
    parser.ParseMore(std::string_view("<div><p>a"));
    // The name test ignores case: the page has "div" and the question is "DIV".
    EXPECT_TRUE(parser.IsElementOpen("DIV"));
    // The first piece is written out at once, without waiting for the open elements to close.
    EXPECT_EQ(parser.m_Written, "<div><p>a");
    parser.ParseMore(std::string_view("b</div>"));
    EXPECT_FALSE(parser.IsElementOpen("div"));
    // The "a" and "b" came in separate calls but form one content, "ab". The "</div>" also closes
    // the open paragraph first.
    EXPECT_EQ(parser.CallText(), "+div +p -p[ab] -div[<p>ab]");
    EXPECT_EQ(parser.m_Written, "<div><p>ab</div>");
}

// A page nested many thousand deep keeps its content once, not once per open element.
TEST(KruHTMLParseTest, DeepNestingIsLinear) {
    // With 26 bytes a level the page has 520000 bytes. A separate copy of the content for each
    // open element would add up to about 5.2 billion bytes.
    constexpr int kDepth = 20000;
    std::string page;
    for (int i = 0; i < kDepth; ++i) {
        page += "<div class=\"d\">text ";
    }
    for (int i = 0; i < kDepth; ++i) {
        page += "</div>";
    }
    RecordingParser parser;
    // Recording stays off because the log itself would otherwise store the content of each nested
    // element and grow with the square of the depth.
    parser.m_bRecordContent = false;
    std::size_t lOuterContent = 0;
    parser.m_OnEnd = [&](RecordingParser& io_Parser, const std::string&) {
        // At depth 2 entry 1 is the outermost div, whose content is complete by the time this hook
        // last runs.
        if (io_Parser.GetDepth() == 2) {
            lOuterContent = io_Parser.GetEntryOutput(1).size();
        }
    };
    parser.ParseText(std::string_view(page));
    EXPECT_EQ(parser.m_Written, page);
    // The outermost div's own tags take 15 and 6 bytes, so its content is 520000 - 21 = 519979
    // bytes.
    EXPECT_EQ(lOuterContent, page.size() - std::string("<div class=\"d\"></div>").size());
}

// ---- Copy identity over the hand-written fixture pages ----

std::vector<std::filesystem::path> FixturePages() {
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(HTML_TEST_PAGES)) {
        pages.push_back(entry.path());
    }
    // A directory iterator gives no fixed order. Sorting matters beyond neat output, because the
    // pages draw from one random sequence and their order decides the piece sizes each one gets.
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string ReadBytes(const std::filesystem::path& in_Path) {
    // Binary mode keeps line ends as they are on disk, which the byte for byte comparisons need.
    std::ifstream in(in_Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KruHTMLParseFileTest : public quillora::testing::FileTest {
protected:
    // ParseFile takes Windows paths, while TempPath gives a native one. A failed conversion is
    // recorded as a test failure and yields an empty string, which ParseFile refuses as an input.
    std::string WindowsPath(const std::string& in_Name) const {
        auto path = plat::fs::ToWindowsPath(TempPath(in_Name).string());
        EXPECT_TRUE(path) << path.Message();
        return path ? *path : std::string();
    }
};

TEST_F(KruHTMLParseFileTest, CopyIdentityFromStringFileAndPieces) {
    const auto pages = FixturePages();
    // Guards against a fixture folder that is empty or nearly so, where the loop below would pass
    // without checking much.
    ASSERT_GE(pages.size(), 8u);
    // The constant seed repeats the same piece sizes on each run, so a failure can be reproduced.
    std::mt19937 random(12345);
    for (const auto& page : pages) {
        SCOPED_TRACE(page.filename().string());
        const std::string text = ReadBytes(page);

        RecordingParser fromString;
        fromString.ParseText(std::string_view(text));
        EXPECT_EQ(fromString.m_Written, text);

        // From a file, read whole and in tiny blocks: the same bytes and the same hooks.
        quillora::testing::WriteFileBytes(TempPath("in.htm"), text);
        for (std::size_t lBlock :
             {std::size_t{65536}, std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
            SCOPED_TRACE(lBlock);
            RecordingParser fromFile;
            fromFile.SetReadBlockSize(lBlock);
            ASSERT_EQ(fromFile.ParseFile(WindowsPath("in.htm").c_str(),
                                         WindowsPath("out.htm").c_str(), nullptr),
                      KruHTMLParse::kParseOk);
            EXPECT_EQ(quillora::testing::ReadFileBytes(TempPath("out.htm")), text);
            EXPECT_EQ(fromFile.m_Written, text);
            EXPECT_EQ(fromFile.CallText(), fromString.CallText());
        }

        // From random-sized pieces.
        for (int lRound = 0; lRound < 20; ++lRound) {
            RecordingParser pieces;
            std::size_t p = 0;
            while (p < text.size()) {
                const std::size_t lSize = std::uniform_int_distribution<std::size_t>(1, 12)(random);
                // substr cuts the count at the end of the text, so the last piece may be shorter
                // than lSize.
                pieces.ParseMore(std::string_view(text).substr(p, lSize));
                p += lSize;
            }
            EXPECT_EQ(pieces.m_Written, text);
        }
    }
}

TEST_F(KruHTMLParseFileTest, FileResults) {
    quillora::testing::WriteFileBytes(TempPath("in.htm"), "<b>x</b>");
    // One parser object serves all the calls below, so a failed ParseFile must leave it fit for
    // the next one.
    KruHTMLParse parser;
    EXPECT_EQ(parser.ParseFile(nullptr, nullptr, nullptr), KruHTMLParse::kInputFailed);
    EXPECT_EQ(parser.ParseFile("", nullptr, nullptr), KruHTMLParse::kInputFailed);
    EXPECT_EQ(parser.ParseFile(WindowsPath("missing.htm").c_str(), nullptr, nullptr),
              KruHTMLParse::kInputFailed);
    EXPECT_EQ(parser.ParseFile(WindowsPath("in.htm").c_str(),
                               WindowsPath("no such folder\\out.htm").c_str(), nullptr),
              KruHTMLParse::kOutputFailed);
    // Without an output the parse still runs.
    EXPECT_EQ(parser.ParseFile(WindowsPath("in.htm").c_str(), nullptr, nullptr),
              KruHTMLParse::kParseOk);
    // An existing output is replaced.
    quillora::testing::WriteFileBytes(TempPath("out.htm"), std::string(100, 'z'));
    // The old file has 100 bytes and the new content 8, so leftovers would show if the output were
    // overwritten without being cut.
    EXPECT_EQ(
        parser.ParseFile(WindowsPath("in.htm").c_str(), WindowsPath("out.htm").c_str(), nullptr),
        KruHTMLParse::kParseOk);
    EXPECT_EQ(quillora::testing::ReadFileBytes(TempPath("out.htm")), "<b>x</b>");
}

// A ">" inside a quoted value, or a "--/>" where a "-->" follows, does not depend on where
// the reads fall.
TEST_F(KruHTMLParseFileTest, ReadsNeverSplitATag) {
    const std::string page =
        "<div><a title=\"1 > 0\" href='x>y'>link</a><!-- a --/> b --> c"
        "<img alt=\"<%= x > y %>\"><p title=\"unclosed>tail<b>bold</b></div>";
    quillora::testing::WriteFileBytes(TempPath("in.htm"), page);
    RecordingParser fromString;
    fromString.ParseText(std::string_view(page));
    // Block sizes from 1 to 40 move the read boundaries across the quotes, the comment end and the
    // tags in many different places.
    for (std::size_t lBlock = 1; lBlock <= 40; ++lBlock) {
        SCOPED_TRACE(lBlock);
        RecordingParser fromFile;
        fromFile.SetReadBlockSize(lBlock);
        ASSERT_EQ(fromFile.ParseFile(WindowsPath("in.htm").c_str(), nullptr, nullptr),
                  KruHTMLParse::kParseOk);
        EXPECT_EQ(fromFile.CallText(), fromString.CallText());
        EXPECT_EQ(fromFile.m_Written, page);
    }
    // Fixes the absolute result for the string parse, since the loop just compares two parses with
    // each other. The 17 characters include the space after "-a[link]", and they show that the
    // quoted ">" did not end the tag.
    EXPECT_EQ(fromString.CallText().substr(0, 17), "+div +a -a[link] ");
}

}  // namespace
