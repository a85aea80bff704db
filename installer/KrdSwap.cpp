#include "installer/KrdSwap.h"

#include <type_traits>
#include <vector>

#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdSeqListDS.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "installer/KrdSwapDO.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/PathMap.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "storage/tables/KrdSwapTable.h"

namespace {

const char* const kIsbnTag = "ISBN";
const char* const kNameTag = "NAME";
const char* const kRowTag = "ROWNUMBER";
const char* const kProductSection = "ProductInformation";
// The Macintosh sections of a book folder, which an install never copies.
const char16_t* const kMacQueryFolderPrefix = u"MAC QUERY";

// folder\name, with one backslash between.
wstring Join(wstring in_Folder, const wstring& in_Name) {
    AppendBackslash(in_Folder);
    return in_Folder + in_Name;
}

// A text of the host (UTF-8) in code page 1252, as the system's texts are; as it is when it has
// no such form.
wstring SystemText(const std::string& in_Utf8) {
    std::string cp1252;
    return WidenText(plat::fs::Utf8ToCp1252(in_Utf8, cp1252) ? cp1252 : in_Utf8);
}

// Code 9 for the table at the path; the message carries why when the table told it. When it
// told nothing, the cause is looked for: the table's folder is not there (a disk set's folder
// named wrongly), or its data file is there but cannot be opened for writing (read-only, in
// use, access denied), as the file layer says. A table that is not there is named alone.
[[noreturn]] void ThrowTableOpenFailed(const wstring& in_Path,
                                       const plat::Status& in_Cause = plat::Status()) {
    wstring message = TableOpenFailedMessage(in_Path, in_Cause);
    plat::Status cause = in_Cause;
    const std::size_t lSlash = in_Path.rfind(u'\\');
    if (message == in_Path && lSlash != wstring::npos && lSlash > 0) {
        const wstring folder = in_Path.substr(0, lSlash);
        if (!FolderExists(folder, true)) {
            // The folder as the user knows it (the host's form).
            message += u": no such folder " + SystemText(plat::fs::DisplayPath(NarrowText(folder)));
        } else if (plat::Result<plat::fs::File> file = plat::fs::File::Open(
                       NarrowText(in_Path + u".dbf"), plat::fs::Access::ReadWrite,
                       plat::fs::Disposition::OpenExisting);
                   !file && file.GetStatus().Code() != plat::ErrorCode::NotFound) {
            message += u": " + SystemText(file.Message());
            cause = file.GetStatus();
        }
    }
    throw KruException(KruExceptionCode::kTableOpenFailed, message, cause);
}

// A record of the table at the path that could not be written: code 9 with the cause, as a
// table that does not open (a choice that is not recorded must not pass for one that is).
void UpdateOrThrow(KrdDS& io_List, KrdDO& io_Record, const wstring& in_Path) {
    if (!io_List.UpdateDO(io_Record)) {
        ThrowTableOpenFailed(in_Path, io_List.GetTable() != nullptr
                                          ? io_List.GetTable()->GetLastStatus()
                                          : plat::Status());
    }
}

// Seeks the ISBN as a whole key: the key is padded to the field's width, since a shorter key
// would also find a longer ISBN that begins with it.
KrdTableAnswer SeekIsbn(KrdTable& io_Table, const wstring& in_ISBN) {
    wstring key = in_ISBN;
    if (!io_Table.PadToFieldWidth("ISBN", key)) {
        key = in_ISBN;
    }
    return io_Table.SeekString(key, kIsbnTag, true);
}

// Whether the table at the path holds the ISBN. A seek that cannot search (a damaged index,
// the tables' lock not given) throws code 9 with its cause: taken for "not there", it would
// add or install a book a second time.
bool HoldsIsbn(KrdTable& io_Table, const wstring& in_ISBN, const wstring& in_Path) {
    const KrdTableAnswer found = SeekIsbn(io_Table, in_ISBN);
    if (found.IsFailure()) {
        ThrowTableOpenFailed(in_Path, found.GetStatus());
    }
    return found.IsDone();
}

// A list over the table at the path in the tag's order (record order without a tag), whose
// records are swap records; throws code 9 when the table does not open, with the list's reason.
template <class List>
std::unique_ptr<List> OpenList(const wstring& in_Path, const char* in_pTag, KrdDOType in_lDOType) {
    auto pList = std::make_unique<List>(0);
    if constexpr (std::is_same_v<List, KrdTagListDS>) {
        pList->SetTagName(in_pTag);
    }
    if (!pList->Open(in_Path, 1, 0, in_lDOType, true)) {
        ThrowTableOpenFailed(in_Path, pList->GetLastStatus());
    }
    return pList;
}

std::uint32_t LessOrZero(std::uint32_t in_lValue, std::uint32_t in_lPart) {
    return in_lValue > in_lPart ? in_lValue - in_lPart : 0;
}

KrdSwapDO* AsSwap(KrdDO* in_pObject) {
    return dynamic_cast<KrdSwapDO*>(in_pObject);
}

}  // namespace

