#include "foundation/config/KruLocations.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"
#include "foundation/config/KruWorkFolderUse.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "platform/fs/DirectorySearch.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/File.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/PrivateFolder.h"
#include "platform/removable/DriveLibrary.h"

namespace {

const char* const kDiskMarker = "setup\\product.ini";
const char* const kProductIni = "product.ini";
const char* const kToolIni = "tool.ini";
const char* const kWorkFolderName = "Temp";
const char* const kPrivateWorkFolderName = "PennaTemp";
const char* const kDefaultGraphicsFolder = "graphics";

// The places of the process.
struct Locations {
    std::string m_AppFolder;
    std::string m_ProductRoot;
    bool m_bGetterSearchPending = true;
    bool m_bGetterResult = true;
    bool m_bDriveScanDone = false;
    char m_cProductDrive = 0;
    std::string m_ProductName;
    std::string m_EnginePath;
    std::string m_LanguageFolder;
    std::string m_GraphicsSubfolder;
    bool m_bSplashLanguageVariant = false;
    bool m_bControlLanguageVariant = false;
    // The entries of the open tool-folder search and the next one to take.
    std::optional<std::vector<std::string>> m_ToolEntries;
    std::size_t m_lNextTool = 0;
};

Locations& State() {
    static Locations s_State;
    return s_State;
}

std::string CutAfterLastBackslash(const std::string& in_Path) {
    const std::size_t lSlash = in_Path.rfind('\\');
    return lSlash == std::string::npos ? in_Path : in_Path.substr(0, lSlash + 1);
}

bool AnswerIfSet(const std::string& in_Value, wstring& io_Out) {
    if (in_Value.empty()) {
        return false;
    }
    io_Out = WidenText(in_Value);
    return true;
}

bool AnswerIfSetA(const std::string& in_Value, std::string& io_Out) {
    if (in_Value.empty()) {
        return false;
    }
    io_Out = in_Value;
    return true;
}

// Whether the marker file can be opened for reading (a drive without a disk, or an unreadable
// marker, only passes the drive over).
bool MarkerOpens(const std::string& in_Marker) {
    return plat::fs::File::Open(in_Marker, plat::fs::Access::Read,
                                plat::fs::Disposition::OpenExisting)
        .IsOk();
}

// The removable-drive library when it lies in the program's folder; null otherwise.
std::shared_ptr<const plat::removable::DriveLibrary> DriveLibraryBesideProgram() {
    const std::string& folder = State().m_AppFolder;
    if (folder.empty() || !plat::removable::DriveLibrary::IsInFolder(folder)) {
        return nullptr;
    }
    plat::Result<std::shared_ptr<const plat::removable::DriveLibrary>> library =
        plat::removable::DriveLibrary::LoadFrom(folder);
    return library ? *library : nullptr;
}

// Whether the library reports the drive as one of its own (a family other than 0): such a
// drive holds no distribution disk and is passed over.
bool IsLibraryDrive(const plat::removable::DriveLibrary* in_pLibrary, char in_cDrive) {
    if (in_pLibrary == nullptr) {
        return false;
    }
    std::unique_ptr<plat::removable::LibraryDrive> pDrive = in_pLibrary->OpenDrive(in_cDrive);
    return pDrive && pDrive->GetFamily() != 0;
}

// The drive scan: the first present drive from C: on whose "setup\product.ini" names the
// product. A: and B: are never visited, nor the drives of the removable-drive library.
bool ScanDrives(const wstring& in_ProductName, wstring& io_Root) {
    const std::shared_ptr<const plat::removable::DriveLibrary> pLibrary =
        DriveLibraryBesideProgram();
    std::string marker = std::string("A:\\") + kDiskMarker;
    for (char cDrive : plat::fs::MappedDrives()) {
        if (cDrive < 'C' || cDrive > 'Z' || IsLibraryDrive(pLibrary.get(), cDrive)) {
            continue;
        }
        marker[0] = cDrive;
        if (MarkerOpens(marker) && IniHasProductName(marker, in_ProductName)) {
            io_Root = WidenText(std::string(1, cDrive) + ":\\");
            State().m_cProductDrive = cDrive;
            return true;
        }
    }
    return false;
}

// The folder that [section] key of "Engine.ini" names, "graphics" when it is not set.
std::string GraphicsFolderSetting(const std::string& in_Section, const std::string& in_Key) {
    std::string folder;
    if (!ReadSetting(in_Section, in_Key, folder, 1, kDriveKindAny)) {
        folder = kDefaultGraphicsFolder;
    }
    return folder;
}

// Whether a path is one of the paths before it.
bool TriedBefore(const std::vector<std::string>& in_Tried, const std::string& in_Path) {
    return std::find(in_Tried.begin(), in_Tried.end(), in_Path) != in_Tried.end();
}

// Empties a work folder of its files, or creates it. For the private fallback the folder must
// pass the privacy check first, so that a planted folder or link is never emptied or used.
bool PrepareWorkFolder(const wstring& in_Folder, bool in_bPrivate) {
    if (in_bPrivate) {
        return plat::fs::MakePrivateFolder(NarrowText(in_Folder)).IsOk() &&
               DeleteFilesInFolder(in_Folder);
    }
    if (FolderExists(in_Folder, true)) {
        // Files that another program of the product is working with stay: an install beside
        // a reader unpacks into this folder.
        if (!KruWorkFolderUse::IsUsedByOthers(in_Folder)) {
            DeleteFilesInFolder(in_Folder);
        }
        return true;
    }
    return CreateFolder(in_Folder);
}

}  // namespace

