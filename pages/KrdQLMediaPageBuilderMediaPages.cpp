// The pages that a medium has of its own: the full-screen page (a bare document whose body is
// the medium's full-screen markup) and the media page body (the medium large, its name and
// caption, the link up to its article and the full-screen and FlashPix buttons), both filled
// from the book's template set.
//
// The object's text and its parent's title are plain text and go in escaped; the caption of
// the media record and the templates are HTML and go in as they are.
#include <optional>
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "foundation/net/KruRegistration.h"
#include "html/KrdMediaTokens.h"
#include "html/KruHTMLUtils.h"
#include "library/KrdBook.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdMediaFormatCodes.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdPlainTextToken.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "platform/http/Address.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// The user's connection type under which online features are off.
constexpr std::uint8_t kOffline = 3;
// The tree level whose media page has no link up unless a page text is being produced.
constexpr std::uint16_t kTopMediaLevel = 2;
// Numbers of texts in the program's string resources. They are read with KruRCString::Get when the
// page is built.
constexpr int kFullScreenButtonText = 192;
constexpr int kRelatedArticlesText = 193;

// The head is split in two because BuildFullScreenPage puts the code page declaration between the
// parts.
const char16_t kHeadStart[] = u"<HTML><HEAD>";
const char16_t kHeadEnd[] = u"</HEAD><BODY>";
const char16_t kPageEnd[] = u"</BODY></HTML>";
const char16_t kFullWidth[] = u"100%";
const char16_t kFullHeight[] = u"100%";
// The height that leaves room for the player's tool bar.
const char16_t kToolBarHeight[] = u"95%";
// The picture's name in the icons folder, without a mode subfolder. MakeIconLink turns it into a
// link.
const char16_t kFullScreenPicture[] = u"Fullscrn";
// The ID in ten digits follows directly, so medium 123 is addressed as "ql:FS0000000123".
const char16_t kFullScreenLink[] = u"ql:FS";
// The player name of the first medium, on the full-screen page and on the media page alike. The
// second medium is built without a name, so the two never share one.
const char16_t kFullScreenName[] = u"ObjID";

// A medium at the top of the book has no page to lead up to: the template's link up (the link
// element whose target holds "**aba**", and its text "**shem**") is removed, instead of being
// left as an empty link to "ql:". False, with the page unchanged, when the target is not inside
// such an element.
bool RemoveParentLink(wstring& io_Page) {
    const std::size_t lToken = io_Page.find(ParentTargetToken);
    if (lToken == wstring::npos) {
        return false;
    }
    // Searching backwards from the placeholder finds the tag that it may be part of. The tests
    // below make sure that it really is inside that tag.
    const std::size_t lOpen = io_Page.rfind(u'<', lToken);
    // The length test comes first because the two characters after "<" are read next. The blank
    // after the "A" rules out other tags such as "<AREA". A ">" before the placeholder means that
    // it stands in the text and not in the link's target.
    if (lOpen == wstring::npos || lOpen + 2 >= io_Page.size() ||
        (io_Page[lOpen + 1] != u'A' && io_Page[lOpen + 1] != u'a') ||
        (io_Page[lOpen + 2] != u' ' && io_Page[lOpen + 2] != u'\t' && io_Page[lOpen + 2] != u'\r' &&
         io_Page[lOpen + 2] != u'\n') ||
        io_Page.find(u'>', lOpen) < lToken) {
        return false;
    }
    const std::size_t lClose = ToLowerText(io_Page).find(u"</a>", lToken);
    if (lClose == wstring::npos) {
        return false;
    }
    // The title has to lie inside the same link, and no other tag may stand between the opening
    // tag and "</a>". So "<A HREF="ql:**aba**">**shem**</A>" is removed, while a link that also
    // holds a picture is left alone.
    const std::size_t lTitle = io_Page.find(ParentTitleToken, lToken);
    if (lTitle == wstring::npos || lTitle > lClose ||
        io_Page.find(u'<', io_Page.find(u'>', lToken)) < lClose) {
        return false;
    }
    // The 4 is the length of "</a>", so the closing tag goes too. The position comes from the
    // lower-cased copy and fits the original as long as lower-casing keeps the length.
    io_Page.erase(lOpen, lClose + 4 - lOpen);
    return true;
}

}  // namespace

// ---- the medium's page once its files are found

