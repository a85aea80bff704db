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

const char* const kNoteField = "USERNOTE";

const char16_t kSectionSeparator[] = u" - ";

}  // namespace

// ---- services

void KrdQLMediaDO::EnsureTemplatePrefs() {
    m_Exporter.EnsureTemplatePrefs();
}

void KrdQLMediaDO::EnsurePreferences() {
    if (m_pTemplatePrefs == nullptr) {
        if (KrdBook* pBook = GetOwnerBook()) {
            m_pTemplatePrefs = pBook->GetTemplatePrefs();
        }
    }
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
