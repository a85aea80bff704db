// Temporary siblings: a free name in the same folder as a path, where a new file or folder
// is prepared before it is renamed over the path (a rename within one folder is one step).
#pragma once

#include <string>

// A name that does not exist yet in the folder of in_Path (narrow Windows form, with or
// without a trailing "\", relative paths taken from the current folder): its full form's
// folder + "~" + 8 hexadecimal digits + in_Tag. False when in_Path is a root (it has no
// folder) or the sibling would not fit the system's 259 characters.
bool MakeSiblingPath(const std::string& in_Path, const char* in_Tag, std::string& io_Sibling);
