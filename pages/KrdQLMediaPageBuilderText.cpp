// Page text assembly: an article's body HTML becomes the text of its page. The steps run in a
// fixed order because later steps find the markers that earlier ones leave: the heading ends
// at "<!**sofkoteret**>", where the child list goes; paragraphs carry "<!p" markers, where
// annotations and paragraph media go; "<!EMBEDDED=" markers stay in the text after their
// objects are placed behind them.
//
// Every pass over the whole text is linear in its length: passes that add something at many
// places copy the text once, forwards, instead of inserting into it place by place, so that a
// long article costs time in proportion to its size.
#include <algorithm>
#include <utility>
#include <vector>

#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "foundation/KruTextBuffers.h"
#include "html/KrdMediaTokens.h"
#include "html/KruHTMLClean.h"
#include "html/KruHTMLTextScan.h"
#include "pages/KrdEitherCaseSearch.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdPageTextCleanup.h"
#include "pages/KrdParagraphBlocks.h"
#include "pages/KrdParagraphMarkers.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// Whether the HTML leaves an "a" element open: more "<A" start tags than "</A>" end tags,
// letter case aside.
bool LeavesAnchorOpen(wstring_view in_Html) {
    std::ptrdiff_t lOpen = 0;
    for (std::size_t lAt = in_Html.find(u'<'); lAt != wstring_view::npos;
         lAt = in_Html.find(u'<', lAt + 1)) {
        const wstring_view rest = in_Html.substr(lAt + 1);
        const bool bEnd = !rest.empty() && rest.front() == u'/';
        const wstring_view name = rest.substr(bEnd ? 1 : 0);
        if (name.size() < 2 || (name[0] != u'a' && name[0] != u'A') ||
            (name[1] != u'>' && name[1] != u' ' && name[1] != u'\t' && name[1] != u'\r' &&
             name[1] != u'\n')) {
            continue;
        }
        lOpen += bEnd ? -1 : 1;
    }
    return lOpen > 0;
}

constexpr std::uint8_t kPlacementMG = 6;

bool IsPlainTextOutput(MediaFlags in_lFlags) {
    return MediaFlagsHasAll(in_lFlags, kMediaFlagsPlainText) &&
           !HasFlag(in_lFlags, kMediaFlagSubArticlesLow);
}

// Whether a "<!" at in_Pos starts a template marker ("<!**").
bool IsTemplateMarkerAt(wstring_view in_Text, std::size_t in_Pos) {
    return in_Text.substr(in_Pos + MarkupStart.size(), DoubleStar.size()) == DoubleStar;
}

// Where the heading goes: at the start, unless the text opens with "<!" constructs of its own
// (comments, declarations) that are neither template markers nor an embedded object: then
// behind the last of those that follow one another from the first.
std::size_t FindHeadingPlace(wstring_view in_Text) {
    const TextPosition embedded = FindEitherCase(in_Text, EmbeddedMarker, 0);
    const std::size_t first = in_Text.find(MarkupStart);
    if (first == wstring_view::npos || first == embedded || IsTemplateMarkerAt(in_Text, first)) {
        return 0;
    }
    std::size_t last = wstring_view::npos;
    for (std::size_t next = in_Text.find(MarkupStart, first + 1);
         next != wstring_view::npos && next != embedded && !IsTemplateMarkerAt(in_Text, next);
         next = in_Text.find(MarkupStart, next + 1)) {
        last = next;
    }
    const std::size_t end =
        in_Text.find(TagEnd, last != wstring_view::npos ? last + MarkupStart.size() : 1);
    return end == wstring_view::npos ? 0 : end + TagEnd.size();
}

