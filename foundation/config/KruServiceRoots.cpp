/*
 * Three getters pass their key and default to ServiceSetting, which reads the setting anew on each
 * call, so a changed settings file takes effect without a restart.
 */
#include "foundation/config/KruServiceRoots.h"

#include <string>

#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"

namespace {

// The product's settings file, as every settings read of the data layer asks for it.
constexpr int kProductSettings = 0;
constexpr const char* kServicesSection = "Services";

wstring ServiceSetting(const char* in_pKey, const char16_t* in_pDefault) {
    std::string value;
    wstring root;
    // The tests run left to right: widening is tried only on a text that was read, and a failed
    // widening drops root.
    if (!ReadSetting(kServicesSection, in_pKey, value, kProductSettings, kDriveKindAny) ||
        value.empty() || !WidenText(root, value)) {
        return in_pDefault;
    }
    return root;
}

}  // namespace

wstring GetScriptServerRoot() {
    return ServiceSetting("ScriptServerURL", u"https://store.example.com");
}

wstring GetWebServerRoot() {
    return ServiceSetting("WebServerURL", u"https://www.example.com");
}

wstring GetUpdateServerHost() {
    return ServiceSetting("UpdateServerHost", u"updates.example.com");
}
