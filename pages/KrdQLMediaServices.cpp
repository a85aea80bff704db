// The services of KrdQLMediaDO that every page operation relies on, and its operations that are
// not page generation proper: disk status and name, section texts, counts, identity tests.
//
// None of these reports an error: a missing table, book or library gives the empty or zero
// answer stated in the header.
#include <memory>
#include <string>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/PackedCounterText.h"
#include "foundation/files/KruPathText.h"
#include "foundation/net/KruRegistration.h"
#include "html/KrdNineDigitID.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdHostObject.h"
#include "library/KrdLibrary.h"
#include "library/KrdMediaDB.h"
#include "library/KrdOpenTable.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/http/Address.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"

namespace {

const char* const kIsbnTag = "ISBN";
const char* const kDiskNameField = "DISKNAME";
const char* const kNoteField = "USERNOTE";

// The media flags of the page text.
constexpr MediaFlags kFileReferenceFlag = 0x4;

const char16_t kSectionSeparator[] = u" - ";

// The library's swap table positioned on the book's record; null when the library has no
// swap table, it does not open or it does not hold the book. io_bHasTable tells whether the
// library names a swap table at all.
std::unique_ptr<KrdTable> OpenSwapRecord(KrdLibrary& io_Library, const wstring& in_Isbn,
                                         bool& io_bHasTable) {
    wstring path;
    io_bHasTable = io_Library.GetKindPath(path, KrdLibraryKind::kSwapTable,
                                          KrdPathLocation::kDataOrSecondary, false);
    if (!io_bHasTable) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pSwap = OpenExistingTable(1, path);
    if (!pSwap || pSwap->SeekString(in_Isbn, kIsbnTag, true) != 0) {
        return nullptr;
    }
    return pSwap;
}

}  // namespace

// ---- services

void KrdQLMediaDO::EnsureTemplatePrefs() {
    if (m_pTemplatePrefs == nullptr) {
        if (KrdBook* pBook = GetOwnerBook()) {
            m_pTemplatePrefs = pBook->GetTemplatePrefs();
        }
    }
    AppendBackslash(m_PageFolder);
    EnsureUserPreferences();
}

void KrdQLMediaDO::EnsureUserPreferences() {
    if (m_pUserPreferences == nullptr) {
        if (KrdLibrary* pLibrary = GetLibrary()) {
            m_pUserPreferences = &pLibrary->GetUserPreferences();
        }
    }
}

wstring& KrdQLMediaDO::FormatObjectID(wstring& io_Out, std::uint32_t in_lID) const {
    return FormatNineDigitID(io_Out, in_lID != 0 ? in_lID : GetIDValue());
}

std::uint32_t KrdQLMediaDO::GetIDValue() const {
    const KrdDOID* pID = GetLocalID();
    return pID != nullptr ? pID->GetValue() : 0;
}

wstring& KrdQLMediaDO::GetBookIDText(wstring& io_Out) {
    KrdBook* pBook = GetOwnerBook();
    const KrdBookDO* pRecord = pBook != nullptr ? pBook->GetBookDO() : nullptr;
    io_Out = pRecord != nullptr ? pRecord->GetISBN() : wstring();
    return io_Out;
}

void KrdQLMediaDO::CloseCachedTables() {
    // The update's view data goes last.
    for (std::size_t i = kCachedTableCount; i-- > 0;) {
        m_TableCache[i].reset();
    }
    m_pCachedTree.reset();
    KrdBook* pBook = GetOwnerBook();
    KrdLibrary* pLibrary = pBook != nullptr ? pBook->GetLibrary() : nullptr;
    if (pLibrary != nullptr && pLibrary->GetMediaDB() != nullptr) {
        pLibrary->GetMediaDB()->CloseAndDelete();
    }
    if (KrdLibrary* pOwnerLibrary = GetLibrary()) {
        wstring path;
        if (pOwnerLibrary->GetKindPath(path, KrdLibraryKind::kMediaDBTable,
                                       KrdPathLocation::kSecondaryOnly, true)) {
            NotifyFileReplaced(path);
        }
    }
}

void KrdQLMediaDO::CloseMediaDBTable() {
    m_TableCache[kCachedDiskMediaTable].reset();
    if (KrdLibrary* pLibrary = GetLibrary()) {
        pLibrary->CloseMediaDB();
    }
}

