// The system's fonts as fontconfig knows them: whether a font of a full name is installed, and
// a new font file made available to the running process.
//
// The fonts folder (platform/fs/KnownFolders.h: "C:\Windows\Fonts", by default the user's font
// folder that fontconfig reads) is always looked into, also when the prefix maps it to a folder
// that fontconfig's own configuration does not name. Fonts are read anew on every question, so
// a font put into a folder a moment ago is seen. Names are code page 1252 texts and compare
// with fontconfig's UTF-8 full names exactly (letter case counts).
#pragma once

#include <string_view>

#include "platform/Status.h"

namespace plat::fonts {

// Whether fontconfig lists a font whose full name is exactly in_FullName. Io when fontconfig
// cannot be set up.
Result<bool> IsFullNameInstalled(std::string_view in_FullName);

// Makes the font file (Windows form) available to the process at once, as the system's own
// fonts are. Corrupt when fontconfig does not take the file as a font.
Status AddFont(std::string_view in_Path);

}  // namespace plat::fonts
