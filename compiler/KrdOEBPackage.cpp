#include "compiler/KrdOEBPackage.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "compiler/KrdOEBMetaData.h"
#include "compiler/KrdOebAddress.h"
#include "compiler/KrdOebHtmlParser.h"
#include "compiler/KrdSourceRecordFiles.h"
#include "compiler/KrdSourceText.h"
#include "foundation/KruText.h"
#include "foundation/files/KruWholeFile.h"

namespace {

// One name="value" pair of an item text from the position: the name up to the next "="
// (trimmed), the value between the next two double quotes; the position moves past the
// closing quote. False when no pair is left.
bool NextPair(wstring_view in_Text, std::size_t& io_lPosition, wstring& io_Name,
              wstring& io_Value) {
    const std::size_t lEquals = in_Text.find(u'=', io_lPosition);
    if (lEquals == KrdOebHtmlParser::kNone) {
        return false;
    }
    TrimSeparators(in_Text.substr(io_lPosition, lEquals - io_lPosition), io_Name);
    const std::size_t lOpen = in_Text.find(u'"', lEquals + 1);
    const std::size_t lClose =
        lOpen == KrdOebHtmlParser::kNone ? KrdOebHtmlParser::kNone : in_Text.find(u'"', lOpen + 1);
    if (lClose == KrdOebHtmlParser::kNone) {
        io_Value.clear();
        io_lPosition = in_Text.size();
        return true;
    }
    io_Value = wstring(in_Text.substr(lOpen + 1, lClose - lOpen - 1));
    io_lPosition = lClose + 1;
    return true;
}

// A character of an XML name prefix ("opf", "dc").
bool IsPrefixChar(char16_t in_c) {
    return (in_c >= u'a' && in_c <= u'z') || (in_c >= u'A' && in_c <= u'Z') ||
           (in_c >= u'0' && in_c <= u'9') || in_c == u'_' || in_c == u'-' || in_c == u'.';
}

bool IsNameEnd(wstring_view in_Text, std::size_t in_lAt) {
    return in_lAt >= in_Text.size() || IsSeparatorAt(in_Text, in_lAt) || in_Text[in_lAt] == u'>' ||
           in_Text[in_lAt] == u'/';
}

// The comments of a text ("<!--" to the next "-->", or to the end when none follows), found
// once in one pass so that every tag search over the text asks them in constant time: a
// search backwards from each tag would cost the whole text before it per tag.
class CommentSpans {
public:
    explicit CommentSpans(wstring_view in_Text) {
        for (std::size_t lOpen = in_Text.find(kOpen); lOpen != KrdOebHtmlParser::kNone;) {
            const std::size_t lClose = in_Text.find(kClose, lOpen + kOpen.size());
            const std::size_t lEnd =
                lClose == KrdOebHtmlParser::kNone ? in_Text.size() : lClose + kClose.size();
            m_Spans.emplace_back(lOpen, lEnd);
            lOpen = lEnd >= in_Text.size() ? KrdOebHtmlParser::kNone : in_Text.find(kOpen, lEnd);
        }
    }

