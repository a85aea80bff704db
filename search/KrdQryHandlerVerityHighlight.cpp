// The marking of search hits inside a page of the full-text handler.
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQryHandlerVeritySearch.h"

bool KrdQryHandlerVerity::HighlightDocument(std::uint32_t, wstring&, std::int32_t, bool) {
    return false;
}