bool KrdQLMediaPageBuilder::ResolveMedia(const wstring& in_Name, bool* out_pbReused,
                                         wstring& io_PagePath, wstring& io_MediaPath,
                                         wstring& io_Html, wstring* io_pSecondPath) {
    // The exporter finds the files and reports in this record whether a page still has to be
    // built, together with the ID, caption and second path needed for it.
    KrdQLMediaExporter::MediumPage page;
    if (!m_Exporter.ResolveMedia(in_Name, out_pbReused, io_PagePath, io_MediaPath, io_Html,
                                 io_pSecondPath, page)) {
        return false;
    }
    // With nothing to build, the result is true and io_Html stays as the exporter left it.
    // Otherwise FinishMediumPage decides on success.
    return !page.m_bToBuild ||
           FinishMediumPage(page.m_lID, page.m_Caption, io_MediaPath, page.m_SecondPath, io_Html);
}

bool KrdQLMediaPageBuilder::MakePageFilePath(const wstring& in_IDText, KrdTable* io_pTable,
                                             int in_lLocation, bool* out_pbReused,
                                             wstring& io_FullScreenHtml, wstring& io_PagePath,
                                             wstring& io_MediaPath) {
    bool bFullScreenMedium = false;
    const bool bMade = m_Exporter.MakePageFilePath(in_IDText, io_pTable, in_lLocation, out_pbReused,
                                                   bFullScreenMedium, io_PagePath, io_MediaPath);
    // The page is built whenever the exporter reports a full-screen medium, whatever bMade says.
    // The return value speaks only for the paths.
    if (bFullScreenMedium) {
        BuildFullScreenPage(io_FullScreenHtml, io_MediaPath);
    }
    return bMade;
}

// Chooses among three outcomes: the full-screen document, no page at all for an embedded medium,
// or the media page body. The full-screen case is tested first and so also applies to embedded
// media.
bool KrdQLMediaPageBuilder::FinishMediumPage(std::uint32_t in_lID, const wstring& in_Caption,
                                             const wstring& in_MediaPath,
                                             const wstring& in_SecondPath, wstring& io_Html) {
    if (m_Exporter.IsFullScreenPage()) {
        BuildFullScreenPage(io_Html, in_MediaPath);
        return true;
    }
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    // An embedded medium leaves io_Html untouched, because its article supplies the page. An
    // export just hands over the caption; otherwise the result says whether the media can be
    // played.
    if (m_Media.IsEmbedded()) {
        if ((lFlags & kMediaFlagExport) != 0) {
            m_Exporter.SetFullCaption(in_Caption);
            return true;
        }
        const auto wSecond = static_cast<std::uint16_t>(m_Media.GetSecondMediumFormat());
        // A second medium of undefined kind counts as absent and does not spoil the result. A
        // defined one has to be playable as well.
        return IsFormatPlayable(m_Media.GetFirstMediumFormat()) &&
               (m_Locator.GetPresentationKind(wSecond) == kPresentationUndefined ||
                IsFormatPlayable(wSecond));
    }
    // The filter works on a copy, since the caption passed in is constant. It has to run before
    // the body is built, which puts the caption into the page.
    wstring pageCaption = in_Caption;
    if ((lFlags & kMediaFlagPageFilter) != 0) {
        RunPageFilter(in_lID, pageCaption, 0);
    }
    BuildMediaPageBody(io_Html, in_MediaPath, in_SecondPath, pageCaption);
    return true;
}

// ---- full-screen page

wstring& KrdQLMediaPageBuilder::BuildFullScreenPage(wstring& io_Out, const wstring& in_Path) {
    m_Exporter.EnsureTemplatePrefs();
    const wstring name = kFullScreenName;
    wstring body;
    if (Templates() != nullptr &&
        m_Locator.GetPresentationKind(m_Media.GetFirstMediumFormat()) != kPresentationUndefined &&
        m_Media.GetFirstMediumFormat() <= Templates()->GetMaxMediaFormat()) {
        // A format that cannot be played gets the set's notice for it instead of a player. The
        // range check above has to come first, because the notice is looked up by format number.
        if (IsFormatPlayable(m_Media.GetFirstMediumFormat())) {
            BuildFullScreenMarkup(body, in_Path, wstring(), nullptr, &name);
        } else {
            body = Templates()->GetNotPlayableHtml(m_Media.GetFirstMediumFormat());
        }
    }
    // The declaration is wrapped in a wstring because two character pointers cannot be added; from
    // there on the whole chain joins strings.
    io_Out = kHeadStart + wstring(KruHTMLUtils::kCodePageDeclaration) + kHeadEnd + body + kPageEnd;
    return io_Out;
}