    // Whether the position lies inside one of the comments.
    bool Holds(std::size_t in_lAt) const {
        const auto after = std::upper_bound(m_Spans.begin(), m_Spans.end(), in_lAt,
                                            [](std::size_t in_lPosition, const Span& in_Span) {
                                                return in_lPosition < in_Span.first;
                                            });
        return after != m_Spans.begin() && in_lAt < std::prev(after)->second;
    }

private:
    static constexpr wstring_view kOpen = u"<!--";
    static constexpr wstring_view kClose = u"-->";
    // [start, end) of each comment, in the text's order.
    using Span = std::pair<std::size_t, std::size_t>;
    std::vector<Span> m_Spans;
};

// The local part of an element name: "dc:title" gives "title".
wstring_view LocalName(wstring_view in_Name) {
    const std::size_t lColon = in_Name.rfind(u':');
    return lColon == KrdOebHtmlParser::kNone ? in_Name : in_Name.substr(lColon + 1);
}

// The first start tag (in_bClosing: end tag) at or after the position, outside comments, of
// the element whose local name is in_Local, written with or without a namespace prefix
// ("<metadata", "<opf:metadata", "</dc:title >"). The search is exact: an any-case search
// passes lower-case texts. in_Comments are those of in_Text. Answers where the tag's "<"
// stands; kNone when there is none.
std::size_t FindElementTag(wstring_view in_Text, const CommentSpans& in_Comments,
                           wstring_view in_Local, std::size_t in_lFrom, bool in_bClosing) {
    for (std::size_t lName = in_Text.find(in_Local, in_lFrom); lName != KrdOebHtmlParser::kNone;
         lName = in_Text.find(in_Local, lName + 1)) {
        std::size_t lAfter = lName + in_Local.size();
        if (in_bClosing) {
            while (lAfter < in_Text.size() && IsSeparatorAt(in_Text, lAfter)) {
                ++lAfter;
            }
            if (lAfter >= in_Text.size() || in_Text[lAfter] != u'>') {
                continue;
            }
        } else if (!IsNameEnd(in_Text, lAfter)) {
            continue;
        }
        std::size_t lStart = lName;
        if (lStart > 0 && in_Text[lStart - 1] == u':') {
            std::size_t lPrefix = lStart - 1;
            while (lPrefix > 0 && IsPrefixChar(in_Text[lPrefix - 1])) {
                --lPrefix;
            }
            if (lPrefix == lStart - 1) {
                continue;
            }
            lStart = lPrefix;
        }
        const wstring_view opener = in_bClosing ? wstring_view(u"</") : wstring_view(u"<");
        if (lStart < opener.size() ||
            in_Text.substr(lStart - opener.size(), opener.size()) != opener ||
            lStart - opener.size() < in_lFrom) {
            continue;
        }
        const std::size_t lTag = lStart - opener.size();
        if (!in_Comments.Holds(lTag)) {
            return lTag;
        }
    }
    return KrdOebHtmlParser::kNone;
}

// The entries of a section that start with the element's tag outside comments, each running
// from after the tag's name to the next "/>" (to the end of the section when there is none).
template <class TVisit>
void ForEachEntry(const wstring& in_Section, wstring_view in_Local, TVisit in_Visit) {
    const CommentSpans comments(in_Section);
    std::size_t lFrom = 0;
    for (;;) {
        const std::size_t lTag = FindElementTag(in_Section, comments, in_Local, lFrom, false);
        if (lTag == KrdOebHtmlParser::kNone) {
            return;
        }
        const std::size_t lStart = in_Section.find(in_Local, lTag) + in_Local.size();
        std::size_t lEnd = in_Section.find(u"/>", lStart);
        if (lEnd == KrdOebHtmlParser::kNone) {
            lEnd = in_Section.size();
        }
        in_Visit(wstring_view(in_Section).substr(lStart, lEnd - lStart));
        lFrom = lStart;
    }
}

// Where the attribute's value begins in the tag [in_lTag, in_lTagEnd): the attribute with or
// without a prefix ("role", "opf:role"), "=" and an opening double quote; kNone when the tag
// has none.
std::size_t FindAttributeValue(wstring_view in_Text, std::size_t in_lTag, std::size_t in_lTagEnd,
                               wstring_view in_Attribute) {
    const wstring_view tag = in_Text.substr(0, in_lTagEnd);
    for (std::size_t lName = tag.find(in_Attribute, in_lTag); lName != KrdOebHtmlParser::kNone;
         lName = tag.find(in_Attribute, lName + 1)) {
        const char16_t cBefore = in_Text[lName - 1];
        if (cBefore != u':' && !IsSeparatorAt(in_Text, lName - 1)) {
            continue;
        }
        std::size_t p = lName + in_Attribute.size();
        while (p < in_lTagEnd && IsSeparatorAt(in_Text, p)) {
            ++p;
        }
        if (p >= in_lTagEnd || in_Text[p] != u'=') {
            continue;
        }
        ++p;
        while (p < in_lTagEnd && IsSeparatorAt(in_Text, p)) {
            ++p;
        }
        return p < in_lTagEnd && in_Text[p] == u'"' ? p + 1 : KrdOebHtmlParser::kNone;
    }
    return KrdOebHtmlParser::kNone;
}

}  // namespace

KrdOEBPackage::KrdOEBPackage() : m_TemplateName(u"OEB"), m_MergingLevel(u"2"), m_OpenLevel(u"1") {}

KrdOEBPackage::~KrdOEBPackage() = default;

bool KrdOEBPackage::SetFolder(const wstring& in_Folder) {
    KrdOEBMetaData finder;
    wstring path;
    if (finder.GetFilePath(path, KrdOEBMetaData::kPackageFile, &in_Folder)) {
        m_FilePath += path;
    }
    return false;
}

