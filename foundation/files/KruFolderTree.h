// Copying, moving and deleting files and folder trees.
//
// Paths are Windows-form wide texts; functions whose name ends in "A" take narrow (code page
// 1252) paths. Every path must fit the system's 259 characters.
//
// Safety rules every operation keeps:
// - Before a file that a table may hold open is overwritten, moved or deleted, its path (or
//   its folder) is announced with NotifyFileReplaced, so that no cached table keeps it open.
// - Nothing is written under its final name until it is complete: a copied file is written to
//   a temporary sibling and renamed over the target when all its bytes are in; a copied tree
//   that replaces a folder is built beside it and swapped in at the end. A failed or cancelled
//   copy leaves the target as it was.
// - Emptying or removing a folder tree never follows a symbolic link: a link inside the tree
//   is removed as an entry, the folder it points to is left alone.
// - Deletions go on past single failures but answer false when anything that should have
//   gone is still there.
//
// Causes: every operation takes an optional io_pCause. When it fails and io_pCause holds no
// failure yet, the cause of its first failure is written there (KeptOk, KruFileFailure.h): the
// file layer's Status naming the path and why, or one of this layer's own (a path with no code
// page 1252 form, a folder that cannot be read, too little space). A caller that makes several
// calls towards one step passes the same Status and keeps the first cause.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/File.h"

// Progress of the copies: the running byte count, the caller's value and three zeros.
// Answer true to go on, false to cancel.
using CopyProgressCallback = bool (*)(std::int32_t in_lBytesSoFar, std::int32_t in_lUserData,
                                      std::int32_t, std::int32_t, std::int32_t);

// ---- Folders ----

// Creates one folder; true only when it was created (an existing folder answers false).
bool CreateFolder(const wstring& in_Path, plat::Status* io_pCause = nullptr);
// Creates every missing level of a path; true when the whole path exists afterwards.
bool CreateFolderPath(const wstring& in_Path, plat::Status* io_pCause = nullptr);
// Deletes every file and subfolder tree inside the folder (read-only files too); the folder
// stays. Appends "\" to the caller's text when missing.
bool EmptyFolderTree(wstring& io_Folder, plat::Status* io_pCause = nullptr);
bool EmptyFolderTreeA(const std::string& in_Folder, plat::Status* io_pCause = nullptr);
// EmptyFolderTree, then removes the folder itself. A folder that is itself a symbolic link
// is unlinked, not emptied.
bool RemoveFolderTree(wstring& io_Folder, plat::Status* io_pCause = nullptr);
bool RemoveFolderTreeA(const std::string& in_Folder, plat::Status* io_pCause = nullptr);
// Removes the folder when it is empty.
bool RemoveEmptyFolder(const wstring& in_Folder, plat::Status* io_pCause = nullptr);
// Deletes every file directly inside the folder (read-only files too); subfolders stay.
bool DeleteFilesInFolder(const wstring& in_Folder, plat::Status* io_pCause = nullptr);
bool DeleteFilesInFolderA(const std::string& in_Folder, plat::Status* io_pCause = nullptr);

// ---- Files ----

// Copies one file with the system's copy (keeping its time and read-only attribute). An
// existing target is replaced (its read-only attribute cleared first) unless
// in_bFailIfExists is set, in which case the copy fails and the target is left untouched.
bool CopyFileTo(const wstring& in_Source, const wstring& in_Target, bool in_bFailIfExists,
                plat::Status* io_pCause = nullptr);
// The same from a source already open for reading (OpenEntryInsideFolder).
bool CopyFileTo(plat::fs::File& io_Source, const wstring& in_Target, bool in_bFailIfExists,
                plat::Status* io_pCause = nullptr);
// Deletes one file; a read-only file is not deleted (false).
bool DeleteFileAt(const wstring& in_Path, plat::Status* io_pCause = nullptr);
// Copies one file in blocks of 4096 bytes, reporting progress when both the callback and
// the counter are given: the counter's value before any data moves, after every full block,
// and once more at the end. The counter is the caller's and is only added to. On failure or
// cancel the target is as it was before (no partial file under its name).
bool CopyFileWithProgressA(const std::string& in_Source, const std::string& in_Target,
                           CopyProgressCallback in_pCallback, std::int32_t in_lUserData,
                           std::int32_t* io_plCounter, plat::Status* io_pCause = nullptr);
// Moves a file or folder to the target, replacing what is there (a folder target with its
// whole tree). What was at the target is removed only once the move has succeeded.
bool MovePath(const wstring& in_Source, const wstring& in_Target,
              plat::Status* io_pCause = nullptr);
// Moves a file, replacing a target file; the target stays when the move fails.
bool MoveFileReplacing(const wstring& in_Source, const wstring& in_Target,
                       plat::Status* io_pCause = nullptr);
// Splits the path into folder and name and deletes the files folder + name + ".*".
bool DeleteFilesByPattern(const wstring& in_Path, plat::Status* io_pCause = nullptr);
// Deletes every file folder + "\" + name + ".*" (read-only files too); false when none
// matches or one could not be deleted.
bool DeleteMatchingFilesA(const wstring& in_Name, const wstring& in_Folder,
                          plat::Status* io_pCause = nullptr);
