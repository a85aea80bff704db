// KrdOebDocument: an Open eBook document read as a browser reads it, and written again as the
// HTML of its body that the article walk cuts (KrdOEBParser).
//
// The document's text (the book's code page, characters it lacks as references) goes through
// the HTML standard's tokenizer and tree construction (plat::html::Parse), so that comments
// ("<!--" to "-->", "--!>", "<!-->"), tag names in any case, attribute values and the text of
// scripts and styles end where a browser ends them, and text that stands before "<body>" or
// after "</html>" belongs to the body as a browser shows it. Comments are left out.
//
// The body's content is then written out: tags in lower case, attribute values in double quotes
// with '&', '"', '<' and '>' escaped, so that no "<" of the text is read as a tag and no ">" of
// a value ends a tag; a text as it was written in the document when that reads as the same
// characters (its references kept as written), else escaped; the text of a script or style as
// it is. Images (their "src") and embedded objects (their "data") are handed to the caller,
// which writes each one's marker (or the text that takes its place) instead of its start tag.
//
// The headings (h1 to h6) of the body are listed with where each stands in the text written,
// so that the article walk cuts at the headings a browser sees, never at a heading tag's text
// inside a script, a comment or an attribute value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdOebDocument {
public:
    struct Heading {
        std::size_t m_lStart = 0;         // its "<h"
        std::size_t m_lContentStart = 0;  // after its start tag
        std::size_t m_lContentEnd = 0;    // its "</h"
        std::size_t m_lEnd = 0;           // after its end tag
        std::uint8_t m_Level = 1;         // 1 to 6
        bool m_bHoldsLink = false;        // an "a" element with an "href" inside it
    };

    // The start tag of an image ("<img ...", bObject false) or an embedded object ("<object
    // ...", true) as written, without its ">": gives the text written in its place; io_bLeftOut
    // set when that text takes the whole tag's place (its ">" left out too).
    using ElementWriter =
        std::function<wstring(const wstring& in_Tag, bool in_bObject, bool& io_bLeftOut)>;

    // Reads the document's text; a failure only when the parser could not read it.
    plat::Status Read(const wstring& in_Text, const ElementWriter& in_Writer);

    // The body's content as written.
    const wstring& GetText() const { return m_Text; }
    wstring TakeText() { return std::move(m_Text); }
    // The headings in the order of the text, none inside another.
    const std::vector<Heading>& GetHeadings() const { return m_Headings; }
    // The text of the document's first "title" element (escaped as a text of the body is);
    // false when there is none.
    bool GetTitle(wstring& io_Title) const;

private:
    wstring m_Text;
    std::vector<Heading> m_Headings;
    bool m_bHasTitle = false;
    wstring m_Title;
};
