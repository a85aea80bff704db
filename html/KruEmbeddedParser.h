// The settings of an embedded medium: the text between "<!EMBEDDED=" and ">" of an article
// names the medium first and may follow it with settings, as in
// "clip.avi align=left width=200 loop".
//
// The text is split at once into the first word (the name), the values of the four settings
// "align=", "frame=", "width=" and "height=", and the remaining words. A word belongs to the
// first of the four markers that its lower-cased copy contains anywhere ("valign=top" sets
// the alignment), and its value is the word's text after the marker, in its own case; a later
// word with the same marker wins. Words with none of the markers are kept, in order, each
// preceded by the separator. Empty words (two separators in a row) are skipped.
//
// The separator is one character: a longer one splits at its first character, and the rest of
// it becomes part of the next word. An empty separator stands for " ".
#pragma once

#include "foundation/WideString.h"

class KruEmbeddedParser {
public:
    KruEmbeddedParser(const wstring& in_Text, const wstring& in_Separator);
    virtual ~KruEmbeddedParser();

    // Copies of the parts; "" for a part that was not given.
    wstring GetName() const { return m_Name; }
    wstring GetAlign() const { return m_Align; }
    wstring GetFrame() const { return m_Frame; }
    wstring GetWidth() const { return m_Width; }
    wstring GetHeight() const { return m_Height; }
    wstring GetOtherAttributes() const { return m_Others; }

private:
    void Split();
    void TakeWord(const wstring& in_Word);

    int m_lPosition = 0;  // where the next word starts
    int m_lLength = 0;    // length of the text
    wstring m_Text;
    wstring m_Separator;
    wstring m_Name;
    wstring m_Align;
    wstring m_Frame;
    wstring m_Width;
    wstring m_Height;
    wstring m_Others;
};
