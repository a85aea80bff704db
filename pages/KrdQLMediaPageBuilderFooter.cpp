// The page footer and the hyperlink rewriting of an article page.
//
// The footer links to the book's copyrights page through the template's "Copyright Hyperlink"
// and shows the book's version; its line breaks and markers follow the output that the media
// flags select. The link rewriting turns the "ql:" links of a page into what that output needs
// (dropped, kept or made into file links); the flags pick the rewriter's options.
#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruText.h"
#include "html/KrdMediaTokens.h"
#include "html/KrdProcessHyperlinks.h"
#include "html/KruHTMLClean.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"

namespace {

// The placement of a medium with a media page of its own: its footer has no leading breaks.
constexpr std::uint8_t kOwnMediaPagePlacement = 3;

constexpr wstring_view kCopyrightSign = u"&#169;";

}  // namespace

void KrdQLMediaPageBuilder::AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    const wstring copyrightsPage = pBook != nullptr ? pBook->GetCopyrightsPage() : wstring();
    if (copyrightsPage.empty()) {
        return;
    }
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    const bool bSingleBreaks = (lFlags & kMediaFlagsNoFrameB) != 0;
    wstring footer;
    if (m_Media.GetPlacement() != kOwnMediaPagePlacement) {
        footer = bSingleBreaks ? u"<br>" : u"<br><br>";
    }
    m_Exporter.EnsureTemplatePrefs();
    footer += u"<br><font size=2>";
    if (const KrdTemplatePrefs* pSet = m_Media.GetTemplatePrefs()) {
        footer += pSet->GetCopyrightHyperlink();
    }
    if (const KrdBookDO* pRecord = m_Media.GetBookDO()) {
        footer += pRecord->GetBookVersion();
    }
    ReplaceFirst(footer, IdToken, copyrightsPage);
    if (lFlags == kMediaFlagsSpeechPage) {
        // A speech page reads the sign out; the footer keeps the word only.
        ReplaceFirst(footer, kCopyrightSign, u"");
    }
    if ((lFlags & kMediaFlagMarkAddedText) != 0) {
        footer += AddedTextClose;
        io_Page += AddedTextOpen;
    }
    footer += u"</font>";
    if (bSingleBreaks) {
        footer += u"<br>";
    }
    if (MediaFlagsHasAll(lFlags, kMediaFlagsPlainText)) {
        KruHTMLClean().GetPlainText(footer);
        footer.insert(0, u"\r\n");
    }
    io_Page += footer;
    if (!in_bSkipRewrite) {
        // The footer's own link leads nowhere outside the reader: every "ql:" link goes.
        KrdProcessHyperlinks().Process(io_Page, false, true, false, false, nullptr);
    }
}

bool KrdQLMediaPageBuilder::RewriteHyperlinks(wstring& io_Page) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    const bool bDropExternal = (lFlags & kMediaFlagDropExternalLinks) != 0;
    const bool bDropQl = (lFlags & kMediaFlagDropQlLinks) != 0;
    const bool bResolveQl = (lFlags & kMediaFlagExport) != 0;
    const bool bPageFolder = (lFlags & kMediaFlagDeepRelativeLinks) != 0;
    if (bDropExternal || bDropQl || bResolveQl || bPageFolder) {
        KrdProcessHyperlinks().Process(io_Page, bDropExternal, bDropQl, bResolveQl, bPageFolder,
                                       m_Media.GetOwnerBook());
    }
    return true;
}
