// The record of KrdQLMediaDO: reading and writing the article record and the briefcase entry,
// the check against another object, ids and owners, the type and placement accessors, the
// texts inherited down the tree and the small lookups of other articles.
#include <algorithm>
#include <string>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "html/KruHTMLUtils.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "pages/KrdBookPlaceType.h"
#include "pages/KrdItemVersion.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdRecordByte.h"
#include "storage/KrdTable.h"

namespace {

constexpr const char* kLanguageField = "LANG";
const char* const kMOIDField = "MOID";
const char* const kChildNumField = "CHILDNUM";
const char* const kAuthorField = "AUTHOR";
const char* const kCopyDateField = "COPYDATE";
const char* const kCopyOwnerField = "COPYOWNR";

const char16_t* const kBriefcaseName = u"briefcase";

// The parent of a root article, and the parent of an item kept outside the tree.
constexpr std::uint32_t kRootParent = 0;
constexpr std::uint32_t kOutsideTree = 0xFFFFFFFFu;

// The sort form of an article name: character references and tags taken out, typographic
// characters made plain.
constexpr std::uint16_t kSortNameOptions = 1 | 2 | 4 | 128;

bool IsBriefcase(KrdTable& io_Table) {
    wstring name;
    return io_Table.GetTableName(name) && name == kBriefcaseName;
}

bool IsAncestorID(std::uint32_t in_lID) {
    return in_lID != kRootParent && in_lID != kOutsideTree;
}

}  // namespace

// ---- owner, ids

void KrdQLMediaDO::SetOwner(KrdDSFactory* in_pOwner) {
    if (auto* pLibrary = KrdLibrary::FromFactory(in_pOwner)) {
        m_pLibrary = pLibrary;
    } else if (auto* pBook = KrdBook::FromFactory(in_pOwner)) {
        m_pOwner = pBook;
    }
}

KrdDOID* KrdQLMediaDO::GetID(const wstring* in_pTableName, bool in_bCreate) {
    if (in_pTableName == nullptr) {
        return GetLocalID();
    }
    if (*in_pTableName == kBriefcaseName) {
        if (GetBinderID() == nullptr && in_bCreate) {
            SetBinderID(std::make_unique<KrdBinderID>(kOutsideTree).get());
        }
        return const_cast<KrdDOID*>(GetBinderID());
    }
    return KrdMediaDO::GetID(in_pTableName, in_bCreate);
}

bool KrdQLMediaDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdLocalMOID*>(&in_ID) == nullptr) {
        return false;
    }
    SetLocalID(in_ID.Clone());
    return true;
}

KrdDOID* KrdQLMediaDO::GetBookID() {
    if (!m_pBookID) {
        // Without it a saved reading position would name no book and could not be restored.
        KrdBook* pBook = GetOwnerBook();
        if (const KrdDOID* pOwnerID = pBook != nullptr ? pBook->GetBookID() : nullptr;
            pOwnerID != nullptr) {
            m_pBookID = std::make_unique<KrdBookID>(pOwnerID->GetValue());
        }
    }
    return m_pBookID.get();
}

KrdBookDO* KrdQLMediaDO::GetBookDO() {
    KrdBook* pBook = GetOwnerBook();
    return pBook != nullptr ? pBook->GetBookDO() : nullptr;
}

// ---- reading and writing

