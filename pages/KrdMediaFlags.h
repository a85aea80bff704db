// The media flags: the 32-bit option word that every media object carries into page
// generation. It says what a generated page holds and for which output it is meant (reader
// page, file export, printing, plain text, speech, index text).
//
// Every bit, mask and preset of the word is named here and only here. The single bits are
// named by what they do where the media object reads them; the bits that no generator reads
// alone keep their number (kMediaFlagBit...). The presets are the whole words that callers choose
// for a kind of page; the page generators test some of them: all bits present (MediaFlagsHasAll),
// or, for the speech page, the word being exactly the preset.
#pragma once

#include <cstdint>

using MediaFlags = std::uint32_t;

// No flag set: the page as the media object generates it by default.
inline constexpr MediaFlags kMediaFlagsNone = 0;

// ---- single bits
// Each bit has one name here, taken from what it does where the media object reads it; a bit
// that several page generators read says all its effects.
// Hyperlink rewriting drops "ql:" links (keeps their text).
inline constexpr MediaFlags kMediaFlagDropQlLinks = 0x1;
// Hyperlink rewriting drops links to outside the book (keeps their text).
inline constexpr MediaFlags kMediaFlagDropExternalLinks = 0x2;
// The reader's own page: file references in generated pages are written as "file:///" URLs;
// links get the object's anchor; existing page files are reused and new ones get counter
// names; embedded objects and child lists get their placement markers; annotations get their
// edit and delete buttons.
inline constexpr MediaFlags kMediaFlagFileUrls = 0x4;
inline constexpr MediaFlags kMediaFlagBit3 = 0x8;
inline constexpr MediaFlags kMediaFlagBit4 = 0x10;
// The page gets its copyright footer; an object whose show-copyright flag is off loses it.
inline constexpr MediaFlags kMediaFlagCopyrightFooter = 0x20;
// Text the generator adds to the article (headings, footers, table texts, annotations,
// embedded objects) is bracketed by the added-text markers so that it can be removed again.
inline constexpr MediaFlags kMediaFlagMarkAddedText = 0x40;
// The article is never shown inside an ancestor's page.
inline constexpr MediaFlags kMediaFlagNoAncestorPage = 0x80;
// The page filter runs over the page text.
inline constexpr MediaFlags kMediaFlagPageFilter = 0x100;
// The user's notes are placed into the page text.
inline constexpr MediaFlags kMediaFlagAnnotations = 0x200;
// The title is written only where the heading is built by the page text itself.
inline constexpr MediaFlags kMediaFlagTitleWithHeadingOnly = 0x400;
// Sub-articles are taken into the page as the user preferences for sub-articles say (this bit
// or kMediaFlagMediaChildren, kMediaFlagsSubArticles).
inline constexpr MediaFlags kMediaFlagSubArticlesLow = 0x800;
// The child list shows media children; also lets sub-articles into the page as
// kMediaFlagSubArticlesLow does.
inline constexpr MediaFlags kMediaFlagMediaChildren = 0x1000;
// Media files of a page go into a "media\" subfolder of the page folder.
inline constexpr MediaFlags kMediaFlagMediaSubfolder = 0x2000;
// Copies of media files already in the page folder are written again.
inline constexpr MediaFlags kMediaFlagRefreshCopies = 0x4000;
// Constructs that start with "<!" are stripped from the page text at the end.
inline constexpr MediaFlags kMediaFlagStripBangTags = 0x8000;
inline constexpr MediaFlags kMediaFlagBit16 = 0x10000;
// Relative links climb two folders ("..\..\") instead of one; hyperlink rewriting takes
// links relative to the page folder.
inline constexpr MediaFlags kMediaFlagDeepRelativeLinks = 0x20000;
// An anchor precedes each heading.
inline constexpr MediaFlags kMediaFlagAnchorBeforeHeading = 0x40000;
// Children are not merged into the page and the ancestor page is not asked; child-list
// targets are file names.
inline constexpr MediaFlags kMediaFlagNoMerging = 0x80000;
// The page is built as text and returned inline instead of written to its page file (an
// annotation asks its article for the text).
inline constexpr MediaFlags kMediaFlagInlinePage = 0x100000;
// Images are removed: the body tag gets no background image and img elements are dropped.
inline constexpr MediaFlags kMediaFlagNoImages = 0x200000;
// Printing: the body tag gets a white background, embedded objects follow the user's
// print-media preference, printability is checked, media come from the media disk.
inline constexpr MediaFlags kMediaFlagPrinting = 0x400000;
// An annotation shows neither its compact form nor a link to its article; media come from the
// media disk.
inline constexpr MediaFlags kMediaFlagBit23 = 0x800000;
inline constexpr MediaFlags kMediaFlagBit24 = 0x1000000;
// An annotation returns its page as HTML text; the article's first image after its heading is
// removed; media come from the media disk.
inline constexpr MediaFlags kMediaFlagBit25 = 0x2000000;
// A new page file every time: an existing page is not reused and the counter text comes from
// the object's text member.
inline constexpr MediaFlags kMediaFlagNewPage = 0x4000000;
// A printed page: the after-body text passes the printing step, a style block is removed from
// the book's body attributes, user highlights become markup, anchors are "ql"-prefixed, no
// script block.
inline constexpr MediaFlags kMediaFlagPrintedPage = 0x8000000;
// File export: file references are written as URLs and lower-cased, link paths are taken as
// they are, media are exported into the page folder and named by their format and category
// names, only the library's media are looked up, "ql:" links are resolved.
inline constexpr MediaFlags kMediaFlagExport = 0x10000000;
// A bare page: no disk prompts (a medium not at hand fails), no heading texts, no template,
// bare heading tags, printability from the fixed list of printable formats.
inline constexpr MediaFlags kMediaFlagBarePage = 0x20000000;
// A page fragment: the page gets the fragment markers at its start and is not closed.
inline constexpr MediaFlags kMediaFlagFragment = 0x40000000;
// Picture and page links are relative to the page folder (and written as server paths under
// kMediaFlagExport).
inline constexpr MediaFlags kMediaFlagRelativeLinks = 0x80000000;

// ---- masks
inline constexpr MediaFlags kMediaFlagsBits3And4 = 0x18;
inline constexpr MediaFlags kMediaFlagsSubArticles =
    kMediaFlagSubArticlesLow | kMediaFlagMediaChildren;
// The outputs whose media come from the media disk (disk request kind 2).
inline constexpr MediaFlags kMediaFlagsMediaDisk =
    kMediaFlagPrinting | kMediaFlagBit23 | kMediaFlagBit25;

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

// Whether any bit of in_lFlag is set in the word.
constexpr bool HasFlag(MediaFlags in_lFlags, MediaFlags in_lFlag) {
    return (in_lFlags & in_lFlag) != 0;
}
