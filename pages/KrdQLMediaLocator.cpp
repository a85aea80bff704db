// The media record lookup of KrdQLMediaDO: view-data and media-table records in the user's
// library and on the book's distribution disk, and the disk requests to the host.
//
// Every table that a lookup opens goes into the locator's table cache, one place per table kind
// and location, and stays open until CloseCachedTables; the pointers handed out belong to the
// cache. Nothing here throws: a table that cannot be opened counts as missing.
#include <memory>
#include <optional>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdMediaDB.h"
#include "library/KrdOpenTable.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdMediaFormatCodes.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdRecordByte.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"

namespace {

const char* const kIsbnTag = "ISBN";
const char* const kDiskNameField = "DISKNAME";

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

// "LOCATION" codes.
constexpr int kNothingStored = 0;

// The distribution-disk status of KrdBook::CheckDiskVersion.
constexpr int kDiskOlderBook = 0;
constexpr int kDiskPresent = 1;
constexpr int kDiskNewerBook = 2;
constexpr int kDiskMissing = 3;

// Disk request kinds: the book's disk (1), the disk for a medium shown outside a page (2),
// another version of the book on the disk (3: the disk's is older, 4: newer).
constexpr int kRequestOlderDisk = 3;
constexpr int kRequestNewerDisk = 4;

// An embedded medium is looked for on the disk only when both of these are set.
constexpr MediaFlags kEmbeddedDiskFlags = kMediaFlagPrinting | kMediaFlagBit25;

// The placement of a medium with a media page of its own.
constexpr std::uint8_t kOwnMediaPage = 3;
// The presentation kind of HTML view data.
// The stored book states under which the index text asks for no disk.
constexpr int kStatusNoDisk = 5;
constexpr int kStatusNoDiskWhenLoaded = 4;

// The place of a table kind and location in the table cache; kCachedTableCount when the cache
// keeps no such table.
KrdQLMediaLocator::CachedTable CachePlace(int in_lKind, int in_lLocation) {
    using enum KrdQLMediaLocator::CachedTable;
    const bool bDisk = in_lLocation == kDisk;
    switch (in_lKind) {
        case KrdLibraryKind::kUpdateViewdataTable:
            return bDisk ? kCachedTableCount : kCachedLibraryViewData;
        case KrdLibraryKind::kViewdataTable:
            return bDisk ? kCachedDiskViewData : kCachedViewData;
        case KrdLibraryKind::kMediaDBTable:
            return bDisk ? kCachedDiskMediaTable : kCachedMediaTable;
        default:
            return kCachedTableCount;
    }
}

// The disk a medium is asked for: the media disk under the media-disk flags, else the book's.
int MediumDiskRequest(MediaFlags in_lFlags) {
    return (in_lFlags & kMediaFlagsMediaDisk) != 0 ? kRequestMediaDisk : kRequestBookDisk;
}

bool IsCdlessProduct() {
    return KruRegistryUser().IsCdless();
}

}  // namespace

// ---- opening and caching tables

KrdTable* KrdQLMediaLocator::OpenBookTable(int in_lKind, int in_lLocation) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    wstring path;
    if (pBook == nullptr ||
        !pBook->GetKindPath(path, in_lKind, in_lLocation, m_bUseViewDataSuffix)) {
        return nullptr;
    }
    if (in_lKind == KrdLibraryKind::kViewdataTable) {
        return OpenViewDataTable(path, in_lLocation);
    }
    const KrdQLMediaLocator::CachedTable place = CachePlace(in_lKind, in_lLocation);
    if (place == kCachedTableCount) {
        return nullptr;
    }
    m_TableCache[place] = OpenTableOrNote(path);
    return m_TableCache[place].get();
}

std::unique_ptr<KrdTable> KrdQLMediaLocator::OpenTableOrNote(const wstring& in_Path) {
    plat::Status cause;
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, in_Path, &cause);
    // A table that is not there is looked for elsewhere; one that is there and cannot be read
    // is damage the page must tell.
    if (!pTable && cause.Code() != plat::ErrorCode::NotFound &&
        cause.Code() != plat::ErrorCode::PathNotFound) {
        m_Media.NoteReadFailure(cause);
    }
    return pTable;
}

