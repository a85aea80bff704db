// Parses a generated page of 5 MB nested 10,000 deep (divisions, lists, tables, quoted
// attributes, comments, scripts) and prints
//   plaintext ours <s> libxml2-c <s> ratio <ours/reference>
//   accumulate ours <s> libxml2-c <s> ratio <ours/reference>
//   plaintext ours <s> lxml <s> ratio <ours/reference>
//   accumulate ours <s> lxml <s> ratio <ours/reference>
//   plaintext ours <s> python-html.parser <s> ratio <ours/reference>
//   accumulate ours <s> python-html.parser <s> ratio <ours/reference>
//   plaintext-scale ours <s for 20 MB> 4x5MB <s> ratio <r>
// "plaintext" is KruHTMLClean::GetPlainText of the page, "accumulate" a parse that keeps every
// open element's content. The references collect the text of the same file: libxml2's HTML
// parser called from C in this process (htmlReadMemory, then a walk of the tree gathering every
// text node: the lines that count), the same parser through python3-lxml (its text gathered by
// lxml's own iteration) and python3's pure-Python html.parser, both for the record. The scale
// line sets the plain text of a page four times as large (and four times as deep) against four
// times the 5 MB time: near 1 when the work is linear. Each measure is the best of several
// rounds, in processor time.
//
// Usage: html_parse_bench [rounds]

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "html/KruHTMLClean.h"
#include "html/KruHTMLParse.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// One level of the page: an opening structure, some text, and now and then a comment or a
// script; the closing tags follow after the deepest level.
void OpenLevel(std::string& io_Page, std::vector<std::string>& io_Closing, int in_lLevel) {
    const std::string number = std::to_string(in_lLevel);
    std::string close;
    switch (in_lLevel % 3) {
        case 0:
            io_Page += "<div class=\"level" + number + "\" title=\"a > b & c\" id=d" + number + ">";
            close = "</div>";
            break;
        case 1:
            io_Page += "<ul type=\"disc\"><li class='item'>";
            close = "</li></ul>";
            break;
        default:
            io_Page += "<table border=\"1\" summary=\"x>y\"><tr><td align=left>";
            close = "</td></tr></table>";
            break;
    }
    io_Page += "<p>Level " + number +
               " of the page holds <b>bold</b> and <i>italic</i> words, an entity &amp; a "
               "reference &#169;, and a <a href=\"page" +
               number + ".htm?a=1&amp;b=2\">link to page " + number +
               "</a> among plain words that fill the line.</p>\n"
               "<p class=\"second\">A second paragraph follows with <em>emphasis</em>, "
               "<span style=\"color: red\">a coloured span</span>, quotes &quot;like "
               "these&quot; and more plain words, so that every level carries its share of "
               "the page.</p>\n";
    if (in_lLevel % 5 == 0) {
        io_Page += "<!-- note " + number + ": <b>not bold</b> -->\n";
    }
    if (in_lLevel % 7 == 0) {
        io_Page +=
            "<script type=\"text/javascript\">if (a < b && c > d) { s = \"</b>\"; }"
            "</script>\n";
    }
    io_Closing.push_back(close);
}

std::string MakePage(int in_lLevels) {
    std::string page = "<html><head><title>Bench</title></head><body>\n";
    std::vector<std::string> closing;
    for (int i = 0; i < in_lLevels; ++i) {
        OpenLevel(page, closing, i);
    }
    for (auto close = closing.rbegin(); close != closing.rend(); ++close) {
        page += *close;
    }
    return page + "</body></html>\n";
}

// The processor time of this process, in seconds. Both sides count processor time, not wall
// time, so that other work on a shared machine does not decide the ratios.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Body>
double BestSeconds(int in_lRounds, Body in_Body) {
    double best = 1e9;
    for (int i = 0; i < in_lRounds; ++i) {
        const double start = ProcessSeconds();
        in_Body();
        best = std::min(best, ProcessSeconds() - start);
    }
    return best;
}

// GetPlainText of the page read from the file; reading and widening are not timed.
double PlainTextSeconds(const fs::path& in_Page, int in_lRounds, std::size_t& io_lLength) {
    const wstring page = WidenText(quillora::testing::ReadFileBytes(in_Page));
    double best = 1e9;
    for (int i = 0; i < in_lRounds; ++i) {
        wstring text = page;
        best = std::min(best, BestSeconds(1, [&] {
                            KruHTMLClean cleaner;
                            cleaner.GetPlainText(text);
                        }));
        io_lLength = text.size();
    }
    return best;
}

// in_pParser: "html.parser" or "lxml" (html_parse_reference.py).
double ReferenceSeconds(const fs::path& in_Page, int in_lRounds, const char* in_pParser) {
    const auto result =
        quillora::testing::RunCommand({"/usr/bin/python3", HTML_PARSE_REFERENCE, in_Page.string(),
                                       std::to_string(in_lRounds), in_pParser});
    if (result.m_lExitCode != 0) {
        std::fprintf(stderr, "html_parse_bench: reference failed: %s\n", result.m_Output.c_str());
        std::exit(1);
    }
    return std::atof(result.m_Output.c_str());
}

