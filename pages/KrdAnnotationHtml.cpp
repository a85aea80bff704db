// The HTML of a note: the style template filled with the note and its packet, the edit and
// delete buttons, the one-line link form, the note's own page and the style's sample page.
//
// Notes and imported packets come from users, so every value is escaped before it reaches a
// template, and the template is filled in one pass (FillTemplate): a value never becomes markup
// and never gets a placeholder replaced inside it.
#include <array>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruPathText.h"
#include "html/KrdNineDigitID.h"
#include "html/KruHTMLTextScan.h"
#include "html/KruHTMLUtils.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdTemplateFill.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// The placeholders of the style templates.
constexpr wstring_view kIconToken = u"**icon**";
constexpr wstring_view kTitleToken = u"**HearaShem**";
constexpr wstring_view kCreationToken = u"**HearaYetzira**";
constexpr wstring_view kModificationToken = u"**HearaShinui**";
constexpr wstring_view kContentToken = u"**HearaTochen**";
constexpr wstring_view kPacketNameToken = u"**ChavilaShem**";
constexpr wstring_view kPacketCreationToken = u"**ChavilaYetzira**";
constexpr wstring_view kPacketModificationToken = u"**ChavilaShinui**";
constexpr wstring_view kPacketDescriptionToken = u"**ChavilaTeur**";
constexpr wstring_view kPacketAuthorToken = u"**ChavilaMechaber**";
constexpr wstring_view kEditButtonToken = u"**ButtonEdit**";
constexpr wstring_view kDeleteButtonToken = u"**ButtonDelete**";
constexpr wstring_view kFormatButtonToken = u"**ButtonFormat**";
constexpr wstring_view kCreationLabelToken = u"**HearaYetziraTavit**";
constexpr wstring_view kAuthorLabelToken = u"**ChavilaMechaberTavit**";
// "**MaamarShem**" is left in a template as it is.

// Nine no-break spaces for each tab of a note.
constexpr wstring_view kTabReplacement = u"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";

// Appended to the reference of the icons folder by MakeIconMarkup.
constexpr wstring_view kIconName = u"Annotation";
// The two commands follow "ql:" in a button's link and are joined to the note's id, as in
// "ql:annotationedit=000001234".
constexpr wstring_view kEditCommand = u"annotationedit";
constexpr wstring_view kDeleteCommand = u"annotationdelete";
constexpr wstring_view kPagePrefix = u"an";
constexpr wstring_view kSampleName = u"AnnotationSample";
// The number of the piece is appended to this, so a template is read from the keys "Attribute1",
// "Attribute2" and so on.
const char* const kStyleKeyPrefix = "Attribute";

// The resource texts of the labels.
constexpr int kCreationLabelText = 177;
constexpr int kAuthorLabelText = 178;
constexpr int kEditLabelText = 179;
constexpr int kDeleteLabelText = 180;

// The long date "<month name> <day>, <year>"; empty for an unset date.
constexpr std::uint8_t kLongDateStyle = 1;

// The text comes back unescaped. Whoever puts it into markup escapes it, as MakeButton does with
// its label.
wstring Resource(int in_lNumber) {
    return WidenText(KruRCString::Get(in_lNumber));
}

// The result is already escaped and goes into a template as it is; escaping it again would show
// the entities as text.
wstring LongDate(const KruDate& in_Date) {
    wstring text;
    in_Date.FormatText(text, kLongDateStyle);
    return EscapeHTMLText(text);
}

// The note's text as HTML: escaped, then each line feed a line break and each tab nine
// no-break spaces (carriage returns stay).
wstring NoteHtml(const wstring& in_Content) {
    // Escaping has to come first: done last, it would turn the "<" of the line breaks and the "&"
    // of the no-break spaces into visible text. "a", tab, "b", line feed, "c" ends as "a", nine
    // "&nbsp;", "b<BR>c".
    wstring html = EscapeHTMLText(in_Content);
    ReplaceAll(html, u"\n", kHtmlLineBreak, false);
    ReplaceAll(html, u"\t", kTabReplacement, false);
    return html;
}

}  // namespace