bool KrdQLMediaLocator::SeekID(KrdTable* in_pTable, std::uint32_t in_lID) {
    if (in_pTable == nullptr) {
        return false;
    }
    const KrdTableAnswer found = in_pTable->SeekUInt32(in_lID, kIDTag, true);
    // A record not found is looked for elsewhere; an index that cannot be read is damage the
    // page must tell.
    if (found.IsFailure()) {
        m_Media.NoteReadFailure(found.GetStatus());
    }
    return found.IsDone();
}

bool KrdQLMediaLocator::ReadMemoText(KrdTable& io_Table, const char* in_pField, wstring& io_Text) {
    if (io_Table.GetString(in_pField, io_Text) != 0) {
        m_Media.NoteReadFailure(io_Table.GetLastStatus());
        return false;
    }
    return true;
}

KrdTable* KrdQLMediaLocator::OpenViewDataTable(const wstring& in_Path, int in_lLocation) {
    wstring path = in_Path;
    if (m_bUseViewDataSuffix) {
        path += m_ViewDataSuffix;
    }
    if (in_lLocation == kDisk) {
        KrdBook* pBook = m_Media.GetOwnerBook();
        int lStatus = pBook != nullptr ? pBook->CheckDiskVersion() : kDiskMissing;
        bool bRequested = false;
        while (m_bMayLoad && lStatus != kDiskPresent) {
            int lRequest = kRequestBookDisk;
            if (lStatus == kDiskOlderBook) {
                lRequest = kRequestOlderDisk;
            } else if (lStatus == kDiskNewerBook) {
                lRequest = kRequestNewerDisk;
            }
            m_bDiskRequested = true;
            if ((m_Media.GetMediaFlags() & kMediaFlagBarePage) != 0 || !RequestDisk(lRequest, 0)) {
                return nullptr;
            }
            bRequested = true;
            lStatus = pBook->CheckDiskVersion();
        }
        if (bRequested) {
            CloseMediaDBTable();
        }
    }
    const KrdQLMediaLocator::CachedTable place =
        in_lLocation == kDisk ? kCachedDiskViewData : kCachedViewData;
    m_TableCache[place] = OpenTableOrNote(path);
    return m_TableCache[place].get();
}

KrdTable* KrdQLMediaLocator::CachedOrOpened(int in_lKind, int in_lLocation) {
    const CachedTable place = CachePlace(in_lKind, in_lLocation);
    if (place == kCachedTableCount) {
        return nullptr;
    }
    if (KrdTable* pTable = m_TableCache[place].get()) {
        return pTable;
    }
    return OpenBookTable(in_lKind, in_lLocation);
}

// ---- finding records

KrdTable* KrdQLMediaLocator::FindRecordInKind(int in_lKind, std::uint32_t in_lID,
                                              int* out_plWhere) {
    if (in_lKind == KrdLibraryKind::kViewdataTable) {
        return FindViewDataRecord(in_lID, out_plWhere);
    }
    if (in_lKind == KrdLibraryKind::kMediaDBTable) {
        return FindMediaTableRecord(in_lID, out_plWhere);
    }
    return nullptr;
}

KrdTable* KrdQLMediaLocator::FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere) {
    struct Place {
        int m_lKind;
        int m_lLocation;
    };
    // The update's view data first, then the book's in the library, then on the disk.
    constexpr Place kPlaces[] = {
        {KrdLibraryKind::kUpdateViewdataTable, kLibrary},
        {KrdLibraryKind::kViewdataTable, kLibrary},
        {KrdLibraryKind::kViewdataTable, kDisk},
    };
    for (const Place& place : kPlaces) {
        KrdTable* pTable = CachedOrOpened(place.m_lKind, place.m_lLocation);
        if (SeekID(pTable, in_lID)) {
            *out_plWhere = place.m_lLocation;
            CheckViewDataCodes(*pTable, in_lID);
            return pTable;
        }
    }
    // Then the disk, when the book has one and the host may be asked for it. The host is never
    // asked under kMediaFlagBarePage, here as in every other request of the lookup.
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr || pBook->GetDiskName().empty() || !m_bMayLoad ||
        (m_Media.GetMediaFlags() & kMediaFlagBarePage) != 0 || IsCdlessProduct()) {
        return nullptr;
    }
    while (pBook->CheckDiskVersion() == kDiskMissing) {
        if (!RequestDisk(kRequestBookDisk, 0)) {
            return nullptr;
        }
    }
    wstring mediaPath;
    if (pBook->CheckDiskVersion() == kDiskPresent &&
        pBook->GetKindPath(mediaPath, KrdLibraryKind::kMediaDBTable, kDisk, false)) {
        KrdTable* pTable = CachedOrOpened(KrdLibraryKind::kViewdataTable, kDisk);
        if (SeekID(pTable, in_lID)) {
            *out_plWhere = kDisk;
            CheckViewDataCodes(*pTable, in_lID);
            return pTable;
        }
    }
    return nullptr;
}

