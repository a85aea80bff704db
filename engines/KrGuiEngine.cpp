/*
 * Holds the one engine object of the program, which owns the library, the control tower over it
 * and the engines and handlers over both. The constructor settles the folders, OpenLibrary makes
 * the library, and CreateEngines then hands out plain pointers to it and to the tower, so the
 * calls belong in that order and the destructor takes things down in a fixed one. A reduced set
 * leaves many members null, which is why the methods test a member before using it. The remaining
 * functions look up product settings, registry values and files, mostly turning a setting into a
 * path.
 */
#include "engines/KrGuiEngine.h"

#include <new>
#include <utility>

#include "Navigator/Source/KrnControlTower.h"
#include "engines/KreBinderHandler.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreMediaEngine.h"
#include "engines/KreNetwork.h"
#include "engines/KreReadingContext.h"
#include "engines/KreSearchTabEngine.h"
#include "engines/KreShelfEngine.h"
#include "engines/KreTabEngines.h"
#include "engines/KreTreeEngine.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruRegistery.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdLibrary.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/KreNetworkAccounts.h"

namespace {

KrGuiEngine* s_pGuiEngine = nullptr;
// Kept outside the object, so it stays set when one engine is destroyed and another is made.
KrGuiEngine::ReleaseObserver s_pReleaseObserver = nullptr;

// Releases the member, telling the observer first when there is one to release.
template <typename T>
void Release(std::unique_ptr<T>& io_pMember, const char* in_pName) {
    // A member that was never made is not reported, so the observer hears only of what really
    // goes. It is told while the object still exists.
    if (io_pMember && s_pReleaseObserver != nullptr) {
        s_pReleaseObserver(in_pName);
    }
    io_pMember.reset();
}

// The library open modes that OpenLibrary maps, and those that set up the folders only.
constexpr std::int32_t kModeStandard = 0;
constexpr std::int32_t kModeFoldersOnly = 9;
constexpr std::int32_t kModeOpen = 1;
constexpr std::int32_t kModeOpenRootFallback = 2;
constexpr std::int32_t kModeFolders = 11;
constexpr std::int32_t kModeFoldersRootFallback = 10;
constexpr std::int32_t kModeBooks = 8;
// ReloadLibrary hands this mode straight to OpenComponents; OpenLibrary does not map it.
constexpr std::int32_t kModeReload = 12;

// The product settings file, and the product key's tour value.
constexpr int kProductSettings = 0;
constexpr int kTourStatusValue = 20;

bool Exists(const std::string& in_Path) {
    // The empty path is refused first, since FindTourLauncher may come here with a blank setting.
    return !in_Path.empty() && PatternMatchesA(in_Path);
}

}  // namespace

// Answers null while there is no engine or no library. The pointer leads into the library object,
// so it must not be kept beyond a new OpenLibrary or the end of the engine.
KrdUserPreferences* KreUserPreferences::GetLibraryPreferences() {
    KrGuiEngine* pEngine = GetGuiEngine();
    KrdLibrary* pLibrary = pEngine != nullptr ? pEngine->GetLibrary() : nullptr;
    return pLibrary != nullptr ? &pLibrary->GetUserPreferences() : nullptr;
}

// The program folder comes first because the work folder is derived from it. If no work folder is
// found, no use is registered, and ClearWorkFolder and the destructor both allow for that.
KrGuiEngine::KrGuiEngine(const wstring& in_EnginePath) {
    SetEnginePath(in_EnginePath);
    ParentFolder(in_EnginePath, m_ProgramFolder);
    if (::GetWorkFolder(m_ProgramFolder, m_WorkFolder)) {
        m_pWorkFolderUse = KruWorkFolderUse::Begin(m_WorkFolder);
    }
    SetAppFolderFromPath(in_EnginePath);
}