bool KrdQLMediaDO::RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption) {
    const void* pLent = GetAssociatedObject();
    if (!m_bPageFilterAllowed || pLent == nullptr) {
        return false;
    }
    // The object may be gone since it was lent: only one the library still knows is called,
    // and one it does not know is forgotten.
    KrdLibrary* pLibrary = GetLibrary();
    KrdHostObject* pHost = pLibrary != nullptr ? pLibrary->GetHostObjects().Find(pLent) : nullptr;
    if (pHost == nullptr) {
        SetAssociatedObject(nullptr);
        return false;
    }
    return pHost->FilterPage(in_lID, io_Page, in_lOption, IsArticleType());
}

wstring& KrdQLMediaDO::GetOnLoadScript(wstring& io_Out) const {
    io_Out = m_pTemplatePrefs != nullptr ? m_pTemplatePrefs->GetOnLoadFunction() : wstring();
    ReplaceFirst(io_Out, u"'**goof**", m_ScriptText);
    return io_Out;
}

wstring& KrdQLMediaDO::BuildBookMediaURL(bool in_bSecond, const wstring& in_IDText,
                                         wstring& io_URL) {
    KrdBook* pBook = GetOwnerBook();
    io_URL = pBook != nullptr ? pBook->GetUrlBase() : wstring();
    wstring value;
    ReplaceFirst(io_URL, u"**isbn**", KrdQLMediaDO::EscapeURLValue(GetBookIDText(value)));
    if (m_bEmbedded) {
        value = in_IDText;
    } else {
        FormatObjectID(value, 0);
    }
    ReplaceFirst(io_URL, u"**bookmediaaidee**", KrdQLMediaDO::EscapeURLValue(value));
    // The registration number is escaped by the registration itself; without one the token
    // stays.
    KruRegistration().SubstituteId(io_URL);
    ReplaceFirst(io_URL, u"**kenOlo**", m_bEmbedded ? u"true" : u"false");
    const unsigned lFormat = in_bSecond ? static_cast<std::uint16_t>(m_sSecondFormat) : m_wFormat;
    ReplaceFirst(io_URL, u"**Sug**", WidenText(std::to_string(lFormat)));
    return io_URL;
}

bool KrdQLMediaDO::SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation, bool in_bRequest) {
    if (io_pTable == nullptr) {
        return false;
    }
    char cFormat = 0;
    io_pTable->GetChar(kFormat2Field, cFormat);
    const std::int16_t sFormat = static_cast<std::uint8_t>(cFormat);
    if (io_lLocation == kInMediaDatabase) {
        wstring idText;
        io_pTable->GetString(kViewData2Field, idText);
        const std::uint32_t lLinkedID = static_cast<std::uint32_t>(ParseDecimal(idText));
        if (lLinkedID == 0) {
            m_sSecondFormat = 0;
            return false;
        }
        m_bSecondMediumLinked = true;
        // The linked record may lie only on the disk: the host is asked for it only when the
        // caller allows requests.
        const bool bMayLoad = m_bMayLoad;
        m_bMayLoad = bMayLoad && in_bRequest;
        int lWhere = 0;
        KrdTable* pLinked = FindRecordInKind(KrdLibraryKind::kViewdataTable, lLinkedID, &lWhere);
        m_bMayLoad = bMayLoad;
        if (pLinked != nullptr) {
            io_pTable = pLinked;
            return true;
        }
        // FORMAT2 was read before the search, which may have moved the table off the record.
        m_sSecondFormat = sFormat;
        io_lLocation = kElsewhere;
        return true;
    }
    if (io_lLocation >= kInBookFile && io_lLocation <= kElsewhere) {
        m_bSecondMediumLinked = false;
        m_sSecondFormat = sFormat;
    }
    return true;
}

wstring& KrdQLMediaDO::GetTextCounterPart(wstring& io_Out) const {
    const wstring& text = GetExtraText();
    io_Out.clear();
    const std::size_t lLast = text.rfind(u'_');
    if (lLast == wstring::npos || lLast == 0) {
        return io_Out;
    }
    const std::size_t lBefore = text.rfind(u'_', lLast - 1);
    if (lBefore != wstring::npos) {
        io_Out = text.substr(lBefore, lLast - lBefore + 1);
    }
    return io_Out;
}

// The entry of the object's ancestor chain (top of the tree first, the object last) whose title
// and text name the object's section: entry m for the book's merging level m (the first entry
// for m 0), when the chain is longer than m. Null when there is none; io_bSelf is set instead
// when that entry is the object itself.
static std::unique_ptr<KrdQLMediaDO> SectionOwner(const KrdQLMediaDO& in_Media, KrdBook* in_pBook,
                                                  bool& io_bSelf) {
    io_bSelf = false;
    if (in_pBook == nullptr) {
        return nullptr;
    }
    const std::size_t lMerging = in_pBook->GetMergingLevel();
    const std::vector<std::uint32_t> chain = in_Media.GetAncestorChain();
    if (chain.size() <= lMerging) {
        return nullptr;
    }
    const std::size_t lEntry = lMerging == 0 ? 1 : lMerging;
    if (lEntry == chain.size()) {
        io_bSelf = true;
        return nullptr;
    }
    return std::make_unique<KrdQLMediaDO>(in_pBook, KrdLocalMOID(chain[lEntry - 1]));
}

