// Article page generation: the entry points through which an article of a book becomes a
// page file, a page text, a full-screen page or an exported text.
#include "pages/KrdQLMediaDO.h"

bool KrdQLMediaDO::GeneratePage(const wstring&, wstring&, int, bool, bool*) {
    return false;
}

bool KrdQLMediaDO::WriteFullScreenPage(const wstring&, wstring&, bool, bool*) {
    return false;
}

bool KrdQLMediaDO::ExtractArticleText(const wstring&, wstring& io_Text, int*) {
    io_Text.clear();
    return false;
}

int KrdQLMediaDO::GetTextSpan(int* out_plOffset) {
    if (out_plOffset != nullptr) {
        *out_plOffset = 0;
    }
    return 0;
}