bool KrdOEBPackage::Read() {
    wstring bytes;
    if (m_FilePath.empty()) {
        return false;
    }
    plat::Result<plat::fs::File> file = OpenSourceFile(m_FilePath);
    m_bRefused = !file && plat::fs::LeadsOutside(file.GetStatus());
    if (!file || !ReadTextFile(*file, bytes)) {
        return false;
    }
    // The package's values reach the book as text in its code page, as its documents do; a
    // package in an unknown character set keeps its bytes.
    const std::string raw = NarrowText(bytes);
    m_DeclaredCharset = XmlDeclaredCharset(raw);
    wstring text;
    std::string problem;
    if (DecodeSourceText(raw, {}, text, problem) == KrdSourceDecoding::kUndecodable) {
        text = std::move(bytes);
    }
    m_Metadata = FindElement(text, u"metadata");
    m_Manifest = FindElement(text, u"manifest");
    m_Spine = FindElement(text, u"spine");
    return true;
}

wstring KrdOEBPackage::FindElement(wstring_view in_Text, wstring_view in_Name) {
    const wstring lower = ToLowerText(in_Text);
    const wstring local = ToLowerText(LocalName(in_Name));
    const CommentSpans comments(lower);
    const std::size_t lStart = FindElementTag(lower, comments, local, 0, false);
    if (lStart == KrdOebHtmlParser::kNone) {
        return wstring();
    }
    const std::size_t lClose = lower.find(u'>', lStart);
    if (lClose == KrdOebHtmlParser::kNone || lower[lClose - 1] == u'/') {
        return wstring();
    }
    const std::size_t lContent = lClose + 1;
    std::size_t lEnd = FindElementTag(lower, comments, local, lContent, true);
    if (lEnd == KrdOebHtmlParser::kNone) {
        lEnd = lower.size();
    }
    return wstring(in_Text.substr(lContent, lEnd - lContent));
}

wstring KrdOEBPackage::FindFilteredElements(wstring_view in_Text, wstring_view in_Name,
                                            wstring_view in_Attribute, wstring_view in_Value) {
    const wstring_view local = LocalName(in_Name);
    const CommentSpans comments(in_Text);
    wstring result;
    std::size_t lFrom = 0;
    for (;;) {
        const std::size_t lElement = FindElementTag(in_Text, comments, local, lFrom, false);
        if (lElement == KrdOebHtmlParser::kNone) {
            return result;
        }
        const std::size_t lTagEnd = in_Text.find(u'>', lElement);
        if (lTagEnd == KrdOebHtmlParser::kNone) {
            return result;
        }
        const std::size_t lContentEnd = FindElementTag(in_Text, comments, local, lTagEnd + 1, true);
        const std::size_t lValue = FindAttributeValue(in_Text, lElement, lTagEnd, in_Attribute);
        if (lValue != KrdOebHtmlParser::kNone) {
            const std::size_t lQuote = in_Text.find(u'"', lValue);
            if (lQuote < lTagEnd && in_Text.substr(lValue, lQuote - lValue) == in_Value) {
                if (!result.empty()) {
                    result += u" ; ";
                }
                const std::size_t lEnd =
                    lContentEnd == KrdOebHtmlParser::kNone ? in_Text.size() : lContentEnd;
                result += in_Text.substr(lTagEnd + 1, lEnd - lTagEnd - 1);
            }
        }
        if (lContentEnd == KrdOebHtmlParser::kNone) {
            return result;
        }
        lFrom = lContentEnd + 1;
    }
}

int KrdOEBPackage::LanguageCode(wstring_view in_Language) {
    const wstring language = ToLowerText(in_Language);
    if (language.size() < 2) {
        return 2;
    }
    const wstring_view first = wstring_view(language).substr(0, 2);
    struct Code {
        const char16_t* m_pLetters;
        int m_lCode;
    };
    static const Code kCodes[] = {{u"nl", 1},  {u"en", 2},  {u"fr", 3},  {u"de", 4},  {u"it", 5},
                                  {u"pt", 6},  {u"es", 7},  {u"da", 9},  {u"fi", 10}, {u"sv", 12},
                                  {u"tr", 13}, {u"pl", 14}, {u"cs", 15}, {u"sk", 16}};
    if (first == u"no") {
        if (language.size() > 2 && language[2] == u'-') {
            return language.find(u"nynorsk", 3) != KrdOebHtmlParser::kNone ? 11 : 8;
        }
        return 11;
    }
    for (const Code& code : kCodes) {
        if (first == code.m_pLetters) {
            return code.m_lCode;
        }
    }
    return 2;
}

