// What the shelf tools (shelf_list, shelf_search) share: the product folder they are given and
// the names they print.
#pragma once

#include <functional>
#include <string>

#include "foundation/WideString.h"

class KrdDO;

// Checks the tool's command line: exactly in_lArguments arguments (else the usage line
// "usage: <tool> <in_pUsage>" and 2), the first the product folder (a host path, or an "X:\..."
// path of the drive map), given in io_Product in the system's Windows form. A host folder that
// is not there is said before anything of the prefix folder (its drive map) is made for it.
// 0 when the tool may run; otherwise the exit status (1 no such folder, 2 no folder of the
// system), the message printed as "<tool>: ...".
int ShelfToolArguments(const char* in_pTool, const char* in_pUsage, int in_lArguments, int argc,
                       char** argv, wstring& io_Product);

// The whole of a shelf tool's main: registers the system's types, checks the command line
// (ShelfToolArguments) and runs in_Run on the product folder. A KruException that reaches here
// is said as "<tool>: <message>" (status 1). Standard output is flushed before the status is
// returned.
int RunShelfTool(const char* in_pTool, const char* in_pUsage, int in_lArguments, int argc,
                 char** argv, const std::function<int(const wstring&)>& in_Run);

// The object's display name in UTF-8 (the library's texts are code page 1252).
std::string ShelfToolName(const KrdDO& in_Object);
