/*
 * Opens a library of books and answers where its files and folders lie. Open sets the folder
 * members first, because GetKindPath and GetBookKindPath build on them, and then leaves the parts
 * to OpenComponents; the open mode decides how far both go. The two path builders end in
 * TestBuiltPath, which asks the path cache and may build the path again in the secondary data
 * folder. The cache also remembers missing paths, so code that creates, replaces or removes
 * something must tell it. Methods that lean on a component answer with a default while that
 * component has not been made.
 */
#include "library/KrdLibrary.h"

#include <algorithm>
#include <functional>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/config/KruSettings.h"
#include "foundation/drives/KruDisk.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBinderImportsName.h"
#include "library/KrdBook.h"
#include "library/KrdBookCase.h"
#include "library/KrdBriefCase.h"
#include "library/KrdFileCounter.h"
#include "library/KrdLibraryBooks.h"
#include "library/KrdLibraryHooks.h"
#include "library/KrdMediaDB.h"
#include "library/KrdSearchControl.h"
#include "preferences/KrdPublisherPreferences.h"
#include "preferences/KreNetworkAccounts.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/KruTableManager.h"
#include "storage/tables/KrdLibraryTable.h"

namespace {

using Kind = KrdLibraryKind;

// Open modes that find a secondary data folder on the data folder's drive when none is given
// and no distribution disk is found; the others refuse to open.
bool ModeFallsBackToDriveRoot(std::int32_t in_lMode) {
    return (in_lMode >= 2 && in_lMode <= 8) || in_lMode == 10;
}

// Open modes that stop before the library's components (and so before the language).
bool ModeOpensNoComponents(std::int32_t in_lMode) {
    return in_lMode == 5 || in_lMode == 6 || in_lMode == 10 || in_lMode == 11;
}

// Makes the folder (one level) unless it is there. Another process opening the same library
// may make it between the test and the creation: a folder found afterwards is no failure.
bool EnsureFolder(const wstring& in_Folder) {
    return FolderExists(in_Folder, false) || CreateFolder(in_Folder) ||
           FolderExists(in_Folder, false);
}

// Open modes that start the library anew with an empty library table.
bool ModeCreatesLibraryTable(std::int32_t in_lMode) {
    // Mode 6 ends after the table is made, as ModeOpensNoComponents holds for it too; mode 7 goes
    // on and opens the components up to the query control.
    return in_lMode == 6 || in_lMode == 7;
}

// Appends "\" (never doubled) and then the part.
void AppendPart(wstring& io_Path, const wstring& in_Part) {
    AppendBackslash(io_Path);
    io_Path += in_Part;
}

// Kinds whose path names a table: their disk test looks for the data file.
bool IsTableKind(std::int32_t in_lKind) {
    // A new table kind has to be added here, or TestPathOnDisk looks for its path as a plain file.
    switch (in_lKind) {
        case Kind::kLibraryTable:
        case Kind::kBookcaseTable:
        case Kind::kTemplatePreferences:
        case Kind::kTemplateLanguagePreferences:
        case Kind::kTemplateQueryTable:
        case Kind::kMediaTable:
        case Kind::kViewdataTable:
        case Kind::kQryConfigTable:
        case Kind::kQueryTypeTable:
        case Kind::kMediaDBTable:
        case Kind::kBookViewdataTable:
        case Kind::kUpdateViewdataTable:
        case Kind::kLibEntryTable:
        case Kind::kBriefcaseTable:
        case Kind::kPreferencesTable:
        case Kind::kPublisherPrefsTable:
        case Kind::kAttributesTable:
        case Kind::kBookRightsTable:
        case Kind::kAnnotationTable:
        case Kind::kAnnotationPacketsTable:
        case Kind::kPacketAnnotationsTable:
        case Kind::kPacketInfoTable:
        case Kind::kNewBriefcaseTable:
        case Kind::kBinderImportsQueryTable:
        case Kind::kSwapTable:
        case Kind::kNetworkUsersTable:
        case Kind::kSharedPreferencesTable:
            return true;
        default:
            return false;
    }
}

// Kinds whose per-book path is the book folder, then the kind's name.
bool IsNamedBookKind(std::int32_t in_lKind) {
    // Each kind listed here needs a case in GetKindName as well: with an empty name the path would
    // stop at the book folder. kLibEntryTable also has a library-wide path in GetKindPath; through
    // GetBookKindPath it is the one of the book.
    switch (in_lKind) {
        case Kind::kMediaTable:
        case Kind::kViewdataTable:
        case Kind::kQueryTypeTable:
        case Kind::kUpdateFolder:
        case Kind::kBookViewdataTable:
        case Kind::kLibEntryTable:
        case Kind::kAttributesTable:
        case Kind::kBookFontsFolder:
        case Kind::kAnnotationTable:
        case Kind::kAnnotationPacketsTable:
        case Kind::kAnnotationPacketsFolder:
        case Kind::kBookIconFile:
        case Kind::kExternalFilesFolder:
        case Kind::kBookToolsFolder:
        case Kind::kBookToolsPath:
            return true;
        default:
            return false;
    }
}

}  // namespace

KrdLibrary::KrdLibrary()
    : KrdDSFactory(KrdDSFactoryKind::kLibrary),
      m_pUserPreferences(std::make_unique<KrdUserPreferences>()) {}

KrdLibrary::~KrdLibrary() {
    // The shared sources go back first, while the books and components they stand on live.
    for (KrdDS* pShared : {m_pBookListDS, m_pPurchaseRecordsDS, m_pNetworkUsersDS}) {
        // These are raw pointers to shared sources, so they are handed back through ReleaseDS and
        // not deleted; one that was not fetched is null.
        if (pShared != nullptr) {
            ReleaseDS(pShared);
        }
    }
    m_pBookCase.reset();
    m_pBriefCase.reset();
    // The books go before the components they may still use, and ask the path cache while
    // they go.
    m_pBooks.reset();
    m_pQryControl.reset();
    m_pMediaDB.reset();
    m_pFileCounter.reset();
    m_pSecondFileCounter.reset();
    m_pPublisherPreferences.reset();
    m_TemplateSets.clear();
    m_pUserPreferences.reset();
    // Comes after the books are gone, since they still ask for paths while they are destroyed.
    ClearPathCache();
    // Every table of the library is closed now, so no memo value of ours is in flight; another
    // library's compressor, when one is still published, becomes the process-wide one again.
    if (m_bCompressPublished) {
        // The compressor is a member of this object, so its address must not stay published once
        // the object is gone. The flag keeps an object that did not publish it from withdrawing
        // anything.
        WithdrawGlobalCompress(&m_Compress);
        m_bCompressPublished = false;
    }
}

