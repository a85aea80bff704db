// Test fixture: a resource library whose string 26 (the table that cannot be opened, formatted
// with the table's path) declares an integer instead of a text; every other string is the
// real one. The installer must refuse it when it loads.
#include <vector>

#include "installer/SLRes/SLResApi.h"
#include "installer/SLRes/SLResStrings.h"

namespace {

const std::vector<SLResString>& Strings() {
    static const std::vector<SLResString> s_Strings = [] {
        std::vector<SLResString> strings(GetSLResStrings().begin(), GetSLResStrings().end());
        for (SLResString& string : strings) {
            if (string.m_lNumber == 26) {
                string.m_pArguments = "i";
            }
        }
        return strings;
    }();
    return s_Strings;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int SLResInterfaceVersion(void) {
    return SLRES_INTERFACE_VERSION;
}

__attribute__((visibility("default"))) const SLResString* SLResStringTable(unsigned* out_pCount) {
    *out_pCount = static_cast<unsigned>(Strings().size());
    return Strings().data();
}

}  // extern "C"
