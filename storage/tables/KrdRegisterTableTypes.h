// The table layer's entries of its table of makers (storage/KrdTableMakers.h): the xBase table
// for table kind 1, and the query tables of the search results, 1 string, 2 hierarchical, 3 id
// and 4 fast id results.
#pragma once

// Registers them; harmless to call again, and safe from several threads.
void RegisterTableTypes();
