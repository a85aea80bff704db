// The book's attribute cache and its other attribute operations: every read and write of the
// store happens under the book's lock (KrdBookLock); the cached getters answer from the cache
// once a slot is filled.
#include "library/KrdBookAttributeCache.h"

#include <utility>

#include "attributes/KrdBookAttribs.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookLock.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryHooks.h"

namespace {

// The highlight count at which the search collection is maintained.
constexpr std::uint16_t kHighlightMaintenanceCount = 600;
// Stands in when the store gives no engine version. GetMinPcEngineVersion puts it into the cache
// slot and does not write it to the store.
const wstring kMinPcEngineVersionDefault = u"1.0.0.0";
// The leading space is needed because RepairDisplayAttributes appends this to whatever the body
// text already holds: "BGCOLOR=white" becomes "BGCOLOR=white TEXT = black".
const wstring kBlackText = u" TEXT = black";
// The quotation marks belong to the text. RepairDisplayAttributes recognises a finished width by
// the mark that follows the percent sign.
const wstring kFullWidth = u"\"100%\"";

// Counts the ASCII digits alone, so the backward scan in RepairDisplayAttributes stops at a quote,
// a space, an equals sign or any other character before the number.
bool IsDecimalDigit(char16_t in_Char) {
    return in_Char >= u'0' && in_Char <= u'9';
}

}  // namespace

// Empties the slots but keeps the cache object, which the getters dereference without a test. An
// empty slot, unlike a slot holding an empty text, makes the next getter read the store again.
void KrdBookAttributeCache::Free() {
    for (std::unique_ptr<wstring>& pText : m_Texts) {
        pText.reset();
    }
    m_pOverviewPage.reset();
    m_pMergingLevel.reset();
    m_pFullScreenWidth.reset();
}

// ---- the store under the lock

template <typename Value>
bool KrdBook::ReadLocked(bool (KrdBookAttribs::*in_pRead)(Value&), Value& io_Value) {
    // The lock comes before the test of m_pAttribs, because the store is held only while the lock
    // lives. The pointer must not be tested or used outside that scope.
    KrdBookLock lock(*this);
    // Without a store the reader is not called, so the answer is false and io_Value keeps what the
    // caller put there. Callers rely on this for their defaults.
    return m_pAttribs && (m_pAttribs.get()->*in_pRead)(io_Value);
}

// Argument and Value are deduced separately because the setters differ in how they take their
// value. For a setter taking const wstring&, Argument is that reference type while Value is plain
// wstring; a single template parameter would be deduced in two ways and would not compile.
template <typename Argument, typename Value>
bool KrdBook::WriteLocked(bool (KrdBookAttribs::*in_pWrite)(Argument), const Value& in_Value) {
    KrdBookLock lock(*this);
    return m_pAttribs && (m_pAttribs.get()->*in_pWrite)(in_Value);
}

// Reads the store on every call and leaves the cache alone. The reader's result is dropped, so
// without a store the answer is the empty text; a caller that must tell missing from empty needs
// one of the Read methods.
wstring KrdBook::FreshText(TextReader in_pRead) {
    wstring text;
    ReadLocked(in_pRead, text);
    return text;
}

wstring KrdBook::CachedText(int in_lSlot, TextReader in_pRead) {
    // A reference to the slot itself, so the text made below stays in the cache. A null pointer
    // means not read yet; an empty text is a valid, finished answer.
    std::unique_ptr<wstring>& pSlot = m_pCache->m_Texts[in_lSlot];
    if (!pSlot) {
        // The slot exists before the read, so that a missing attribute is cached as the empty
        // text and never looked up again.
        pSlot = std::make_unique<wstring>();
        // The result is not looked at: when there is no store at this moment, the empty text stays
        // cached as well, until FreeAttributeCache.
        ReadLocked(in_pRead, *pSlot);
    }
    // Returns a copy, so a caller's text outlives FreeAttributeCache and later changes to the
    // slot.
    return *pSlot;
}

