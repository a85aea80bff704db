// The media flags: the 32-bit option word that every media object carries into page
// generation. It says what a generated page holds and for which output it is meant (reader
// page, file export, printing, plain text, speech, index text).
//
// The single bits are named by what they do where the media base reads them; the bits whose
// effect belongs only to the article and annotation page generators keep their number
// (kMediaFlagBit...). The presets are the whole words that callers choose for a kind of page;
// the page generators test some of them: all bits present (MediaFlagsHasAll), or, for the
// speech page, the word being exactly the preset.
#pragma once

#include <cstdint>

using MediaFlags = std::uint32_t;

// ---- single bits
inline constexpr MediaFlags kMediaFlagBit0 = 0x1;
inline constexpr MediaFlags kMediaFlagBit1 = 0x2;
// File references in generated pages are written as "file:///" URLs.
inline constexpr MediaFlags kMediaFlagFileUrls = 0x4;
inline constexpr MediaFlags kMediaFlagBit3 = 0x8;
inline constexpr MediaFlags kMediaFlagBit4 = 0x10;
// The page gets its copyright footer; an object whose show-copyright flag is off loses it.
inline constexpr MediaFlags kMediaFlagCopyrightFooter = 0x20;
inline constexpr MediaFlags kMediaFlagBit6 = 0x40;
inline constexpr MediaFlags kMediaFlagBit7 = 0x80;
inline constexpr MediaFlags kMediaFlagBit8 = 0x100;
inline constexpr MediaFlags kMediaFlagBit9 = 0x200;
inline constexpr MediaFlags kMediaFlagBit10 = 0x400;
// Sub-articles are taken into the page as the user preferences for sub-articles say (either
// bit of kMediaFlagsSubArticles).
inline constexpr MediaFlags kMediaFlagSubArticlesLow = 0x800;
inline constexpr MediaFlags kMediaFlagSubArticlesHigh = 0x1000;
// Media files of a page go into a "media\" subfolder of the page folder.
inline constexpr MediaFlags kMediaFlagMediaSubfolder = 0x2000;
inline constexpr MediaFlags kMediaFlagBit14 = 0x4000;
inline constexpr MediaFlags kMediaFlagBit15 = 0x8000;
inline constexpr MediaFlags kMediaFlagBit16 = 0x10000;
inline constexpr MediaFlags kMediaFlagBit17 = 0x20000;
inline constexpr MediaFlags kMediaFlagBit18 = 0x40000;
inline constexpr MediaFlags kMediaFlagBit19 = 0x80000;
// An annotation builds its page text inline instead of writing its page file.
inline constexpr MediaFlags kMediaFlagInlinePage = 0x100000;
// The body tag gets no background image.
inline constexpr MediaFlags kMediaFlagNoBackgroundImage = 0x200000;
// The body tag gets a white background colour.
inline constexpr MediaFlags kMediaFlagWhiteBackground = 0x400000;
inline constexpr MediaFlags kMediaFlagBit23 = 0x800000;
inline constexpr MediaFlags kMediaFlagBit24 = 0x1000000;
inline constexpr MediaFlags kMediaFlagBit25 = 0x2000000;
inline constexpr MediaFlags kMediaFlagBit26 = 0x4000000;
// A style block is removed from the book's body attributes before they enter the body tag.
inline constexpr MediaFlags kMediaFlagRemoveStyleBlock = 0x8000000;
// File references are written as URLs and lower-cased.
inline constexpr MediaFlags kMediaFlagLowerCaseUrls = 0x10000000;
// Printability follows the fixed list of printable formats instead of the printing program.
inline constexpr MediaFlags kMediaFlagFixedPrintableFormats = 0x20000000;
inline constexpr MediaFlags kMediaFlagBit30 = 0x40000000;
inline constexpr MediaFlags kMediaFlagBit31 = 0x80000000;

// ---- masks
inline constexpr MediaFlags kMediaFlagsBits3And4 = 0x18;
inline constexpr MediaFlags kMediaFlagsSubArticles = 0x1800;

// ---- presets
// Given to every new media object: 0x4, 0x8, 0x10, 0x20, 0x100, 0x200, 0x800, 0x1000,
// 0x40000.
inline constexpr MediaFlags MediaFlagsDefault = 0x41B3C;
// The default without the sub-article bits.
inline constexpr MediaFlags kMediaFlagsDefaultNoSubArticles = 0x4033C;
// White-background words (0x400000) of two page families (0x1000000 or 0x2000000), each also
// with style-block removal (0x8000000).
inline constexpr MediaFlags kMediaFlagsWhitePageA = 0x1400228;
inline constexpr MediaFlags kMediaFlagsWhitePageANoStyle = 0x9400228;
inline constexpr MediaFlags kMediaFlagsWhitePageB = 0x2400688;
inline constexpr MediaFlags kMediaFlagsWhitePageBNoStyle = 0xA400688;
// Outputs without page frame or child lists; the generators test all their bits.
inline constexpr MediaFlags kMediaFlagsNoFrameA = 0x1A48A21;
inline constexpr MediaFlags kMediaFlagsNoFrameANoStyle = 0x9A40A21;
// Plain-text output; the generators test all its bits.
inline constexpr MediaFlags kMediaFlagsPlainText = 0x1B08221;
// Outputs with single line breaks and no page frame; the generators test all its bits.
inline constexpr MediaFlags kMediaFlagsNoFrameB = 0x2A48EA1;
inline constexpr MediaFlags kMediaFlagsNoFrameBNoStyle = 0xAA40E81;
// The speech page; the generators test the word for equality.
inline constexpr MediaFlags kMediaFlagsSpeechPage = 0x1048000;
inline constexpr MediaFlags kMediaFlagsSpeechFileUrls = 0x1048804;
// Index text: inline, lower-cased URLs, media subfolder.
inline constexpr MediaFlags kMediaFlagsIndexText = 0x1015A018;

// The word an article sets for itself while it exports its text with a span counter (not one
// of the callers' presets below).
inline constexpr MediaFlags kMediaFlagsArticleExport = 0x2108800B;

// Every preset in the order of its declaration (kMediaFlagsNoFrameB is declared twice).
inline constexpr MediaFlags kMediaFlagPresets[] = {
    MediaFlagsDefault,          kMediaFlagsDefaultNoSubArticles,
    kMediaFlagsWhitePageA,      kMediaFlagsWhitePageANoStyle,
    kMediaFlagsWhitePageB,      kMediaFlagsWhitePageBNoStyle,
    kMediaFlagsNoFrameA,        kMediaFlagsNoFrameANoStyle,
    kMediaFlagsPlainText,       kMediaFlagsNoFrameB,
    kMediaFlagsNoFrameBNoStyle, kMediaFlagsNoFrameB,
    kMediaFlagsSpeechPage,      kMediaFlagsSpeechFileUrls,
    kMediaFlagsIndexText,
};

// Whether every bit of the preset is set in the word (how the generators test most presets).
constexpr bool MediaFlagsHasAll(MediaFlags in_Flags, MediaFlags in_Preset) {
    return (in_Flags & in_Preset) == in_Preset;
}