// Works in stages, each of which needs the one before: folder members, user folders, compressor,
// new library table, components. A stage that fails ends the open with false; a missing data
// folder in a mode without the fallback throws instead.
bool KrdLibrary::Open(const wstring& in_ProgramFolder, const wstring& in_UserFolder,
                      std::int32_t in_lMode, const wstring* in_pMediaFolder,
                      const wstring* in_pSecondaryDataFolder) {
    m_ProgramFolder = in_ProgramFolder;
    AppendBackslash(m_ProgramFolder);
    m_DataFolder = m_ProgramFolder + DataFolderName;
    m_MediaFolder = in_pMediaFolder != nullptr ? *in_pMediaFolder : m_DataFolder;
    if (in_pSecondaryDataFolder != nullptr) {
        m_SecondaryDataFolder = *in_pSecondaryDataFolder;
    } else if (!AppendDataFolder(m_SecondaryDataFolder)) {
        if (!ModeFallsBackToDriveRoot(in_lMode)) {
            throw KruException(KruExceptionCode::kNoDataFolder);
        }
        // The first three characters are the drive's root: "C:\Program\Data" gives "C:\".
        m_SecondaryDataFolder = m_DataFolder.substr(0, 3);
    }
    m_UserFolder = in_UserFolder;

    // m_QueryFolder is set only in MakeUserFolders. Mode 8 can do without it, because
    // OpenComponents returns in that mode before the query control needs the folder.
    if (in_lMode != 8 && !MakeUserFolders()) {
        return false;
    }
    // Must come before the library table is created and the components open theirs. The flag makes
    // it happen once per object, so that one withdrawal in the destructor is enough.
    if (!m_bCompressPublished) {
        MakeGlobalCompress(&m_Compress);
        m_bCompressPublished = true;
    }
    if (ModeCreatesLibraryTable(in_lMode) && !CreateLibraryTable()) {
        return false;
    }
    if (ModeOpensNoComponents(in_lMode)) {
        return true;
    }
    return OpenComponents(in_lMode);
}

bool KrdLibrary::MakeUserFolders() {
    // The user folder comes first: EnsureFolder makes a single level, and the query and
    // backgrounds folders lie inside it.
    if (!EnsureFolder(m_UserFolder)) {
        return false;
    }
    m_QueryFolder = m_UserFolder;
    AppendPart(m_QueryFolder, QueryFolderName);
    if (!EnsureFolder(m_QueryFolder)) {
        return false;
    }
    wstring backgrounds;
    // The answer needs no look: this path is joined from the user folder alone and comes back
    // without a disk test, whatever the location says.
    GetKindPath(backgrounds, Kind::kBackgroundsFolder, KrdPathLocation::kDataOrSecondary, false);
    return EnsureFolder(backgrounds);
}

// The mode decides where this ends: 3 after the language, 4 after the table check, 8 after the
// books, 7 after the query control, and the other modes that get here go to the end. A part that
// is there already is not made again.
bool KrdLibrary::OpenComponents(std::int32_t in_lMode) {
    if (!m_bUserPreferencesOpen) {
        if (!m_pUserPreferences->Open(this, in_lMode)) {
            return false;
        }
        m_bUserPreferencesOpen = true;
    }
    // AppendTemplateLanguage chooses the language folder of a template set by this value, so it
    // has to be read before a template path is built.
    KruRegistryUser().GetLanguage(m_Language);
    if (in_lMode == 3) {
        return true;
    }
    if (m_pMediaDB == nullptr) {
        m_pMediaDB = std::make_unique<KrdMediaDB>();
        if (!m_pMediaDB->Open(this)) {
            return false;
        }
    }
    if (m_pBookCase == nullptr) {
        m_pBookCase = std::make_unique<KrdBookCase>();
        m_pBookCase->SetLibrary(this);
    }
    if (m_pBriefCase == nullptr) {
        m_pBriefCase = std::make_unique<KrdBriefCase>();
        m_pBriefCase->AttachLibrary(this);
    }
    // Cleared first, so that a cause found by an earlier open is not taken for one of this open.
    m_LastOpenStatus = plat::Status();
    // The three tables are checked before the books are loaded, so that a damaged one stops the
    // open with its cause in m_LastOpenStatus.
    for (const int lKind : {Kind::kLibraryTable, Kind::kBookcaseTable, Kind::kBriefcaseTable}) {
        if (!CheckTableReadable(lKind)) {
            return false;
        }
    }
    if (in_lMode == 4) {
        return true;  // the installer loads the books itself
    }
    if (m_pBooks == nullptr) {
        LoadBooks();  // a library without books is still open
        MarkBooksWithMissingFolderInactive();
    }
    if (in_lMode == 8) {
        return true;
    }
    if (m_pQryControl == nullptr) {
        wstring configuration;
        // The answer is not used: when the table is in neither data folder, configuration holds
        // its path in the secondary one, and Open decides what to make of it.
        GetKindPath(configuration, Kind::kQryConfigTable, KrdPathLocation::kDataOrSecondary, false);
        m_pQryControl = KrdLibraryHooks::CreateQryControl(1);
        // The hook may answer null, and that fails the open just as a query control that does not
        // open does.
        if (m_pQryControl == nullptr ||
            !m_pQryControl->Open(configuration, m_QueryFolder, nullptr)) {
            return false;
        }
    }
    if (in_lMode == 7) {
        return true;
    }
    if (m_pFileCounter == nullptr) {
        // Both counters work in the same folder, so their bases must keep the names apart: "_7_"
        // does not occur in "_L7_", nor the other way round, and neither counter deletes files of
        // the other.
        m_pFileCounter = std::make_unique<KrdFileCounter>(m_UserFolder, u"");
        m_pSecondFileCounter = std::make_unique<KrdFileCounter>(m_UserFolder, u"L");
    }
    SyncBooksWithEngine();
    return true;
}