// ---- The program's folder and the engine path ----

void SetAppFolderFromPath(const wstring& in_Path) {
    SetAppFolderFromPathA(NarrowText(in_Path));
}

void SetAppFolderFromPathA(const std::string& in_Path) {
    State().m_AppFolder = CutAfterLastBackslash(in_Path);
    // The product's name belongs to the folder's "product.ini".
    State().m_ProductName.clear();
}

bool GetAppFolder(wstring& io_Folder) {
    return AnswerIfSet(State().m_AppFolder, io_Folder);
}

bool GetAppFolderA(std::string& io_Folder) {
    return AnswerIfSetA(State().m_AppFolder, io_Folder);
}

void SetEnginePath(const wstring& in_Path) {
    State().m_EnginePath = NarrowText(in_Path);
}

bool GetEnginePath(wstring& io_Path) {
    return AnswerIfSet(State().m_EnginePath, io_Path);
}

bool GetEnginePathA(std::string& io_Path) {
    return AnswerIfSetA(State().m_EnginePath, io_Path);
}

// ---- The product root ----

void SetProductRoot(wstring& io_Folder) {
    AppendBackslash(io_Folder);
    State().m_ProductRoot = NarrowText(io_Folder);
}

bool FindProductRoot(wstring& io_Root, int in_lForce) {
    wstring productName;
    GetProductKeyName(productName);
    Locations& state = State();
    if (in_lForce != 0 || !state.m_bDriveScanDone) {
        state.m_bDriveScanDone = true;
        return ScanDrives(productName, io_Root);
    }
    io_Root = WidenText(state.m_ProductRoot);
    return !state.m_ProductRoot.empty();
}

bool GetProductRootA(std::string& io_Root, int in_lDriveKind) {
    Locations& state = State();
    if (state.m_bGetterSearchPending) {
        if (!state.m_ProductRoot.empty()) {
            // A root that was set (the disk folder of the command line) wins over any scan.
            state.m_bGetterResult = true;
        } else if (GetNE2000Flag() && in_lDriveKind != kDriveKindAny) {
            state.m_bGetterResult = false;
        } else {
            wstring found;
            state.m_bGetterResult = FindProductRoot(found, 0);
            state.m_ProductRoot = state.m_bGetterResult ? NarrowText(found) : std::string();
        }
        state.m_bGetterSearchPending = false;
    }
    io_Root = state.m_ProductRoot;
    return state.m_bGetterResult;
}

bool GetProductRoot(wstring& io_Root) {
    Locations& state = State();
    if (state.m_bGetterSearchPending && state.m_ProductRoot.empty()) {
        if (FindProductRoot(io_Root, 0)) {
            state.m_ProductRoot = NarrowText(io_Root);
            return true;
        }
        io_Root.clear();
        return false;
    }
    io_Root = WidenText(state.m_ProductRoot);
    return true;
}

