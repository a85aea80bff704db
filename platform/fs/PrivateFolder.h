// A work folder private to the user who runs the program.
//
// A folder that the program empties on its own (its temporary work folder) must not be one that
// another user can prepare: a folder of a fixed name in a place that all users share could be
// planted in advance, or be a symbolic link into someone else's files. MakePrivateFolder hands
// out a folder only when it is safe to work in.
#pragma once

#include <string_view>

#include "platform/Status.h"

namespace plat::fs {

// Makes sure the Windows-form path names a folder private to this process's user: creates it
// with mode 0700 when it is missing (its parent must exist), or, when it exists, checks that
// it is a real folder (a symbolic link is never followed) that belongs to this user, and takes
// away any access of group and others. AccessDenied when the entry is a symbolic link or
// belongs to another user; NotFolder when it is a file; the host's failure otherwise.
Status MakePrivateFolder(std::string_view in_Path);

}  // namespace plat::fs