KrGuiEngine::~KrGuiEngine() {
    // The engines before the tower they stand on, the tower before its library, in the
    // table's release order. The topic engines stop showing a handler that goes, and the
    // binder handler stops reaching into the reading context's lists before that goes.
    m_ProductName.clear();
    KreSetCurrentHandler(nullptr);
    if (m_pBinderHandler) {
        m_pBinderHandler->SetHistoryLists(nullptr);
    }
    // The pointer is only borrowed. It is cleared when it means the engine's own media engine,
    // released below; a show set from outside is left alone.
    if (m_pMediaShow == m_pMediaEngine.get()) {
        m_pMediaShow = nullptr;
    }
    Release(m_pMediaTypesHandler, "media-types handler");
    Release(m_pBookHandler, "book handler");
    Release(m_pTopicEngine, "topic engine");
    Release(m_pBookTabEngine, "book tab engine");
    Release(m_pSearchTabEngine, "search tab engine");
    Release(m_pMediaTabEngine, "media tab engine");
    Release(m_pBinderTabEngine, "binder tab engine");
    Release(m_pReadingContext, "reading context");
    Release(m_pMediaEngine, "media engine");
    Release(m_pRelatedEngine, "related engine");
    Release(m_pBinderHandler, "binder handler");
    Release(m_pBookCaseEngine, "bookcase engine");
    Release(m_pBookEngine, "book engine");
    Release(m_pShelfEngine, "shelf engine");
    Release(m_pNetwork, "network");
    Release(m_pUserPreferences, "user preferences");
    Release(m_pBookTree, "book tree");
    Release(m_pControlTower, "control tower");
    Release(m_pLibrary, "library");
    // Last of all, after the library that was opened on this folder has gone.
    if (m_pWorkFolderUse) {
        m_pWorkFolderUse->RemoveIfSoleUser();
    }
}

// Mode 0 becomes 1, or 2 with the root fallback; mode 9 becomes 11, or 10 with the fallback; other
// modes pass unchanged. A library that does not open is reported by an exception, so a false
// result comes only from the briefcase upgrade.
bool KrGuiEngine::OpenLibrary(std::int32_t in_lMode) {
    std::int32_t lMode = in_lMode;
    if (in_lMode == kModeStandard) {
        lMode = m_bRootFallback ? kModeOpenRootFallback : kModeOpen;
    } else if (in_lMode == kModeFoldersOnly) {
        lMode = m_bRootFallback ? kModeFoldersRootFallback : kModeFolders;
    }
    // This replaces an earlier library. CreateEngines passes the plain pointer on, so it has to
    // run after this.
    m_pLibrary = std::make_unique<KrdLibrary>();
    if (!m_pLibrary->Open(m_ProgramFolder, m_WorkFolder, lMode)) {
        // A damaged table of the library names itself and its cause.
        throw KruException(KruExceptionCode::kLibraryOpenFailed,
                           WidenText(m_pLibrary->GetLastOpenStatus().Message()));
    }
    // The test is on the mapped mode, so a caller's 9 arrives here as 10 or 11 and skips the
    // briefcase upgrade.
    if (lMode == kModeBooks || lMode == kModeFoldersRootFallback || lMode == kModeFolders) {
        return true;
    }
    return m_pLibrary->UpgradeBriefcase();
}

void KrGuiEngine::ReloadLibrary() {
    if (m_pLibrary) {
        // The library object itself stays, so the pointers that the tower and the engines hold
        // remain valid.
        m_pLibrary->OpenComponents(kModeReload);
        m_pLibrary->UpgradeBriefcase();
    }
}

void KrGuiEngine::EnableFileCounter(bool in_bEnabled) {
    if (m_pLibrary) {
        m_pLibrary->EnableFileCounter(in_bEnabled);
    }
}

// With a registered use, that object is asked about others; without one, the question goes by the
// folder's path. Either way one other user is enough to leave every file in place.
void KrGuiEngine::ClearWorkFolder() {
    // Files of another program that works in the same folder stay.
    if (m_pWorkFolderUse ? m_pWorkFolderUse->HasOtherUsers()
                         : KruWorkFolderUse::IsUsedByOthers(m_WorkFolder)) {
        return;
    }
    DeleteFilesInFolder(m_WorkFolder);
}

