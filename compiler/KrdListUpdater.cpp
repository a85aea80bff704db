#include "compiler/KrdListUpdater.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "html/KruArticleHyperlink.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "storage/KrdTable.h"

namespace {

const char* const kListRecordIDField = "ID";
const char* const kRefListField = "REFLIST";
const char* const kEmbedListField = "EMBEDLIST";
const char* const kViewDataField = "VIEWDATA";
// The fields of a view-data record that a copy into the update table carries over, in order.
const char* const kCopiedViewdataFields[] = {"ID",       "CAPTION", "HOTSPOT",   "FORMAT",
                                             "LOCATION", "FORMAT2", "LOCATION2", "VIEWDATA2"};

// The article link's opener in its canonical form, and the tag closer.
const char16_t kLinkOpener[] = u"<A HREF=\"ql:";
const char16_t kTagCloser[] = u"\">";
// The value of an article link's "href" as it stands in an "<a" tag of any letter case
// (the Open eBook import writes lower case), in double or single quotes: the hyperlink
// starts after the quote.
const char16_t* const kHrefOpeners[] = {u"href=\"ql:", u"HREF=\"ql:", u"href='ql:", u"HREF='ql:"};
constexpr std::size_t kHrefPrefixLength = 6;  // href="
// The end tag of a link, in either case.
const char16_t* const kLinkClosers[] = {u"</A>", u"</a>"};
constexpr std::size_t kLinkCloserLength = 4;
// The attributes an anchor is written with: a name (the link's own form, with or without
// "ql:") or an element's id (the anchor's name as it stands).
const char16_t* const kAnchorNames[] = {u"name", u"NAME"};
const char16_t* const kAnchorIds[] = {u"id", u"ID"};
// The embedded-media marker and its end.
const char16_t kMarkerOpener[] = u"<!EMBEDDED=";
const char16_t kMarkerCloser[] = u">";

constexpr std::size_t Length(const char16_t* in_pText) {
    return std::char_traits<char16_t>::length(in_pText);
}

bool IsBlankUnit(char16_t in_c) {
    return in_c == u' ' || in_c == u'\t' || in_c == u'\r' || in_c == u'\n';
}

// The length of a link's text that begins at the position: up to the first in_End or blank
// after it, else to the end of the text.
std::size_t LinkTextLength(const wstring& in_Text, std::size_t in_lPosition, wstring_view in_End) {
    const std::size_t lEnd = std::min(
        {in_Text.find(in_End, in_lPosition), in_Text.find(u' ', in_lPosition), in_Text.size()});
    return lEnd - in_lPosition;
}

// The first of the texts at or after the position: its start, npos when none.
std::size_t FindFirstOf(const wstring& in_Text, const char16_t* const* in_pTexts,
                        std::size_t in_lCount, std::size_t in_lFrom) {
    std::size_t lFirst = wstring::npos;
    for (std::size_t i = 0; i < in_lCount; ++i) {
        lFirst = std::min(lFirst, in_Text.find(in_pTexts[i], in_lFrom));
    }
    return lFirst;
}

// Whether the text holds one of the attributes standing alone (after a blank), "=" and a
// quoted value equal to one of the values.
bool HasAttributeValue(const wstring& in_Text, const char16_t* const (&in_Names)[2],
                       std::initializer_list<wstring> in_Values) {
    for (const char16_t* pName : in_Names) {
        const std::size_t lName = Length(pName);
        for (std::size_t lAt = in_Text.find(pName); lAt != wstring::npos;
             lAt = in_Text.find(pName, lAt + 1)) {
            std::size_t p = lAt + lName;
            if (lAt == 0 || !IsBlankUnit(in_Text[lAt - 1]) || p + 1 >= in_Text.size() ||
                in_Text[p] != u'=' || (in_Text[p + 1] != u'"' && in_Text[p + 1] != u'\'')) {
                continue;
            }
            p += 2;
            const std::size_t lClose = in_Text.find(in_Text[p - 1], p);
            if (lClose == wstring::npos) {
                continue;
            }
            const wstring_view value = wstring_view(in_Text).substr(p, lClose - p);
            for (const wstring& wanted : in_Values) {
                if (value == wanted) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The list's bytes as they are stored.
std::vector<std::uint8_t> ListBytes(const KrdIdList& in_List) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in_List.GetByteLength()));
    in_List.CopyTo(bytes);
    return bytes;
}

// The id that an article hyperlink names in this book: 0 for a malformed link or one into
// another book.
std::uint32_t LocalArticleID(const wstring& in_Link) {
    KruArticleHyperlink link;
    const int lForm = link.Parse(in_Link);
    if (lForm != KruArticleHyperlink::kArticleOnly && lForm != KruArticleHyperlink::kWithTarget) {
        return 0;
    }
    return static_cast<std::uint32_t>(ParseDecimal(link.GetArticleID()));
}

}  // namespace

// ---- KrdListUpdater

KrdListUpdater::KrdListUpdater(KrdQLBook* in_pBook, KrdBookCompiler* in_pCompiler)
    : m_pCompiler(in_pCompiler), m_pBook(in_pBook) {
    if (m_pBook != nullptr) {
        m_pTreeTable = m_pBook->OpenTreeTable(1);
    }
    OpenViewdataTables();
}

KrdListUpdater::~KrdListUpdater() = default;

void KrdListUpdater::OpenViewdataTables() {
    m_pUpdateViewdataTable.reset();
    m_pViewdataTable.reset();
    m_pSecondViewdataTable.reset();
    if (m_pBook == nullptr) {
        return;
    }
    const auto openTable = [&](int in_lKind, int in_lLocation) -> std::unique_ptr<KrdTable> {
        wstring path;
        if (!m_pBook->GetKindPath(path, in_lKind, in_lLocation, false)) {
            return nullptr;
        }
        return OpenExistingTable(m_lTableType, path);
    };
    m_pUpdateViewdataTable =
        openTable(KrdLibraryKind::kUpdateViewdataTable, KrdPathLocation::kDataOrSecondary);
    m_pViewdataTable =
        openTable(KrdLibraryKind::kBookViewdataTable, KrdPathLocation::kDataOrSecondary);
    m_pSecondViewdataTable =
        openTable(KrdLibraryKind::kViewdataTable, KrdPathLocation::kSecondaryOnly);
}

KrdTable* KrdListUpdater::FindViewdataRecord(std::uint32_t in_lID) {
    for (KrdTable* pTable :
         {m_pUpdateViewdataTable.get(), m_pViewdataTable.get(), m_pSecondViewdataTable.get()}) {
        if (pTable != nullptr && pTable->SeekUInt32(in_lID, kListRecordIDField, true) == 0) {
            return pTable;
        }
    }
    return nullptr;
}

bool KrdListUpdater::WriteViewdata(KrdTable* io_pFound, const wstring& in_Text) {
    KrdTable* pUpdate = m_pUpdateViewdataTable.get();
    if (io_pFound == nullptr || pUpdate == nullptr) {
        return false;
    }
    if (io_pFound == pUpdate) {
        return pUpdate->AssignString(kViewDataField, in_Text) == 0 && pUpdate->Flush() == 0;
    }
    // The record moves into the update table with its new text; the book's own view data
    // stays as it was installed. The other fields are copied as their stored bytes, so that
    // media data kept in the record stay exactly as they were.
    std::vector<std::vector<std::uint8_t>> values;
    for (const char* pField : kCopiedViewdataFields) {
        if (!ReadFieldBytes(*io_pFound, pField, values.emplace_back())) {
            return false;  // the table keeps why
        }
    }
    if (pUpdate->AppendStart() != 0 || pUpdate->Blank() != 0 ||
        pUpdate->AssignString(kViewDataField, in_Text) != 0) {
        return false;
    }
    for (std::size_t lField = 0; lField < values.size(); ++lField) {
        const std::vector<std::uint8_t>& value = values[lField];
        if (pUpdate->AssignBytes(kCopiedViewdataFields[lField], value.data(),
                                 static_cast<std::uint32_t>(value.size())) != 0) {
            return false;
        }
    }
    return pUpdate->Append() == 0;
}

bool KrdListUpdater::UpdateRefList(std::uint32_t in_lObjectID, std::uint32_t, int in_lMode) {
    if (!m_pTreeTable) {
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadFieldBytes(*m_pTreeTable, kRefListField, bytes)) {
        return false;  // the tree table keeps why: a list it cannot read is not rewritten
    }
    KrdIdList list;
    list.SetBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()),
                   static_cast<std::int32_t>(bytes.size()), 4000);
    bool bAnswer = true;
    if (in_lMode == kAddReference) {
        bAnswer = list.Add(in_lObjectID);
    } else if (in_lMode == kRemoveReference) {
        bAnswer = list.Remove(in_lObjectID);
    }
    const std::vector<std::uint8_t> changed = ListBytes(list);
    if (changed != bytes &&
        (m_pTreeTable->AssignBytes(kRefListField, changed.data(),
                                   static_cast<std::uint32_t>(changed.size())) != 0 ||
         m_pTreeTable->Flush() != 0)) {
        return false;  // the tree table keeps the cause
    }
    return bAnswer;
}