// True means that the open may go on, not that the table was read: a table that is missing or in
// use passes too. False comes with the cause in m_LastOpenStatus.
bool KrdLibrary::CheckTableReadable(int in_lKind) {
    wstring path;
    if (!GetKindPath(path, in_lKind, KrdPathLocation::kDataOrSecondary, false)) {
        return true;  // not there: a new library makes it
    }
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(m_lTableKind);
    if (!pTable) {
        return true;
    }
    try {
        // An index that does not match its data file (another copy of either put in place, or
        // a change it was not told of) would hide records from seeks or stand on ones the file
        // no longer holds. Which of the two is right is not known here, so the open stops with
        // the cause and neither file is written (the engine rebuilds an index by itself only
        // after a writer of its own died in the middle of a change).
        if (pTable->Open(path, 0, 0, 0, 1) == 0 && pTable->CheckIndex() == 0) {
            return true;
        }
    } catch (const KruException& error) {
        // Other exceptions are no answer about this table and go on to the caller.
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        // The table object keeps why, and that is what is read below.
    }
    // Only a table that cannot be read fails the open here: one that is missing is made anew,
    // and one that another program holds now is the business of the step that writes it.
    const plat::Status& cause = pTable->GetLastStatus();
    if (cause.Code() == plat::ErrorCode::NotFound || cause.Code() == plat::ErrorCode::InUse) {
        return true;
    }
    // When the table object kept no failure of its own, one that names the path is made up here,
    // so a false answer does not come with a status that says all is well.
    m_LastOpenStatus =
        !cause.IsOk() ? cause
                      : plat::Status::Failure(plat::ErrorCode::Io, "the table " + NarrowText(path) +
                                                                       " cannot be opened");
    return false;
}

bool KrdLibrary::CreateLibraryTable() {
    if (!EnsureFolder(m_DataFolder)) {
        return false;
    }
    wstring path;
    // Asked without the disk test, as the table is only about to be made, and for the data folder
    // alone, so that it cannot land in the secondary one.
    if (!GetKindPath(path, Kind::kLibraryTable, KrdPathLocation::kDataOnly, true)) {
        return false;
    }
    KrdLibraryTable table;
    table.Attach(path, m_lTableKind, nullptr);
    const bool bCreated = table.CreateTable();
    // The path may be in the cache as missing from an earlier test. Success turns that entry to
    // present; a failure drops it, so that the next question looks at the disk.
    UpdatePathCache(path, bCreated);
    // A new library can index and search in every language of the full-text engine.
    wstring configuration;
    // The order matters: the locale folders are made only after the table exists and the
    // configuration path is built.
    return bCreated &&
           GetKindPath(configuration, Kind::kQryConfigTable, KrdPathLocation::kDataOnly, true) &&
           KrdLibraryHooks::CreateLocaleFolders(configuration);
}

// Makes a set at the first request and keeps it until the library goes. The sets are held by
// unique_ptr, so a pointer handed out earlier stays valid when the vector grows. Names are
// compared exactly, letter case included.
KrdTemplatePrefs* KrdLibrary::GetTemplatePrefs(const wstring& in_SetName) {
    for (const auto& pSet : m_TemplateSets) {
        if (pSet->GetName() == in_SetName) {
            return pSet.get();
        }
    }
    auto pSet = std::make_unique<KrdTemplatePrefs>();
    pSet->Init(this, in_SetName, nullptr, false);
    m_TemplateSets.push_back(std::move(pSet));
    return m_TemplateSets.back().get();
}

// Loaded at the first request and kept, so later calls answer the same object without reading it
// again.
KrdPublisherPreferences* KrdLibrary::GetPublisherPreferences() {
    if (m_pPublisherPreferences == nullptr) {
        m_pPublisherPreferences = std::make_unique<KrdPublisherPreferences>();
        m_pPublisherPreferences->Load(this);
    }
    return m_pPublisherPreferences.get();
}

// Without a briefcase, that is before OpenComponents has made one, the answer is false.
bool KrdLibrary::UpgradeBriefcase() {
    return m_pBriefCase != nullptr && m_pBriefCase->UpgradeTable();
}

// Copies the set's ordinary folder and then its Mac counterpart. in_SourceFolder must end with
// "\", because the set name is joined to it directly for the first copy. The second copy is tried
// even when the first has failed, and the answer is true only when both went well.
bool KrdLibrary::ConvertMacTemplates(const wstring& in_SetName, const wstring& in_SourceFolder) {
    wstring destination;
    if (!GetBookKindPath(destination, Kind::kTemplateFolder, in_SetName, KrdPathLocation::kDataOnly,
                         true)) {
        return false;  // a set name that is not one plain name
    }
    // CopyFolderTree builds the copy beside the destination and puts it in place only once it
    // is complete: a failed copy leaves the set that was installed.
    bool bResult =
        CopyFolderTree(in_SourceFolder + in_SetName, destination, 0, nullptr, 0, nullptr);
    // What the cache knows about paths in the destination may be out of date after the copy, so
    // those entries go, whether the copy succeeded or not.
    ForgetPathsContaining(destination);

    wstring macSource = in_SourceFolder;
    AppendPart(macSource, MacTemplateFolderName);
    AppendPart(macSource, in_SetName);
    wstring macDestination = destination;
    ReplaceFirst(macDestination, TemplateFolderName, MacTemplateFolderName);
    // The copy stands left of "&&" so that it runs whatever the first one answered.
    bResult = CopyFolderTree(macSource, macDestination, 0, nullptr, 0, nullptr) && bResult;
    ForgetPathsContaining(macDestination);
    return bResult;
}

void KrdLibrary::CloseMediaDB() {
    if (m_pMediaDB != nullptr) {
        m_pMediaDB->Reopen();
    }
    if (KruTableManager* pManager = GetThreadCurrentObject()) {
        pManager->CloseTablesUnder(m_SecondaryDataFolder);
    }
}

