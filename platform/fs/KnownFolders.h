// The folders the original platform named for a program, as folders of the prefix's C: drive,
// and unique temporary files.
//
// Each folder is answered in Windows form, without a final "\", and is created (with its
// parents) when it is missing:
//   Windows folder    "C:\Windows"
//   fonts folder      "C:\Windows\Fonts"
//   system folder     "C:\Windows\System32"
//   temporary folder  "C:\Windows\Temp"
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
