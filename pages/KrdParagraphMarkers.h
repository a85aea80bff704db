// The paragraphs of an article's page text: finding them, numbering them with "<!p" markers
// (annotations and paragraph media are placed at a paragraph by its number) and putting the
// book's "Before <p>" text before each of them.
//
// A paragraph starts at one of the four exact openings "<P ", "<p ", "<P>" and "<p>". A
// paragraph marker is "<!p", the paragraph's number in decimal without leading zeros, and ">";
// numbers count from 1 and go on as far as the page has paragraphs, so every marker of a page
// is unique. Positions are units of the text; kNoPosition means "none".
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

// The smallest position at or after in_lFrom where a paragraph opening begins.
TextPosition FindNextParagraph(wstring_view in_Text, TextPosition in_lFrom);

// The greatest position at or before in_lPos where a paragraph opening begins.
TextPosition FindLastParagraph(wstring_view in_Text, TextPosition in_lPos);

// The marker of paragraph number in_lNumber ("<!p12>").
wstring MakeParagraphMarker(std::uint32_t in_lNumber);

// Numbers the paragraphs of a page body and appends the end-of-text mark
// ("<EM CLASS = dotxt_e></EM>"). Always true.
//
// Which paragraphs get a marker is kept exactly as pages have always been numbered, because
// stored annotations name their paragraph by its number:
// - with no table, or a table before the first paragraph, every paragraph is numbered, those
//   inside tables included;
// - otherwise the paragraphs are numbered stretch by stretch up to each table start; each
//   stretch goes on from where the previous one stopped (inside the previous table), so only
//   the paragraphs of the last table stay unnumbered, and a table without "</TABLE>" leaves
//   everything from its start unnumbered;
// - the limit of a stretch is the table's position before the stretch's markers were added,
//   so paragraphs that the markers push past it wait for the next stretch.
// Tables are found by "<TABLE" and "</TABLE>", written all lower or all upper case.
bool NumberParagraphs(wstring& io_Text);

// Marks paragraphs from io_lPos on while io_lPos < in_lLimit (kNoPosition: no limit), numbering
// from io_lCounter. The limit is not moved by the insertions. Afterwards io_lPos is the first
// paragraph not marked (kNoPosition: none) and io_lCounter the next number.
void InsertParagraphMarkers(wstring& io_Text, TextPosition& io_lPos, TextPosition in_lLimit,
                            std::uint32_t& io_lCounter);

// Removes every "<!p" with all up to the first ">" after it, as long as both are found.
void RemoveParagraphMarkers(wstring& io_Text);

// Puts in_Before before the tag of every paragraph (nothing when it is empty). A text that
// itself holds paragraph openings is inserted once per paragraph: the search goes on behind the
// tag's ">". Stops at a paragraph tag that no ">" closes.
void InsertBeforeParagraphText(wstring& io_Text, wstring_view in_Before);
