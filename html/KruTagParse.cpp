#include "html/KruTagParse.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kNoTag = kNoTagPosition;

// Characters a tag's walk stops at: quotes, "-" (for a closing "-->") and "<".
template <class CharT>
bool IsWalkStop(CharT in_Char) {
    return in_Char == CharT('"') || in_Char == CharT('\'') || in_Char == CharT('-') ||
           in_Char == CharT('<');
}

template <class CharT>
bool IsBlank(CharT in_Char) {
    return in_Char == CharT(' ') || in_Char == CharT('\t') || in_Char == CharT('\n') ||
           in_Char == CharT('\r');
}

// The scanner over one text; positions are 32-bit and the text is cut to fit them.
template <class CharT>
class TagScanner {
public:
    using View = std::basic_string_view<CharT>;

    TagScanner(View in_Text, KruTagScanMemo* io_pMemo)
        : m_Text(in_Text.substr(0, std::min<std::size_t>(in_Text.size(), kNoTag - 1))),
          m_lSize(static_cast<std::uint32_t>(m_Text.size())),
          m_pMemo(io_pMemo) {}

    void Scan(std::uint32_t in_lFrom, KruTagFields& io_F) const {
        io_F = KruTagFields{};
        const std::uint32_t lStart = Find(CharT('<'), in_lFrom);
        io_F.m_lStart = lStart;
        if (lStart == kNoTag) {
            return;
        }
        std::uint32_t lEnd = FindClose(lStart + 1, false);
        if (lEnd == kNoTag) {
            return;
        }
        std::uint32_t r = lStart;
        for (;;) {
            r = FindWalkStop(r + 1, lEnd);
            if (r == kNoTag) {
                break;  // nothing before the ">": the tag ends there
            }
            const CharT c = m_Text[r];
            if (c == CharT('"') || c == CharT('\'')) {
                // A quote opens a value only right after "=" (blanks between are allowed).
                std::uint32_t p = r - 1;
                while (p > lStart && IsBlank(m_Text[p])) {
                    --p;
                }
                if (p <= lStart || m_Text[p] != CharT('=')) {
                    break;
                }
                r = Find(c, r + 1);
            } else if (c == CharT('<') && r + 1 < m_lSize && m_Text[r + 1] == CharT('%')) {
                // A server block inside the tag is passed over whole, its own ">" included.
                const std::uint32_t q = FindPercentClose(r + 2);
                r = q == kNoTag ? kNoTag : q + 1;
            } else if (c == CharT('<')) {
                Finish(lStart, r - 1, true, io_F);
                return;
            } else {
                if (r + 2 == lEnd && m_Text[r + 1] == CharT('-')) {
                    Finish(lStart, r - 1, true, io_F);  // broken off before a closing "-->"
                    return;
                }
                continue;
            }
            // After a jump over a quoted value or a server block.
            if (r == kNoTag || r >= m_lSize) {
                return;  // never closed
            }
            if (r >= lEnd) {
                lEnd = FindClose(r + 1, true);
                if (lEnd == kNoTag) {
                    return;
                }
            }
        }
        Finish(lStart, lEnd, false, io_F);
    }

private:
    std::uint32_t Find(CharT in_Char, std::uint32_t in_lFrom) const {
        if (in_lFrom >= m_lSize) {
            return kNoTag;
        }
        const std::size_t p = m_Text.find(in_Char, in_lFrom);
        return p == View::npos ? kNoTag : static_cast<std::uint32_t>(p);
    }

    // The first ">" at or after in_lFrom, or kNoTag; through the memo when there is one.
    std::uint32_t FindClose(std::uint32_t in_lFrom, bool in_bAfterJump) const {
        if (m_pMemo == nullptr) {
            return Find(CharT('>'), in_lFrom);
        }
        auto search = [&](std::uint32_t p) { return Find(CharT('>'), p); };
        return in_bAfterJump
                   ? Remembered(in_lFrom, m_pMemo->m_lCloseAfterJumpFrom,
                                m_pMemo->m_lCloseAfterJumpAt, search)
                   : Remembered(in_lFrom, m_pMemo->m_lCloseFrom, m_pMemo->m_lCloseAt, search);
    }

