// Benchmark of the assembly of an article's page (GeneratePage with media flag 0x100000: the
// page as text, no file) on the media fixture book.
//
// The article: 10,000 paragraphs with a heading every 50, a table every 50 paragraphs and an
// "<!EMBEDDED=" marker every 100, in a book with "Before <p>", table and heading texts. It is
// kept in the book folder as the article's medium, so each page read it as the reader does.
//
// reader-page: the page with the default media flags (frame, numbered paragraphs, tables,
// embedded objects, child list); plain-text: the plain-text output kind (all bits of
// 0x1B08221). The reference of both is a plain loop that copies the body once and puts one
// marker before each paragraph; the page does much more (it reads the article, adds the
// book's texts, places the objects, rewrites links), so the goal is a ratio of at most 25.
// reader-page-scale: the reader page of a 40,000-paragraph article against four times that of
// 10,000: a page that is assembled in time proportional to its length gives about 1 (goal
// 1.3); a pass that inserts into the middle of the text once per paragraph or marker grows
// with the square of the length and shows here.
//
// Usage: page_assembly_bench [paragraphs].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchRows.h"
#include "bench/PlainMarkerLoop.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int kRuns = 3;
constexpr std::uint32_t kArticle = 2;
constexpr std::uint8_t kHtmlFormat = 8;
constexpr std::uint8_t kPlacementME = 2;

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("page_assembly_bench", in_bOk, in_pWhat);
}

// The article's body: paragraphs in both spellings of the tag, a heading every 50, a table
// after every 50th paragraph and an embedded picture after every 100th.
std::string MakeArticle(int in_lParagraphs) {
    std::string article;
    for (int i = 0; i < in_lParagraphs; ++i) {
        if (i % 50 == 0) {
            article += "<H2>Section " + std::to_string(i / 50 + 1) + "</H2>\r\n";
        }
        article += (i % 3 == 0) ? "<P CLASS=\"body\">" : "<p>";
        article += "Paragraph " + std::to_string(i + 1) +
                   " tells of <B>leaves</B> &amp; <I>roots</I>, <A HREF=\"ql:000000008\">shelf "
                   "marks</A>,<BR> and of small &lt;p&gt; signs that are no tags.</p>\r\n";
        if (i % 50 == 49) {
            article += "<TABLE TYPE=data><TR><TD>Cell " + std::to_string(i) +
                       "</TD><TD>More</TD></TR></TABLE>\r\n";
        }
        if (i % 100 == 99) {
            article += "<!EMBEDDED=000000008 width=120 height=90>\r\n";
        }
    }
    return article;
}

// The media fixture book set up as its tests set it up, with the article's medium and the
// book's texts.
class Fixture : public quillora::testing::MediaPageTest {
public:
    void Start() {
        SetUp();
        WriteBookAttribute(false, u"Before <p>", u"<BR CLASS=\"gap\">\r\n");
        WriteBookAttribute(false, u"Before <table>", u"<DIV CLASS=\"table\">");
        WriteBookAttribute(false, u"After </table>", u"</DIV>");
        WriteBookAttribute(false, u"Table attributes", u"BORDER=1");
        WriteBookAttribute(false, u"Before <H2>", u"<DIV CLASS=\"head\"><!HeadingTag>");
        quillora::testing::WriteFileBytes(BookFolder() / "shelf.jpg",
                                          quillora::testing::MakeFixtureJpeg(800, 600));
        WriteViewDataRecord(8, 2, u"shelf.jpg", u"Shelf marks", 0, u"");
        SetArticle(kArticle, {}, kPlacementME);
    }
    void Stop() { TearDown(); }
    void TestBody() override {}

    // Makes the article's medium a body of that many paragraphs; answers the body.
    wstring SetArticleBody(int in_lParagraphs) {
        const std::string body = MakeArticle(in_lParagraphs);
        quillora::testing::WriteFileBytes(BookFolder() / "bench.htm", body);
        WriteViewDataRecord(kArticle, kHtmlFormat, u"bench.htm", u"", 0, u"");
        return WidenText(body);
    }

    // The fastest of the runs of the article's page text with the flags.
    double TimePage(MediaFlags in_lFlags, wstring& io_Page) {
        double best = 1e9;
        for (int lRun = 0; lRun < kRuns; ++lRun) {
            std::unique_ptr<KrdQLMediaDO> pObject = Object(kArticle);
            pObject->SetMediaFlags(in_lFlags | kMediaFlagInlinePage);
            const Clock::time_point start = Clock::now();
            const bool bDone = pObject->GeneratePage(quillora::testing::WinPath(PageFolder()),
                                                     io_Page, 0, false, nullptr);
            best = std::min(best, Seconds(start));
            Check(bDone, "the article's page");
        }
        return best;
    }
};

double TimePlainLoop(const wstring& in_Body) {
    double best = 1e9;
    for (int lRun = 0; lRun < kRuns; ++lRun) {
        const Clock::time_point start = Clock::now();
        const wstring plain = bench::PlainMarkerLoop(in_Body);
        best = std::min(best, Seconds(start));
        Check(plain.size() > in_Body.size(), "the plain loop");
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    const int lParagraphs = argc > 1 ? std::atoi(argv[1]) : 10000;
    Check(lParagraphs > 50, "the paragraph count");
    Fixture fixture;
    fixture.Start();

    const wstring body = fixture.SetArticleBody(lParagraphs);
    const double plainSeconds = TimePlainLoop(body);
    wstring page;
    const double readerSeconds = fixture.TimePage(MediaFlagsDefault, page);
    // Paragraphs that the numbering's markers push behind a table wait for the next stretch,
    // so the last few of a page with tables stay unnumbered.
    Check(page.find(u"<!p" + WidenText(std::to_string(lParagraphs - 50)) + u">") != wstring::npos,
          "paragraph markers");
    Check(page.find(u"<DIV CLASS=\"table\">") != wstring::npos, "the book's table texts");
    Check(page.find(u"<!**shibutz**><HR") != wstring::npos || page.find(u"<IMG") != wstring::npos,
          "the embedded pictures");
    const double plainTextSeconds = fixture.TimePage(kMediaFlagsPlainText, page);
    Check(page.find(u"<P") == wstring::npos && page.find(u"leaves & roots") != wstring::npos,
          "the plain text");

    fixture.SetArticleBody(lParagraphs * 4);
    const double scaledSeconds = fixture.TimePage(MediaFlagsDefault, page);
    fixture.Stop();

    std::printf("reader-page ours %.5f plain-loop %.5f ratio %.2f\n", readerSeconds, plainSeconds,
                readerSeconds / plainSeconds);
    std::printf("plain-text ours %.5f plain-loop %.5f ratio %.2f\n", plainTextSeconds, plainSeconds,
                plainTextSeconds / plainSeconds);
    std::printf("reader-page-scale ours %.5f 4x10k %.5f ratio %.2f\n", scaledSeconds,
                4 * readerSeconds, scaledSeconds / (4 * readerSeconds));
    return 0;
}
