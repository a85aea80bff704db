#include "html/KrdFreezeParser.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "foundation/KruText.h"
#include "html/KrdFreezeAscii.h"
#include "html/KrdFreezeStyle.h"
#include "html/KrdFreezeURL.h"
#include "html/KruAttribParse.h"
#include "html/KruHTMLTextScan.h"
#include "html/KruWebReference.h"
#include "platform/html/Charset.h"

const char* const KrdFreezeParser::kFreezeTags[] = {
    "a",   "area", "base", "bgsound", "body",   "embed", "form", "frame", "iframe", "image",
    "img", "link", "meta", "param",   "script", "td",    "th",   "title", nullptr};

namespace {

// True when a tag's attribute is an event handler. A "/" may stand before an attribute name
// ("<svg/onload=...>"), and browsers read it as a separator.
bool IsHandlerName(std::string_view in_Name) {
    while (!in_Name.empty() && in_Name.front() == '/') {
        in_Name.remove_prefix(1);
    }
    return in_Name.size() > 2 && EqualsIgnoreCase(in_Name.substr(0, 2), "on");
}

// True when a tag name is one a browser reads as written. Browsers end a name at "/" and
// read what follows as attributes ("<svg/onload=...>"), which the scanner here would take as
// part of the name, out of reach of the cleaning.
bool IsPlainTagName(std::string_view in_Name) {
    if (!in_Name.empty() && in_Name.front() == '!') {
        in_Name.remove_prefix(1);  // a declaration ("<!DOCTYPE html>")
    }
    for (const char c : in_Name) {
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
        if (!bPlain) {
            return false;
        }
    }
    return true;
}

// Appends the UTF-8 of a character of the basic plane; false for a surrogate.
bool AppendUtf8(std::string& io_Text, char16_t in_wChar) {
    if (in_wChar < 0x80) {
        io_Text.push_back(static_cast<char>(in_wChar));
    } else if (in_wChar < 0x800) {
        io_Text.push_back(static_cast<char>(0xC0 | (in_wChar >> 6)));
        io_Text.push_back(static_cast<char>(0x80 | (in_wChar & 0x3F)));
    } else if (in_wChar < 0xD800 || in_wChar > 0xDFFF) {
        io_Text.push_back(static_cast<char>(0xE0 | (in_wChar >> 12)));
        io_Text.push_back(static_cast<char>(0x80 | ((in_wChar >> 6) & 0x3F)));
        io_Text.push_back(static_cast<char>(0x80 | (in_wChar & 0x3F)));
    } else {
        return false;
    }
    return true;
}

// An attribute value as a browser reads it before following it: character references
// ("&amp;") decoded, the page's own bytes as they are. A referenced character is written as
// its code page 1252 byte (one beyond code page 1252 stays as written), or, with in_bUtf8, in
// UTF-8 (a style, read as text of the page; a surrogate stays as written).
std::string DecodedValue(std::string_view in_Value, bool in_bUtf8 = false) {
    const wstring wide = NarrowToWide(in_Value);
    std::string decoded;
    decoded.reserve(in_Value.size());
    for (TextPosition i = 0; i < wide.size();) {
        TextPosition lConsumed = 0;
        const char16_t wChar = DecodeCharAt(wide, i, lConsumed);
        const bool bReference = in_Value[i] == '&' && lConsumed > 1;
        bool bWritten = false;
        if (bReference && in_bUtf8) {
            bWritten = AppendUtf8(decoded, wChar);
        } else if (wChar <= 0xFF) {
            decoded.push_back(static_cast<char>(wChar));
            bWritten = true;
        }
        if (!bWritten) {
            decoded.append(in_Value.substr(i, lConsumed));
        }
        i += lConsumed;
    }
    return decoded;
}

// The candidate of a "srcset" a browser shows at its usual density: the one marked "1x" (or
// unmarked), else the first.
std::string SourceSetCandidate(std::string_view in_SourceSet) {
    std::string first;
    std::size_t i = 0;
    while (i < in_SourceSet.size()) {
        while (i < in_SourceSet.size() &&
               (IsHTMLBlank(in_SourceSet[i]) || in_SourceSet[i] == ',')) {
            ++i;
        }
        std::size_t lEnd = i;
        while (lEnd < in_SourceSet.size() && !IsHTMLBlank(in_SourceSet[lEnd])) {
            ++lEnd;
        }
        std::string_view address = in_SourceSet.substr(i, lEnd - i);
        while (address.ends_with(",")) {
            address.remove_suffix(1);
        }
        const std::size_t lNext = in_SourceSet.find(',', lEnd);
        std::string_view descriptor = in_SourceSet.substr(
            lEnd, (lNext == std::string_view::npos ? in_SourceSet.size() : lNext) - lEnd);
        while (!descriptor.empty() && IsHTMLBlank(descriptor.front())) {
            descriptor.remove_prefix(1);
        }
        while (!descriptor.empty() && IsHTMLBlank(descriptor.back())) {
            descriptor.remove_suffix(1);
        }
        if (address.empty()) {
            break;
        }
        if (descriptor.empty() || descriptor == "1x") {
            return std::string(address);
        }
        if (first.empty()) {
            first = address;
        }
        i = lNext == std::string_view::npos ? in_SourceSet.size() : lNext + 1;
    }
    return first;
}

// True when a "source" of a "picture" is one a browser would choose: of a picture format it
// shows (or of no type given) and for the screen (or for no media given). The width a query
// asks for is not known here: a source for certain widths only is passed over.
bool IsChosenSource(std::string_view in_Type, std::string_view in_Media) {
    const std::string type = FreezeLowerText(in_Type);
    const std::string media = FreezeLowerText(in_Media);
    static const char* const kShownTypes[] = {
        "",           "image/png",  "image/jpeg", "image/gif",     "image/webp",
        "image/avif", "image/apng", "image/bmp",  "image/svg+xml", "image/x-icon"};
    const bool bShown =
        std::find(std::begin(kShownTypes), std::end(kShownTypes), type) != std::end(kShownTypes);
    return bShown && (media.empty() || media == "all" || media == "screen");
}

// True when a text holds "url(" in any case.
bool HoldsStyleUrl(std::string_view in_Text) {
    for (std::size_t lAt = in_Text.find('('); lAt != std::string_view::npos;
         lAt = in_Text.find('(', lAt + 1)) {
        if (lAt >= 3 && FreezeLowerChar(in_Text[lAt - 3]) == 'u' &&
            FreezeLowerChar(in_Text[lAt - 2]) == 'r' && FreezeLowerChar(in_Text[lAt - 1]) == 'l') {
            return true;
        }
    }
    return false;
}

}  // namespace

