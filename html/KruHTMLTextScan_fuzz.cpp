// Fuzz target for the HTML text scanner and the URL and marker utilities. The first byte
// chooses options, the rest is the text: one code page 1252 character per byte, and a byte
// pair after 0xFF 0xFF gives one unit above 255, as a decoded numeric entity would. Checks:
// - every consumed length and every position reached stays inside the text, and every walk
//   moves forward;
// - escaped text reads back as the text itself; wrapped runs unwrap to the HTML itself;
// - marker lists and cleaned file names hold none of their separators.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/FuzzTestSupport.h"
#include "foundation/KruText.h"
#include "html/KruHTMLTextScan.h"
#include "html/KruHTMLUtils.h"

namespace {

void Check(bool in_bHolds) {
    if (!in_bHolds) {
        std::abort();
    }
}

void CheckCharacterTests(const wstring& in_Text) {
    const auto lSize = static_cast<TextPosition>(in_Text.size());
    for (TextPosition i = 0; i <= lSize; ++i) {
        TextPosition lConsumed = 0;
        bool bIsDigit = false;
        DecodeCharAt(in_Text, i, lConsumed);
        Check(i == lSize ? lConsumed == 0 : lConsumed >= 1 && lConsumed <= lSize - i);
        IsWordCharAt(in_Text, i, lConsumed, bIsDigit);
        Check(lConsumed <= lSize - i);
        IsPunctuationAt(in_Text, i, lConsumed);
        Check(lConsumed <= lSize - i);
        IsSpaceAt(in_Text, i, lConsumed);
        IsHyphenAt(in_Text, i, lConsumed);
        IsDigitAt(in_Text, i, lConsumed);
        Check(lConsumed <= lSize - i);

        TextPosition lPosition = i;
        const bool bSkipped = SkipTagAt(in_Text, lPosition);
        Check(bSkipped ? lPosition > i && lPosition <= lSize
                       : lPosition == i || lPosition == kNoPosition);
    }
}

void CheckWalks(const wstring& in_Text, std::uint8_t in_Options) {
    const auto lSize = static_cast<TextPosition>(in_Text.size());
    TextPosition lPosition = 0;
    TextPosition lEnd = 0;
    for (int lWords = 0; lWords <= static_cast<int>(lSize); ++lWords) {
        const TextPosition lBefore = lEnd;
        const TextPosition lLength = NextWord(in_Text, lPosition, &lEnd);
        if (lLength == 0) {
            break;
        }
        Check(lPosition >= lBefore && lPosition < lEnd && lEnd <= lSize);
        Check(lLength <= lEnd - lPosition);
    }
    const TextPosition lStart = in_Options % (lSize + 1);
    const TextPosition lReached = SkipVisibleChars(in_Text, in_Options, lStart);
    Check(lReached == kNoPosition || (lReached >= lStart && lReached <= std::max(lSize, lStart)));

    TextPosition lFrom = lStart;
    NextWord(in_Text, lFrom, nullptr);
    Check(lFrom == kNoPosition || lFrom >= lStart);
}

void CheckWholeTexts(const wstring& in_Text, std::uint8_t in_Options) {
    // Escaped text is visible text equal to the text itself.
    const wstring escaped = EscapeHTMLText(in_Text);
    Check(escaped.find_first_of(u"<>\"") == wstring::npos);
    wstring visible;
    AppendVisibleText(escaped, visible);
    Check(visible == in_Text);
    AppendVisibleText(in_Text, visible);

    CompareHTMLText(in_Text, NarrowText(in_Text));

    // Runs wrapped in units the input cannot hold unwrap to the input.
    std::uint32_t lCounter = 0;
    wstring wrapped = WrapTextRuns(in_Text, u"\xFFFE", u"\xFFFF\xFFFF", &lCounter);
    Check(wrapped.size() == in_Text.size() + lCounter);
    std::erase_if(wrapped, [](char16_t c) { return c == 0xFFFE || c == 0xFFFF; });
    Check(wrapped == in_Text);

    const std::string roman = MakeRomanNumeral(in_Options * 997u, (in_Options & 1) != 0);
    Check(roman.find_first_not_of("MCLXVImclxvi") == std::string::npos);
}

void CheckUtilities(const wstring& in_Text, std::uint8_t in_Options) {
    wstring url;
    KruHTMLUtils::MakeURL(url, in_Text, (in_Options & 1) != 0);
    Check(in_Text.empty() ? url.empty() : url.size() >= in_Text.size());

    // The marker name is the text's first few characters.
    const std::string name = NarrowText(wstring_view(in_Text).substr(0, in_Options % 4));
    std::vector<wstring> list;
    const bool bFound = KruHTMLUtils::GetMarkerList(list, in_Text, name);
    Check(bFound || list.empty());
    for (const wstring& piece : list) {
        Check(!piece.empty() && piece.find_first_of(u";>") == wstring::npos);
    }

    wstring fileName = in_Text;
    KruHTMLUtils::CleanFileName(fileName);
    Check(fileName.find_first_of(u" /\\()[]{}:\"'?*") == wstring::npos);
    wstring replaced = in_Text;
    KruHTMLUtils::ReplaceWithUnderscore(replaced,
                                        wstring_view(in_Text).substr(0, 1 + in_Options % 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) {
        return 0;
    }
    const std::uint8_t options = data[0];
    const wstring text = FuzzBytesToWideText(data + 1, size - 1);
    CheckCharacterTests(text);
    CheckWalks(text, options);
    CheckWholeTexts(text, options);
    CheckUtilities(text, options);
    return 0;
}