void KrdQLMediaLocator::CheckViewDataCodes(KrdTable& io_Table, std::uint32_t in_lID) {
    wstring table;
    const auto damaged = [&](const char* in_pField, int in_lCode, const char* in_pWhy) {
        if (!io_Table.GetTableName(table)) {
            table = u"viewdata";
        }
        m_Media.NoteReadFailure(plat::Status::Failure(
            plat::ErrorCode::Corrupt, NarrowText(table) + ": the record of item " +
                                          std::to_string(in_lID) + " holds " + in_pField + " " +
                                          std::to_string(in_lCode) + ", " + in_pWhy));
    };
    // A code out of range would lose the medium's text without a word: it is damage told.
    if (const int lLocation = ReadByteField(io_Table, kLocationField); lLocation > kElsewhere) {
        damaged(kLocationField, lLocation, "which is no place of a medium");
    }
    if (const int lFormat = ReadByteField(io_Table, kFormatField);
        !IsKnownFormat(static_cast<std::uint16_t>(lFormat))) {
        damaged(kFormatField, lFormat, "which is no format of a medium");
    }
}

KrdTable* KrdQLMediaLocator::FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere) {
    KrdTable* pTable = CachedOrOpened(KrdLibraryKind::kMediaDBTable, kLibrary);
    if (SeekID(pTable, in_lID)) {
        *out_plWhere = kLibrary;
        return pTable;
    }
    if ((m_Media.GetMediaFlags() & kMediaFlagExport) != 0) {
        return nullptr;
    }
    pTable = CachedOrOpened(KrdLibraryKind::kMediaDBTable, kDisk);
    if (SeekID(pTable, in_lID)) {
        *out_plWhere = kDisk;
        return pTable;
    }
    pTable = OpenDiskMediaTable(in_lID);
    if (SeekID(pTable, in_lID)) {
        *out_plWhere = kDisk;
        return pTable;
    }
    return nullptr;
}

KrdTable* KrdQLMediaLocator::OpenDiskMediaTable(std::uint32_t) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    std::unique_ptr<KrdTable>& cached = m_TableCache[kCachedDiskMediaTable];
    if (pBook == nullptr || pBook->GetDiskName().empty()) {
        cached.reset();
        return nullptr;
    }
    m_bFirstLoad = false;
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if (m_Media.IsEmbedded() && (lFlags & kEmbeddedDiskFlags) != kEmbeddedDiskFlags) {
        cached.reset();
        return nullptr;
    }
    if (!m_bMayLoad || IsCdlessProduct()) {
        cached.reset();
        return nullptr;
    }
    int lStatus = pBook->CheckDiskVersion();
    while (lStatus == kDiskMissing) {
        if ((lFlags & kMediaFlagBarePage) != 0 || !RequestDisk(kRequestBookDisk, 0)) {
            return nullptr;
        }
        CloseMediaDBTable();
        lStatus = pBook->CheckDiskVersion();
    }
    if (lStatus != kDiskPresent) {
        cached.reset();
        return nullptr;
    }
    wstring path;
    if (!pBook->GetKindPath(path, KrdLibraryKind::kMediaDBTable, kDisk, false)) {
        return nullptr;
    }
    CloseMediaDBTable();
    cached = OpenExistingTable(1, path);
    return cached.get();
}

KrdTable* KrdQLMediaLocator::LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond,
                                             int* out_plLocation, int* out_plWhere) {
    KrdTable* pTable =
        FindRecordInKind(KrdLibraryKind::kMediaDBTable, in_lMediaRecordID, out_plWhere);
    if (pTable == nullptr) {
        return nullptr;
    }
    const int lFormat = ReadByteField(*pTable, kFormatField);
    if (in_bSecond) {
        m_Media.SetSecondMediumFormat(static_cast<std::int16_t>(lFormat));
    } else {
        m_Media.SetFirstMediumFormat(static_cast<std::uint16_t>(lFormat));
    }
    *out_plLocation = ReadByteField(*pTable, kLocationField);
    auto pRecord = std::make_unique<KrdMediaDBDO>(KrdDOID(in_lMediaRecordID));
    pRecord->SetOwner(m_Media.GetOwnerBook());
    m_MediaRecords[in_bSecond ? 1 : 0] = std::move(pRecord);
    m_MediaRecords[in_bSecond ? 0 : 1].reset();
    return pTable;
}