// Value is deduced from the slot, the initial value and the reader together, so all three must
// have exactly the same type; an int constant for a 16-bit slot would not compile.
template <typename Value>
Value KrdBook::CachedNumber(std::unique_ptr<Value>& io_pSlot, Value in_Initial,
                            bool (KrdBookAttribs::*in_pRead)(Value&)) {
    if (!io_pSlot) {
        io_pSlot = std::make_unique<Value>(in_Initial);
        // A failed reader may already have written to the slot, so the initial value is put back.
        // It is then cached like a real value, and the store is not asked again while the slot is
        // filled.
        if (!ReadLocked(in_pRead, *io_pSlot)) {
            *io_pSlot = in_Initial;
        }
    }
    return *io_pSlot;
}

// ---- cached texts

// The slot enumerators are named after the getters without "Get".
#define KRD_CACHED_TEXT(Name, Reader)                                               \
    wstring KrdBook::Get##Name() {                                                  \
        return CachedText(KrdBookAttributeCache::k##Name, &KrdBookAttribs::Reader); \
    }
// Short form for attributes whose store reader has the getter's own name. The others name their
// reader: GetBeforeParagraph, for example, reads through KrdBookAttribs::GetBeforeP.
#define KRD_CACHED_GET(Name) KRD_CACHED_TEXT(Name, Get##Name)

// Each line defines one getter: this one makes GetH1Attributes, with the slot kH1Attributes and
// the reader KrdBookAttribs::GetH1Attributes. A new line needs the slot enumerator, the reader and
// the getter's declaration in KrdBook.
KRD_CACHED_GET(H1Attributes)
KRD_CACHED_GET(H2Attributes)
KRD_CACHED_GET(H3Attributes)
KRD_CACHED_GET(H4Attributes)
KRD_CACHED_GET(H5Attributes)
KRD_CACHED_GET(H6Attributes)
KRD_CACHED_GET(BeforeH1)
KRD_CACHED_GET(BeforeH2)
KRD_CACHED_GET(BeforeH3)
KRD_CACHED_GET(BeforeH4)
KRD_CACHED_GET(BeforeH5)
KRD_CACHED_GET(BeforeH6)
KRD_CACHED_GET(AfterH1)
KRD_CACHED_GET(AfterH2)
KRD_CACHED_GET(AfterH3)
KRD_CACHED_GET(AfterH4)
KRD_CACHED_GET(AfterH5)
KRD_CACHED_GET(AfterH6)
KRD_CACHED_GET(EndH1)
KRD_CACHED_GET(EndH2)
KRD_CACHED_GET(EndH3)
KRD_CACHED_GET(EndH4)
KRD_CACHED_GET(EndH5)
KRD_CACHED_GET(EndH6)
KRD_CACHED_GET(BeforeH2To6)
KRD_CACHED_GET(AfterH2To6)
KRD_CACHED_GET(EndH2To6)
KRD_CACHED_GET(BodyAttributes)
KRD_CACHED_GET(TableAttributes)
KRD_CACHED_GET(AfterBody)
KRD_CACHED_GET(BeforeCaption)
KRD_CACHED_GET(AfterCaption)
KRD_CACHED_TEXT(CaptionBackground, GetCaptionBackgrnd)
KRD_CACHED_GET(CaptionColor)
KRD_CACHED_GET(Border)
KRD_CACHED_GET(CopyrightsPage)
KRD_CACHED_GET(CellSpacing)
KRD_CACHED_GET(RealIsbn)
KRD_CACHED_GET(BeforeCopyright)
KRD_CACHED_GET(AfterCopyright)
KRD_CACHED_TEXT(BeforeParagraph, GetBeforeP)
KRD_CACHED_TEXT(AfterParagraph, GetAfterP)
KRD_CACHED_GET(BeforeTable)
KRD_CACHED_GET(AfterTable)
KRD_CACHED_GET(BeforeChildHyperlinks)
KRD_CACHED_GET(HyperlinkAttributes)
KRD_CACHED_GET(Java)
KRD_CACHED_GET(DeweyDecimal)
KRD_CACHED_GET(Publisher)
KRD_CACHED_GET(Copyright)
KRD_CACHED_GET(CopyrightHLinkTxt)
KRD_CACHED_GET(LocNumber)
KRD_CACHED_GET(BookVersion)
KRD_CACHED_GET(TextDate)
KRD_CACHED_GET(CompileDate)
KRD_CACHED_GET(UrlBase)
KRD_CACHED_GET(WebSiteUrl)

