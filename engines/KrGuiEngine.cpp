#include "engines/KrGuiEngine.h"

#include <new>

#include "Navigator/Source/KrnControlTower.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreNetwork.h"
#include "engines/KreReadingContext.h"
#include "engines/KreShelfEngine.h"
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

// The library open modes that OpenLibrary maps, and those that set up the folders only.
constexpr std::int32_t kModeStandard = 0;
constexpr std::int32_t kModeFoldersOnly = 9;
constexpr std::int32_t kModeOpen = 1;
constexpr std::int32_t kModeOpenRootFallback = 2;
constexpr std::int32_t kModeFolders = 11;
constexpr std::int32_t kModeFoldersRootFallback = 10;
constexpr std::int32_t kModeBooks = 8;
constexpr std::int32_t kModeReload = 12;

// The product settings file, and the product key's tour value.
constexpr int kProductSettings = 0;
constexpr int kTourStatusValue = 20;

bool Exists(const std::string& in_Path) {
    return !in_Path.empty() && PatternMatchesA(in_Path);
}

}  // namespace

KrdUserPreferences* KreUserPreferences::GetLibraryPreferences() {
    KrGuiEngine* pEngine = GetGuiEngine();
    KrdLibrary* pLibrary = pEngine != nullptr ? pEngine->GetLibrary() : nullptr;
    return pLibrary != nullptr ? &pLibrary->GetUserPreferences() : nullptr;
}

KrGuiEngine::KrGuiEngine(const wstring& in_EnginePath) {
    SetEnginePath(in_EnginePath);
    ParentFolder(in_EnginePath, m_ProgramFolder);
    ::GetWorkFolder(m_ProgramFolder, m_WorkFolder);
    SetAppFolderFromPath(in_EnginePath);
}

KrGuiEngine::~KrGuiEngine() {
    // The engines before the tower they stand on, the tower before its library; the topic
    // engines stop showing a handler that goes.
    if (KreGetCurrentHandler() == m_pBookHandler.get()) {
        KreSetCurrentHandler(nullptr);
    }
    m_pMediaTypesHandler.reset();
    m_pBookHandler.reset();
    m_pTopicEngine.reset();
    m_pReadingContext.reset();
    m_pBookCaseEngine.reset();
    m_pBookEngine.reset();
    m_pShelfEngine.reset();
    m_pNetwork.reset();
    m_pUserPreferences.reset();
    m_pBookTree.reset();
    m_pControlTower.reset();
    m_pLibrary.reset();
    if (!m_WorkFolder.empty()) {
        RemoveFolderTree(m_WorkFolder);
    }
}

bool KrGuiEngine::OpenLibrary(std::int32_t in_lMode) {
    std::int32_t lMode = in_lMode;
    if (in_lMode == kModeStandard) {
        lMode = m_bRootFallback ? kModeOpenRootFallback : kModeOpen;
    } else if (in_lMode == kModeFoldersOnly) {
        lMode = m_bRootFallback ? kModeFoldersRootFallback : kModeFolders;
    }
    m_pLibrary = std::make_unique<KrdLibrary>();
    if (!m_pLibrary->Open(m_ProgramFolder, m_WorkFolder, lMode)) {
        throw KruException(KruExceptionCode::kLibraryOpenFailed);
    }
    if (lMode == kModeBooks || lMode == kModeFoldersRootFallback || lMode == kModeFolders) {
        return true;
    }
    return m_pLibrary->UpgradeBriefcase();
}

void KrGuiEngine::ReloadLibrary() {
    if (m_pLibrary) {
        m_pLibrary->OpenComponents(kModeReload);
        m_pLibrary->UpgradeBriefcase();
    }
}

void KrGuiEngine::EnableFileCounter(bool in_bEnabled) {
    if (m_pLibrary) {
        m_pLibrary->EnableFileCounter(in_bEnabled);
    }
}