// Builds the full-screen version of the first medium; the second one plays no part here. Every
// failure returns empty markup and leaves *out_pWidth as it was.
wstring& KrdQLMediaPageBuilder::BuildFullScreenMarkup(wstring& io_Out, const wstring& in_Path,
                                                      const wstring& in_WidthIn,
                                                      wstring* out_pWidth,
                                                      const wstring* in_pName) {
    m_Exporter.EnsureTemplatePrefs();
    io_Out.clear();
    if (Templates() == nullptr ||
        m_Locator.GetPresentationKind(m_Media.GetFirstMediumFormat()) == kPresentationUndefined ||
        m_Media.GetFirstMediumFormat() > Templates()->GetMaxMediaFormat()) {
        return io_Out;
    }
    wstring html = Templates()->GetFsMediaHtml(m_Media.GetFirstMediumFormat());
    // Without a full-screen template the normal markup is used. This is the only path on which
    // in_WidthIn has an effect.
    if (html.empty()) {
        return BuildMediaMarkup(io_Out, in_Path, false, in_WidthIn, wstring(), wstring(),
                                out_pWidth, in_pName);
    }
    wstring width;
    wstring height;
    const bool bSized = Templates()->IsFlexibleFormats()
                            ? SizeFlexibleFullScreen(html, width, height, in_pName)
                            : SizeFullScreen(html, width, height, in_pName);
    if (!bSized) {
        return io_Out;
    }
    // The sizes may still be empty, as for a format that is not fit for full screen. Passing false
    // for the last argument makes sure that their placeholders are removed all the same.
    SubstituteMediaTokens(html, in_Path, false, width, height, false);
    if (out_pWidth != nullptr) {
        *out_pWidth = width;
    }
    io_Out = html;
    return io_Out;
}

// The template keeps the tool bar between comment marks. Taking out the first pair activates it,
// and its icon and folder placeholders are then filled as FinishPlayerMarkup does, but with the
// icon folder of the media page.
void KrdQLMediaPageBuilder::ShowFullScreenToolBar(wstring& io_Html) {
    ReplaceFirst(io_Html, CommentStart, u"");
    ReplaceFirst(io_Html, CommentEnd, u"");
    if (io_Html.find(IconToken) != wstring::npos) {
        wstring icon;
        ReplaceAll(io_Html, IconToken, GetCategoryIconPath(icon), false);
    }
    wstring folder;
    GetIconsModeFolder(folder, wstring(MediaPageIconFolder));
    if ((m_Media.GetMediaFlags() & kMediaFlagExport) != 0) {
        m_Exporter.ExportPathImages(io_Html, folder);
    } else {
        ReplaceAll(io_Html, PathToken, folder, false);
    }
}

bool KrdQLMediaPageBuilder::SizeFlexibleFullScreen(wstring& io_Html, wstring& io_Width,
                                                   wstring& io_Height, const wstring* in_pName) {
    // Still a success: the template is used unchanged with empty sizes, and the player name is not
    // filled in either.
    if (!Templates()->GetFsCapable(m_Media.GetFirstMediumFormat())) {
        return true;
    }
    if (in_pName != nullptr) {
        ReplaceAll(io_Html, PlayerNameToken, *in_pName, false);
    }
    io_Width = kFullWidth;
    // The tool bar needs both a format that uses one and a full-screen option other than 0. If
    // either is missing, the player takes the full height.
    if (Templates()->GetUsesToolBar(m_Media.GetFirstMediumFormat()) && m_FullScreenOption != 0) {
        io_Height = kToolBarHeight;
        ShowFullScreenToolBar(io_Html);
    } else {
        io_Height = kFullHeight;
    }
    return true;
}

