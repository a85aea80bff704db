// What the shelf tools (shelf_list, shelf_search, shelf_pages) share: the product folder they
// are given, the names they print, the bookcase they walk and the reader's engines they open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/WideString.h"

class KrGuiEngine;
class KrdDO;
class KrnControlTower;

// A folder argument in the system's Windows form (platform/fs/ArgumentPath.h): a host path, or
// an "X:\..." path of the drive map. False when it has none, said as "<tool>: <folder> cannot
// be a folder of the system: <why>" (for a name without a code page 1252 form, with the way
// round it).
bool ShelfToolSystemFolder(const char* in_pTool, const std::string& in_Argument,
                           wstring& io_Folder);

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

// A book as the tools name it: its display name (UTF-8) and its ISBN.
struct ShelfToolBook {
    std::string m_Name;
    wstring m_ISBN;
};

// A shelf of the bookcase with its books, in the bookcase's order.
struct ShelfToolShelf {
    std::string m_Name;
    std::vector<ShelfToolBook> m_Books;
};

// The bookcase of a library: its shelves, the library's books that stand on no shelf, and the
// count of the library's books, shelved or not.
struct ShelfToolBookcase {
    std::vector<ShelfToolShelf> m_Shelves;
    std::vector<ShelfToolBook> m_Unshelved;
    int m_lBooks = 0;
};

// "<n> books on <m> shelves" ("1 book", "1 shelf" for one).
std::string ShelfToolCounts(const ShelfToolBookcase& in_Bookcase);

// Walks the bookcase over the control tower: a bookcase navigator (the shelves), for each shelf
// a navigator of that type rooted at the shelf (its books), and a navigator of the library's
// books for those on no shelf.
ShelfToolBookcase ReadShelfToolBookcase(KrnControlTower& io_Tower);

// Opens the product folder's library through the reader's engines and runs in_Run on them: the
// GUI engine over the product folder (its work folder is the product's "Temp", emptied, and
// removed at the end), its library opened as mode 1, or 2 with the root fallback on (the
// product's own "Data" folder), and its engines made. A library that cannot be opened is said
// as "<tool>: the library of <folder> cannot be opened[: <cause>]". True when in_Run ran and
// answered true; the engine is destroyed before the answer.
bool RunOnReaderEngines(const char* in_pTool, const wstring& in_Product,
                        const std::function<bool(KrGuiEngine&)>& in_Run);
