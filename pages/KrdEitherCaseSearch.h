// Searches for a token written all in lower case or all in upper case, the two forms that the
// page code accepts for the tags and attributes it looks for in an article ("<table" and
// "<TABLE", but not "<Table").
//
// Positions are units of the text; kNoPosition means "none" and a start position beyond the
// end of the text finds nothing. Only A to Z and a to z change case (ToLowerText,
// ToUpperText), so a token without letters is found as it is.
#pragma once

#include "foundation/WideString.h"

// The first position at or after in_lFrom where the text holds the all-lower-case or the
// all-upper-case form of the token (the smaller of the two first matches). An empty token is
// found at in_lFrom when that lies within the text or at its end.
TextPosition FindEitherCase(wstring_view in_Text, wstring_view in_Token, TextPosition in_lFrom);

// The last position at or before in_lBefore (a position beyond the end counts as the end)
// where either form begins: the larger of the two last matches.
TextPosition FindLastEitherCase(wstring_view in_Text, wstring_view in_Token,
                                TextPosition in_lBefore);

// FindEitherCase with "<TABLE" and with "</TABLE>".
TextPosition FindTableStart(wstring_view in_Text, TextPosition in_lFrom);
TextPosition FindTableEnd(wstring_view in_Text, TextPosition in_lFrom);
