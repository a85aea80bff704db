// The search word of a media type: how a media-type condition is put into query text.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

// "QLMED" followed by the value in decimal.
wstring MakeMediaTypeWord(std::uint32_t in_lValue);
