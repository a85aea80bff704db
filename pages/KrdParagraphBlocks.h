// An embedded object placed inside a paragraph of the article text: its markup holds block
// elements (the template's rules, its tables), which HTML does not let a paragraph hold. A
// browser closes the paragraph at the first of them, and the paragraph's own end tag after the
// object then closes nothing and makes an empty paragraph of its own. The object is set between
// the paragraph's parts instead: the paragraph is closed before it, and after it the paragraph's
// end tag goes (when only markers or blanks stand between) or a new paragraph takes the text
// that follows.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "foundation/WideString.h"

// Where a placed object stands in the text: [first, second).
using PlacedObject = std::pair<std::size_t, std::size_t>;

// io_Text holds a placed object at [in_lStart, in_lEnd). Nothing changes when the object holds
// no block element or no paragraph is open at in_lStart (a "<P" start tag before it, in either
// letter case, with no "</P" after that). The text after the object is not otherwise looked at.
void KeepBlocksOutOfParagraph(wstring& io_Text, std::size_t in_lStart, std::size_t in_lEnd);

// The same for every object of in_Objects (in the order of the text, none overlapping the
// next), in one pass over the text. The result is that of KeepBlocksOutOfParagraph called for
// each, from the last object to the first, so that each change leaves the places before it:
// whether a paragraph is open at an object is read from the text as it was, and the text behind
// an object is read as the objects after it left it. An object that does not fit the text or
// overlaps the one before it is left as it is.
void KeepBlocksOutOfParagraphs(wstring& io_Text, std::span<const PlacedObject> in_Objects);
