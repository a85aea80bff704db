#include "foundation/CodePage1252.h"

#include <array>

namespace {

// Unicode value of each code page 1252 byte from 128 to 159; 0 where the byte is undefined.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128-135
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 136-143
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144-151
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 152-159
};

constexpr std::uint8_t kUnmappable = '?';

bool IsHighLetterByte(std::uint8_t in_Byte) {
    switch (in_Byte) {
        case 138:  // S caron
        case 140:  // OE
        case 142:  // Z caron
        case 154:  // s caron
        case 156:  // oe
        case 158:  // z caron
        case 159:  // Y diaeresis
        case 170:  // feminine ordinal
        case 181:  // micro sign
        case 186:  // masculine ordinal
            return true;
        default:
            break;
    }
    return in_Byte >= 192 && in_Byte != 215 && in_Byte != 247;
}

}  // namespace

std::uint8_t UnitToCodePage1252(char16_t in_wUnit) {
    if (in_wUnit <= 0xFF) {
        return static_cast<std::uint8_t>(in_wUnit);
    }
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == in_wUnit) {
            return static_cast<std::uint8_t>(128 + i);
        }
    }
    return kUnmappable;
}

bool IsDecimalDigitUnit(char16_t in_wUnit) {
    return in_wUnit >= u'0' && in_wUnit <= u'9';
}

bool IsLetterUnit(char16_t in_wUnit) {
    const std::uint8_t byte = UnitToCodePage1252(in_wUnit);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
        return true;
    }
    return byte >= 128 && IsHighLetterByte(byte);
}

bool IsLetterOrDigitUnit(char16_t in_wUnit) {
    return IsLetterUnit(in_wUnit) || IsDecimalDigitUnit(in_wUnit);
}
