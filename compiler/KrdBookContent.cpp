#include "compiler/KrdBookContent.h"

#include "foundation/files/KruPathText.h"

KrdBookContent::KrdBookContent() = default;

KrdBookContent::~KrdBookContent() = default;

void KrdBookContent::Start() {}

std::uint16_t KrdBookContent::GetLevel() {
    return 0;
}

std::uint32_t KrdBookContent::GetId() {
    return 0;
}

std::uint8_t KrdBookContent::GetPlacement() {
    return 0;
}

std::uint8_t KrdBookContent::GetCategory() {
    return 0;
}

std::uint8_t KrdBookContent::GetFirstFormat() {
    return 0;
}

void KrdBookContent::GetName(wstring& io_Name) {
    io_Name.clear();
}

void KrdBookContent::GetCaption(wstring& io_Caption) {
    io_Caption.clear();
}

std::uint8_t KrdBookContent::GetHtmlLevel() {
    return 0;
}

void KrdBookContent::GetFirstText(wstring& io_Text) {
    io_Text.clear();
}

std::uint8_t KrdBookContent::GetFirstLocation() {
    return 0;
}

void KrdBookContent::GetFirstPath(wstring& io_Path) {
    io_Path.clear();
}

bool KrdBookContent::GetFirstIsFile() {
    return false;
}

bool KrdBookContent::HasNext() {
    return false;
}

bool KrdBookContent::GetNextFile(wstring&) {
    return false;
}

void KrdBookContent::GetTreeFilePath(wstring& io_Path) const {
    io_Path = m_SourceFolder;
    StripTrailingBackslash(io_Path);
    io_Path += u"\\Tree.txt";
}