// Without a library there are no preferences to ask, and the note counts as shown in full.
std::int32_t KrdAnnotationDO::GetDisplayType() {
    KrdLibrary* pLibrary = GetLibrary();
    return pLibrary != nullptr ? pLibrary->GetUserPreferences().GetAnnotationDisplayType()
                               : kAnnotationShownInFull;
}

// Pads the id to nine digits, so 1234 gives "000001234"; a note without an id is formatted as id
// 0. Links, the anchor and the page's file name are built from this form.
wstring KrdAnnotationDO::GetID9() const {
    return FormatNineDigitID(m_pOwnID ? m_pOwnID->GetValue() : 0);
}

// The output is cleared first, so an empty result means that there is no template: no ini path, no
// style name or no first piece. RenderHTML then gives nothing and WriteSamplePage fails.
wstring& KrdAnnotationDO::LoadStyleTemplate(wstring& io_Out, const wstring& in_StyleName) {
    io_Out.clear();
    const wstring file = GetAnnotationIniPath();
    if (file.empty() || in_StyleName.empty()) {
        return io_Out;
    }
    const std::string path = NarrowText(file);
    const std::string section = NarrowText(in_StyleName);
    // The pieces are numbered in decimal from 1; the first missing or empty one ends the
    // template.
    std::string value;
    // With keys 1, 2 and 4 present, only pieces 1 and 2 are used. The pieces are joined with
    // nothing between them.
    for (unsigned long lNumber = 1;
         ReadIniValue(path, section, kStyleKeyPrefix + std::to_string(lNumber), value); ++lNumber) {
        io_Out += WidenText(value);
    }
    return io_Out;
}

wstring& KrdAnnotationDO::MakeIconMarkup(wstring& io_Out) {
    wstring folder;
    if (KrdLibrary* pLibrary = GetLibrary()) {
        pLibrary->GetKindPath(folder, KrdLibraryKind::kIconsFolder, 0, true);
    }
    // The icon's name is added straight after the folder's reference, so the folder has to end in
    // a separator.
    AppendBackslash(folder);
    wstring reference;
    MakePageFileReference(reference, folder);
    // Reference and name are escaped together because they stand inside a quoted attribute.
    io_Out = u"<IMG SRC= \"" + EscapeHTMLText(reference + wstring(kIconName)) + u"\" border=0>";
    return io_Out;
}

// Takes the label and the id as plain text and escapes them here, so callers must not escape them
// beforehand. The result is finished markup that goes into the template unchanged.
wstring& KrdAnnotationDO::MakeButton(wstring& io_Out, wstring_view in_Command,
                                     const wstring& in_ID9, const wstring& in_Label) {
    KrdLibrary* pLibrary = GetLibrary();
    const wstring tip =
        pLibrary != nullptr ? pLibrary->GetUserPreferences().GetAnnotationIconToolTip() : u"";
    io_Out = u"<A HREF = 'ql:" + wstring(in_Command) + u"=" + EscapeHTMLText(in_ID9) +
             u"' ALT= \"" + EscapeHTMLText(tip) + u"\" ><font face=\"ariel\" color=\"BLUE\"> " +
             EscapeHTMLText(in_Label) + u"</font></A>";
    return io_Out;
}

wstring& KrdAnnotationDO::MakeEditButton(wstring& io_Out, const wstring& in_ID9) {
    return MakeButton(io_Out, kEditCommand, in_ID9, Resource(kEditLabelText));
}

wstring& KrdAnnotationDO::MakeDeleteButton(wstring& io_Out, const wstring& in_ID9) {
    return MakeButton(io_Out, kDeleteCommand, in_ID9, Resource(kDeleteLabelText));
}