bool KrdQLMediaDO::ReadRecord(KrdTable& io_Table) {
    const bool bBriefcase = IsBriefcase(io_Table);
    // A record buffer that reads one record after another keeps nothing of the previous one:
    // an entry without an article record has no article fields.
    KrdMediaDO::SetMediaType(KrdMediaType::kUndefined);
    SetPlacement(0);
    m_lLanguage = 0;
    m_wVersion = 0;
    m_lMediaDBID = 0;
    m_HtmlLevel = 1;
    m_pAuthor.reset();
    m_pCopyDate.reset();
    m_pCopyOwner.reset();
    m_pSecondaryText.reset();
    m_pSectionText.reset();
    m_wTreeLevel = 0;

    std::unique_ptr<KrdTable> pArticleTable;
    KrdTable* pSource = nullptr;
    std::uint32_t lMediaID = 0;
    if (bBriefcase) {
        // The entry names the book and the article; the article's fields come from the book's
        // tree table, which only a loaded book can open.
        KrdLibrary* pLibrary = GetLibrary();
        // An entry whose identities cannot be read names no article.
        std::uint32_t lBookID = 0;
        std::uint32_t lBinderID = 0;
        if (!ReadIdentity(io_Table, kBookIDField, lBookID) ||
            !ReadIdentity(io_Table, kIDField, lBinderID) ||
            !ReadIdentity(io_Table, kMOIDField, lMediaID)) {
            return false;
        }
        m_pBookID = std::make_unique<KrdBookID>(lBookID);
        const KrdBinderID binderID(lBinderID);
        SetBinderID(&binderID);
        KrdBook* pBook = pLibrary != nullptr ? pLibrary->GetBook(m_pBookID.get()) : nullptr;
        m_pOwner = pBook;
        if (pBook == nullptr) {
            return false;
        }
        if (pBook->IsAttributesLoaded()) {
            pArticleTable = pBook->OpenTreeTable(1);
            if (pArticleTable && pArticleTable->SeekUInt32(lMediaID, kIDField, true) == 0) {
                pSource = pArticleTable.get();
            }
        }
    } else {
        KrdBook* pBook = GetOwnerBook();
        const KrdDOID* pBookID = pBook != nullptr ? pBook->GetBookID() : nullptr;
        m_pBookID = pBookID != nullptr ? std::make_unique<KrdBookID>(pBookID->GetValue()) : nullptr;
        // An article whose identity cannot be read would be written back as another.
        if (!ReadIdentity(io_Table, kIDField, lMediaID)) {
            return false;
        }
        pSource = &io_Table;
    }
    SetLocalID(std::make_unique<KrdLocalMOID>(lMediaID));

    if (pSource != nullptr) {
        std::uint8_t value = 0;
        if (ReadByte(*pSource, kMediaTypeField, value)) {
            KrdMediaDO::SetMediaType(MediaTypeFromStored(value));
        }
        if (ReadByte(*pSource, kPlacementField, value)) {
            SetPlacement(value);
        }
        if (ReadByte(*pSource, kLanguageField, value)) {
            m_lLanguage = value;
        }
        std::int16_t sVersion = 0;
        if (pSource->GetInt16(kVersionField, sVersion) == 0) {
            m_wVersion = ItemVersion(sVersion);
        }
        // A failed read leaves the default: no record in the media database.
        static_cast<void>(pSource->GetUInt32(kMediaDBField, m_lMediaDBID));
        if (ReadByte(*pSource, kHtmlLevelField, value)) {
            m_HtmlLevel = value;
        }
        if (!KrdMediaDO::ReadRecord(*pSource)) {
            NoteReadFailure(pSource->GetLastStatus());
        }
        // Every article has a name: an empty one is read again to tell a damaged memo (whose
        // cause the page then gives) from a name stored empty.
        wstring name;
        if (GetName().empty() && pSource->GetString(kNameField, name) != 0) {
            NoteReadFailure(pSource->GetLastStatus());
        }
    }
    if (bBriefcase) {
        std::uint32_t lChildNum = 0;
        if (io_Table.GetUInt32(kChildNumField, lChildNum) == 0) {
            SetChildNumber(lChildNum);
        }
        if (pSource == nullptr) {
            wstring name;
            // A failed read leaves the default: an unnamed entry.
            static_cast<void>(io_Table.GetString(kNameField, name));
            SetName(name);
        }
    }
    return true;
}

bool KrdQLMediaDO::WriteRecord(KrdTable& io_Table) {
    if (IsBriefcase(io_Table)) {
        if ((m_pBookID && !StoreUInt32(io_Table, kBookIDField, m_pBookID->GetValue())) ||
            !StoreUInt32(io_Table, kMOIDField, GetLocalIDValue())) {
            return false;  // the table keeps the cause
        }
    } else {
        if (!StoreByte(io_Table, kMediaTypeField, StoredMediaType(KrdMediaDO::GetMediaType())) ||
            !StoreByte(io_Table, kPlacementField, GetPlacement()) ||
            !StoreByte(io_Table, kLanguageField, static_cast<std::uint8_t>(m_lLanguage)) ||
            !StoreInt16(io_Table, kVersionField, static_cast<std::int16_t>(m_wVersion)) ||
            !StoreUInt32(io_Table, kMediaDBField, m_lMediaDBID)) {
            return false;  // the table keeps the cause
        }
    }
    // The tree fields belong to the tree's data source, which places the record.
    return KrdDO::WriteRecord(io_Table);
}

