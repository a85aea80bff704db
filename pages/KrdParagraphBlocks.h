// An embedded object placed inside a paragraph of the article text: its markup holds block
// elements (the template's rules, its tables), which HTML does not let a paragraph hold. A
// browser closes the paragraph at the first of them, and the paragraph's own end tag after the
// object then closes nothing and makes an empty paragraph of its own. The object is set between
// the paragraph's parts instead: the paragraph is closed before it, and after it the paragraph's
// end tag goes (when only markers or blanks stand between) or a new paragraph takes the text
// that follows.
#pragma once

#include <cstddef>

#include "foundation/WideString.h"

// io_Text holds a placed object at [in_lStart, in_lEnd). Nothing changes when the object holds
// no block element or no paragraph is open at in_lStart (a "<P" start tag before it, in either
// letter case, with no "</P" after that). The text after the object is not otherwise looked at:
// the caller places objects from the last to the first when there are several.
void KeepBlocksOutOfParagraph(wstring& io_Text, std::size_t in_lStart, std::size_t in_lEnd);
