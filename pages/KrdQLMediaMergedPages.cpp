// Articles shown inside an ancestor's page, and speech pages.
#include "pages/KrdQLMediaDO.h"

std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetPageAncestor(bool, bool) {
    return nullptr;
}

// Passes both flags on unchanged and converts the owned result to the base type. A null ancestor
// stays null, and the caller owns whatever comes back.
std::unique_ptr<KrdMediaDO> KrdQLMediaDO::GetContainingPage(bool in_bStopAtFirst,
                                                            bool in_bSameLevel) {
    return GetPageAncestor(in_bStopAtFirst, in_bSameLevel);
}

bool KrdQLMediaDO::IsMergedIntoParent() const {
    return false;
}

// Both flags are written on every call, so callers need not initialise them. The link text keeps
// its value.
bool KrdQLMediaDO::ResolveMergedPage(bool& out_bHandled, wstring&, int, bool& out_bMerge, bool) {
    out_bHandled = false;
    out_bMerge = false;
    return true;
}

bool KrdQLMediaDO::GenerateAncestorPage(KrdQLMediaDO&, bool, wstring&, int) {
    return false;
}

bool KrdQLMediaDO::BuildSpeechPage(KrdQLMediaDO&, bool, const wstring&, wstring&, int) {
    return false;
}

// Clearing both strings keeps a previous link's text from passing for this one's.
void KrdQLMediaDO::GetParentLink(wstring& io_ID, wstring& io_Title) {
    io_ID.clear();
    io_Title.clear();
}

std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetPageOwner() {
    return nullptr;
}
