// Articles shown inside an ancestor's page, and speech pages.
//
// With the user's "SubArticles" on, a short article below the book's "Merging Level" has no
// page of its own: it is shown at its anchor in the page of its page ancestor. The page
// ancestor is found on the object's ancestor list (the top of the tree first, the object
// itself last): leading entries of placement 1 or 6 (articles that always have a page of their
// own) are passed over, and the ancestor is taken no higher than the merging level.
#include <vector>

#include "foundation/KruText.h"
#include "html/KrdArticleMarkers.h"
#include "library/KrdBook.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// Placements of articles that have a page of their own.
constexpr std::uint8_t kMediaOwnPagePlacement = 1;
constexpr std::uint8_t kMergedGroupPlacement = 6;
// The placement of an article that may be shown in its ancestor's page.
constexpr std::uint8_t kMergeablePlacement = 2;
// Pages built for file export name their children's files: nothing is merged.
// Flags under which an existing page of the ancestor is not reused.
constexpr MediaFlags kFreshPageFlags = kMediaFlagNewPage | kMediaFlagInlinePage;

constexpr wstring_view kSpeechPageName = u"speech.htm";
constexpr wstring_view kTitleSeparator = u" - ";

bool HasOwnPage(std::uint8_t in_Placement) {
    return in_Placement == kMediaOwnPagePlacement || in_Placement == kMergedGroupPlacement;
}

}  // namespace

std::unique_ptr<KrdQLMediaDO> KrdQLMediaPageBuilder::GetPageAncestor(bool in_bStopAtFirst,
                                                                     bool in_bSameLevel) {
    if (HasOwnPage(m_Media.GetPlacement())) {
        return nullptr;
    }
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr) {
        return nullptr;
    }
    const std::vector<std::uint32_t> list = m_Media.GetAncestorChain();
    const std::size_t lLevel = list.size();
    m_Media.SetTreeLevel(static_cast<std::uint16_t>(lLevel));

    // d counts the entries from 1; the entry reached is list[d - 1].
    std::size_t d = 1;
    if (!in_bStopAtFirst) {
        while (d <= lLevel && HasOwnPage(m_Locator.GetArticlePlacement(list[d - 1]))) {
            ++d;
        }
    }
    const std::size_t lMergingLevel = pBook->GetMergingLevel();
    if (d < lMergingLevel) {
        d = lMergingLevel;
    }
    if (!(lLevel > d || (lLevel == d && in_bSameLevel))) {
        return nullptr;
    }
    const std::uint32_t lID = list[d - 1];
    std::unique_ptr<KrdQLMediaDO> pAncestor =
        lID == m_Media.GetIDValue() ? std::make_unique<KrdQLMediaDO>(m_Media)
                                    : std::make_unique<KrdQLMediaDO>(pBook, KrdLocalMOID(lID));
    pAncestor->SetLevel(static_cast<std::uint16_t>(d));
    pAncestor->SetAssociatedObject(m_Media.GetAssociatedObject());
    return pAncestor;
}

std::unique_ptr<KrdMediaDO> KrdQLMediaPageBuilder::GetContainingPage(bool in_bStopAtFirst,
                                                                     bool in_bSameLevel) {
    return GetPageAncestor(in_bStopAtFirst, in_bSameLevel);
}

bool KrdQLMediaPageBuilder::IsMergedIntoParent() const {
    if (UserPrefs() == nullptr || !UserPrefs()->GetSubArticles() ||
        (m_Media.GetMediaFlags() & kMediaFlagNoMerging) != 0 ||
        m_Media.GetPlacement() != kMergeablePlacement) {
        return false;
    }
    KrdBook* pBook = m_Media.GetOwnerBook();
    const std::uint32_t lID = m_Media.GetIDValue();
    if (pBook == nullptr || lID == 0) {
        return false;
    }
    const int lMergingLevel = pBook->GetMergingLevel();
    const int lLevel = m_Media.GetTreeLevel();
    if (lLevel < lMergingLevel) {
        return false;
    }
    if (HasMergeableChild(lID)) {
        return true;
    }
    const std::unique_ptr<KrdMediaDO> pParent = m_Media.GetParentMediaDO();
    return pParent && pParent->GetPlacement() == kMergeablePlacement && lLevel - 1 >= lMergingLevel;
}

