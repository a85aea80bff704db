/*
 * Wraps one row of the media table around an inner media object and answers most questions through
 * that object. The row's values come in through ReadRecord and go out through WriteRecord, while
 * the inner object comes from AttachMediaDO; neither step needs the other, so each method has to
 * cope with a missing half. Forwarding methods test the inner object on every call and otherwise
 * use the KrdMediaDO version or report failure. LoadCredits works only after SetOwner has supplied
 * a media database, or on a copy of a record that had one.
 */
#include "pages/KrdMediaDBDO.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdMediaTypeSortKey.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "library/KrdMediaDB.h"
#include "pages/KrdPageFields.h"
#include "storage/KrdTable.h"

namespace {

const wstring kMediaTableName = u"media";

const char* const kCopyrightHolderField = "CPYRGHTID";
const char* const kPhotographerField = "PHOTOGRID";

}  // namespace

KrdMediaDBDO::KrdMediaDBDO() {
    m_lDOType = KrdDOType::kMediaDB;
    m_lChildDSType = KrdDSType::kSequential;
}

KrdMediaDBDO::KrdMediaDBDO(const KrdDOID& in_ID) : m_pRecordID(in_ID.Clone()) {
    m_lDOType = KrdDOType::kMediaDB;
}

// The id is cloned behind a null test because a default-built record has none. The database
// pointer is copied as it stands, so both records borrow the same database.
KrdMediaDBDO::KrdMediaDBDO(const KrdMediaDBDO& in_Other)
    : KrdMediaDO(in_Other),
      m_pRecordID(in_Other.m_pRecordID ? in_Other.m_pRecordID->Clone() : nullptr),
      m_pMediaDB(in_Other.m_pMediaDB),
      m_lCopyrightHolderID(in_Other.m_lCopyrightHolderID),
      m_lPhotographerID(in_Other.m_lPhotographerID),
      m_Format(in_Other.m_Format),
      m_Location(in_Other.m_Location),
      m_ViewData(in_Other.m_ViewData),
      m_FurtherText1(in_Other.m_FurtherText1),
      m_FurtherText2(in_Other.m_FurtherText2),
      m_bCreditsLoaded(in_Other.m_bCreditsLoaded),
      m_FurtherFlag1(in_Other.m_FurtherFlag1),
      m_FurtherFlag2(in_Other.m_FurtherFlag2) {
    if (in_Other.m_pInner) {
        std::unique_ptr<KrdDO> pClone = in_Other.m_pInner->Clone();
        // The type is tested before release() gives up ownership: a clone that is no media object
        // stays with pClone and is destroyed, and the copy then has no inner object.
        if (dynamic_cast<KrdMediaDO*>(pClone.get()) != nullptr) {
            m_pInner.reset(static_cast<KrdMediaDO*>(pClone.release()));
        }
    }
}

KrdMediaDBDO::~KrdMediaDBDO() = default;

KrdDOCompareResult KrdMediaDBDO::Compare(const KrdDO& in_Other, bool in_bDeep) const {
    const auto* pOther = dynamic_cast<const KrdMediaDO*>(&in_Other);
    if (pOther == nullptr) {
        return kDONotComparable;
    }
    const bool bTypeFirst = GetMediaSortMode() == kMediaSortByType;
    KrdDOCompareResult result = bTypeFirst
                                    ? static_cast<KrdDOCompareResult>(CompareTypeKey(*pOther))
                                    : KrdDO::Compare(in_Other, in_bDeep);
    // Only a tie is passed to the second criterion; any other result, including "not comparable",
    // is returned as it is. CompareTypeKey reports a tie when either key is 0, so under the type
    // sort such an object is placed by its name.
    if (result == kDOEqual) {
        result = bTypeFirst ? KrdDO::Compare(in_Other, in_bDeep)
                            : static_cast<KrdDOCompareResult>(CompareTypeKey(*pOther));
    }
    return result;
}

// Goes through the copy constructor, so the clone is again a record with its own id and inner
// object. CloneObject, by contrast, gives a copy of the inner object alone.
std::unique_ptr<KrdDO> KrdMediaDBDO::Clone() const {
    return std::make_unique<KrdMediaDBDO>(*this);
}

wstring& KrdMediaDBDO::GetDisplayName(wstring& io_Out, int in_lFlags) const {
    if (!m_pInner) {
        return KrdMediaDO::GetDisplayName(io_Out, in_lFlags);
    }
    return m_pInner->GetTitle(io_Out, in_lFlags, 0);
}

