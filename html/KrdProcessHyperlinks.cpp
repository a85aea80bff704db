#include "html/KrdProcessHyperlinks.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "html/KrdMediaTokens.h"
#include "html/KrdNineDigitID.h"
#include "html/KruAttribParse.h"
#include "html/KruHTMLUtils.h"
#include "html/KruParseUtils.h"

namespace {

constexpr const char* kLinkTags[] = {"a", nullptr};

// The part of a link after its scheme's ":", or null when the link has none.
bool SplitScheme(std::string_view in_Link, std::string_view& io_Scheme, std::string_view& io_Rest) {
    const std::size_t lColon = in_Link.find(':');
    if (lColon == std::string_view::npos) {
        return false;
    }
    io_Scheme = in_Link.substr(0, lColon);
    io_Rest = in_Link.substr(lColon + 1);
    return true;
}

// The object id that a "ql:" link names: its leading decimal digits, 0 when there are none.
// A number too large for an id reads as the largest id, which names no object.
std::uint32_t ReadLinkID(std::string_view in_Text) {
    std::uint64_t lValue = 0;
    for (const char c : in_Text) {
        if (c < '0' || c > '9') {
            break;
        }
        lValue = lValue * 10 + static_cast<std::uint64_t>(c - '0');
        if (lValue > std::numeric_limits<std::uint32_t>::max()) {
            return std::numeric_limits<std::uint32_t>::max();
        }
    }
    return static_cast<std::uint32_t>(lValue);
}

// Replaces the first occurrence of in_Token in io_Template, if any, by what in_Make gives.
template <typename MakeFn>
void ReplaceFirst(wstring& io_Template, wstring_view in_Token, MakeFn in_Make) {
    const std::size_t lAt = io_Template.find(in_Token);
    if (lAt != wstring::npos) {
        io_Template.replace(lAt, in_Token.size(), in_Make());
    }
}

}  // namespace

KrdProcessHyperlinks::KrdProcessHyperlinks() : KruHTMLParse(false) {}

KrdProcessHyperlinks::~KrdProcessHyperlinks() = default;

void KrdProcessHyperlinks::Process(wstring& io_Text, bool in_bDropExternal, bool in_bDropQl,
                                   bool in_bResolveQl, bool in_bPageFolder,
                                   KrdHyperlinkBook* in_pBook) {
    m_bDropExternal = in_bDropExternal;
    m_bDropQl = in_bDropQl;
    m_bResolveQl = in_bResolveQl;
    m_bPageFolder = in_bPageFolder;
    m_pBook = in_pBook;
    m_DroppedLinks.clear();
    // A second call must not hand back the first call's page in front of its own.
    m_Result.clear();
    SetContext(kLinkTags);
    ParseText(wstring_view(io_Text));
    io_Text = std::move(m_Result);
    m_Result.clear();
    m_DroppedLinks.clear();
}

bool KrdProcessHyperlinks::OnStartTag(const std::string& in_Name, const std::string& in_TagText) {
    if (!EqualsIgnoreCase(in_Name, "a")) {
        return true;
    }
    const KruAttribParse tag(kBorrowText, in_TagText, 0);
    const std::string link = tag.GetValue("href");
    bool bDrop = false;
    if (!link.empty()) {
        std::string_view scheme, rest;
        const bool bQl = SplitScheme(link, scheme, rest) && EqualsIgnoreCase(scheme, "ql");
        if (!bQl) {
            bDrop = m_bDropExternal;
        } else if (m_bDropQl) {
            bDrop = true;
        } else if (m_bResolveQl && m_pBook != nullptr) {
            SetAttributeValue("href", ResolveLink(link).c_str(), nullptr);
        }
    }
    if (bDrop) {
        DropToken();
    }
    m_DroppedLinks.push_back(bDrop);
    return true;  // the linked text stays
}

void KrdProcessHyperlinks::OnEndTag(const std::string& in_Name, std::string_view, bool) {
    if (!EqualsIgnoreCase(in_Name, "a") || m_DroppedLinks.empty()) {
        return;
    }
    if (m_DroppedLinks.back()) {
        DropToken();
    }
    m_DroppedLinks.pop_back();
}

void KrdProcessHyperlinks::Flush() {
    m_Result += NarrowToWide(DocumentOutput());
}

std::string KrdProcessHyperlinks::ResolveLink(const std::string& in_Link) const {
    std::string_view scheme, rest;
    SplitScheme(in_Link, scheme, rest);
    const std::uint32_t lID = ReadLinkID(rest);
    const std::uint32_t lPage = m_pBook->GetMergedPageID(lID);
    const std::uint32_t lTarget = lPage != 0 ? lPage : lID;

    wstring text = m_pBook->GetHyperlinkAttributes();
    ReplaceFirst(text, FullPathToken, [&] {
        wstring path;
        m_pBook->GetRelativeMediaPath(lTarget, false, m_bPageFolder, false, path);
        return path;
    });
    ReplaceFirst(text, RelativePathToken, [&] {
        wstring path;
        m_pBook->GetRelativeMediaPath(lTarget, true, m_bPageFolder, false, path);
        return path;
    });
    ReplaceFirst(text, FileNameToken, [&] {
        // A merged object is an anchor of its own id on its page.
        if (lPage != 0) {
            return FormatNineDigitID(lPage) + KruHTMLUtils::GetHtmExtension() + u"#" +
                   NarrowToWide(rest);
        }
        return NarrowToWide(rest) + KruHTMLUtils::GetHtmExtension();
    });
    return WideToNarrowString(text);
}
