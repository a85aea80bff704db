// KrdSourceText: the text of a book source's document, decoded from its bytes into the book's
// code page.
//
// A book keeps its text in code page 1252 (one wide-string unit per byte, as every text of the
// data layer). A document of a source may be written in any character set, so its bytes are
// decoded first, by the first of these that names one:
//   1. a byte-order mark (UTF-8, UTF-16 little- or big-endian);
//   2. the document's XML declaration (<?xml ... encoding="...">);
//   3. its first <meta> charset declaration (outside comments and scripts);
//   4. the character set the package declares for itself (its own XML declaration);
//   5. none: UTF-8 when the bytes are UTF-8, else Windows-1252 (which Latin-1 text reads as).
// Labels are taken as a browser takes them ("iso-8859-1" and "us-ascii" read as Windows-1252,
// "shift_jis" as Microsoft's code page 932, ...).
//
// A document declared UTF-8 whose bytes are not UTF-8 is read as Windows-1252, as a Latin-1
// file saved under a wrong label reads, and the answer says so. A character that code page 1252
// lacks stays visible: it becomes an HTML character reference ("&#1103;"), which the page shows
// as the character. A document whose character set is unknown is not decoded.
#pragma once

#include <string>
#include <string_view>

#include "foundation/WideString.h"

enum class KrdSourceDecoding {
    kDecoded,            // by its declared or detected character set
    kReadAsWindows1252,  // declared UTF-8, but its bytes are not: read as Windows-1252
    kUndecodable,        // its character set is not known: nothing decoded
};

// The label of the XML declaration's encoding at the start of the bytes; empty when none.
std::string XmlDeclaredCharset(std::string_view in_Bytes);

// Decodes the bytes into io_Text (code page 1252 units). in_PackageCharset: the label the
// package declares (step 4 above), empty for none. For kReadAsWindows1252 and kUndecodable,
// io_Problem says why (the label at fault); io_Text is empty for kUndecodable.
KrdSourceDecoding DecodeSourceText(std::string_view in_Bytes, std::string_view in_PackageCharset,
                                   wstring& io_Text, std::string& io_Problem);

// A text whose units above 255 are characters (as decoded references give them) in the book's
// code page: each such character as its code page 1252 unit when the code page has it ("&#8212;"
// as 151), else as a character reference again, so that it stays visible instead of becoming
// '?' when the text is written narrow.
wstring UnitsToBookText(wstring_view in_Text);

// Book text as Unicode text (UTF-8), the inverse of the above: each decimal character reference
// ("&#1075;") is its character, each other unit its code page 1252 character. A name of the
// book's text names its file so on the host.
std::string BookTextToUtf8(wstring_view in_Text);

// Bytes of an unknown character set in the book's code page: UTF-8 when they are UTF-8, else
// Windows-1252.
wstring BytesToBookText(std::string_view in_Bytes);