#undef KRD_CACHED_GET
#undef KRD_CACHED_TEXT

wstring KrdBook::GetMinPcEngineVersion() {
    // Not made by the macro because an empty answer must be replaced by the default. The reference
    // names the same slot that CachedText fills below.
    std::unique_ptr<wstring>& pSlot = m_pCache->m_Texts[KrdBookAttributeCache::kMinPcEngineVersion];
    if (!pSlot) {
        // Called for its effect on the slot; the returned copy is not needed.
        CachedText(KrdBookAttributeCache::kMinPcEngineVersion,
                   &KrdBookAttribs::GetMinPcEngineVersion);
        // An attribute that is missing and one that is stored empty look the same here, and both
        // get the default. The check runs once per filling of the slot.
        if (pSlot->empty()) {
            *pSlot = kMinPcEngineVersionDefault;
        }
    }
    return *pSlot;
}

// ---- cached numbers

std::int32_t KrdBook::GetOverviewPage() {
    // The constant is what callers get for a book without the attribute, so they compare with
    // kNoOverviewPage rather than look for a failure.
    return CachedNumber(m_pCache->m_pOverviewPage, KrdBookAttributeCache::kNoOverviewPage,
                        &KrdBookAttribs::GetOverviewPage);
}

std::uint16_t KrdBook::GetMergingLevel() {
    return CachedNumber(m_pCache->m_pMergingLevel, KrdBookAttributeCache::kNoMergingLevel,
                        &KrdBookAttribs::GetMergingLevel);
}

std::int32_t KrdBook::GetFullScreenWidth() {
    return CachedNumber(m_pCache->m_pFullScreenWidth,
                        KrdBookAttributeCache::kDefaultFullScreenWidth,
                        &KrdBookAttribs::GetFullScreenWidth);
}

// Changes the cache alone, not the store. GetMergingLevel then answers in_wLevel even if it was
// never read before, until FreeAttributeCache empties the slot and the stored level counts again.
void KrdBook::SetCachedMergingLevel(std::uint16_t in_wLevel) {
    m_pCache->m_pMergingLevel = std::make_unique<std::uint16_t>(in_wLevel);
}

void KrdBook::FreeAttributeCache() {
    m_pCache->Free();
}

// Looks up in_sName in two parallel lists, where the value at an index belongs to the name at that
// index. The lists are members of the book, outside KrdBookAttributeCache, so FreeAttributeCache
// does not empty them. On false, io_Value is unchanged.
bool KrdBook::GetTableAttributeType(const wstring& in_sName, wstring& io_Value) {
    if (m_TableAttributeNames.empty()) {
        // A book without the attribute reads the store again on the next call.
        KrdBookLock lock(*this);
        if (m_pAttribs &&
            !m_pAttribs->GetTableAttributeType(m_TableAttributeNames, m_TableAttributeValues)) {
            // A failed read may leave part of the lists behind. Names left here would make the
            // next call skip the store and search an incomplete list.
            m_TableAttributeNames.clear();
            m_TableAttributeValues.clear();
        }
    }
    for (std::size_t lIndex = 0; lIndex < m_TableAttributeNames.size(); ++lIndex) {
        // The comparison is exact, so upper and lower case matter, and the first match decides.
        if (m_TableAttributeNames[lIndex] == in_sName) {
            // Guards against a value list shorter than the name list: with three names and two
            // values, the third name is found but has no value.
            if (lIndex >= m_TableAttributeValues.size()) {
                return false;
            }
            io_Value = m_TableAttributeValues[lIndex];
            return true;
        }
    }
    return false;
}

