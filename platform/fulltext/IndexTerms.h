// The terms of a full-text collection, made the same way where documents are indexed and
// where queries look for them. Texts come in as code page 1252 and are lower-cased (code page
// 1252 letter case) before they become UTF-8 terms: the index keeps one letter case.
//
// Terms (every term at most kMaxTermBytes bytes, the engine's limit):
//   "Q" + key                       the document's unique term (keys are short ASCII texts)
//   word                            a word of the body text, lower case, with positions
//   "Z" + stem                      its stem in the collection's language, without positions
//   "X" + ZONE + ":" + word         a word of the zone's text, with positions in the zone
//   "ZX" + ZONE + ":" + stem        its stem
//   "X" + ZONE + ":" + value        a value of the zone written between two "XXX" markers, whole,
//                                   as a boolean term; a date word of a date zone likewise, and
//   "X" + ZONE + ":" + "M..D.."     the month-day part of that date word
// ZONE is the zone's name upper-cased: "X" + upper case can begin no word term (words are lower
// case), and the ":" ends the name, so no prefix is the start of another.
//
// Zone names are 1 to kMaxZoneName ASCII letters, digits and "_"; a zone of another name is
// not indexed (its name comes from book data and would otherwise shape the terms).
// A word whose term would be longer than the limit is skipped (it keeps its position). A value
// whose term would be longer is cut at a character boundary and ends with "#" and 16 hex
// digits of a 64-bit FNV-1a hash of the whole value: distinct long values keep distinct terms,
// and a query for the same value makes the same term.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::fulltext {

inline constexpr std::size_t kMaxTermBytes = 245;
inline constexpr std::size_t kMaxZoneName = 64;

// The field token marker that surrounds a value written into a zone.
inline constexpr std::string_view kFieldTokenMarker = "XXX";

std::string KeyTerm(std::string_view in_Key);

bool IsValidZoneName(std::string_view in_Zone);

// "X" + upper-cased zone + ":"; empty for a name that IsValidZoneName refuses.
std::string ZonePrefix(std::string_view in_Zone);

// in_Prefix + the lower-cased UTF-8 form of the code page 1252 word (a character the code page
// lacks written in it as the tokenizer writes it, "&#N;"); empty when the term would be longer
// than kMaxTermBytes.
std::string WordTerm(std::string_view in_Prefix, std::string_view in_Word);

// The boolean term of a zone value (code page 1252); long values hashed as above; empty for a
// zone name that IsValidZoneName refuses or an empty value.
std::string ValueTerm(std::string_view in_Zone, std::string_view in_Value);

// Whether the text is a date word: ten digits, "M", two digits, "D", two digits.
bool IsDateWord(std::string_view in_Text);

}  // namespace plat::fulltext
