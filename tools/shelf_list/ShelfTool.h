// What the shelf tools (shelf_list, shelf_search) share: the product folder they are given and
// the names they print.
#pragma once

#include <string>

#include "foundation/WideString.h"

class KrdDO;

// The product folder of the tool's argument in the system's Windows form: a host path, or an
// "X:\..." path of the drive map. A host folder that is not there is said before anything of
// the prefix folder (its drive map) is made for it. 0 with io_Product set; otherwise the exit
// status (1 no such folder, 2 no folder of the system), the message printed as "<tool>: ...".
int ShelfToolProduct(const char* in_pTool, const std::string& in_Argument, wstring& io_Product);

// The object's display name in UTF-8 (the library's texts are code page 1252).
std::string ShelfToolName(const KrdDO& in_Object);
