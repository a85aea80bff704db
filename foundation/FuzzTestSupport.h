// Input helper shared by the fuzz targets over wide text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/WideString.h"

// A fuzz input as wide text: one code page 1252 character per byte, and a byte pair after
// 0xFF 0xFF gives one unit above 255 (its low byte 0x19), as a decoded numeric character
// reference would.
inline wstring FuzzBytesToWideText(const std::uint8_t* in_pData, std::size_t in_Size) {
    wstring text;
    for (std::size_t i = 0; i < in_Size; ++i) {
        if (in_pData[i] == 0xFF && i + 2 < in_Size && in_pData[i + 1] == 0xFF) {
            text.push_back(static_cast<char16_t>(in_pData[i + 2] << 8 | 0x19));
            i += 2;
            continue;
        }
        text.push_back(in_pData[i]);
    }
    return text;
}
