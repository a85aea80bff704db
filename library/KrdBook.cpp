#include "library/KrdBook.h"

#include <string_view>

#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/sync/KruSemaphore.h"
#include "library/KrdBookAttributeCache.h"
#include "library/KrdBookDO.h"
#include "library/KrdBookLock.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"

namespace {

constexpr std::string_view kAttributesSemaphoreName = "BookAttributes";
// Location of the attribute store under the lock: the library's data folder only.
constexpr std::int32_t kAttributesLocation = KrdPathLocation::kDataOnly;
// Location of the copy on the distribution disk: the secondary data folder only.
constexpr std::int32_t kDiskLocation = KrdPathLocation::kSecondaryOnly;
constexpr const char* kSwapIsbnTag = "ISBN";
constexpr const char* kDiskNameField = "DISKNAME";

// A book version up to its first blank or "(": "2.1 (Build 7)" and "2.1 (Build 9)" are the
// same version.
wstring_view VersionCore(wstring_view in_Version) {
    const std::size_t lEnd = in_Version.find_first_of(u" (");
    return lEnd == wstring_view::npos ? in_Version : in_Version.substr(0, lEnd);
}

std::uint16_t VersionNumber(const wstring& in_Text) {
    return static_cast<std::uint16_t>(TextToLong(in_Text));
}

}  // namespace

// ---- book

KrdBook::KrdBook()
    : KrdDSFactory(KrdDSFactoryKind::kBook),
      m_pSemaphore(std::make_unique<KruSemaphore>(kAttributesSemaphoreName)),
      m_pCache(std::make_unique<KrdBookAttributeCache>()) {}

KrdBook::~KrdBook() {
    try {
        FreeAttributeCache();
    } catch (...) {
        // A destructor must not throw; the cache only lets go of values it read, and nothing
        // is written here that anyone waits for.
    }
    ReleaseSharedSources();
    try {
        // Only an attached book touches the lock, and only to store a count that changed; a
        // lock that cannot be taken writes nothing and gives back nothing.
        const bool bChanged = m_wHighlightCount != m_wStoredHighlightCount;
        if (m_pBookDO && bChanged && !m_bLockHeld) {
            Lock();
        }
        if (m_bLockHeld && bChanged && m_pAttribs) {
            m_pAttribs->SetNoOfHighlights(m_wHighlightCount);
        }
        m_pAttribs.reset();
        if (m_bLockHeld) {
            m_bLockHeld = false;
            m_pSemaphore->Release();
        }
    } catch (...) {
        // A destructor must not throw; the semaphore object below gives back what it holds.
    }
}

bool KrdBook::Attach(KrdBookDO* in_pDO, KrdLibrary* in_pLibrary) {
    if (in_pDO == nullptr) {
        return false;
    }
    std::unique_ptr<KrdDO> pClone = in_pDO->Clone();
    m_pBookDO.reset(static_cast<KrdBookDO*>(pClone.release()));
    m_pLibrary = in_pLibrary;
    if (!m_pBookDO->GetTempName().empty() && m_pLibrary != nullptr) {
        m_pTemplatePrefs = m_pLibrary->GetTemplatePrefs(m_pBookDO->GetTempName());
    }
    KrdBookLock lock(*this);
    LoadBasicAttributes();
    ExportBackground();
    ExportGifFiles();
    return true;
}

KrdDOID* KrdBook::GetBookID() {
    return m_pBookDO ? m_pBookDO->GetBookID() : nullptr;
}

KrdBookDO* KrdBook::GetBookDO() {
    return m_pBookDO.get();
}

bool KrdBook::IsAttributesLoaded() const {
    return m_pBookDO != nullptr && m_bLoaded;
}

std::int32_t KrdBook::GetLocationCode() {
    if (!m_pBookDO) {
        return 1;
    }
    switch (m_pBookDO->GetLocationKind()) {
        case KrdBookLocationKind::kIomegaDrive:
            return 5;
        case KrdBookLocationKind::kRewritableCd:
            return 6;
        default:
            return 1;
    }
}