// The tower is made first because several constructors below take it. The reduced set is the
// tower, book handler, book tree, book engine and user preferences; the rest stays null.
void KrGuiEngine::CreateEngines(bool in_bReduced) {
    m_bNetworkEdition = GetNE2000Flag();
    m_pControlTower = std::make_unique<KrnControlTower>(m_pLibrary.get());
    if (!in_bReduced) {
        m_pMediaTypesHandler = std::make_unique<KreMediaTypesHandler>(0);
    }
    m_pBookHandler = std::make_unique<KreBookHandler>();
    if (!in_bReduced) {
        m_pBinderHandler = std::make_unique<KreBinderHandler>();
        m_pTopicEngine = std::make_unique<KreTopicEngine>();
        KreSetCurrentHandler(m_pBookHandler.get());
        m_pBookTabEngine = std::make_unique<KreBookTabEngine>();
        m_pSearchTabEngine = std::make_unique<KreSearchTabEngine>();
        m_pMediaTabEngine = std::make_unique<KreMediaTabEngine>();
        m_pBinderTabEngine = std::make_unique<KreBinderTabEngine>();
        m_pReadingContext = std::make_unique<KreReadingContext>(
            m_pControlTower.get(), m_pLibrary ? &m_pLibrary->GetUserPreferences() : nullptr);
        m_pMediaEngine = std::make_unique<KreMediaEngine>();
        // A show given to SetMediaShow before this call is kept; otherwise the new media engine
        // becomes the show.
        if (m_pMediaShow == nullptr) {
            m_pMediaShow = m_pMediaEngine.get();
        }
        m_pReadingContext->SetMediaShow(m_pMediaShow);
        m_pRelatedEngine = std::make_unique<KreRelatedEngine>();
        if (m_bNetworkEdition) {
            m_pNetwork = std::make_unique<KreNetwork>(m_pLibrary.get(), m_pControlTower.get());
        }
    }
    m_pBookTree = std::make_unique<KreBookTree>();
    if (!in_bReduced) {
        m_pBookCaseEngine = std::make_unique<KreBookCaseEngine>(m_pControlTower.get());
    }
    m_pBookEngine = std::make_unique<KreBookEngine>(m_pControlTower.get());
    if (!in_bReduced) {
        // Its engine-layer constructor takes the tower from the singleton.
        m_pShelfEngine = std::make_unique<KreShelfEngine>();
    }
    m_pUserPreferences = std::make_unique<KreUserPreferences>();
    // The binder handler exists only in the full set, where the reading context was made as well.
    // The destructor breaks this link before it releases the context.
    if (m_pBinderHandler) {
        // A deleted binder item leaves the history lists too.
        m_pBinderHandler->SetHistoryLists(m_pReadingContext.get());
        // The value the preferences hold in memory: it is not read from the table here.
        if (m_pLibrary) {
            m_pBinderHandler->SelectBinder(m_pLibrary->GetUserPreferences().GetLastBinder());
        }
    }
}

bool KrGuiEngine::AreSearchResultsApproximate() {
    return m_pSearchTabEngine && m_pSearchTabEngine->AreSearchResultsApproximate();
}

KreSrchStringHandler* KrGuiEngine::GetKeywordHandler() {
    return m_pSearchTabEngine ? m_pSearchTabEngine->GetKeywordHandler() : nullptr;
}

