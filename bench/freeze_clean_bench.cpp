// The cleaning of a frozen web page (html/KrdFreezeClean.h) against a plain parse of the same
// page by Gumbo, the HTML5 parser it runs on: the cleaning is one parse, one copy of the tree
// and one walk that writes the page, so it stays within a small factor of the parse alone.
//
// Pages: one tag of 20,000 attributes (half of them handlers), and a 16 MiB page of ordinary
// markup (paragraphs, links, images, tables, style attributes, comments, scripts).
// Prints, per page, a line to stderr naming it and
//   freeze-clean ours <s> gumbo-parse <s> ratio <ours/ref>
// with the best of a few runs of each.
#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "html/KrdFreezeClean.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point in_Start) {
    return std::chrono::duration<double>(Clock::now() - in_Start).count();
}

std::string ManyAttributes() {
    std::string page = "<!DOCTYPE html><title>many</title><p";
    for (int i = 0; i < 20000; ++i) {
        page += (i % 2 == 0 ? " onclick" : " title") + std::to_string(i) + "=\"a(" +
                std::to_string(i) + ")\"";
    }
    return page + ">text</p>";
}

std::string LargePage(std::size_t in_lBytes) {
    std::string page =
        "<!DOCTYPE html><html><head><title>large</title>"
        "<link rel=stylesheet href=Stylesheet1.css></head><body>";
    const std::string block =
        "<h2 id=s onclick=\"go()\">Section</h2>\n"
        "<p class=lead style=\"color:#333;background:url(Image1.gif)\">Some text with "
        "<a href=\"http://example.org/a?b=1&amp;c=2\">a link</a>, <b>bold</b> and <i>italic</i> "
        "words &amp; an entity.</p>\n<!-- a comment -->\n"
        "<img src=Image1.gif alt=\"picture\" width=100 height=80 onerror=\"x()\">\n"
        "<table border=1><tr><td>one</td><td>two</td></tr><tr><td>three</td><td>four</td></tr>"
        "</table>\n<script>var x = 1 < 2;</script>\n"
        "<ul><li>first<li>second<li>third</ul>\n";
    while (page.size() + block.size() < in_lBytes) {
        page += block;
    }
    return page + "</body></html>";
}

double BestOf(int in_lRuns, const auto& in_Work) {
    double lBest = 1e30;
    for (int i = 0; i < in_lRuns; ++i) {
        const Clock::time_point start = Clock::now();
        in_Work();
        lBest = std::min(lBest, Seconds(start));
    }
    return lBest;
}

void Measure(const char* in_pName, const std::string& in_Page, int in_lRuns) {
    KrdFreezeCleanContext context;
    context.m_IsSavedPage = [](std::string_view) { return false; };
    context.m_IsSavedFile = [](std::string_view in_Name) {
        return in_Name == "Image1.gif" || in_Name == "Stylesheet1.css";
    };
    std::size_t lWritten = 0;
    const double lOurs = BestOf(in_lRuns, [&] {
        std::string out;
        const bool bCleaned = CleanFrozenPage(in_Page, context, out).IsOk();
        lWritten = bCleaned ? out.size() : 0;
    });
    const double lReference = BestOf(in_lRuns, [&] {
        GumboOutput* pOutput =
            gumbo_parse_with_options(&kGumboDefaultOptions, in_Page.data(), in_Page.size());
        gumbo_destroy_output(&kGumboDefaultOptions, pOutput);
    });
    std::fprintf(stderr, "freeze_clean_bench: %s: %zu bytes in, %zu bytes written\n", in_pName,
                 in_Page.size(), lWritten);
    std::printf("freeze-clean ours %.4f gumbo-parse %.4f ratio %.3f\n", lOurs, lReference,
                lOurs / lReference);
}

}  // namespace

int main() {
    Measure("one tag of 20,000 attributes", ManyAttributes(), 5);
    Measure("a 16 MiB page", LargePage(16u << 20), 3);
    return 0;
}
