#include "compiler/KrdMetaData.h"

KrdMetaData::KrdMetaData() = default;

KrdMetaData::~KrdMetaData() = default;

void KrdMetaData::SetSourceFolder(const wstring& in_Folder) {
    m_SourceFolder = in_Folder;
}

bool KrdMetaData::Load() {
    return !m_SourceFolder.empty();
}

std::uint8_t KrdMetaData::GetBookType() {
    return 1;
}

bool KrdMetaData::NextFurtherAttribute(wstring& io_Name, wstring& io_Value) {
    return m_FurtherAttributes.Pop(io_Name, io_Value);
}

// The base gives no value of its own: each getter answers the empty text.

wstring& KrdMetaData::GetBookName(wstring& io_Name) {
    io_Name.clear();
    return io_Name;
}

wstring& KrdMetaData::GetTemplateName(wstring& io_Name) {
    io_Name.clear();
    return io_Name;
}

wstring& KrdMetaData::GetISBN(wstring& io_ISBN) {
    io_ISBN.clear();
    return io_ISBN;
}

wstring& KrdMetaData::GetBookVersion(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetTextDate(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetCompileDate(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetUserName(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetMergingLevel(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetOpenLevel(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetAuthor(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetCopyright(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetPublisher(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetRealIsbn(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetSearchLanguage(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetDeweyDecimal(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetLocNumber(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetHowOftenToCheck(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetUpdateNextExpected(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetCopyrightHLinkTxt(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetDefaultBookshelf(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetHyperQueryStatus(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetWebSiteAttached(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetWebSiteName(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetWebSiteUrl(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetBodyAttributes(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetBackground(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}

wstring& KrdMetaData::GetOverviewPage(wstring& io_Value) {
    io_Value.clear();
    return io_Value;
}
