/*
 * Reads one registry value through a local string, so a failed lookup leaves the caller's text
 * alone.
 */
#include "foundation/config/KruLanguageName.h"

#include "foundation/config/KruRegistery.h"

namespace {
constexpr int kLanguageNameValue = 9;
}  // namespace

bool LookUpLanguageName(std::string& io_Name) {
    KruRegistery registry;
    std::string language;
    // Short-circuiting skips the read when the key did not open.
    if (!registry.OpenMachineKey(kRegKeyProduct) ||
        !registry.ReadValueText(kLanguageNameValue, language) || language.empty()) {
        return false;
    }
    io_Name = std::move(language);
    return true;
}
