// Media lookup and media file paths; page files, exported pictures and link paths of
// KrdQLMediaDO.
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "library/KrdBook.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"

// ---- media lookup and media file paths

bool KrdQLMediaDO::ResolveMedia(const wstring&, bool* out_pbReused, wstring&, wstring&, wstring&,
                                wstring*) {
    // The flag is optional, so a null pointer is skipped. Otherwise it is set even though the call
    // returns false, so a caller never reads a leftover true.
    if (out_pbReused != nullptr) {
        *out_pbReused = false;
    }
    return false;
}

bool KrdQLMediaDO::LocateMediaFile(KrdTable&, int, const wstring&, const wstring&, const wstring&,
                                   wstring&, bool) {
    return false;
}

bool KrdQLMediaDO::GetMediaFilePath(const wstring&, wstring&, std::int16_t*) {
    return false;
}

wstring& KrdQLMediaDO::GetMediaFileExtension(wstring& io_Out, std::uint16_t) {
    io_Out.clear();
    return io_Out;
}

// ---- page files, pictures and link paths

wstring& KrdQLMediaDO::GetPageFolderName(wstring& io_Out) const {
    // The name comes from the nine-digit, zero-padded id: its first six digits, then a letter for
    // the half of the thousand that the last three fall in. A folder name thus covers runs of 500
    // ids: 1234567 becomes "001234567" and gives "001234b", while 1234499 gives "001234a".
    const std::uint32_t lID = GetLocalIDValue();
    // The remainder has at most nine digits, which keeps the unsigned subtraction in the padding
    // below from wrapping for ten-digit ids. Ids a billion apart share a folder name.
    std::string digits = std::to_string(lID % 1000000000u);
    digits.insert(0, 9 - digits.size(), '0');
    io_Out.assign(digits.begin(), digits.begin() + 6);
    // 499 still gives 'a' and 500 is the first to give 'b'.
    io_Out += (lID % 1000u) < 500 ? u'a' : u'b';
    return io_Out;
}

wstring& KrdQLMediaDO::GetPageFileName(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

bool KrdQLMediaDO::GenerateFullScreenPage(const wstring& in_Prefix, wstring& io_FoundName,
                                          const wstring* in_pIDText) {
    return FindPageFile(in_Prefix, io_FoundName, in_pIDText);
}

bool KrdQLMediaDO::FindPageFile(const wstring&, wstring& io_FoundName, const wstring*) {
    // Emptied before failing, so a name from an earlier search cannot be taken for a result;
    // GenerateFullScreenPage passes its caller's string straight here.
    io_FoundName.clear();
    return false;
}

bool KrdQLMediaDO::MakePageFilePath(const wstring&, KrdTable*, int, bool* out_pbReused, wstring&,
                                    wstring&, wstring&) {
    // Reuse is reported through this optional flag alone, separately from the return value.
    if (out_pbReused != nullptr) {
        *out_pbReused = false;
    }
    return true;
}

bool KrdQLMediaDO::ExportImage(wstring&) {
    return false;
}

void KrdQLMediaDO::ExportPathImages(wstring&, const wstring&) {}

wstring KrdQLMediaDO::MakeRelativeImagePath(const wstring& in_Path) const {
    return in_Path;
}

wstring& KrdQLMediaDO::MakeLinkPath(wstring& io_Out, const wstring& in_Path, bool) const {
    io_Out = in_Path;
    return io_Out;
}

wstring KrdQLMediaDO::MakeAspPath(const wstring& in_Path) {
    return in_Path;
}

bool KrdQLMediaDO::ReplaceGifTokens(wstring&) {
    return true;
}

bool KrdQLMediaDO::WriteNotConnectedPage(wstring& io_Html, wstring& io_PagePath, const wstring&) {
    io_Html.clear();
    io_PagePath.clear();
    return false;
}

wstring& KrdQLMediaDO::GetMediaFolderPath(wstring& io_Out, bool, int) {
    io_Out.clear();
    return io_Out;
}

bool KrdQLMediaDO::CheckViewDataLocations() {
    return false;
}
