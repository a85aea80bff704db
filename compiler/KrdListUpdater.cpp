#include "compiler/KrdListUpdater.h"

#include <vector>

#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "html/KruArticleHyperlink.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"

namespace {

const char* const kListRecordIDField = "ID";
const char* const kRefListField = "REFLIST";
const char* const kEmbedListField = "EMBEDLIST";
const char* const kViewDataField = "VIEWDATA";
// The fields of a view-data record that a copy into the update table carries over, in order.
const char* const kCopiedViewdataFields[] = {"ID",       "CAPTION", "HOTSPOT",   "FORMAT",
                                             "LOCATION", "FORMAT2", "LOCATION2", "VIEWDATA2"};

// The article link's opener, the part of it before the hyperlink, and the tag closer.
const char16_t kLinkOpener[] = u"<A HREF=\"ql:";
constexpr std::size_t kLinkPrefixLength = 9;  // <A HREF="
const char16_t kTagCloser[] = u"\">";
const char16_t kLinkCloser[] = u"</A>";
// The anchor opener and the part of it before the hyperlink.
const char16_t kAnchorOpener[] = u"<A NAME=\"ql:";
constexpr std::size_t kAnchorPrefixLength = 9;  // <A NAME="
// The embedded-media marker and its end.
const char16_t kMarkerOpener[] = u"<!EMBEDDED=";
const char16_t kMarkerCloser[] = u">";

constexpr std::size_t Length(const char16_t* in_pText) {
    return std::char_traits<char16_t>::length(in_pText);
}

// The raw bytes of a memo field of the current record.
std::vector<std::uint8_t> ReadBytes(KrdTable& io_Table, const char* in_pField) {
    std::vector<std::uint8_t> bytes(io_Table.GetFieldLength(in_pField));
    if (!bytes.empty()) {
        const std::int32_t lRead =
            io_Table.GetBytes(in_pField, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        bytes.resize(lRead > 0 ? static_cast<std::size_t>(lRead) : 0);
    }
    return bytes;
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
        values.push_back(ReadBytes(*io_pFound, pField));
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
    const std::vector<std::uint8_t> bytes = ReadBytes(*m_pTreeTable, kRefListField);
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
    if (changed != bytes) {
        m_pTreeTable->AssignBytes(kRefListField, changed.data(),
                                  static_cast<std::uint32_t>(changed.size()));
        m_pTreeTable->Flush();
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
        } else if (!m_bNoBackReferences && lTargetID != 0) {
            UpdateRefList(in_lObjectID, lTargetID, in_lMode);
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
        pFound->GetString(kViewDataField, text);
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
    std::size_t lEnd = in_Text.find(GetLinkEnd(), io_lPosition);
    const std::size_t lBlank = in_Text.find(u' ', io_lPosition);
    if (lBlank < lEnd) {
        lEnd = lBlank;
    }
    if (lEnd == wstring::npos) {
        lEnd = in_Text.size();
    }
    io_lLength = lEnd - io_lPosition;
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
    return FindLinkFrom(in_Text, GetLinkStart(), kLinkPrefixLength, io_lPosition, io_lLength);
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
            pViewdata->GetString(kViewDataField, text);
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
    for (std::size_t lStart = in_Text.find(kAnchorOpener); lStart != wstring::npos;
         lStart = in_Text.find(kAnchorOpener, lStart + 1)) {
        const std::size_t lLink = lStart + kAnchorPrefixLength;
        const std::size_t lEnd = in_Text.find(kTagCloser, lLink);
        KruArticleHyperlink anchor;
        const wstring text =
            in_Text.substr(lLink, lEnd == wstring::npos ? wstring::npos : lEnd - lLink);
        if (anchor.Parse(text) == KruArticleHyperlink::kMalformed) {
            return false;
        }
        if (anchor.GetArticleID() == in_Article && anchor.GetTarget() == in_Anchor) {
            return true;
        }
    }
    return false;
}

bool KrdMEListUpdater::RemoveLink(wstring& io_Text, std::uint32_t in_lObjectID) {
    std::size_t lPosition = 0;
    std::size_t lLength = 0;
    while (FindNextLink(io_Text, lPosition, lLength)) {
        const std::size_t lOpener = lPosition - kLinkPrefixLength;
        const std::size_t lCloser = io_Text.find(kTagCloser, lPosition);
        if (lCloser == wstring::npos ||
            LocalArticleID(io_Text.substr(lPosition, lLength)) != in_lObjectID) {
            continue;
        }
        // The opening tag goes, then the first "</A>" after the link text; the text stays.
        io_Text.erase(lOpener, lCloser + Length(kTagCloser) - lOpener);
        const std::size_t lEndTag = io_Text.find(kLinkCloser, lOpener);
        if (lEndTag != wstring::npos) {
            io_Text.erase(lEndTag, Length(kLinkCloser));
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
