// Embedded media objects: the media that an article shows inside its text, named by an
// "<!EMBEDDED=" marker of the article's HTML or placed at a paragraph marker as a media child
// of the article. Each object is written from the book's templates: plainly (the medium, in a
// table when it is aligned) or in the object template with its caption, colours, the link to
// its own page and a second medium.
//
// Titles of the book are plain text: they go into the page escaped, so that markup in a title
// shows as text.
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "html/KrdArticleMarkers.h"
#include "html/KrdMediaTokens.h"
#include "html/KruEmbeddedParser.h"
#include "html/KruHTMLTextScan.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdMediaFormatCodes.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdParagraphBlocks.h"
#include "pages/KrdPlainTextToken.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "pages/KrdRecordByte.h"
#include "pages/TreeChildWalker.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdTable.h"

namespace {

// A paragraph child: placement AMI and a paragraph byte other than these.
constexpr int kPlacementAmi = 3;
// A paragraph byte of 0 or 99 makes InsertParagraphMedia pass over the child. Both are compared
// with the whole byte, before the alignment bit is masked off.
constexpr int kNotByParagraph = 0;
constexpr int kNotByParagraphEither = 99;
// The high bit of the paragraph byte chooses the side and the lower seven bits give the paragraph:
// 0x85 is paragraph 5 on the left, 0x05 is paragraph 5 on the right.
constexpr int kLeftAlignedBit = 0x80;
// The link picture of an object with a page of its own is 20 wider than its medium.
constexpr std::uint32_t kLeftWrapMargin = 20;
constexpr int kMediaPageLinkText = 191;

// These alignment words are compared exactly, case included; of the marker's words only the frame
// value is lowered before its comparison.
const char16_t kAlignDefault[] = u"DEFAULT";
const char16_t kAlignNone[] = u"NONE";
const char16_t kAlignLeft[] = u"LEFT";
const char16_t kAlignRight[] = u"RIGHT";
const char16_t kFrameOff[] = u"off";
const char16_t kObjectNamePrefix[] = u"ObjID";
const char16_t kCellLineEnd[] = u"\r\n";

// DEFAULT counts as aligned here, so a caller that needs the real side has to replace it with the
// template set's default first.
bool IsAligned(const wstring& in_Align) {
    return !in_Align.empty() && in_Align != kAlignNone;
}

// Replaces the first occurrence of the token, or every one when in_bEvery.
void Fill(wstring& io_Html, wstring_view in_Token, const wstring& in_Value, bool in_bEvery) {
    if (in_bEvery) {
        ReplaceAll(io_Html, in_Token, in_Value, false);
    } else {
        ReplaceFirst(io_Html, in_Token, in_Value);
    }
}

// Clears the object's embedded flag on every road out of the embedded-object builder.
class EmbeddedScope {
public:
    explicit EmbeddedScope(KrdQLMediaDO& io_Object) : m_Object(io_Object) {
        m_Object.SetEmbedded(true);
    }
    // The flag goes to false, not back to its earlier value, so a second scope on the same object
    // would clear it while the first is still open.
    ~EmbeddedScope() { m_Object.SetEmbedded(false); }
    // A copy's destructor would clear the flag while the original scope is still at work.
    EmbeddedScope(const EmbeddedScope&) = delete;
    EmbeddedScope& operator=(const EmbeddedScope&) = delete;

private:
    KrdQLMediaDO& m_Object;
};

}  // namespace

// The id, width and height stay as tokens in the returned tag; whoever uses it has to fill them.
wstring KrdQLMediaPageBuilder::GetImagePlaceholder() const {
    return u"<IMG BORDER=0 QP_MEDIA_ID=" + wstring(IdToken) + u" WIDTH=" + wstring(WidthToken) +
           u" HEIGHT=" + wstring(HeightToken) + u">";
}

// The name is built from the current counter and does not advance it. Names differ within a page
// only because InsertParagraphMedia raises the counter after each object it places.
wstring KrdQLMediaPageBuilder::GetObjectName() const {
    wstring digits;
    FormatHexByte(digits, m_ObjectCounter);
    return kObjectNamePrefix + digits;
}