KrdSwap::KrdSwap() = default;

KrdSwap::~KrdSwap() = default;

void KrdSwap::SetFolders(const wstring& in_SourceFolder, const wstring& in_ProductFolder) {
    m_SourceFolder = in_SourceFolder;
    m_ProductFolder = in_ProductFolder;
    m_pRowList.reset();
}

void KrdSwap::GetSwapTablePath(wstring& io_Folder) {
    io_Folder = Join(Join(io_Folder, DataFolderName), SwapTableName);
}

wstring KrdSwap::ProductSwapPath() const {
    wstring path = m_ProductFolder;
    GetSwapTablePath(path);
    return path;
}

std::string KrdSwap::ChoiceMarkPath() const {
    return NarrowText(ProductSwapPath()) + ".choosing";
}

void KrdSwap::MarkChoiceBegun() {
    plat::Status cause;
    const wstring data = Join(m_ProductFolder, DataFolderName);
    if (!CreateFolderPath(data, &cause)) {
        ThrowTableOpenFailed(ProductSwapPath(), cause);
    }
    plat::Result<plat::fs::File> mark = plat::fs::File::Open(
        ChoiceMarkPath(), plat::fs::Access::Write, plat::fs::Disposition::CreateAlways);
    if (!mark) {
        ThrowTableOpenFailed(ProductSwapPath(), mark.GetStatus());
    }
}

void KrdSwap::MarkChoiceRecorded() {
    // A mark that stays only makes the next install stage record nothing once more.
    plat::fs::RemoveFile(ChoiceMarkPath()).IgnoreError();
}

bool KrdSwap::DropUnconfirmedChoice() {
    if (!plat::fs::PathExists(ChoiceMarkPath())) {
        return false;
    }
    SetInstallLevel(kLevelNothing);
    MarkChoiceRecorded();
    return true;
}

wstring KrdSwap::LibraryPath() const {
    return Join(Join(m_ProductFolder, DataFolderName), LibraryTableName);
}

wstring KrdSwap::InstalledBookFolder(const wstring& in_ISBN) const {
    return Join(Join(Join(m_ProductFolder, DataFolderName), BooksFolderName), in_ISBN);
}

// ---- building the product table