wstring KrdLibrary::FindBookByField(const wstring& in_Isbn) {
    wstring path;
    // Only the data folder is searched; without the table there the answer is an empty text, as it
    // is for an ISBN that is not found.
    if (!GetKindPath(path, Kind::kSwapTable, KrdPathLocation::kDataOnly, false)) {
        return {};
    }
    KrdTagListDS swap(KrdDSType::kNone);
    if (!swap.Open(path, 1, 1, KrdDOType::kPerRecord, true) || !swap.SetTagName("ISBN")) {
        return {};
    }
    // The key is padded to the field's width, so that only the whole ISBN matches (the seek
    // alone would take the text as a prefix).
    wstring key = in_Isbn;
    // An empty ISBN is refused first: padded to the field's width it would be nothing but padding
    // and could match a record whose ISBN is blank.
    if (in_Isbn.empty() || !swap.GetTable()->PadToFieldWidth("ISBN", key)) {
        return {};
    }
    const std::unique_ptr<KrdDO> pRecord = swap.GetDOByString(key);
    wstring name;
    if (pRecord != nullptr) {
        pRecord->GetDisplayName(name, 0);
    }
    return name;
}

// The counters are the last parts OpenComponents makes, so after an open that ended earlier there
// is no name: the text is cleared and the answer is false.
bool KrdLibrary::GetNextCounterName(wstring& io_Name) {
    if (m_pFileCounter == nullptr) {
        io_Name.clear();
        return false;
    }
    m_pFileCounter->NextName(io_Name);
    return true;
}

// Freezes or resumes the first counter only; the second goes on rotating. A call before the
// counter exists is not remembered, as a new counter starts enabled.
void KrdLibrary::EnableFileCounter(bool in_bEnabled) {
    if (m_pFileCounter != nullptr) {
        m_pFileCounter->SetEnabled(in_bEnabled);
    }
}

bool KrdLibrary::GetNextSecondCounterName(wstring& io_Name) {
    if (m_pSecondFileCounter == nullptr) {
        io_Name.clear();
        return false;
    }
    m_pSecondFileCounter->NextName(io_Name);
    return true;
}

// Without a query control there is no collection to close, so this counts as done;
// IsLanguageAvailable answers false in the same case.
bool KrdLibrary::CloseBookCollection(KrdBook* in_pBook) {
    return m_pQryControl == nullptr || m_pQryControl->CloseBookCollection(in_pBook);
}

bool KrdLibrary::IsLanguageAvailable(std::int32_t in_lLanguage) {
    return m_pQryControl != nullptr && m_pQryControl->IsLanguageAvailable(in_lLanguage);
}

void KrdLibrary::SetIdleCallback(IdleFunction in_pFunction, std::int32_t in_lUserData) {
    m_pIdleFunction = in_pFunction;
    m_lIdleUserData = in_lUserData;
}

// Without a callback the answer is 0, the same as from a callback that returns 0.
std::uint8_t KrdLibrary::CallIdleCallback() {
    return m_pIdleFunction != nullptr ? m_pIdleFunction(m_lIdleUserData) : 0;
}

void KrdLibrary::SetMessageCallback(MessageFunction in_pFunction, std::int32_t in_lUserData) {
    m_pMessageFunction = in_pFunction;
    m_lMessageUserData = in_lUserData;
}

std::uint8_t KrdLibrary::CallMessageCallback(const wstring& in_Text, std::int32_t in_lNumber,
                                             std::int32_t in_lValue, bool in_bFlag,
                                             void* in_pObject) {
    if (m_pMessageFunction == nullptr) {
        return 0;
    }
    const std::uint8_t answer = m_pMessageFunction(m_lMessageUserData, in_Text, in_lNumber,
                                                   in_lValue, in_bFlag, in_pObject);
    // An answer of 0 leaves the books as they are, so their next use costs no new comparison with
    // the disk.
    if (answer != 0) {
        // The host may have changed the disk: every book compares itself with it again.
        if (m_pBooks != nullptr) {
            for (KrdBook* pBook = m_pBooks->First(); pBook != nullptr; pBook = m_pBooks->Next()) {
                pBook->SetDiskVersionChecked(false);
            }
        }
    }
    return answer;
}

void KrdLibrary::SetProgressCallback(ProgressFunction in_pFunction, std::int32_t in_lUserData) {
    m_pProgressFunction = in_pFunction;
    m_lProgressUserData = in_lUserData;
}

void KrdLibrary::ReportProgress(std::int32_t in_lPosition) {
    if (m_pProgressFunction != nullptr) {
        // The second argument tells the two reports apart: 1 comes with a position, 0 from
        // ReportProgressDone means the end.
        m_pProgressFunction(m_lProgressUserData, 1, in_lPosition);
    }
}

void KrdLibrary::ReportProgressDone() {
    if (m_pProgressFunction != nullptr) {
        m_pProgressFunction(m_lProgressUserData, 0, 0);
    }
}