wstring& KrdQLMediaDO::GetSearchTitle(wstring& io_Out) {
    GetSortKey(io_Out);
    bool bSelf = false;
    std::unique_ptr<KrdQLMediaDO> pOwner = SectionOwner(*this, GetOwnerBook(), bSelf);
    if (pOwner || bSelf) {
        wstring key;
        (bSelf ? static_cast<const KrdDO&>(*this) : *pOwner).GetSortKey(key);
        io_Out += kSectionSeparator;
        io_Out += key;
    }
    return io_Out;
}

void KrdQLMediaDO::BuildSectionTexts(bool in_bText) const {
    auto pText = std::make_unique<wstring>();
    bool bSelf = false;
    std::unique_ptr<KrdQLMediaDO> pOwner = SectionOwner(*this, GetOwnerBook(), bSelf);
    if (pOwner || bSelf) {
        const KrdQLMediaDO& owner = bSelf ? *this : *pOwner;
        if (in_bText) {
            owner.GetText(*pText, 0);
        } else {
            owner.GetTitle(*pText, 0, 0);
        }
    }
    (in_bText ? m_pSectionText : m_pSecondaryText) = std::move(pText);
}

// ---- the slots of KrdDO and KrdHierarchicalDO

bool KrdQLMediaDO::IsSame(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdQLMediaDO*>(&in_Other);
    if (pOther == nullptr) {
        return false;
    }
    KrdBook* pBook = GetOwnerBook();
    KrdBook* pOtherBook = pOther->GetOwnerBook();
    // Objects of no book yet (record buffers, hits whose book is not known) are told apart as
    // media objects: an object stays the same as itself and its copies.
    if (pBook == nullptr && pOtherBook == nullptr) {
        return KrdMediaDO::IsSame(in_Other);
    }
    const KrdBookDO* pRecord = pBook != nullptr ? pBook->GetBookDO() : nullptr;
    const KrdBookDO* pOtherRecord = pOtherBook != nullptr ? pOtherBook->GetBookDO() : nullptr;
    if (pRecord == nullptr || pOtherRecord == nullptr || !pRecord->IsSame(*pOtherRecord)) {
        return false;
    }
    return KrdMediaDO::IsSame(in_Other);
}

const wstring* KrdQLMediaDO::GetSecondaryText() const {
    if (!m_pSecondaryText) {
        BuildSectionTexts(false);
    }
    return m_pSecondaryText.get();
}

std::uint32_t KrdQLMediaDO::GetNumChildren() const {
    std::uint32_t lCount = KrdMediaDO::GetNumChildren();
    if (GetChildDSType() == KrdDSType::kAnnotatedTree) {
        lCount += GetNoteCount();
    }
    return lCount;
}

// ---- the media slots

wstring& KrdQLMediaDO::GetPageText(wstring& io_Text, const wstring& in_Folder, wstring& io_FileName,
                                   int, bool& io_bOwnPage, int in_lFilterAllowed) {
    io_Text.clear();
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return io_Text;
    }
    // A book that is not loaded yet: the host loads it, and the object reads itself again.
    if (!pBook->IsAttributesLoaded() && (!NotifyHost(0) || !ReloadFromBriefcase())) {
        return io_Text;
    }
    EnsureTemplatePrefs();
    m_bPageFilterAllowed = in_lFilterAllowed != 0;
    m_PageFolder = in_Folder;
    AppendBackslash(m_PageFolder);
    SetGenerating(true);

    wstring idText;
    wstring mediaPath;
    wstring body;
    if (!ResolveMedia(FormatObjectID(idText, 0), &io_bOwnPage, io_FileName, mediaPath, body,
                      nullptr)) {
        CloseCachedTables();
        return io_Text;
    }
    if ((GetMediaFlags() & kFileReferenceFlag) != 0 && io_bOwnPage) {
        CloseCachedTables();
        io_Text = body;
        return io_Text;
    }
    if ((GetMediaFlags() & kPageFilterFlag) != 0) {
        RunPageFilter(GetIDValue(), body, 0);
    }
    CompletePageFrame(body);
    CloseCachedTables();
    if (!io_FileName.empty()) {
        SetGenerating(false);
        io_Text = body;
    }
    return io_Text;
}