// ---- fresh reads

wstring KrdBook::GetSubscriptionSite() {
    // The getters in this section skip the cache because several of their values are changed by
    // the setters further down, which write only to the store. Caching one of them would need its
    // setter to update the slot too.
    return FreshText(&KrdBookAttribs::GetSubscriptionSite);
}
wstring KrdBook::GetUpdateServerName() {
    return FreshText(&KrdBookAttribs::GetUpdateServerName);
}
wstring KrdBook::GetOriginalVersion() {
    return FreshText(&KrdBookAttribs::GetOriginalVersion);
}
wstring KrdBook::GetLastLookedForPacket() {
    return FreshText(&KrdBookAttribs::GetLastLookedForPacket);
}
wstring KrdBook::GetUpdatePacketCreated() {
    return FreshText(&KrdBookAttribs::GetUpdatePacketCreated);
}
wstring KrdBook::GetUpdateVersion() {
    return FreshText(&KrdBookAttribs::GetUpdateVersion);
}
wstring KrdBook::GetUpdateLastChecked() {
    return FreshText(&KrdBookAttribs::GetUpdateLastChecked);
}
wstring KrdBook::GetHowOftenToCheck() {
    return FreshText(&KrdBookAttribs::GetHowOftenToCheck);
}
wstring KrdBook::GetHowOftenToRecheck() {
    return FreshText(&KrdBookAttribs::GetHowOftenToRecheck);
}
wstring KrdBook::GetUpdatesUrl() {
    return FreshText(&KrdBookAttribs::GetUrlForUpdates);
}
wstring KrdBook::GetUpdatesSiteUser() {
    return FreshText(&KrdBookAttribs::GetUpdatesSiteUser);
}
wstring KrdBook::GetUpdatesSitePassword() {
    return FreshText(&KrdBookAttribs::GetUpdatesSitePasswrd);
}
wstring KrdBook::GetUpdatesCgiPath() {
    return FreshText(&KrdBookAttribs::GetUpdatesCgiPath);
}
wstring KrdBook::GetUpdatesRegistInfo() {
    return FreshText(&KrdBookAttribs::GetUpdatesRegistInfo);
}
wstring KrdBook::GetUpdateNextExpected() {
    return FreshText(&KrdBookAttribs::GetUpdateNextExpected);
}

bool KrdBook::GetPacketFree() {
    // The starting value is the answer when there is no store, since ReadLocked then leaves it
    // alone. The same holds for the false and 0 in the getters below.
    bool bValue = false;
    ReadLocked(&KrdBookAttribs::GetPacketFree, bValue);
    return bValue;
}
bool KrdBook::GetInvisibleUpdate() {
    bool bValue = false;
    ReadLocked(&KrdBookAttribs::GetInvisibleUpdate, bValue);
    return bValue;
}
std::int32_t KrdBook::GetUpdateStatus() {
    std::int32_t lValue = 0;
    ReadLocked(&KrdBookAttribs::GetUpdateStatus, lValue);
    return lValue;
}
bool KrdBook::GetUpdateActiveStatus() {
    bool bValue = false;
    ReadLocked(&KrdBookAttribs::GetUpdateActiveStatus, bValue);
    return bValue;
}
bool KrdBook::GetTurnedUpdateOff() {
    bool bValue = false;
    ReadLocked(&KrdBookAttribs::GetTurnedUpdateOff, bValue);
    return bValue;
}
std::int32_t KrdBook::GetLastVersionFound() {
    std::int32_t lValue = 0;
    ReadLocked(&KrdBookAttribs::GetLastVersionFound, lValue);
    return lValue;
}
std::int32_t KrdBook::GetCurrentPacketVersion() {
    std::int32_t lValue = 0;
    ReadLocked(&KrdBookAttribs::GetCurrentPacketVersion, lValue);
    return lValue;
}
std::int32_t KrdBook::GetUpdatePacketSize() {
    std::int32_t lValue = 0;
    ReadLocked(&KrdBookAttribs::GetUpdatePacketSize, lValue);
    return lValue;
}
std::int32_t KrdBook::GetHyperQueryStatus() {
    KrdBookLock lock(*this);
    // Does not go through ReadLocked because this reader returns its value directly and has no
    // success flag. The member keeps the last status read, and becomes 0 when there is no store.
    m_lHyperQueryStatus = m_pAttribs ? m_pAttribs->GetHyperQueryStatus() : 0;
    return m_lHyperQueryStatus;
}