bool KrdListUpdater::WriteEmbedList(std::uint32_t in_lObjectID, const KrdIdList& in_List) {
    if (!SeekTree(in_lObjectID)) {
        return false;
    }
    const std::vector<std::uint8_t> bytes = ListBytes(in_List);
    return m_pTreeTable->AssignBytes(kEmbedListField, bytes.data(),
                                     static_cast<std::uint32_t>(bytes.size())) == 0 &&
           m_pTreeTable->Flush() == 0;
}

bool KrdListUpdater::AddReferences(const wstring& in_Text, std::uint32_t in_lObjectID,
                                   bool in_bCollect) {
    return ProcessText(in_Text, in_lObjectID, kAddReference, in_bCollect);
}

bool KrdListUpdater::RemoveReferences(const wstring& in_Text, std::uint32_t in_lObjectID) {
    return ProcessText(in_Text, in_lObjectID, kRemoveReference, false);
}

bool KrdListUpdater::RemoveLink(wstring&, std::uint32_t) {
    return false;
}

bool KrdListUpdater::ProcessText(const wstring& in_Text, std::uint32_t in_lObjectID, int in_lMode,
                                 bool in_bCollect) {
    if (in_Text.empty()) {
        return true;
    }
    bool bResult = true;
    KrdIdList collected;
    std::size_t lPosition = 0;
    std::size_t lLength = 0;
    while (FindNextLink(in_Text, lPosition, lLength)) {
        std::uint32_t lTargetID = 0;
        const bool bValid = CheckLink(in_lObjectID, in_Text.substr(lPosition, lLength), lTargetID);
        if (!bValid) {
            bResult = false;
        } else if (!m_bNoBackReferences && lTargetID != 0 &&
                   !UpdateRefList(in_lObjectID, lTargetID, in_lMode) && in_lMode == kAddReference) {
            // A removal answers false also for an object the list did not hold, which is no
            // failure; an addition that fails leaves the target without its back reference.
            bResult = false;
        }
        if (in_bCollect) {
            collected.Add(lTargetID);
        }
    }
    if (in_bCollect) {
        if (FindViewdataRecord(in_lObjectID) != nullptr) {
            bResult = WriteEmbedList(in_lObjectID, collected) && bResult;
        } else {
            if (m_pCompiler != nullptr) {
                m_pCompiler->AskNumberMessage(kNoViewdataMessage, in_lObjectID);
            }
            bResult = false;
        }
    }
    return bResult;
}

