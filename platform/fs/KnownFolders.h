// The folders the original platform named for a program, as folders of the prefix's C: drive,
// and unique temporary files.
//
// Each folder is answered in Windows form, without a final "\", and is created (with its
// parents) when it is missing:
//   Windows folder    "C:\Windows"
//   fonts folder      "C:\Windows\Fonts", see below
//   system folder     "C:\Windows\System32"
//   temporary folder  "C:\Windows\Temp"
//
// The fonts folder is the user's font folder that fontconfig reads ($XDG_DATA_HOME/fonts, or
// ~/.local/share/fonts): when the prefix holds nothing of that name, "Fonts" is made as a
// symbolic link to that folder (which is created). A folder or link that the prefix already
// holds there is kept, so a prefix can map its fonts folder elsewhere.
#pragma once

#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::fs {

Result<std::string> WindowsFolder();
Result<std::string> FontsFolder();
Result<std::string> SystemFolder();
Result<std::string> TempFolder();

// Creates a new, empty file with a unique name in a folder (the temporary folder when
// in_Folder is empty): in_Prefix followed by six characters chosen by mkstemp. Answers its
// Windows-form path; the caller deletes the file when done.
Result<std::string> MakeTempFile(std::string_view in_Folder = {},
                                 std::string_view in_Prefix = "qlr");

}  // namespace plat::fs
