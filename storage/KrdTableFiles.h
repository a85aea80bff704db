// Read-only checks of a table's files (base + ".dbf", ".cdx", ".fpt"), through the file
// attributes of platform/fs. A path whose file names do not fit a path buffer of 260
// characters names no table.
#pragma once

#include "foundation/WideString.h"
#include "platform/Status.h"

// True when base + ".dbf" is missing or read-only, or base + ".cdx" or base + ".fpt" exists
// read-only.
bool IsTableReadOnlyA(const char* in_pBase);

// Clears the read-only attribute of base + ".dbf" (false when it is missing or cannot be
// cleared), then of base + ".cdx" and base + ".fpt" where they exist (false when that fails).
// True when one of the table's files exists read-only (such a table cannot be replaced).
bool HasReadOnlyTableFileA(const char* in_pBase);

bool ClearTableFilesReadOnlyA(const char* in_pBase);
bool ClearTableFilesReadOnly(wstring_view in_Base);

// Before a folder of tables (a book's) is replaced or removed: the tables this process keeps
// open under it are closed (NotifyFileReplaced), then success when no other open holds a table
// in it or below (a program or process that locks one or has it open for writing,
// plat::xbase::CheckTablesNotHeldBelow); ErrorCode::InUse naming the table otherwise.
plat::Status CheckTablesFreeBelow(wstring_view in_Folder);
