// The text toolkit: free functions over the wide string (foundation/WideString.h).
//
// Conventions every function keeps:
// - A wide string holds one code page 1252 character per unit; widening and narrowing never
//   change a character's number (byte 233 <-> unit 233).
// - Positions are TextPosition; kNoPosition means "none". A position may lie beyond the end
//   of a text; the functions treat it as outside the text.
// - Separators are space, tab, line feed and carriage return. Words end only at a space (and,
//   where a caller asks for it, at a hyphen).
// - Letter and digit classification is fixed (foundation/CodePage1252.h), never the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/WideString.h"

// The toolkit's text constants. They are constant-initialised, so they are usable from the
// constructors of any other global.
inline constexpr wstring_view kSpaceText = u" ";
inline constexpr wstring_view kTwoSpacesText = u"  ";
inline constexpr wstring_view kEmptyText = u"";
inline constexpr wstring_view kHyphenText = u"-";
inline constexpr wstring_view kLineFeedText = u"\n";
inline constexpr wstring_view kCarriageReturnText = u"\r";
inline constexpr wstring_view kTabText = u"\t";

// ---- Conversion between wide and narrow (8-bit code page 1252) text ----

// io_Out becomes exactly in_lCount units, unit i being byte i zero-extended; zero bytes
// inside the count are copied like any other. Always true.
bool WidenText(wstring& io_Out, const char* in_pBytes, std::uint32_t in_lCount);
bool WidenText(wstring& io_Out, std::string_view in_Bytes);
wstring WidenText(std::string_view in_Bytes);
// The same behind io_Out's content (its room used).
void AppendWidenedText(wstring& io_Out, std::string_view in_Bytes);

// The narrow form of a text: one byte per unit (UnitToCodePage1252), so units above 255 take
// their code page 1252 byte or '?'. Units of value zero are kept.
std::string NarrowText(wstring_view in_Text);
// The same into io_Out (its content replaced, its room used), or behind its content.
void NarrowText(std::string& io_Out, wstring_view in_Text);
void AppendNarrowText(std::string& io_Out, wstring_view in_Text);

// Writes the narrow form and a terminating zero byte into io_pDest, which holds
// in_DestSize bytes. Answers length + 1, or 0 with io_pDest untouched when the text and its
// zero do not fit (so a too-small buffer is never overrun).
std::uint32_t NarrowText(char* io_pDest, std::size_t in_DestSize, wstring_view in_Text);

// ---- Numbers ----

// The decimal value at the start of the text: leading white space (space, tab, line feed,
// vertical tab, form feed, carriage return) is skipped, then one optional sign, then digits
// up to the first non-digit. The digits accumulate as an unsigned 32-bit value which "-"
// negates (two's complement); no digit gives 0. A value beyond 4294967295 gives -1
// whatever the sign, as does 4294967295 itself.
std::int32_t TextToLong(wstring_view in_Text);
std::int32_t TextToInt(wstring_view in_Text);

// TextToLong of the text when it is 1 to 10 units, each '0' to '9'; otherwise 0.
std::int32_t ParseDecimal(wstring_view in_Text);

// Each replaces io_Out with the digits and answers true. Formats, printf-style:
bool FormatHex32(wstring& io_Out, std::uint32_t in_lValue);                    // %08lx
bool FormatULong(wstring& io_Out, std::uint32_t in_lValue, bool in_bPad);      // %010lu / %lu
bool FormatUShort4(wstring& io_Out, std::uint16_t in_wValue, bool in_bPad);    // %04hu / %hu
bool FormatUnsigned5(wstring& io_Out, std::uint16_t in_wValue, bool in_bPad);  // %05u / %u
bool FormatHexByte(wstring& io_Out, std::uint8_t in_Value);                    // %02x
bool FormatByte3(wstring& io_Out, std::uint8_t in_Value, bool in_bPad);        // %03u / %u

// ---- Case: A to Z and a to z only; accented letters and every other unit stay ----

wstring ToLowerText(wstring_view in_Text);
wstring ToUpperText(wstring_view in_Text);
// Into the caller's string, whose room is reused.
void ToUpperText(wstring& io_Out, wstring_view in_Text);

// ---- Separators and words ----

// True when the position lies inside the text and holds a separator.
bool IsSeparatorAt(wstring_view in_Text, TextPosition in_lPosition);

// Moves from the position over separators, forward or backward, and answers the position
// reached. A position that holds no separator (also one beyond the end) is answered
// unchanged; moving backward past the start answers kNoPosition.
TextPosition SkipSeparators(wstring_view in_Text, TextPosition in_lPosition, bool in_bForward);

