// The services of KrdQLMediaDO that every page operation relies on, and its operations that are
// not page generation proper: disk status and name, section texts, counts, identity tests.
#include <string>

#include "pages/KrdMediaDBDO.h"
#include "pages/KrdNineDigitID.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"

void KrdQLMediaDO::EnsureTemplatePrefs() {}

void KrdQLMediaDO::EnsureUserPreferences() {}

wstring& KrdQLMediaDO::FormatObjectID(wstring& io_Out, std::uint32_t in_lID) const {
    FormatNineDigitID(io_Out, in_lID != 0 ? in_lID : GetLocalIDValue());
    return io_Out;
}

std::uint32_t KrdQLMediaDO::GetIDValue() const {
    return GetLocalIDValue();
}

wstring& KrdQLMediaDO::GetBookIDText(wstring& io_Out) {
    io_Out.clear();
    return io_Out;
}

void KrdQLMediaDO::CloseCachedTables() {
    for (auto& pTable : m_TableCache) {
        pTable.reset();
    }
}

void KrdQLMediaDO::CloseMediaDBTable() {
    m_TableCache[kCachedDiskMediaTable].reset();
}

bool KrdQLMediaDO::RunPageFilter(std::uint32_t, wstring&, int) {
    return false;
}

wstring& KrdQLMediaDO::GetOnLoadScript(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

wstring& KrdQLMediaDO::BuildBookMediaURL(bool, const wstring&, wstring& io_URL) {
    io_URL.clear();
    return io_URL;
}

bool KrdQLMediaDO::SelectSecondMedium(KrdTable*&, int&, bool) {
    return true;
}

wstring& KrdQLMediaDO::GetTextCounterPart(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

wstring& KrdQLMediaDO::GetSearchTitle(wstring& io_Out) {
    io_Out.clear();
    return io_Out;
}

void KrdQLMediaDO::BuildSectionTexts(bool in_bText) const {
    (in_bText ? m_pSectionText : m_pSecondaryText) = std::make_unique<wstring>();
}

bool KrdQLMediaDO::IsSame(const KrdDO& in_Other) const {
    return KrdMediaDO::IsSame(in_Other);
}

const wstring* KrdQLMediaDO::GetSecondaryText() const {
    if (!m_pSecondaryText) {
        BuildSectionTexts(false);
    }
    return m_pSecondaryText.get();
}

std::uint32_t KrdQLMediaDO::GetNumChildren() const {
    return KrdMediaDO::GetNumChildren();
}

wstring& KrdQLMediaDO::GetPageText(wstring& io_Text, const wstring&, wstring&, int, bool&, int) {
    io_Text.clear();
    return io_Text;
}

bool KrdQLMediaDO::IsSameInBook(const KrdDO&) const {
    return false;
}

bool KrdQLMediaDO::SetSecondaryText(const wstring& in_Text) {
    m_pSecondaryText = std::make_unique<wstring>(in_Text);
    return true;
}

int KrdQLMediaDO::CheckDiskNeeded() {
    return kQLMediaDiskAvailable;
}

wstring& KrdQLMediaDO::GetInsertDiskText(wstring& io_Out) {
    io_Out.clear();
    return io_Out;
}

wstring& KrdQLMediaDO::GetNumberedTitle(wstring& io_Out, bool) const {
    return GetTitle(io_Out, 0, 0);
}

wstring& KrdQLMediaDO::GetNumberedText(wstring& io_Out, bool) const {
    return GetText(io_Out, 0);
}

std::uint16_t KrdQLMediaDO::GetNoteCount() const {
    return KrdMediaDO::GetNoteCount();
}