wstring KrdOEBPackage::Cached(wstring& io_Value, wstring_view in_Element) {
    if (io_Value.empty()) {
        io_Value = FindElement(m_Metadata, in_Element);
    }
    return io_Value;
}

wstring KrdOEBPackage::GetTitle() {
    return Cached(m_Title, u"dc:title");
}

wstring KrdOEBPackage::GetPublisher() {
    return Cached(m_Publisher, u"dc:publisher");
}

wstring KrdOEBPackage::GetIdentifier() {
    return Cached(m_Identifier, u"dc:identifier");
}

wstring KrdOEBPackage::GetDate() {
    return Cached(m_Date, u"dc:date");
}

wstring KrdOEBPackage::GetRights() {
    return Cached(m_Rights, u"dc:rights");
}

wstring KrdOEBPackage::GetDescription() {
    return Cached(m_Description, u"dc:description");
}

wstring KrdOEBPackage::GetAuthors() {
    if (m_Authors.empty()) {
        m_Authors = FindFilteredElements(m_Metadata, u"dc:creator", u"role", u"aut");
    }
    return m_Authors;
}

wstring KrdOEBPackage::GetIsbn() {
    if (m_IsbnList.empty()) {
        m_IsbnList = FindFilteredElements(m_Metadata, u"dc:identifier", u"scheme", u"isbn");
    }
    return m_IsbnList;
}

wstring KrdOEBPackage::GetLanguageCode() {
    if (m_LanguageCode.empty()) {
        wstring code;
        FormatULong(
            code, static_cast<std::uint32_t>(LanguageCode(FindElement(m_Metadata, u"dc:language"))),
            false);
        m_LanguageCode = code;
    }
    return m_LanguageCode;
}

void KrdOebPackageManifest::Load(const wstring& in_Section) {
    m_Items.clear();
    m_FirstById.clear();
    m_FirstByHref.clear();
    m_lIndex = 0;
    ForEachEntry(in_Section, u"item", [this](wstring_view in_Entry) {
        if (wstring trimmed; !TrimSeparators(in_Entry, trimmed)) {
            return;
        }
        KrdOebPackageManifestItem item;
        std::size_t lPosition = 0;
        wstring name;
        wstring value;
        for (int i = 0; i < 3 && NextPair(in_Entry, lPosition, name, value); ++i) {
            if (name == u"id") {
                item.m_Id = value;
            } else if (name == u"href") {
                // The file the package names, as its folder holds it ("a%20b.html" is
                // "a b.html", "sub/../b.html" is "b.html"); an href that leads out of the
                // folder stays as written, to be refused where it is opened.
                if (!ResolveOebAddress(wstring_view(), value, item.m_Href)) {
                    item.m_Href = value;
                }
            } else if (name == u"media-type") {
                item.m_MediaType = value;
            }
        }
        m_FirstById.emplace(item.m_Id, m_Items.size());
        m_FirstByHref.emplace(item.m_Href, m_Items.size());
        m_Items.push_back(std::move(item));
    });
}

bool KrdOebPackageManifest::FindItem(wstring_view in_Key, bool in_bById) {
    const std::unordered_map<wstring, std::size_t>& first = in_bById ? m_FirstById : m_FirstByHref;
    const auto found = first.find(wstring(in_Key));
    if (found == first.end()) {
        return false;
    }
    m_lIndex = found->second;
    return true;
}

bool KrdOebPackageManifest::SelectIndex(std::size_t in_lIndex) {
    if (in_lIndex >= m_Items.size()) {
        return false;
    }
    m_lIndex = in_lIndex;
    return true;
}

KrdOebPackageManifestItem* KrdOebPackageManifest::GetCurrentItem() {
    return m_lIndex < m_Items.size() ? &m_Items[m_lIndex] : nullptr;
}

void KrdOebPackageSpine::Load(const wstring& in_Section) {
    m_Idrefs.clear();
    m_lNext = 0;
    ForEachEntry(in_Section, u"itemref", [this](wstring_view in_Entry) {
        std::size_t lPosition = 0;
        wstring name;
        wstring value;
        while (NextPair(in_Entry, lPosition, name, value)) {
            if (name == u"idref") {
                // An entry without an idref would end the reading order: it adds nothing.
                if (!value.empty()) {
                    m_Idrefs.push_back(value);
                }
                return;
            }
        }
    });
}

wstring KrdOebPackageSpine::Next() {
    if (m_lNext >= m_Idrefs.size()) {
        return wstring();
    }
    return m_Idrefs[m_lNext++];
}