// ---- reads into the caller's variable

bool KrdBook::ReadBodyAttributes(wstring& io_Text) {
    // Unlike GetBodyAttributes, the Read methods neither use nor fill the cache, and their result
    // tells a missing attribute from an empty one.
    return ReadLocked(&KrdBookAttribs::GetBodyAttributes, io_Text);
}
bool KrdBook::ReadTableAttributes(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetTableAttributes, io_Text);
}
bool KrdBook::ReadAfterBody(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetAfterBody, io_Text);
}
bool KrdBook::ReadBeforeH1(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetBeforeH1, io_Text);
}
bool KrdBook::ReadAfterH1(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetAfterH1, io_Text);
}
bool KrdBook::ReadEndH1(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetEndH1, io_Text);
}
bool KrdBook::ReadBeforeH2To6(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetBeforeH2To6, io_Text);
}
bool KrdBook::ReadAfterH2To6(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetAfterH2To6, io_Text);
}
bool KrdBook::ReadEndH2To6(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetEndH2To6, io_Text);
}
bool KrdBook::ReadH1Attributes(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetH1Attributes, io_Text);
}
bool KrdBook::ReadH2Attributes(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetH2Attributes, io_Text);
}
bool KrdBook::ReadH3Attributes(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetH3Attributes, io_Text);
}
bool KrdBook::ReadH4Attributes(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetH4Attributes, io_Text);
}
bool KrdBook::ReadH5Attributes(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetH5Attributes, io_Text);
}
bool KrdBook::ReadH6Attributes(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetH6Attributes, io_Text);
}
bool KrdBook::ReadJava(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetJava, io_Text);
}
bool KrdBook::ReadBorder(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetBorder, io_Text);
}
bool KrdBook::ReadCaptionColor(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetCaptionColor, io_Text);
}
bool KrdBook::ReadCopyrightsPage(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetCopyrightsPage, io_Text);
}
bool KrdBook::ReadDefaultBookshelf(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetDefaultBookshelf, io_Text);
}
bool KrdBook::ReadDefShelfInternal(wstring& io_Text) {
    return ReadLocked(&KrdBookAttribs::GetDefShelfInternal, io_Text);
}
bool KrdBook::ReadSearchLanguage(std::int32_t& io_lLanguage) {
    return ReadLocked(&KrdBookAttribs::GetSearchLanguage, io_lLanguage);
}
bool KrdBook::ReadHighlightQry(bool& io_bValue) {
    return ReadLocked(&KrdBookAttribs::GetHighlightQry, io_bValue);
}

// ---- writes