KrdFreezeParser::KrdFreezeParser(KrdFreezeURL* in_pFreezer, int in_lDepth, std::string in_PageUrl)
    : KruHTMLParse(false),
      m_pFreezer(in_pFreezer),
      m_lDepth(in_lDepth),
      m_PageUrl(std::move(in_PageUrl)) {}

KrdFreezeParser::~KrdFreezeParser() = default;

void KrdFreezeParser::Drop() {
    DropToken();
    m_bTokenDropped = true;
}

void KrdFreezeParser::Flush() {
    m_Page += DocumentOutput();
}

std::string KrdFreezeParser::CurrentValue(const char* in_pAttribute) const {
    return KruAttribParse(GetCurrentTagText(), 0).GetValue(in_pAttribute);
}

bool KrdFreezeParser::HasCurrentAttribute(const char* in_pAttribute) const {
    return KruAttribParse(GetCurrentTagText(), 0).HasAttribute(in_pAttribute);
}

void KrdFreezeParser::AskToGoOn() {
    const std::uint64_t lWritten = DocumentOutput().size();
    if (++m_lSinceAsked < kParseAskEvery && lWritten < m_lAskedAt + kParseAskBytes) {
        return;
    }
    m_lSinceAsked = 0;
    m_lAskedAt = lWritten;
    if (!m_pFreezer->Proceed(lWritten, m_lPageBytes)) {
        Stop();
    }
}

bool KrdFreezeParser::OnStartTag(const std::string& in_Name, const std::string& /*in_TagText*/) {
    m_bTokenDropped = false;
    AskToGoOn();
    if (!IsPlainTagName(in_Name)) {
        Drop();
        return true;
    }
    if (IsElementOpen(kCommentName)) {
        // Only raw-text elements are read inside a comment; they fetch nothing there, and a
        // script is still left out whole.
        return !EqualsIgnoreCase(in_Name, "script");
    }
    if (IsInList(in_Name, kFreezeTags) && !FreezeTag(in_Name)) {
        return false;
    }
    if (EqualsIgnoreCase(in_Name, "picture")) {
        m_bInPicture = true;
        m_bSourceChosen = false;
        m_PictureSource.clear();
    } else if (EqualsIgnoreCase(in_Name, "source")) {
        FreezeSource();
    }
    if (!m_bTokenDropped) {
        RemoveScripts();
        FreezeStyleAttribute();
    }
    return true;
}

bool KrdFreezeParser::DownloadPicture(std::string_view in_Address, std::string& io_LocalName) {
    const std::optional<std::string> url = ResolveWebReference(m_PageUrl, std::string(in_Address));
    return url && m_pFreezer->DownloadResource(KrdFreezeKind::Image, *url, io_LocalName);
}