// Only the id values count, not the inner objects. A record without an id is the same as nothing,
// not even itself.
bool KrdMediaDBDO::IsSame(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdMediaDBDO*>(&in_Other);
    return pOther != nullptr && m_pRecordID && pOther->m_pRecordID &&
           m_pRecordID->GetValue() == pOther->m_pRecordID->GetValue();
}

void KrdMediaDBDO::SetOwner(KrdDSFactory* in_pOwner) {
    auto* pBook = KrdBook::FromFactory(in_pOwner);
    if (pBook != nullptr && pBook->GetLibrary() != nullptr) {
        // The pointer is borrowed, so the library has to outlive the record's use of it.
        m_pMediaDB = pBook->GetLibrary()->GetMediaDB();
    }
}

// A table whose name cannot be read counts as some other table, so ReadRecord and WriteRecord hand
// it to the inner object.
bool KrdMediaDBDO::IsMediaTable(KrdTable& io_Table) {
    wstring name;
    return io_Table.GetTableName(name) && name == kMediaTableName;
}

bool KrdMediaDBDO::ReadRecord(KrdTable& io_Table) {
    if (!IsMediaTable(io_Table)) {
        return m_pInner && m_pInner->ReadRecord(io_Table);
    }
    // A medium whose identity cannot be read would be written back as another.
    std::uint32_t lID = 0;
    if (!ReadIdentity(io_Table, kIDField, lID)) {
        return false;
    }
    // Nothing has been changed up to here, so a failed identity read leaves the record as it was.
    m_pRecordID = std::make_unique<KrdDOID>(lID);
    // A failed read leaves the default: no credit, no view data.
    static_cast<void>(io_Table.GetUInt32(kCopyrightHolderField, m_lCopyrightHolderID));
    static_cast<void>(io_Table.GetUInt32(kPhotographerField, m_lPhotographerID));
    char cValue = 0;
    // The table's getters return 0 for success. Reading into a local keeps the member unchanged on
    // failure, and the cast keeps the byte in the range 0 to 255 where char is signed: -1 becomes
    // 255.
    if (io_Table.GetChar(kFormatField, cValue) == 0) {
        m_Format = static_cast<std::uint8_t>(cValue);
    }
    if (io_Table.GetChar(kLocationField, cValue) == 0) {
        m_Location = static_cast<std::uint8_t>(cValue);
    }
    static_cast<void>(io_Table.GetString(kViewDataField, m_ViewData));
    return true;
}

bool KrdMediaDBDO::WriteRecord(KrdTable& io_Table) {
    if (!IsMediaTable(io_Table)) {
        return m_pInner && m_pInner->WriteRecord(io_Table);
    }
    // The stores run in this order and stop at the first failure, so the fields before it have
    // already been stored when false is returned. A record without an id is written with id 0, the
    // value GetMediaDBID gives for it too.
    return StoreUInt32(io_Table, kIDField, m_pRecordID ? m_pRecordID->GetValue() : 0) &&
           StoreUInt32(io_Table, kCopyrightHolderField, m_lCopyrightHolderID) &&
           StoreUInt32(io_Table, kPhotographerField, m_lPhotographerID) &&
           StoreByte(io_Table, kFormatField, m_Format) &&
           StoreByte(io_Table, kLocationField, m_Location) &&
           StoreString(io_Table, kViewDataField, m_ViewData);
}

// The first argument plays no part, as a record has one id. The record keeps ownership, and the
// pointer is no longer valid once SetID or ReadRecord has replaced the id.
KrdDOID* KrdMediaDBDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pRecordID && in_bCreate) {
        m_pRecordID = std::make_unique<KrdDOID>(kNoDOID);
    }
    return m_pRecordID.get();
}

bool KrdMediaDBDO::SetID(const KrdDOID& in_ID) {
    m_pRecordID = in_ID.Clone();
    return true;
}

KrdDOID* KrdMediaDBDO::GetBookID() {
    return m_pInner ? m_pInner->GetBookID() : KrdMediaDO::GetBookID();
}

