// Whether another open holds a table of a folder: a folder of tables (a book's) is replaced
// or removed only while nobody holds one of them, for on Linux an open of a replaced table
// goes on reading and writing files that are no longer the table's.
#pragma once

#include <string>

#include "platform/Status.h"

namespace plat::xbase {

// Success when no data file (".dbf", in any letter case) in the folder at in_HostFolder or in
// a folder below it is held by another open (DataFile::CheckNotHeld: a lock of it, or an open
// through the engine for writing); ErrorCode::InUse naming the first one held otherwise (also
// one that another open of ours keeps to itself). Links are not followed. A folder that is not
// there holds no table.
Status CheckTablesNotHeldBelow(const std::string& in_HostFolder);

}  // namespace plat::xbase