bool KrdQLMediaPageBuilder::ResolveMergedPage(bool& out_bHandled, wstring& io_PageLink,
                                              int in_lOption, bool& out_bMerge,
                                              bool in_bAllowFilter) {
    wstring anchor = m_AnchorName;
    if (anchor.empty()) {
        m_Media.FormatObjectID(anchor, 0);
    }
    m_Media.EnsureUserPreferences();
    out_bMerge = UserPrefs() != nullptr && UserPrefs()->GetSubArticles();
    out_bHandled = false;
    if (!out_bMerge || m_Media.GetPlacement() != kMergeablePlacement) {
        return true;
    }
    std::unique_ptr<KrdQLMediaDO> pAncestor = GetPageAncestor(false, false);
    if (!pAncestor) {
        return true;
    }
    out_bHandled = true;
    if (m_Media.GetMediaFlags() == kMediaFlagsSpeechPage) {
        wstring path;
        const bool bBuilt = BuildSpeechPage(*pAncestor, in_bAllowFilter, anchor, path, in_lOption);
        io_PageLink = path;
        return bBuilt;
    }
    pAncestor->SetNavigationMode(kPrevNextNavigationBar);
    wstring found;
    if (pAncestor->FindPageFile(m_Exporter.GetPageFolder(), found, nullptr) &&
        (m_Media.GetMediaFlags() & kFreshPageFlags) == 0) {
        io_PageLink = m_Exporter.GetPageFolder() + found;
        return true;
    }
    wstring link;
    if (!GenerateAncestorPage(*pAncestor, in_bAllowFilter, link, in_lOption)) {
        return false;
    }
    io_PageLink = link;
    return true;
}

bool KrdQLMediaPageBuilder::GenerateAncestorPage(KrdQLMediaDO& io_Other, bool in_bAllowFilter,
                                                 wstring& io_Text, int in_lOption) {
    io_Other.SetMediaFlags(m_Media.GetMediaFlags());
    io_Other.SetExtraText(m_Media.GetExtraText());
    return io_Other.GeneratePage(m_Exporter.GetPageFolder(), io_Text, in_lOption, in_bAllowFilter,
                                 nullptr);
}

bool KrdQLMediaPageBuilder::BuildSpeechPage(KrdQLMediaDO& io_Ancestor, bool in_bAllowFilter,
                                            const wstring& in_Anchor, wstring& io_Path,
                                            int in_lOption) {
    wstring link;
    // A page that was not generated leaves an older speech page behind: nothing to cut.
    if (!GenerateAncestorPage(io_Ancestor, in_bAllowFilter, link, in_lOption)) {
        return false;
    }
    io_Path = m_Exporter.GetPageFolder() + wstring(kSpeechPageName);
    wstring text;
    if (!m_Media.ReadTextFile(io_Path, text)) {
        return false;
    }
    const wstring anchor = wstring(AnchorOpen) + in_Anchor + u"\">";
    const std::size_t lAt = text.find(anchor);
    if (lAt == wstring::npos) {
        // Without the object's anchor the cut would leave nothing to read: the ancestor's
        // page stays as it was written, and the caller learns that no speech page was made.
        return false;
    }
    text.erase(0, lAt);
    return m_Media.WriteTextFile(io_Path, text);
}

void KrdQLMediaPageBuilder::GetParentLink(wstring& io_ID, wstring& io_Title) {
    io_ID.clear();
    io_Title.clear();
    const std::unique_ptr<KrdMediaDO> pParent = m_Media.GetParentMediaDO();
    if (!pParent) {
        return;
    }
    m_Media.FormatObjectID(io_ID, pParent->GetLocalIDValue());
    const std::unique_ptr<KrdQLMediaDO> pAncestor = GetPageAncestor(true, false);
    const std::uint16_t wLevel = m_Media.GetTreeLevel();
    wstring parentText;
    pParent->GetText(parentText, 0);
    if (wLevel == 2) {
        m_Media.FormatObjectID(io_ID, 0);
        m_Media.GetText(io_Title, 0);
        return;
    }
    KrdBook* pBook = m_Media.GetOwnerBook();
    const std::uint32_t lMergingLevel = pBook != nullptr ? pBook->GetMergingLevel() : 0;
    if (pAncestor && wLevel != lMergingLevel + 1) {
        pAncestor->GetText(io_Title, 0);
        io_Title += kTitleSeparator;
        io_Title += parentText;
    } else {
        io_Title = parentText;
    }
}

std::unique_ptr<KrdQLMediaDO> KrdQLMediaPageBuilder::GetPageOwner() {
    m_Media.EnsureUserPreferences();
    if (UserPrefs() != nullptr && UserPrefs()->GetSubArticles()) {
        return GetPageAncestor(false, false);
    }
    return std::make_unique<KrdQLMediaDO>(m_Media);
}

wstring& KrdQLMediaPageBuilder::MakeRedirectScript(wstring& io_Out) const {
    io_Out = u"<SCRIPT LANGUAGE=\"JavaScript\">\r\nlocation.href=\"#";
    for (const char16_t ch : m_AnchorName) {
        switch (ch) {
            case u'\\':
                io_Out += u"\\\\";
                break;
            case u'"':
                io_Out += u"\\\"";
                break;
            case u'\'':
                io_Out += u"\\'";
                break;
            case u'\r':
                io_Out += u"\\r";
                break;
            case u'\n':
                io_Out += u"\\n";
                break;
            case u'<':
                // "</SCRIPT>" inside the string would end the element.
                io_Out += u"\\x3C";
                break;
            case u'\u2028':
                io_Out += u"\\u2028";
                break;
            case u'\u2029':
                io_Out += u"\\u2029";
                break;
            default:
                io_Out += ch;
                break;
        }
    }
    io_Out += u"\"\r\n</SCRIPT>\r\n";
    return io_Out;
}
