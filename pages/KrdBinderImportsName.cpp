/*
 * Defines the shared folder name; the header's extern declaration gives this const external
 * linkage.
 */
#include "pages/KrdBinderImportsName.h"

const wstring BinderImportsName = u"BinderImports";

wstring GetBinderImportsName() {
    return BinderImportsName;
}
