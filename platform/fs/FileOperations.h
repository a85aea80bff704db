// Changing the file system: creating and removing folders, deleting, copying and moving files,
// and asking whether a file is in use.
//
// Every path is Windows form (PathMap.h). Each operation announces what it is about to delete,
// replace or move (ReplaceNotice.h) before it does so. A read-only file (Attributes.h) is never
// deleted or replaced by these operations, whoever the process runs as: they answer ReadOnly.
// Symbolic links are never followed out by a removal: removing a link removes the link.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/Status.h"
#include "platform/fs/File.h"

namespace plat::fs {

// Creates one folder; Exists when something of that name is already there, PathNotFound when
// its parent folder is missing.
Status CreateFolder(std::string_view in_Path);

// Removes a folder only when it is empty (NotEmpty otherwise). A symbolic link to a folder is
// removed itself.
Status RemoveFolder(std::string_view in_Path);

// Deletes a file (or a symbolic link). ReadOnly for a read-only file, IsFolder for a folder.
Status RemoveFile(std::string_view in_Path);

// The same for a host path, for the other platform layers, which speak host paths; no notice
// is announced. It also honours the sharing lock (File.h): while another open of ours holds
// the file, InUse, and the file stays. NotFound when there is no such file (PathNotFound when
// its folder is missing): callers that clear away a file that may not be there take either as
// done.
Status RemoveHostFile(const std::string& in_HostPath);

// Progress of a copy: the bytes of this file copied so far; false cancels the copy.
using CopyProgress = std::function<bool(std::uint64_t in_BytesCopied)>;

struct CopyOptions {
    bool m_bFailIfExists = false;  // Exists when the target is already there
    // An existing read-only target loses the attribute and is replaced (otherwise ReadOnly).
    bool m_bReplaceReadOnly = false;
    CopyProgress m_Progress;            // called before the first block and after every block
    std::size_t m_BlockSize = 1 << 20;  // bytes between two progress calls
};

// Copies a file. A new target is written under its name and deleted again when the copy fails
// or is cancelled; an existing target is replaced only by a complete copy, written to a hidden
// sibling and renamed over it in one step. So a failed or cancelled copy leaves the old target
// (or no target), never half a file under the target's name. The copy keeps the source's
// modification time, its read-only attribute and its hidden, system and archive attributes.
// A target that already is such a copy (the same bytes, time, permissions and attributes, a
// file of ours of up to 1 MiB) is left as it is and not announced. A read-only target is not
// replaced (ReadOnly); a full disk is DiskFull; a cancel Cancelled. Progress: called with 0 before
// the first block, after every full block, and once more after the last, shorter (possibly empty)
// block, with the bytes copied so far.
Status CopyFile(std::string_view in_Source, std::string_view in_Target,
                const CopyOptions& in_Options = {});

// CopyFile from a source already open for reading (one opened below its folder, for instance,
// so that the copy reads the very file that open found).
Status CopyOpenFile(File& io_Source, std::string_view in_Target,
                    const CopyOptions& in_Options = {});

// Moves (renames) a file or a folder. With in_bReplace an existing target file is replaced in
// one step (ReadOnly when it is read-only); without it an existing target answers Exists. A
// file moves to another volume by a copy and a delete; a folder answers NotSameVolume.
Status MovePath(std::string_view in_Source, std::string_view in_Target, bool in_bReplace);

// True when another open of our processes holds the file (File.h): an exclusive open of it
// would fail. False when it is free; a failure when it cannot be opened at all.
Result<bool> IsFileInUse(std::string_view in_Path);

}  // namespace plat::fs
