// Embedded media objects of KrdQLMediaDO: objects inside an article's text, paragraph media,
// presentation kinds and the image placeholder.
#include "pages/KrdQLMediaDO.h"

wstring KrdQLMediaDO::BuildEmbeddedObject(const wstring&, std::uint32_t, bool) {
    return {};
}

bool KrdQLMediaDO::InsertParagraphMedia(wstring&, std::uint32_t) {
    return true;
}

int KrdQLMediaDO::GetPresentationKind(std::uint16_t) {
    return 0;
}

wstring KrdQLMediaDO::GetImagePlaceholder() const {
    return {};
}
