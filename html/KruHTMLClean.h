// The HTML cleaner: a pass-through parser that turns HTML into less HTML.
//
// - Clean removes chosen tags (start and end tags; a null list removes every tag) and keeps
//   everything else, comments included. Each removed tag of a blank-making name ("p", "li",
//   "dt", "dd", "hr", "br", "td", "th") leaves one space behind.
// - GetPlainText reduces HTML to plain text: every tag and comment goes, "script" and "style"
//   elements go with their content, a space stands where a blank-making element began, and
//   character references are decoded (AppendVisibleText). A "<" that opens no tag, or is not
//   followed by a letter, "/", "!" or "?", is kept as a character with the text after it, and
//   so is everything after a zero character or a reference that decodes to nothing ("&#;"
//   stays as written, "&#0;" becomes U+FFFD).
// Both work on a wide string in place; HTML inside the parser is its code page 1252 form.
#pragma once

#include <string>
#include <string_view>

#include "foundation/WideString.h"
#include "html/KruHTMLParse.h"
#include "html/KruHTMLUtils.h"

class KruHTMLClean : public KruHTMLParse, public KruHTMLUtils {
public:
    KruHTMLClean();
    ~KruHTMLClean() override;

    // Removes from io_Text every start and end tag whose name is in in_pNames (entries ended by
    // a null entry; null: every tag).
    void Clean(wstring& io_Text, const char* const* in_pNames);
    // Replaces io_Text by its plain text.
    void GetPlainText(wstring& io_Text);
    // The same for a page already in its narrow form (one byte per unit, as NarrowText), which
    // the parse takes over: io_Text receives the plain text (its room reused).
    void GetPlainText(std::string&& io_Page, wstring& io_Text);

    bool OnStartTag(const std::string& in_Name, const std::string& in_TagText) override;
    void OnEndTag(const std::string& in_Name, std::string_view in_Content, bool in_bKept) override;
    bool OnCommentStart() override;
    // Appends the document output, widened, to the result; writes no file.
    void Flush() override;
    // When the last start tag added a space, takes that space back from the document output.
    virtual void RemoveTrailingBlank();

private:
    // The narrow form of a text, in a kept buffer where there is one.
    static std::string NarrowPage(const wstring& in_Text);
    // Parses the narrow page into io_Text, whose content it replaces.
    void ParseIntoText(std::string&& io_Page, wstring& io_Text);

    wstring m_Result;
    bool m_bKeepComments = false;
    bool m_bLastTagAddedBlank = false;
};
