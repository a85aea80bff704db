#include "html/KruHTMLClean.h"

#include "html/KruHTMLTextScan.h"
#include "html/KruParseUtils.h"

namespace {

// Start tags that leave a space behind, so that the words on either side stay apart.
constexpr const char* kBlankMakingNames[] = {"p",  "li", "dt", "dd",   "hr",
                                             "br", "td", "th", nullptr};
// Elements whose content is not text.
constexpr const char* kHiddenElements[] = {"script", "style", nullptr};

}  // namespace

KruHTMLClean::KruHTMLClean() : KruHTMLParse(true) {}

KruHTMLClean::~KruHTMLClean() = default;

void KruHTMLClean::Clean(wstring& io_Text, const char* const* in_pNames) {
    m_bKeepComments = true;
    m_bLastTagAddedBlank = false;
    SetContext(in_pNames);
    m_Result.clear();
    ParseText(wstring_view(io_Text));
    io_Text = std::move(m_Result);
    m_Result.clear();
}

void KruHTMLClean::GetPlainText(wstring& io_Text) {
    m_bKeepComments = false;
    m_bLastTagAddedBlank = false;
    SetContext(nullptr);
    // The text is parsed in its narrow form; its own buffer, no longer needed, then receives
    // the parse, which is never longer. A large page thus costs no second wide buffer.
    const std::string page = WideToNarrowString(io_Text);
    m_Result.swap(io_Text);
    m_Result.clear();
    ParseText(std::string_view(page));
    // What is left holds no structure but may hold broken tags the parser copied as text,
    // and entities: the visible-text walk skips the one and decodes the other.
    KeepVisibleText(m_Result);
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
    const std::string& document = DocumentOutput();
    m_Result.reserve(m_Result.size() + document.size());
    for (const char c : document) {
        m_Result.push_back(static_cast<unsigned char>(c));  // widening, as NarrowToWide
    }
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
