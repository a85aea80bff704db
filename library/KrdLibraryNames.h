// Names of the library's tables that other subsystems use directly. Each is one wide-string
// constant of the library, shared by name; the values are exact, case included.
#pragma once

#include "foundation/WideString.h"

// The bookcase table: the tree of bookshelves and the books placed on them.
extern const wstring BookcaseTableName;
// A book's annotation table.
extern const wstring AnnotationTableName;
