#include "html/KrdFreezeBounds.h"

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace {

// What the tree construction does with an element of a name.
enum BoundsFlag : std::uint16_t {
    kVoid = 1 << 0,         // never open: no content, no end tag
    kSpecial = 1 << 1,      // a phrasing end tag does not reach past it
    kBoundary = 1 << 2,     // an end tag (but a table's) does not reach past it
    kClosesP = 1 << 3,      // its start tag closes an open paragraph
    kRawText = 1 << 4,      // its content is text up to its end tag
    kStructural = 1 << 5,   // html, head, body: opened once whatever the page says
    kHeading = 1 << 6,      // h1 ... h6
    kTablePart = 1 << 7,    // an end tag of these reaches past cells, up to the table
    kListItem = 1 << 8,     // li, dd, dt: each closes the open one
    kLetThrough = 1 << 9,   // a list item's search for one to close passes over these
    kFormatting = 1 << 10,  // a, nobr: a second one closes the first
};

struct KnownNames {
    std::initializer_list<const char*> m_Names;
    std::uint16_t m_lFlags;
};

const KnownNames kKnownNames[] = {
    {{"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img",
      "input", "keygen", "link", "meta", "param", "source", "track", "wbr"},
     kVoid | kSpecial},
    {{"html"}, kStructural | kSpecial | kBoundary},
    {{"head", "body"}, kStructural | kSpecial},
    {{"applet", "marquee", "object", "template"}, kSpecial | kBoundary},
    {{"caption"}, kSpecial | kBoundary | kTablePart},
    {{"td", "th"}, kSpecial | kBoundary | kTablePart},
    {{"table"}, kSpecial | kBoundary | kTablePart | kClosesP},
    {{"tr", "tbody", "thead", "tfoot", "colgroup"}, kSpecial | kTablePart},
    {{"address", "div"}, kSpecial | kClosesP | kLetThrough},
    {{"p"}, kSpecial | kClosesP | kLetThrough},
    {{"li", "dd", "dt"}, kSpecial | kClosesP | kListItem},
    {{"h1", "h2", "h3", "h4", "h5", "h6"}, kSpecial | kClosesP | kHeading},
    {{"article", "aside",    "blockquote", "center", "details", "dialog", "dir",
      "dl",      "fieldset", "figcaption", "figure", "footer",  "form",   "header",
      "hgroup",  "listing",  "main",       "menu",   "nav",     "ol",     "pre",
      "search",  "section",  "summary",    "ul"},
     kSpecial | kClosesP},
    {{"plaintext", "xmp"}, kSpecial | kClosesP | kRawText},
    {{"iframe", "noembed", "noframes", "script", "style", "textarea", "title"},
     kSpecial | kRawText},
    {{"button", "frameset", "noscript", "select"}, kSpecial},
    {{"a", "nobr"}, kFormatting},
};

bool IsTagBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsTagLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerTagChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

class Bounder {
public:
    Bounder(std::string_view in_Text, std::string& io_Storage)
        : m_Text(in_Text), m_Out(io_Storage) {
        for (const KnownNames& known : kKnownNames) {
            for (const char* pName : known.m_Names) {
                m_Flags.push_back(known.m_lFlags);
                m_Ids.emplace(pName, static_cast<std::uint32_t>(m_Flags.size() - 1));
            }
        }
        m_OpenCount.resize(m_Flags.size());
        m_LeftOutCount.resize(m_Flags.size());
        m_lLi = m_Ids.at("li");
        m_lP = m_Ids.at("p");
        m_lButton = m_Ids.at("button");
        m_lTable = m_Ids.at("table");
        m_lTr = m_Ids.at("tr");
        m_lTd = m_Ids.at("td");
        m_lTh = m_Ids.at("th");
        m_lTbody = m_Ids.at("tbody");
        m_lThead = m_Ids.at("thead");
        m_lTfoot = m_Ids.at("tfoot");
    }

    std::string_view Run();

private:
    struct Tag {
        std::uint32_t m_lId = 0;
        std::size_t m_lEnd = 0;  // just past its ">" (or the end of the text)
    };

    std::uint32_t IdOf(const std::string& in_Name);
    bool Has(std::uint32_t in_lId, std::uint16_t in_lFlag) const {
        return (m_Flags[in_lId] & in_lFlag) != 0;
    }
    // Reads a tag from its name on, leaving out the attributes beyond the limit.
    Tag ReadTag(std::size_t in_lAt);
    // Leaves [in_lFrom, in_lTo) of the text out of the page.
    void LeaveOut(std::size_t in_lFrom, std::size_t in_lTo);
    void StartTag(std::size_t in_lAt);
    void EndTag(std::size_t in_lAt);
    // How many open elements stay once a start tag of in_lId has closed what it closes.
    std::size_t OpenAfterStart(std::uint32_t in_lId) const;
    // The nearest open element of a name satisfying in_Wanted, searching down from in_lTop
    // and giving up at one satisfying in_Stop; kNotFound when none.
    template <typename Wanted, typename Stop>
    std::size_t FindOpen(std::size_t in_lTop, Wanted in_Wanted, Stop in_Stop) const;
    void CloseTo(std::size_t in_lOpen);
    // Past the end tag of a raw text element that starts at in_lAt.
    std::size_t SkipRawText(std::size_t in_lAt, const std::string& in_Name) const;
    std::size_t SkipComment(std::size_t in_lAt) const;

    std::string_view m_Text;
    std::string& m_Out;
    std::size_t m_lCopied = 0;  // the text up to here is in m_Out, or needs no copy
    bool m_bChanged = false;
    std::unordered_map<std::string, std::uint32_t> m_Ids;
    std::vector<std::uint16_t> m_Flags;
    std::vector<std::uint32_t> m_Open;          // the open elements, innermost last
    std::vector<std::uint32_t> m_OpenCount;     // per name
    std::vector<std::uint32_t> m_LeftOutCount;  // start tags left out, their end tag not met
    std::string m_Name;                         // the name of the tag being read
    std::size_t m_lAt = 0;
    std::uint32_t m_lLi = 0;
    std::uint32_t m_lP = 0;
    std::uint32_t m_lButton = 0;
    std::uint32_t m_lTable = 0;
    std::uint32_t m_lTr = 0;
    std::uint32_t m_lTd = 0;
    std::uint32_t m_lTh = 0;
    std::uint32_t m_lTbody = 0;
    std::uint32_t m_lThead = 0;
    std::uint32_t m_lTfoot = 0;
};

std::uint32_t Bounder::IdOf(const std::string& in_Name) {
    const auto [found, bNew] = m_Ids.emplace(in_Name, static_cast<std::uint32_t>(m_Flags.size()));
    if (bNew) {
        m_Flags.push_back(0);
        m_OpenCount.push_back(0);
        m_LeftOutCount.push_back(0);
    }
    return found->second;
}

void Bounder::LeaveOut(std::size_t in_lFrom, std::size_t in_lTo) {
    m_Out.append(m_Text.substr(m_lCopied, in_lFrom - m_lCopied));
    m_lCopied = in_lTo;
    m_bChanged = true;
}

Bounder::Tag Bounder::ReadTag(std::size_t in_lAt) {
    std::size_t i = in_lAt;
    m_Name.clear();
    while (i < m_Text.size() && !IsTagBlank(m_Text[i]) && m_Text[i] != '/' && m_Text[i] != '>') {
        m_Name.push_back(LowerTagChar(m_Text[i++]));
    }
    Tag tag;
    tag.m_lId = IdOf(m_Name);
    std::size_t lAttributes = 0;
    std::size_t lLeaveFrom = kNotFound;
    while (i < m_Text.size()) {
        while (i < m_Text.size() && (IsTagBlank(m_Text[i]) || m_Text[i] == '/')) {
            ++i;
        }
        if (i >= m_Text.size() || m_Text[i] == '>') {
            break;
        }
        if (++lAttributes > kMaxAttributesPerTag && lLeaveFrom == kNotFound) {
            lLeaveFrom = i;
        }
        ++i;  // a name's first character may be "="
        while (i < m_Text.size() && !IsTagBlank(m_Text[i]) && m_Text[i] != '/' &&
               m_Text[i] != '>' && m_Text[i] != '=') {
            ++i;
        }
        std::size_t j = i;
        while (j < m_Text.size() && IsTagBlank(m_Text[j])) {
            ++j;
        }
        if (j >= m_Text.size() || m_Text[j] != '=') {
            continue;  // no value: what follows is the next attribute
        }
        i = j + 1;
        while (i < m_Text.size() && IsTagBlank(m_Text[i])) {
            ++i;
        }
        if (i < m_Text.size() && (m_Text[i] == '"' || m_Text[i] == '\'')) {
            const std::size_t lClose = m_Text.find(m_Text[i], i + 1);
            i = lClose == std::string_view::npos ? m_Text.size() : lClose + 1;
        } else {
            while (i < m_Text.size() && !IsTagBlank(m_Text[i]) && m_Text[i] != '>') {
                ++i;
            }
        }
    }
    if (lLeaveFrom != kNotFound) {
        LeaveOut(lLeaveFrom, i);
    }
    tag.m_lEnd = i < m_Text.size() ? i + 1 : i;
    return tag;
}

template <typename Wanted, typename Stop>
std::size_t Bounder::FindOpen(std::size_t in_lTop, Wanted in_Wanted, Stop in_Stop) const {
    for (std::size_t i = in_lTop; i-- > 0;) {
        if (in_Wanted(m_Open[i])) {
            return i;
        }
        if (in_Stop(m_Open[i])) {
            return kNotFound;
        }
    }
    return kNotFound;
}

std::size_t Bounder::OpenAfterStart(std::uint32_t in_lId) const {
    std::size_t lOpen = m_Open.size();
    auto shrinkTo = [&lOpen](std::size_t in_lFound) {
        if (in_lFound != kNotFound) {
            lOpen = in_lFound;
        }
    };
    auto isId = [](std::uint32_t in_lWanted) {
        return [in_lWanted](std::uint32_t in_lOpen) { return in_lOpen == in_lWanted; };
    };
    const auto isSpecial = [this](std::uint32_t in_lOpen) { return Has(in_lOpen, kSpecial); };
    const auto isTable = isId(m_lTable);
    const auto isGroup = [this](std::uint32_t in_lOpen) {
        return in_lOpen == m_lTbody || in_lOpen == m_lThead || in_lOpen == m_lTfoot;
    };
    const auto anyOpen = [this](std::initializer_list<std::uint32_t> in_Ids) {
        std::uint32_t lCount = 0;
        for (const std::uint32_t lId : in_Ids) {
            lCount += m_OpenCount[lId];
        }
        return lCount > 0;  // else no search is needed
    };
    if (Has(in_lId, kListItem) && anyOpen({m_lLi, m_Ids.at("dd"), m_Ids.at("dt")})) {
        // An open item of the list's kind closes, past phrasing elements and the blocks that
        // let it through.
        const bool bItem = in_lId == m_lLi;
        shrinkTo(FindOpen(
            lOpen,
            [this, bItem](std::uint32_t in_lOpen) {
                return Has(in_lOpen, kListItem) && (in_lOpen == m_lLi) == bItem;
            },
            [this](std::uint32_t in_lOpen) {
                return Has(in_lOpen, kSpecial) && !Has(in_lOpen, kLetThrough);
            }));
    } else if ((in_lId == m_lTd || in_lId == m_lTh) && anyOpen({m_lTd, m_lTh})) {
        shrinkTo(FindOpen(
            lOpen,
            [this](std::uint32_t in_lOpen) { return in_lOpen == m_lTd || in_lOpen == m_lTh; },
            [this](std::uint32_t in_lOpen) { return in_lOpen == m_lTr || in_lOpen == m_lTable; }));
    } else if (in_lId == m_lTr && anyOpen({m_lTr})) {
        shrinkTo(FindOpen(lOpen, isId(m_lTr), [&](std::uint32_t in_lOpen) {
            return isTable(in_lOpen) || isGroup(in_lOpen);
        }));
    } else if (isGroup(in_lId) && anyOpen({m_lTbody, m_lThead, m_lTfoot})) {
        shrinkTo(FindOpen(lOpen, isGroup, isTable));
    } else if ((Has(in_lId, kFormatting) || in_lId == m_lButton || m_Name == "option") &&
               anyOpen({in_lId})) {
        // A second one closes the first when only phrasing lies between them.
        shrinkTo(FindOpen(lOpen, isId(in_lId), isSpecial));
    }
    if (Has(in_lId, kClosesP) && anyOpen({m_lP})) {
        shrinkTo(FindOpen(lOpen, isId(m_lP), [this](std::uint32_t in_lOpen) {
            return Has(in_lOpen, kBoundary) || in_lOpen == m_lButton;
        }));
    }
    if (Has(in_lId, kHeading) && lOpen > 0 && Has(m_Open[lOpen - 1], kHeading)) {
        --lOpen;
    }
    return lOpen;
}

void Bounder::CloseTo(std::size_t in_lOpen) {
    while (m_Open.size() > in_lOpen) {
        --m_OpenCount[m_Open.back()];
        m_Open.pop_back();
    }
}

std::size_t Bounder::SkipRawText(std::size_t in_lAt, const std::string& in_Name) const {
    if (in_Name == "plaintext") {
        return m_Text.size();
    }
    for (std::size_t i = m_Text.find("</", in_lAt); i != std::string_view::npos;
         i = m_Text.find("</", i + 2)) {
        std::size_t j = 0;
        while (j < in_Name.size() && i + 2 + j < m_Text.size() &&
               LowerTagChar(m_Text[i + 2 + j]) == in_Name[j]) {
            ++j;
        }
        const std::size_t lAfter = i + 2 + j;
        if (j == in_Name.size() && (lAfter == m_Text.size() || IsTagBlank(m_Text[lAfter]) ||
                                    m_Text[lAfter] == '/' || m_Text[lAfter] == '>')) {
            return i;
        }
    }
    return m_Text.size();
}

std::size_t Bounder::SkipComment(std::size_t in_lAt) const {
    // in_lAt is just past "<!--"; "<!-->" and "<!--->" end at once.
    if (m_Text.substr(in_lAt).starts_with(">")) {
        return in_lAt + 1;
    }
    if (m_Text.substr(in_lAt).starts_with("->")) {
        return in_lAt + 2;
    }
    const std::size_t lEnd = m_Text.find("--", in_lAt);
    for (std::size_t i = lEnd; i != std::string_view::npos; i = m_Text.find("--", i + 1)) {
        if (m_Text.substr(i).starts_with("-->")) {
            return i + 3;
        }
        if (m_Text.substr(i).starts_with("--!>")) {
            return i + 4;
        }
    }
    return m_Text.size();
}

void Bounder::StartTag(std::size_t in_lAt) {
    const Tag tag = ReadTag(in_lAt + 1);
    m_lAt = tag.m_lEnd;
    if (Has(tag.m_lId, kVoid | kStructural)) {
        return;
    }
    const std::size_t lOpen = OpenAfterStart(tag.m_lId);
    // A cell straight in a table, or a row, opens the row and the body the parser implies.
    std::uint32_t implied[2] = {};
    std::size_t lImplied = 0;
    const std::uint32_t lParent = lOpen > 0 ? m_Open[lOpen - 1] : 0;
    const bool bInTable = lOpen > 0 && lParent == m_lTable;
    const bool bInGroup =
        lOpen > 0 && (lParent == m_lTbody || lParent == m_lThead || lParent == m_lTfoot);
    if ((tag.m_lId == m_lTd || tag.m_lId == m_lTh || tag.m_lId == m_lTr) && bInTable) {
        implied[lImplied++] = m_lTbody;
    }
    if ((tag.m_lId == m_lTd || tag.m_lId == m_lTh) && (bInTable || bInGroup)) {
        implied[lImplied++] = m_lTr;
    }
    if (lOpen + lImplied >= kMaxNestingDepth) {
        LeaveOut(in_lAt, tag.m_lEnd);
        ++m_LeftOutCount[tag.m_lId];
        return;  // its content, raw text or not, is read as the parser will read it: markup
    }
    CloseTo(lOpen);
    for (std::size_t i = 0; i < lImplied; ++i) {
        m_Open.push_back(implied[i]);
        ++m_OpenCount[implied[i]];
    }
    m_Open.push_back(tag.m_lId);
    ++m_OpenCount[tag.m_lId];
    if (Has(tag.m_lId, kRawText)) {
        m_lAt = SkipRawText(m_lAt, m_Name);
    }
}

void Bounder::EndTag(std::size_t in_lAt) {
    const Tag tag = ReadTag(in_lAt + 2);
    m_lAt = tag.m_lEnd;
    const std::uint32_t lId = tag.m_lId;
    if (m_LeftOutCount[lId] > 0) {
        --m_LeftOutCount[lId];
        LeaveOut(in_lAt, tag.m_lEnd);
        return;
    }
    if (m_OpenCount[lId] == 0 || Has(lId, kStructural)) {
        return;  // the parser ignores it
    }
    // Table parts reach up to their table; other blocks up to a scope boundary; phrasing end
    // tags up to the nearest special element.
    const std::size_t lFound = FindOpen(
        m_Open.size(), [lId](std::uint32_t in_lOpen) { return in_lOpen == lId; },
        [this, lId](std::uint32_t in_lOpen) {
            if (Has(lId, kTablePart)) {
                return in_lOpen == m_lTable;
            }
            return Has(in_lOpen, kBoundary) || (!Has(lId, kSpecial) && Has(in_lOpen, kSpecial));
        });
    if (lFound != kNotFound) {
        CloseTo(lFound);
    }
}

std::string_view Bounder::Run() {
    while (m_lAt < m_Text.size()) {
        const std::size_t lLess = m_Text.find('<', m_lAt);
        if (lLess == std::string_view::npos || lLess + 1 >= m_Text.size()) {
            break;
        }
        const char next = m_Text[lLess + 1];
        if (IsTagLetter(next)) {
            StartTag(lLess);
        } else if (next == '/' && lLess + 2 < m_Text.size() && IsTagLetter(m_Text[lLess + 2])) {
            EndTag(lLess);
        } else if (m_Text.substr(lLess).starts_with("<!--")) {
            m_lAt = SkipComment(lLess + 4);
        } else if (next == '!' || next == '?' || next == '/') {
            // A declaration, a processing instruction or a broken end tag: up to its ">".
            const std::size_t lEnd = m_Text.find('>', lLess);
            m_lAt = lEnd == std::string_view::npos ? m_Text.size() : lEnd + 1;
        } else {
            m_lAt = lLess + 1;  // a "<" of the text
        }
    }
    if (!m_bChanged) {
        return m_Text;
    }
    m_Out.append(m_Text.substr(m_lCopied));
    return m_Out;
}

}  // namespace

std::string_view BoundFrozenPage(std::string_view in_Utf8, std::string& io_Storage) {
    io_Storage.clear();
    return Bounder(in_Utf8, io_Storage).Run();
}