bool KrdMediaDBDO::GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                                bool in_bAllowFilter, bool*) {
    if (!m_pInner) {
        return KrdMediaDO::GeneratePage(in_Folder, io_Result, in_lOption, in_bAllowFilter, nullptr);
    }
    // The flags have to reach the inner object before GetPageText is called, because it builds the
    // page from its own flags and not from the record's.
    m_pInner->SetMediaFlags(GetMediaFlags());
    m_pInner->SetAlternatePage(IsAlternatePage());
    wstring text;
    wstring fileName;
    bool bUpToDate = false;
    m_pInner->GetPageText(text, in_Folder, fileName, in_lOption, bUpToDate,
                          in_bAllowFilter ? 1 : 0);
    if (fileName.empty()) {
        return false;
    }
    // The reference is set before the text is checked and written, so io_Result may be filled even
    // when the answer is false; callers have to go by the return value.
    MakeFileReference(io_Result, fileName, true);
    // Tested before the text, so a page that is up to date counts as a success even if no text
    // came back.
    if (bUpToDate) {
        return true;
    }
    return !text.empty() && WriteTextFile(fileName, text);
}

bool KrdMediaDBDO::ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                                      int* io_plSpanOffset) {
    return m_pInner ? m_pInner->ExtractArticleText(in_Folder, io_Text, io_plSpanOffset)
                    : KrdMediaDO::ExtractArticleText(in_Folder, io_Text, io_plSpanOffset);
}

std::uint16_t KrdMediaDBDO::GetIndexFieldText(const wstring& in_FieldName,
                                              std::vector<wstring>& io_Texts) {
    return m_pInner ? m_pInner->GetIndexFieldText(in_FieldName, io_Texts)
                    : KrdMediaDO::GetIndexFieldText(in_FieldName, io_Texts);
}

KrdMediaType KrdMediaDBDO::GetMediaType() const {
    return m_pInner ? m_pInner->GetMediaType() : KrdMediaDO::GetMediaType();
}

// This is not m_Format: the row's "FORMAT" byte is reached only through GetFormat and is not
// consulted here.
std::uint16_t KrdMediaDBDO::GetMediaFormat() const {
    return m_pInner ? m_pInner->GetMediaFormat() : KrdMediaDO::GetMediaFormat();
}

// Writes only where GetMediaType reads. A type set before an inner object is attached stays in the
// base and is hidden once there is one, since AttachMediaDO does not carry it over.
void KrdMediaDBDO::SetMediaType(KrdMediaType in_lMediaType) {
    if (m_pInner) {
        m_pInner->SetMediaType(in_lMediaType);
    } else {
        KrdMediaDO::SetMediaType(in_lMediaType);
    }
}

void KrdMediaDBDO::SetMediaFormat(std::uint16_t in_wFormat) {
    if (m_pInner) {
        m_pInner->SetMediaFormat(in_wFormat);
    } else {
        KrdMediaDO::SetMediaFormat(in_wFormat);
    }
}

std::uint8_t KrdMediaDBDO::GetPlacement() const {
    return m_pInner ? m_pInner->GetPlacement() : KrdMediaDO::GetPlacement();
}

wstring& KrdMediaDBDO::GetAuthor(wstring& io_Out) const {
    return m_pInner ? m_pInner->GetAuthor(io_Out) : KrdMediaDO::GetAuthor(io_Out);
}

wstring& KrdMediaDBDO::GetCopyDate(wstring& io_Out) const {
    return m_pInner ? m_pInner->GetCopyDate(io_Out) : KrdMediaDO::GetCopyDate(io_Out);
}

wstring& KrdMediaDBDO::GetCopyOwner(wstring& io_Out) const {
    return m_pInner ? m_pInner->GetCopyOwner(io_Out) : KrdMediaDO::GetCopyOwner(io_Out);
}

KrdBookDO* KrdMediaDBDO::GetBookDO() {
    return m_pInner ? m_pInner->GetBookDO() : KrdMediaDO::GetBookDO();
}

std::unique_ptr<KrdDOPath> KrdMediaDBDO::GetAncestors() {
    return m_pInner ? m_pInner->GetAncestors() : KrdMediaDO::GetAncestors();
}

std::unique_ptr<KrdDO> KrdMediaDBDO::GetParent() const {
    return m_pInner ? m_pInner->GetParent() : KrdMediaDO::GetParent();
}

// Kept in both places, so the record has the flag with or without an inner object. An object
// attached later is not given it; set the flag again after AttachMediaDO.
void KrdMediaDBDO::SetNumberedTitles(bool in_bNumbered) {
    KrdMediaDO::SetNumberedTitles(in_bNumbered);
    if (m_pInner) {
        m_pInner->SetNumberedTitles(in_bNumbered);
    }
}

bool KrdMediaDBDO::IsMediaTableRecord() const {
    return true;
}

int KrdMediaDBDO::IsPrintable(std::uint16_t in_wFormat, bool in_bAskObject) {
    return m_pInner ? m_pInner->IsPrintable(in_wFormat, in_bAskObject)
                    : KrdMediaDO::IsPrintable(in_wFormat, in_bAskObject);
}

