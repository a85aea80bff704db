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
// open element's content. The line that counts is the first: both sides take the same input,
// the file's Latin-1 bytes in memory (read before the clock), to the same output, the page's
// text in UTF-8, inside the clock: ours parses the bytes in their narrow form and puts its
// UTF-16 text in UTF-8; libxml2's HTML parser, called from C in this process through its SAX
// interface (no tree), decodes the bytes as Latin-1 and gathers the text its callbacks hand
// over, as GetPlainText makes it (a space where a blank-making element begins; a script's or
// a style's content left out). The two texts are compared and must be the same, or the bench
// fails naming the first difference. The accumulate line sets the libxml2 time against a parse
// that makes no text, for the record, as do the lines of the same parser through python3-lxml
// (its text gathered by lxml's own iteration) and of python3's pure-Python html.parser. The
// scale line sets the plain text of a page four times as large (and four times as deep)
// against four times the 5 MB time: near 1 when the work is linear. Each measure is the best
// of several rounds, in processor time.
//
// Usage: html_parse_bench [rounds]

#include <libxml/HTMLparser.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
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

// Appends the UTF-8 form of a UTF-16 text (a lone surrogate becomes U+FFFD).
void AppendUtf8(std::string& io_Out, const wstring& in_Text) {
    io_Out.reserve(io_Out.size() + in_Text.size());
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        char32_t c = in_Text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool bPair = c <= 0xDBFF && i + 1 < in_Text.size() && in_Text[i + 1] >= 0xDC00 &&
                               in_Text[i + 1] <= 0xDFFF;
            c = bPair ? 0x10000 + ((c - 0xD800) << 10) + (in_Text[++i] - 0xDC00) : 0xFFFD;
        }
        if (c < 0x80) {
            io_Out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            io_Out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            io_Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            io_Out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            io_Out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            io_Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            io_Out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            io_Out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            io_Out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            io_Out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

// The page's text as the line that counts has both sides make it: from the file's bytes (read
// before the clock) to the text in UTF-8, inside the clock. Ours: GetPlainText of the page in
// its narrow form (one byte a character, as the file holds it), then its UTF-16 text put in
// UTF-8.
double PlainTextSeconds(const fs::path& in_Page, int in_lRounds, std::string& io_Text) {
    const std::string bytes = quillora::testing::ReadFileBytes(in_Page);
    return BestSeconds(in_lRounds, [&] {
        KruHTMLClean cleaner;
        wstring text;
        cleaner.GetPlainText(std::string(bytes), text);
        io_Text.clear();
        AppendUtf8(io_Text, text);
    });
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

// libxml2's side of the line that counts: its HTML parser's SAX interface, which builds no
// tree, gathering the text as GetPlainText gives it: every character run and run of blanks,
// a space where a blank-making element begins, and nothing of a script's or a style's content
// (libxml2 hands that to the CDATA callback, which drops it). libxml2 decodes references and
// converts Latin-1 to UTF-8 itself.
const char* const kBlankMakingNames[] = {"p", "li", "dt", "dd", "hr", "br", "td", "th"};

void OnStartElement(void* io_pText, const xmlChar* in_pName, const xmlChar**) {
    const std::string_view name(reinterpret_cast<const char*>(in_pName));
    if (std::find(std::begin(kBlankMakingNames), std::end(kBlankMakingNames), name) !=
        std::end(kBlankMakingNames)) {
        static_cast<std::string*>(io_pText)->push_back(' ');
    }
}

void OnCharacters(void* io_pText, const xmlChar* in_pChars, int in_lLength) {
    static_cast<std::string*>(io_pText)->append(reinterpret_cast<const char*>(in_pChars),
                                                static_cast<std::size_t>(in_lLength));
}

void OnHiddenContent(void*, const xmlChar*, int) {}

// The page (read before the clock) parsed from memory as Latin-1 by libxml2's HTML parser
// through SAX, its text gathered.
double LibxmlSeconds(const fs::path& in_Page, int in_lRounds, std::string& io_Text) {
    const std::string bytes = quillora::testing::ReadFileBytes(in_Page);
    // The page nests 10,000 levels deep: past libxml2's default limit of depth (the XML
    // option serves the HTML parser too).
    const int lOptions = static_cast<int>(XML_PARSE_HUGE) | HTML_PARSE_NOERROR |
                         HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    htmlSAXHandler sax{};
    sax.startElement = OnStartElement;
    sax.characters = OnCharacters;
    sax.ignorableWhitespace = OnCharacters;
    sax.cdataBlock = OnHiddenContent;
    return BestSeconds(in_lRounds, [&] {
        io_Text.clear();
        htmlParserCtxtPtr pContext =
            htmlCreatePushParserCtxt(&sax, &io_Text, nullptr, 0, nullptr, XML_CHAR_ENCODING_8859_1);
        if (pContext == nullptr) {
            std::fprintf(stderr, "html_parse_bench: libxml2 made no parser\n");
            std::exit(1);
        }
        htmlCtxtUseOptions(pContext, lOptions);
        htmlParseChunk(pContext, bytes.data(), static_cast<int>(bytes.size()), 1);
        htmlFreeParserCtxt(pContext);
    });
}

// Both sides' texts must be the same: otherwise the first difference is shown and the bench
// fails.
void CheckSameText(const std::string& in_Ours, const std::string& in_Reference) {
    if (in_Ours == in_Reference) {
        return;
    }
    const auto differ =
        std::mismatch(in_Ours.begin(), in_Ours.end(), in_Reference.begin(), in_Reference.end());
    const std::size_t lAt = static_cast<std::size_t>(differ.first - in_Ours.begin());
    const std::size_t lFrom = lAt < 40 ? 0 : lAt - 40;
    std::fprintf(stderr,
                 "html_parse_bench: the texts differ at byte %zu of %zu (ours) and %zu "
                 "(libxml2):\n  ours:    \"%s\"\n  libxml2: \"%s\"\n",
                 lAt, in_Ours.size(), in_Reference.size(), in_Ours.substr(lFrom, 80).c_str(),
                 in_Reference.substr(lFrom, 80).c_str());
    std::exit(1);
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

    std::string ourText;
    const double plainOurs = PlainTextSeconds(page5, lRounds, ourText);
    const double reference = ReferenceSeconds(page5, lRounds, "html.parser");
    const double libxml2 = ReferenceSeconds(page5, lRounds, "lxml");

    std::size_t lWritten = 0;
    const double accumulateOurs = BestSeconds(lRounds, [&] {
        const std::string bytes = quillora::testing::ReadFileBytes(page5);
        KruHTMLParse parser(false);
        parser.ParseText(std::string_view(bytes));
        lWritten = bytes.size();
    });
    std::string libxmlText;
    const double libxml2C = LibxmlSeconds(page5, lRounds, libxmlText);
    CheckSameText(ourText, libxmlText);
    std::fprintf(stderr, "html_parse_bench: both sides' texts agree (%zu bytes of UTF-8)\n",
                 ourText.size());
    PrintLine("plaintext", plainOurs, "libxml2-c", libxml2C);
    PrintLine("accumulate", accumulateOurs, "libxml2-c", libxml2C);
    PrintLine("plaintext", plainOurs, "lxml", libxml2);
    PrintLine("accumulate", accumulateOurs, "lxml", libxml2);
    PrintLine("plaintext", plainOurs, "python-html.parser", reference);
    PrintLine("accumulate", accumulateOurs, "python-html.parser", reference);

    const double plain20 = PlainTextSeconds(page20, lRounds, ourText);
    std::printf("plaintext-scale ours %.4f 4x5MB %.4f ratio %.3f\n", plain20, 4 * plainOurs,
                plain20 / (4 * plainOurs));
    return lWritten > 0 && !ourText.empty() && !libxmlText.empty() ? 0 : 1;
}
