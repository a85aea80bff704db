// Fuzz target for the normalisation and the text toolkit: the first two bytes are the
// option set, the rest is the text (one code page 1252 character per byte; a byte pair
// after 0xFF 0xFF gives one unit above 255, as a decoded reference would).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/FuzzTestSupport.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"

namespace {

// Up to in_Count units of the text from in_Position; empty beyond the end.
wstring_view Piece(const wstring& in_Text, std::size_t in_Position, std::size_t in_Count) {
    return in_Position < in_Text.size() ? wstring_view(in_Text).substr(in_Position, in_Count)
                                        : wstring_view();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto wOptions = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const wstring input = FuzzBytesToWideText(data + 2, size - 2);

    wstring text = input;
    NormaliseText(text, wOptions);
    MakeCompareKey(input);
    NormalisedTextsDiffer(input, text);

    wstring trimmed;
    if (TrimSeparators(input, trimmed) &&
        (IsSeparatorAt(trimmed, 0) ||
         IsSeparatorAt(trimmed, static_cast<TextPosition>(trimmed.size() - 1)))) {
        std::abort();
    }
    CapitaliseWords(text);
    IsSingleWord(input);
    wstring replaced = input;
    ReplaceAll(replaced, Piece(input, 0, size % 3), u"xy", (size & 1) != 0);
    std::vector<wstring> parts;
    wstring split = input;
    SplitText(split, parts, Piece(input, 0, 1));
    wstring between;
    ExtractBetween(between, input, Piece(input, 0, 1), Piece(input, 1, 1));
    return 0;
}