void KrdSwap::BuildTable() {
    m_pRowList.reset();
    wstring sourcePath = m_SourceFolder;
    GetSwapTablePath(sourcePath);
    const wstring productPath = ProductSwapPath();

    if (TableFileExists(productPath, false)) {
        // Reset: no record belongs to the new set until the set's table names it.
        auto pProduct = OpenList<KrdSeqListDS>(productPath, nullptr, KrdDOType::kSwap);
        for (auto pObject = pProduct->First(); pObject; pObject = pProduct->Next()) {
            if (KrdSwapDO* pRecord = AsSwap(pObject.get())) {
                pRecord->SetAction(0);
                pRecord->SetStatus(KrdSwapDO::kStatusNotOnDisks);
                pRecord->SetDiskNumber(0);
                pRecord->SetRowNumber(0);
                UpdateOrThrow(*pProduct, *pRecord, productPath);
            }
        }
    } else {
        KrdSwapTable table;
        table.Attach(productPath, 1, this);
        if (!table.CreateTable()) {
            ThrowTableOpenFailed(productPath, table.GetTable() != nullptr
                                                  ? table.GetTable()->GetLastStatus()
                                                  : plat::Status());
        }
    }

    {
        auto pSource = OpenList<KrdSeqListDS>(sourcePath, nullptr, KrdDOType::kSwap);
        auto pProduct = OpenList<KrdTagListDS>(productPath, kIsbnTag, KrdDOType::kSwap);
        auto pLibrary = OpenList<KrdTagListDS>(LibraryPath(), kIsbnTag, KrdDOType::kPerRecord);
        KrdTable& product = *pProduct->GetTable();
        for (auto pObject = pSource->First(); pObject; pObject = pSource->Next()) {
            KrdSwapDO* pRecord = AsSwap(pObject.get());
            if (pRecord == nullptr) {
                continue;
            }
            const wstring isbn = pRecord->GetISBN();
            if (!IsSingleName(isbn)) {
                NotifyMessage(kUnsafeIsbnMessage, &isbn);
                continue;
            }
            int lStatus = KrdSwapDO::kStatusNotInstalled;
            if (HoldsIsbn(product, isbn, productPath)) {
                lStatus = GetInstallStatus(*pRecord, *pLibrary);
            } else if (!pProduct->Append(*pRecord)) {
                // A book that cannot be added would silently vanish from the choice; the table
                // is as unusable as one that does not open.
                ThrowTableOpenFailed(productPath, product.GetLastStatus());
            }
            pRecord->SetStatus(lStatus);
            pRecord->ApplyLevel(GetDefaultLevel(pRecord));
            // Rows are numbered afresh below; a number brought from the set's table would
            // collide in the unique row tag.
            pRecord->SetRowNumber(0);
            if (HoldsIsbn(product, isbn, productPath)) {
                pProduct->UpdateByString(*pRecord, nullptr);
            }
        }
    }

    // Number the rows in name order: first the order, then the writes, so that no write can
    // move a record within the walk.
    auto pProduct = OpenList<KrdTagListDS>(productPath, kNameTag, KrdDOType::kSwap);
    KrdTable& product = *pProduct->GetTable();
    std::vector<std::int32_t> listed;
    std::vector<std::int32_t> unlisted;
    // A disk number that cannot be read would have its row's number cleared below: as unusable
    // as a table that does not open.
    for (std::int16_t lResult = product.Top(kNameTag); lResult == 0 && !product.IsEof();
         lResult = product.Skip(kNameTag, 1)) {
        char cDisk = 0;
        if (product.GetChar("DISKNUM", cDisk) != 0) {
            ThrowTableOpenFailed(productPath, product.GetLastStatus());
        }
        (cDisk != 0 ? listed : unlisted).push_back(product.GetRecordNumber());
    }
    // A row number that cannot be written leaves the choice with rows that collide or are
    // missing: as unusable as a table that does not open.
    std::uint32_t lRow = 0;
    for (std::int32_t lRecord : listed) {
        if (product.GoTo(lRecord) == 0) {
            if (product.AssignUInt32("ROWNUM", ++lRow) != 0 || product.WriteRecord() != 0) {
                ThrowTableOpenFailed(productPath, product.GetLastStatus());
            }
        }
    }
    for (std::int32_t lRecord : unlisted) {
        std::uint32_t lOld = 0;
        if (product.GoTo(lRecord) == 0 && product.GetUInt32("ROWNUM", lOld) == 0 && lOld != 0) {
            if (product.AssignUInt32("ROWNUM", 0) != 0 || product.WriteRecord() != 0) {
                ThrowTableOpenFailed(productPath, product.GetLastStatus());
            }
        }
    }
}

int KrdSwap::GetInstallStatus(const KrdSwapDO& in_Record, KrdTagListDS& io_Library) {
    KrdTable* pLibrary = io_Library.GetTable();
    if (pLibrary == nullptr || !HoldsIsbn(*pLibrary, in_Record.GetISBN(), LibraryPath())) {
        return KrdSwapDO::kStatusNotInstalled;
    }
    const wstring folder = InstalledBookFolder(in_Record.GetISBN());
    wstring updateText;
    wstring originalText;
    {
        KrdBookAttribs attributes;
        if (attributes.OpenPath(Join(folder, AttributesTableName))) {
            attributes.GetUpdateVersion(updateText);
            attributes.GetOriginalVersion(originalText);
        }
    }
    const auto wUpdate = static_cast<std::uint16_t>(TextToLong(updateText));
    const auto wOriginal = static_cast<std::uint16_t>(TextToLong(originalText));
    const auto wDisk = static_cast<std::uint16_t>(in_Record.GetVersion());
    const bool bNewerOnDisk = wUpdate < wDisk;
    const bool bOutdated = bNewerOnDisk || wDisk < wOriginal;
    const bool bFull = TableFileExists(Join(folder, ViewdataTableName), false);

    const int lFirst = bFull ? KrdSwapDO::kStatusFull : KrdSwapDO::kStatusCompact;
    if (!bOutdated) {
        return lFirst;
    }
    return lFirst + (bNewerOnDisk ? 2 : 1);
}