bool KrdBook::SetTurnedUpdateOff(bool in_bOff) {
    // The setters answer false when there is no store or the store refuses the value. They do not
    // touch the cache.
    return WriteLocked(&KrdBookAttribs::SetTurnedUpdateOff, in_bOff);
}
bool KrdBook::SetUpdateNextExpected(const wstring& in_Text) {
    return WriteLocked(&KrdBookAttribs::SetUpdateNextExpected, in_Text);
}
bool KrdBook::SetLastLookedForPacket(const wstring& in_Text) {
    return WriteLocked(&KrdBookAttribs::SetLastLookedForPacket, in_Text);
}
bool KrdBook::SetUpdateLastChecked(const wstring& in_Text) {
    return WriteLocked(&KrdBookAttribs::SetUpdateLastChecked, in_Text);
}
bool KrdBook::SetPacketFree(bool in_bFree) {
    return WriteLocked(&KrdBookAttribs::SetPacketFree, in_bFree);
}
bool KrdBook::SetInvisibleUpdate(bool in_bInvisible) {
    return WriteLocked(&KrdBookAttribs::SetInvisibleUpdate, in_bInvisible);
}
bool KrdBook::SetUpdateStatus(std::int32_t in_lStatus) {
    return WriteLocked(&KrdBookAttribs::SetUpdateStatus, in_lStatus);
}
bool KrdBook::SetHowOftenToRecheck(const wstring& in_Text) {
    return WriteLocked(&KrdBookAttribs::SetHowOftenToRecheck, in_Text);
}
bool KrdBook::SetUpdateActiveStatus(bool in_bActive) {
    return WriteLocked(&KrdBookAttribs::SetUpdateActiveStatus, in_bActive);
}
bool KrdBook::SetUpdateFilename(const wstring& in_Text) {
    return WriteLocked(&KrdBookAttribs::SetUpdateFilename, in_Text);
}
bool KrdBook::SetUpdateVersion(const wstring& in_Text) {
    return WriteLocked(&KrdBookAttribs::SetUpdateVersion, in_Text);
}
bool KrdBook::SetLastVersionFound(const std::int32_t& in_lVersion) {
    return WriteLocked(&KrdBookAttribs::SetLastVersionFound, in_lVersion);
}
bool KrdBook::SetCurrentPacketVersion(const std::int32_t& in_lVersion) {
    return WriteLocked(&KrdBookAttribs::SetCurrentPacketVersion, in_lVersion);
}
bool KrdBook::SetDefaultBookshelf(const wstring& in_Text) {
    return WriteLocked(&KrdBookAttribs::SetDefaultBookshelf, in_Text);
}
bool KrdBook::SetUpdatePacketSize(std::int32_t in_lSize) {
    return WriteLocked(&KrdBookAttribs::SetUpdatePacketSize, in_lSize);
}

// ---- policies

bool KrdBook::FixAttributes(plat::Status* io_pCause) {
    // Held across both the repair and the reading of its cause, because RepairDisplayAttributes
    // uses m_pAttribs directly and takes no lock of its own.
    KrdBookLock lock(*this);
    if (RepairDisplayAttributes()) {
        return true;
    }
    // The cause is read while the lock holds the store: the unlock closes it.
    if (io_pCause != nullptr) {
        // A store that reports no error of its own gets a general Io failure naming the book, so
        // that a false answer does not come with an OK status.
        plat::Status cause = m_pAttribs ? m_pAttribs->GetLastStatus() : plat::Status();
        *io_pCause = !cause.IsOk()
                         ? std::move(cause)
                         : plat::Status::Failure(plat::ErrorCode::Io,
                                                 "cannot write the display attributes of " +
                                                     NarrowText(GetBookPath()));
    }
    return false;
}