// The plain-text output: the HTML's own line breaks go (a blank right after a CR LF with
// them), the breaking tags become line breaks, then the tags and comments go and the entities
// are decoded. The first step is one forward copy; the second copies that forwards into the
// narrow form in which the tags are parsed. The tags are looked for in the text without its
// line breaks, so a tag that a line break divided is found too.
void MakePlainText(wstring& io_Text) {
    wstring joined = TakeTextBuffer(io_Text.size());
    const std::size_t lSize = io_Text.size();
    for (std::size_t i = 0; i < lSize;) {
        // The run up to the next line break is copied at once.
        const std::size_t lBreak = FindEitherUnit(io_Text, i, u'\r', u'\n');
        const std::size_t lRunEnd = lBreak == wstring::npos ? lSize : lBreak;
        joined.append(io_Text, i, lRunEnd - i);
        i = lRunEnd;
        if (i == lSize) {
            break;
        }
        if (io_Text[i] == u'\r' && i + 1 < lSize && io_Text[i + 1] == u'\n') {
            i += (i + 2 < lSize && io_Text[i + 2] == u' ') ? 3 : 2;
        } else {
            ++i;
        }
    }
    // Each tag and what it becomes; a tag holds its "<" only at its start, so no two of them
    // overlap and a line break put in makes no new one.
    static constexpr std::pair<wstring_view, std::string_view> kBreakingTags[] = {
        {u"<BR>", "\r\n"},     {u"<br>", "\r\n"},           {u"<P>", "\r\n"},
        {u"</H>", "</H>\r\n"}, {u"<TABLE>", "<TABLE>\r\n"}, {u"</TABLE>", "</TABLE>\r\n"},
    };
    std::string page = TakeByteBuffer(joined.size() + joined.size() / 8);
    std::size_t copied = 0;
    for (std::size_t at = FindEitherUnit(joined, 0, u'<', u'<'); at != wstring::npos;
         at = FindEitherUnit(joined, at + 1, u'<', u'<')) {
        const wstring_view rest = wstring_view(joined).substr(at);
        for (const auto& [tag, replacement] : kBreakingTags) {
            if (rest.starts_with(tag)) {
                AppendNarrowText(page, wstring_view(joined).substr(copied, at - copied));
                page += replacement;
                copied = at + tag.size();
                at = copied - 1;
                break;
            }
        }
    }
    AppendNarrowText(page, wstring_view(joined).substr(copied));
    KeepTextBuffer(std::move(joined));
    KruHTMLClean cleaner;
    cleaner.GetPlainText(std::move(page), io_Text);
}

}  // namespace

wstring KrdQLMediaPageBuilder::BuildPageText(wstring in_Body, bool in_bTopLevel,
                                             std::uint32_t in_lID, std::uint8_t in_Level,
                                             const wstring& in_Title) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    const std::uint8_t placement = m_Media.GetPlacement();
    const bool bEmptyBody = in_Body.empty();
    wstring text = std::move(in_Body);
    if (placement != kPlacementAMI && placement != kPlacementMC) {
        ApplyTableAttributes(text);
    }
    text.insert(FindHeadingPlace(text), BuildHeading(in_bTopLevel, in_lID, in_Level, in_Title));
    if (HasFlag(lFlags, kMediaFlagPageFilter)) {
        RunPageFilter(in_lID, text, 0);
    }
    if (lFlags == kMediaFlagsSpeechPage) {
        return text;
    }
    MarkUpParagraphs(text, in_lID, bEmptyBody);
    if (HasFlag(lFlags, kMediaFlagPrinting)) {
        m_Media.EnsureUserPreferences();
        if (UserPrefs() != nullptr && !UserPrefs()->GetPrintMedia()) {
            return text;
        }
    }
    PlaceMediaAndClean(text, in_lID);
    return text;
}

