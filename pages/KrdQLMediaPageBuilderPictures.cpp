// Embedded pictures, captions and player tips of KrdQLMediaDO.
#include <algorithm>
#include <cmath>
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/media/JpegSizeReader.h"
#include "html/KrdMediaTokens.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "pages/KrdEitherCaseSearch.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdParagraphMarkers.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"

namespace {

constexpr int kJpegPresentation = 4;
constexpr int kGifPresentation = 5;

// The proportions of a GIF picture shown in an article: width = height x 1.3267974, height =
// width x 0.7536946 (single-precision constants, as the books' layouts were measured with).
constexpr float kGifWidthPerHeight = 1.3267974f;
constexpr float kGifHeightPerWidth = 0.7536946f;
// The width that a GIF picture counts as having.
constexpr char16_t kGifNaturalWidth[] = u"406";
// A picture whose sides differ by less than this share of the longer one counts as square.
constexpr double kSquareTolerance = 0.1;

// Player formats whose button labels are localised.
constexpr std::uint16_t kFlashFormat = 10;
constexpr std::uint16_t kFlashSFrFormat = 16;
constexpr std::uint16_t kFlashHLFormat = 18;

// A size as the page writes it: ten digits with leading zeros. Sizes are never negative; a
// computed value out of range is held at the ends of the range.
wstring SizeText(double in_dValue) {
    const double dClamped = std::clamp(std::trunc(in_dValue), 0.0, 4294967295.0);
    wstring text;
    FormatULong(text, static_cast<std::uint32_t>(dClamped), true);
    return text;
}

// The height and width of a JPEG file (0 when it holds no frame header); false when it cannot
// be read.
bool ReadJpegSize(const wstring& in_Path, unsigned& io_lHeight, unsigned& io_lWidth) {
    io_lHeight = 0;
    io_lWidth = 0;
    std::string path;
    JpegSizeReader reader;
    return NarrowPath(in_Path, path) && reader.Read(path, io_lHeight, io_lWidth);
}

// Replaces the first (or last) occurrence of in_Label by in_Tip unless the tip is empty.
void ReplaceLabel(wstring& io_Text, wstring_view in_Label, const wstring& in_Tip, bool in_bLast) {
    if (in_Tip.empty()) {
        return;
    }
    const std::size_t lPos = in_bLast ? io_Text.rfind(in_Label) : io_Text.find(in_Label);
    if (lPos != wstring::npos) {
        io_Text.replace(lPos, in_Label.size(), in_Tip);
    }
}

bool IsTagNameEnd(char16_t in_Char) {
    return in_Char == u' ' || in_Char == u'\t' || in_Char == u'\r' || in_Char == u'\n' ||
           in_Char == u'/' || in_Char == u'>';
}

}  // namespace

