// KrdSearchLanguage: the search language of a book, kept as a number in the book attribute
// "Search Language" (english when the attribute is absent). The numbers are stored in every
// book's attributes, so they never change. Every per-language table of the full-text search
// has one row per number, 0 to 16; 0 stands for a book whose language is not known, which is
// searched as english.
#pragma once

#include <cstdint>

struct KrdSearchLanguage {
    static constexpr std::int32_t kUndefined = 0;
    static constexpr std::int32_t kDutch = 1;
    static constexpr std::int32_t kEnglish = 2;
    static constexpr std::int32_t kFrench = 3;
    static constexpr std::int32_t kGerman = 4;
    static constexpr std::int32_t kItalian = 5;
    static constexpr std::int32_t kPortuguese = 6;
    static constexpr std::int32_t kSpanish = 7;
    static constexpr std::int32_t kBokmal = 8;
    static constexpr std::int32_t kDanish = 9;
    static constexpr std::int32_t kFinnish = 10;
    static constexpr std::int32_t kNynorsk = 11;
    static constexpr std::int32_t kSvenska = 12;
    static constexpr std::int32_t kTurkish = 13;
    static constexpr std::int32_t kPolish = 14;
    static constexpr std::int32_t kCzech = 15;
    static constexpr std::int32_t kSlovak = 16;

    // The language of a book without the attribute.
    static constexpr std::int32_t kDefault = kEnglish;
    // The number of languages: every language number is below it.
    static constexpr std::int32_t kCount = 17;

    static constexpr bool IsValid(std::int32_t in_lLanguage) {
        return in_lLanguage >= 0 && in_lLanguage < kCount;
    }
};