wstring KrdQLMediaPageBuilder::BuildHeading(bool in_bTopLevel, std::uint32_t in_lID,
                                            std::uint8_t in_Level, const wstring& in_Title) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    wstring head;
    wstring piece;
    if (!in_bTopLevel) {
        if (HasFlag(lFlags, kMediaFlagAnchorBeforeHeading)) {
            head += MakeAnchor(piece, in_lID);
        }
        if (!HasFlag(lFlags, kMediaFlagBarePage)) {
            head += GetBeforeHeading(piece, in_Level, false);
        }
    }
    // The heading anchor names the article the heading belongs to: a merged page holds several.
    ReplaceFirst(head, IdToken, m_Media.FormatObjectID(piece, in_lID));
    if (m_Media.GetPlacement() != kPlacementAMI) {
        AppendHeadingTitle(head, in_bTopLevel, in_lID, in_Level, in_Title);
    }
    head += kLineEnd;
    head += HeadingEndMarker;
    head += TextStartMark;
    if (HasFlag(lFlags, kMediaFlagMarkAddedText)) {
        head = wstring(AddedTextOpen) + head + wstring(AddedTextClose);
    }
    return head;
}

void KrdQLMediaPageBuilder::AppendHeadingTitle(wstring& io_Head, bool in_bTopLevel,
                                               std::uint32_t in_lID, std::uint8_t in_Level,
                                               const wstring& in_Title) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if (!in_bTopLevel) {
        wstring open;
        MakeHeadingTag(open, in_Level, false);
        if (!PlaceAtMarker(io_Head, wstring(HeadingTagMarker), open)) {
            io_Head += open;
        }
    }
    // The title is the article's name, a text of the book: it must reach the page as text,
    // its characters beyond code page 1252 as the references that hold them.
    if (!HasFlag(lFlags, kMediaFlagTitleWithHeadingOnly) || !in_bTopLevel) {
        io_Head += EscapeBookText(in_Title);
    }
    wstring close;
    MakeHeadingTag(close, in_Level, true);
    wstring after = MakeTextAfterHeading(io_Head, in_bTopLevel, in_lID, in_Level);
    if (ReplaceFirst(after, HeadingTagMarker, close)) {
        io_Head += after;
    } else {
        io_Head += close;
        io_Head += after;
    }
}

wstring KrdQLMediaPageBuilder::MakeTextAfterHeading(const wstring& in_Head, bool in_bTopLevel,
                                                    std::uint32_t in_lID, std::uint8_t in_Level) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    wstring after;
    if (HasFlag(lFlags, kMediaFlagBarePage)) {
        return after;
    }
    if (in_bTopLevel && !HasFlag(lFlags, kMediaFlagTitleWithHeadingOnly)) {
        wstring anchor;
        GetAfterHeading(after, m_Media.GetHtmlLevel(), true);
        after += MakeAnchor(anchor, in_lID);
        return after;
    }
    GetAfterHeading(after, in_Level, false);
    // The end of the link target that the text before the heading opens; a book whose heading
    // texts open none gets no stray end tag.
    if (LeavesAnchorOpen(in_Head + after)) {
        after += u"</A>";
    }
    if (HasFlag(lFlags, kMediaFlagBit25)) {
        RemoveFirstImageTag(after);
    }
    return after;
}

void KrdQLMediaPageBuilder::MarkUpParagraphs(wstring& io_Text, std::uint32_t in_lID,
                                             bool in_bEmptyBody) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    NumberParagraphs(io_Text);
    InsertBeforeParagraphText(io_Text);
    if (HasFlag(lFlags, kMediaFlagAnnotations)) {
        InsertAnnotations(io_Text, in_lID);
    }
    wstring list;
    if (WantsChildList(in_lID)) {
        BuildChildLinkList(list, in_lID, in_bEmptyBody);
    }
    ReplaceFirst(io_Text, HeadingEndMarker, list);
    if (IsPlainTextOutput(lFlags)) {
        MakePlainText(io_Text);
    }
}