KrdTable* KrdQLMediaLocator::LocateViewData(std::uint32_t in_lID, int* out_plLocation,
                                            int* out_plWhere) {
    m_lLookedUpID = in_lID;
    for (;;) {
        KrdTable* pTable = FindViewDataAskingForDisk(in_lID, out_plWhere);
        if (pTable == nullptr) {
            return nullptr;
        }
        *out_plLocation = ReadByteField(*pTable, kLocationField);
        if (*out_plLocation != kInMediaDatabase) {
            TakeViewDataFormat(*pTable, *out_plLocation);
            return pTable;
        }
        // The medium lies in the media database: its record id is the article's "MEDIADBID".
        m_Media.SetSecondMediumLinked(true);
        const auto wViewDataFormat =
            static_cast<std::uint16_t>(ReadByteField(*pTable, kFormatField));
        m_lViewDataMediaDBID = ReadArticleMediaDBID(in_lID);
        if (KrdTable* pMedia =
                LoadMediaRecord(m_lViewDataMediaDBID, false, out_plLocation, out_plWhere)) {
            return pMedia;
        }
        CloseCachedTables();
        if (std::optional<KrdTable*> answer =
                AnswerMissingMediaRecord(in_lID, wViewDataFormat, out_plLocation, out_plWhere)) {
            return *answer;
        }
    }
}

KrdTable* KrdQLMediaLocator::FindViewDataAskingForDisk(std::uint32_t in_lID, int* out_plWhere) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    KrdTable* pTable = FindRecordInKind(KrdLibraryKind::kViewdataTable, in_lID, out_plWhere);
    while (pTable == nullptr) {
        if (!m_bMayLoad || TakeDiskRequest()) {
            return nullptr;
        }
        if ((m_Media.GetMediaFlags() & kMediaFlagBarePage) != 0 || pBook == nullptr ||
            pBook->CheckDiskVersion() == kDiskPresent) {
            return nullptr;
        }
        if (!RequestDisk(MediumDiskRequest(m_Media.GetMediaFlags()), 0)) {
            return nullptr;
        }
        CloseMediaDBTable();
        pTable = FindRecordInKind(KrdLibraryKind::kViewdataTable, in_lID, out_plWhere);
    }
    // A disk asked for while the record was looked for ends this lookup without it.
    return TakeDiskRequest() ? nullptr : pTable;
}

bool KrdQLMediaLocator::TakeDiskRequest() {
    const bool bRequested = m_bDiskRequested;
    m_bDiskRequested = false;
    return bRequested;
}

void KrdQLMediaLocator::TakeViewDataFormat(KrdTable& io_Table, int in_lLocation) {
    switch (in_lLocation) {
        case kNothingStored:
            m_Media.SetFirstMediumFormat(0);
            return;
        case kInBookFile:
        case kInRecord:
        case kElsewhere:
            m_Media.SetSecondMediumLinked(false);
            m_Media.SetFirstMediumFormat(
                static_cast<std::uint16_t>(ReadByteField(io_Table, kFormatField)));
            m_lViewDataMediaDBID = 0;
            return;
        default:
            return;
    }
}

std::uint32_t KrdQLMediaLocator::ReadArticleMediaDBID(std::uint32_t in_lID) {
    std::uint32_t lMediaDBID = 0;
    if (KrdBook* pBook = m_Media.GetOwnerBook()) {
        std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(0);
        if (SeekID(pTree.get(), in_lID)) {
            // A failed read leaves the default: no record in the media database.
            static_cast<void>(pTree->GetUInt32(kMediaDBField, lMediaDBID));
        }
    }
    return lMediaDBID;
}

std::optional<KrdTable*> KrdQLMediaLocator::AnswerMissingMediaRecord(std::uint32_t in_lID,
                                                                     std::uint16_t in_wFormat,
                                                                     int* out_plLocation,
                                                                     int* out_plWhere) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    const int lStatus = pBook != nullptr ? pBook->CheckDiskVersion() : kDiskMissing;
    if (m_bDiskRequested || m_Media.GetPlacement() != kOwnMediaPage || lStatus == kDiskPresent) {
        return TakeViewDataWithoutMedium(in_lID, in_wFormat, out_plLocation, out_plWhere);
    }
    if (!m_bMayLoad || !BringBookDisk(lStatus)) {
        return static_cast<KrdTable*>(nullptr);
    }
    ForgetPicturesOfOldDisk();
    return std::nullopt;
}

