// KrGuiEngine: the root of the reader's engine layer, at most one per process (the singleton
// of CreateGuiEngine). It owns the user's library, the library's control tower and the
// engines and handlers built on it, knows the program folder and a work folder, and answers
// the small product services of the reader's window: graphics files, the users manual, the
// guided tour, the printing application and the product name.
//
// Engines and handlers reach it through GetGuiEngine. The installer never creates it, so there
// GetGuiEngine answers null and the bookshelf engine's engine-layer operations take their
// "none" branch.
//
// Order of use: CreateGuiEngine, OpenLibrary, CreateEngines; DestroyGuiEngine releases the
// engines, the tower and the library, then removes the work folder with everything in it (the
// library is opened with it as its user folder, so that folder is the reader's scratch space)
// when no other program of the product holds a use of it (KruWorkFolderUse.h: an install, or
// another reader, works in the same folder); the folder is left to them otherwise.
// One thread (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "foundation/config/KruWorkFolderUse.h"

class KrdLibrary;
class KrdUserPreferences;
class KreBinderHandler;
class KreBinderTabEngine;
class KreBookCaseEngine;
class KreBookEngine;
class KreBookHandler;
class KreBookTabEngine;
class KreBookTree;
class KreMediaEngine;
class KreMediaShow;
class KreMediaTabEngine;
class KreMediaTypesHandler;
class KreNetwork;
class KreReadingContext;
class KreRelatedEngine;
class KreSearchTabEngine;
class KreSrchStringHandler;
class KreShelfEngine;
class KreTopicEngine;
class KrnControlTower;

// The engine layer's holder of the user's settings: the user preferences of the singleton's
// library.
class KreUserPreferences {
public:
    KreUserPreferences() = default;
    virtual ~KreUserPreferences() = default;
    KreUserPreferences(const KreUserPreferences&) = delete;
    KreUserPreferences& operator=(const KreUserPreferences&) = delete;

    // The preferences of GetGuiEngine's library; null without a singleton or library.
    static KrdUserPreferences* GetLibraryPreferences();

private:
    wstring m_Name;
};

class KrGuiEngine {
public:
    // The product name until SetProductName.
    static constexpr const char* kDefaultProductName = "Quillora";
    // The token of a product setting that stands for the product root.
    static constexpr const char* kProductRootToken = "$DVDPATH$";

    // Hands the engine path to the foundation (SetEnginePath), takes the program folder as
    // the path up to its last "\" and makes (or empties) its work folder (GetWorkFolder), and
    // sets the application folder from the path.
    explicit KrGuiEngine(const wstring& in_EnginePath);
    // Releases the engines, the control tower and the library, then removes the work folder.
    virtual ~KrGuiEngine();
    KrGuiEngine(const KrGuiEngine&) = delete;
    KrGuiEngine& operator=(const KrGuiEngine&) = delete;

    // ---- The library -----------------------------------------------------------------------
    // Opens a new library on the program folder with the work folder as its user folder.
    // Mode 0 opens as 1, or 2 with the root fallback (the drive root stands in for a missing
    // secondary data folder); 9 as 11, or 10 with the fallback; any other mode as it is.
    // Throws KruException code 3 (empty message) when the open fails; the library's own
    // exceptions pass through. Modes 8, 10 and 11 answer true; every other mode runs the
    // briefcase upgrade and answers its result. Called once.
    bool OpenLibrary(std::int32_t in_lMode);
    // Opens the library's components again (mode 12) and upgrades the briefcase.
    void ReloadLibrary();
    KrdLibrary* GetLibrary() { return m_pLibrary.get(); }
    bool GetRootFallback() const { return m_bRootFallback; }
    void SetRootFallback(bool in_bFallback) { m_bRootFallback = in_bFallback; }
    void EnableFileCounter(bool in_bEnabled);
    // Deletes the files directly inside the work folder (its subfolders stay).
    void ClearWorkFolder();

