// The library's entries of the object factory's table: the book record object (DO type 1) and
// the book of the product's own format (book kind 1).
#pragma once

// Registers them; harmless to call again, and safe from several threads.
void RegisterLibraryTypes();
