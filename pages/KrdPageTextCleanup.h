// Passes that take the page's own markup out of an article's page text again: the "<!"
// constructs that page generation leaves behind, and the reader's user-highlight spans, which
// go back into the stored highlight form.
#pragma once

#include "foundation/WideString.h"

// Removes every construct that begins with "<!": a marker ("<!**" name "**>", "<!p1>", ...)
// or declaration up to the first ">" after its "<!", an HTML comment ("<!--") up to its "-->"
// (a ">" inside the comment does not end it). A server-side directive ("<!--#") stays. Stops
// at the first construct that has no end; the rest of the text is kept as it is. Answers
// false, which callers take as "the text was not replaced by another".
bool StripBangTags(wstring& io_Text);

// Turns each user-highlight span of the reader's page,
//   "<SPAN CLASS=\"XXXQlUserXXX\" STYLE=\"background-color:" colour "\"><HIGH>" text
//   "</HIGH></SPAN>",
// back into its stored form "**START HIGH COLOR=" colour "**" text "**END HIGH**". The three
// pieces are replaced one after the other wherever they occur, also outside a span. Always
// true.
bool ConvertHighlightSpansToMarkup(wstring& io_Text);
