// Files and folders as the system asks about them: existence, attributes, sizes, free
// space, folder listings, a file read through a mapping, temporary names and renames.
//
// Paths are Windows-form wide texts (KruPathText.h); functions whose name ends in "A" take
// narrow (code page 1252) paths. A path that does not fit the system's 259 characters, or
// holds a character with no code page 1252 byte, makes an operation answer its failure value
// (false, 0 or the empty text, or a failed Status or Result that names the path and the cause).
// Nothing here throws.
//
// Folder searches use the DOS wildcard rules ("*" and "?", letter case ignored, "*.*" also
// matches names without a dot) and pass over the entries "." and "..".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/File.h"
#include "platform/fs/InsideFolder.h"

// The narrow form of a path for the file layer: false when it is longer than 259
// characters or holds a unit that is no code page 1252 byte (above 255, or zero).
bool NarrowPath(const wstring& in_Path, std::string& io_Narrow);

// ---- Existence and attributes ----

// The files a book source names are opened through these, and only these: the name, joined
// to its folder, is opened for reading below the folder's open handle (plat::fs::InsideFolder),
// so that neither the name ("..", a rooted name: IsNameInsideFolder) nor a symbolic link on its
// way or at its end, even one swapped in while the open runs, reaches a file outside the
// folder. Links that stay inside are followed. A refusal is a failure that
// plat::fs::LeadsOutside recognises, naming the path; a missing file fails with the layer's
// NotFound; the host's other refusals as the layer gives them.
plat::Result<plat::fs::File> OpenEntryInsideFolder(const wstring& in_Folder,
                                                   const wstring& in_Name);
// Whether the name, joined to its folder, names something inside that folder, for a name only
// looked at: OpenEntryInsideFolder's refusals answer false. A name of no existing entry passes:
// there is nothing to read, and the caller's own test tells that the file is missing.
bool IsEntryInsideFolder(const wstring& in_Folder, const wstring& in_Name);
// The same for the many names of one book source, one folder, which is opened once for all
// of them. One per import.
class KruEntryCheck {
public:
    explicit KruEntryCheck(const wstring& in_Folder);
    // IsEntryInsideFolder(the folder, in_Name).
    bool IsEntryInside(const wstring& in_Name);
    // OpenEntryInsideFolder(the folder, in_Name).
    plat::Result<plat::fs::File> Open(const wstring& in_Name);
    // A name given as Unicode text (UTF-8, "/" between folders), as a package names its files:
    // one that code page 1252 can hold is opened as Open opens it; any other, which no path of
    // the system can hold, is found and opened below the folder by its host form
    // (plat::fs::InsideFolder::OpenFileByHostName), never through a code page 1252 path.
    plat::Result<plat::fs::File> OpenUnicode(std::string_view in_Name);
    // How a message names that file: a name the code page holds as Open names it (the name alone,
    // or with in_bInFolder the folder's path and the name, as Open joins them); any other in its
    // host form (UTF-8, one unit a byte, as the layer shows host paths): the name, or the host
    // path of the folder and the name.
    wstring ShownName(std::string_view in_Name, bool in_bInFolder) const;

private:
    // The narrow path of the name in the folder; a refusal that names it when the name
    // leads outside by its text or has no narrow form.
    plat::Result<std::string> PathOf(const wstring& in_Name) const;

    wstring m_Folder;  // with a final backslash
    std::string m_NarrowFolder;
    bool m_bNarrowFolder = false;
    plat::fs::InsideFolder m_Inside;
};
// True when a folder search over the path or pattern finds at least one entry.
bool PatternMatchesA(const std::string& in_Pattern);
// Whether a file or folder exists. Without in_bExactName a name without extension also
// matches that name with any extension ("book" finds "book.dbf"). Wildcards act as a
// pattern.
bool FileExists(const wstring& in_Path, bool in_bExactName);
// As FileExists without exact name; the name of the first entry found goes to io_Name.
bool FindFileAnyExtension(const wstring& in_Path, wstring& io_Name);
// The name of the first entry that matches the pattern; empty when none.
wstring FirstMatchingName(const wstring& in_Pattern);
// Whether the folder exists and can be searched. With in_bStrict the path must name a
// folder (a drive root of three characters always passes).
bool FolderExists(const wstring& in_Path, bool in_bStrict);
// FileExists with exact name, of the name with ".dbf" appended when its name part holds no
// "." (unless in_bNameIsExact).
bool TableFileExists(const wstring& in_Name, bool in_bNameIsExact);
// Whether the file name (no wildcards) exists as a file in that one folder.
bool SearchFileInFolder(const wstring& in_Folder, const wstring& in_FileName);
// True for an existing folder, and for a well-formed rooted path of a folder that does not
// exist yet (no doubled backslash, none of  / : * ? " < > |  after the drive).
bool IsValidFolderPath(const wstring& in_Path);
// The read-only attribute; true also when the attributes cannot be read.
bool IsReadOnly(const wstring& in_Path);
bool IsReadOnlyA(const std::string& in_Path);
// Clears the read-only attribute of an existing file, keeping its other attributes; the
// failure names the file and the cause.
plat::Status ClearReadOnly(const wstring& in_Path);
plat::Status ClearReadOnlyA(const std::string& in_Path);
// True only when another open of our processes holds the file.
bool IsFileInUse(const wstring& in_Path);
bool IsFileInUseA(const std::string& in_Path);