bool KrdQLMediaDO::Verify(const KrdDO* in_pOther, int* io_pError) const {
    if (io_pError == nullptr || !KrdMediaDO::Verify(in_pOther, io_pError)) {
        return false;
    }
    const auto* pOther = dynamic_cast<const KrdQLMediaDO*>(in_pOther);
    if (pOther == nullptr) {
        *io_pError = kQLMediaVerifyNotQLMedia;
        return false;
    }
    const KrdDOID* pMine = GetLocalID();
    const KrdDOID* pTheirs = pOther->GetLocalID();
    if (pMine != nullptr && pTheirs == nullptr) {
        *io_pError = kQLMediaVerifyOnlyThisHasID;
    } else if (pMine != nullptr && pMine->GetValue() != pTheirs->GetValue()) {
        *io_pError = kQLMediaVerifyIDsDiffer;
    } else if (pMine == nullptr && pTheirs != nullptr) {
        *io_pError = kQLMediaVerifyOnlyOtherHasID;
    } else if (KrdMediaDO::GetMediaType() != pOther->KrdMediaDO::GetMediaType()) {
        *io_pError = kQLMediaVerifyMediaTypesDiffer;
    } else if (m_lMediaDBID != pOther->m_lMediaDBID) {
        *io_pError = kQLMediaVerifyMediaDBIDsDiffer;
    } else if (m_HtmlLevel != pOther->m_HtmlLevel) {
        *io_pError = kQLMediaVerifyHtmlLevelsDiffer;
    } else {
        return true;
    }
    return false;
}

bool KrdQLMediaDO::ReloadFromBriefcase() {
    KrdBook* pBook = GetOwnerBook();
    if (GetBinderID() == nullptr || pBook == nullptr) {
        return false;
    }
    KrdLibrary* pLibrary = GetLibrary();
    KrdBriefCase* pBriefcase = pLibrary != nullptr ? pLibrary->GetBriefCase() : nullptr;
    std::unique_ptr<KrdTable> pTable = pBriefcase != nullptr ? pBriefcase->OpenTable() : nullptr;
    if (!pTable || pTable->SeekUInt32(GetBinderID()->GetValue(), kIDField, true) != 0) {
        return false;
    }
    return ReadRecord(*pTable);
}

// ---- type, format, placement

KrdMediaType KrdQLMediaDO::GetMediaType() const {
    if (const KrdMediaType lPlaceType = GetUnloadedBookPlaceType(GetOwnerBook());
        lPlaceType != KrdMediaType::kUndefined) {
        return lPlaceType;
    }
    return KrdMediaDO::GetMediaType();
}

bool KrdQLMediaDO::IsArticleType() const {
    const KrdMediaType lType = KrdMediaDO::GetMediaType();
    return (lType >= KrdMediaType::kAnimation && lType <= KrdMediaType::kVideo) ||
           IsListedMediaType(lType);
}

void KrdQLMediaDO::SetMediaType(KrdMediaType in_lMediaType) {
    // The object keeps the type's low 16 bits.
    KrdMediaDO::SetMediaType(static_cast<KrdMediaType>(KindNumber(in_lMediaType) & 0xFFFF));
}

void KrdQLMediaDO::SetMediaFormat(std::uint16_t in_wFormat) {
    m_wFormat = in_wFormat;
}

// ---- other articles of the book

std::unique_ptr<KrdTable> KrdQLMediaDO::OpenTreeAt(std::uint32_t in_lID) const {
    KrdBook* pBook = GetOwnerBook();
    std::unique_ptr<KrdTable> pTree = pBook != nullptr ? pBook->OpenTreeTable(1) : nullptr;
    if (!pTree || pTree->SeekUInt32(in_lID, kIDField, true) != 0) {
        return nullptr;
    }
    return pTree;
}

