// The entry points of the resource library (SLResApi.h).
#include "installer/SLRes/SLResApi.h"
#include "installer/SLRes/SLResStrings.h"
#include "installer/SLRes/SLResTemplates.h"

extern "C" {

// Exposes the numbered strings and the dialog layouts as exported functions with C linkage. Each
// table function passes on a pointer to the library's own data and writes the count or size
// through its out parameter.
__attribute__((visibility("default"))) int SLResInterfaceVersion(void) {
    return SLRES_INTERFACE_VERSION;
}

__attribute__((visibility("default"))) const SLResString* SLResStringTable(unsigned* out_pCount) {
    const std::span<const SLResString> strings = GetSLResStrings();
    *out_pCount = static_cast<unsigned>(strings.size());
    // The span is a local, but the array behind it has static storage, so the pointer outlives the
    // call.
    return strings.data();
}

__attribute__((visibility("default"))) const char* SLResDialogTemplate(int in_lNumber,
                                                                       unsigned* out_pSize) {
    for (const SLResTemplate& dialog : GetSLResTemplates()) {
        if (dialog.m_lNumber == in_lNumber) {
            *out_pSize = dialog.m_ulSize;
            return dialog.m_pText;
        }
    }
    *out_pSize = 0;
    return nullptr;
}

}  // extern "C"