// ---- Sizes, times and space ----

// The size of a file that can be opened for reading; 0 when it cannot.
std::uint32_t GetFileSizeOf(const wstring& in_Path);
std::uint32_t GetFileSizeOfA(const std::string& in_Path);
// The size of the file without opening it for reading; 0 when it cannot be had.
std::uint32_t QueryFileSize(const wstring& in_Path);
// True when both files can be read and hold the same bytes. A file that cannot be opened
// or read makes the answer false.
bool FilesIdentical(const wstring& in_PathA, const wstring& in_PathB);
// By modification time: 1 when a is older than b, -1 when newer, 0 when equal or when either
// time cannot be read.
std::int16_t CompareFileTimes(const wstring& in_PathA, const wstring& in_PathB);
std::int16_t CompareFileTimesA(const std::string& in_PathA, const std::string& in_PathB);
// The total size of the files of the folder and its subfolders; 0 when the folder cannot be
// searched. Totals beyond 4294967295 answer 4294967295.
std::uint32_t FolderTreeSize(const wstring& in_Folder);
std::uint32_t FolderTreeSizeA(const std::string& in_Folder);
// FolderTreeSizeA summed over the subfolders whose names begin with the prefix; files
// directly in the folder do not count.
std::uint32_t FolderTreeSizeMatching(const wstring& in_Prefix, const wstring& in_Folder);
// The sizes of the files folder + "\" + base name + ".*" summed.
std::uint32_t SizeOfFilesWithBaseName(const wstring& in_BaseName, const wstring& in_Folder);
// The free bytes of the volume that holds the path ("C:\..." or "\\server\share\..."). When
// they cannot be had, a failure that names the path and the cause: never 0 bytes, which a
// caller would take for a full disk.
plat::Result<std::uint64_t> GetFreeSpaceBytes(const wstring& in_Path);
// Whether the free bytes are strictly more than the count; GetFreeSpaceBytes's failure.
plat::Result<bool> HasFreeSpace(const wstring& in_Path, std::uint64_t in_lBytes);
// The free space in whole mebibytes (rounded down); GetFreeSpaceBytes's failure.
plat::Result<float> GetFreeSpaceValue(const wstring& in_Path);

// ---- Listing ----

// Empties the list, then adds folder + "\" + name of every file (not folder) matching
// "*." + extension, or "*.*" without an extension. False when the folder cannot be searched.
bool FindFilesByExtension(const wstring& in_Folder, std::vector<wstring>& io_Paths,
                          const wstring* in_pExtension = nullptr);
// Appends the names of the entries (files and folders) matching folder + "\*" + suffix,
// without their extension unless in_bNamesAsTheyAre. True also when nothing matches or the
// folder does not exist.
bool ListFolderEntries(std::vector<wstring>& io_Names, const wstring& in_Folder,
                       const wstring& in_Suffix, bool in_bNamesAsTheyAre);
// Appends the names of the folder's subfolders. False when it cannot be searched.
bool ListSubfolders(std::vector<wstring>& io_Names, const wstring& in_Folder);

// ---- Other ----

// Reads a file ("file:///C|/dir/a.htm" URLs accepted) through a read-only mapping: io_Text
// becomes its first bytes (all of them, or at most in_lMaximum when that is not 0), each
// widened to one unit. Answers the count; 0 (io_Text untouched) when the file cannot be
// mapped or is empty.
std::uint32_t MapFileView(const wstring& in_PathOrUrl, wstring& io_Text, std::uint32_t in_lMaximum);
// The short form of an existing path. Our volumes keep no separate short names, so it is
// the path as given; empty when the path does not exist.
void GetShortPath(wstring& io_Short, const wstring& in_Path);
// Shows the folder browser with the title as its prompt; true with the Windows-form path of
// the folder the user picked, false when the user cancelled.
bool BrowseForFolder(const wstring& in_Title, wstring& io_Folder);
// A unique temporary file name in the temporary folder; the file is created empty so that
// no one else takes the name. False when none can be had.
bool MakeTempName(wstring& io_Name);
// The local time as "hh:mm:ss" (24-hour clock).
wstring CurrentTimeText();
// Gives the file a new name (announcing the source first). Fails when the target exists; the
// failure names the paths and the cause.
plat::Status RenameFileTo(const wstring& in_Source, const wstring& in_Target);
// Renames every file source base + ".*" to target base + the same extension, so that all
// files of a table follow a new base name together. When one rename fails, those already
// done are undone, so the files are never left split between the two names.
// The failure is the first rename's that failed (or NotFound when no file has the base name).
plat::Status RenameFilesWithBaseName(const wstring& in_SourceBase, const wstring& in_TargetBase);