// The names are the ones the destructor gives to the release observer, so the two can be compared;
// keep them the same. The library is released under a name too but is not listed here.
std::vector<std::string> KrGuiEngine::ListEngineTable() const {
    const std::pair<const char*, bool> kTable[] = {
        {"control tower", m_pControlTower != nullptr},
        {"media-types handler", m_pMediaTypesHandler != nullptr},
        {"book handler", m_pBookHandler != nullptr},
        {"binder handler", m_pBinderHandler != nullptr},
        {"topic engine", m_pTopicEngine != nullptr},
        {"book tab engine", m_pBookTabEngine != nullptr},
        {"search tab engine", m_pSearchTabEngine != nullptr},
        {"media tab engine", m_pMediaTabEngine != nullptr},
        {"binder tab engine", m_pBinderTabEngine != nullptr},
        {"reading context", m_pReadingContext != nullptr},
        {"media engine", m_pMediaEngine != nullptr},
        {"related engine", m_pRelatedEngine != nullptr},
        {"network", m_pNetwork != nullptr},
        {"book tree", m_pBookTree != nullptr},
        {"bookcase engine", m_pBookCaseEngine != nullptr},
        {"book engine", m_pBookEngine != nullptr},
        {"shelf engine", m_pShelfEngine != nullptr},
        {"user preferences", m_pUserPreferences != nullptr},
    };
    std::vector<std::string> names;
    for (const auto& [pName, bExists] : kTable) {
        if (bExists) {
            names.emplace_back(pName);
        }
    }
    return names;
}

void KrGuiEngine::SetReleaseObserver(ReleaseObserver in_pObserver) {
    s_pReleaseObserver = in_pObserver;
}

void KrGuiEngine::SetMediaShow(KreMediaShow* in_pShow) {
    // Null brings back the engine's own media engine. Before CreateEngines that is null as well,
    // and CreateEngines then fills it in.
    m_pMediaShow = in_pShow != nullptr ? in_pShow : m_pMediaEngine.get();
    if (m_pReadingContext) {
        m_pReadingContext->SetMediaShow(m_pMediaShow);
    }
}

std::int32_t KrGuiEngine::GetNetworkState() const {
    // The answer is 3 whenever there is no network object: before CreateEngines, in a reduced set,
    // or when the network flag is off.
    return m_pNetwork != nullptr ? m_pNetwork->GetState() : 3;
}

bool KrGuiEngine::GetAppFolder(std::string& io_Folder) {
    return GetAppFolderA(io_Folder);
}

void KrGuiEngine::SetAppFolder(const wstring& in_Path) {
    SetAppFolderFromPath(in_Path);
}

bool KrGuiEngine::ReadProductSetting(const std::string& in_Section, const std::string& in_Key,
                                     std::string& io_Value) {
    return ReadSetting(in_Section, in_Key, io_Value, kProductSettings, kDriveKindAny);
}

bool KrGuiEngine::SubstituteProductRoot(wstring& io_Text, const wstring& in_Token) {
    std::string root;
    GetProductRootA(root, kDriveKindAny);
    // The result tells only whether the token was found. UseLanguageVariant runs in either case.
    const bool bReplaced = ReplaceAll(io_Text, in_Token, WidenText(root), false) > 0;
    UseLanguageVariant(io_Text);
    return bReplaced;
}

bool KrGuiEngine::SubstituteProductRoot(std::string& io_Text, const std::string& in_Token) {
    wstring text = WidenText(io_Text);
    // The text is copied back only when the token was found; otherwise the caller's string stays
    // exactly as it was, and the work on the wide copy is dropped.
    if (!SubstituteProductRoot(text, WidenText(in_Token))) {
        return false;
    }
    io_Text = NarrowText(text);
    return true;
}

bool KrGuiEngine::HasUsersManual() {
    std::string path;
    // Only the presence of the setting counts here; GetUsersManualPath also asks that it is not
    // empty.
    return ReadProductSetting(GetUsersManualSection(), GetPathKey(), path);
}

bool KrGuiEngine::GetUsersManualPath(std::string& io_Path) {
    std::string path;
    if (!ReadProductSetting(GetUsersManualSection(), GetPathKey(), path) || path.empty()) {
        return false;
    }
    // The result is not needed: a path without the token is used as it stands.
    SubstituteProductRoot(path, kProductRootToken);
    io_Path = path;
    return true;
}