// The caller must hold the book's lock. The body and the first heading are repaired independently:
// a failed body write makes the result false but does not stop the heading's repair.
bool KrdBook::RepairDisplayAttributes() {
    bool bResult = true;
    // A missing attribute is only known while its slot is filled here; a slot filled before
    // holds the text the store gave then.
    auto fill = [this](std::unique_ptr<wstring>& io_pSlot, TextReader in_pRead) {
        // A filled slot counts as found even if its text is empty. An empty body text then takes
        // the branch that appends the colour, which writes the same text as for a missing
        // attribute.
        if (io_pSlot) {
            return true;
        }
        io_pSlot = std::make_unique<wstring>();
        const bool bFound = m_pAttribs && (m_pAttribs.get()->*in_pRead)(*io_pSlot);
        if (!bFound) {
            io_pSlot->clear();
        }
        return bFound;
    };

    // The body needs a text colour, so that pages stay readable on any background.
    std::unique_ptr<wstring>& pBody = m_pCache->m_Texts[KrdBookAttributeCache::kBodyAttributes];
    if (!fill(pBody, &KrdBookAttribs::GetBodyAttributes)) {
        bResult = m_pAttribs && m_pAttribs->SetBodyAttributes(kBlackText);
    } else {
        const wstring lower = ToLowerText(*pBody);
        // Both spellings are searched in the lower-case copy, so the case of the stored text does
        // not matter. The second one also matches kBlackText itself, which keeps a repeated repair
        // from adding the colour twice.
        if (lower.find(u"text=") == wstring::npos && lower.find(u"text =") == wstring::npos) {
            *pBody += kBlackText;
            if (!m_pAttribs || !m_pAttribs->SetBodyAttributes(*pBody)) {
                bResult = false;
            }
        }
    }

    // The first heading's percentage width becomes a quoted full width.
    std::unique_ptr<wstring>& pHeading = m_pCache->m_Texts[KrdBookAttributeCache::kBeforeH1];
    // A book without this attribute has no width to correct, which is not a failure; the body's
    // result stands.
    if (!fill(pHeading, &KrdBookAttribs::GetBeforeH1)) {
        return bResult;
    }
    wstring& heading = *pHeading;
    const std::size_t lZero = heading.find(u"0%");
    // The size test comes first because "0%" may end the text. A quotation mark right after it
    // means the width is already quoted. Widths not ending in 0, such as 75%, are not found at all
    // and stay as they are.
    if (lZero == wstring::npos || (lZero + 2 < heading.size() && heading[lZero + 2] == u'"')) {
        return bResult;
    }
    std::size_t lStart = lZero;
    // Walks back from the 0 to the first digit of the number, so that the whole number is replaced
    // and not just its end.
    while (lStart > 0 && IsDecimalDigit(heading[lStart - 1])) {
        --lStart;
    }
    // In "<TABLE WIDTH=50%>" the "0%" is found at 14 and the scan stops at 13, so 14 + 2 - 13 = 3
    // characters, "50%", give way to the quoted 100%. Any such number becomes full width, not only
    // 100.
    heading.replace(lStart, lZero + 2 - lStart, kFullWidth);
    if (!m_pAttribs || !m_pAttribs->SetBeforeH1(heading)) {
        bResult = false;
    }
    return bResult;
}

void KrdBook::StoreHighlightCount() {
    KrdBookLock lock(*this);
    // The stored count follows only after a successful write, so m_wStoredHighlightCount keeps
    // telling what the store really holds.
    if (m_pAttribs && m_pAttribs->SetNoOfHighlights(m_wHighlightCount)) {
        m_wStoredHighlightCount = m_wHighlightCount;
    }
}

void KrdBook::CountHighlight() {
    ++m_wHighlightCount;
    // Below the limit the new count stays in memory; this method does not store it. The 599th
    // highlight returns here, the 600th goes on to the maintenance.
    if (m_wHighlightCount < kHighlightMaintenanceCount) {
        return;
    }
    if (m_pLibrary != nullptr) {
        m_pLibrary->ReportProgress(1);
    }
    // The maintenance also runs for a book without a library, then with a null query control and
    // no progress reports.
    const bool bMaintained = KrdLibraryHooks::OptimiseCollection(
        m_lSearchEngineType, this, m_pLibrary != nullptr ? m_pLibrary->GetQryControl() : nullptr);
    // Ends the progress begun above whether or not the maintenance succeeded.
    if (m_pLibrary != nullptr) {
        m_pLibrary->ReportProgressDone();
    }
    // After a failed maintenance the count stays at or above the limit, so the next highlight
    // tries again.
    if (bMaintained) {
        m_wHighlightCount = 0;
        StoreHighlightCount();
    }
}

bool KrdBook::ResetHighlightCount() {
    // Zeroed before the call because StoreHighlightCount writes the member's current value.
    m_wHighlightCount = 0;
    StoreHighlightCount();
    return true;
}
