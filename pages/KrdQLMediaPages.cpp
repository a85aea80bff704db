// The full-screen media page and the media page body of KrdQLMediaDO.
#include "pages/KrdQLMediaDO.h"

// The page and markup builders ignore their inputs, clear the caller's string and return that same
// string, so earlier content never survives a call. The sizing methods leave their arguments
// untouched and give constant answers.
wstring& KrdQLMediaDO::BuildFullScreenPage(wstring& io_Out, const wstring&) {
    io_Out.clear();
    return io_Out;
}

wstring& KrdQLMediaDO::BuildFullScreenMarkup(wstring& io_Out, const wstring&, const wstring&,
                                             wstring*, const wstring*) {
    io_Out.clear();
    return io_Out;
}

// Always true, whereas SizeFullScreen is always false.
bool KrdQLMediaDO::SizeFlexibleFullScreen(wstring&, wstring&, wstring&, const wstring*) {
    return true;
}

bool KrdQLMediaDO::SizeFullScreen(wstring&, wstring&, wstring&, const wstring*) {
    return false;
}

wstring& KrdQLMediaDO::BuildMediaPageBody(wstring& io_Out, const wstring&, const wstring&,
                                          const wstring&) {
    io_Out.clear();
    return io_Out;
}