// Takes its object either from a marker's attribute text (in_lID is 0) or from a child's ID, and
// then both follow the same path. The result is empty when the medium cannot be resolved or there
// is no template set.
wstring KrdQLMediaPageBuilder::BuildEmbeddedObject(const wstring& in_Attributes,
                                                   std::uint32_t in_lID, bool in_bRightAligned) {
    // Stands first so that the flag is already set while the media are resolved and written, and
    // is cleared on the early returns too.
    const EmbeddedScope embedded(m_Media);
    EmbeddedAttributes attributes = ReadEmbeddedAttributes(in_Attributes, in_lID, in_bRightAligned);
    bool bReused = false;
    wstring pagePath;
    wstring mediaPath;
    wstring mediaHtml;
    wstring secondPath;
    if (!ResolveMedia(attributes.m_Name, &bReused, pagePath, mediaPath, mediaHtml, &secondPath)) {
        return wstring();
    }
    m_Exporter.EnsureTemplatePrefs();
    if (Templates() == nullptr) {
        return wstring();
    }
    // The placement is that of the article named in the attributes, so the name has to be a
    // decimal ID for this lookup.
    const std::uint8_t placement =
        m_Locator.GetArticlePlacement(static_cast<std::uint32_t>(ParseDecimal(attributes.m_Name)));
    // A frame value decides alone: "off" in any case gives the plain form, any other value the
    // template. Without one, the template is used for placement AMI or an aligned object, so ALIGN
    // of DEFAULT gives the template while NONE with another placement gives the plain form.
    const bool bTemplate = !attributes.m_Frame.empty()
                               ? ToLowerText(attributes.m_Frame) != kFrameOff
                               : placement == kPlacementAmi || IsAligned(attributes.m_Align);
    const wstring objectName = GetObjectName();
    if (!bTemplate) {
        return BuildUnframedObject(attributes, mediaPath, objectName);
    }
    return BuildFramedObject(attributes, placement, mediaPath, secondPath, objectName);
}

KrdQLMediaPageBuilder::EmbeddedAttributes KrdQLMediaPageBuilder::ReadEmbeddedAttributes(
    const wstring& in_Attributes, std::uint32_t in_lID, bool in_bRightAligned) const {
    EmbeddedAttributes attributes;
    // With an ID the attribute text is not read at all. The frame value "on" forces the object
    // template, whatever the placement.
    if (in_lID != 0) {
        m_Media.FormatObjectID(attributes.m_Name, in_lID);
        attributes.m_Align = in_bRightAligned ? kAlignRight : kAlignLeft;
        attributes.m_Frame = u"on";
        attributes.m_Width = u"0";
        attributes.m_Height = u"0";
        return attributes;
    }
    const KruEmbeddedParser parser(in_Attributes, u" ");
    attributes.m_Name = parser.GetName();
    attributes.m_Align = parser.GetAlign();
    attributes.m_Frame = parser.GetFrame();
    attributes.m_Width = parser.GetWidth();
    attributes.m_Height = parser.GetHeight();
    attributes.m_Others = parser.GetOtherAttributes();
    return attributes;
}

// Relies on BuildEmbeddedObject having checked that Templates() is not null.
wstring KrdQLMediaPageBuilder::BuildUnframedObject(EmbeddedAttributes& io_Attributes,
                                                   const wstring& in_MediaPath,
                                                   const wstring& in_ObjectName) {
    // A reference, so the resolved default is also written back into the caller's attributes.
    wstring& align = io_Attributes.m_Align;
    if (align == kAlignDefault) {
        align = Templates()->GetAlignmentDefault();
    }
    wstring others = io_Attributes.m_Others;
    if (IsAligned(align)) {
        // The side is given to the medium itself as well as to the table below: RIGHT with other
        // attributes "X=1" becomes "ALIGN=RIGHT X=1".
        others = u"ALIGN=" + align + u" " + others;
    }
    wstring html;
    BuildMediaMarkup(html, in_MediaPath, false, io_Attributes.m_Width, io_Attributes.m_Height,
                     others, nullptr, &in_ObjectName);
    ReplaceFirst(html, IdToken, io_Attributes.m_Name);
    if (IsAligned(align)) {
        html = u"<TABLE ALIGN = " + align + u"><TR><TD> " + kCellLineEnd + html +
               u"</TD></TR></TABLE>" + kCellLineEnd;
    }
    return html;
}

