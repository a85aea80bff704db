// Benchmark of the paragraph numbering of an article's page text (NumberParagraphs).
//
// paragraphs: an article of 10,000 paragraphs, each after the book's "Before <p>" text, with
// headings, line breaks and inline markup between them and no table, numbered with "<!p"
// markers; against a plain loop that copies the text once and puts the same markers before the
// paragraph openings it meets on the way (and the same end mark behind the text). The numbering
// also looks for tables and plans its markers before it builds the text, so a ratio near 1 to
// 2 is expected; inserting each marker into the text in place would make it grow with the
// number of paragraphs.
//
// Usage: page_passes_bench [paragraphs].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchRows.h"
#include "bench/PlainMarkerLoop.h"
#include "foundation/KruText.h"
#include "pages/KrdParagraphMarkers.h"

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int kRuns = 7;
constexpr wstring_view kBeforeParagraph = u"<BR CLASS=\"gap\">\r\n";
constexpr wstring_view kEndMark = u"<EM CLASS = dotxt_e></EM>";

void Check(bool in_bOk, const char* in_pWhat) {
    bench::CheckStep("page_passes_bench", in_bOk, in_pWhat);
}

// The article: paragraphs of a few sentences in both spellings of the tag, a heading every
// 50 paragraphs, and the "Before <p>" text before every paragraph.
wstring MakeArticle(int in_lParagraphs) {
    wstring article = u"<H1>The article</H1>\r\n";
    for (int i = 0; i < in_lParagraphs; ++i) {
        if (i % 50 == 0) {
            article += u"<H2>Section " + WidenText(std::to_string(i / 50 + 1)) + u"</H2>\r\n";
        }
        article += (i % 3 == 0) ? u"<P CLASS=\"body\">" : u"<p>";
        article += u"Paragraph " + WidenText(std::to_string(i + 1)) +
                   u" tells of <B>leaves</B> &amp; <I>roots</I>, of P and p, <BR> and of the "
                   u"small &lt;p&gt; signs that are no tags.</P>\r\n";
    }
    InsertBeforeParagraphText(article, kBeforeParagraph);
    return article;
}

// The reference: one copy of the text with a marker before each paragraph opening, and the
// end mark.
wstring PlainLoop(const wstring& in_Text) {
    wstring out = bench::PlainMarkerLoop(in_Text);
    out += kEndMark;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int lParagraphs = argc > 1 ? std::atoi(argv[1]) : 10000;
    Check(lParagraphs > 0, "the paragraph count");
    const wstring article = MakeArticle(lParagraphs);

    double oursSeconds = 1e9;
    double plainSeconds = 1e9;
    for (int lRun = 0; lRun < kRuns; ++lRun) {
        Clock::time_point start = Clock::now();
        const wstring plain = PlainLoop(article);
        plainSeconds = std::min(plainSeconds, Seconds(start));

        wstring ours = article;
        start = Clock::now();
        NumberParagraphs(ours);
        oursSeconds = std::min(oursSeconds, Seconds(start));
        Check(ours == plain, "the same numbered text");
        Check(ours.find(MakeParagraphMarker(static_cast<std::uint32_t>(lParagraphs))) !=
                  wstring::npos,
              "a marker for every paragraph");
    }
    std::printf("paragraphs ours %.5f plain-loop %.5f ratio %.2f\n", oursSeconds, plainSeconds,
                oursSeconds / plainSeconds);
    return 0;
}