// Gives the bare name without a folder. Kinds that share a name, such as the three view data
// tables, differ only in the folder the path builders put before it. A kind without a case gets an
// empty text, and a path made with it would end at its folder.
wstring KrdLibrary::GetKindName(std::int32_t in_lKind) const {
    switch (in_lKind) {
        case Kind::kLibraryTable:
            return LibraryTableName;
        case Kind::kBookcaseTable:
            return BookcaseTableName;
        case Kind::kTemplateQueryTable:
            return QueryTableName;
        case Kind::kMediaTable:
            return TreeTableName;
        case Kind::kViewdataTable:
        case Kind::kBookViewdataTable:
        case Kind::kUpdateViewdataTable:
            return ViewdataTableName;
        case Kind::kQryConfigTable:
            return QryConfigTableName;
        case Kind::kQueryTypeTable:
        case Kind::kBinderImportsQueryTable:
            return QueryTypeTableName;
        case Kind::kMediaDBTable:
            return MediaTableName;
        case Kind::kUpdateFolder:
            return UpdateFolderName;
        case Kind::kLibEntryTable:
            return LibEntryTableName;
        case Kind::kBriefcaseTable:
            return BriefcaseTableName;
        case Kind::kPreferencesTable:
        case Kind::kSharedPreferencesTable:
            return PreferencesTableName;
        case Kind::kPublisherPrefsTable:
            return PublisherPrefsTableName;
        case Kind::kIconsFolder:
            return IconsFolderName;
        case Kind::kBackgroundsFolder:
            return BackgroundsFolderName;
        case Kind::kAttributesTable:
            return AttributesTableName;
        case Kind::kBackgroundFile:
            return BackgroundFileName;
        case Kind::kMediaRights:
            return MediaRightsName;
        case Kind::kPhotographer:
            return PhotographerName;
        case Kind::kBookFontsFolder:
            return BookFontsFolderName;
        case Kind::kInternetMedia:
            return InternetMediaName;
        case Kind::kBookRightsTable:
            return BookRightsTableName;
        case Kind::kAnnotationTable:
            return AnnotationTableName;
        case Kind::kAnnotationPacketsTable:
            return AnnotationPacketsTableName;
        case Kind::kPacketAnnotationsTable:
            return PacketAnnotationsTableName;
        case Kind::kPacketInfoTable:
            return PacketInfoTableName;
        case Kind::kExportFolder:
            return ExportFolderName;
        case Kind::kAnnotationPacketsFolder:
            return AnnotationPacketsFolderName;
        case Kind::kBinderImportsFolder:
            return GetBinderImportsName();
        case Kind::kNewBriefcaseTable:
            return NewBriefcaseTableName;
        case Kind::kBookIconFile:
            return BookIconFileName;
        case Kind::kSwapTable:
            return SwapTableName;
        case Kind::kNetworkUsersTable:
            return NetworkUsersTableName;
        case Kind::kNetworkFolder:
            return NetworkFolderName;
        case Kind::kExternalFilesFolder:
            return ExternalFilesFolderName;
        case Kind::kBookToolsFolder:
        case Kind::kProgramToolsFolder:
        case Kind::kBookToolsPath:
            return ToolsFolderName;
        case Kind::kProgramFontsFolder:
            return ProgramFontsFolderName;
        default:
            return {};
    }
}

// Expects io_Path to end with "\" and leaves it so. For the user "ann" it adds NetworkFolderName,
// "\" and "ann\"; off the network or without a user the path stays as it is, which also counts as
// success.
bool KrdLibrary::AppendNetworkLevel(wstring& io_Path) const {
    if (!GetNE2000Flag() || m_NetworkUserName.empty()) {
        return true;
    }
    // Only one plain name may be joined here, as a name with path parts in it could lead out of
    // the network folder.
    if (!IsSingleName(m_NetworkUserName)) {
        return false;
    }
    io_Path += NetworkFolderName;
    AppendPart(io_Path, m_NetworkUserName);
    AppendBackslash(io_Path);
    return true;
}

// With the language "French" a path ending in "Set\" becomes "Set\French\" when that folder is
// there, and "Set\English\" when it is not. The test does not go through the path cache, so a
// language folder added later counts at the next call.
bool KrdLibrary::AppendTemplateLanguage(wstring& io_Path) const {
    if (!m_Language.empty() && !IsSingleName(m_Language)) {
        return false;
    }
    const wstring languageFolder = io_Path + m_Language;
    io_Path += FolderExists(languageFolder, false) ? m_Language : u"English";
    AppendBackslash(io_Path);
    return true;
}

// Builds in two steps. Kinds under the user or program folder are answered by the first switch,
// where location and disk test play no part. The others start from a data folder chosen by
// location and, unless in_bNoCheck is set, go through TestBuiltPath, which may move them to the
// secondary folder.
bool KrdLibrary::GetKindPath(wstring& io_Path, std::int32_t in_lKind, std::int32_t in_lLocation,
                             bool in_bNoCheck) {
    io_Path.clear();
    switch (in_lKind) {
        case Kind::kProgramFolder:
            io_Path = m_ProgramFolder;
            break;
        case Kind::kUserFolder:
            io_Path = m_UserFolder;
            break;
        case Kind::kBackgroundsFolder:
            io_Path = m_UserFolder;
            AppendPart(io_Path, BackgroundsFolderName);
            break;
        case Kind::kPacketAnnotationsTable:
        case Kind::kPacketInfoTable:
            io_Path = m_UserFolder;
            AppendPart(io_Path, ExportFolderName);
            AppendPart(io_Path, GetKindName(in_lKind));
            break;
        case Kind::kExportFolder:
            io_Path = m_UserFolder;
            AppendPart(io_Path, ExportFolderName);
            break;
        case Kind::kProgramToolsFolder:
            io_Path = m_ProgramFolder + ToolsFolderName;
            break;
        case Kind::kProgramFontsFolder:
            io_Path = m_ProgramFolder + ProgramFontsFolderName;
            break;
        default:
            break;
    }
    // A path that is still empty means that the first switch had no case for the kind, or that the
    // folder it uses is not set.
    if (!io_Path.empty()) {
        return true;
    }

    const bool bSecondary = in_lLocation == KrdPathLocation::kSecondaryOnly;
    const bool bMedia = in_lKind == Kind::kMediaDBTable || in_lKind == Kind::kMediaDBFolder;
    // The media folder stands in for the data folder for the two media database kinds only; in the
    // secondary location they lie with everything else.
    io_Path = bSecondary ? m_SecondaryDataFolder : (bMedia ? m_MediaFolder : m_DataFolder);
    AppendBackslash(io_Path);

    switch (in_lKind) {
        case Kind::kLibraryTable:
        case Kind::kBookcaseTable:
        case Kind::kQryConfigTable:
        case Kind::kLibEntryTable:
        case Kind::kIconsFolder:
        case Kind::kBackgroundFile:
        case Kind::kBookRightsTable:
        case Kind::kNewBriefcaseTable:
        case Kind::kSwapTable:
        case Kind::kNetworkUsersTable:
        case Kind::kNetworkFolder:
            io_Path += GetKindName(in_lKind);
            break;
        case Kind::kBriefcaseTable:
        case Kind::kPreferencesTable:
            // On a network each user has a briefcase and preferences of their own, so the user's
            // level goes between the data folder and the table.
            if (!AppendNetworkLevel(io_Path)) {
                io_Path.clear();
                return false;
            }
            io_Path += GetKindName(in_lKind);
            break;
        case Kind::kSharedPreferencesTable:
            // On a network this is the administrator's copy, the same for each user; off the
            // network it is the same path as kPreferencesTable.
            if (GetNE2000Flag()) {
                io_Path += NetworkFolderName;
                AppendPart(io_Path, GetAdminName());
                AppendBackslash(io_Path);
            }
            io_Path += PreferencesTableName;
            break;
        case Kind::kPublisherPrefsTable:
            io_Path += PublisherFolderName;
            AppendPart(io_Path, PublisherPrefsTableName);
            break;
        case Kind::kMediaDBFolder:
            io_Path += MediaDBFolderName;
            AppendBackslash(io_Path);
            break;
        case Kind::kMediaDBTable:
        case Kind::kMediaRights:
        case Kind::kPhotographer:
        case Kind::kInternetMedia:
            io_Path += MediaDBFolderName;
            AppendPart(io_Path, GetKindName(in_lKind));
            break;
        case Kind::kDataFolder:
            return true;
        case Kind::kBinderImportsQueryTable:
            if (!AppendNetworkLevel(io_Path)) {
                io_Path.clear();
                return false;
            }
            io_Path += GetBinderImportsName();
            AppendPart(io_Path, QueryTypeTableName);
            break;
        default:
            // io_Path still holds the bare data folder here, so a caller has to go by the answer
            // and not by the text.
            return false;
    }
    if (in_bNoCheck) {
        return true;
    }
    return TestBuiltPath(io_Path, in_lKind, in_lLocation, nullptr);
}