void KrdQLMediaPageBuilder::SizeEmbeddedPicture(const wstring& in_Path, wstring& io_Width,
                                                wstring& io_Height, std::uint16_t in_wFormat) {
    if ((m_Media.GetMediaFlags() & kMediaFlagBarePage) != 0) {
        return;
    }
    m_Exporter.EnsureTemplatePrefs();
    const KrdTemplatePrefs* pSet = Templates();
    const int lKind = m_Locator.GetPresentationKind(in_wFormat);
    if (lKind == kJpegPresentation) {
        unsigned lHeight = 0;
        unsigned lWidth = 0;
        // A picture that cannot be read, or whose frame header holds a side of 0, has no
        // proportions: its size texts stay as they are.
        if (!ReadJpegSize(in_Path, lHeight, lWidth) || lHeight == 0 || lWidth == 0) {
            return;
        }
        const double dHeight = lHeight;
        const double dWidth = lWidth;
        if (io_Width == u"0") {
            const double dRatio = (dHeight - dWidth) / std::max(dHeight, dWidth);
            std::int64_t lDefault = 0;
            if (pSet != nullptr) {
                if (dRatio > -kSquareTolerance && dRatio < kSquareTolerance) {
                    lDefault = pSet->GetSquareDefWidEmb();
                } else if (lHeight >= lWidth) {
                    lDefault = pSet->GetPrtrtDefWidEmb();
                } else {
                    lDefault = pSet->GetLdscpeDefWidEmb();
                }
            }
            io_Width = SizeText(static_cast<double>(lDefault));
            io_Height = SizeText(static_cast<double>(lDefault * lHeight / lWidth));
        } else if (!io_Width.empty()) {
            const double dGiven = ParseDecimal(io_Width);
            io_Height = SizeText(dGiven / dWidth * dHeight);
            io_Width = SizeText(dGiven);
        } else {
            const double dGiven = ParseDecimal(io_Height);
            io_Width = SizeText(dGiven / dHeight * dWidth);
            io_Height = SizeText(dGiven);
        }
    } else if (lKind == kGifPresentation) {
        // The products are formed in double precision from the single-precision factors:
        // 306 x 1.3267974 lies just below 406 and stays 405 after truncation.
        if (io_Width.empty()) {
            const double dHeight = ParseDecimal(io_Height);
            io_Width = SizeText(dHeight * static_cast<double>(kGifWidthPerHeight));
            io_Height = SizeText(dHeight);
        } else {
            double dWidth = ParseDecimal(io_Width);
            if (dWidth == 0.0) {
                dWidth = pSet != nullptr ? pSet->GetLdscpeDefWidEmb() : 0;
            }
            io_Height = SizeText(dWidth * static_cast<double>(kGifHeightPerWidth));
            io_Width = SizeText(dWidth);
        }
    }
}

wstring& KrdQLMediaPageBuilder::GetNaturalPictureWidth(wstring& io_Out, const wstring& in_Path,
                                                       std::uint16_t in_wFormat) {
    io_Out.clear();
    const int lKind = m_Locator.GetPresentationKind(in_wFormat);
    if (lKind == kJpegPresentation) {
        unsigned lHeight = 0;
        unsigned lWidth = 0;
        if (ReadJpegSize(in_Path, lHeight, lWidth)) {
            FormatULong(io_Out, lWidth, true);
        }
    } else if (lKind == kGifPresentation) {
        io_Out = kGifNaturalWidth;
    }
    return io_Out;
}

wstring KrdQLMediaPageBuilder::GetBeforeEmbeddedText(const wstring& in_Text,
                                                     TextPosition in_lPos) const {
    TextPosition lParagraph = FindLastParagraph(in_Text, in_lPos);
    if (lParagraph == kNoPosition) {
        lParagraph = 0;
    }
    // An object right after a heading (no paragraph started since) gets no lead-in: a heading
    // end tag that begins after the paragraph's start and at or before the object. Only that
    // stretch is searched, so a page of many objects is not searched back to its start for
    // each of them.
    const wstring_view text = in_Text;
    const std::size_t from = static_cast<std::size_t>(lParagraph) + 1;
    for (wstring_view endTag : HeadingEndTags) {
        const std::size_t to = std::min<std::size_t>(
            text.size(), static_cast<std::size_t>(std::min<std::uint64_t>(in_lPos, text.size())) +
                             endTag.size());
        if (from < to && FindEitherCase(text.substr(from, to - from), endTag, 0) != kNoPosition) {
            return {};
        }
    }
    const KrdTemplatePrefs* pSet = m_Media.GetTemplatePrefs();
    return pSet != nullptr ? pSet->GetBeforeEmbedded() : wstring();
}

wstring KrdQLMediaPageBuilder::GetAfterEmbeddedText() const {
    const KrdTemplatePrefs* pSet = m_Media.GetTemplatePrefs();
    return pSet != nullptr ? pSet->GetAfterEmbedded() : wstring();
}

bool KrdQLMediaPageBuilder::PlaceAtMarker(wstring& io_Text, const wstring& in_Marker,
                                          const wstring& in_Value) const {
    if ((m_Media.GetMediaFlags() & kMediaFlagMarkAddedText) != 0) {
        return InsertAtMarker(io_Text, in_Marker, in_Value, true);
    }
    return ReplaceFirst(io_Text, in_Marker, in_Value);
}

