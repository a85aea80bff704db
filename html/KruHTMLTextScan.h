// The HTML text scanner: reads the visible text of HTML held in a wide string, character by
// character, without building a document. It skips tags and comments, decodes character
// entities, classifies characters (space, hyphen, punctuation, digit, word) and walks from
// word to word. The full-text search marks hits with it; the HTML cleaner takes its plain
// text through DecodeCharAt and SkipTagAt.
//
// All operations are free functions over a text and a position; none keeps state. Positions
// index 16-bit units. An operation at a position reports how many units the character it
// looked at occupies ("consumed"): 1 for a plain character, the whole entity ("&", the name or
// "#" and digits, and an optional ";") for an entity.
//
// Characters are code page 1252 numbers (0 to 255); a numeric entity may decode to a unit above
// 255, which is a Unicode character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/WideString.h"
#include "html/KruTagParse.h"

// ---- Character classes of a decoded character (0 is in no class) ----

// 160 (no-break space) or white space (tab to carriage return, space, and the Unicode spaces
// above 255).
bool IsSpaceChar(char16_t in_wChar);
// Punctuation: ASCII punctuation, the Latin-1 punctuation and symbol signs, the code page 1252
// punctuation symbols (130-140, 147, 148, 154-156, 159, ...), and the punctuation and symbol
// blocks above 255.
bool IsPunctChar(char16_t in_wChar);
// '0' to '9', and the decimal digits of other scripts above 255.
bool IsDigitChar(char16_t in_wChar);

// ---- The character at a position ----

// The character at in_lIndex, with character entities decoded:
// - at or past the end: 0, consumed 0;
// - any character but "&": itself, consumed 1; a "&" that ends the text: "&", consumed 1;
// - "&#" and decimal digits, with an optional ";": the number as a unit (no code page
//   conversion: "&#8212;" gives 8212); a number of zero, above 65535 or of more than ten
//   digits gives U+FFFD, the replacement character; "&#" without digits is no entity;
// - "&" and a name of the entity table (matched case-sensitively as a prefix, in table order,
//   so "&ampx" gives "&" with consumed 4), with an optional ";": its code page 1252 code;
// - anything else: "&", consumed 1.
char16_t DecodeCharAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed);

// Each of these reports consumed 0 and false at or past the end; otherwise consumed starts at
// 1, a raw "<" or ">" answers false, and the character is decoded (consumed then covers it).
bool IsHyphenAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed);
bool IsSpaceAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed);
bool IsDigitAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed);
// Hyphens (45, 173) are punctuation here; word symbols are not.
bool IsPunctuationAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed);
// Word characters: word symbols (curly single quotes, bullet, dashes, small tilde, trade mark,
// inverted exclamation mark, pound, yen, copyright, registered), digits (io_bIsDigit set) and
// everything that is neither space nor punctuation.
bool IsWordCharAt(wstring_view in_Text, TextPosition in_lIndex, TextPosition& io_lConsumed,
                  bool& io_bIsDigit);

// ---- Tags and walking ----

// At a "<": skips a comment ("<!--" to the next "-->") or one tag as the tag scanner finds it
// (quotes and "<% %>" blocks respected; a cut-short tag is skipped up to where it breaks off)
// and answers true. An unclosed comment moves the position to kNoPosition (past any end, which
// ends every walk) and answers false. Anything else, including a "<" that opens no tag,
// answers false with the position unchanged.
bool SkipTagAt(wstring_view in_Text, TextPosition& io_lPosition);
// The same for a walk that skips many tags of one text from left to right: the memo (one per
// text, see KruTagScanMemo) keeps the walk linear in the length of the text.
bool SkipTagAt(wstring_view in_Text, TextPosition& io_lPosition, KruTagScanMemo& io_Memo);

// Appends the visible text of the HTML to io_Out: tags and comments are skipped; a "<" that
// opens no tag, and any "<" not followed by a letter, "/", "!" or "?", is a character and is
// kept. References are decoded as a browser decodes them: every HTML reference name, decimal
// and hexadecimal numbers, one result for every form of a character ("&mdash;", "&#151;" and
// "&#x2014;" give U+2014); a character beyond one unit, or the number 0, gives U+FFFD. Stops at
// the end of the text or at an unclosed comment.
void AppendVisibleText(wstring_view in_Html, wstring& io_Out);
// The same in place: the HTML is replaced by its visible text without a second buffer.
void KeepVisibleText(wstring& io_Html);

// Moves to the next word and answers its length in characters (0 when no word is left).
// With io_pEnd, the walk starts at *io_pEnd (the end of the previous word) and *io_pEnd
// receives the position after the word found; without it, the walk first skips the rest of
// the word at io_lPosition. io_lPosition receives the start of the word. Tags are skipped; a
// "<" that opens no tag is passed over like punctuation; an unclosed comment ends the walk.
TextPosition NextWord(wstring_view in_Text, TextPosition& io_lPosition, TextPosition* io_pEnd);

// From in_lPosition, takes in_lCount steps while inside the text, each step skipping one tag
// or one visible character (a "<" that opens no tag is one character); answers the position
// reached.
TextPosition SkipVisibleChars(wstring_view in_Text, TextPosition in_lCount,
                              TextPosition in_lPosition);

// The value of a hexadecimal digit ('0' to '9', 'a' to 'f', 'A' to 'F'); -1 for any other.
int HexDigitValue(char16_t in_wChar);

// ---- Whole texts ----

// The escape entity of '"', '&', '<' or '>' ("&quot;", "&amp;", "&lt;", "&gt;"); empty for any
// other character.
wstring_view GetCharEntity(char16_t in_wChar);

// A copy of the text with each of the four escaped characters replaced by its entity. The
// result is safe as element content and as a double-quoted attribute value.
wstring EscapeHTMLText(wstring_view in_Text);
// The same for a text of a book, which keeps a character that code page 1252 lacks as a
// numeric character reference ("&#12371;", "&#x3053;"): such a reference stands for its
// character and stays as it is, so that the page shows the character; every other '&' is
// escaped.
wstring EscapeBookText(wstring_view in_Text);

// Compares the visible text of the HTML (AppendVisibleText, normalised with options 0x48:
// lower case, folded to ASCII) with a plain 8-bit text (normalised with 0x40: lower case).
// Negative when the visible text sorts first, 0 when equal, positive otherwise: the first
// differing unit decides (-1 or 1), else the shorter text is first.
int CompareHTMLText(wstring_view in_Html, std::string_view in_Text8);

// A copy of the HTML with in_Prefix before and in_Suffix after every run of text outside
// tags, so that a highlight can be applied to visible text without breaking tags. A run
// starts at every character outside a tag and right after every tag (also an empty run before
// the next "<"): "<p><i>x</i></p>" with "[" and "]" gives "<p>[]<i>[x]</i>[]</p>[]". Inside a
// tag, only ">" matters. When io_pCounter is given, the length of every inserted prefix and
// suffix is added to it.
wstring WrapTextRuns(wstring_view in_Html, wstring_view in_Prefix, wstring_view in_Suffix,
                     std::uint32_t* io_pCounter);

// The number in the system's Roman form with the letters M, C, L, X, V and I (no D: 400 is
// "CCCC", 900 nine "C"): 1999 gives "MCCCCCCCCCXCIX", 0 the empty text. Lower case letters
// unless in_bUpperCase. The text grows with the number (one "M" per thousand).
std::string MakeRomanNumeral(std::uint32_t in_lValue, bool in_bUpperCase);