// Tries three places in turn: the fixed launcher under the application folder, the file named by
// the setting in the same Tour folder, and the setting as a path of its own. The first two are
// joined without a separator, so the application folder has to end in one. io_Path is written
// before those tests, so after a false result it holds the last path tried there and means
// nothing.
bool KrGuiEngine::FindTourLauncher(std::string& io_Path) {
    std::string app;
    GetAppFolderA(app);
    io_Path = app + "Tour\\Tour.exe";
    if (Exists(io_Path)) {
        return true;
    }
    std::string setting;
    if (ReadProductSetting(GetTourGuideSection(), GetPathKey(), setting)) {
        io_Path = app + "Tour\\" + setting;
        if (Exists(io_Path)) {
            return true;
        }
    }
    // Here the setting may name the product root by its token. An empty setting ends as not found,
    // because Exists refuses it.
    std::string onDisk = setting;
    SubstituteProductRoot(onDisk, kProductRootToken);
    if (Exists(onDisk)) {
        io_Path = onDisk;
        return true;
    }
    return false;
}

// The status value has to be readable, but its content does not matter here; IsTourStatusZero
// looks at that. After that the launcher must be found on disk.
bool KrGuiEngine::IsTourAvailable() {
    KruRegistery registry;
    std::string status;
    if (!registry.OpenMachineKey(kRegKeyProduct) ||
        !registry.ReadValueText(kTourStatusValue, status)) {
        return false;
    }
    std::string path;
    return FindTourLauncher(path);
}

bool KrGuiEngine::IsTourStatusZero() {
    KruRegistery registry;
    std::string status;
    // The comparison is on text, so "00" does not count as zero. A missing key or value gives
    // false too.
    return registry.OpenMachineKey(kRegKeyProduct) &&
           registry.ReadValueText(kTourStatusValue, status) && status == "0";
}

bool KrGuiEngine::HasWordAddIn() {
    // The registry is asked once for each engine object, and a negative answer is remembered as
    // well. A change made later shows only after a new engine is created.
    if (!m_bWordAddInKnown) {
        m_bHasWordAddIn = KruRegistryUser().HasWordWllPath();
        m_bWordAddInKnown = true;
    }
    return m_bHasWordAddIn;
}

bool KrGuiEngine::UseWordForPrinting() {
    if (!m_pLibrary) {
        return false;
    }
    KrdUserPreferences& preferences = m_pLibrary->GetUserPreferences();
    switch (preferences.GetPrintingApp()) {
        case 0:
            return HasWordAddIn();
        case 1:
            return false;
        default:
            // Any value other than 0 and 1 is replaced in the preferences: a stored 5 becomes 1,
            // and the next call takes the case above.
            preferences.SetPrintingApp(1);
            return false;
    }
}

KrGuiEngine* CreateGuiEngine(const wstring& in_EnginePath) {
    // The old engine goes completely before the new constructor runs, so the two never hold the
    // library or the work folder together. The result is null when memory runs out; an exception
    // from the constructor still reaches the caller, with no engine set.
    DestroyGuiEngine();
    s_pGuiEngine = new (std::nothrow) KrGuiEngine(in_EnginePath);
    return s_pGuiEngine;
}

void DestroyGuiEngine() {
    // The pointer is cleared only after the delete, so GetGuiEngine still answers the dying engine
    // while its destructor runs.
    delete s_pGuiEngine;
    s_pGuiEngine = nullptr;
}

KrGuiEngine* GetGuiEngine() {
    return s_pGuiEngine;
}

// This finder and the three below differ only in the last name they pass, which selects the path
// setting for their kind of graphic.
bool FindLibraryGraphic(const std::string& in_FileName, std::string& io_Path) {
    return FindGraphicsFile(in_FileName, io_Path, "Graphics", "LibraryPath");
}

bool FindSplashGraphic(const std::string& in_FileName, std::string& io_Path) {
    return FindGraphicsFile(in_FileName, io_Path, "Graphics", "SplashPath");
}

bool FindGUIControlGraphic(const std::string& in_FileName, std::string& io_Path) {
    return FindGraphicsFile(in_FileName, io_Path, "Graphics", "GUIControlPath");
}

bool FindLeafviewGraphic(const std::string& in_FileName, std::string& io_Path) {
    return FindGraphicsFile(in_FileName, io_Path, "Graphics", "LeafviewPath");
}
