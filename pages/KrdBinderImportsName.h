// The name of the folder that holds what a user imported into binders: one folder per book
// under it, and the imports' query table beside them.
#pragma once

#include "foundation/WideString.h"

// "BinderImports".
extern const wstring BinderImportsName;
// A copy of BinderImportsName.
wstring GetBinderImportsName();