bool KrdListUpdater::RemoveLinksToObject(std::uint32_t in_lObjectID,
                                         const std::uint8_t* in_pReferrers,
                                         std::uint32_t in_lByteLength) {
    if (in_pReferrers == nullptr || in_lByteLength == 0) {
        return true;
    }
    KrdIdList referrers;
    referrers.SetBuffer(in_pReferrers, static_cast<std::int32_t>(in_lByteLength),
                        static_cast<std::int32_t>(in_lByteLength), 4);
    bool bResult = true;
    for (std::uint32_t lReferrer = referrers.First(); lReferrer != 0;
         lReferrer = referrers.Next()) {
        KrdTable* pFound = FindViewdataRecord(lReferrer);
        if (pFound == nullptr) {
            continue;
        }
        wstring text;
        if (pFound->GetString(kViewDataField, text) != 0) {
            bResult = false;  // the referrer's text cannot be read, so its link stays
            continue;
        }
        const wstring before = text;
        if (!RemoveLink(text, in_lObjectID)) {
            bResult = false;
        }
        if (text != before && !WriteViewdata(pFound, text)) {
            bResult = false;
        }
    }
    return bResult;
}

bool KrdListUpdater::FindLinkFrom(const wstring& in_Text, const char16_t* in_pStart,
                                  std::size_t in_lSkip, std::size_t& io_lPosition,
                                  std::size_t& io_lLength) const {
    const std::size_t lStart = in_Text.find(in_pStart, io_lPosition);
    if (lStart == wstring::npos) {
        return false;
    }
    io_lPosition = lStart + in_lSkip;
    io_lLength = LinkTextLength(in_Text, io_lPosition, GetLinkEnd());
    return true;
}