int KrdSwap::GetDefaultLevel(const KrdSwapDO* in_pRecord) {
    if (in_pRecord == nullptr) {
        return 1;
    }
    bool bWhole = false;
    const std::uint32_t lCopy = in_pRecord->GetCopySize(false, bWhole) & ~std::uint32_t{0xFFFFF};
    const bool bFits = lCopy < kFullInstallLimit;
    switch (in_pRecord->GetStatus()) {
        case KrdSwapDO::kStatusFullNewerOnDisk:
        case KrdSwapDO::kStatusCompactNewerOnDisk:
        case KrdSwapDO::kStatusNotInstalled:
            return bFits ? 2 : 3;
        case KrdSwapDO::kStatusCompact:
            return bFits ? 2 : 1;
        default:
            return 1;
    }
}

// ---- the levels

std::int64_t KrdSwap::RequiredSize(int in_lLevel) {
    auto pProduct = OpenList<KrdSeqListDS>(ProductSwapPath(), nullptr, KrdDOType::kSwap);
    std::int64_t lTotal = 0;
    for (auto pObject = pProduct->First(); pObject; pObject = pProduct->Next()) {
        const KrdSwapDO* pRecord = AsSwap(pObject.get());
        if (pRecord == nullptr || pRecord->GetDiskNumber() == 0) {
            continue;
        }
        int lStatus = KrdSwapDO::kStatusNotOnDisks;
        switch (in_lLevel) {
            case 1:
                lStatus = pRecord->GetAction() == KrdSwapDO::kActionNone
                              ? pRecord->GetStatus()
                              : pRecord->StatusAfterAction();
                break;
            case 2:
                lStatus = KrdSwapDO::kStatusFull;
                break;
            case 3:
                lStatus = KrdSwapDO::kStatusCompact;
                break;
            case 4:
                lStatus = GetDefaultLevel(pRecord) == 1 ? pRecord->GetStatus()
                                                        : pRecord->StatusAfterAction();
                break;
            default:
                break;
        }
        lTotal += pRecord->SizeForStatus(lStatus);
    }
    return lTotal;
}

bool KrdSwap::SetInstallLevel(int in_lLevel) {
    auto pProduct = OpenList<KrdSeqListDS>(ProductSwapPath(), nullptr, KrdDOType::kSwap);
    for (auto pObject = pProduct->First(); pObject; pObject = pProduct->Next()) {
        KrdSwapDO* pRecord = AsSwap(pObject.get());
        if (pRecord == nullptr || pRecord->GetDiskNumber() == 0) {
            continue;
        }
        switch (in_lLevel) {
            case 2:
                pRecord->SetAction(KrdSwapDO::kActionFull);
                break;
            case 3:
                pRecord->SetAction(KrdSwapDO::kActionCompact);
                break;
            case 4:
                pRecord->SetAction(GetDefaultLevel(pRecord));
                break;
            case 5:
                pRecord->SetAction(KrdSwapDO::kActionNone);
                break;
            default:
                continue;
        }
        UpdateOrThrow(*pProduct, *pRecord, ProductSwapPath());
    }
    return true;
}

// ---- rows

KrdTagListDS& KrdSwap::RowList() {
    if (!m_pRowList) {
        m_pRowList = OpenList<KrdTagListDS>(ProductSwapPath(), kRowTag, KrdDOType::kSwap);
    }
    return *m_pRowList;
}