bool KrdQLMediaDO::IsSameInBook(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdQLMediaDO*>(&in_Other);
    const KrdDOID* pParent = GetParentID();
    if (pOther == nullptr || pParent == nullptr || !m_pBookID || !pOther->m_pBookID) {
        return false;
    }
    return m_pBookID->GetValue() == pOther->m_pBookID->GetValue() &&
           pOther->GetIDValue() == pParent->GetValue() && pOther->GetLocalID() != nullptr;
}

bool KrdQLMediaDO::SetSecondaryText(const wstring& in_Text) {
    m_pSecondaryText = std::make_unique<wstring>(in_Text);
    return true;
}

int KrdQLMediaDO::CheckDiskNeeded() {
    // Found without asking the host: the view data is at hand.
    const bool bMayLoad = m_bMayLoad;
    m_bMayLoad = false;
    int lWhere = 0;
    const bool bFound =
        FindRecordInKind(KrdLibraryKind::kViewdataTable, GetIDValue(), &lWhere) != nullptr;
    m_bMayLoad = bMayLoad;
    if (bFound) {
        CloseCachedTables();
        return kQLMediaDiskAvailable;
    }
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr || !pBook->IsAttributesLoaded()) {
        return kQLMediaBookNotLoaded;
    }
    KrdLibrary* pLibrary = GetLibrary();
    wstring isbn;
    bool bHasSwap = false;
    if (pLibrary != nullptr && OpenSwapRecord(*pLibrary, GetBookIDText(isbn), bHasSwap)) {
        wstring folder;
        if (!pBook->GetKindPath(folder, KrdLibraryKind::kBookFolder,
                                KrdPathLocation::kSecondaryOnly, false)) {
            return kQLMediaDiskNeeded;
        }
    }
    return kQLMediaDiskAvailable;
}

wstring& KrdQLMediaDO::GetInsertDiskText(wstring& io_Out) {
    io_Out.clear();
    KrdBook* pBook = GetOwnerBook();
    KrdLibrary* pLibrary = GetLibrary();
    if (pBook == nullptr || pLibrary == nullptr || !pBook->IsAttributesLoaded()) {
        return io_Out;
    }
    wstring isbn;
    bool bHasSwap = false;
    std::unique_ptr<KrdTable> pSwap = OpenSwapRecord(*pLibrary, GetBookIDText(isbn), bHasSwap);
    if (!bHasSwap) {
        return io_Out;
    }
    if (pSwap) {
        pSwap->GetString(kDiskNameField, io_Out);
    } else if (const KrdBookDO* pRecord = pBook->GetBookDO()) {
        pRecord->GetDisplayName(io_Out, 0);
    }
    return io_Out;
}

wstring& KrdQLMediaDO::GetNumberedTitle(wstring& io_Out, bool in_bSectionOnly) const {
    const wstring& section = *GetSecondaryText();
    if (in_bSectionOnly) {
        io_Out = section;
        return io_Out;
    }
    GetTitle(io_Out, 0, 0);
    if (!section.empty()) {
        io_Out += kSectionSeparator;
        io_Out += section;
    }
    return io_Out;
}

wstring& KrdQLMediaDO::GetNumberedText(wstring& io_Out, bool in_bSectionOnly) const {
    if (!m_pSectionText) {
        BuildSectionTexts(true);
    }
    const wstring& section = *m_pSectionText;
    if (in_bSectionOnly) {
        io_Out = section;
        return io_Out;
    }
    GetText(io_Out, 0);
    if (!section.empty()) {
        io_Out += kSectionSeparator;
        io_Out += section;
    }
    return io_Out;
}

std::uint16_t KrdQLMediaDO::GetNoteCount() const {
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr || GetLocalID() == nullptr) {
        return 0;
    }
    // The book's tree keeps the count as a packed counter text. A record read from a table of
    // another layout keeps the count that its record gave (the data model's lists count the
    // children of such records with it).
    std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(0);
    if (!pTree || pTree->SeekUInt32(GetIDValue(), kIDTag, true) != 0) {
        return KrdMediaDO::GetNoteCount();
    }
    wstring packed;
    if (pTree->GetString(kNoteField, packed) != 0 ||
        packed.size() < PackedCounterText::kPackedLength) {
        return packed.empty() ? 0 : KrdMediaDO::GetNoteCount();
    }
    PackedCounterText counter;
    counter.InitFromText(packed);
    return counter.GetCounter();
}

wstring KrdQLMediaDO::EscapeURLValue(const wstring& in_Value) {
    return WidenText(plat::http::EscapeValue(NarrowText(in_Value)));
}