char GetProductDriveLetter() {
    return State().m_cProductDrive;
}

// ---- The product's name ----

bool GetProductKeyName(wstring& io_Name) {
    Locations& state = State();
    if (state.m_AppFolder.empty()) {
        return false;
    }
    if (state.m_ProductName.empty()) {
        std::string iniPath = state.m_AppFolder;
        AppendBackslashA(iniPath);
        iniPath += kProductIni;
        wstring name;
        if (ReadProductKeyName(WidenText(iniPath), name)) {
            state.m_ProductName = NarrowText(name);
        }
    }
    io_Name = WidenText(state.m_ProductName);
    return true;
}

bool ReadProductKeyName(const wstring& in_IniPath, wstring& io_Name) {
    if (!FileExists(in_IniPath, false)) {
        return false;
    }
    std::string value;
    io_Name = ReadIniValue(NarrowText(in_IniPath), "ProductInformation", "Product", value)
                  ? WidenText(value)
                  : wstring(u"1.0");
    return true;
}

bool IniHasProductName(const std::string& in_IniPath, const wstring& in_Name) {
    if (in_Name.empty()) {
        return true;
    }
    std::string value;
    return ReadIniValue(in_IniPath, "ProductInformation", "Product", value) &&
           WidenText(value) == in_Name;
}

// ---- Language and graphics folders ----

bool GetLanguageFolder(wstring& io_Folder) {
    return AnswerIfSet(State().m_LanguageFolder, io_Folder);
}

bool GetLanguageFolderA(std::string& io_Folder) {
    return AnswerIfSetA(State().m_LanguageFolder, io_Folder);
}

void SetGraphicsFolders(const wstring& in_Subfolder, const wstring& in_LanguageFolder) {
    Locations& state = State();
    if (!in_Subfolder.empty()) {
        state.m_GraphicsSubfolder = NarrowText(in_Subfolder);
    }
    if (in_LanguageFolder.empty()) {
        return;
    }
    state.m_LanguageFolder = NarrowText(in_LanguageFolder);
    auto hasLanguageFolder = [&state](const char* in_pKey) {
        std::string folder = state.m_AppFolder;
        AppendBackslashA(folder);
        folder += GraphicsFolderSetting("Graphics", in_pKey);
        AppendBackslashA(folder);
        folder += state.m_LanguageFolder;
        return FolderExists(WidenText(folder), false);
    };
    state.m_bSplashLanguageVariant = hasLanguageFolder("SplashPath");
    state.m_bControlLanguageVariant = hasLanguageFolder("GUIControlPath");
}

bool FindGraphicsFile(const std::string& in_FileName, std::string& io_Path,
                      const std::string& in_Section, const std::string& in_Key) {
    const Locations& state = State();
    const bool bLanguage = (in_Key == "SplashPath" && state.m_bSplashLanguageVariant) ||
                           (in_Key == "GUIControlPath" && state.m_bControlLanguageVariant);
    const std::string plainFolder = GraphicsFolderSetting(in_Section, in_Key);
    const std::string& sub = state.m_GraphicsSubfolder;

    std::vector<std::string> folders;
    if (bLanguage) {
        std::string folder = plainFolder;
        AppendBackslashA(folder);
        folder += state.m_LanguageFolder + "\\";
        if (!sub.empty()) {
            folder += sub + "\\";
        }
        folders.push_back(folder);
    }
    std::string withSub = plainFolder;
    if (!sub.empty()) {
        AppendBackslashA(withSub);
        withSub += sub + "\\";
    }
    folders.push_back(withSub);
    if (bLanguage) {
        std::string folder = plainFolder;
        AppendBackslashA(folder);
        folders.push_back(folder + state.m_LanguageFolder + "\\");
    }
    folders.push_back(plainFolder);

    // Each folder relative to the program's folder, then to the product root. Folders and
    // roots may coincide (no graphics subfolder, a program folder that is the root): a path
    // tried once is not tried again, since the same question has the same answer.
    std::vector<std::string> tried;
    std::string root;
    bool bRootKnown = false;
    for (std::string folder : folders) {
        AppendBackslashA(folder);
        std::string path = state.m_AppFolder + folder + in_FileName;
        if (!TriedBefore(tried, path)) {
            if (FileExists(WidenText(path), true)) {
                io_Path = std::move(path);
                return true;
            }
            tried.push_back(std::move(path));
        }
        if (!bRootKnown) {
            if (!GetProductRootA(root, kDriveKindAny)) {
                root.clear();
            }
            bRootKnown = true;
        }
        path = root + folder + in_FileName;
        // The last path tried is the output of a search that found nothing.
        io_Path = path;
        if (!TriedBefore(tried, path)) {
            if (FileExists(WidenText(path), true)) {
                return true;
            }
            tried.push_back(std::move(path));
        }
    }
    return false;
}

