// Article page completion: the page frame and the markers that the frame and the templates
// leave for later are filled once the body is assembled; exported article texts get a
// smaller completion, with braced numbers made superscripts.
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "html/KrdMediaTokens.h"
#include "html/KruHTMLTextScan.h"
#include "library/KrdBook.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdPageTextCleanup.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// The template's load function is a script ("Sub window_onLoad()" ... "End Sub", in the
// language of the picture scripts it collects); written bare into the head, a browser shows it
// as text at the top of the page. A text that holds no script element goes into one; a text of
// blanks only gives nothing.
wstring AsScriptElement(const wstring& in_Script) {
    if (in_Script.find_first_not_of(u" \t\r\n") == wstring::npos) {
        return wstring();
    }
    if (ToLowerText(in_Script).find(u"<script") != wstring::npos) {
        return in_Script;
    }
    return u"<SCRIPT LANGUAGE=\"VBScript\">\r\n" + in_Script + u"\r\n</SCRIPT>";
}

}  // namespace

void KrdQLMediaPageBuilder::CompletePageFrame(wstring& io_Page) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (HasFlag(lFlags, kMediaFlagPrintedPage)) {
        m_Media.EnsureUserPreferences();
        if (UserPrefs() != nullptr && UserPrefs()->GetPrintHighlights()) {
            ConvertHighlightSpansToMarkup(io_Page);
        }
    }
    if (HasFlag(lFlags, kMediaFlagFragment)) {
        io_Page.insert(0,
                       wstring(AfterBodyMarker) + wstring(kLineEnd) + wstring(TopAdditionMarker));
    } else if (HasFlag(lFlags, kMediaFlagExport) && pBook != nullptr &&
               !HasFlag(lFlags, kMediaFlagNoImages | kMediaFlagPrinting)) {
        // The exported page carries its background along, as it does its pictures; one that
        // cannot be copied keeps its link to where it is.
        wstring background = pBook->GetBackgroundFile();
        if (m_Exporter.ExportImage(background)) {
            m_Media.AddPageFrame(io_Page, &background);
        } else {
            m_Media.AddPageFrame(io_Page);
        }
    } else {
        m_Media.AddPageFrame(io_Page);
    }

    if (lFlags != kMediaFlagsSpeechPage && !HasFlag(lFlags, kMediaFlagPrintedPage)) {
        wstring script = pBook != nullptr ? pBook->GetJava() : wstring();
        if (!script.empty()) {
            script += kLineEnd;
        }
        if (!HasFlag(lFlags, kMediaFlagExport)) {
            wstring onLoad;
            script += AsScriptElement(GetOnLoadScript(onLoad));
            script += kLineEnd;
            ReplaceFirst(io_Page, PageTitleMarker, script);
        }
    }

    wstring after = pBook != nullptr ? pBook->GetAfterBody() : wstring();
    if (HasFlag(lFlags, kMediaFlagPrintedPage)) {
        m_Media.PreparePrintText(after);
    }
    if (HasFlag(lFlags, kMediaFlagExport)) {
        // The title is the article's name, a text: it must reach the page as text. It belongs
        // in the head, where the head's marker is left for it (a page read back takes its name
        // from a title before "</head>"); a page without a frame has no head, and gets it after
        // the body tag's place.
        wstring title;
        const wstring element =
            u"<title> " + EscapeBookText(m_Media.GetTitle(title, 0, 0)) + u" </title>";
        if (!ReplaceFirst(io_Page, PageTitleMarker, element)) {
            after += element;
        }
    }
    ReplaceFirst(io_Page, AfterBodyMarker, after);

    wstring piece;
    if (m_Media.GetPlacement() != kPlacementAMI && !m_Media.IsGenerating()) {
        wstring heading;
        GetBeforeHeading(heading, m_Media.GetHtmlLevel(), true);
        MakeHeadingTag(piece, m_Media.GetHtmlLevel(), false);
        if (!ReplaceFirst(heading, HeadingTagMarker, piece)) {
            heading += piece;
        }
        if (HasFlag(lFlags, kMediaFlagMarkAddedText)) {
            heading += AddedTextClose;
        }
        ReplaceFirst(io_Page, TopAdditionMarker, heading);
    }
    ReplaceFirst(io_Page, IdToken, m_Media.FormatObjectID(piece, 0));

    if (HasFlag(lFlags, kMediaFlagCopyrightFooter) && pBook != nullptr) {
        io_Page += pBook->GetBeforeCopyright();
        AppendPageFooter(io_Page, true);
        io_Page += pBook->GetAfterCopyright();
    }
    io_Page += GetEndHeading(piece, m_Media.GetHtmlLevel(), true);
    m_Exporter.ReplaceGifTokens(io_Page);
    if (HasFlag(lFlags, kMediaFlagMarkAddedText)) {
        io_Page += AddedTextOpen;
    }
    io_Page += m_Media.GetNavigationBar(piece);
    if (!HasFlag(lFlags, kMediaFlagFragment)) {
        m_Media.AppendPageEnd(io_Page);
    }
    RewriteHyperlinks(io_Page);

    if (io_Page.find(ExternalFilesToken) != wstring::npos) {
        wstring folder;
        if (pBook != nullptr) {
            pBook->GetKindPath(folder, KrdLibraryKind::kExternalFilesFolder, 0, false);
        }
        ReplaceAll(io_Page, ExternalFilesToken, m_Exporter.MakePageLinkPath(piece, folder), false);
    }
}

void KrdQLMediaPageBuilder::CompleteArticlePage(wstring& io_Page) {
    CompletePageFrame(io_Page);
}

void KrdQLMediaPageBuilder::CompleteArticleText(wstring& io_Text) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    wstring piece;
    io_Text.insert(0, MakeHeadingTag(piece, m_Media.GetHtmlLevel(), false));
    ReplaceFirst(io_Text, AfterBodyMarker, u"");
    ReplaceFirst(io_Text, IdToken, m_Media.FormatObjectID(piece, 0));
    ReplaceFirst(io_Text, SecondPictureToken, u"");
    if (HasFlag(m_Media.GetMediaFlags(), kMediaFlagCopyrightFooter) && pBook != nullptr) {
        io_Text += pBook->GetBeforeCopyright();
        AppendPageFooter(io_Text, true);
        io_Text += pBook->GetAfterCopyright();
    }
    RewriteHyperlinks(io_Text);
    MarkSuperscripts(io_Text);
}

void KrdQLMediaPageBuilder::MarkSuperscripts(wstring& io_Text) {
    // One forward copy: a text of many braced numbers costs no more than its length.
    static constexpr wstring_view kDigits = u"0123456789";
    const std::size_t first = io_Text.find(u'{');
    if (first == wstring::npos) {
        return;
    }
    wstring out;
    out.reserve(io_Text.size() + io_Text.size() / 8);
    std::size_t copied = 0;
    for (std::size_t open = first; open != wstring::npos; open = io_Text.find(u'{', open + 1)) {
        const std::size_t close = io_Text.find_first_not_of(kDigits, open + 1);
        if (close == wstring::npos || io_Text[close] != u'}') {
            continue;
        }
        out.append(io_Text, copied, open - copied);
        out += u"<SUP>";
        out.append(io_Text, open + 1, close - open - 1);
        out += u"</SUP>";
        copied = close + 1;
        open = close;
    }
    out.append(io_Text, copied);
    io_Text = std::move(out);
}