void KrGuiEngine::ClearWorkFolder() {
    DeleteFilesInFolder(m_WorkFolder);
}

void KrGuiEngine::CreateEngines(bool in_bReduced) {
    m_bNetworkEdition = GetNE2000Flag();
    m_pControlTower = std::make_unique<KrnControlTower>(m_pLibrary.get());
    if (!in_bReduced) {
        m_pMediaTypesHandler = std::make_unique<KreMediaTypesHandler>(0);
    }
    m_pBookHandler = std::make_unique<KreBookHandler>();
    if (!in_bReduced) {
        m_pTopicEngine = std::make_unique<KreTopicEngine>();
        KreSetCurrentHandler(m_pBookHandler.get());
        m_pReadingContext = std::make_unique<KreReadingContext>(
            m_pControlTower.get(), m_pLibrary ? &m_pLibrary->GetUserPreferences() : nullptr);
        m_pReadingContext->SetMediaShow(m_pMediaShow);
    }
    m_pBookTree = std::make_unique<KreBookTree>();
    if (!in_bReduced) {
        m_pBookCaseEngine = std::make_unique<KreBookCaseEngine>(m_pControlTower.get());
    }
    m_pBookEngine = std::make_unique<KreBookEngine>(m_pControlTower.get());
    if (!in_bReduced) {
        // Its engine-layer constructor takes the tower from the singleton.
        m_pShelfEngine = std::make_unique<KreShelfEngine>();
        if (m_bNetworkEdition) {
            m_pNetwork = std::make_unique<KreNetwork>(m_pLibrary.get(), m_pControlTower.get());
        }
    }
    m_pUserPreferences = std::make_unique<KreUserPreferences>();
}

void KrGuiEngine::SetMediaShow(KreMediaShow* in_pShow) {
    m_pMediaShow = in_pShow;
    if (m_pReadingContext) {
        m_pReadingContext->SetMediaShow(in_pShow);
    }
}

std::int32_t KrGuiEngine::GetNetworkState() const {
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
    const bool bReplaced = ReplaceAll(io_Text, in_Token, WidenText(root), false) > 0;
    UseLanguageVariant(io_Text);
    return bReplaced;
}

bool KrGuiEngine::SubstituteProductRoot(std::string& io_Text, const std::string& in_Token) {
    wstring text = WidenText(io_Text);
    if (!SubstituteProductRoot(text, WidenText(in_Token))) {
        return false;
    }
    io_Text = NarrowText(text);
    return true;
}

bool KrGuiEngine::HasUsersManual() {
    std::string path;
    return ReadProductSetting(GetUsersManualSection(), GetPathKey(), path);
}

bool KrGuiEngine::GetUsersManualPath(std::string& io_Path) {
    std::string path;
    if (!ReadProductSetting(GetUsersManualSection(), GetPathKey(), path) || path.empty()) {
        return false;
    }
    SubstituteProductRoot(path, kProductRootToken);
    io_Path = path;
    return true;
}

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
    std::string onDisk = setting;
    SubstituteProductRoot(onDisk, kProductRootToken);
    if (Exists(onDisk)) {
        io_Path = onDisk;
        return true;
    }
    return false;
}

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
    return registry.OpenMachineKey(kRegKeyProduct) &&
           registry.ReadValueText(kTourStatusValue, status) && status == "0";
}

bool KrGuiEngine::HasWordAddIn() {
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
            preferences.SetPrintingApp(1);
            return false;
    }
}

KrGuiEngine* CreateGuiEngine(const wstring& in_EnginePath) {
    DestroyGuiEngine();
    s_pGuiEngine = new (std::nothrow) KrGuiEngine(in_EnginePath);
    return s_pGuiEngine;
}

void DestroyGuiEngine() {
    delete s_pGuiEngine;
    s_pGuiEngine = nullptr;
}

KrGuiEngine* GetGuiEngine() {
    return s_pGuiEngine;
}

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