int GraphicsPathLength(const std::string& in_FileName, const std::string& in_Section,
                       const std::string& in_Key) {
    const Locations& state = State();
    return static_cast<int>(in_FileName.size() + state.m_GraphicsSubfolder.size() +
                            state.m_LanguageFolder.size() + state.m_AppFolder.size() +
                            GraphicsFolderSetting(in_Section, in_Key).size() + 4);
}

// ---- Work and tool folders ----

bool GetWorkFolder(const wstring& in_Base, wstring& io_Folder) {
    if (!GetNE2000Flag()) {
        io_Folder = in_Base;
        AppendBackslash(io_Folder);
        io_Folder += WidenText(kWorkFolderName);
        if (PrepareWorkFolder(io_Folder, false)) {
            return true;
        }
    }
    wstring temp;
    if (!GetTempFolder(temp)) {
        return false;
    }
    AppendBackslash(temp);
    io_Folder = temp + WidenText(kPrivateWorkFolderName);
    return PrepareWorkFolder(io_Folder, true);
}

bool NextToolFolder(const wstring& in_Parent, wstring& io_IniPath, wstring& io_Name) {
    Locations& state = State();
    const std::string parent = NarrowText(in_Parent);
    if (!state.m_ToolEntries) {
        plat::Result<plat::fs::SearchResult> search = plat::fs::FindEntries(parent + "*");
        if (!search) {
            return false;
        }
        std::vector<std::string> names;
        for (const plat::fs::DirEntry& entry : search->m_Entries) {
            // The folder's own entries are passed over by name: a drive's root has none.
            if (entry.m_Name != "." && entry.m_Name != "..") {
                names.push_back(entry.m_Name);
            }
        }
        state.m_ToolEntries = std::move(names);
        state.m_lNextTool = 0;
    }
    if (state.m_lNextTool >= state.m_ToolEntries->size()) {
        state.m_ToolEntries.reset();
        return false;
    }
    const std::string name = (*state.m_ToolEntries)[state.m_lNextTool++];
    io_Name = WidenText(name);
    const std::string entryFolder = parent + name + "\\";
    std::string iniName = kToolIni;
    if (!state.m_GraphicsSubfolder.empty() &&
        FileExists(WidenText(entryFolder + state.m_GraphicsSubfolder + "\\" + kToolIni), true)) {
        iniName = state.m_GraphicsSubfolder + "\\" + kToolIni;
    }
    const wstring iniPath = WidenText(entryFolder + iniName);
    if (!FileExists(iniPath, true)) {
        return false;
    }
    io_IniPath = iniPath;
    return true;
}

// ---- The machine's folders ----

namespace {

bool KnownFolder(plat::Result<std::string> (*in_pGet)(), wstring& io_Folder) {
    io_Folder.clear();
    plat::Result<std::string> folder = in_pGet();
    if (!folder) {
        return false;
    }
    io_Folder = WidenText(*folder);
    return true;
}

}  // namespace

bool GetSystemFolder(wstring& io_Folder) {
    return KnownFolder(&plat::fs::SystemFolder, io_Folder);
}

bool GetWindowsFolder(wstring& io_Folder) {
    return KnownFolder(&plat::fs::WindowsFolder, io_Folder);
}

bool GetTempFolder(wstring& io_Folder) {
    return KnownFolder(&plat::fs::TempFolder, io_Folder);
}

wstring GetPlatformName() {
    return u"PC";
}

void ResetLocationsForTest() {
    State() = Locations();
}
