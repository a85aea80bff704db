// The common look that a book gives the tables of its articles: a text before every table
// ("Before <table>"), attributes added to every table tag ("Table attributes"), attributes
// chosen by the table type that a tag names ("Table Attribute Type", "TYPE=name") and a text
// after every table ("After </table>"). Page assembly applies them to an article's text.
//
// Only table tags written "<TABLE" (upper case) are treated, and only "</TABLE>" gets the text
// after it; the type attribute may be written "TYPE=" or "type=" and is looked for inside the
// table's own tag only.
#pragma once

#include <functional>

#include "foundation/WideString.h"
#include "pages/KrdMediaFlags.h"

class KrdBook;

// What a book gives its tables. Empty texts add nothing; a type that the book does not list
// has empty attributes.
struct KrdTableTexts {
    wstring m_BeforeTable;      // "Before <table>"
    wstring m_AfterTable;       // "After </table>"
    wstring m_TableAttributes;  // "Table attributes"
    // "Table Attribute Type": the attributes of a named table type (exact name).
    std::function<wstring(const wstring& in_sType)> m_TypeAttributes;
};

// The table texts of a book, the type attributes read through the book as they are asked
// for, each type once for the answer; all empty without a book. The book must outlive the
// answer.
KrdTableTexts GetTableTexts(KrdBook* in_pBook);

// The text that goes before an embedded object (or a table) at a position of a page text.
using BeforeEmbeddedTextFn = std::function<wstring(const wstring& in_Text, TextPosition in_lPos)>;

// The first type attribute ("TYPE=" or "TYPE = ", each all lower or all upper case) at or after
// in_lFrom and before in_lTagEnd; kNoPosition when the range holds none.
TextPosition FindTypeAttribute(wstring_view in_Text, TextPosition in_lFrom,
                               TextPosition in_lTagEnd);

// The attributes of the table type named by the attribute at in_lTypePos, inside a tag whose
// ">" is at in_lTagEnd. The name follows the "=" (blanks around the "=" are passed over) and
// ends at the next blank or at the tag's end; io_lValueEnd receives where it ends, never
// before the name's start and never after in_lTagEnd.
wstring GetTypeTableAttributes(const KrdTableTexts& in_Texts, wstring_view in_Text,
                               TextPosition in_lTypePos, TextPosition in_lTagEnd,
                               TextPosition& io_lValueEnd);

// Adds the table texts to every table of the text:
// - before each "<TABLE": the book's text before tables, then the before-embedded text for
//   that position (when in_BeforeEmbedded is given), the latter between "<!**HOSAFA**>" and
//   "<!**SOF_HOSAFA**>" under media flag 0x40;
// - inside the table tag, just before its ">": a blank and the common table attributes (when
//   there are any);
// - right after the type name of the tag's type attribute: a blank and the type's attributes;
// - right after each "</TABLE>": a blank and the book's text after tables (when there is one).
// The before-embedded text is asked with the text as changed up to the table, the table's
// "<TABLE" at the position (the rest of the text is not given). One forward copy of the text:
// a page of many tables costs time in proportion to its length.
// The tag's ">" is the one the HTML tag scanner finds (a ">" inside a quoted value does not end
// the tag); a table tag that no ">" closes gets the text before it and no attributes.
void ApplyTableAttributes(wstring& io_Text, const KrdTableTexts& in_Texts, MediaFlags in_lFlags,
                          const BeforeEmbeddedTextFn& in_BeforeEmbedded);