KrdTable* KrdQLMediaLocator::TakeViewDataWithoutMedium(std::uint32_t in_lID,
                                                       std::uint16_t in_wFormat,
                                                       int* out_plLocation, int* out_plWhere) {
    m_bDiskRequested = false;
    if (m_bFirstLoad) {
        m_Media.SetFirstMediumFormat(in_wFormat);
        *out_plLocation = kElsewhere;
        return FindViewDataQuietly(in_lID, out_plWhere);
    }
    m_bFirstLoad = true;
    if (!IsCdlessProduct()) {
        return nullptr;
    }
    m_Media.SetFirstMediumFormat(2);
    return FindViewDataQuietly(in_lID, out_plWhere);
}

KrdTable* KrdQLMediaLocator::FindViewDataQuietly(std::uint32_t in_lID, int* out_plWhere) {
    const bool bMayLoad = m_bMayLoad;
    m_bMayLoad = false;
    KrdTable* pTable = FindRecordInKind(KrdLibraryKind::kViewdataTable, in_lID, out_plWhere);
    m_bMayLoad = bMayLoad;
    return pTable;
}

bool KrdQLMediaLocator::BringBookDisk(int in_lStatus) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    int lStatus = in_lStatus;
    while (lStatus == kDiskMissing) {
        // The library's state byte tells the host that the request comes from a lookup.
        KrdLibrary* pLibrary = m_Media.GetLibrary();
        if (pLibrary != nullptr) {
            pLibrary->SetStateByte(1);
        }
        const bool bBrought = RequestDisk(kRequestBookDisk, 0);
        if (pLibrary != nullptr) {
            pLibrary->SetStateByte(0);
        }
        if (!bBrought) {
            return false;
        }
        lStatus = pBook->CheckDiskVersion();
    }
    return lStatus == kDiskPresent;
}

void KrdQLMediaLocator::ForgetPicturesOfOldDisk() {
    // Pictures of the medium that the page code left in the program's work folder came from
    // the old disk. Without a program folder there is no such folder: a bare "Temp" would name
    // a folder of whatever the current folder is.
    wstring appFolder;
    if (GetAppFolder(appFolder) && !appFolder.empty()) {
        DeleteFilesInFolder(appFolder + u"Temp");
    }
}

// ---- the host

bool KrdQLMediaLocator::RequestDisk(int in_lRequestKind, int in_lValue) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    KrdLibrary* pLibrary = m_Media.GetLibrary();
    if (pBook == nullptr || pLibrary == nullptr) {
        return false;
    }
    if (in_lRequestKind == kRequestBookDisk || in_lRequestKind == kRequestMediaDisk) {
        const wstring diskName = pBook->GetDiskName();
        if (!diskName.empty()) {
            return pLibrary->CallMessageCallback(diskName, in_lRequestKind, in_lValue, true,
                                                 nullptr) != 0;
        }
    }
    return pLibrary->CallMessageCallback(pBook->GetDisplayName(), in_lRequestKind, in_lValue, false,
                                         nullptr) != 0;
}

bool KrdQLMediaLocator::NotifyHost(int in_lKind) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    KrdLibrary* pLibrary = m_Media.GetLibrary();
    if (pBook == nullptr || pLibrary == nullptr) {
        return false;
    }
    int lKind = in_lKind;
    if (lKind == 0 && pBook->GetBookDO() != nullptr) {
        // A book on a removable drive is announced as such.
        const std::int32_t lLocationKind = pBook->GetBookDO()->GetLocationKind();
        if (lLocationKind == KrdBookLocationKind::kIomegaDrive) {
            lKind = 5;
        } else if (lLocationKind == KrdBookLocationKind::kRewritableCd) {
            lKind = 6;
        }
    }
    return pLibrary->CallMessageCallback(pBook->GetDisplayName(), lKind, 0, false, pBook) != 0;
}

// ---- texts of view data

