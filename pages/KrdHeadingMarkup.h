// The markup around an article's headings and the anchors of objects in a page: heading tags
// with the book's heading attributes, the book's texts before, after and at the end of a
// heading, and the named anchor of an object.
//
// The book's texts are read through its cached attribute getters; without a book every text is
// empty. Heading levels 1 to 6 have texts of their own; any other level has none.
#pragma once

#include <cstdint>

#include "foundation/WideString.h"
#include "pages/KrdMediaFlags.h"

class KrdBook;

// The book's "<Hn> attributes" of the level (stored with their leading blank); empty outside 1
// to 6.
wstring& GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level, KrdBook* in_pBook);

// "</H" level ">" when closing; else "<H" level, the level's attributes and ">", the
// attributes left out under media flag 0x20000000. The level is printed as it is ("<H7>").
wstring& MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level, bool in_bClosing, KrdBook* in_pBook,
                        MediaFlags in_lFlags);

// The book's text before a heading: "Before <H1>" for level 1; "Before <H2>" to "Before <H6>"
// for levels 2 to 6 (the book falls back to "Before <H2-6>"); empty for other levels. For the
// page's top heading (in_bTopHeading) a text that is empty or only the "Before <H2-6>" value
// gives way to "Before <H1>", so the top heading looks like a level-1 heading unless its level
// has a text of its own.
wstring& GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading,
                          KrdBook* in_pBook);
// The same with the "After" texts and with the "End" texts.
wstring& GetAfterHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading,
                         KrdBook* in_pBook);
wstring& GetEndHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading,
                       KrdBook* in_pBook);

// "<A NAME= \"", "ql" under media flag 0x8000000, the id text, "\"></A>".
wstring& MakeAnchor(wstring& io_Out, wstring_view in_IdText, MediaFlags in_lFlags);
