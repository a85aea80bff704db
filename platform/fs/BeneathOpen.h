// The open of an entry below an open folder that cannot leave the folder: the layer's own
// units use it (File::OpenBeneath) so that a path below a folder is checked by the kernel in
// the same step that opens it, leaving no moment between a look and the open in which a
// folder or a file could be swapped for a link out.
//
// Symbolic links on the way are followed while they stay below the folder. A path that leads
// outside fails with EXDEV: an absolute path or link, ".." above the folder, a link whose
// target climbs above it, or a "magic" link of /proc. The kernel does the whole walk where it
// offers openat2 (Linux 5.6 and later, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS); elsewhere
// the walk goes one component at a time with openat(..., O_NOFOLLOW), reading each link met
// and going on with its target from the folder that holds it.
#pragma once

#include <string>

namespace plat::fs::detail {

// Opens in_RelativePath (host form, "/" separators) below the open folder in_lFolderFd with
// the open flags in_lFlags (O_CLOEXEC is added; O_CREAT is not allowed). Answers the new
// descriptor, or -1 with errno set (EXDEV for a path that leads outside the folder, ELOOP for
// too many links).
int OpenBeneath(int in_lFolderFd, const std::string& in_RelativePath, int in_lFlags);

// Tests only: with in_bWalk, OpenBeneath walks component by component as on a kernel without
// openat2, so both ways can be checked on one machine.
void UseBeneathWalkForTesting(bool in_bWalk);

}  // namespace plat::fs::detail