    // The answer for in_lFrom of a search that finds the first match at or after a position:
    // a match found from io_lFrom is also the first from any position up to it, and "none
    // from io_lFrom" holds for every later position too.
    template <class Search>
    static std::uint32_t Remembered(std::uint32_t in_lFrom, std::uint32_t& io_lFrom,
                                    std::uint32_t& io_lFound, Search in_Search) {
        if (io_lFrom != kNoTag && in_lFrom >= io_lFrom &&
            (io_lFound == kNoTag || in_lFrom <= io_lFound)) {
            return io_lFound;
        }
        io_lFrom = in_lFrom;
        io_lFound = in_Search(in_lFrom);
        return io_lFound;
    }

    // The first walk stop in [in_lFrom, in_lLimit), or kNoTag.
    std::uint32_t FindWalkStop(std::uint32_t in_lFrom, std::uint32_t in_lLimit) const {
        for (std::uint32_t p = in_lFrom; p < in_lLimit; ++p) {
            if (IsWalkStop(m_Text[p])) {
                return p;
            }
        }
        return kNoTag;
    }

    // Position of the "%" of the first "%>" at or after in_lFrom, or kNoTag.
    std::uint32_t FindPercentClose(std::uint32_t in_lFrom) const {
        if (m_pMemo == nullptr) {
            return SearchPercentClose(in_lFrom);
        }
        return Remembered(in_lFrom, m_pMemo->m_lServerEndFrom, m_pMemo->m_lServerEndAt,
                          [&](std::uint32_t p) { return SearchPercentClose(p); });
    }

    std::uint32_t SearchPercentClose(std::uint32_t in_lFrom) const {
        for (std::uint32_t p = in_lFrom; p + 1 < m_lSize; ++p) {
            if (m_Text[p] == CharT('%') && m_Text[p + 1] == CharT('>')) {
                return p;
            }
        }
        return kNoTag;
    }

    // Records a found tag from in_lStart to in_lEnd and works out its name and attribute area.
    void Finish(std::uint32_t in_lStart, std::uint32_t in_lEnd, bool in_bCutShort,
                KruTagFields& io_F) const {
        io_F.m_bFound = true;
        io_F.m_bCutShort = in_bCutShort;
        io_F.m_lStart = in_lStart;
        io_F.m_lEnd = in_lEnd;
        io_F.m_lLength = in_lEnd - in_lStart + 1;

        // The character after "<" always exists: the ">" or the interrupting "<" follows.
        const CharT cFirst = m_Text[in_lStart + 1];
        if (cFirst == CharT('/')) {
            io_F.m_bEndTag = true;
            io_F.m_lNameStart = in_lStart + 2;
        } else {
            io_F.m_lNameStart = in_lStart + 1;
            io_F.m_bDeclaration = cFirst == CharT('!');
        }

        // Self-closing: the last non-blank character before the end is a "/" after the "<".
        std::uint32_t e = in_lEnd;
        while (e > in_lStart + 1 && IsBlank(m_Text[e - 1])) {
            --e;
        }
        io_F.m_bSelfClosing = e > in_lStart + 1 && m_Text[e - 1] == CharT('/');
        io_F.m_lContentEnd = io_F.m_bSelfClosing ? e - 1 : in_lEnd;
        const std::uint32_t lContentEnd = io_F.m_lContentEnd;
        const std::uint32_t lNameStart = io_F.m_lNameStart;

        // The name ends at the first "=" or blank after the "<".
        std::uint32_t g = in_lStart + 1;
        while (g < lContentEnd && m_Text[g] != CharT('=') && !IsBlank(m_Text[g])) {
            ++g;
        }
        if (g >= lContentEnd) {
            io_F.m_lAttributesStart = lContentEnd;
            io_F.m_lNameLength = lContentEnd > lNameStart ? lContentEnd - lNameStart : 0;
            return;
        }
        io_F.m_lNameLength = g - lNameStart;
        if (m_Text[g] == CharT('=')) {
            // "<!name=a;b>": the whole inner text is the attribute area.
            io_F.m_bNameJoinedToValue = true;
            io_F.m_lAttributesStart = lNameStart;
            io_F.m_lAttributesLength = lContentEnd - lNameStart;
            return;
        }
        std::uint32_t w = g;
        while (w < lContentEnd && IsBlank(m_Text[w])) {
            ++w;
        }
        io_F.m_lAttributesStart = w;
        io_F.m_lAttributesLength = lContentEnd - w;
    }