// Decides by format for template sets without flexible formats. A true result with empty sizes
// means that the template needs none from here; false stands for an unknown format and leads to
// empty markup.
bool KrdQLMediaPageBuilder::SizeFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                           const wstring* in_pName) {
    switch (m_Media.GetFirstMediumFormat()) {
        case kMediaFormatQuick:
        case kMediaFormatQuickVR:
            io_Width = kFullWidth;
            io_Height = kFullHeight;
            return true;
        case kMediaFormatFlash:
        case kMediaFormatFlashSF:
        case kMediaFormatFlashHL:
            // The object markup has to be in place before the player name is replaced, so that the
            // name also reaches placeholders inside it.
            ReplaceFirst(io_Html, MediaToken, Templates()->GetFlashObjHtml());
            if (in_pName != nullptr) {
                ReplaceAll(io_Html, PlayerNameToken, *in_pName, false);
            }
            io_Width = kFullWidth;
            if (m_FullScreenOption == 0) {
                io_Height = kFullHeight;
            } else {
                io_Height = kToolBarHeight;
                ShowFullScreenToolBar(io_Html);
                LocalisePlayerTips(io_Html);
            }
            return true;
        case kMediaFormatFpix:
            if (in_pName != nullptr) {
                ReplaceAll(io_Html, PlayerNameToken, *in_pName, false);
            }
            return true;
        // These formats take their full-screen template as it is. Any size placeholder in it is
        // later replaced with nothing.
        case kMediaFormatGif:
        case kMediaFormatJpg:
        case kMediaFormatAvi:
        case kMediaFormatMpg1:
        case kMediaFormatMpg2:
        case kMediaFormatWav:
        case kMediaFormatAc3:
        case kMediaFormatMidi:
        case kMediaFormatIpix:
        case kMediaFormatWav16:
        case kMediaFormatRealAudio:
        case kMediaFormatDShock:
            return true;
        default:
            return false;
    }
}

// ---- media page body

wstring& KrdQLMediaPageBuilder::BuildMediaPageBody(wstring& io_Out, const wstring& in_FirstPath,
                                                   const wstring& in_SecondPath,
                                                   const wstring& in_Caption) {
    m_Exporter.EnsureTemplatePrefs();
    io_Out.clear();
    if (Templates() == nullptr) {
        return io_Out;
    }
    // The kind of the second format decides on the template: undefined means one medium, anything
    // else the page for two. The same answer is used for the markup and the filling, so that
    // template and media match.
    const std::uint16_t wSecondFormat = static_cast<std::uint16_t>(m_Media.GetSecondMediumFormat());
    const bool bSecond = m_Locator.GetPresentationKind(wSecondFormat) != kPresentationUndefined;
    wstring page = bSecond ? Templates()->GetAmiHtml2Medias() : Templates()->GetAmiHtml1Media();
    wstring media1;
    wstring media2;
    wstring width;
    BuildMediaPageMarkup(in_FirstPath, in_SecondPath, bSecond, media1, media2, width);
    const int lFirstKind = m_Locator.GetPresentationKind(m_Media.GetFirstMediumFormat());
    // A small JPEG would make the page too narrow for its caption, so the width has a lower limit.
    // If the limit were 300, a width of "120" would become "0000000300". The picture itself is not
    // enlarged, since its markup is already built.
    if (lFirstKind == kPresentationJpeg && ParseDecimal(width) < Templates()->GetMinJpgAmiWid()) {
        width = TenDigits(static_cast<std::uint32_t>(Templates()->GetMinJpgAmiWid()));
    }
    // The markup goes into the page first, so the later steps also see placeholders that came with
    // it. The optional second format tells the method whether there is a second medium to fill in.
    FillMediaPageMedia(page, media1, media2, width,
                       bSecond ? std::optional<std::uint16_t>(wSecondFormat) : std::nullopt);
    FillFullScreenButton(page);
    FillParentLink(page);
    FillMediaPageFrame(page, in_Caption);
    FillFlashPixViewer(page, lFirstKind);
    io_Out = page;
    return io_Out;
}

void KrdQLMediaPageBuilder::BuildMediaPageMarkup(const wstring& in_FirstPath,
                                                 const wstring& in_SecondPath, bool in_bSecond,
                                                 wstring& io_Media1, wstring& io_Media2,
                                                 wstring& io_Width) {
    const wstring name = kFullScreenName;
    // The second medium is built first because its width becomes the asked width of the first. If
    // the first then yields empty markup, io_Width still holds the width of the second.
    if (in_bSecond) {
        BuildMediaMarkup(io_Media2, in_SecondPath, true, wstring(), wstring(), wstring(), &io_Width,
                         nullptr);
        // A copy, so that the asked width and the result of the next call are not the same string.
        const wstring asked = io_Width;
        BuildMediaMarkup(io_Media1, in_FirstPath, false, asked, wstring(), wstring(), &io_Width,
                         &name);
    } else {
        BuildMediaMarkup(io_Media1, in_FirstPath, false, wstring(), wstring(), wstring(), &io_Width,
                         &name);
    }
    // On a bare page SubstituteMediaTokens has already replaced the ID placeholders, so this finds
    // nothing there. In other markup the first one gets the ID in ten digits.
    ReplaceFirst(io_Media1, IdToken, TenDigits(m_Media.GetIDValue()));
}

