#include "pages/KrdParagraphMarkers.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/KruTextBuffers.h"
#include "html/KrdArticleMarkers.h"
#include "pages/KrdEitherCaseSearch.h"
#include "html/KrdMediaTokens.h"

namespace {

// Each opening is "<", "P" or "p", then " " or ">".
constexpr std::size_t kOpeningLength = 3;

bool IsParagraphOpeningAt(wstring_view in_Text, std::size_t in_Pos) {
    if (in_Pos + kOpeningLength > in_Text.size() || in_Text[in_Pos] != u'<') {
        return false;
    }
    const char16_t letter = in_Text[in_Pos + 1];
    const char16_t after = in_Text[in_Pos + 2];
    return (letter == u'P' || letter == u'p') && (after == u' ' || after == u'>');
}

// Appends the marker of the number.
void AppendMarker(wstring& io_Out, std::uint32_t in_lNumber) {
    char digits[10];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), in_lNumber);
    io_Out += ParagraphMarkerOpen;
    io_Out.append(digits, result.ptr);
    io_Out += TagEnd;
}

std::size_t MarkerLength(std::uint32_t in_lNumber) {
    std::size_t digits = 1;
    for (std::uint32_t value = in_lNumber; value >= 10; value /= 10) {
        ++digits;
    }
    return ParagraphMarkerOpen.size() + digits + TagEnd.size();
}

// The markers to insert into an unchanged text: positions of that text, ascending, each with
// its number. Building the numbered text once from the plan keeps the numbering of a long page
// linear, where inserting each marker into the text would move the rest of it every time.
struct MarkerPlan {
    std::vector<std::pair<TextPosition, std::uint32_t>> m_Markers;
    std::size_t m_Units = 0;  // the units of all planned markers
};

// What one stretch of numbering did.
struct Stretch {
    TextPosition m_lNext = kNoPosition;  // the first paragraph not marked (unchanged text)
    TextPosition m_lLast = kNoPosition;  // the last paragraph marked (unchanged text)
    std::size_t m_Units = 0;             // the units of this stretch's markers
};

// Plans markers for the paragraphs of the unchanged text from in_lPos on while the paragraph,
// moved by the markers planned in this stretch, lies before in_lLimit (a position of the text
// as it was when the stretch began; kNoPosition: no limit).
Stretch PlanStretch(wstring_view in_Text, TextPosition in_lPos, TextPosition in_lLimit,
                    std::uint32_t& io_lCounter, MarkerPlan& io_Plan) {
    Stretch stretch;
    TextPosition pos = in_lPos;
    while (pos != kNoPosition && (in_lLimit == kNoPosition ||
                                  static_cast<std::uint64_t>(pos) + stretch.m_Units < in_lLimit)) {
        io_Plan.m_Markers.emplace_back(pos, io_lCounter);
        stretch.m_Units += MarkerLength(io_lCounter);
        stretch.m_lLast = pos;
        ++io_lCounter;
        pos = FindNextParagraph(in_Text, pos + 1);
    }
    io_Plan.m_Units += stretch.m_Units;
    stretch.m_lNext = pos;
    return stretch;
}

// The text with the planned markers inserted.
wstring ApplyPlan(wstring_view in_Text, const MarkerPlan& in_Plan, std::size_t in_ExtraUnits) {
    wstring out = TakeTextBuffer(in_Text.size() + in_Plan.m_Units + in_ExtraUnits);
    std::size_t copied = 0;
    for (const auto& [pos, number] : in_Plan.m_Markers) {
        out.append(in_Text.substr(copied, pos - copied));
        AppendMarker(out, number);
        copied = pos;
    }
    out.append(in_Text.substr(copied));
    return out;
}

// Where, in the unchanged text, a search resumes that the numbering starts at the stale table
// position in_lTable of the changed text, after a stretch that marked paragraphs up to
// in_Stretch.m_lLast. The stale position lies either inside the stretch's last marker (a
// marker holds no tag, so the search resumes at that paragraph) or in the text behind it,
// moved by the stretch's markers.
TextPosition StaleSearchStart(TextPosition in_lTable, const Stretch& in_Stretch) {
    if (in_Stretch.m_Units == 0) {
        return in_lTable;
    }
    if (in_lTable < in_Stretch.m_Units) {
        return in_Stretch.m_lLast;
    }
    return std::max(in_Stretch.m_lLast, static_cast<TextPosition>(in_lTable - in_Stretch.m_Units));
}

}  // namespace

