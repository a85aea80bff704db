// The version-text half of foundation/KruFileVersion.h: texts to 64-bit versions, their
// comparison and the reference version.
#include <atomic>

#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"

namespace {

std::atomic<KruVersion64> g_ReferenceVersion{0};

// One component from position io_lPosition: digits up to a "." or the end, a non-digit
// counting as digit 0, kept to 16 bits. The "." is stepped over. 0 at or beyond the end.
std::uint16_t ReadVersionComponent(std::string_view in_Text, std::size_t& io_lPosition) {
    std::uint16_t wValue = 0;
    while (io_lPosition < in_Text.size()) {
        const char c = in_Text[io_lPosition++];
        if (c == '.') {
            break;
        }
        const int lDigit = (c >= '0' && c <= '9') ? c - '0' : 0;
        wValue = static_cast<std::uint16_t>(wValue * 10 + lDigit);
    }
    return wValue;
}

}  // namespace

bool VersionTextTo64(std::string_view in_Text, KruVersion64& io_Version) {
    std::size_t lPosition = 0;
    std::uint16_t wParts[4];
    for (std::uint16_t& wPart : wParts) {
        wPart = ReadVersionComponent(in_Text, lPosition);
    }
    io_Version = MakeVersion64(static_cast<std::uint32_t>(wParts[0]) << 16 | wParts[1],
                               static_cast<std::uint32_t>(wParts[2]) << 16 | wParts[3]);
    return true;
}

bool VersionTextTo64(wstring_view in_Text, KruVersion64& io_Version) {
    return VersionTextTo64(std::string_view(NarrowText(in_Text)), io_Version);
}

int CompareVersions64(std::uint32_t in_lLowA, std::uint32_t in_lHighA, std::uint32_t in_lLowB,
                      std::uint32_t in_lHighB) {
    const KruVersion64 a = MakeVersion64(in_lHighA, in_lLowA);
    const KruVersion64 b = MakeVersion64(in_lHighB, in_lLowB);
    return a > b ? 1 : (b > a ? 2 : 0);
}

int CompareVersionTexts(wstring_view in_TextA, wstring_view in_TextB) {
    KruVersion64 a = 0, b = 0;
    VersionTextTo64(in_TextA, a);
    VersionTextTo64(in_TextB, b);
    return CompareVersions64(VersionLowWord(a), VersionHighWord(a), VersionLowWord(b),
                             VersionHighWord(b));
}

KruVersion64 LooseVersionTo64(wstring_view in_Text) {
    std::string clean;
    bool bInRun = false;
    for (const char16_t wUnit : in_Text) {
        const bool bDigit = wUnit >= u'0' && wUnit <= u'9';
        if (bDigit) {
            if (!bInRun && !clean.empty()) {
                clean += '.';
            }
            clean += static_cast<char>(wUnit);
        }
        bInRun = bDigit;
    }
    KruVersion64 version = 0;
    VersionTextTo64(std::string_view(clean), version);
    return version;
}

KruVersion64 ReferenceVersion(wstring_view in_Text) {
    if (!in_Text.empty()) {
        g_ReferenceVersion.store(LooseVersionTo64(in_Text));
    }
    return g_ReferenceVersion.load();
}

KruVersion64 SetReferenceVersion(std::string_view in_Text) {
    return ReferenceVersion(WidenText(in_Text));
}

bool HasReferenceVersion() {
    return g_ReferenceVersion.load() != 0;
}

bool IsVersionNotAbove(wstring_view in_Text) {
    return LooseVersionTo64(in_Text) <= g_ReferenceVersion.load();
}