void KrdQLMediaPageBuilder::FillMediaPageMedia(wstring& io_Page, wstring& io_Media1,
                                               wstring& io_Media2, const wstring& in_Width,
                                               std::optional<std::uint16_t> in_wSecondFormat) {
    KrdTemplatePrefs& set = *Templates();
    KrdBook* pBook = m_Media.GetOwnerBook();
    wstring text;
    m_Media.GetText(text, 0);
    ReplacePlainTextToken(io_Media1, MediaNameToken, text, false);
    // The second medium's template may name the object too: a placeholder left in it would
    // reach the reader as it stands.
    ReplacePlainTextToken(io_Media2, MediaNameToken, text, false);
    ReplacePlainTextToken(io_Page, MediaNameToken, text, false);
    // The page's own width placeholder has to be filled before the media go in, because the first
    // match is replaced and that could otherwise lie in a medium's markup.
    ReplaceFirst(io_Page, WidthToken, in_Width);
    // When printing, the background is white whatever the book says. The quotation marks are part
    // of the value. Without a book the placeholder is replaced with nothing.
    ReplaceFirst(io_Page, CaptionBackgroundToken,
                 (m_Media.GetMediaFlags() & kMediaFlagPrinting) != 0 ? wstring(u"\"white\"")
                 : pBook != nullptr                                  ? pBook->GetCaptionBackground()
                                                                     : wstring());
    ReplaceFirst(io_Page, CellSpacingToken, pBook != nullptr ? pBook->GetCellSpacing() : wstring());
    // The notice replaces the finished markup completely, and this has to happen before the markup
    // is put into the page.
    if (!IsFormatPlayable(m_Media.GetFirstMediumFormat())) {
        io_Media1 = set.GetNotPlayableHtml(m_Media.GetFirstMediumFormat());
    }
    ReplaceFirst(io_Page, MediaToken, io_Media1);
    // The first background placeholder was filled above. One more, in the page or in the markup
    // just inserted, is removed here instead of reaching the reader.
    ReplaceFirst(io_Page, CaptionBackgroundToken, u"");
    if (in_wSecondFormat) {
        if (!IsFormatPlayable(*in_wSecondFormat)) {
            io_Media2 = set.GetNotPlayableHtml(*in_wSecondFormat);
        }
        ReplaceFirst(io_Page, SecondMediaToken, io_Media2);
    }
}

void KrdQLMediaPageBuilder::FillFullScreenButton(wstring& io_Page) {
    KrdTemplatePrefs& set = *Templates();
    const std::uint16_t wFormat = m_Media.GetFirstMediumFormat();
    // A flexible template set says for each format whether it has the button. With the built-in
    // formats only the two QuickTime ones have it.
    const bool bFullScreenButton =
        set.IsFlexibleFormats() ? set.GetFullScreenButton(wFormat)
                                : wFormat == kMediaFormatQuick || wFormat == kMediaFormatQuickVR;
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if (!bFullScreenButton || (lFlags & kMediaFlagBarePage) != 0) {
        return;
    }
    // Made only after the test above, because in an export MakeIconLink hands the picture to the
    // exporter, and a page without the button does not need it.
    const wstring link = MakeIconLink(kFullScreenPicture);
    ReplaceFirst(io_Page, FullScreenLinkMarker,
                 u"<A HREF=\"" + wstring(kFullScreenLink) + TenDigits(m_Media.GetIDValue()) +
                     u"\"><IMG SRC=\"" + link + u"\" ALT=\"" +
                     WidenText(KruRCString::Get(kFullScreenButtonText)) + u"\" BORDER=0></A>");
}

