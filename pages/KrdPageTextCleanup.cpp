#include "pages/KrdPageTextCleanup.h"

#include "foundation/KruText.h"
#include "html/KrdMediaTokens.h"

namespace {

// The opening of a server-side directive, which the server needs to see.
constexpr wstring_view kServerDirectiveOpen = u"<!--#";

// Where the construct that begins with "<!" at in_Start ends (its last unit); npos when it
// has no end.
std::size_t FindBangConstructEnd(const wstring& in_Text, std::size_t in_Start) {
    const std::size_t inner = in_Start + MarkupStart.size();
    if (in_Text.compare(in_Start, CommentStart.size(), CommentStart) == 0) {
        // Searching from just after "<!" also ends the short comments "<!-->" and "<!--->".
        const std::size_t end = in_Text.find(CommentEnd, inner);
        return end == wstring::npos ? end : end + CommentEnd.size() - 1;
    }
    return in_Text.find(TagEnd, inner);
}

}  // namespace

bool StripBangTags(wstring& io_Text) {
    // One copy of the text without the constructs. The search goes on behind each removed
    // construct, so no "<!" can be formed from the pieces on either side of it.
    wstring out;
    std::size_t copied = 0;
    std::size_t pos = 0;
    while ((pos = io_Text.find(MarkupStart, pos)) != wstring::npos) {
        if (io_Text.compare(pos, kServerDirectiveOpen.size(), kServerDirectiveOpen) == 0) {
            ++pos;
            continue;
        }
        const std::size_t end = FindBangConstructEnd(io_Text, pos);
        if (end == wstring::npos) {
            break;
        }
        out.append(io_Text, copied, pos - copied);
        copied = end + 1;
        pos = copied;
    }
    if (copied != 0) {
        out.append(io_Text, copied);
        io_Text = std::move(out);
    }
    return false;
}

bool ConvertHighlightSpansToMarkup(wstring& io_Text) {
    ReplaceAll(io_Text, UserHighlightOpen, UserHighlightTemplateOpen, false);
    ReplaceAll(io_Text, UserHighlightMiddle, UserHighlightTemplateMiddle, false);
    ReplaceAll(io_Text, UserHighlightClose, UserHighlightTemplateClose, false);
    return true;
}