wstring KrdBook::GetDisplayName() {
    wstring name;
    if (m_pBookDO) {
        m_pBookDO->GetDisplayName(name, 0);
    }
    return name;
}

wstring KrdBook::GetBookPath() {
    return m_pBookDO ? m_pBookDO->GetBookPath() : wstring();
}

wstring KrdBook::GetDiskName() {
    if (m_bDiskNameRead) {
        return m_sDiskName;
    }
    m_bDiskNameRead = true;
    if (!m_pBookDO || m_pLibrary == nullptr) {
        return {};
    }
    const wstring isbn = m_pBookDO->GetISBN();
    wstring path;
    if (!m_pLibrary->GetKindPath(path, KrdLibraryKind::kSwapTable, kAttributesLocation, false)) {
        return {};
    }
    // The swap table is of the library's own kind whatever the book's table kind.
    std::unique_ptr<KrdTable> pSwap = OpenExistingTable(1, path);
    if (!pSwap || pSwap->SeekString(isbn, kSwapIsbnTag, true) != 0) {
        return {};
    }
    wstring name;
    if (pSwap->GetString(kDiskNameField, name) == 0) {
        m_sDiskName = name;
    }
    return m_sDiskName;
}

std::int32_t KrdBook::CheckDiskVersion() {
    if (m_bDiskVersionChecked) {
        return 1;
    }
    if (!m_pBookDO) {
        return 3;
    }
    // The disk's copy is read without the lock: it is no installed book's store.
    KrdBookAttribs disk;
    bool bOpened = false;
    try {
        bOpened = disk.Open(m_pLibrary, m_pBookDO->GetBookPath(), kDiskLocation);
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        // A disk copy that cannot be read offers no newer version: the answer says so (3),
        // and the installed book is left as it is.
    }
    if (!bOpened || !IsSameBookVersion(&disk)) {
        return 3;
    }
    const std::int32_t lResult = CompareUpdateVersion(disk);
    if (lResult == 1) {
        m_bDiskVersionChecked = true;
    }
    return lResult;
}

bool KrdBook::IsSameBookVersion(KrdBookAttribs* in_pOther) {
    if (in_pOther == nullptr) {
        return false;
    }
    const wstring own = GetBookVersion();
    wstring other;
    in_pOther->GetBookVersion(other);
    return VersionCore(own) == VersionCore(other);
}

std::int32_t KrdBook::CompareUpdateVersion(KrdBookAttribs& io_Other) {
    wstring otherText;
    io_Other.GetUpdateVersion(otherText);
    const std::uint16_t wOther = VersionNumber(otherText);
    if (wOther > VersionNumber(GetUpdateVersion())) {
        return 2;
    }
    return wOther < VersionNumber(GetOriginalVersion()) ? 0 : 1;
}

// ---- lock

bool KrdBook::Lock() {
    if (!m_bLockHeld) {
        if (!m_pSemaphore->Wait(-1)) {
            return false;
        }
        m_bLockHeld = true;
    }
    if (m_pAttribs) {
        return true;
    }
    m_pAttribs =
        m_pClosedAttribs ? std::move(m_pClosedAttribs) : std::make_unique<KrdBookAttribs>();
    const wstring folder = !m_sAttributesName.empty() ? m_sAttributesName : GetBookPath();
    try {
        return m_pAttribs->Open(m_pLibrary, folder, kAttributesLocation);
    } catch (const KruException& error) {
        // A table that the table layer refuses is a store that answers nothing.
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        return false;
    }
}

void KrdBook::Unlock() {
    if (m_pAttribs) {
        m_pAttribs->Close();
        m_pClosedAttribs = std::move(m_pAttribs);
    }
    if (m_bLockHeld) {
        m_bLockHeld = false;
        m_pSemaphore->Release();
        return;
    }
    // Not held by this book: the semaphore reports why (KruException code 12).
    m_pSemaphore->Release();
}

// ---- attributes