bool KrdQLMediaLocator::LoadViewData(KrdTable& io_Table, int in_lLocationCode,
                                     const wstring& in_Folder, wstring& io_Text) {
    switch (in_lLocationCode) {
        case kInBookFile: {
            wstring name;
            // The name comes from the book's table: one that leads outside the folder is
            // not read.
            if (!ReadMemoText(io_Table, kViewDataField, name) || in_Folder.empty() ||
                !IsNameInsideFolder(name)) {
                return false;
            }
            return m_Media.ReadTextFile(in_Folder + name, io_Text);
        }
        case kInRecord:
            return ReadMemoText(io_Table, kViewDataField, io_Text);
        case kElsewhere:
            return false;
        default:
            return true;
    }
}

bool KrdQLMediaLocator::ReadIndexText(wstring& io_Text) {
    m_Media.EnsurePreferences();
    KrdBook* pBook = m_Media.GetOwnerBook();
    bool bAskForDisk = m_bMayLoad;
    if (KrdBookDO* pRecord = m_Media.GetBookDO()) {
        const int lStatus = pRecord->GetStoredStatus();
        if (lStatus == kStatusNoDisk ||
            (lStatus == kStatusNoDiskWhenLoaded && pRecord->IsAttributesLoaded())) {
            bAskForDisk = false;
        }
    }
    // The lookup itself asks for the disk only while the may-load flag is set.
    const bool bMayLoad = m_bMayLoad;
    m_bMayLoad = bAskForDisk;
    bool bFound = false;
    for (;;) {
        int lWhere = 0;
        KrdTable* pTable =
            FindRecordInKind(KrdLibraryKind::kViewdataTable, m_Media.GetIDValue(), &lWhere);
        if (pTable != nullptr) {
            const std::uint16_t wFormat =
                static_cast<std::uint16_t>(ReadByteField(*pTable, kFormatField));
            if (GetPresentationKind(wFormat) == kHtmlPresentation) {
                const int lLocation = ReadByteField(*pTable, kLocationField);
                if (lLocation == kInBookFile && pBook != nullptr) {
                    wstring folder;
                    wstring name;
                    pBook->GetKindPath(folder, KrdLibraryKind::kBookFolder, lWhere, true);
                    AppendBackslash(folder);
                    if (ReadMemoText(*pTable, kViewDataField, name) && IsNameInsideFolder(name)) {
                        m_Media.ReadTextFile(folder + name, io_Text);
                    }
                } else if (lLocation == kInRecord) {
                    ReadMemoText(*pTable, kViewDataField, io_Text);
                }
            } else {
                ReadMemoText(*pTable, kCaptionField, io_Text);
            }
            bFound = true;
            break;
        }
        if (!bAskForDisk) {
            break;
        }
        if (!RequestDisk(MediumDiskRequest(m_Media.GetMediaFlags()), 0)) {
            break;
        }
        CloseMediaDBTable();
    }
    m_bMayLoad = bMayLoad;
    CloseCachedTables();
    return bFound;
}

bool KrdQLMediaLocator::OpenIndexText() {
    return true;
}

bool KrdQLMediaLocator::CloseIndexText() {
    return true;
}

// ---- other articles of the tree

bool KrdQLMediaLocator::ReadCategoryOf(std::uint32_t in_lID) {
    m_lCategory = KrdMediaType::kUndefined;
    KrdTable* pTree = SeekCachedTree(in_lID);
    std::uint8_t category = 0;
    if (!pTree || !ReadByte(*pTree, kMediaTypeField, category)) {
        return false;
    }
    m_lCategory = MediaTypeFromStored(category);
    return true;
}

std::uint8_t KrdQLMediaLocator::GetArticlePlacement(std::uint32_t in_lID) {
    std::uint8_t placement = 0;
    if (KrdTable* pTree = SeekCachedTree(in_lID)) {
        ReadByte(*pTree, kPlacementField, placement);
    }
    return placement;
}

// ---- formats under the object's template set

int KrdQLMediaLocator::GetPresentationKind(std::uint16_t in_wFormat) {
    m_Media.EnsurePreferences();
    const KrdTemplatePrefs* pTemplates = m_Media.GetAttachedTemplatePrefs();
    if (pTemplates != nullptr && pTemplates->IsFlexibleFormats()) {
        return pTemplates->GetSpecialFormat(in_wFormat);
    }
    switch (in_wFormat) {
        case kMediaFormatUndefined:
            return kPresentationUndefined;
        case kMediaFormatNone:
            return kPresentationNone;
        case kMediaFormatHtml:
            return kPresentationHtml;
        case kMediaFormatJpg:
            return kPresentationJpeg;
        case kMediaFormatGif:
            return kPresentationGif;
        default:
            return kPresentationPlayer;
    }
}

