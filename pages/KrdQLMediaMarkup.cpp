// Media markup from templates and player markup by media format of KrdQLMediaDO.
#include "pages/KrdQLMediaDO.h"

// Empties the caller's string and returns that same reference, so no earlier text survives and the
// call can be used directly inside a larger expression.
wstring& KrdQLMediaDO::BuildMediaMarkup(wstring& io_Out, const wstring&, bool, const wstring&,
                                        const wstring&, const wstring&, wstring*, const wstring*) {
    io_Out.clear();
    return io_Out;
}

void KrdQLMediaDO::SubstituteMediaTokens(wstring&, const wstring&, bool, const wstring&,
                                         const wstring&, bool) {}

bool KrdQLMediaDO::MoveBorderAttribute(wstring&, wstring&, const wstring&) {
    return true;
}

// Both sizes are set to 0 ahead of the false result, so a caller that ignores the return value
// still reads defined numbers. The pointers are written without a null check and must point to
// real storage.
bool KrdQLMediaDO::ReadCommentSize(const wstring&, std::size_t, std::int32_t* out_plWidth,
                                   std::int32_t* out_plHeight) {
    *out_plWidth = 0;
    *out_plHeight = 0;
    return false;
}

// The returned reference is io_Out itself, valid only as long as the caller's string lives.
wstring& KrdQLMediaDO::GetCategoryIconPath(wstring& io_Out) {
    io_Out.clear();
    return io_Out;
}

wstring& KrdQLMediaDO::GetIconsModeFolder(wstring& io_Out, const wstring&) {
    io_Out.clear();
    return io_Out;
}

bool KrdQLMediaDO::BuildFlexiblePlayerMarkup(std::uint16_t, const wstring&, const wstring&,
                                             const wstring&, wstring&, wstring&, wstring&,
                                             const wstring*) {
    return false;
}

bool KrdQLMediaDO::BuildPlayerMarkup(std::uint16_t, const wstring&, const wstring&, const wstring&,
                                     wstring&, wstring&, wstring&, const wstring*) {
    return false;
}
