#include "pages/KrdQLMediaDO.h"

#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "library/KrdBook.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaLocator.h"
#include "storage/KrdTable.h"

namespace {

// A copy of an owned text, or none.
std::unique_ptr<wstring> CopyText(const std::unique_ptr<wstring>& in_pText) {
    return in_pText ? std::make_unique<wstring>(*in_pText) : nullptr;
}

}  // namespace

KrdQLMediaDO::KrdQLMediaDO() : m_pLocator(std::make_unique<KrdQLMediaLocator>(*this)) {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
}

KrdQLMediaDO::KrdQLMediaDO(KrdBook* in_pBook, const KrdLocalMOID& in_ID) : KrdQLMediaDO() {
    m_pOwner = in_pBook;
    SetLocalID(in_ID.Clone());
    if (in_pBook == nullptr) {
        return;
    }
    std::unique_ptr<KrdTable> pTree = in_pBook->OpenTreeTable(1);
    if (pTree && pTree->SeekUInt32(in_ID.GetValue(), kIDTag, true) == 0) {
        ReadRecord(*pTree);
    }
}

KrdQLMediaDO::KrdQLMediaDO(const wstring& in_Link)
    : KrdMediaDO(in_Link), m_pLocator(std::make_unique<KrdQLMediaLocator>(*this)) {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
}

KrdQLMediaDO::KrdQLMediaDO(const KrdQLMediaDO& in_Other)
    : KrdMediaDO(in_Other),
      m_wVersion(in_Other.m_wVersion),
      m_HtmlLevel(in_Other.m_HtmlLevel),
      m_pBookID(in_Other.m_pBookID ? in_Other.m_pBookID->Clone() : nullptr),
      m_lCategory(in_Other.m_lCategory),
      m_wFormat(in_Other.m_wFormat),
      m_sSecondFormat(in_Other.m_sSecondFormat),
      m_lLookedUpID(in_Other.m_lLookedUpID),
      m_lMediaDBID(in_Other.m_lMediaDBID),
      m_pAuthor(CopyText(in_Other.m_pAuthor)),
      m_pCopyDate(CopyText(in_Other.m_pCopyDate)),
      m_pCopyOwner(CopyText(in_Other.m_pCopyOwner)),
      m_lLanguage(in_Other.m_lLanguage),
      m_bPageFilterAllowed(in_Other.m_bPageFilterAllowed),
      m_bFirstMediumElsewhere(in_Other.m_bFirstMediumElsewhere),
      m_bSecondMediumElsewhere(in_Other.m_bSecondMediumElsewhere),
      m_pTemplatePrefs(in_Other.m_pTemplatePrefs),
      m_bUseViewDataSuffix(in_Other.m_bUseViewDataSuffix),
      m_wTreeLevel(in_Other.m_wTreeLevel),
      m_ObjectCounter(in_Other.m_ObjectCounter),
      m_pSecondaryText(CopyText(in_Other.m_pSecondaryText)),
      m_pSectionText(CopyText(in_Other.m_pSectionText)),
      m_pLocator(std::make_unique<KrdQLMediaLocator>(*this)) {
    for (std::size_t i = 0; i < m_MediaRecords.size(); ++i) {
        if (in_Other.m_MediaRecords[i]) {
            m_MediaRecords[i] = std::make_unique<KrdMediaDBDO>(*in_Other.m_MediaRecords[i]);
        }
    }
}

// The collaborators go with the object; the locator closes its cached tables.
KrdQLMediaDO::~KrdQLMediaDO() = default;

int KrdQLMediaDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQLMediaDO::Clone() const {
    return std::make_unique<KrdQLMediaDO>(*this);
}

wstring& KrdQLMediaDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

const KrdMediaDBDO* KrdQLMediaDO::GetMediaRecord(bool in_bSecond) const {
    return m_MediaRecords[in_bSecond ? 1 : 0].get();
}

KrdTable* KrdQLMediaDO::GetCachedTable(CachedTable in_Which) const {
    return Locator().GetCachedTable(in_Which);
}

void KrdQLMediaDO::SetViewDataSuffix(const wstring& in_Suffix, bool in_bUse) {
    m_ViewDataSuffix = in_Suffix;
    m_bUseViewDataSuffix = in_bUse;
}