// in_BookFolder is a copy, so a caller may pass the same string as io_Path, which is cleared
// below. For template kinds it is the name of a template set, for the others a book folder; kinds
// that are neither go to GetKindPath.
bool KrdLibrary::GetBookKindPath(wstring& io_Path, std::int32_t in_lKind, wstring in_BookFolder,
                                 std::int32_t in_lLocation, bool in_bNoCheck) {
    // Relies on the template kinds standing next to each other in KrdLibraryKind: a kind of
    // another sort put between them would be treated as a template.
    const bool bTemplateKind =
        in_lKind >= Kind::kTemplatePath && in_lKind <= Kind::kTemplateQueryTable;
    const bool bBookKind = in_lKind == Kind::kBookFolder ||
                           in_lKind == Kind::kBinderImportsFolder ||
                           in_lKind == Kind::kSharedBinderImportsFolder ||
                           in_lKind == Kind::kUpdateViewdataTable || IsNamedBookKind(in_lKind);
    if (!bTemplateKind && !bBookKind) {
        return GetKindPath(io_Path, in_lKind, in_lLocation, false);
    }

    io_Path.clear();
    const bool bRooted = IsRootedPath(in_BookFolder);
    // A set name is always one name inside the "Template" folder; a book folder is one name
    // inside "Books" (or "BinderImports") unless the record gives a rooted location.
    const bool bNameMustBeSingle = bTemplateKind || !bRooted;
    // An empty name is let through; most kinds then give the folder that would hold the set or
    // book.
    if (!in_BookFolder.empty() && bNameMustBeSingle && !IsSingleName(in_BookFolder)) {
        return false;
    }
    if (!bRooted) {
        io_Path =
            in_lLocation == KrdPathLocation::kSecondaryOnly ? m_SecondaryDataFolder : m_DataFolder;
    }
    AppendBackslash(io_Path);

    // Appends "Books\" (unless the folder is rooted) and the book folder with its "\".
    auto appendBookFolder = [&] {
        if (!bRooted) {
            io_Path += BooksFolderName;
            AppendBackslash(io_Path);
        }
        io_Path += in_BookFolder;
        AppendBackslash(io_Path);
    };

    switch (in_lKind) {
        // For a set "Set" whose French folder exists this gives TemplateFolderName, then
        // "\Set\French\", and the preferences kind adds its table name. Without a set name both
        // kinds stop at the template folder.
        case Kind::kTemplatePath:
        case Kind::kTemplateLanguagePreferences:
            io_Path += TemplateFolderName;
            AppendBackslash(io_Path);
            if (!in_BookFolder.empty()) {
                io_Path += in_BookFolder;
                AppendBackslash(io_Path);
                if (!AppendTemplateLanguage(io_Path)) {
                    io_Path.clear();
                    return false;
                }
                if (in_lKind == Kind::kTemplateLanguagePreferences) {
                    io_Path += PreferencesTableName;
                }
            }
            break;
        // These preferences belong to the whole set, so the table lies in the set's folder and not
        // in one of its language folders.
        case Kind::kTemplatePreferences:
            io_Path += TemplateFolderName;
            AppendBackslash(io_Path);
            if (!in_BookFolder.empty()) {
                io_Path += in_BookFolder;
                AppendPart(io_Path, PreferencesTableName);
            }
            break;
        // Ends without "\", unlike kTemplatePath, and leaves the language out: ConvertMacTemplates
        // copies a whole set to this path.
        case Kind::kTemplateFolder:
            io_Path += TemplateFolderName;
            AppendPart(io_Path, in_BookFolder);
            break;
        case Kind::kTemplateQueryTable:
            io_Path += TemplateFolderName;
            AppendPart(io_Path, in_BookFolder);
            AppendBackslash(io_Path);
            if (!AppendTemplateLanguage(io_Path)) {
                io_Path.clear();
                return false;
            }
            io_Path += QueryTableName;
            break;
        // A folder "an1" gives "Books\an1\" under the data folder, the rooted "D:\Shelf\an1" gives
        // "D:\Shelf\an1\", and an empty name gives the "Books\" folder itself.
        case Kind::kBookFolder:
            if (!bRooted) {
                io_Path += BooksFolderName;
                AppendBackslash(io_Path);
            }
            if (!in_BookFolder.empty()) {
                io_Path += in_BookFolder;
                AppendBackslash(io_Path);
            }
            break;
        case Kind::kBinderImportsFolder:
        case Kind::kSharedBinderImportsFolder:
            // The path is still empty for a rooted folder, which then stands alone. Otherwise the
            // user's network level goes in front for kBinderImportsFolder; the shared kind leaves
            // it out, so that all users get one folder.
            if (!io_Path.empty()) {
                if (in_lKind == Kind::kBinderImportsFolder && !AppendNetworkLevel(io_Path)) {
                    io_Path.clear();
                    return false;
                }
                io_Path += GetBinderImportsName();
                AppendBackslash(io_Path);
            }
            if (!in_BookFolder.empty()) {
                io_Path += in_BookFolder;
                AppendBackslash(io_Path);
            }
            break;
        case Kind::kUpdateViewdataTable:
            if (!in_BookFolder.empty()) {
                appendBookFolder();
                io_Path += UpdateFolderName;
                AppendBackslash(io_Path);
            }
            io_Path += ViewdataTableName;
            break;
        default:  // the kinds named inside the book folder
            if (!in_BookFolder.empty()) {
                appendBookFolder();
            }
            io_Path += GetKindName(in_lKind);
            break;
    }
    if (in_bNoCheck) {
        return true;
    }
    return TestBuiltPath(io_Path, in_lKind, in_lLocation, &in_BookFolder);
}