    // ---- The engines -----------------------------------------------------------------------
    // Builds the engine table over the library, in this order: the network edition flag, the
    // control tower, (full) the media-types handler, the book handler, (full) the binder
    // handler, the topic engine, which then shows the book handler, the book tab, search tab,
    // media tab and binder tab engines, the reading context, the media engine (which shows
    // what the context reads unless SetMediaShow chose another), the related engine and, in
    // the network edition, the network users' service; then the book tree, (full) the
    // bookcase engine, the book engine, (full) the shelf engine and the user-preference holder.
    // Last the binder handler, when there is one, is handed the reading context's history
    // lists and selects the binder of the user's cached "LastBinder". The reduced build leaves
    // out the "full" members.
    void CreateEngines(bool in_bReduced);
    KrnControlTower* GetControlTower() { return m_pControlTower.get(); }
    KreMediaTypesHandler* GetMediaTypesHandler() { return m_pMediaTypesHandler.get(); }
    KreBookHandler* GetBookHandler() { return m_pBookHandler.get(); }
    KreBinderHandler* GetBinderHandler() { return m_pBinderHandler.get(); }
    KreTopicEngine* GetTopicEngine() { return m_pTopicEngine.get(); }
    KreBookTabEngine* GetBookTabEngine() { return m_pBookTabEngine.get(); }
    KreSearchTabEngine* GetSearchTabEngine() { return m_pSearchTabEngine.get(); }
    KreMediaTabEngine* GetMediaTabEngine() { return m_pMediaTabEngine.get(); }
    KreBinderTabEngine* GetBinderTabEngine() { return m_pBinderTabEngine.get(); }
    // The reading context: null after a reduced build.
    KreReadingContext* GetReadingContext() { return m_pReadingContext.get(); }
    KreMediaEngine* GetMediaEngine() { return m_pMediaEngine.get(); }
    KreRelatedEngine* GetRelatedEngine() { return m_pRelatedEngine.get(); }
    // What shows the reading context's topic (borrowed; it must outlive its use here, or be
    // set back to null): handed to the reading context, now and when built. Null after
    // CreateEngines means the engine's own media engine.
    void SetMediaShow(KreMediaShow* in_pShow);
    KreMediaShow* GetMediaShow() const { return m_pMediaShow; }
    KreBookTree* GetBookTree() { return m_pBookTree.get(); }
    KreBookCaseEngine* GetBookCaseEngine() { return m_pBookCaseEngine.get(); }
    KreBookEngine* GetBookEngine() { return m_pBookEngine.get(); }
    KreShelfEngine* GetShelfEngine() { return m_pShelfEngine.get(); }
    KreUserPreferences* GetUserPreferences() { return m_pUserPreferences.get(); }
    // Whether the result positions of every search handler of the search tab have settled
    // (KreSearchTabEngine::AreSearchResultsApproximate); false after a reduced build.
    bool AreSearchResultsApproximate();
    // The search tab's handler of the criterion "Keyword"; null when the search has none, and
    // after a reduced build.
    KreSrchStringHandler* GetKeywordHandler();
    // The network users' service: null outside the network edition or after a reduced build.
    KreNetwork* GetNetwork() { return m_pNetwork.get(); }
    // The network service's state value; 3 without the service.
    std::int32_t GetNetworkState() const;
    bool IsNetworkEdition() const { return m_bNetworkEdition; }

    // The names of the engine table's members that exist, in the table's order ("control
    // tower", "media-types handler", ... "user preferences").
    std::vector<std::string> ListEngineTable() const;
    // Called with each member's name (as ListEngineTable gives it) just before the destructor
    // releases it; null: none. For tests of the release order.
    using ReleaseObserver = void (*)(const char* in_pMember);
    static void SetReleaseObserver(ReleaseObserver in_pObserver);

    // ---- Folders and names -----------------------------------------------------------------
    const wstring& GetProgramFolder() const { return m_ProgramFolder; }
    const wstring& GetWorkFolder() const { return m_WorkFolder; }
    const std::string& GetProductName() const { return m_ProductName; }
    void SetProductName(const std::string& in_Name) { m_ProductName = in_Name; }
    // The application folder with its trailing "\"; false while none is set.
    static bool GetAppFolder(std::string& io_Folder);
    static void SetAppFolder(const wstring& in_Path);

