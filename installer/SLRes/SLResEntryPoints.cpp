// The entry points of the resource library (SLResApi.h).
#include "installer/SLRes/SLResApi.h"
#include "installer/SLRes/SLResStrings.h"

extern "C" {

__attribute__((visibility("default"))) int SLResInterfaceVersion(void) {
    return SLRES_INTERFACE_VERSION;
}

__attribute__((visibility("default"))) const SLResString* SLResStringTable(unsigned* out_pCount) {
    const std::span<const SLResString> strings = GetSLResStrings();
    *out_pCount = static_cast<unsigned>(strings.size());
    return strings.data();
}

}  // extern "C"
