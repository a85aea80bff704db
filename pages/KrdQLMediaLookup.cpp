// The media record lookup of KrdQLMediaDO: view-data and media-table records in the user's
// library and on the book's distribution disk, and the disk requests to the host.
//
// Every table that a lookup opens goes into the object's table cache, one place per table kind
// and location, and stays open until CloseCachedTables; the pointers handed out belong to the
// cache. Nothing here throws: a table that cannot be opened counts as missing.
#include <memory>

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
#include "library/KrdOpenTable.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdRecordByte.h"
#include "storage/KrdTable.h"

namespace {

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
KrdQLMediaDO::CachedTable CachePlace(int in_lKind, int in_lLocation) {
    const bool bDisk = in_lLocation == kDisk;
    switch (in_lKind) {
        case KrdLibraryKind::kUpdateViewdataTable:
            return bDisk ? KrdQLMediaDO::kCachedTableCount : KrdQLMediaDO::kCachedLibraryViewData;
        case KrdLibraryKind::kViewdataTable:
            return bDisk ? KrdQLMediaDO::kCachedDiskViewData : KrdQLMediaDO::kCachedViewData;
        case KrdLibraryKind::kMediaDBTable:
            return bDisk ? KrdQLMediaDO::kCachedDiskMediaTable : KrdQLMediaDO::kCachedMediaTable;
        default:
            return KrdQLMediaDO::kCachedTableCount;
    }
}

bool SeekID(KrdTable* in_pTable, std::uint32_t in_lID) {
    return in_pTable != nullptr && in_pTable->SeekUInt32(in_lID, kIDTag, true) == 0;
}

bool IsCdlessProduct() {
    return KruRegistryUser().IsCdless();
}

}  // namespace

// ---- opening and caching tables

KrdTable* KrdQLMediaDO::OpenBookTable(int in_lKind, int in_lLocation) {
    KrdBook* pBook = GetOwnerBook();
    wstring path;
    if (pBook == nullptr ||
        !pBook->GetKindPath(path, in_lKind, in_lLocation, m_bUseViewDataSuffix)) {
        return nullptr;
    }
    if (in_lKind == KrdLibraryKind::kViewdataTable) {
        return OpenViewDataTable(path, in_lLocation);
    }
    const CachedTable place = CachePlace(in_lKind, in_lLocation);
    if (place == kCachedTableCount) {
        return nullptr;
    }
    m_TableCache[place] = OpenExistingTable(1, path);
    return m_TableCache[place].get();
}

KrdTable* KrdQLMediaDO::OpenViewDataTable(const wstring& in_Path, int in_lLocation) {
    wstring path = in_Path;
    if (m_bUseViewDataSuffix) {
        path += m_ViewDataSuffix;
    }
    if (in_lLocation == kDisk) {
        KrdBook* pBook = GetOwnerBook();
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
            if ((GetMediaFlags() & kMediaFlagBarePage) != 0 || !RequestDisk(lRequest, 0)) {
                return nullptr;
            }
            bRequested = true;
            lStatus = pBook->CheckDiskVersion();
        }
        if (bRequested) {
            CloseMediaDBTable();
        }
    }
    const CachedTable place = in_lLocation == kDisk ? kCachedDiskViewData : kCachedViewData;
    m_TableCache[place] = OpenExistingTable(1, path);
    return m_TableCache[place].get();
}

// The cached table of the kind and location, opened when the cache has none.
static KrdTable* CachedOrOpened(KrdQLMediaDO& io_Media, int in_lKind, int in_lLocation) {
    const KrdQLMediaDO::CachedTable place = CachePlace(in_lKind, in_lLocation);
    if (place == KrdQLMediaDO::kCachedTableCount) {
        return nullptr;
    }
    if (KrdTable* pTable = io_Media.GetCachedTable(place)) {
        return pTable;
    }
    return io_Media.OpenBookTable(in_lKind, in_lLocation);
}

// ---- finding records