bool KrdQLMediaLocator::IsKnownFormat(std::uint16_t in_wFormat) {
    m_Media.EnsurePreferences();
    const KrdTemplatePrefs* pTemplates = m_Media.GetAttachedTemplatePrefs();
    return (pTemplates != nullptr && pTemplates->IsFlexibleFormats()) ||
           in_wFormat <= kMediaFormatDShock;
}

// ---- format and full screen

std::uint16_t KrdQLMediaLocator::GetMediaFormat() {
    // The lookup fills the format, a member that stands for the record: asking for it
    // changes nothing the caller can see but the cache, which is closed again.
    const bool bMayLoad = m_bMayLoad;
    m_bMayLoad = false;
    int lLocation = 0;
    int lWhere = 0;
    LocateViewData(m_Media.GetIDValue(), &lLocation, &lWhere);
    m_bMayLoad = bMayLoad;
    CloseCachedTables();
    return m_Media.GetFirstMediumFormat();
}

bool KrdQLMediaLocator::CanShowFullScreen() {
    m_Media.EnsurePreferences();
    int lLocation = 0;
    int lWhere = 0;
    if (LocateViewData(m_Media.GetIDValue(), &lLocation, &lWhere) == nullptr) {
        return false;
    }
    const std::uint16_t wFormat = m_Media.GetFirstMediumFormat();
    const KrdTemplatePrefs* pTemplates = m_Media.GetAttachedTemplatePrefs();
    if (pTemplates == nullptr || wFormat == 0 || wFormat > pTemplates->GetMaxMediaFormat()) {
        return false;
    }
    if (pTemplates->IsFlexibleFormats()) {
        return pTemplates->GetFsCapable(wFormat);
    }
    return !pTemplates->GetFsMediaHtml(wFormat).empty();
}

bool KrdQLMediaLocator::LoadBookAttributes() {
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr) {
        return false;
    }
    return pBook->IsAttributesLoaded() || (NotifyHost(0) && m_Media.ReloadFromBriefcase());
}

bool KrdQLMediaLocator::WaitForDisk() {
    const int lKind = MediumDiskRequest(m_Media.GetMediaFlags());
    while (CheckDiskNeeded() != kQLMediaDiskAvailable) {
        if (!RequestDisk(lKind, 0)) {
            return false;
        }
        CloseMediaDBTable();
    }
    return true;
}

void KrdQLMediaLocator::CloseCachedTables() {
    // The update's view data goes last.
    for (std::size_t i = kCachedTableCount; i-- > 0;) {
        m_TableCache[i].reset();
    }
    m_pCachedTree.reset();
    KrdBook* pBook = m_Media.GetOwnerBook();
    KrdLibrary* pLibrary = pBook != nullptr ? pBook->GetLibrary() : nullptr;
    if (pLibrary != nullptr && pLibrary->GetMediaDB() != nullptr) {
        pLibrary->GetMediaDB()->CloseAndDelete();
    }
    if (KrdLibrary* pOwnerLibrary = m_Media.GetLibrary()) {
        wstring path;
        if (pOwnerLibrary->GetKindPath(path, KrdLibraryKind::kMediaDBTable,
                                       KrdPathLocation::kSecondaryOnly, true)) {
            NotifyFileReplaced(path);
        }
    }
}

void KrdQLMediaLocator::CloseMediaDBTable() {
    m_TableCache[kCachedDiskMediaTable].reset();
    if (KrdLibrary* pLibrary = m_Media.GetLibrary()) {
        pLibrary->CloseMediaDB();
    }
}

bool KrdQLMediaLocator::SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation,
                                           bool in_bRequest) {
    if (io_pTable == nullptr) {
        return false;
    }
    const auto sFormat = static_cast<std::int16_t>(ReadByteField(*io_pTable, kFormat2Field));
    if (io_lLocation == kInMediaDatabase) {
        wstring idText;
        // A failed read leaves the default: no linked record, so no second medium.
        static_cast<void>(io_pTable->GetString(kViewData2Field, idText));
        const std::uint32_t lLinkedID = static_cast<std::uint32_t>(ParseDecimal(idText));
        if (lLinkedID == 0) {
            m_Media.SetSecondMediumFormat(0);
            return false;
        }
        m_Media.SetSecondMediumLinked(true);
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
        m_Media.SetSecondMediumFormat(sFormat);
        io_lLocation = kElsewhere;
        return true;
    }
    if (io_lLocation >= kInBookFile && io_lLocation <= kElsewhere) {
        m_Media.SetSecondMediumLinked(false);
        m_Media.SetSecondMediumFormat(sFormat);
    }
    return true;
}