wstring& KrdQLMediaDO::GetArticleName(wstring& io_Out, std::uint32_t in_lID) const {
    io_Out.clear();
    if (std::unique_ptr<KrdTable> pTree = OpenTreeAt(in_lID)) {
        // A failed read leaves the default: no name.
        static_cast<void>(pTree->GetString(kNameField, io_Out));
    }
    return io_Out;
}

wstring& KrdQLMediaDO::GetArticleSortName(wstring& io_Out, std::uint32_t in_lID) const {
    GetArticleName(io_Out, in_lID);
    NormaliseText(io_Out, kSortNameOptions);
    return io_Out;
}

std::unique_ptr<KrdDO> KrdQLMediaDO::GetParent() const {
    std::unique_ptr<KrdTable> pTree = OpenTreeAt(GetLocalIDValue());
    std::uint32_t lParent = kRootParent;
    if (!pTree || pTree->GetUInt32(kParentField, lParent) != 0 || !IsAncestorID(lParent) ||
        pTree->SeekUInt32(lParent, kIDField, true) != 0) {
        return nullptr;
    }
    auto pParent = std::make_unique<KrdQLMediaDO>();
    pParent->SetOwner(GetOwnerBook());
    if (!pParent->ReadRecord(*pTree)) {
        return nullptr;
    }
    return pParent;
}

// ---- the tree above the object

std::vector<std::uint32_t> KrdQLMediaDO::GetAncestorIDs() const {
    std::vector<std::uint32_t> ancestors;
    const KrdDOID* pParent = GetParentID();
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr || pParent == nullptr) {
        return ancestors;
    }
    std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(1);
    if (!pTree) {
        return ancestors;
    }
    const std::uint32_t lOwn = GetLocalIDValue();
    std::uint32_t lParent = pParent->GetValue();
    // A damaged tree may lead back to an article already passed: the walk ends there.
    while (IsAncestorID(lParent) && lParent != lOwn &&
           std::find(ancestors.begin(), ancestors.end(), lParent) == ancestors.end() &&
           pTree->SeekUInt32(lParent, kIDField, true) == 0) {
        ancestors.push_back(lParent);
        if (pTree->GetUInt32(kParentField, lParent) != 0) {
            break;
        }
    }
    return ancestors;
}

std::vector<std::uint32_t> KrdQLMediaDO::GetAncestorChain() const {
    std::vector<std::uint32_t> chain = GetAncestorIDs();
    std::reverse(chain.begin(), chain.end());
    chain.push_back(GetLocalIDValue());
    return chain;
}

std::uint16_t KrdQLMediaDO::GetTreeLevel() const {
    if (m_wTreeLevel == 0) {
        // The ancestor list ends with the object itself, so a root object is at level 1.
        m_wTreeLevel = static_cast<std::uint16_t>(GetAncestorChain().size());
    }
    return m_wTreeLevel;
}

std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetAncestorAtLevel(std::uint16_t in_wLevel) const {
    const std::vector<std::uint32_t> chain = GetAncestorChain();
    // The chain's entry at place i is at tree level i + 1; its last entry is the object.
    if (in_wLevel == 0 || in_wLevel >= chain.size()) {
        return nullptr;
    }
    return std::make_unique<KrdQLMediaDO>(GetOwnerBook(), KrdLocalMOID(chain[in_wLevel - 1]));
}

std::uint32_t KrdQLMediaDO::GetAncestorIDAtLevel(std::uint16_t in_wLevel) const {
    const std::unique_ptr<KrdQLMediaDO> pPage = GetAncestorAtLevel(in_wLevel);
    if (!pPage) {
        return 0;
    }
    const KrdDOID* pID = pPage->GetID(nullptr, false);
    return pID != nullptr ? pID->GetValue() : 0;
}

// ---- texts inherited down the tree