bool KrdFreezeParser::LocaliseStyle(std::string_view in_Css, std::string& io_Css) {
    const bool bWhole = RewriteFrozenStyle(
        in_Css,
        [this](std::string_view in_Reference) {
            std::string local;
            return DownloadPicture(in_Reference, local) ? local : std::string();
        },
        [this](std::uint64_t in_lDone, std::uint64_t in_lAll) {
            return m_pFreezer->Proceed(in_lDone, in_lAll);
        },
        io_Css);
    if (!bWhole) {
        Stop();
    }
    return bWhole;
}

void KrdFreezeParser::FreezeStyleAttribute() {
    const std::string& tag = GetCurrentTagText();
    if (!HoldsStyleUrl(tag)) {
        return;  // the common case, found without reading the attributes
    }
    const KruAttribParse attributes(kBorrowText, tag, 0);
    std::uint32_t lStart = 0;
    std::uint32_t lLength = 0;
    bool bQuoted = false;
    if (!attributes.GetValuePosition("style", lStart, lLength, bQuoted)) {
        return;
    }
    // Read as a browser reads it: its character references decoded first, so an address
    // quoted with "&quot;" is read whole.
    const std::string value = DecodedValue(std::string_view(tag).substr(lStart, lLength), true);
    std::string css;
    if (!HoldsStyleUrl(value) || !LocaliseStyle(value, css)) {
        return;
    }
    // Written back so that it reads the same in double quotes.
    std::string escaped;
    escaped.reserve(css.size());
    for (const char c : css) {
        if (c == '"') {
            escaped += "&quot;";
        } else if (c == '&') {
            escaped += "&amp;";
        } else {
            escaped.push_back(c);
        }
    }
    SetAttributeValue("style", escaped.c_str());
}

void KrdFreezeParser::FreezeSource() {
    if (!m_bInPicture || m_bSourceChosen ||
        !IsChosenSource(CurrentValue("type"), CurrentValue("media"))) {
        return;
    }
    m_PictureSource = SourceSetCandidate(CurrentValue("srcset"));
    m_bSourceChosen = !m_PictureSource.empty();
}

bool KrdFreezeParser::FreezePictureImage() {
    const bool bChosen = m_bInPicture && m_bSourceChosen;
    m_bInPicture = m_bSourceChosen = false;  // the first "img" of a picture shows it
    std::string localName;
    if (!bChosen || !Download(KrdFreezeKind::Image, m_PictureSource, m_lDepth, localName)) {
        return false;
    }
    return SetAttributeValue("src", localName.c_str()) ||
           SetAttributeValue("srcset", localName.c_str());
}

bool KrdFreezeParser::FreezeTag(const std::string& in_Name) {
    if (EqualsIgnoreCase(in_Name, "script")) {
        return false;
    }
    if (EqualsIgnoreCase(in_Name, "a") || EqualsIgnoreCase(in_Name, "area")) {
        FreezeLink(EqualsIgnoreCase(in_Name, "area"));
    } else if (EqualsIgnoreCase(in_Name, "base")) {
        Drop();
    } else if (EqualsIgnoreCase(in_Name, "body") || EqualsIgnoreCase(in_Name, "td") ||
               EqualsIgnoreCase(in_Name, "th")) {
        FreezeBackground();
    } else if (EqualsIgnoreCase(in_Name, "form")) {
        RemoveScriptCalls();
        RemoveAttribute("action");
    } else if (EqualsIgnoreCase(in_Name, "frame") || EqualsIgnoreCase(in_Name, "iframe")) {
        // A frame that cannot be frozen goes: its address would name no file of the folder.
        const std::string source = CurrentValue("src");
        if (!source.empty()) {
            LocaliseOrDrop(KrdFreezeKind::Frame, "src", source);
        }
    } else if (EqualsIgnoreCase(in_Name, "img") || EqualsIgnoreCase(in_Name, "image")) {
        const std::string source = CurrentValue("src");
        if (FreezePictureImage()) {
            // the picture its sources chose
        } else if (!source.empty()) {
            LocaliseOrDrop(KrdFreezeKind::Image, "src", source);
        } else if (!HasCurrentAttribute("src")) {
            const std::string candidate = SourceSetCandidate(CurrentValue("srcset"));
            if (!candidate.empty()) {
                LocaliseOrDrop(KrdFreezeKind::Image, "srcset", candidate);
            }
        }
    } else if (EqualsIgnoreCase(in_Name, "embed") || EqualsIgnoreCase(in_Name, "bgsound") ||
               EqualsIgnoreCase(in_Name, "param")) {
        Drop();  // the saved page plays nothing: nothing of these is downloaded
    } else if (EqualsIgnoreCase(in_Name, "link")) {
        const std::string href = CurrentValue("href");
        if (!href.empty() && EqualsIgnoreCase(CurrentValue("rel"), "stylesheet")) {
            LocaliseOrDrop(KrdFreezeKind::Stylesheet, "href", href);
        }
    } else if (EqualsIgnoreCase(in_Name, "meta")) {
        FreezeRefresh();
    }
    return true;
}

