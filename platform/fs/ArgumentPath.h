// A folder named on a program's command line, in the system's Windows form.
//
// A text that begins with a drive letter and ":" ("E:\Books", "e:") is a path of the system's
// own form: it is taken as given (in UTF-8, turned into code page 1252) and made full. Any other
// text is a host path, turned into the Windows form through the drive map (ToWindowsPath).
//
// The system's paths hold only the letters of code page 1252. A name without such a form fails
// NoCodePageForm, and its message then also says the way round: rename the folder, or map a
// drive letter to it (a link in the prefix's drive map) and give the folder as that drive
// ("E:\"). Every program that takes a folder on its command line gives the same words.
#pragma once

#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::fs {

Result<std::string> ArgumentWindowsPath(std::string_view in_Argument);

}  // namespace plat::fs
