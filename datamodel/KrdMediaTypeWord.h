// The search word of a media type: the value text of a media-type criterion of a query.
// Index documents and full-text queries do not use it; they write the media type in decimal.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

// "QLMED" followed by the type's low byte as two lower-case hexadecimal digits: 5 gives
// "QLMED05", 12 "QLMED0c", 255 "QLMEDff", 256 "QLMED00".
wstring MakeMediaTypeWord(std::uint32_t in_lType);
// The same into io_Out, answered.
wstring& MakeMediaTypeWord(wstring& io_Out, std::uint32_t in_lType);