    // ---- Product settings ------------------------------------------------------------------
    // [in_Section] in_Key of the product settings file (settings number 0).
    static bool ReadProductSetting(const std::string& in_Section, const std::string& in_Key,
                                   std::string& io_Value);
    // Replaces every in_Token (letter case counts) by the product root as it is, then the
    // text by its language variant when that file exists (whether or not a token was
    // replaced). True when a token was replaced.
    static bool SubstituteProductRoot(wstring& io_Text, const wstring& in_Token);
    // The same on 8-bit text, which takes the result only when a token was replaced.
    static bool SubstituteProductRoot(std::string& io_Text, const std::string& in_Token);
    // Whether the product settings name a users manual ([UsersManual] "path").
    static bool HasUsersManual();
    // The users manual's path, the product root in place of its token; false when the setting
    // is missing or empty.
    static bool GetUsersManualPath(std::string& io_Path);
    // The tour launcher: the application folder's "Tour\Tour.exe", else "Tour\" + the
    // [TourGuide] "path" setting below the application folder, else that setting with the
    // product root in place of its token. False when none exists (io_Path then holds the
    // last path tried that was written).
    static bool FindTourLauncher(std::string& io_Path);
    // The product key's "TourStatus" value can be read and a tour launcher exists.
    static bool IsTourAvailable();
    // The product key's "TourStatus" value is exactly "0".
    static bool IsTourStatusZero();
    // Whether the registry records the word processor's HTML add-in; asked once.
    bool HasWordAddIn();
    // The user's "PrintingApp": 0 prints with the word processor when its add-in is there;
    // 1 does not; any other value is set to 1 and does not.
    bool UseWordForPrinting();

private:
    std::string m_ProductName = kDefaultProductName;
    bool m_bRootFallback = false;
    std::unique_ptr<KrdLibrary> m_pLibrary;
    wstring m_ProgramFolder;
    wstring m_WorkFolder;
    // This engine's use of the work folder, held for its life; null when none could be taken
    // (the folder is then never removed).
    std::unique_ptr<KruWorkFolderUse> m_pWorkFolderUse;
    // The engine table, in the order CreateEngines builds it.
    std::unique_ptr<KrnControlTower> m_pControlTower;
    std::unique_ptr<KreMediaTypesHandler> m_pMediaTypesHandler;
    std::unique_ptr<KreBookHandler> m_pBookHandler;
    std::unique_ptr<KreBinderHandler> m_pBinderHandler;
    std::unique_ptr<KreTopicEngine> m_pTopicEngine;
    std::unique_ptr<KreBookTabEngine> m_pBookTabEngine;
    std::unique_ptr<KreSearchTabEngine> m_pSearchTabEngine;
    std::unique_ptr<KreMediaTabEngine> m_pMediaTabEngine;
    std::unique_ptr<KreBinderTabEngine> m_pBinderTabEngine;
    std::unique_ptr<KreReadingContext> m_pReadingContext;
    std::unique_ptr<KreMediaEngine> m_pMediaEngine;
    std::unique_ptr<KreRelatedEngine> m_pRelatedEngine;
    std::unique_ptr<KreNetwork> m_pNetwork;
    KreMediaShow* m_pMediaShow = nullptr;
    std::unique_ptr<KreBookTree> m_pBookTree;
    std::unique_ptr<KreBookCaseEngine> m_pBookCaseEngine;
    std::unique_ptr<KreBookEngine> m_pBookEngine;
    std::unique_ptr<KreShelfEngine> m_pShelfEngine;
    std::unique_ptr<KreUserPreferences> m_pUserPreferences;
    bool m_bWordAddInKnown = false;
    bool m_bHasWordAddIn = false;
    bool m_bNetworkEdition = false;
};

// Destroys an existing singleton, then makes a new one; null (and no singleton) when it
// cannot be made.
KrGuiEngine* CreateGuiEngine(const wstring& in_EnginePath);
// Destroys the singleton, when there is one.
void DestroyGuiEngine();
// The engine layer's singleton, or null when none was created (always null in the installer).
KrGuiEngine* GetGuiEngine();

// A graphics file in the folder that the "Graphics" setting of the key names (FindGraphicsFile
// of the foundation); false when none holds it.
bool FindLibraryGraphic(const std::string& in_FileName, std::string& io_Path);     // LibraryPath
bool FindSplashGraphic(const std::string& in_FileName, std::string& io_Path);      // SplashPath
bool FindGUIControlGraphic(const std::string& in_FileName, std::string& io_Path);  // GUIControlPath
bool FindLeafviewGraphic(const std::string& in_FileName, std::string& io_Path);    // LeafviewPath
