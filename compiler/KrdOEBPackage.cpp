#include "compiler/KrdOEBPackage.h"

#include "compiler/KrdOEBMetaData.h"
#include "compiler/KrdOebHtmlParser.h"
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

// The entries of a section that start with the tag outside comments, each running from
// after the tag to the next "/>" (to the end of the section when there is none).
template <class TVisit>
void ForEachEntry(const wstring& in_Section, wstring_view in_Tag, TVisit in_Visit) {
    KrdOebHtmlParser scanner(in_Section);
    std::size_t lFrom = 0;
    for (;;) {
        const std::size_t lTag = scanner.FindTag(lFrom, in_Tag);
        if (lTag == KrdOebHtmlParser::kNone) {
            return;
        }
        const std::size_t lStart = lTag + in_Tag.size();
        std::size_t lEnd = scanner.FindText(u"/>", lStart);
        if (lEnd == KrdOebHtmlParser::kNone) {
            lEnd = in_Section.size();
        }
        in_Visit(wstring_view(in_Section).substr(lStart, lEnd - lStart));
        lFrom = lStart;
    }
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
    wstring text;
    if (m_FilePath.empty() || !ReadTextFile(m_FilePath, text)) {
        return false;
    }
    m_Metadata = FindElement(text, u"metadata");
    m_Manifest = FindElement(text, u"manifest");
    m_Spine = FindElement(text, u"spine");
    return true;
}

wstring KrdOEBPackage::FindElement(wstring_view in_Text, wstring_view in_Name) {
    const wstring lower = ToLowerText(in_Text);
    const wstring name = ToLowerText(in_Name);
    const std::size_t lStart = lower.find(u"<" + name);
    if (lStart == KrdOebHtmlParser::kNone) {
        return wstring();
    }
    const std::size_t lClose = lower.find(u'>', lStart);
    if (lClose == KrdOebHtmlParser::kNone) {
        return wstring();
    }
    const std::size_t lContent = lClose + 1;
    std::size_t lEnd = lower.find(u"</" + name + u">", lContent);
    if (lEnd == KrdOebHtmlParser::kNone) {
        lEnd = lower.size();
    }
    return wstring(in_Text.substr(lContent, lEnd - lContent));
}

wstring KrdOEBPackage::FindFilteredElements(wstring_view in_Text, wstring_view in_Name,
                                            wstring_view in_Attribute, wstring_view in_Value) {
    const wstring open = u"<" + wstring(in_Name);
    const wstring close = u"</" + wstring(in_Name) + u">";
    wstring result;
    std::size_t lFrom = 0;
    for (;;) {
        const std::size_t lElement = in_Text.find(open, lFrom);
        if (lElement == KrdOebHtmlParser::kNone) {
            return result;
        }
        const std::size_t lTagEnd = in_Text.find(u'>', lElement);
        if (lTagEnd == KrdOebHtmlParser::kNone) {
            return result;
        }
        std::size_t lContentEnd = in_Text.find(close, lTagEnd + 1);
        const bool bClosed = lContentEnd != KrdOebHtmlParser::kNone;
        if (!bClosed) {
            lContentEnd = in_Text.size();
        }
        const std::size_t lAttribute = in_Text.find(in_Attribute, lElement);
        if (lAttribute == KrdOebHtmlParser::kNone) {
            return result;
        }
        if (lAttribute < lTagEnd) {
            std::size_t p = lAttribute + in_Attribute.size();
            while (p < lTagEnd && IsSeparatorAt(in_Text, p)) {
                ++p;
            }
            if (p < lTagEnd && in_Text[p] == u'=') {
                ++p;
                while (p < lTagEnd && IsSeparatorAt(in_Text, p)) {
                    ++p;
                }
                // The value between two double quotes inside the tag.
                wstring_view value;
                if (p < lTagEnd && in_Text[p] == u'"') {
                    const std::size_t lQuote = in_Text.find(u'"', p + 1);
                    if (lQuote != KrdOebHtmlParser::kNone && lQuote < lTagEnd) {
                        value = in_Text.substr(p + 1, lQuote - p - 1);
                    }
                }
                if (value == in_Value) {
                    if (!result.empty()) {
                        result += u" ; ";
                    }
                    result += in_Text.substr(lTagEnd + 1, lContentEnd - lTagEnd - 1);
                }
            }
        }
        if (!bClosed) {
            return result;
        }
        lFrom = lContentEnd + close.size();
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
    ForEachEntry(in_Section, u"<item", [this](wstring_view in_Entry) {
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
                item.m_Href = value;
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
    ForEachEntry(in_Section, u"<itemref", [this](wstring_view in_Entry) {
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
