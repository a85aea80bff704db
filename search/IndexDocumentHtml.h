// The index document of a media item: the HTML text that the full-text kit indexes as the item's
// TEXT field (see platform/fulltext/IndexDocument.h for how the kit reads it):
//
//   "<HTML><HEAD>" marker zones, head fields "</HEAD><BODY>" name " " text "</BODY></HTML>"
//
// Marker zones come out of the item's text: a marker comment "<!" name "=" values ">" becomes
// the zone "<" name ">" with its values, each between two field token markers ("XXX"), so that
// each value is one word of its own; a marker "<!" base " (date)=" start "|" end ">" becomes the
// date zones base "Start" and base "End", each holding one date word. The head fields are the
// media type, the ALLMEDIA mark of article items and the item's name (zone ST), accents kept as
// in the body text, so that every criterion finds a word by one rule.
//
// Values written into zones are normalised with KrdQryControlVerity::NormaliseZoneValue, the
// normaliser the query side uses for the values it looks for, so that an accented or
// entity-coded value matches its query.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/WideString.h"

class KrdMediaDO;
class KruDate;

// Kinds of date words.
inline constexpr int kDateWordFull = 1;      // year number, month and day
inline constexpr int kDateWordMonthDay = 2;  // month and day only

// Makes the item's text (as the media object reads it for indexing) its index document, in
// place: marker zones taken out of the text, the head fields, the item's name
// (KrdDO::GetText with flags 0) in front of the body text.
wstring& ComposeIndexHtml(const KrdMediaDO& in_Item, wstring& io_Text);

// Appends the head fields of the item: "<MEDIA>XXX" n "XXX</MEDIA>" (n: the media type's low
// byte in decimal), "<ALLMEDIA>XXXtrueXXX</ALLMEDIA>" for an article type, "<ST>" the item's
// display name (markup gone, accents kept, as the full text holds it) "</ST>".
void WriteIndexHeadFields(const KrdMediaDO& in_Item, wstring& io_Head);

// Moves the marker comments at the start of the text into zones appended to io_Head, from the
// start on, each removed from the text. Markers are read one after another; the first thing
// that is not a marker ends the extraction and is left in the text with everything after it:
//   - a "<!" without "=" after it, or a value without a closing ">";
//   - the marker "embedded" (the item's own embedded objects follow);
//   - a name (lower-cased) that is not a zone name (ASCII letters, digits, "_", see
//     plat::fulltext::IsValidZoneName) and not a date name "base (date)" whose base is one.
// (An ordinary comment "<!-- ... -->" thus ends the extraction too.) A name that could not be a
// zone would otherwise be written into the head as markup, or run over the text up to the next
// "=".
void ExtractMarkerFields(wstring& io_Text, wstring& io_Head);

// The value split at in_Separator, each piece normalised (NormaliseZoneValue) and written
// between two field token markers, the pieces joined with in_Separator:
// "a;b" -> "XXX" a "XXX;XXX" b "XXX". A ";" that ends a character reference ("&eacute;",
// "&#233;") is part of its value, not a separator.
wstring FormatFieldValues(wstring_view in_Value, char16_t in_Separator);

// The date zones of a date marker "base (date)" = "start|end": "<" base "Start>" word "</" base
// "Start><" base "End>" word "</" base "End>", words of kind kDateWordFull. A value without
// "|" gives no zone; a date that cannot be read gives no zone of its own (a cleared date would
// otherwise be indexed as month 0 of the year 0).
wstring ConvertDateField(wstring_view in_Name, wstring_view in_Value);

// Reads a date written as "month/day/year", trimmed; a leading "-" marks a year before the
// common era. A missing month or day is completed by in_lFillMode (KruDateFill). True when
// the date is valid.
bool ParseDateText(wstring_view in_Text, KruDate& io_Date, std::int32_t in_lFillMode);

// The date word of a date: kind kDateWordMonthDay "M%02dD%02d"; any other kind
// "%010luM%02uD%02u", the year number first: the year + 2147483647 in the common era,
// 2147483647 - the year before it. As text the words sort by date: every date of the common
// era after every date before it, earlier dates first within an era.
std::string FormatDateWord(const KruDate& in_Date, int in_lKind);