void KrdQLMediaPageBuilder::PlaceMediaAndClean(wstring& io_Text, std::uint32_t in_lID) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if (HasFlag(lFlags, kMediaFlagsBits3And4)) {
        InsertParagraphMedia(io_Text, in_lID);
        ExpandEmbeddedMarkers(io_Text);
    }
    if (HasFlag(lFlags, kMediaFlagStripBangTags)) {
        StripBangTags(io_Text);
    }
    if (HasFlag(lFlags, kMediaFlagNoImages)) {
        static const char* const kImageElements[] = {"img", "image", nullptr};
        KruHTMLClean cleaner;
        cleaner.Clean(io_Text, kImageElements);
    }
}

void KrdQLMediaPageBuilder::ExpandEmbeddedMarkers(wstring& io_Text) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    // The text is copied forwards; each object goes in right behind its marker's ">" (the
    // marker stays), and the search for the next marker resumes behind the object, so a
    // marker that follows a short object is expanded too. The text before the marker that the
    // lead-in looks back at is the copy made so far, which is the text as changed up to there.
    TextPosition marker = FindEitherCase(io_Text, EmbeddedMarker, 0);
    if (marker == kNoPosition) {
        return;
    }
    wstring out = TakeTextBuffer(io_Text.size() + io_Text.size() / 4);
    std::size_t copied = 0;
    // Where each object stands in the copy, for the paragraph pass at the end.
    std::vector<PlacedObject> placed;
    while (marker != kNoPosition) {
        const std::size_t end = io_Text.find(TagEnd, marker + EmbeddedMarker.size());
        if (end == wstring::npos) {
            break;
        }
        const wstring attributes =
            io_Text.substr(marker + EmbeddedMarker.size(), end - marker - EmbeddedMarker.size());
        out.append(io_Text, copied, end + TagEnd.size() - copied);
        const std::size_t markerInCopy = out.size() - (end + TagEnd.size() - marker);
        copied = end + TagEnd.size();
        const wstring object = BuildEmbeddedObject(attributes, 0, true);
        const wstring before = GetBeforeEmbeddedText(out, static_cast<TextPosition>(markerInCopy));
        if (HasFlag(lFlags, kMediaFlagMarkAddedText)) {
            out += AddedTextOpen;
        }
        if (HasFlag(lFlags, kMediaFlagFileUrls)) {
            out += PlacementOpen;
        }
        out += before;
        out += object;
        out += GetAfterEmbeddedText();
        if (HasFlag(lFlags, kMediaFlagMarkAddedText)) {
            out += AddedTextClose;
        }
        if (HasFlag(lFlags, kMediaFlagFileUrls)) {
            out += PlacementClose;
        }
        // The marker stays right before its object: the paragraph, if any, closes before both.
        placed.emplace_back(markerInCopy, out.size());
        ++m_ObjectCounter;
        marker = FindEitherCase(io_Text, EmbeddedMarker, static_cast<TextPosition>(copied));
    }
    out.append(io_Text, copied);
    KeepBlocksOutOfParagraphs(out, placed);
    ReplaceText(io_Text, std::move(out));
}

bool KrdQLMediaPageBuilder::WantsChildList(std::uint32_t in_lID) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    const std::uint8_t placement = m_Media.GetPlacement();
    if ((placement != kPlacementME && placement != kPlacementMG) || GetChildCountOf(in_lID) == 0 ||
        HasFlag(lFlags, kMediaFlagPrinting) || HasFlag(lFlags, kMediaFlagBarePage) ||
        !HasFlag(lFlags, kMediaFlagSubArticlesLow | kMediaFlagMediaChildren)) {
        return false;
    }
    const bool bNeedsSubArticles = MediaFlagsHasAll(lFlags, kMediaFlagsNoFrameB) ||
                                   MediaFlagsHasAll(lFlags, kMediaFlagsPlainText) ||
                                   MediaFlagsHasAll(lFlags, kMediaFlagsNoFrameA) ||
                                   MediaFlagsHasAll(lFlags, kMediaFlagsNoFrameANoStyle);
    if (!bNeedsSubArticles) {
        return true;
    }
    m_Media.EnsureUserPreferences();
    return UserPrefs() != nullptr && UserPrefs()->GetSubArticles();
}
