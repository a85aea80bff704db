/*
 * Builds two separate wstring objects from one compile-time text.
 */
#include "library/KrdBinderImportsName.h"

namespace {

constexpr wstring_view kBinderImports = u"BinderImports";

}  // namespace

const wstring BinderImportsName(kBinderImports);

const wstring& GetBinderImportsName() {
    // Constructed on the first call, not during startup.
    static const wstring s_Name(kBinderImports);
    return s_Name;
}