void KrdBook::LoadBasicAttributes() {
    if (!m_pAttribs) {
        return;
    }
    KrdBookAttribs& store = *m_pAttribs;
    store.GetSearchEngineType(m_lSearchEngineType);
    store.GetMediaSearchEngineType(m_lMediaSearchEngineType);
    store.GetSearchLanguage(m_lSearchLanguage);
    if (store.GetNoOfHighlights(m_wHighlightCount)) {
        m_wStoredHighlightCount = m_wHighlightCount;
    }
    store.GetTableType(m_lTableType);
    wstring text;
    if (store.GetAuthor(text)) {
        m_sAuthor = text;
    }
    store.GetOpenLevel(m_wOpenLevel);
    store.GetWebSiteAttached(m_bWebSiteAttached);
    if (store.GetWebSiteName(text)) {
        m_sWebSiteName = text;
    }
}

void KrdBook::LoadIndexAttributes() {
    if (!m_pAttribs) {
        return;
    }
    KrdBookAttribs& store = *m_pAttribs;
    store.GetBeforeIndexLevel(m_IndexTexts[kBeforeIndexLevel]);
    store.GetAfterIndexLevel(m_IndexTexts[kAfterIndexLevel]);
    store.GetBeforeIndexList(m_IndexTexts[kBeforeIndexList]);
    store.GetAfterIndexList(m_IndexTexts[kAfterIndexList]);
    store.GetBeforeTocList(m_IndexTexts[kBeforeTocList]);
    store.GetAfterTocList(m_IndexTexts[kAfterTocList]);
    store.GetHyperlinkNextPage(m_IndexTexts[kHyperlinkNextPage]);
    store.GetHyperlinkPrevPage(m_IndexTexts[kHyperlinkPrevPage]);
    store.GetIndexItem(m_IndexTexts[kIndexItem]);
    store.GetBeforeMediaList(m_IndexTexts[kBeforeMediaList]);
    store.GetBeforeMediaListOnlyTitle(m_IndexTexts[kBeforeMediaListOnlyTitle]);
    store.GetAfterMediaList(m_IndexTexts[kAfterMediaList]);
    store.GetFirstTocItem(m_IndexTexts[kFirstTocItem]);
    store.GetLastTocItem(m_IndexTexts[kLastTocItem]);
    store.GetAspPrefix(m_IndexTexts[kAspPrefix]);
}

void KrdBook::RefreshAttributes() {
    KrdBookLock lock(*this);
    LoadBasicAttributes();
    ExportGifFiles();
    ExportBackground();
}

bool KrdBook::ReloadAttributes() {
    if (!m_pBookDO || m_pLibrary == nullptr) {
        return false;
    }
    wstring path;
    m_pLibrary->GetKindPath(path, KrdLibraryKind::kLibraryTable, KrdPathLocation::kDataOrSecondary,
                            false);
    std::unique_ptr<KrdTable> pLibraryTable = OpenExistingTable(m_lTableType, path);
    if (!pLibraryTable) {
        return false;
    }
    std::unique_ptr<KrdTable> pTreeTable = OpenMediaTable();
    FreeAttributeCache();
    const bool bSynced = pTreeTable && m_pBookDO->SyncWithLibrary(*pLibraryTable, *pTreeTable);
    pTreeTable.reset();
    pLibraryTable.reset();
    if (!bSynced) {
        return false;
    }
    RefreshAttributes();
    return true;
}

bool KrdBook::OpenAttributesFrom(const wstring& in_sName) {
    if (m_pAttribs) {
        Unlock();
    }
    m_sAttributesName = in_sName;
    KrdBookLock lock(*this);
    LoadBasicAttributes();
    LoadIndexAttributes();
    return true;
}

int KrdBook::GetSearchEngineType() const {
    return m_lSearchEngineType;
}

int KrdBook::GetMediaSearchEngineType() const {
    return m_lMediaSearchEngineType;
}

int KrdBook::GetTableType() const {
    return m_lTableType;
}
