/*
 * Answers the general content questions with fixed neutral values and does real work only for the
 * native tree table, which asks for the tree file's path and an empty master article list.
 */
#include "compiler/KrdQLBookContent.h"

#include "compiler/KrdMasterHtmlFile.h"

KrdQLBookContent::KrdQLBookContent() : KrdBookContent(kNativeContent) {}

KrdQLBookContent::~KrdQLBookContent() = default;

std::uint16_t KrdQLBookContent::GetLevel() {
    // All bits set in 16 bits, so a caller sees 65535, not a negative number.
    return static_cast<std::uint16_t>(-1);
}

std::uint32_t KrdQLBookContent::GetID() {
    return static_cast<std::uint32_t>(-1);
}

std::int32_t KrdQLBookContent::GetMOType() {
    return 0;
}

KrdMediaType KrdQLBookContent::GetMediaType() {
    return KrdMediaType::kUndefined;
}

std::uint8_t KrdQLBookContent::GetFormat() {
    return 0;
}

wstring KrdQLBookContent::GetName() {
    return wstring();
}

wstring KrdQLBookContent::GetCaption() {
    return wstring();
}

std::uint8_t KrdQLBookContent::GetHtmlLevel() {
    return 0;
}

wstring KrdQLBookContent::GetViewText() {
    return wstring();
}

std::int32_t KrdQLBookContent::GetLocation() {
    return 0;
}

wstring KrdQLBookContent::GetViewFile() {
    return wstring();
}

bool KrdQLBookContent::IsViewInFile() {
    return false;
}

void KrdQLBookContent::GetTreeFilePath(wstring& io_Path) const {
    // The base is named explicitly because an unqualified call would call this override again
    // without end.
    KrdBookContent::GetTreeFilePath(io_Path);
}

std::unique_ptr<KrdMasterArticleList> KrdQLBookContent::MakeMasterArticleList() const {
    return std::make_unique<KrdMasterHtmlFile>();
}