KrdTemplatePrefs* KrdQLMediaDO::GetTemplatePrefs() const {
    if (m_pTemplatePrefs != nullptr) {
        return m_pTemplatePrefs;
    }
    KrdBook* pBook = GetOwnerBook();
    return pBook != nullptr ? pBook->GetTemplatePrefs() : nullptr;
}

// ---- KrdReadingPlace

KrdReadingPlaceKind KrdQLMediaDO::GetReadingPlace(const KrdDO*& /*io_pArticle*/,
                                                  wstring& /*io_URL*/,
                                                  wstring& /*io_Title*/) const {
    return KrdReadingPlaceKind::kArticle;
}

// ---- delegated to the locator

KrdTable* KrdQLMediaDO::OpenBookTable(int in_lKind, int in_lLocation) {
    return Locator().OpenBookTable(in_lKind, in_lLocation);
}

KrdTable* KrdQLMediaDO::OpenViewDataTable(const wstring& in_Path, int in_lLocation) {
    return Locator().OpenViewDataTable(in_Path, in_lLocation);
}

KrdTable* KrdQLMediaDO::FindRecordInKind(int in_lKind, std::uint32_t in_lID, int* out_plWhere) {
    return Locator().FindRecordInKind(in_lKind, in_lID, out_plWhere);
}

KrdTable* KrdQLMediaDO::FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere) {
    return Locator().FindViewDataRecord(in_lID, out_plWhere);
}

KrdTable* KrdQLMediaDO::FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere) {
    return Locator().FindMediaTableRecord(in_lID, out_plWhere);
}

KrdTable* KrdQLMediaDO::OpenDiskMediaTable(std::uint32_t in_Unnamed0) {
    return Locator().OpenDiskMediaTable(in_Unnamed0);
}

KrdTable* KrdQLMediaDO::LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond,
                                        int* out_plLocation, int* out_plWhere) {
    return Locator().LoadMediaRecord(in_lMediaRecordID, in_bSecond, out_plLocation, out_plWhere);
}

KrdTable* KrdQLMediaDO::LocateViewData(std::uint32_t in_lID, int* out_plLocation,
                                       int* out_plWhere) {
    return Locator().LocateViewData(in_lID, out_plLocation, out_plWhere);
}

bool KrdQLMediaDO::RequestDisk(int in_lRequestKind, int in_lValue) {
    return Locator().RequestDisk(in_lRequestKind, in_lValue);
}

bool KrdQLMediaDO::NotifyHost(int in_lKind) {
    return Locator().NotifyHost(in_lKind);
}

bool KrdQLMediaDO::LoadViewData(KrdTable& io_Table, int in_lLocationCode, const wstring& in_Folder,
                                wstring& io_Text) {
    return Locator().LoadViewData(io_Table, in_lLocationCode, in_Folder, io_Text);
}

bool KrdQLMediaDO::ReadIndexText(wstring& io_Text) {
    return Locator().ReadIndexText(io_Text);
}

bool KrdQLMediaDO::OpenIndexText() {
    return Locator().OpenIndexText();
}

bool KrdQLMediaDO::CloseIndexText() {
    return Locator().CloseIndexText();
}

std::uint16_t KrdQLMediaDO::GetMediaFormat() const {
    return Locator().GetMediaFormat();
}

bool KrdQLMediaDO::CanShowFullScreen() {
    return Locator().CanShowFullScreen();
}

void KrdQLMediaDO::CloseCachedTables() {
    Locator().CloseCachedTables();
}

void KrdQLMediaDO::CloseMediaDBTable() {
    Locator().CloseMediaDBTable();
}

bool KrdQLMediaDO::SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation, bool in_bRequest) {
    return Locator().SelectSecondMedium(io_pTable, io_lLocation, in_bRequest);
}

int KrdQLMediaDO::CheckDiskNeeded() {
    return Locator().CheckDiskNeeded();
}

wstring& KrdQLMediaDO::GetInsertDiskText(wstring& io_Out) {
    return Locator().GetInsertDiskText(io_Out);
}
