#include "foundation/CodePage1252.h"

#include "platform/fs/CodePage.h"

namespace {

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
    const int lByte = plat::fs::UnicodeToCp1252(in_wUnit);
    return lByte < 0 ? kUnmappable : static_cast<std::uint8_t>(lByte);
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
