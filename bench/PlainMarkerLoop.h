// The reference of the page benchmarks: a plain loop that copies an article's text once and
// puts a paragraph marker ("<!p" + number + ">") before each paragraph opening it meets on the
// way ("<P" or "<p", then a blank or ">").
#pragma once

#include <cstdint>
#include <string>

#include "foundation/KruText.h"

namespace bench {

inline bool IsParagraphOpeningAt(const wstring& in_Text, std::size_t in_Pos) {
    return in_Pos + 3 <= in_Text.size() &&
           (in_Text[in_Pos + 1] == u'P' || in_Text[in_Pos + 1] == u'p') &&
           (in_Text[in_Pos + 2] == u' ' || in_Text[in_Pos + 2] == u'>');
}

inline wstring PlainMarkerLoop(const wstring& in_Text) {
    wstring out;
    out.reserve(in_Text.size() + in_Text.size() / 8);
    std::uint32_t counter = 1;
    std::size_t copied = 0;
    for (std::size_t pos = in_Text.find(u'<'); pos != wstring::npos;
         pos = in_Text.find(u'<', pos + 1)) {
        if (IsParagraphOpeningAt(in_Text, pos)) {
            out.append(in_Text, copied, pos - copied);
            out += u"<!p" + WidenText(std::to_string(counter++)) + u">";
            copied = pos;
        }
    }
    out.append(in_Text, copied);
    return out;
}

}  // namespace bench