    View m_Text;
    std::uint32_t m_lSize;
    KruTagScanMemo* m_pMemo;
};

constexpr const char* kEmptyElements[] = {
    "!doctype", "meta",  "isindex", "base",   "br",   "hr",     "img",     "image",
    "link",     "param", "frame",   "object", "area", "iframe", "bgsound", nullptr,
};

}  // namespace

void ScanTagText(std::string_view in_Text, std::uint32_t in_lFrom, KruTagFields& io_Fields,
                 KruTagScanMemo* io_pMemo) {
    TagScanner<char>(in_Text, io_pMemo).Scan(in_lFrom, io_Fields);
}

void ScanTagText(wstring_view in_Text, std::uint32_t in_lFrom, KruTagFields& io_Fields,
                 KruTagScanMemo* io_pMemo) {
    TagScanner<char16_t>(in_Text, io_pMemo).Scan(in_lFrom, io_Fields);
}

KruTagParse::KruTagParse(std::string in_Text, std::uint32_t in_lFrom)
    : m_OwnText(std::move(in_Text)), m_Text(m_OwnText) {
    ScanFrom(in_lFrom);
}

KruTagParse::KruTagParse(wstring_view in_Text, std::uint32_t in_lFrom)
    : KruTagParse(WideToNarrowString(in_Text), in_lFrom) {}

KruTagParse::KruTagParse(KruBorrowText, std::string_view in_Text, std::uint32_t in_lFrom)
    : m_Text(in_Text), m_bBorrowed(true) {
    ScanFrom(in_lFrom);
}

KruTagParse::KruTagParse(const KruTagParse& in_Other)
    : KruParseUtils(in_Other),
      m_Fields(in_Other.m_Fields),
      m_OwnText(in_Other.m_OwnText),
      m_Text(in_Other.m_bBorrowed ? in_Other.m_Text : std::string_view(m_OwnText)),
      m_bBorrowed(in_Other.m_bBorrowed) {}

KruTagParse& KruTagParse::operator=(const KruTagParse& in_Other) {
    if (this != &in_Other) {
        m_Fields = in_Other.m_Fields;
        m_OwnText = in_Other.m_OwnText;
        m_bBorrowed = in_Other.m_bBorrowed;
        m_Text = m_bBorrowed ? in_Other.m_Text : std::string_view(m_OwnText);
    }
    return *this;
}

KruTagParse::~KruTagParse() = default;

void KruTagParse::Scan() {
    ScanTagText(m_Text, m_Fields.m_lStart, m_Fields);
}

void KruTagParse::ScanFrom(std::uint32_t in_lFrom) {
    m_Fields.m_lStart = in_lFrom;
    Scan();
}

std::string KruTagParse::Piece(std::uint32_t in_lStart, std::uint32_t in_lLength) const {
    if (in_lStart > m_Text.size() || in_lLength > m_Text.size() - in_lStart) {
        return std::string();
    }
    return std::string(m_Text.substr(in_lStart, in_lLength));
}

std::string KruTagParse::GetName() const {
    return m_Fields.m_bFound ? Piece(m_Fields.m_lNameStart, m_Fields.m_lNameLength) : std::string();
}

std::string KruTagParse::GetText() const {
    return m_Fields.m_bFound ? Piece(m_Fields.m_lStart, m_Fields.m_lLength) : std::string();
}

bool IsEmptyElementTag(const KruTagFields& in_Fields, std::string_view in_Name) {
    return in_Fields.m_bDeclaration || in_Fields.m_bSelfClosing ||
           IsInList(in_Name, kEmptyElements);
}

bool KruTagParse::IsEmptyElement() const {
    return IsEmptyElementTag(m_Fields, GetName());
}