void KrdQLMediaPageBuilder::FillParentLink(wstring& io_Page) {
    wstring parentId;
    wstring parentTitle;
    // An alternate page leads to the list of related articles instead of a parent, and the rule
    // for the top level below does not apply to it.
    if (m_Media.IsAlternatePage()) {
        parentId = RelatedArticlesTarget;
        parentTitle = WidenText(KruRCString::Get(kRelatedArticlesText));
    } else {
        GetParentLink(parentId, parentTitle);
        // At the top level the target is emptied on purpose so that the link can be removed below.
        // While pages are being generated it is kept.
        if (!m_Media.IsGenerating() && m_Media.GetKnownTreeLevel() == kTopMediaLevel) {
            parentId.clear();
            parentTitle.clear();
        }
    }
    // RemoveParentLink runs only when there is no target. If the template's link does not have the
    // expected form, the code goes on and replaces both placeholders with nothing.
    if (parentId.empty() && RemoveParentLink(io_Page)) {
        // The link up led nowhere: it is gone with its title.
        return;
    }
    ReplaceFirst(io_Page, ParentTargetToken, parentId);
    ReplacePlainTextToken(io_Page, ParentTitleToken, parentTitle, false);
}

void KrdQLMediaPageBuilder::FillMediaPageFrame(wstring& io_Page, const wstring& in_Caption) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    // Only the marker itself is taken out; the template's text around it stays. Without the flag
    // the marker remains in the page.
    if ((m_Media.GetMediaFlags() & kMediaFlagCopyrightFooter) != 0) {
        ReplaceFirst(io_Page, CopyrightMarker, u"");
    }
    ReplaceFirst(io_Page, BorderToken, pBook != nullptr ? pBook->GetBorder() : wstring());
    if (!in_Caption.empty()) {
        wstring caption;
        wstring colour;
        // DecorateCaption supplies the caption as it is to be shown together with its colour. The
        // two go into separate placeholders, each of which may occur more than once in the
        // template.
        DecorateCaption(in_Caption, caption, colour);
        ReplaceAll(io_Page, CaptionToken, caption, false);
        ReplaceAll(io_Page, CaptionColorToken, colour, false);
    } else {
        // Without a caption its colour has no use either: neither placeholder stays.
        ReplaceFirst(io_Page, CaptionToken, u"");
        ReplaceAll(io_Page, CaptionColorToken, u"", false);
    }
    wstring category;
    MediaTypeName(category, m_Locator.GetCategory());
    TrimSeparators(category, category);
    ReplaceFirst(io_Page, CategoryToken, category);
}

void KrdQLMediaPageBuilder::FillFlashPixViewer(wstring& io_Page, int in_lFirstKind) {
    // Has to come before UserPrefs() is read in the test below. The preferences may still be
    // missing, and then there is no viewer link.
    m_Media.EnsureUserPreferences();
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    // The viewer is offered only for a linked second medium beside a JPEG or GIF, with online
    // features on. The search for the marker belongs to the test so that no picture is exported
    // for a page without a place for it.
    if (!m_Media.IsSecondMediumLinked() ||
        (in_lFirstKind != kPresentationJpeg && in_lFirstKind != kPresentationGif) ||
        (lFlags & kMediaFlagBarePage) != 0 || UserPrefs() == nullptr ||
        UserPrefs()->GetConnectionType() == kOffline ||
        io_Page.find(FlashPixMarker) == wstring::npos) {
        return;
    }
    const wstring link = MakeIconLink(FlashPixPictureName);
    wstring viewer = UserPrefs()->GetFlashpixHLink();
    KruRegistration().SubstituteId(viewer);
    wstring mediaId;
    // The viewer's text is completed before it goes into the page. Replacing the icon placeholder
    // in the page instead could hit one that belongs to something else.
    ReplaceFirst(viewer, MediaDBIdToken,
                 EscapeURLValue(m_Media.FormatObjectID(mediaId, m_Locator.GetViewDataMediaDBID())));
    ReplaceFirst(viewer, IconToken, link);
    ReplaceFirst(io_Page, FlashPixMarker, viewer);
}

wstring KrdQLMediaPageBuilder::EscapeURLValue(const wstring& in_Value) {
    // The escape function takes narrow text, so the value is narrowed for it and the result
    // widened again for the page.
    return WidenText(plat::http::EscapeValue(NarrowText(in_Value)));
}

wstring KrdQLMediaPageBuilder::MakeIconLink(wstring_view in_Name) {
    wstring icon;
    GetIconsFolder(icon);
    // The name is added directly, which relies on GetIconsFolder ending its result with a
    // backslash.
    icon += in_Name;
    if ((m_Media.GetMediaFlags() & kMediaFlagExport) != 0) {
        m_Exporter.ExportImage(icon);
    }
    wstring link;
    m_Exporter.MakePageLinkPath(link, icon);
    return link;
}