// Tests the path and, for kDataOrSecondary, has it built once more for the secondary folder. That
// second round asks for kSecondaryOnly, so it cannot start a third. After a false answer io_Path
// holds the path tested last.
bool KrdLibrary::TestBuiltPath(wstring& io_Path, std::int32_t in_lKind, std::int32_t in_lLocation,
                               const wstring* in_pBookFolder) {
    if (PathExists(io_Path, in_lKind, in_lLocation)) {
        return true;
    }
    if (in_lLocation != KrdPathLocation::kDataOrSecondary) {
        return false;
    }
    io_Path.clear();
    if (in_pBookFolder != nullptr) {
        // For a rooted book folder the second round builds the same text again, but it looks at
        // the disk and not into the cache, so a folder that has appeared since is found.
        return GetBookKindPath(io_Path, in_lKind, *in_pBookFolder, KrdPathLocation::kSecondaryOnly,
                               false);
    }
    return GetKindPath(io_Path, in_lKind, KrdPathLocation::kSecondaryOnly, false);
}

bool KrdLibrary::RefreshBookPath(std::int32_t in_lKind, const wstring& in_BookFolder,
                                 bool in_bExists) {
    wstring path;
    // Called with the disk test, so that a path the cache did not know gets an entry, which the
    // update below then sets or removes. The answer itself does not matter.
    GetBookKindPath(path, in_lKind, in_BookFolder, KrdPathLocation::kDataOnly, false);
    if (!path.empty()) {  // empty only for a name that cannot be joined into a path
        UpdatePathCache(path, in_bExists);
    }
    return true;
}

bool KrdLibrary::AppendDataFolder(wstring& io_Path) {
    if (!FindProductRoot(io_Path, 1)) {
        return false;
    }
    AppendPart(io_Path, DataFolderName);
    return true;
}

// Answers the help index for 0 and the help file for 1. Only the folder is tested: true does not
// promise that the file itself is there.
bool KrdLibrary::GetHelpFile(wstring& io_Path, std::int32_t in_lWhich) {
    // The "Help" folder beside a data folder: the folder's text before its last "Data". A
    // folder without "Data" in its path has none (its text before would be empty, and "Help"
    // alone would be looked for in whatever the current folder is).
    auto findHelpFolder = [&](const wstring& in_DataFolder) {
        if (!GetTextBeforeLast(in_DataFolder, DataFolderName, io_Path)) {
            return false;
        }
        AppendPart(io_Path, HelpFolderName);
        return FileExists(io_Path, false);
    };
    // The secondary folder is tried only when the first has no help folder. Each try overwrites
    // io_Path, so the path of the successful one remains.
    if (!findHelpFolder(m_DataFolder) && !findHelpFolder(m_SecondaryDataFolder)) {
        io_Path.clear();
        return false;
    }
    if (in_lWhich != 0 && in_lWhich != 1) {
        io_Path.clear();
        return false;
    }
    AppendPart(io_Path, in_lWhich == 0 ? HelpIndexFileName : HelpFileName);
    UseLanguageVariant(io_Path);
    return true;
}

bool KrdLibrary::GetTextBeforeLast(const wstring& in_Source, const wstring& in_Pattern,
                                   wstring& io_Out) {
    // The last match counts, since the pattern may also occur higher up: "D:\Data\Lib\Data" with
    // "Data" gives "D:\Data\Lib\".
    const std::size_t lPosition = in_Source.rfind(in_Pattern);
    if (lPosition == wstring::npos) {
        io_Out.clear();
        return false;
    }
    io_Out = in_Source.substr(0, lPosition);
    return true;
}

// ---- path cache

namespace {

// A wide hash kept in each entry, so that most entries of a bucket are ruled out without comparing
// their text.
std::size_t PathKey(const wstring& in_Path) {
    return std::hash<wstring>{}(in_Path);
}

}  // namespace

// Adds up the characters modulo 65536 and takes the rest by the number of buckets. "AB" and "BA"
// both sum to 131 and share a bucket, so entries must still be compared by text. Letter case
// changes the sum, and two spellings of one path are two entries.
int KrdLibrary::HashPath(const wstring& in_Path) {
    std::uint16_t wSum = 0;
    for (char16_t unit : in_Path) {
        wSum = static_cast<std::uint16_t>(wSum + unit);
    }
    return wSum % kPathBuckets;
}

bool KrdLibrary::TestPathOnDisk(const wstring& in_Path, std::int32_t in_lKind) {
    switch (in_lKind) {
        case Kind::kTemplatePath:
        case Kind::kBookFolder:
        case Kind::kUpdateFolder:
        case Kind::kMediaDBFolder:
            return FolderExists(in_Path, false);
        default:
            break;
    }
    // A table kind whose path stops at a folder (a template kind without a set name) keeps
    // the plain test.
    if (IsTableKind(in_lKind) && !in_Path.empty() && in_Path.back() != u'\\') {
        // A table path names the table, so the test has to look for its data file and not for a
        // file of exactly this name.
        return TableFileExists(in_Path, false);
    }
    return FileExists(in_Path, false);
}

// Answers the end of the path's own bucket when there is no entry, so callers compare with that
// bucket's end. Adding to or erasing from the bucket makes the iterator invalid.
std::vector<std::unique_ptr<KrdPathEntry>>::iterator KrdLibrary::FindPathEntry(
    const wstring& in_Path) {
    auto& bucket = m_PathCache[HashPath(in_Path)];
    const std::size_t lKey = PathKey(in_Path);
    return std::find_if(bucket.begin(), bucket.end(),
                        [&](const std::unique_ptr<KrdPathEntry>& in_pEntry) {
                            return in_pEntry->m_lKey == lKey && in_pEntry->m_Path == in_Path;
                        });
}