// Writes the media first, because the wrapper and the template both need the width that the first
// medium really used, then fills the template and puts the left wrapper around the finished text.
wstring KrdQLMediaPageBuilder::BuildFramedObject(EmbeddedAttributes& io_Attributes,
                                                 std::uint8_t in_Placement,
                                                 const wstring& in_MediaPath,
                                                 const wstring& in_SecondPath,
                                                 const wstring& in_ObjectName) {
    const bool bSecond = m_Locator.GetPresentationKind(static_cast<std::uint16_t>(
                             m_Media.GetSecondMediumFormat())) != kPresentationUndefined;
    // One of four templates is taken, by placement and by whether a second medium exists; only the
    // templates for two media need the second medium's token filled later.
    wstring html =
        in_Placement == kPlacementAmi
            ? (bSecond ? Templates()->GetEmbedAmi2Medias() : Templates()->GetEmbedAmi1Media())
            : (bSecond ? Templates()->GetEmbedded2Medias() : Templates()->GetEmbedded1Media());
    wstring media;
    wstring media2;
    wstring usedWidth;
    if (bSecond) {
        // With two media the marker's own width, height and other attributes are not applied to
        // either. The width kept for the template is that of the first medium.
        BuildMediaMarkup(media2, in_SecondPath, true, u"0", u"", u"", nullptr, nullptr);
        BuildMediaMarkup(media, in_MediaPath, false, u"", u"", u"", &usedWidth, &in_ObjectName);
    } else {
        BuildMediaMarkup(media, in_MediaPath, false, io_Attributes.m_Width, io_Attributes.m_Height,
                         io_Attributes.m_Others, &usedWidth, &in_ObjectName);
        ReplaceFirst(media, IdToken, io_Attributes.m_Name);
    }
    wstring& align = io_Attributes.m_Align;
    // Has to be settled before the tests for LEFT, or an object that is left-aligned by default
    // would lose its wrapper.
    if (align == kAlignDefault) {
        align = Templates()->GetAlignmentDefault();
    }
    wstring result;
    if (align == kAlignLeft) {
        result = Templates()->GetEmbedLeftWrapS();
        wstring wrapWidth;
        // A medium 300 wide gets a wrapper of 320. The wrapper's width token is filled here
        // because the template fill below works on html only and would put in the plain width.
        FormatULong(wrapWidth,
                    static_cast<std::uint32_t>(ParseDecimal(usedWidth)) + kLeftWrapMargin, true);
        ReplaceFirst(result, WidthToken, wrapWidth);
    }
    FillEmbeddedTemplate(html, media, usedWidth, align, io_Attributes.m_Name);
    if (in_Placement == kPlacementAmi) {
        FillMediaPageIcon(html, io_Attributes.m_Name);
    }
    // Comes after the other fills, so they do not reach tokens inside the second medium's markup.
    if (bSecond) {
        ReplaceFirst(html, SecondMediaToken, media2);
    }
    result += html;
    if (align == kAlignLeft) {
        result += Templates()->GetEmbedLeftWrapE();
    }
    return result;
}

// Fills the tokens in a fixed order. Where only the first occurrence is replaced, text put in
// earlier can hold a token that a later step then finds, so moving a step can change the page.
void KrdQLMediaPageBuilder::FillEmbeddedTemplate(wstring& io_Html, const wstring& in_Media,
                                                 const wstring& in_UsedWidth,
                                                 const wstring& in_Align, const wstring& in_Name) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    // On export the tokens passed through this flag are filled at every occurrence, otherwise only
    // at the first.
    const bool bEvery = (lFlags & kMediaFlagExport) != 0;
    KrdBook* pBook = m_Media.GetOwnerBook();
    wstring category;
    MediaTypeName(category, m_Locator.GetCategory());
    TrimSeparators(category, category);
    ReplaceFirst(io_Html, CategoryToken, category);
    // Done before the medium goes in, so a width token still inside the medium's markup is not
    // taken for the template's.
    ReplaceFirst(io_Html, WidthToken, in_UsedWidth);
    ReplaceFirst(io_Html, AlignmentToken, in_Align);
    // The quotes are part of the value. Printing overrides the book's colour, and without a book
    // the token is simply removed.
    ReplaceFirst(io_Html, CaptionBackgroundToken,
                 (lFlags & kMediaFlagPrinting) != 0 ? wstring(u"\"white\"")
                 : pBook != nullptr                 ? pBook->GetCaptionBackground()
                                                    : wstring());
    Fill(io_Html, MediaToken, in_Media, bEvery);
    // The article's name is plain text: escaped before the book's caption texts wrap it.
    const std::uint32_t lArticle = static_cast<std::uint32_t>(ParseDecimal(in_Name));
    wstring title;
    m_Media.GetArticleName(title, lArticle);
    wstring caption;
    wstring colour;
    // Yields the caption and its colour together; both are put into the template below.
    DecorateCaption(EscapeBookText(title), caption, colour);
    Fill(io_Html, CaptionToken, caption, bEvery);
    Fill(io_Html, FullCaptionToken, m_Exporter.GetFullCaption(), bEvery);
    wstring sortName;
    m_Media.GetArticleSortName(sortName, lArticle);
    ReplacePlainTextToken(io_Html, MediaNameToken, sortName, bEvery);
    Fill(io_Html, BorderToken, pBook != nullptr ? pBook->GetBorder() : wstring(), bEvery);
    Fill(io_Html, CaptionColorToken, colour, bEvery);
    Fill(io_Html, CellSpacingToken, pBook != nullptr ? pBook->GetCellSpacing() : wstring(), bEvery);
}