wstring KrdQLMediaDO::ReadInheritedField(KrdTable& io_Table, const char* in_pField) const {
    wstring value;
    if (!io_Table.HasField(in_pField)) {
        return value;
    }
    // A failed read leaves the default: an empty text, which the ancestors' texts fill in.
    static_cast<void>(io_Table.GetString(in_pField, value));
    const KrdDOID* pParent = GetParentID();
    std::uint32_t lAncestor = pParent != nullptr ? pParent->GetValue() : kRootParent;
    // The articles already read: a damaged tree whose PARENTID leads back to one of them
    // would otherwise be walked for ever.
    std::vector<std::uint32_t> visited{GetLocalIDValue()};
    while (value.empty() && IsAncestorID(lAncestor) &&
           std::find(visited.begin(), visited.end(), lAncestor) == visited.end() &&
           io_Table.SeekUInt32(lAncestor, kIDField, true) == 0) {
        visited.push_back(lAncestor);
        static_cast<void>(io_Table.GetString(in_pField, value));
        if (io_Table.GetUInt32(kParentField, lAncestor) != 0) {
            break;
        }
    }
    return value;
}

void KrdQLMediaDO::LoadInheritedTexts() const {
    m_pAuthor = std::make_unique<wstring>();
    m_pCopyDate = std::make_unique<wstring>();
    m_pCopyOwner = std::make_unique<wstring>();
    const std::uint32_t lOwn = GetLocalIDValue();
    std::unique_ptr<KrdTable> pTree = OpenTreeAt(lOwn);
    if (!pTree) {
        return;
    }
    const std::pair<const char*, wstring*> fields[] = {{kAuthorField, m_pAuthor.get()},
                                                       {kCopyDateField, m_pCopyDate.get()},
                                                       {kCopyOwnerField, m_pCopyOwner.get()}};
    for (const auto& [pField, pValue] : fields) {
        if (pTree->SeekUInt32(lOwn, kIDField, true) == 0) {
            *pValue = ReadInheritedField(*pTree, pField);
        }
    }
}

wstring& KrdQLMediaDO::GetAuthor(wstring& io_Out) const {
    if (!m_pAuthor) {
        LoadInheritedTexts();
    }
    io_Out = *m_pAuthor;
    return io_Out;
}

wstring& KrdQLMediaDO::GetCopyDate(wstring& io_Out) const {
    if (!m_pCopyDate) {
        LoadInheritedTexts();
    }
    io_Out = *m_pCopyDate;
    return io_Out;
}

wstring& KrdQLMediaDO::GetCopyOwner(wstring& io_Out) const {
    if (!m_pCopyOwner) {
        LoadInheritedTexts();
    }
    io_Out = *m_pCopyOwner;
    return io_Out;
}

// ---- index fields

namespace {

// Lower-cases the name of every marker comment "<!" name "=" value ">" of the text, so that a
// marker is read whatever the case its name was written in, as the full-text index reads it
// (a book source may write "<!Keyword=" where the reader looks for "<!keyword=").
void LowerMarkerNames(wstring& io_Text) {
    for (std::size_t lAt = io_Text.find(u"<!"); lAt != wstring::npos;
         lAt = io_Text.find(u"<!", lAt + 2)) {
        const std::size_t lEquals = io_Text.find(u'=', lAt + 2);
        const std::size_t lClose = io_Text.find(u'>', lAt + 2);
        if (lEquals == wstring::npos || lEquals > lClose) {
            continue;
        }
        const std::size_t lName = lEquals - (lAt + 2);
        io_Text.replace(lAt + 2, lName, ToLowerText(wstring_view(io_Text).substr(lAt + 2, lName)));
    }
}

}  // namespace

std::uint16_t KrdQLMediaDO::GetIndexFieldText(const wstring& in_FieldName,
                                              std::vector<wstring>& io_Texts) {
    const std::string field(in_FieldName.begin(), in_FieldName.end());
    std::unique_ptr<KrdTable> pTree = OpenTreeAt(GetLocalIDValue());
    if (pTree && pTree->HasField(field.c_str())) {
        // The field is there: a failed read is damage, kept as the object's read failure; the
        // list gets the empty value, as before.
        wstring value;
        if (pTree->GetString(field.c_str(), value) != 0) {
            NoteReadFailure(pTree->GetLastStatus());
        }
        io_Texts.push_back(value);
        return 0;
    }
    pTree.reset();
    wstring text;
    if (!ReadIndexText(text)) {
        return 0;
    }
    LowerMarkerNames(text);
    return KruHTMLUtils::GetMarkerList(io_Texts, text, field) ? 1 : 0;
}