bool KrdMediaDBDO::SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    return m_pInner && m_pInner->SetOverridePlayable(in_wFormat, in_bPlayable);
}

// GetScore asks the inner object first, so a score stored only in the base would not be seen. For
// the same reason a score given before AttachMediaDO is hidden by the clone's own score
// afterwards.
void KrdMediaDBDO::SetScore(std::uint8_t in_Score) {
    KrdMediaDO::SetScore(in_Score);
    if (m_pInner) {
        m_pInner->SetScore(in_Score);
    }
}

std::uint8_t KrdMediaDBDO::GetScore() const {
    return m_pInner ? m_pInner->GetScore() : KrdMediaDO::GetScore();
}

wstring& KrdMediaDBDO::GetNumberedTitle(wstring& io_Out, bool in_bFlag) const {
    return m_pInner ? m_pInner->GetNumberedTitle(io_Out, in_bFlag)
                    : KrdMediaDO::GetNumberedTitle(io_Out, in_bFlag);
}

std::uint32_t KrdMediaDBDO::GetMediaDBID() const {
    return m_pRecordID ? m_pRecordID->GetValue() : 0;
}

std::unique_ptr<KrdDO> KrdMediaDBDO::CloneObject() const {
    return m_pInner ? m_pInner->Clone() : KrdMediaDO::CloneObject();
}

bool KrdMediaDBDO::AttachMediaDO(const KrdDO& in_Holder) {
    // Dropping the old object first means that a failed attach leaves no inner object, and not one
    // that belongs to an earlier holder.
    m_pInner.reset();
    std::unique_ptr<KrdDO> pClone = in_Holder.Clone();
    if (dynamic_cast<KrdMediaDO*>(pClone.get()) == nullptr) {
        return false;
    }
    m_pInner.reset(static_cast<KrdMediaDO*>(pClone.release()));
    wstring title;
    // The name is a copy of the title at this moment and does not follow later changes, whereas
    // GetDisplayName asks the inner object each time.
    SetName(m_pInner->GetTitle(title, 0, 0));
    return true;
}

bool KrdMediaDBDO::LoadCredits() {
    KrdTable* pTable = m_pMediaDB != nullptr ? m_pMediaDB->GetTable() : nullptr;
    // The tests run from left to right, so the seek is reached only with a table and an id. It
    // moves the current row of the database's own table, and the reads below depend on that row.
    if (pTable == nullptr || !m_pRecordID ||
        pTable->SeekUInt32(m_pRecordID->GetValue(), kIDTag, true) != 0) {
        return false;
    }
    std::uint32_t lCopyrightHolder = 0;
    std::uint32_t lPhotographer = 0;
    if (pTable->GetUInt32(kCopyrightHolderField, lCopyrightHolder) != 0 ||
        pTable->GetUInt32(kPhotographerField, lPhotographer) != 0) {
        return false;
    }
    m_lCopyrightHolderID = lCopyrightHolder;
    m_lPhotographerID = lPhotographer;
    m_bCreditsLoaded = true;
    return true;
}

bool KrdMediaDBDO::WriteInnerPage(const wstring& in_Name, wstring& io_Path) {
    return m_pInner && m_pInner->WriteFullScreenPage(in_Name, io_Path, true, nullptr);
}

int KrdMediaDBDO::CompareTypeKey(const KrdMediaDO& in_Other) const {
    const int lMine = MediaTypeSortKey(GetMediaType());
    const int lTheirs = MediaTypeSortKey(in_Other.GetMediaType());
    // A key of 0 ties with everything: keys 0 and 5 give a tie, keys 2 and 5 put this object
    // first, and keys 5 and 2 put the other one first.
    if (lMine == 0 || lTheirs == 0 || lMine == lTheirs) {
        return kDOEqual;
    }
    return lMine < lTheirs ? kDOBefore : kDOAfter;
}

// ---- KrdReadingPlace

KrdReadingPlaceKind KrdMediaDBDO::GetReadingPlace(const KrdDO*& io_pArticle, wstring& /*io_URL*/,
                                                  wstring& /*io_Title*/) const {
    // The article is null when nothing is attached, yet the kind returned is the same, so callers
    // have to test the pointer. The record still owns the object, and the next AttachMediaDO
    // destroys it.
    io_pArticle = GetAttachedMediaDO();
    return KrdReadingPlaceKind::kMediaRecord;
}
