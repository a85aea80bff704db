// The places every part of the system asks for: the program's folder, the root of the
// product's distribution disk, the engine path, the language and graphics folders, the work
// folder, the tool folders and the machine's system, Windows and temporary folders.
//
// The values are process-wide and set once at start-up: the program's folder from its own path
// (SetAppFolderFromPath), the product root from the command line (SetProductRoot). Where no
// root was set, the first getter finds it by scanning the drives C: to Z: for a disk whose
// "setup\product.ini" names this product. Paths are Windows form; folders end with "\".
// Functions whose name ends in "A" take or give narrow (code page 1252) text.
//
// The state is plain data without locks: the program asks for these places from one thread.
// Nothing here throws; a getter answers false when its value is missing.
#pragma once

#include <string>

#include "foundation/WideString.h"

// ---- The program's folder and the engine path ----

// Stores the path cut after its last "\" (the "\" stays); a path without "\" is stored whole.
void SetAppFolderFromPath(const wstring& in_Path);
void SetAppFolderFromPathA(const std::string& in_Path);
// The program's folder; false (output untouched) while it is not set.
bool GetAppFolder(wstring& io_Folder);
bool GetAppFolderA(std::string& io_Folder);

void SetEnginePath(const wstring& in_Path);
bool GetEnginePath(wstring& io_Path);
bool GetEnginePathA(std::string& io_Path);

// ---- The product root ----

// Stores the folder, with "\" appended to the caller's text when missing, as the product
// root. A root set here is what the getters answer: no drive scan replaces it.
void SetProductRoot(wstring& io_Folder);
// The product root; when none was set, the first call scans the drives (FindProductRoot) and
// keeps what it found. In the network edition (GetNE2000Flag) with a drive kind other than 4,
// no scan is made and the answer is false. Every caller of the system passes 4.
bool GetProductRootA(std::string& io_Root, int in_lDriveKind);
// The product root; while the first getter has not settled it, a scan (once) answers it.
bool GetProductRoot(wstring& io_Root);
// Scans the drives C: to Z: (A: and B: never) for "setup\product.ini" naming the product
// (IniHasProductName with GetProductKeyName); the first match gives its drive root ("D:\").
// The scan runs on the first call and on every call with in_lForce not 0; otherwise the
// stored product root is answered (true when it is not empty). A failed scan leaves the
// output alone.
bool FindProductRoot(wstring& io_Root, int in_lForce);
// The drive letter of the last successful scan; 0 before any.
char GetProductDriveLetter();

// ---- The product's name ----

// [ProductInformation] "Product" of the program folder's "product.ini", read once it is not
// empty. False while the program's folder is not set; an empty name when the file is missing.
bool GetProductKeyName(wstring& io_Name);
// [ProductInformation] "Product" of the ini file; "1.0" when the value is missing or empty.
// False (output untouched) when the file does not exist.
bool ReadProductKeyName(const wstring& in_IniPath, wstring& io_Name);
// Whether the ini file's [ProductInformation] "Product" is exactly the name (letter case
// counts). An empty name matches every file; a missing or empty value never matches.
bool IniHasProductName(const std::string& in_IniPath, const wstring& in_Name);

// ---- Language and graphics folders ----

bool GetLanguageFolder(wstring& io_Folder);
bool GetLanguageFolderA(std::string& io_Folder);
// Stores a non-empty graphics subfolder and a non-empty language folder; with a language
// folder, notes for the "SplashPath" and "GUIControlPath" folders of [Graphics] of
// "Engine.ini" ("graphics" when unset) whether program folder + folder + "\" + language
// folder exists.
void SetGraphicsFolders(const wstring& in_Subfolder, const wstring& in_LanguageFolder);
// Finds a graphics file in the folder that [section] key of "Engine.ini" names ("graphics"
// when unset), relative to the program's folder and then to the product root: first in the
// language and graphics subfolders where they apply, then in the folder itself. False when
// none holds the file; the output then holds the last path tried.
bool FindGraphicsFile(const std::string& in_FileName, std::string& io_Path,
                      const std::string& in_Section, const std::string& in_Key);
// A length that any path FindGraphicsFile builds for these arguments stays below.
int GraphicsPathLength(const std::string& in_FileName, const std::string& in_Section,
                       const std::string& in_Key);

// ---- Work and tool folders ----

// Makes or cleans the temporary work folder: base + "\Temp", emptied of files (subfolders
// stay) when it exists and no other program holds a use of it (KruWorkFolderUse.h), created
// when it does not. In the network edition, or when that
// folder cannot be created, the folder "PennaTemp" of the machine's temporary folder, which
// must be private to the user (PrivateFolder.h): a planted folder or link is never used.
bool GetWorkFolder(const wstring& in_Base, wstring& io_Folder);
// The next entry of the parent folder (ending with "\") that holds a "tool.ini" (or
// graphics subfolder + "\tool.ini" when that exists); one entry per call. The name of the
// entry goes to io_Name. False for an entry without the file (the search stays open and the
// next call goes on) and at the end (the search is closed; the next call starts again).
bool NextToolFolder(const wstring& in_Parent, wstring& io_IniPath, wstring& io_Name);

// ---- The machine's folders ----

bool GetSystemFolder(wstring& io_Folder);
bool GetWindowsFolder(wstring& io_Folder);
bool GetTempFolder(wstring& io_Folder);
// "PC".
wstring GetPlatformName();

// ---- Tests ----

// Forgets every stored place, cache and flag, as at the start of the process.
void ResetLocationsForTest();