KrdTable* KrdQLMediaDO::FindRecordInKind(int in_lKind, std::uint32_t in_lID, int* out_plWhere) {
    if (in_lKind == KrdLibraryKind::kViewdataTable) {
        return FindViewDataRecord(in_lID, out_plWhere);
    }
    if (in_lKind == KrdLibraryKind::kMediaDBTable) {
        return FindMediaTableRecord(in_lID, out_plWhere);
    }
    return nullptr;
}

KrdTable* KrdQLMediaDO::FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere) {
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
        KrdTable* pTable = CachedOrOpened(*this, place.m_lKind, place.m_lLocation);
        if (SeekID(pTable, in_lID)) {
            *out_plWhere = place.m_lLocation;
            return pTable;
        }
    }
    // Then the disk, when the book has one and the host may be asked for it. The host is never
    // asked under kMediaFlagBarePage, here as in every other request of the lookup.
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr || pBook->GetDiskName().empty() || !m_bMayLoad ||
        (GetMediaFlags() & kMediaFlagBarePage) != 0 || IsCdlessProduct()) {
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
        KrdTable* pTable = CachedOrOpened(*this, KrdLibraryKind::kViewdataTable, kDisk);
        if (SeekID(pTable, in_lID)) {
            *out_plWhere = kDisk;
            return pTable;
        }
    }
    return nullptr;
}

