// The page checker must pass sound pages and name each kind of fault it is there to catch;
// otherwise a page test that uses it would pass whatever the page holds.
#include "testsupport/PageChecker.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace quillora::testing {
namespace {

struct CheckerCase {
    const char* m_pName;
    std::string m_Page;
    std::optional<std::string> m_Title;
    // Empty: the page passes; otherwise a text that the report must hold.
    std::string m_Problem;
    // The browser's reading without a title: no script element but the load function.
    bool m_bNoScript = false;
    // html5lib's parse errors, but for the frame's missing document type and its markers.
    bool m_bParseErrors = false;
    // Every picture the page names is an existing file.
    bool m_bFiles = false;
};

void PrintTo(const CheckerCase& in_Case, std::ostream* io_pOut) {
    *io_pOut << in_Case.m_pName;
}

const std::string kTitle = "<script>alert(1)</script> & \"x\"";

class PageCheckerTest : public FileTest, public ::testing::WithParamInterface<CheckerCase> {};

TEST_P(PageCheckerTest, PassesSoundPagesAndNamesEachFault) {
    const CheckerCase& test = GetParam();
    // "@PAGE@" stands for the page file's own path; "empty.gif" beside it is an empty file.
    WriteFileBytes(TempPath("empty.gif"), "");
    std::string page = test.m_Page;
    if (const std::size_t lAt = page.find("@PAGE@"); lAt != std::string::npos) {
        page.replace(lAt, 6, TempPath("page.htm").string());
    }
    const ::testing::AssertionResult result =
        PageTextIsWellFormed(TempPath("page.htm"), page, test.m_Title, test.m_bNoScript,
                             test.m_bParseErrors, test.m_bFiles);
    if (test.m_Problem.empty()) {
        EXPECT_TRUE(result);
    } else {
        ASSERT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find(test.m_Problem), std::string::npos)
            << result.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageCheckerTest,
    ::testing::Values(
        CheckerCase{"SoundPageWithVoidElementsAndMarkers",
                    "<HTML><HEAD><!**tasrit**></HEAD><BODY><TABLE ALIGN = RIGHT><TR><TD> "
                    "<IMG SRC=\"a.gif\" BORDER=0><BR CLEAR=\"ALL\"><EMBED SRC=x.mov>"
                    "<OBJECT><PARAM NAME=a VALUE=b></OBJECT></TD></TR></TABLE>"
                    "<!-- a toolbar --></BODY></HTML>",
                    std::nullopt, ""},
        CheckerCase{"ElementNeverClosed", "<TABLE><TR><TD>x</TD></TR>", std::nullopt,
                    "<table> is never closed"},
        CheckerCase{"ClosedOutOfOrder", "<B><I>x</B></I>", std::nullopt, "</b> while <i>"},
        CheckerCase{"ClosesWhatIsNotOpen", "x</TD>", std::nullopt, "</td> closes nothing"},
        CheckerCase{"EndTagOfVoidElement", "<IMG SRC=a></IMG>", std::nullopt,
                    "end tag of the void element <img>"},
        CheckerCase{"AttributeTwiceInAnyCase", "<IMG SRC=a BORDER=0 border=2>", std::nullopt,
                    "attribute 'border' given twice"},
        CheckerCase{"PlaceholderInText", "<P>**koteret**</P>", std::nullopt,
                    "placeholder left in the text"},
        CheckerCase{"PlaceholderInAttribute", "<IMG SRC=\"**Kovetz**\">", std::nullopt,
                    "placeholder left in attribute 'src'"},
        CheckerCase{"PlaceholderInComment", "<!-- <IMG SRC=\"**shvil**a.gif\"> -->", std::nullopt,
                    "placeholder left in a comment"},
        CheckerCase{"TitleAsEscapedText",
                    "<P>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;</P>", kTitle, ""},
        CheckerCase{"TitleAsMarkup", "<P><script>alert(1)</script> & \"x\"</P>", kTitle,
                    "a script element"},
        CheckerCase{"TitleOnlyInAnAttribute",
                    "<IMG ALT=\"&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;\">",
                    kTitle, "is not in the visible text"},
        CheckerCase{"TitleBreakingOutOfAnUnquotedAttribute",
                    "<IMG ALT=<script>alert(1)</script> & \"x\">", kTitle,
                    "</script> closes nothing"},
        CheckerCase{"NoScriptWithoutTitle", "<P>a page without the title</P>", std::nullopt, "",
                    true},
        CheckerCase{"ScriptWithoutTitle", "<P>x</P><SCRIPT>alert(1)</SCRIPT>", std::nullopt,
                    "a script element", true},
        CheckerCase{"LoadFunctionInTheHead",
                    "<HTML><HEAD><SCRIPT LANGUAGE=\"VBScript\">\r\nSub window_onLoad()\r\nEnd "
                    "Sub\r\n</SCRIPT></HEAD><BODY><P>x</P></BODY></HTML>",
                    std::nullopt, "", true},
        CheckerCase{"OtherScriptInTheHead",
                    "<HTML><HEAD><SCRIPT>alert(1)</SCRIPT></HEAD><BODY><P>x</P></BODY></HTML>",
                    std::nullopt, "a script element", true},
        CheckerCase{"MarkersAndNoDocumentTypeAreNoParseErrors",
                    "<HTML><HEAD></HEAD><BODY><!p1><p>a<!EMBEDDED=000000013 frame=on></p>"
                    "<!**sof_shibutz**></BODY></HTML>",
                    std::nullopt, "", false, true},
        CheckerCase{"BlockInsideAParagraph", "<HTML><BODY><p>a<HR>b</p></BODY></HTML>",
                    std::nullopt, "parse error unexpected-end-tag", false, true},
        CheckerCase{"TextInTheHead", "<HTML><HEAD>Sub x()</HEAD><BODY>b</BODY></HTML>",
                    std::nullopt, "parse error unexpected-end-tag", false, true},
        // The page itself stands for a picture that is there, by a relative path and by a file
        // address; addresses of the reader and of the web are not files.
        CheckerCase{"PicturesThatAreThere",
                    "<BODY BACKGROUND=\"page.htm\"><IMG SRC=\"file://@PAGE@\"><A "
                    "HREF=\"ql:000000003\"><IMG SRC=\"http://example.org/a.gif\">"
                    "</A></BODY>",
                    std::nullopt, "", false, false, true},
        CheckerCase{"BackgroundThatIsMissing",
                    "<BODY BACKGROUND=\"file:///no/such/folder/0-00-100001-2\"></BODY>",
                    std::nullopt, "background of <body> names a missing file", false, false, true},
        CheckerCase{"BackgroundThatIsEmpty", "<BODY BACKGROUND=\"empty.gif\"></BODY>", std::nullopt,
                    "background of <body> names an empty file", false, false, true},
        CheckerCase{"PictureThatIsMissing", "<P><IMG SRC=\"data0001/00000003\"></P>", std::nullopt,
                    "src of <img> names a missing file", false, false, true},
        CheckerCase{"LoadFunctionInTheBody", "<P>x</P><SCRIPT LANGUAGE=VBScript>MsgBox 1</SCRIPT>",
                    std::nullopt, "a script element", true}),
    [](const ::testing::TestParamInfo<CheckerCase>& in_Info) { return in_Info.param.m_pName; });

}  // namespace
}  // namespace quillora::testing