// The text of every text node below the node, in document order, appended to io_Text;
// iterative, as the page nests deeper than a recursion should go.
void GatherText(xmlNode* in_pRoot, std::string& io_Text) {
    std::vector<xmlNode*> stack{in_pRoot};
    while (!stack.empty()) {
        xmlNode* pNode = stack.back();
        stack.pop_back();
        if (pNode->type == XML_TEXT_NODE || pNode->type == XML_CDATA_SECTION_NODE) {
            if (pNode->content != nullptr) {
                io_Text += reinterpret_cast<const char*>(pNode->content);
            }
            continue;
        }
        // Children pushed last to first, so that the first is taken next.
        xmlNode* pLast = pNode->children;
        while (pLast != nullptr && pLast->next != nullptr) {
            pLast = pLast->next;
        }
        for (xmlNode* pChild = pLast; pChild != nullptr; pChild = pChild->prev) {
            stack.push_back(pChild);
        }
    }
}

// libxml2's HTML parser called from C: the page (read before the clock) parsed from memory as
// Latin-1, its text gathered from the tree, the tree freed.
double LibxmlSeconds(const fs::path& in_Page, int in_lRounds, std::size_t& io_lLength) {
    const std::string bytes = quillora::testing::ReadFileBytes(in_Page);
    // The page nests 10,000 levels deep: past libxml2's default limit of depth (the XML
    // option serves the HTML parser too).
    const int lOptions = static_cast<int>(XML_PARSE_HUGE) | HTML_PARSE_NOERROR |
                         HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    return BestSeconds(in_lRounds, [&] {
        htmlDocPtr pDoc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                         "ISO-8859-1", lOptions);
        if (pDoc == nullptr) {
            std::fprintf(stderr, "html_parse_bench: libxml2 parsed nothing\n");
            std::exit(1);
        }
        std::string text;
        GatherText(xmlDocGetRootElement(pDoc), text);
        io_lLength = text.size();
        xmlFreeDoc(pDoc);
    });
}

void PrintLine(const char* in_pMeasure, double in_Ours, const char* in_pReference,
               double in_Reference) {
    std::printf("%s ours %.4f %s %.4f ratio %.3f\n", in_pMeasure, in_Ours, in_pReference,
                in_Reference, in_Ours / in_Reference);
}

}  // namespace

int main(int argc, char** argv) {
    const int lRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // The C library's allocator takes blocks above an adaptive threshold straight from the
    // system and gives them back on release, so that a round over a 20 MB page pays for fresh
    // pages that a round over a 5 MB page reuses. A fixed threshold (its largest value) and a
    // heap that is not trimmed between rounds treat both pages alike: the scale line then
    // measures the parse, not the allocator's policy.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    quillora::testing::TempFolder temp;
    const fs::path page5 = temp / "page5.htm";
    const fs::path page20 = temp / "page20.htm";
    const std::string page = MakePage(10000);
    quillora::testing::WriteFileBytes(page5, page);
    quillora::testing::WriteFileBytes(page20, MakePage(40000));
    std::fprintf(stderr, "html_parse_bench: page of %zu bytes, 10000 levels\n", page.size());

    std::size_t lLength = 0;
    const double plainOurs = PlainTextSeconds(page5, lRounds, lLength);
    const double reference = ReferenceSeconds(page5, lRounds, "html.parser");
    const double libxml2 = ReferenceSeconds(page5, lRounds, "lxml");

    std::size_t lWritten = 0;
    const double accumulateOurs = BestSeconds(lRounds, [&] {
        const std::string bytes = quillora::testing::ReadFileBytes(page5);
        KruHTMLParse parser(false);
        parser.ParseText(std::string_view(bytes));
        lWritten = bytes.size();
    });
    std::size_t lLibxmlLength = 0;
    const double libxml2C = LibxmlSeconds(page5, lRounds, lLibxmlLength);
    PrintLine("plaintext", plainOurs, "libxml2-c", libxml2C);
    PrintLine("accumulate", accumulateOurs, "libxml2-c", libxml2C);
    PrintLine("plaintext", plainOurs, "lxml", libxml2);
    PrintLine("accumulate", accumulateOurs, "lxml", libxml2);
    PrintLine("plaintext", plainOurs, "python-html.parser", reference);
    PrintLine("accumulate", accumulateOurs, "python-html.parser", reference);

    const double plain20 = PlainTextSeconds(page20, lRounds, lLength);
    std::printf("plaintext-scale ours %.4f 4x5MB %.4f ratio %.3f\n", plain20, 4 * plainOurs,
                plain20 / (4 * plainOurs));
    return lWritten > 0 && lLength > 0 && lLibxmlLength > 0 ? 0 : 1;
}