// io_Out = in_Text without leading and trailing separators; false (and io_Out empty) when
// nothing is left. in_Text may view io_Out itself.
bool TrimSeparators(wstring_view in_Text, wstring& io_Out);

// Where the next word begins after the word at (or after the separators at) the position:
// the text behind the next space (or hyphen, when asked) and the separators that follow it.
// kNoPosition when there is no such break or no word follows it. Tabs, line feeds and
// carriage returns do not end a word.
TextPosition FindNextWordStart(wstring_view in_Text, TextPosition in_lPosition,
                               bool in_bAlsoHyphen);

// True when the text holds one word of letters and digits after any leading separators. The
// word's first character is not examined; a trailing space makes it false.
bool IsSingleWord(wstring_view in_Text);

// Upper-cases (a to z only) the first character of every word; words are separated by
// spaces and hyphens: "jean-paul sartre" -> "Jean-Paul Sartre".
void CapitaliseWords(wstring& io_Text);

// The smallest position at or after the given one that holds a separator; kNoPosition when
// none does.
TextPosition FindNextSeparator(wstring_view in_Text, TextPosition in_lPosition);

// The greatest position at or before the given one (a position beyond the end counts as the
// last unit) that holds a separator; kNoPosition when none does.
TextPosition FindPrevSeparator(wstring_view in_Text, TextPosition in_lPosition);

// ---- Search, replace and split ----

// The first position at or after in_lFrom that holds in_wA or in_wB; npos when none does (or
// in_lFrom lies beyond the text). Reads several units at a time: the page passes search long
// texts for a few units each.
std::size_t FindEitherUnit(wstring_view in_Text, std::size_t in_lFrom, char16_t in_wA,
                           char16_t in_wB);

// in_Text.find(in_Find, in_lFrom), by way of FindEitherUnit.
std::size_t FindText(wstring_view in_Text, wstring_view in_Find, std::size_t in_lFrom = 0);

// Replaces every occurrence of in_Find, left to right, never searching an inserted
// replacement again. With in_bIgnoreCase, A to Z match a to z. Answers the number of
// replacements (held at 65535 should there be more). An empty in_Find matches nothing:
// the answer is 0 and the text is unchanged.
std::uint16_t ReplaceAll(wstring& io_Text, wstring_view in_Find, wstring_view in_Replacement,
                         bool in_bIgnoreCase);

// Replaces the first occurrence (case counts); false and no change when there is none. An
// empty in_Find is found at position 0 (the replacement is inserted at the front).
bool ReplaceFirst(wstring& io_Text, wstring_view in_Find, wstring_view in_Replacement);

// Inserts in_Insertion before (in_bBefore) or just behind the first occurrence of in_Marker
// (case counts). False and no change when the marker does not occur.
bool InsertAtMarker(wstring& io_Text, wstring_view in_Marker, wstring_view in_Insertion,
                    bool in_bBefore);

// io_Out = the part of in_Text from the first occurrence of in_Start (found without regard
// to case) up to the first occurrence of in_End behind it, in_End excluded; up to the end of
// the text when in_End does not follow. in_End is matched against the lower-cased text as
// given, so an end marker with capitals never matches. Empty when in_Start does not occur.
// Answers io_Out.
wstring& ExtractBetween(wstring& io_Out, wstring_view in_Text, wstring_view in_Start,
                        wstring_view in_End);

// Splits the text at its first unit of in_Delimiter. The delimiter is appended to io_Text
// (the caller's text keeps it); io_Parts becomes the pieces between delimiters, in order.
// Empty pieces (two delimiters in a row, a delimiter at the start) are kept, so an empty text
// gives one empty piece. An empty in_Delimiter gives the whole text as one piece and leaves
// io_Text unchanged.
void SplitText(wstring& io_Text, std::vector<wstring>& io_Parts, wstring_view in_Delimiter);

// Appends one line feed.
void AppendNewline(wstring& io_Text);

// io_Out = in_Text with every carriage return + line feed pair removed.
void RemoveLineBreakPairs(wstring& io_Out, wstring_view in_Text);

// True when a unit of the text is '0' to '9'.
bool ContainsDigit(wstring_view in_Text);

// io_Out = the units of in_Text that are A to Z, a to z or 0 to 9, in their order.
void KeepAlphanumerics(wstring& io_Out, wstring_view in_Text);
