// The name of the folder that holds what a user imported into binders: one folder per book
// under it, and the imports' query table beside them.
#pragma once

#include "foundation/WideString.h"

// "BinderImports".
extern const wstring BinderImportsName;
// The same text as one object that lives for the whole run; safe to call from the
// constructors of other globals, whatever their order.
const wstring& GetBinderImportsName();
