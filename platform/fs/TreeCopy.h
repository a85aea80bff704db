// Whole folder trees at once: copying one into another, and measuring one.
//
// The operations of FileOperations.h take one path each and map it anew (drive map, letter
// case of every component); for a tree of thousands of small files that mapping costs more
// than the copying itself. These map the two roots once and walk the host folders by
// descriptor, with the rules of the path-by-path operations:
// - entries are taken in the order a directory search lists them (names without regard to
//   case); host names with no code page 1252 form, or with a character a Windows-form name
//   cannot hold, are passed over, as a search leaves them out;
// - symbolic links are followed, as opening a path follows them, unless the copy is told to
//   keep inside its source (TreeCopyOptions::m_OnOutside: every entry is then opened below
//   the source's open folder, which is itself opened below its boundary); a tree whose Windows-form
//   paths would grow beyond kMaxPathLength (a link loop, for instance) fails with TooLong;
// - names of the target are matched without regard to case, so a file replaces the file
//   that a Windows-form path of its name would open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Status.h"
#include "platform/fs/FileOperations.h"

namespace plat::fs {

struct TreeCopyOptions {
    // Per file: the bytes of that file copied so far, called before its first block and
    // after every block (also the last, short one); false cancels the copy.
    CopyProgress m_Progress;
    std::size_t m_BlockSize = 1 << 20;
    // When set, the copy keeps inside m_Boundary: its source folder is opened below the
    // boundary and every entry below the source folder (File::OpenBeneath), so that a link
    // leading out of them, file or folder, is neither copied nor entered even when it is
    // swapped in while the copy runs; its Windows-form source path is told here and the copy
    // goes on. A source folder that itself leads out of the boundary is told here and the
    // copy fails with AccessDenied, copying nothing. Without it links are followed wherever
    // they lead.
    std::function<void(const std::string& in_Path)> m_OnOutside;
    // The Windows-form folder the source must lie in, for a copy kept inside; empty for the
    // source folder itself.
    std::string m_Boundary;
};

// Copies every file and folder below in_Source into the existing folder in_Target, merging:
// missing folders are created, existing ones filled. Each copy is a new writable file that
// keeps the source's modification time (not its attributes). A file of a new name is
// written under that name and removed again when its copy fails or is cancelled; a file
// that replaces another (announced first, refused with ReadOnly when it is read-only) is
// written to a hidden sibling and renamed over it when complete, keeping the replaced file's
// permissions and hidden, system and archive attributes, so no half-written file is ever left
// under a target's name (Replacement.h). Bytes move in the kernel where the host can; progress
// comes after every block of m_BlockSize bytes. Stops at the first failure; what was copied
// stays.
Status CopyTreeInto(std::string_view in_Source, std::string_view in_Target,
                    const TreeCopyOptions& in_Options);

// The total size in bytes of the files in a folder and all its subfolders.
Result<std::uint64_t> MeasureTree(std::string_view in_Folder);

}  // namespace plat::fs
