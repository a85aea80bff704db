// SampleBookCompile: a sample book source compiled by the product's book compiler into a book
// folder, as a disk set carries it: the import (tree, view data, media folders), the library
// entry, the attributes, the template set with its query types, the sorted tree, the
// full-text collection, the query tables, the media query table and the generated lists.
//
// The compiler works with a library of its own over the book folder's "Temp" (removed when the
// compile ends) and the program folder, whose data folder holds the full-text engine's locale
// folders.
#pragma once

#include "foundation/WideString.h"
#include "installer/testsupport/SampleBookSources.h"

// Compiles the source in in_SourceFolder into in_BookFolder (made when missing). in_Program is
// the program folder the compiler's library is opened with. Throws SampleFailure, naming the
// book and the step, when a step fails or the compiler reports an error.
void CompileSampleBook(const wstring& in_Program, const wstring& in_SourceFolder,
                       const wstring& in_BookFolder, const SampleBookSource& in_Book);
