/*
 * Builds the search word of a media type; the by-value form runs through the reference form, so
 * both spell alike.
 */
#include "datamodel/KrdMediaTypeWord.h"

#include "foundation/KruText.h"

wstring& MakeMediaTypeWord(wstring& io_Out, std::uint32_t in_lType) {
    wstring digits;
    FormatHexByte(digits, static_cast<std::uint8_t>(in_lType));
    io_Out = u"QLMED" + digits;
    return io_Out;
}

wstring MakeMediaTypeWord(std::uint32_t in_lType) {
    wstring word;
    return MakeMediaTypeWord(word, in_lType);
}
