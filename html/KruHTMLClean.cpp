#include "html/KruHTMLClean.h"

#include <string>
#include <utility>

#include "foundation/KruText.h"
#include "foundation/KruTextBuffers.h"
#include "html/KruHTMLTextScan.h"
#include "html/KruParseUtils.h"

namespace {

// Start tags that leave a space behind, so that the words on either side stay apart.
constexpr const char* kBlankMakingNames[] = {"p",  "li", "dt", "dd",   "hr",
                                             "br", "td", "th", nullptr};
// Elements whose content is not text.
constexpr const char* kHiddenElements[] = {"script", "style", nullptr};

bool CanOpenTagInPage(const std::string& in_Page, std::size_t in_lAt) {
    if (in_lAt + 1 >= in_Page.size()) {
        return false;
    }
    const char c = in_Page[in_lAt + 1];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
}

// Writes each "<" that HTML reads as text (one not followed by a letter, "/", "!" or "?") as
// the reference "&lt;": the parse's tag scanner would otherwise take it for the start of a
// tag and drop the text up to the next ">" ("a < b and c > d"). The visible-text walk decodes
// the reference back.
void EscapeTextLessThan(std::string& io_Page) {
    std::size_t lAt = io_Page.find('<');
    while (lAt != std::string::npos && CanOpenTagInPage(io_Page, lAt)) {
        lAt = io_Page.find('<', lAt + 1);
    }
    if (lAt == std::string::npos) {
        return;  // the common page: nothing to copy
    }
    std::string escaped;
    escaped.reserve(io_Page.size() + 16);
    escaped.append(io_Page, 0, lAt);
    for (; lAt < io_Page.size(); ++lAt) {
        if (io_Page[lAt] == '<' && !CanOpenTagInPage(io_Page, lAt)) {
            escaped += "&lt;";
        } else {
            escaped += io_Page[lAt];
        }
    }
    io_Page = std::move(escaped);
}

}  // namespace

KruHTMLClean::KruHTMLClean() : KruHTMLParse(true) {}

KruHTMLClean::~KruHTMLClean() = default;

void KruHTMLClean::Clean(wstring& io_Text, const char* const* in_pNames) {
    m_bKeepComments = true;
    m_bLastTagAddedBlank = false;
    SetContext(in_pNames);
    ParseIntoText(NarrowPage(io_Text), io_Text);
}

void KruHTMLClean::GetPlainText(wstring& io_Text) {
    GetPlainText(NarrowPage(io_Text), io_Text);
}

void KruHTMLClean::GetPlainText(std::string&& io_Page, wstring& io_Text) {
    m_bKeepComments = false;
    m_bLastTagAddedBlank = false;
    SetContext(nullptr);
    EscapeTextLessThan(io_Page);
    ParseIntoText(std::move(io_Page), io_Text);
    // What is left holds no structure but may hold broken tags the parser copied as text,
    // and entities: the visible-text walk skips the one and decodes the other.
    KeepVisibleText(io_Text);
}

std::string KruHTMLClean::NarrowPage(const wstring& in_Text) {
    std::string page = TakeByteBuffer(in_Text.size());
    NarrowText(page, in_Text);
    return page;
}

void KruHTMLClean::ParseIntoText(std::string&& io_Page, wstring& io_Text) {
    // The text's own buffer, no longer needed once the page is narrow, receives the output,
    // which is never longer: a large page costs no second wide buffer.
    m_Result.swap(io_Text);
    m_Result.clear();
    ParseOwnedText(std::move(io_Page));
    io_Text.swap(m_Result);
    m_Result.clear();
}

bool KruHTMLClean::OnStartTag(const std::string& in_Name, const std::string&) {
    if (IsInList(in_Name, kHiddenElements)) {
        return false;  // the tag, its content and its end tag vanish
    }
    DropToken();
    m_bLastTagAddedBlank = IsInList(in_Name, kBlankMakingNames);
    if (m_bLastTagAddedBlank) {
        DocumentOutput().push_back(' ');
    }
    return true;
}

void KruHTMLClean::OnEndTag(const std::string&, std::string_view, bool in_bKept) {
    if (in_bKept) {
        DropToken();
    }
}

bool KruHTMLClean::OnCommentStart() {
    return m_bKeepComments;
}

void KruHTMLClean::Flush() {
    AppendWidenedText(m_Result, DocumentOutput());  // widening, as NarrowToWide
}

void KruHTMLClean::RemoveTrailingBlank() {
    if (m_bLastTagAddedBlank) {
        m_bLastTagAddedBlank = false;
        std::string& document = DocumentOutput();
        if (!document.empty()) {
            document.pop_back();
        }
    }
}