KrdTable* KrdQLMediaDO::FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere) {
    KrdTable* pTable = CachedOrOpened(*this, KrdLibraryKind::kMediaDBTable, kLibrary);
    if (SeekID(pTable, in_lID)) {
        *out_plWhere = kLibrary;
        return pTable;
    }
    if ((GetMediaFlags() & kMediaFlagExport) != 0) {
        return nullptr;
    }
    pTable = CachedOrOpened(*this, KrdLibraryKind::kMediaDBTable, kDisk);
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

KrdTable* KrdQLMediaDO::OpenDiskMediaTable(std::uint32_t) {
    KrdBook* pBook = GetOwnerBook();
    std::unique_ptr<KrdTable>& cached = m_TableCache[kCachedDiskMediaTable];
    if (pBook == nullptr || pBook->GetDiskName().empty()) {
        cached.reset();
        return nullptr;
    }
    m_bFirstLoad = false;
    const MediaFlags lFlags = GetMediaFlags();
    if (m_bEmbedded && (lFlags & kEmbeddedDiskFlags) != kEmbeddedDiskFlags) {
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

KrdTable* KrdQLMediaDO::LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond,
                                        int* out_plLocation, int* out_plWhere) {
    KrdTable* pTable =
        FindRecordInKind(KrdLibraryKind::kMediaDBTable, in_lMediaRecordID, out_plWhere);
    if (pTable == nullptr) {
        return nullptr;
    }
    const int lFormat = ReadByteField(*pTable, kFormatField);
    if (in_bSecond) {
        m_sSecondFormat = static_cast<std::int16_t>(lFormat);
    } else {
        m_wFormat = static_cast<std::uint16_t>(lFormat);
    }
    *out_plLocation = ReadByteField(*pTable, kLocationField);
    auto pRecord = std::make_unique<KrdMediaDBDO>(KrdDOID(in_lMediaRecordID));
    pRecord->SetOwner(GetOwnerBook());
    m_MediaRecords[in_bSecond ? 1 : 0] = std::move(pRecord);
    m_MediaRecords[in_bSecond ? 0 : 1].reset();
    return pTable;
}

KrdTable* KrdQLMediaDO::LocateViewData(std::uint32_t in_lID, int* out_plLocation,
                                       int* out_plWhere) {
    m_lLookedUpID = in_lID;
    KrdBook* pBook = GetOwnerBook();
    for (;;) {
        KrdTable* pTable = FindRecordInKind(KrdLibraryKind::kViewdataTable, in_lID, out_plWhere);
        while (pTable == nullptr) {
            if (!m_bMayLoad) {
                return nullptr;
            }
            if (m_bDiskRequested) {
                m_bDiskRequested = false;
                return nullptr;
            }
            if ((GetMediaFlags() & kMediaFlagBarePage) != 0 || pBook == nullptr ||
                pBook->CheckDiskVersion() == kDiskPresent) {
                return nullptr;
            }
            const int lRequest = (GetMediaFlags() & kMediaFlagsMediaDisk) != 0 ? kRequestMediaDisk
                                                                               : kRequestBookDisk;
            if (!RequestDisk(lRequest, 0)) {
                return nullptr;
            }
            CloseMediaDBTable();
            pTable = FindRecordInKind(KrdLibraryKind::kViewdataTable, in_lID, out_plWhere);
        }
        if (m_bDiskRequested) {
            m_bDiskRequested = false;
            return nullptr;
        }

        *out_plLocation = ReadByteField(*pTable, kLocationField);
        switch (*out_plLocation) {
            case kNothingStored:
                m_wFormat = 0;
                return pTable;
            case kInBookFile:
            case kInRecord:
            case kElsewhere:
                m_bSecondMediumLinked = false;
                m_wFormat = static_cast<std::uint16_t>(ReadByteField(*pTable, kFormatField));
                m_lViewDataMediaDBID = 0;
                return pTable;
            case kInMediaDatabase:
                break;
            default:
                return pTable;
        }

        // The medium lies in the media database: its record id is the article's "MEDIADBID".
        m_bSecondMediumLinked = true;
        const std::uint16_t wViewDataFormat =
            static_cast<std::uint16_t>(ReadByteField(*pTable, kFormatField));
        m_lViewDataMediaDBID = 0;
        if (pBook != nullptr) {
            std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(0);
            if (SeekID(pTree.get(), in_lID)) {
                pTree->GetUInt32(kMediaDBField, m_lViewDataMediaDBID);
            }
        }
        if (KrdTable* pMedia =
                LoadMediaRecord(m_lViewDataMediaDBID, false, out_plLocation, out_plWhere)) {
            return pMedia;
        }
        CloseCachedTables();
        // The view-data table was closed with the cache: what is handed out from here is the
        // table found again (the same record, where it was found before).
        const auto viewDataAgain = [&]() -> KrdTable* {
            const bool bMayLoad = m_bMayLoad;
            m_bMayLoad = false;
            KrdTable* pAgain =
                FindRecordInKind(KrdLibraryKind::kViewdataTable, in_lID, out_plWhere);
            m_bMayLoad = bMayLoad;
            return pAgain;
        };
        bool bSearchAgain = false;
        while (!bSearchAgain) {
            const int lStatus = pBook != nullptr ? pBook->CheckDiskVersion() : kDiskMissing;
            if (m_bDiskRequested || GetPlacement() != kOwnMediaPage || lStatus == kDiskPresent) {
                m_bDiskRequested = false;
                if (m_bFirstLoad) {
                    m_wFormat = wViewDataFormat;
                    *out_plLocation = kElsewhere;
                    return viewDataAgain();
                }
                m_bFirstLoad = true;
                if (!IsCdlessProduct()) {
                    return nullptr;
                }
                m_wFormat = 2;
                return viewDataAgain();
            }
            if (!m_bMayLoad) {
                return nullptr;
            }
            int lNow = lStatus;
            while (lNow == kDiskMissing) {
                KrdLibrary* pLibrary = GetLibrary();
                if (pLibrary != nullptr) {
                    pLibrary->SetStateByte(1);
                }
                const bool bBrought = RequestDisk(kRequestBookDisk, 0);
                if (pLibrary != nullptr) {
                    pLibrary->SetStateByte(0);
                }
                if (!bBrought) {
                    return nullptr;
                }
                lNow = pBook->CheckDiskVersion();
            }
            if (lNow != kDiskPresent) {
                return nullptr;
            }
            // Pictures of the medium that the page code left in the program's work folder
            // came from the old disk. Without a program folder there is no such folder: a
            // bare "Temp" would name a folder of whatever the current folder is.
            wstring appFolder;
            if (GetAppFolder(appFolder) && !appFolder.empty()) {
                DeleteFilesInFolder(appFolder + u"Temp");
            }
            bSearchAgain = true;
        }
    }
}

// ---- the host

bool KrdQLMediaDO::RequestDisk(int in_lRequestKind, int in_lValue) {
    KrdBook* pBook = GetOwnerBook();
    KrdLibrary* pLibrary = GetLibrary();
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

bool KrdQLMediaDO::NotifyHost(int in_lKind) {
    KrdBook* pBook = GetOwnerBook();
    KrdLibrary* pLibrary = GetLibrary();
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

bool KrdQLMediaDO::LoadViewData(KrdTable& io_Table, int in_lLocationCode, const wstring& in_Folder,
                                wstring& io_Text) {
    switch (in_lLocationCode) {
        case kInBookFile: {
            wstring name;
            // The name comes from the book's table: one that leads outside the folder is
            // not read.
            if (io_Table.GetString(kViewDataField, name) != 0 || in_Folder.empty() ||
                !IsNameInsideFolder(name)) {
                return false;
            }
            return ReadTextFile(in_Folder + name, io_Text);
        }
        case kInRecord:
            return io_Table.GetString(kViewDataField, io_Text) == 0;
        case kElsewhere:
            return false;
        default:
            return true;
    }
}

bool KrdQLMediaDO::ReadIndexText(wstring& io_Text) {
    EnsureTemplatePrefs();
    KrdBook* pBook = GetOwnerBook();
    bool bAskForDisk = m_bMayLoad;
    if (KrdBookDO* pRecord = GetBookDO()) {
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
        KrdTable* pTable = FindRecordInKind(KrdLibraryKind::kViewdataTable, GetIDValue(), &lWhere);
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
                    if (pTable->GetString(kViewDataField, name) == 0 && IsNameInsideFolder(name)) {
                        ReadTextFile(folder + name, io_Text);
                    }
                } else if (lLocation == kInRecord) {
                    pTable->GetString(kViewDataField, io_Text);
                }
            } else {
                pTable->GetString(kCaptionField, io_Text);
            }
            bFound = true;
            break;
        }
        if (!bAskForDisk) {
            break;
        }
        const int lRequest =
            (GetMediaFlags() & kMediaFlagsMediaDisk) != 0 ? kRequestMediaDisk : kRequestBookDisk;
        if (!RequestDisk(lRequest, 0)) {
            break;
        }
        CloseMediaDBTable();
    }
    m_bMayLoad = bMayLoad;
    CloseCachedTables();
    return bFound;
}

bool KrdQLMediaDO::OpenIndexText() {
    return true;
}

bool KrdQLMediaDO::CloseIndexText() {
    return true;
}

// ---- format and full screen

std::uint16_t KrdQLMediaDO::GetMediaFormat() const {
    // The lookup fills the format, a member that stands for the record: asking for it
    // changes nothing the caller can see but the cache, which is closed again.
    auto& self = const_cast<KrdQLMediaDO&>(*this);
    const bool bMayLoad = self.m_bMayLoad;
    self.m_bMayLoad = false;
    int lLocation = 0;
    int lWhere = 0;
    self.LocateViewData(GetIDValue(), &lLocation, &lWhere);
    self.m_bMayLoad = bMayLoad;
    self.CloseCachedTables();
    return m_wFormat;
}

bool KrdQLMediaDO::CanShowFullScreen() {
    EnsureTemplatePrefs();
    int lLocation = 0;
    int lWhere = 0;
    if (LocateViewData(GetIDValue(), &lLocation, &lWhere) == nullptr) {
        return false;
    }
    const std::uint16_t wFormat = m_wFormat;
    if (m_pTemplatePrefs == nullptr || wFormat == 0 ||
        wFormat > m_pTemplatePrefs->GetMaxMediaFormat()) {
        return false;
    }
    if (m_pTemplatePrefs->IsFlexibleFormats()) {
        return m_pTemplatePrefs->GetFsCapable(wFormat);
    }
    return !m_pTemplatePrefs->GetFsMediaHtml(wFormat).empty();
}