bool KrdListUpdater::SeekTree(std::uint32_t in_lID) {
    return m_pTreeTable && m_pTreeTable->SeekUInt32(in_lID, kListRecordIDField, true) == 0;
}

void KrdListUpdater::AskLinkMessage(std::int32_t in_lNumber, std::uint32_t in_lObjectID,
                                    std::uint32_t in_lTargetID, const wstring* in_pText3) {
    if (m_pCompiler == nullptr) {
        return;
    }
    const wstring object = MessageNumberText(in_lObjectID);
    const wstring target = MessageNumberText(in_lTargetID);
    m_pCompiler->AskMessage(in_lNumber, &object, &target, in_pText3);
}

// ---- KrdMEListUpdater

KrdMEListUpdater::KrdMEListUpdater(KrdQLBook* in_pBook, KrdBookCompiler* in_pCompiler)
    : KrdListUpdater(in_pBook, in_pCompiler) {}

KrdMEListUpdater::~KrdMEListUpdater() = default;

const char16_t* KrdMEListUpdater::GetLinkStart() const {
    return kLinkOpener;
}

const char16_t* KrdMEListUpdater::GetLinkEnd() const {
    return kTagCloser;
}

std::int32_t KrdMEListUpdater::GetBadLinkMessage() const {
    return kBadLinkMessage;
}

bool KrdMEListUpdater::FindNextLink(const wstring& in_Text, std::size_t& io_lPosition,
                                    std::size_t& io_lLength) const {
    std::size_t lFrom = io_lPosition;
    for (;;) {
        const std::size_t lHref =
            FindFirstOf(in_Text, kHrefOpeners, std::size(kHrefOpeners), lFrom);
        if (lHref == wstring::npos) {
            return false;
        }
        lFrom = lHref + 1;
        // Only the "href" of an "<a" tag is an article link.
        const std::size_t lTag = in_Text.rfind(u'<', lHref);
        if (lTag == wstring::npos || lTag + 2 >= in_Text.size() ||
            (in_Text[lTag + 1] != u'a' && in_Text[lTag + 1] != u'A') ||
            !IsBlankUnit(in_Text[lTag + 2]) || in_Text.find(u'>', lTag) < lHref) {
            continue;
        }
        io_lPosition = lHref + kHrefPrefixLength;
        // The value ends at its closing quote, the one that opened it.
        io_lLength = LinkTextLength(in_Text, io_lPosition,
                                    wstring_view(in_Text).substr(io_lPosition - 1, 1));
        return true;
    }
}

bool KrdMEListUpdater::CheckLink(std::uint32_t in_lObjectID, const wstring& in_Link,
                                 std::uint32_t& io_lTargetID) {
    io_lTargetID = 0;
    KruArticleHyperlink link;
    const int lForm = link.Parse(in_Link);
    if (lForm == KruArticleHyperlink::kMalformed) {
        return false;
    }
    if (lForm == KruArticleHyperlink::kWithISBN ||
        lForm == KruArticleHyperlink::kWithISBNAndTarget) {
        // Another book's article: not this book's to check.
        return true;
    }
    io_lTargetID = static_cast<std::uint32_t>(ParseDecimal(link.GetArticleID()));
    const bool bAnchor = lForm == KruArticleHyperlink::kWithTarget;
    if ((io_lTargetID != in_lObjectID || bAnchor) && SeekTree(io_lTargetID)) {
        if (!bAnchor) {
            return true;
        }
        // The target's text must hold the anchor. A target without view data holds none.
        KrdTable* pViewdata = FindViewdataRecord(io_lTargetID);
        wstring text;
        if (pViewdata != nullptr) {
            // A failed read leaves the default: no text, so the link is reported as missing
            // its anchor and the check fails.
            static_cast<void>(pViewdata->GetString(kViewDataField, text));
        }
        if (pViewdata != nullptr && FindAnchor(text, link.GetArticleID(), link.GetTarget())) {
            return true;
        }
        const wstring anchor = link.GetTarget();
        AskLinkMessage(kMissingAnchorMessage, in_lObjectID, io_lTargetID, &anchor);
        return false;
    }
    AskLinkMessage(GetBadLinkMessage(), in_lObjectID, io_lTargetID, nullptr);
    return false;
}