TextPosition FindNextParagraph(wstring_view in_Text, TextPosition in_lFrom) {
    std::size_t pos = in_lFrom;
    while ((pos = FindEitherUnit(in_Text, pos, u'<', u'<')) != wstring_view::npos) {
        if (IsParagraphOpeningAt(in_Text, pos)) {
            return static_cast<TextPosition>(pos);
        }
        ++pos;
    }
    return kNoPosition;
}

TextPosition FindLastParagraph(wstring_view in_Text, TextPosition in_lPos) {
    if (in_Text.size() < kOpeningLength) {
        return kNoPosition;
    }
    std::size_t pos = std::min<std::size_t>(in_lPos, in_Text.size() - kOpeningLength);
    while ((pos = in_Text.rfind(u'<', pos)) != wstring_view::npos) {
        if (IsParagraphOpeningAt(in_Text, pos)) {
            return static_cast<TextPosition>(pos);
        }
        if (pos == 0) {
            break;
        }
        --pos;
    }
    return kNoPosition;
}

wstring MakeParagraphMarker(std::uint32_t in_lNumber) {
    wstring marker;
    AppendMarker(marker, in_lNumber);
    return marker;
}

bool NumberParagraphs(wstring& io_Text) {
    // Every search runs on the unchanged text: a marker holds neither a paragraph opening nor a
    // table tag, and no tag can begin before a marker and end inside it (each searched tag
    // holds its "<" only at its start), so the searches find the same tags, and the markers
    // are put in once at the end.
    const wstring_view text = io_Text;
    MarkerPlan plan;
    std::uint32_t counter = 1;
    TextPosition pos = FindNextParagraph(text, 0);
    TextPosition table = FindTableStart(text, 0);
    if (table != kNoPosition && table >= pos) {
        TextPosition tableEnd = kNoPosition;
        while (table != kNoPosition) {
            const Stretch stretch = PlanStretch(text, pos, table, counter, plan);
            pos = stretch.m_lNext;
            tableEnd = FindTableEnd(text, StaleSearchStart(table, stretch));
            table = FindTableStart(text, tableEnd);
        }
        pos = FindNextParagraph(text, tableEnd);
    } else {
        pos = FindNextParagraph(text, 0);
    }
    PlanStretch(text, pos, kNoPosition, counter, plan);

    wstring numbered = ApplyPlan(text, plan, TextEndMark.size());
    numbered += TextEndMark;
    ReplaceText(io_Text, std::move(numbered));
    return true;
}

void InsertParagraphMarkers(wstring& io_Text, TextPosition& io_lPos, TextPosition in_lLimit,
                            std::uint32_t& io_lCounter) {
    MarkerPlan plan;
    const Stretch stretch = PlanStretch(io_Text, io_lPos, in_lLimit, io_lCounter, plan);
    if (!plan.m_Markers.empty()) {
        ReplaceText(io_Text, ApplyPlan(io_Text, plan, 0));
    }
    io_lPos = stretch.m_lNext == kNoPosition
                  ? kNoPosition
                  : static_cast<TextPosition>(stretch.m_lNext + stretch.m_Units);
}

void RemoveParagraphMarkers(wstring& io_Text) {
    // The text is copied unit by unit; a "<!p" is dropped as soon as it forms at the end of the
    // copy, which is where the first "<!p" of the text as changed so far begins (also one that
    // a removal joins together).
    wstring out;
    out.reserve(io_Text.size());
    std::size_t pos = 0;
    while (pos < io_Text.size()) {
        out += io_Text[pos++];
        if (out.ends_with(ParagraphMarkerOpen)) {
            const std::size_t close = io_Text.find(TagEnd, pos);
            if (close == wstring::npos) {
                break;
            }
            out.erase(out.size() - ParagraphMarkerOpen.size());
            pos = close + TagEnd.size();
        }
    }
    out.append(io_Text, std::min(pos, io_Text.size()));
    io_Text = std::move(out);
}

void InsertBeforeParagraphText(wstring& io_Text, wstring_view in_Before) {
    if (in_Before.empty()) {
        return;
    }
    wstring out;
    std::size_t copied = 0;
    TextPosition pos = FindNextParagraph(io_Text, 0);
    while (pos != kNoPosition) {
        const std::size_t close = io_Text.find(TagEnd, pos);
        if (close == wstring::npos) {
            break;
        }
        if (out.empty()) {
            // Room for the text and a share for the inserted texts at once.
            out = TakeTextBuffer(io_Text.size() + io_Text.size() / 4);
        }
        out.append(io_Text, copied, pos - copied);
        out += in_Before;
        copied = pos;
        pos = FindNextParagraph(io_Text, static_cast<TextPosition>(close + 1));
    }
    if (!out.empty()) {
        out.append(io_Text, copied);
        ReplaceText(io_Text, std::move(out));
    }
}