bool KrdQLMediaPageBuilder::DecorateCaption(const wstring& in_Caption, wstring& io_Out,
                                            wstring& io_Colour) const {
    KrdBook* pBook = m_Media.GetOwnerBook();
    const wstring before = pBook != nullptr ? pBook->GetBeforeCaption() : wstring();
    const bool bPrinting = (m_Media.GetMediaFlags() & kMediaFlagPrinting) != 0;
    if (!before.empty()) {
        const wstring after = pBook->GetAfterCaption();
        if (bPrinting) {
            io_Out =
                before + u"</FONT><FONT color=\"black\">" + in_Caption + u"</FONT><FONT>" + after;
        } else {
            io_Out = before + in_Caption + after;
        }
        return true;
    }
    io_Out = in_Caption;
    if (bPrinting) {
        io_Colour = u"\"black\"";
    } else {
        io_Colour = pBook != nullptr ? pBook->GetCaptionColor() : wstring();
    }
    return true;
}

bool KrdQLMediaPageBuilder::RemoveFirstImageTag(wstring& io_Text) {
    // The first "<img" (any case) that is a tag name: a link to "IMG_01.htm" or the word IMG
    // in the text is not a picture.
    constexpr wstring_view kTagStart = u"<img";
    const wstring lower = ToLowerText(io_Text);
    std::size_t lStart = lower.find(kTagStart);
    while (lStart != wstring::npos) {
        const std::size_t lAfter = lStart + kTagStart.size();
        if (lAfter == lower.size() || IsTagNameEnd(lower[lAfter])) {
            break;
        }
        lStart = lower.find(kTagStart, lAfter);
    }
    if (lStart == wstring::npos) {
        return false;
    }
    const std::size_t lEnd = io_Text.find(u'>', lStart);
    io_Text.erase(lStart, lEnd == wstring::npos ? wstring::npos : lEnd - lStart + 1);
    return true;
}

bool KrdQLMediaPageBuilder::SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    return SetFormatPlayable(in_wFormat, in_bPlayable);
}

void KrdQLMediaPageBuilder::LocalisePlayerTips(wstring& io_Text) {
    const std::uint16_t wFormat = m_Media.GetFirstMediumFormat();
    if (wFormat != kFlashFormat && wFormat != kFlashSFrFormat && wFormat != kFlashHLFormat) {
        return;
    }
    KrdLibrary* pLibrary = m_Media.GetLibrary();
    if (pLibrary == nullptr || pLibrary->GetLanguage() == u"English") {
        return;
    }
    m_Exporter.EnsureTemplatePrefs();
    const KrdTemplatePrefs* pSet = Templates();
    if (pSet == nullptr) {
        return;
    }
    if (wFormat == kFlashFormat) {
        ReplaceLabel(io_Text, PlayTip, pSet->GetPlayToolTip(), true);
        ReplaceLabel(io_Text, StopTip, pSet->GetStopToolTip(), false);
        ReplaceLabel(io_Text, RewindTip, pSet->GetRewindToolTip(), false);
    } else {
        ReplaceLabel(io_Text, ZoomInTip, pSet->GetZoomInToolTip(), false);
        ReplaceLabel(io_Text, ZoomOutTip, pSet->GetZoomOutToolTip(), false);
    }
    const wstring fullScreen = pSet->GetFullScreenToolTip();
    if (fullScreen.empty()) {
        return;
    }
    if (io_Text.find(FullScreenTip) != wstring::npos) {
        ReplaceLabel(io_Text, FullScreenTip, fullScreen, false);
    } else {
        // An empty tip would leave the button's attribute without a value.
        ReplaceLabel(io_Text, OriginalSizeTip, pSet->GetOrigSizeToolTip(), false);
    }
}

bool KrdQLMediaPageBuilder::IsFormatPlayable(std::uint16_t in_wFormat) {
    KrdTemplatePrefs* pSet = m_Media.GetTemplatePrefs();
    if (pSet == nullptr) {
        return false;
    }
    return pSet->GetOverridePlayable(in_wFormat) || pSet->IsPlayable(in_wFormat);
}

bool KrdQLMediaPageBuilder::SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    KrdTemplatePrefs* pSet = m_Media.GetTemplatePrefs();
    return pSet != nullptr && pSet->SetOverridePlayable(in_wFormat, in_bPlayable);
}