// Gives the link form or the filled style template, chosen by the user's display type. An empty
// result means that nothing is to be shown: the note is hidden, its packet is not found or the
// style has no template. With in_bForce the note is rendered in full whatever the preference says.
wstring& KrdAnnotationDO::RenderHTML(wstring& io_Out, bool in_bForce) {
    io_Out.clear();
    const std::int32_t lType = in_bForce ? kAnnotationShownInFull : GetDisplayType();
    // The flag suppresses the link form only; a note shown in full is rendered with or without it.
    if (lType == kAnnotationHidden ||
        (lType == kAnnotationShownAsLink && (GetMediaFlags() & kMediaFlagBit23) != 0)) {
        return io_Out;
    }
    // Both forms need the packet: it decides whether its name is shown, which buttons appear and
    // whose name stands as author.
    std::unique_ptr<KrdAnnotationPacketDO> pPacket = GetPacket();
    if (!pPacket) {
        return io_Out;
    }
    const bool bDefaultPacket = pPacket->IsDefaultPacket();
    const wstring id9 = GetID9();
    wstring icon;
    MakeIconMarkup(icon);
    wstring title;
    GetTitle(title, 0, 0);
    wstring packetName;
    pPacket->GetDisplayName(packetName, 0);

    // This form returns before any style is loaded, so it works even when the style has no
    // template. The packet's name follows in brackets only for packets other than the user's own,
    // as in "Title (Packet)".
    if (lType == kAnnotationShownAsLink) {
        io_Out = icon + u"<A HREF =\"ql:annotation=" + id9 + u"\">" + EscapeHTMLText(title);
        if (!bDefaultPacket) {
            io_Out += u" (" + EscapeHTMLText(packetName) + u")";
        }
        io_Out += u"</A>";
        io_Out += kHtmlLineBreak;
        return io_Out;
    }

    KrdLibrary* pLibrary = GetLibrary();
    // Without a library the style name stays empty, LoadStyleTemplate finds nothing and the note
    // renders as empty.
    wstring style;
    if (pLibrary != nullptr) {
        style = pLibrary->GetUserPreferences().GetAnnotationStyle();
    }
    wstring stencil;
    if (LoadStyleTemplate(stencil, style).empty()) {
        return io_Out;
    }
    // Imported notes can be deleted, not edited; without media flag 0x4 there are no buttons.
    wstring editButton;
    wstring deleteButton;
    if ((GetMediaFlags() & kMediaFlagFileUrls) != 0) {
        MakeDeleteButton(deleteButton, id9);
        if (bDefaultPacket) {
            MakeEditButton(editButton, id9);
        }
    }
    // The user's own notes carry the title set in the preferences; for other packets the author
    // stored with the packet is used.
    const wstring author = bDefaultPacket && pLibrary != nullptr
                               ? pLibrary->GetUserPreferences().GetAnnotationMyTitle()
                               : pPacket->GetAuthor();
    // The icon and the buttons are finished markup, and LongDate and NoteHtml escape their own
    // results; the other values are escaped here, once each. A button that was not made is an
    // empty value, so its placeholder disappears from the page.
    const std::array<KrdTemplateValue, 14> values{{
        {kIconToken, icon},
        {kTitleToken, EscapeHTMLText(title)},
        {kCreationToken, LongDate(m_CreationDate)},
        {kCreationLabelToken, EscapeHTMLText(Resource(kCreationLabelText))},
        {kModificationToken, LongDate(m_ModificationDate)},
        {kPacketNameToken, EscapeHTMLText(packetName)},
        {kPacketCreationToken, LongDate(pPacket->GetCreationDate())},
        {kPacketModificationToken, LongDate(pPacket->GetModificationDate())},
        {kPacketDescriptionToken, EscapeHTMLText(pPacket->GetDescription())},
        {kEditButtonToken, editButton},
        {kDeleteButtonToken, deleteButton},
        {kPacketAuthorToken, EscapeHTMLText(author)},
        {kAuthorLabelToken, EscapeHTMLText(Resource(kAuthorLabelText))},
        {kContentToken, NoteHtml(m_Content)},
    }};
    // The anchor marks the note's place; it is closed at once, so that the links of the
    // template are not nested in it.
    io_Out = u"<A NAME= \"A" + id9 + u"\"></A>" + FillTemplate(stencil, values);
    io_Out += kLineEnd;
    return io_Out;
}

