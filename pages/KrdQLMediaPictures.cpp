// Embedded pictures, captions and player tips of KrdQLMediaDO.
#include "attributes/KrdTemplatePrefs.h"
#include "library/KrdBook.h"
#include "pages/KrdQLMediaDO.h"

// Tells whether a media format can be played and records overrides of that answer, with both paths
// going through the template set from GetTemplatePrefs, so that without a set no format counts as
// playable.
void KrdQLMediaDO::SizeEmbeddedPicture(const wstring&, wstring&, wstring&, std::uint16_t) {}

wstring& KrdQLMediaDO::GetNaturalPictureWidth(wstring& io_Out, const wstring&, std::uint16_t) {
    io_Out.clear();
    return io_Out;
}

wstring KrdQLMediaDO::GetBeforeEmbeddedText(const wstring&, TextPosition) const {
    return {};
}

wstring KrdQLMediaDO::GetAfterEmbeddedText() const {
    return {};
}

bool KrdQLMediaDO::PlaceAtMarker(wstring&, const wstring&, const wstring&) const {
    return false;
}

bool KrdQLMediaDO::DecorateCaption(const wstring& in_Caption, wstring& io_Out, wstring&) const {
    io_Out = in_Caption;
    return true;
}

bool KrdQLMediaDO::RemoveFirstImageTag(wstring&) {
    return false;
}

bool KrdQLMediaDO::SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    return SetFormatPlayable(in_wFormat, in_bPlayable);
}

void KrdQLMediaDO::LocalisePlayerTips(wstring&) {}

bool KrdQLMediaDO::IsFormatPlayable(std::uint16_t in_wFormat) {
    KrdTemplatePrefs* pSet = GetTemplatePrefs();
    if (pSet == nullptr) {
        return false;
    }
    // Either answer is enough: a format whose override reads false still falls through to
    // IsPlayable, so clearing an override does not by itself make a format unplayable.
    return pSet->GetOverridePlayable(in_wFormat) || pSet->IsPlayable(in_wFormat);
}

bool KrdQLMediaDO::SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    KrdTemplatePrefs* pSet = GetTemplatePrefs();
    // False means that there is no set to hold the override, or that the set itself returned
    // false.
    return pSet != nullptr && pSet->SetOverridePlayable(in_wFormat, in_bPlayable);
}
