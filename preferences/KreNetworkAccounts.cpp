#include "preferences/KreNetworkAccounts.h"

const wstring AdminAccountName = u"Admin";

wstring GetAdminName() {
    return AdminAccountName;
}

namespace {

const char kDllExtension[] = ".dll";

// One array per name, so that every getter hands out a constant of its own.
#define KRE_DEFINE_WINDOW_NAME_TEXT(getter, text) const char k##getter[] = text;
KRE_WINDOW_NAMES(KRE_DEFINE_WINDOW_NAME_TEXT)
#undef KRE_DEFINE_WINDOW_NAME_TEXT

}  // namespace

const char* GetDllExtension() {
    return kDllExtension;
}

#define KRE_DEFINE_WINDOW_NAME(getter, text) \
    const char* getter() {                   \
        return k##getter;                    \
    }
KRE_WINDOW_NAMES(KRE_DEFINE_WINDOW_NAME)
#undef KRE_DEFINE_WINDOW_NAME