bool KrdFreezeParser::Download(KrdFreezeKind in_Kind, std::string_view in_Reference, int in_lDepth,
                               std::string& io_LocalName) {
    const std::optional<std::string> url =
        ResolveWebReference(m_PageUrl, DecodedValue(in_Reference));
    if (!url) {
        return false;
    }
    if (in_Kind == KrdFreezeKind::Link || in_Kind == KrdFreezeKind::Frame) {
        return m_pFreezer->DownloadPage(in_Kind, *url, io_LocalName, in_lDepth);
    }
    return m_pFreezer->DownloadResource(in_Kind, *url, io_LocalName);
}

void KrdFreezeParser::LocaliseOrDrop(KrdFreezeKind in_Kind, const char* in_pAttribute,
                                     const std::string& in_Reference) {
    std::string localName;
    if (Download(in_Kind, in_Reference, m_lDepth, localName)) {
        SetAttributeValue(in_pAttribute, localName.c_str());
    } else {
        Drop();
    }
}

void KrdFreezeParser::FreezeLink(bool in_bIsArea) {
    const std::string href = CurrentValue("href");
    if (href.empty()) {
        return;
    }
    const std::size_t lColon = href.find(':');
    if ((lColon != std::string::npos && EqualsIgnoreCase(href.substr(0, lColon), "mailto")) ||
        href.front() == '#') {
        RemoveScriptCalls();
        return;
    }
    std::string localName;
    if (Download(KrdFreezeKind::Link, href, m_lDepth + 1, localName)) {
        SetAttributeValue("href", localName.c_str());
        RemoveScriptCalls();
        return;
    }
    Drop();
    if (!in_bIsArea) {
        m_bLinkDropped = true;
    }
}

void KrdFreezeParser::FreezeBackground() {
    const std::string background = CurrentValue("background");
    std::string localName;
    if (background.empty()) {
        // nothing to download
    } else if (Download(KrdFreezeKind::Image, background, m_lDepth, localName)) {
        SetAttributeValue("background", localName.c_str());
    } else {
        RemoveAttribute("background");
    }
    RemoveScriptCalls();
}

void KrdFreezeParser::FreezeRefresh() {
    if (!EqualsIgnoreCase(CurrentValue("http-equiv"), "refresh")) {
        return;
    }
    const std::string content = CurrentValue("content");
    const std::size_t lEquals = content.find('=');
    std::string localName;
    if (lEquals != std::string::npos &&
        Download(KrdFreezeKind::Link, std::string_view(content).substr(lEquals + 1), m_lDepth,
                 localName)) {
        SetAttributeValue("content", (content.substr(0, lEquals + 1) + localName).c_str());
    } else {
        Drop();
    }
}

void KrdFreezeParser::RemoveScriptCalls() {
    RemoveAttributesWhere([](const KruAttribParse& in_Tag, std::uint32_t in_lIndex) {
        return EqualsIgnoreCase(in_Tag.GetAttributeName(in_lIndex), "style") &&
               CanFrozenStyleRunScript(DecodedValue(in_Tag.GetAttributeValue(in_lIndex)));
    });
}

void KrdFreezeParser::RemoveScripts() {
    RemoveAttributesWhere([](const KruAttribParse& in_Tag, std::uint32_t in_lIndex) {
        return IsHandlerName(in_Tag.GetAttributeName(in_lIndex)) ||
               IsScriptURL(in_Tag.GetAttributeValue(in_lIndex));
    });
}

void KrdFreezeParser::OnEndTag(const std::string& in_Name, std::string_view in_Content,
                               bool in_bKept) {
    AskToGoOn();
    if (EqualsIgnoreCase(in_Name, "style")) {
        std::string css;
        // A style inside a comment is no style: nothing of it is fetched, as nothing of an
        // image there is.
        if (in_bKept && !IsElementOpen(kCommentName) && HoldsStyleUrl(in_Content) &&
            LocaliseStyle(in_Content, css)) {
            ReplaceElementContent(css);
        }
    } else if (EqualsIgnoreCase(in_Name, "picture")) {
        m_bInPicture = false;
        m_bSourceChosen = false;
    } else if (EqualsIgnoreCase(in_Name, "a")) {
        if (m_bLinkDropped) {
            Drop();
        }
        m_bLinkDropped = false;
    } else if (EqualsIgnoreCase(in_Name, "title") && m_lDepth == 0 &&
               !m_pFreezer->GetTitle().empty()) {
        // The page is UTF-8 by now; the title is a text of code page 1252.
        const plat::Result<std::string> title = plat::html::DecodeToUtf8(
            WideToNarrowString(EscapeHTMLText(m_pFreezer->GetTitle())), "WINDOWS-1252");
        if (title) {
            ReplaceElementContent(*title);
        }
    }
}