// Takes one of two ways. A note shown in full is handed to its article's page, opened at the note;
// any other display type gets a page of its own. On success io_Result holds the HTML itself or a
// reference to the written file, depending on the media flags. A note without a library, an id or
// a book fails at once.
bool KrdAnnotationDO::GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                                   bool in_bAllowFilter, bool* out_pbDiskRequested) {
    KrdLibrary* pLibrary = GetLibrary();
    KrdBook* pBook = GetOwnerBook();
    if (pLibrary == nullptr || !m_pOwnID || pBook == nullptr) {
        return false;
    }
    // If the book's attributes are not loaded, the library's message callback is called for it,
    // and a false answer ends the call.
    if (!pBook->IsAttributesLoaded() &&
        !pLibrary->CallMessageCallback(pBook->GetDisplayName(), pBook->GetLocationCode(), 0, false,
                                       pBook)) {
        return false;
    }
    const wstring id9 = GetID9();
    const MediaFlags lFlags = GetMediaFlags();
    if (GetDisplayType() == kAnnotationShownInFull) {
        // The note is shown in its article's page, which opens at the note's anchor.
        std::unique_ptr<KrdQLMediaDO> pArticle = GetArticle();
        if (!pArticle) {
            return false;
        }
        // Must be the same name that RenderHTML writes before the note, "A" and the nine digits,
        // or the article would not open at the note.
        pArticle->SetAnchorName(u"A" + id9);
        pArticle->SetMediaFlags(lFlags);
        pArticle->SetExtraText(GetExtraText());
        // ExtractArticleText sets this flag to ask for the text; the article then answers through
        // its own ExtractArticleText.
        if ((lFlags & kMediaFlagInlinePage) != 0) {
            return pArticle->ExtractArticleText(in_Folder, io_Result, nullptr);
        }
        return pArticle->GeneratePage(in_Folder, io_Result, in_lOption, in_bAllowFilter,
                                      out_pbDiskRequested);
    }

    wstring counter;
    // The counter name becomes part of the file name below; without the flag it stays empty.
    if ((lFlags & kMediaFlagFileUrls) != 0) {
        pLibrary->GetNextCounterName(counter);
    }
    // The record supplies the ISBN for the file name, but it is required even when only the HTML
    // is returned.
    KrdBookDO* pRecord = pBook->GetBookDO();
    if (pRecord == nullptr) {
        return false;
    }
    wstring page;
    // Forced, because this point is reached only when the display type is not "in full"; unforced,
    // a hidden note would give an empty page and a compact one just its link.
    RenderHTML(page, true);
    // Closes the note with a centred line naming its article. A note whose article id is 0 gets no
    // such line.
    if (GetArticleIDValue() != 0) {
        wstring section;
        GetNumberedTitle(section, true);
        section = EscapeHTMLText(section);
        page += u"<P ALIGN = CENTER>";
        // Under this flag the article's title is plain text; otherwise it links to the article,
        // for example "ql:000000008" for id 8.
        if ((lFlags & kMediaFlagBit23) != 0) {
            page += section;
        } else {
            page += u"<A HREF =\"ql:" + FormatNineDigitID(GetArticleIDValue()) + u"\">" + section +
                    u"</A>";
        }
        page += u"</P>";
    }
    // Here the caller gets the bare HTML: no page frame, no navigation bar, and no file is
    // written.
    if ((lFlags & kMediaFlagBit25) != 0) {
        io_Result = page;
        return true;
    }
    // The order matters: the navigation bar has to follow the note's text and come before the end
    // of the page.
    AddPageFrame(page);
    wstring bar;
    page += GetNavigationBar(bar);
    AppendPageEnd(page);
    wstring path = in_Folder;
    AppendBackslash(path);
    // Id 1234 in a book with ISBN "0-00-000001-X" and an empty counter gives
    // "an0000012340-00-000001-X.htm".
    path += wstring(kPagePrefix) + id9 + pRecord->GetISBN() + counter;
    KruHTMLUtils::AppendHtmExtension(path);
    if (!WriteTextFile(path, page)) {
        return false;
    }
    // Set only once the file is written, so a failed write hands back no reference to it.
    MakeFileReference(io_Result, path, true);
    return true;
}

// Sets the inline flag and runs GeneratePage, which passes the flag on to the article. The flag
// stays set on the note after the call.
bool KrdAnnotationDO::ExtractArticleText(const wstring& in_Folder, wstring& io_Text, int*) {
    SetMediaFlags(GetMediaFlags() | kMediaFlagInlinePage);
    return GeneratePage(in_Folder, io_Text, 0, false, nullptr);
}

