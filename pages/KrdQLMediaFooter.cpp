// The page footer and the hyperlink rewriting of an article page.
#include "pages/KrdQLMediaDO.h"

void KrdQLMediaDO::AppendPageFooter(wstring&, bool) {}

bool KrdQLMediaDO::RewriteHyperlinks(wstring&) {
    return true;
}