// The same deletion under the name the library's book operations use: every file
// folder + "\" + base name + ".*", the table managers told first; false when none exists.
bool DeleteFilesWithBaseName(const wstring& in_BaseName, const wstring& in_Folder,
                             plat::Status* io_pCause = nullptr);
// Deletes every entry of the folder whose name contains in_Part: as folder trees when
// in_bAsFolders (files among the matches stay), else as files (read-only files and folders
// stay: keeping them is no failure). False when nothing matches or a match that should go
// could not be removed.
bool DeleteFilesMatching(const wstring& in_Folder, const wstring& in_Part, bool in_bAsFolders,
                         plat::Status* io_pCause = nullptr);

// ---- Copies of several files ----

// Copies every file of the source folder into the target folder with the system's copy.
// With in_bFailIfExists an existing target fails the copy, unless in_bPassOverExisting is
// also set, in which case that file is passed over. A subfolder in the source fails the copy.
bool CopyFolderFiles(const wstring& in_Source, const wstring& in_Target, bool in_bFailIfExists,
                     bool in_bPassOverExisting, plat::Status* io_pCause = nullptr);
// Copies every file source + "\" + base name + ".*" into the target folder under the same
// name; false when nothing matches or a copy fails.
bool CopyFilesWithBaseName(const wstring& in_BaseName, const wstring& in_Source,
                           const wstring& in_Target, CopyProgressCallback in_pCallback,
                           std::int32_t in_lUserData, std::int32_t* io_plCounter,
                           plat::Status* io_pCause = nullptr);
// Makes the target folder a copy of the source tree: the source must exist and the file system
// of the target folder (its deepest existing folder) must have more bytes free for this user
// than the source holds; too little space fails with how much is needed (NotEnoughSpace), a
// space that cannot be measured with its own cause. Whatever the target held before is
// replaced, but only once the whole copy has succeeded. With in_Flags not 0 the read-only
// attribute of every copied file is cleared.
bool CopyFolderTree(const wstring& in_Source, const wstring& in_Target, std::uint8_t in_Flags,
                    CopyProgressCallback in_pCallback, std::int32_t in_lUserData,
                    std::int32_t* io_plCounter, plat::Status* io_pCause = nullptr);
// CopyFolderTree for a tree that comes from outside input (a book source), kept inside
// in_Boundary, the folder the source belongs to (the source itself when empty): the source
// folder is opened below the boundary and every entry below the source folder
// (plat::fs::TreeCopyOptions::m_OnOutside), so that an entry that is a symbolic link leading
// outside, file or folder, is neither copied nor entered, even when swapped in while the copy
// runs, and its path is appended to io_Outside; the rest is copied. A source folder that itself
// leads outside the boundary is appended to io_Outside and copies nothing (false). No
// free-space test beforehand (a link would count what it leads to): a full disk fails the
// copy, and the target is replaced only once the whole copy has succeeded.
bool CopyFolderTreeInside(const wstring& in_Boundary, const wstring& in_Source,
                          const wstring& in_Target, std::vector<wstring>& io_Outside,
                          plat::Status* io_pCause = nullptr);
// The recursive copy of the source tree into an existing target folder (merging: files of
// the same name are replaced, others stay).
bool CopyFolderTreeA(const std::string& in_Source, const std::string& in_Target,
                     std::uint8_t in_Flags, CopyProgressCallback in_pCallback,
                     std::int32_t in_lUserData, std::int32_t* io_plCounter,
                     plat::Status* io_pCause = nullptr);
// Copies every top-level folder of the source whose name begins with the prefix (no case)
// into the target with its whole tree; files directly in the source are not copied.
bool CopyFolderTreeMatching(const wstring& in_Source, const wstring& in_Target,
                            const wstring& in_Prefix, std::uint8_t in_Flags,
                            CopyProgressCallback in_pCallback, std::int32_t in_lUserData,
                            std::int32_t* io_plCounter, plat::Status* io_pCause = nullptr);
// Like CopyFolderTree (without the free-space test), passing over, at the top level only,
// the files whose names begin with the file prefix and the folders whose names begin with
// an entry of the folder filter ("<*>A<*>B" names A and B), letter case ignored. A null or
// empty prefix passes over no file; a null filter passes over no folder.
bool CopyFolderTreeFiltered(const wstring& in_Source, const wstring& in_Target,
                            const wstring* in_pFilePrefix, const wstring* in_pFolderFilter,
                            std::uint8_t in_Flags, CopyProgressCallback in_pCallback,
                            std::int32_t in_lUserData, std::int32_t* io_plCounter,
                            plat::Status* io_pCause = nullptr);
bool CopyFolderTreeFilteredA(const std::string& in_Source, const std::string& in_Target,
                             const std::string* in_pFilePrefix, const std::string* in_pFolderFilter,
                             std::uint8_t in_Flags, CopyProgressCallback in_pCallback,
                             std::int32_t in_lUserData, std::int32_t* io_plCounter,
                             plat::Status* io_pCause = nullptr);