bool KrdMEListUpdater::FindAnchor(const wstring& in_Text, const wstring& in_Article,
                                  const wstring& in_Anchor) {
    const wstring link = in_Article + u";target=" + in_Anchor;
    return HasAttributeValue(in_Text, kAnchorNames, {u"ql:" + link, link}) ||
           HasAttributeValue(in_Text, kAnchorIds, {in_Anchor});
}

bool KrdMEListUpdater::RemoveLink(wstring& io_Text, std::uint32_t in_lObjectID) {
    std::size_t lPosition = 0;
    std::size_t lLength = 0;
    while (FindNextLink(io_Text, lPosition, lLength)) {
        const std::size_t lOpener = io_Text.rfind(u'<', lPosition);
        const std::size_t lCloser = io_Text.find(u'>', lPosition);
        if (lCloser == wstring::npos ||
            LocalArticleID(io_Text.substr(lPosition, lLength)) != in_lObjectID) {
            continue;
        }
        // The opening tag goes, then the first "</A>" after the link text; the text stays.
        io_Text.erase(lOpener, lCloser + 1 - lOpener);
        const std::size_t lEndTag =
            FindFirstOf(io_Text, kLinkClosers, std::size(kLinkClosers), lOpener);
        if (lEndTag != wstring::npos) {
            io_Text.erase(lEndTag, kLinkCloserLength);
        }
        lPosition = lOpener;
    }
    return true;
}

// ---- KrdAmiListUpdater

KrdAmiListUpdater::KrdAmiListUpdater(KrdQLBook* in_pBook, KrdBookCompiler* in_pCompiler)
    : KrdListUpdater(in_pBook, in_pCompiler) {}

KrdAmiListUpdater::~KrdAmiListUpdater() = default;

const char16_t* KrdAmiListUpdater::GetLinkStart() const {
    return kMarkerOpener;
}

const char16_t* KrdAmiListUpdater::GetLinkEnd() const {
    return kMarkerCloser;
}

std::int32_t KrdAmiListUpdater::GetBadLinkMessage() const {
    return kBadMarkerMessage;
}

bool KrdAmiListUpdater::FindNextLink(const wstring& in_Text, std::size_t& io_lPosition,
                                     std::size_t& io_lLength) const {
    return FindLinkFrom(in_Text, GetLinkStart(), Length(kMarkerOpener), io_lPosition, io_lLength);
}

bool KrdAmiListUpdater::CheckLink(std::uint32_t in_lObjectID, const wstring& in_Link,
                                  std::uint32_t& io_lTargetID) {
    io_lTargetID = static_cast<std::uint32_t>(ParseDecimal(in_Link));
    if (io_lTargetID != in_lObjectID && SeekTree(io_lTargetID)) {
        return true;
    }
    AskLinkMessage(GetBadLinkMessage(), in_lObjectID, io_lTargetID, nullptr);
    return false;
}

bool KrdAmiListUpdater::RemoveLink(wstring& io_Text, std::uint32_t in_lObjectID) {
    std::size_t lPosition = 0;
    std::size_t lLength = 0;
    while (FindNextLink(io_Text, lPosition, lLength)) {
        const std::size_t lMarker = lPosition - Length(kMarkerOpener);
        const std::size_t lEnd = io_Text.find(kMarkerCloser, lPosition);
        if (lEnd == wstring::npos || static_cast<std::uint32_t>(ParseDecimal(
                                         io_Text.substr(lPosition, lLength))) != in_lObjectID) {
            continue;
        }
        io_Text.erase(lMarker, lEnd + Length(kMarkerCloser) - lMarker);
        lPosition = lMarker;
    }
    return true;
}
