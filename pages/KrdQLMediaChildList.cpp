// The list of links to an article's children.
#include "pages/KrdQLMediaDO.h"

wstring& KrdQLMediaDO::BuildChildLinkList(wstring& io_Out, std::uint32_t, bool) {
    io_Out.clear();
    return io_Out;
}

std::uint32_t KrdQLMediaDO::GetChildCountOf(std::uint32_t) const {
    return 0;
}