int KrdQLMediaLocator::CheckDiskNeeded() {
    // Found without asking the host: the view data is at hand.
    const bool bMayLoad = m_bMayLoad;
    m_bMayLoad = false;
    int lWhere = 0;
    const bool bFound =
        FindRecordInKind(KrdLibraryKind::kViewdataTable, m_Media.GetIDValue(), &lWhere) != nullptr;
    m_bMayLoad = bMayLoad;
    if (bFound) {
        CloseCachedTables();
        return kQLMediaDiskAvailable;
    }
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr || !pBook->IsAttributesLoaded()) {
        return kQLMediaBookNotLoaded;
    }
    KrdLibrary* pLibrary = m_Media.GetLibrary();
    wstring isbn;
    bool bHasSwap = false;
    if (pLibrary != nullptr && OpenSwapRecord(*pLibrary, m_Media.GetBookIDText(isbn), bHasSwap)) {
        wstring folder;
        if (!pBook->GetKindPath(folder, KrdLibraryKind::kBookFolder,
                                KrdPathLocation::kSecondaryOnly, false)) {
            return kQLMediaDiskNeeded;
        }
    }
    return kQLMediaDiskAvailable;
}

wstring& KrdQLMediaLocator::GetInsertDiskText(wstring& io_Out) {
    io_Out.clear();
    KrdBook* pBook = m_Media.GetOwnerBook();
    KrdLibrary* pLibrary = m_Media.GetLibrary();
    if (pBook == nullptr || pLibrary == nullptr || !pBook->IsAttributesLoaded()) {
        return io_Out;
    }
    wstring isbn;
    bool bHasSwap = false;
    std::unique_ptr<KrdTable> pSwap =
        OpenSwapRecord(*pLibrary, m_Media.GetBookIDText(isbn), bHasSwap);
    if (!bHasSwap) {
        return io_Out;
    }
    // A disk name that cannot be read is told by the book's name, as when no record names one.
    if (pSwap && pSwap->GetString(kDiskNameField, io_Out) == 0) {
        return io_Out;
    }
    if (const KrdBookDO* pRecord = pBook->GetBookDO()) {
        pRecord->GetDisplayName(io_Out, 0);
    }
    return io_Out;
}

KrdTable* KrdQLMediaLocator::GetCachedTable(KrdQLMediaLocator::CachedTable in_Which) const {
    return m_TableCache[in_Which].get();
}

KrdTable* KrdQLMediaLocator::SeekCachedTree(std::uint32_t in_lID) {
    if (!m_pCachedTree) {
        KrdBook* pBook = m_Media.GetOwnerBook();
        m_pCachedTree = pBook != nullptr ? pBook->OpenTreeTable(1) : nullptr;
    }
    if (!SeekID(m_pCachedTree.get(), in_lID)) {
        return nullptr;
    }
    return m_pCachedTree.get();
}

const KrdMediaDBDO* KrdQLMediaLocator::GetMediaRecord(bool in_bSecond) const {
    return m_MediaRecords[in_bSecond ? 1 : 0].get();
}

void KrdQLMediaLocator::SetViewDataSuffix(const wstring& in_Suffix, bool in_bUse) {
    m_ViewDataSuffix = in_Suffix;
    m_bUseViewDataSuffix = in_bUse;
}

KrdQLMediaLocator::KrdQLMediaLocator(KrdQLMediaDO& io_Media) : m_Media(io_Media) {}

KrdQLMediaLocator::KrdQLMediaLocator(KrdQLMediaDO& io_Media, const KrdQLMediaLocator& in_Other)
    : m_Media(io_Media),
      m_lLookedUpID(in_Other.m_lLookedUpID),
      m_lCategory(in_Other.m_lCategory),
      m_bUseViewDataSuffix(in_Other.m_bUseViewDataSuffix) {
    for (std::size_t i = 0; i < m_MediaRecords.size(); ++i) {
        if (in_Other.m_MediaRecords[i]) {
            m_MediaRecords[i] = std::make_unique<KrdMediaDBDO>(*in_Other.m_MediaRecords[i]);
        }
    }
}

// The cached tables are the locator's own handles; closing them tells no one else.
KrdQLMediaLocator::~KrdQLMediaLocator() = default;