// Gives "note title - article title", or the article's title alone with in_bSectionOnly. The
// article's title is looked up once and kept in m_ArticleTitle, even though the method is const.
// With no parent article the note's own title is returned in either case. The text is not escaped.
wstring& KrdAnnotationDO::GetNumberedTitle(wstring& io_Out, bool in_bSectionOnly) const {
    if (m_ArticleTitle.empty()) {
        std::unique_ptr<KrdDO> pArticle = GetParent();
        if (!pArticle) {
            return GetTitle(io_Out, 0, 0);
        }
        pArticle->GetDisplayName(m_ArticleTitle, 0);
    }
    if (in_bSectionOnly) {
        io_Out = m_ArticleTitle;
        return io_Out;
    }
    GetTitle(io_Out, 0, 0);
    // An article without a title adds no trailing " - ".
    if (!m_ArticleTitle.empty()) {
        io_Out += u" - " + m_ArticleTitle;
    }
    return io_Out;
}

// Follows the choice made by GeneratePage: a note shown in full lives in its article's file, so
// that file's name is given. If there is no such article, the note's own name is built instead.
wstring& KrdAnnotationDO::GetPageFileName(wstring& io_Out) const {
    auto* pThis = const_cast<KrdAnnotationDO*>(this);
    if (pThis->GetDisplayType() == kAnnotationShownInFull) {
        if (std::unique_ptr<KrdQLMediaDO> pArticle = GetArticle()) {
            return pArticle->GetPageFileName(io_Out);
        }
    }
    KrdBook* pBook = GetOwnerBook();
    const KrdBookDO* pRecord = pBook != nullptr ? pBook->GetBookDO() : nullptr;
    // Without a book record the ISBN is simply left out of the name.
    io_Out = wstring(kPagePrefix) + GetID9() + (pRecord != nullptr ? pRecord->GetISBN() : u"");
    KruHTMLUtils::AppendHtmExtension(io_Out);
    return io_Out;
}

// Shows what a style looks like by filling its template with the texts passed in; no stored note
// or packet is read. The file name is fixed, so samples written to the same folder share one file.
bool KrdAnnotationDO::WriteSamplePage(const wstring& in_Folder, const wstring& in_StyleName,
                                      wstring& io_URL, const wstring& in_Title,
                                      const wstring& in_Content, const wstring& in_PacketName,
                                      const wstring& in_PacketDescription,
                                      const wstring& in_PacketAuthor) {
    wstring icon;
    MakeIconMarkup(icon);
    wstring stencil;
    LoadStyleTemplate(stencil, in_StyleName);
    // Cleared before the first check, so a failed call leaves an empty URL and not the caller's
    // old one.
    io_URL.clear();
    if (stencil.empty()) {
        return false;
    }
    // One date stands for all four creation and modification dates of the sample.
    const wstring today = LongDate(KruDate(true));
    const std::array<KrdTemplateValue, 15> values{{
        {kIconToken, icon},
        {kTitleToken, EscapeHTMLText(in_Title)},
        {kCreationLabelToken, EscapeHTMLText(Resource(kCreationLabelText))},
        {kCreationToken, today},
        {kModificationToken, today},
        {kContentToken, EscapeHTMLText(in_Content)},
        {kPacketNameToken, EscapeHTMLText(in_PacketName)},
        {kPacketCreationToken, today},
        {kPacketModificationToken, today},
        {kPacketDescriptionToken, EscapeHTMLText(in_PacketDescription)},
        {kEditButtonToken, u""},
        {kDeleteButtonToken, u""},
        {kFormatButtonToken, u""},
        {kAuthorLabelToken, EscapeHTMLText(Resource(kAuthorLabelText))},
        {kPacketAuthorToken, EscapeHTMLText(in_PacketAuthor)},
    }};
    // The sample builds its own head and body around the filled template and has no navigation
    // bar.
    const wstring page = u"<HTML><HEAD>" + wstring(KruHTMLUtils::kCodePageDeclaration) +
                         u"\r\n</HEAD>\r\n<BODY LEFTMARGIN=0 TOPMARGIN=0>\r\n" +
                         FillTemplate(stencil, values) + u"</BODY></HTML>";
    wstring path = in_Folder;
    AppendBackslash(path);
    path += kSampleName;
    KruHTMLUtils::AppendHtmExtension(path);
    if (!WriteTextFile(path, page)) {
        return false;
    }
    MakeFileReference(io_URL, path, true);
    return true;
}