// Remembers both answers, present and missing, until UpdatePathCache or a clearing changes them.
// The kind is not part of the entry: the first test of a path also answers later questions about
// the same text under another kind.
bool KrdLibrary::PathExists(const wstring& in_Path, std::int32_t in_lKind,
                            std::int32_t in_lLocation) {
    // Paths in the secondary folder are looked up on the disk each time and are not stored.
    if (in_lLocation == KrdPathLocation::kSecondaryOnly) {
        return TestPathOnDisk(in_Path, in_lKind);
    }
    auto& bucket = m_PathCache[HashPath(in_Path)];
    const auto entry = FindPathEntry(in_Path);
    if (entry != bucket.end()) {
        return (*entry)->m_bExists != 0;
    }
    auto pEntry = std::make_unique<KrdPathEntry>();
    pEntry->m_Path = in_Path;
    pEntry->m_lKey = PathKey(in_Path);
    pEntry->m_bExists = TestPathOnDisk(in_Path, in_lKind) ? 1 : 0;
    const bool bExists = pEntry->m_bExists != 0;
    bucket.push_back(std::move(pEntry));
    return bExists;
}

bool KrdLibrary::UpdatePathCache(const wstring& in_Path, bool in_bExists) {
    auto& bucket = m_PathCache[HashPath(in_Path)];
    const auto entry = FindPathEntry(in_Path);
    // A path that is not cached needs no entry, as the next question tests the disk anyway.
    if (entry == bucket.end()) {
        return true;
    }
    if (in_bExists) {
        (*entry)->m_bExists = 1;
    } else {
        // Removed and not marked missing, so the next question sees what is on the disk by then.
        bucket.erase(entry);
    }
    return true;
}

// Matches the text anywhere in a path, so forgetting a folder "Set" also drops the entries of
// "Set2" beside it. That costs a new disk test and no wrong answer.
bool KrdLibrary::ForgetPathsContaining(const wstring& in_Text) {
    for (auto& bucket : m_PathCache) {
        std::erase_if(bucket, [&](const std::unique_ptr<KrdPathEntry>& in_pEntry) {
            return in_pEntry->m_Path.find(in_Text) != wstring::npos;
        });
    }
    return true;
}

void KrdLibrary::ClearPathCache() {
    for (auto& bucket : m_PathCache) {
        bucket.clear();
    }
}

namespace {

// The book folder of the drive of that kind on this computer, or empty when there is none. A
// drive that the last search did not find is looked for again, so that a drive (or disc) that
// has appeared since is found.
wstring RemovableDriveRoot(int in_lDiskKind) {
    wstring root;
    std::unique_ptr<KruDisk> pDisk = CreateDisk(in_lDiskKind);
    if (pDisk == nullptr) {
        return root;
    }
    pDisk->GetDriveRoot(root);
    if (root.empty()) {
        pDisk->ResetSearch();
        pDisk->GetDriveRoot(root);
    }
    return root;
}

// The custom folder number of a marker's tag: 1 to 3 decimal digits. -1 for anything else.
int CustomFolderNumber(const wstring& in_Tag) {
    // Three digits keep the number at 999 or below, which fits the 16-bit number the caller passes
    // on; "012" is read as 0, 1, 12.
    if (in_Tag.empty() || in_Tag.size() > 3) {
        return -1;
    }
    int lNumber = 0;
    for (char16_t unit : in_Tag) {
        if (unit < u'0' || unit > u'9') {
            return -1;
        }
        lNumber = lNumber * 10 + (unit - u'0');
    }
    return lNumber;
}

}  // namespace

// Replaces a marker in angle brackets by the place it stands for: with custom folder 5 set to
// "D:\Shelf\", "<5>\an1" becomes "D:\Shelf\an1". A path without "<" is plain and stays as it is.
// When the answer is false io_Path is unchanged, but io_lLocationKind may already name the kind of
// drive that was not found.
bool KrdLibrary::ResolveRemovablePath(std::int32_t& io_lLocationKind, wstring& io_Path) {
    const std::size_t lOpen = io_Path.find(u'<');
    if (lOpen == wstring::npos) {
        io_lLocationKind = KrdBookLocationKind::kPlainPath;
        return true;
    }
    const std::size_t lClose = io_Path.find(u'>', lOpen + 1);
    // Refuses a marker that is not closed and the empty "<>".
    if (lClose == wstring::npos || lClose == lOpen + 1) {
        return false;
    }
    const wstring tag = ToUpperText(wstring_view(io_Path).substr(lOpen + 1, lClose - lOpen - 1));
    wstring place;
    if (tag == u"CDW" || tag == u"IOM") {
        const bool bCd = tag == u"CDW";
        io_lLocationKind =
            bCd ? KrdBookLocationKind::kRewritableCd : KrdBookLocationKind::kIomegaDrive;
        place = RemovableDriveRoot(bCd ? kDiskKindCDRW : kDiskKindIomega);
    } else {
        const int lNumber = CustomFolderNumber(tag);
        if (lNumber < 0) {
            return false;
        }
        place = m_pUserPreferences->GetCustomFolder(static_cast<std::uint16_t>(lNumber));
        // The text after the marker brings its own "\", so the folder's final one has to go.
        StripTrailingBackslash(place);
        if (place.empty()) {
            return false;
        }
        io_lLocationKind = KrdBookLocationKind::kCustomFolder;
    }
    if (place.empty()) {
        return false;
    }
    io_Path.replace(lOpen, lClose - lOpen + 1, place);
    return true;
}

// Only stores the two texts: the name counts from the next path that AppendNetworkLevel builds,
// and tables that are open already stay where they are.
void KrdLibrary::SetNetworkUser(const wstring& in_Name, const wstring& in_Password) {
    m_NetworkUserName = in_Name;
    m_NetworkUserPassword = in_Password;
}

// ---- KrdUserPreferencesOwner

KrdReadingBook* KrdLibrary::GetReadingBook(const KrdDOID* in_pID) const {
    return GetBook(in_pID);
}