void KrdQLMediaPageBuilder::FillMediaPageIcon(wstring& io_Html, const wstring& in_Name) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    // A bare page drops the icon and returns before the ID tokens are touched.
    if ((lFlags & kMediaFlagBarePage) != 0) {
        ReplaceFirst(io_Html, MediaPageIconToken, u"");
        return;
    }
    // Runs after the medium is in the template, so ID tokens left in the first medium's markup are
    // filled here as well.
    ReplaceAll(io_Html, IdToken, in_Name, false);
    const wstring link = MakeIconLink(MediaIconName);
    ReplaceFirst(io_Html, MediaPageIconToken,
                 u"<IMG SRC=\"" + link + u"\" ALT=\"" +
                     WidenText(KruRCString::Get(kMediaPageLinkText)) + u"\" BORDER=0>");
}

// Replaces paragraph markers with the article's media children, one child at a time in the
// walker's order. Children that do not qualify or have no marker are passed over, and the result
// is true on every path.
bool KrdQLMediaPageBuilder::InsertParagraphMedia(wstring& io_Text, std::uint32_t in_lArticleID) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr) {
        return true;
    }
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    TreeChildWalker walker;
    walker.Start(*pBook, in_lArticleID);
    bool bFirst = true;
    while (KrdTable* pChild = walker.Next()) {
        // Tested on the first child only: without the paragraph field there, no child is placed
        // and the text stays as it is.
        if (bFirst && !pChild->HasField("PARAGRPHNO")) {
            walker.Release();
            return true;
        }
        bFirst = false;
        const int lPlacement = ReadByteField(*pChild, "MOTYPE");
        const int lParagraph = ReadByteField(*pChild, "PARAGRPHNO");
        std::uint32_t lChild = 0;
        // An unreadable ID costs only this child its place; the rest are still handled.
        if (pChild->GetUInt32("ID", lChild) != 0 || lPlacement != kPlacementAmi ||
            lParagraph == kNotByParagraph || lParagraph == kNotByParagraphEither) {
            continue;
        }
        // The side bit is removed for the number, so bytes 0x85 and 0x05 both look for the marker
        // of paragraph 5.
        const wstring marker = wstring(ParagraphMarkerOpen) +
                               WidenText(std::to_string(lParagraph & ~kLeftAlignedBit)) + u">";
        const std::size_t lMarker = io_Text.find(marker);
        // Checked before the object is built, so a child without a marker uses up no object name.
        if (lMarker == wstring::npos) {
            continue;
        }
        // The ID replaces the attribute text, and a clear side bit means right-aligned.
        const wstring object =
            BuildEmbeddedObject(u"", lChild, (lParagraph & kLeftAlignedBit) == 0);
        wstring piece;
        // The added-text mark is the outer pair and the placement mark the inner one; the closing
        // marks below follow in reverse order.
        if ((lFlags & kMediaFlagMarkAddedText) != 0) {
            piece += AddedTextOpen;
        }
        if ((lFlags & kMediaFlagFileUrls) != 0) {
            piece += wstring(PlacementOpen) + wstring(ClearLineBreak);
        }
        // The text before the object depends on the marker's position, so it is fetched while
        // io_Text is still unchanged.
        piece += GetBeforeEmbeddedText(io_Text, static_cast<TextPosition>(lMarker)) + object +
                 GetAfterEmbeddedText();
        if ((lFlags & kMediaFlagMarkAddedText) != 0) {
            piece += AddedTextClose;
        }
        if ((lFlags & kMediaFlagFileUrls) != 0) {
            piece += PlacementClose;
        }
        PlaceAtMarker(io_Text, marker, piece);
        // The range counts on the piece starting where the marker was found: a marker at 100 and a
        // piece of 40 characters give 100 to 140. Nothing before lMarker may change between the
        // search and this call.
        KeepBlocksOutOfParagraph(io_Text, lMarker, lMarker + piece.size());
        // Raised only after a placement, so the next object gets a name of its own.
        ++m_ObjectCounter;
    }
    return true;
}