std::unique_ptr<KrdSwapDO> KrdSwap::GetRecordAt(int in_lRow) {
    if (in_lRow < 0) {
        return nullptr;
    }
    const auto lKey = static_cast<std::uint32_t>(in_lRow) + 1;
    std::unique_ptr<KrdDO> pObject = RowList().GetDOByKey(&lKey);
    if (AsSwap(pObject.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<KrdSwapDO>(static_cast<KrdSwapDO*>(pObject.release()));
}

// ---- KreInstallTable

std::unique_ptr<KreInstallRecord> KrdSwap::GetInstallRecordAt(int in_lRow) {
    return GetRecordAt(in_lRow);
}

bool KrdSwap::UpdateRecordByRow(KreInstallRecord& io_Record, int in_lRow) {
    auto* pRecord = dynamic_cast<KrdSwapDO*>(&io_Record);
    return pRecord != nullptr && UpdateRecordByRow(*pRecord, in_lRow);
}

bool KrdSwap::UpdateRecordByRow(KrdSwapDO& io_Record, int in_lRow) {
    if (in_lRow < 0) {
        return false;
    }
    return RowList().UpdateByKey(io_Record, static_cast<std::uint32_t>(in_lRow) + 1);
}

plat::Status KrdSwap::GetLastFailure() {
    KrdTable* pTable = RowList().GetTable();
    return pTable != nullptr ? pTable->GetLastStatus() : plat::Status();
}

int KrdSwap::GetRowCount() {
    // The table's record count: the unique row tag holds one entry for all unlisted records.
    KrdDS& rows = RowList();
    return static_cast<int>(rows.GetCount());
}

// ---- authoring

bool KrdSwap::ReadDiskIniValue(const wstring& in_DiskFolder, const char* in_pKey,
                               std::string& io_Value) {
    const wstring ini = Join(Join(in_DiskFolder, u"Setup"), u"Product.ini");
    return ReadIniValue(NarrowText(ini), kProductSection, in_pKey, io_Value);
}

bool KrdSwap::ReadDiskName(const wstring& in_DiskFolder, wstring& io_Name) {
    std::string value;
    ReadDiskIniValue(in_DiskFolder, "Disk_Name", value);
    io_Name = WidenText(value);
    return !io_Name.empty();
}

int KrdSwap::ReadNumberOfDisks(const wstring& in_DiskFolder) {
    std::string value;
    if (!ReadDiskIniValue(in_DiskFolder, "No_of_disks", value)) {
        return 1;
    }
    return TextToInt(WidenText(value));
}

bool KrdSwap::FillRecordFromBook(const wstring& in_BooksFolder, const wstring& in_BookName,
                                 KrdSwapDO& io_Record) {
    const wstring folder = Join(in_BooksFolder, in_BookName);
    wstring name;
    wstring isbn;
    {
        KrdLibEntryTable entry;
        entry.Attach(Join(folder, LibEntryTableName), 1, this);
        try {
            if (entry.Reopen(0) && entry.GetTable()->Top(nullptr) == 0) {
                // A failed read leaves the default: an empty ISBN, which the mismatch below
                // reports.
                static_cast<void>(entry.GetTable()->GetString("NAME", name));
                static_cast<void>(entry.GetTable()->GetString("ISBN", isbn));
            }
        } catch (const KruException& error) {
            if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
                throw;
            }
            // Said with its cause before the mismatch of the empty ISBN below leaves it out.
            TableStepFailed(entry.GetBasePath(), error);
        }
    }
    CapitaliseWords(isbn);
    if (isbn != in_BookName) {
        AskMessage(kIsbnMismatchMessage, &in_BookName, &isbn);
        return false;
    }
    wstring version;
    {
        KrdBookAttribs attributes;
        if (attributes.OpenPath(Join(folder, AttributesTableName))) {
            attributes.GetUpdateVersion(version);
        }
    }
    io_Record.SetISBN(isbn);
    io_Record.SetName(name);
    io_Record.SetVersion(static_cast<std::int16_t>(TextToLong(version)));
    MeasureBookSizes(folder, io_Record);
    return true;
}

void KrdSwap::MeasureBookSizes(const wstring& in_BookFolder, KrdSwapDO& io_Record) {
    std::uint32_t lFull = FolderTreeSize(in_BookFolder);
    for (const wstring& prefix :
         {wstring(kMacQueryFolderPrefix), MacFontsFolderName, MacTemplateFolderName}) {
        lFull = LessOrZero(lFull, FolderTreeSizeMatching(prefix, in_BookFolder));
    }
    const std::uint32_t lViewData = SizeOfFilesWithBaseName(ViewdataTableName, in_BookFolder);
    const std::uint32_t lDataFolders = FolderTreeSizeMatching(DataSubfolderName, in_BookFolder);
    std::uint32_t lCompact = LessOrZero(lFull, lViewData);
    lCompact = LessOrZero(lCompact, lDataFolders);
    lCompact = LessOrZero(lCompact, FolderTreeSizeMatching(ExternalFilesFolderName, in_BookFolder));
    io_Record.SetSizes(lCompact, lFull, lViewData, lDataFolders);
}

std::unique_ptr<KrdDO> KrdSwap::FindLibraryRecord(const KrdSwapDO& in_Record) {
    KrdTagListDS library(0);
    library.SetTagName(kIsbnTag);
    if (!library.Open(LibraryPath(), 1, 0, KrdDOType::kPerRecord, true) ||
        library.GetTable() == nullptr ||
        !SeekIsbn(*library.GetTable(), in_Record.GetISBN()).IsDone()) {
        return nullptr;
    }
    return library.MakeCurrentDO();
}
