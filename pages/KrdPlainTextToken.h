// Puts a plain text (a title or name read from a book) into an HTML template in place of a
// placeholder, so that it reaches the reader as text: the four characters that HTML gives a
// meaning ('"', '&', '<', '>') become their entities, and a placeholder that stands as an
// unquoted attribute value (right behind "=" inside a tag) gets double quotes around the text,
// so that a blank in the text cannot start another attribute.
#pragma once

#include "foundation/WideString.h"

// Replaces the first occurrence of in_Token (every one with in_bEvery) by the escaped text.
// Answers the number of replacements.
std::size_t ReplacePlainTextToken(wstring& io_Html, wstring_view in_Token, wstring_view in_Text,
                                  bool in_bEvery);
