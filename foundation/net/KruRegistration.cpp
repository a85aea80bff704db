/*
 * Looks up the registration id and turns settings templates into request addresses by replacing
 * their tokens with escaped values. The address builder uses the kind to pick a row of a static
 * table, reads that row's template and applies its fill list step by step to the same text. The id
 * comes from the registry before the settings, and the substitution of ids goes through that one
 * lookup. All registry access shares one member object whose value calls act on the key opened
 * last, so the right key must be opened before each read or write.
 */
#include "foundation/net/KruRegistration.h"

#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruProduct.h"
#include "foundation/config/KruRegistery.h"
#include "foundation/config/KruSettings.h"
#include "platform/http/Address.h"

namespace {

constexpr const char* kSection = "RegistrationInformation";

// Templates in the settings files must spell these tokens exactly. A token changed here alone
// would be left standing in the finished address.
constexpr wstring_view kIdToken = u"**aidee**";
constexpr wstring_view kProductToken = u"$ProductID$";
constexpr wstring_view kSkuToken = u"**$SKU$**";
constexpr wstring_view kSiteToken = u"$SiteID$";
constexpr wstring_view kVersionToken = u"**girsa**";
constexpr wstring_view kPlatformToken = u"**platforma**";

// Key 4 ("SOFTWARE\Pirl\" + site) with the value "cdcd" (2); key 12 with "RegisteredKTRN" (10).
constexpr int kRegistrationKey = 4;
constexpr int kIdValue = 2;
constexpr int kSkuKey = 12;
constexpr int kRegisteredValue = 10;

enum class Fill { Id, Product, Sku, Site, Version, Platform };

// One row for each kind: the settings key, the two selectors handed on to ReadSettingInOrder, and
// the tokens to fill. A token missing from the row's list stays in the address even if the
// template holds it.
struct UrlKind {
    const char* m_pKey;
    int m_lNumber;
    int m_lOrder;
    // The list only refers to its elements. The rows in KindOf are static, so the arrays behind
    // them last as long as the program.
    std::initializer_list<Fill> m_Fills;
};

// Does no range check: the kind must be 1 to 5, which BuildRegistrationUrl tests first. Kind 5
// takes index 4, the last row.
const UrlKind& KindOf(int in_lKind) {
    static const UrlKind kinds[] = {
        {"SiteRegisterCgi",
         0,
         2,
         {Fill::Product, Fill::Sku, Fill::Site, Fill::Version, Fill::Platform}},
        {"RestoreRegistrationCgi", 1, 0, {Fill::Product, Fill::Sku}},
        {"UpdateRegistrationCgi", 1, 0, {Fill::Id}},
        {"ConfirmRegistrationCgi", 1, 0, {Fill::Id}},
        {"ProductRegisterCgi",
         0,
         2,
         {Fill::Id, Fill::Product, Fill::Site, Fill::Version, Fill::Platform}},
    };
    return kinds[in_lKind - 1];
}

// A value as it may stand in an address.
wstring Escaped(const wstring& in_Value) {
    // The escaping works on 8-bit text, hence the way down and back up: "A 1" comes back as
    // "A%201".
    return WidenText(plat::http::EscapeValue(NarrowText(in_Value)));
}

// Callers pass the raw value. One escaped beforehand would be escaped twice, "%20" turning into
// "%2520".
void ReplaceToken(wstring& io_Text, wstring_view in_Token, const wstring& in_Value) {
    ReplaceAll(io_Text, in_Token, Escaped(in_Value), false);
}

// The engine file's short version text ("4.00"); empty when there is none.
wstring EngineVersion() {
    std::string path;
    wstring version;
    // Without an engine path the version stays empty, and its token is then replaced by nothing:
    // "v=**girsa**" ends as "v=".
    if (GetEnginePathA(path)) {
        FileVersionTextA(path, version, 1);
    }
    return version;
}

}  // namespace

KruRegistration::KruRegistration() : m_pRegistry(std::make_unique<KruRegistery>()) {}

KruRegistration::~KruRegistration() = default;

bool KruRegistration::GetRegistrationId(wstring& io_Id) {
    io_Id.clear();
    std::string id;
    // The value is read only once the key is open. An id stored as empty text counts as none, so
    // the settings get their turn.
    if (m_pRegistry->OpenMachineKey(kRegistrationKey) && m_pRegistry->ReadValueText(kIdValue, id) &&
        !id.empty()) {
        io_Id = WidenText(id);
        return true;
    }
    // Drops whatever the registry attempt left behind, so that only the settings can supply the id
    // from here on.
    id.clear();
    if (ReadSettingInOrder(kSection, "RegistrationID", id, 0, 2, true) && !id.empty()) {
        io_Id = WidenText(id);
        return true;
    }
    return false;
}

bool KruRegistration::SubstituteId(wstring& io_Text, const char16_t* in_pToken) {
    wstring id;
    if (!GetRegistrationId(id)) {
        return false;
    }
    ReplaceToken(io_Text, in_pToken == nullptr ? kIdToken : wstring_view(in_pToken), id);
    return true;
}

bool KruRegistration::SubstituteProductId(wstring& io_Text, const char16_t* in_pToken) {
    wstring name;
    KruProduct().GetProductName(name);
    ReplaceToken(io_Text, in_pToken == nullptr ? kProductToken : wstring_view(in_pToken), name);
    return true;
}

bool KruRegistration::BuildRegistrationUrl(wstring& io_Url, int in_lKind) {
    io_Url.clear();
    // Since an unknown kind also answers true, callers must test the text for being empty, not the
    // result.
    if (in_lKind < 1 || in_lKind > 5) {
        return true;
    }
    const UrlKind& kind = KindOf(in_lKind);
    std::string url;
    if (!ReadSettingInOrder(kSection, kind.m_pKey, url, kind.m_lNumber, kind.m_lOrder, true)) {
        return true;
    }
    io_Url = WidenText(url);
    KruProduct product;
    // Each step searches the text the previous one left, inserted values included. Escaping keeps
    // those from being taken for a later token: a product named "$SiteID$" goes in as
    // "%24SiteID%24".
    for (Fill fill : kind.m_Fills) {
        wstring value;
        switch (fill) {
            case Fill::Id:
                SubstituteId(io_Url);  // without an id the token stays
                continue;
            case Fill::Product:
                product.GetProductName(value);
                ReplaceToken(io_Url, kProductToken, value);
                break;
            case Fill::Sku:
                product.GetSKU(value);
                ReplaceToken(io_Url, kSkuToken, value);
                break;
            case Fill::Site:
                product.GetSiteID(value);
                ReplaceToken(io_Url, kSiteToken, value);
                break;
            case Fill::Version:
                ReplaceToken(io_Url, kVersionToken, EngineVersion());
                break;
            case Fill::Platform:
                ReplaceToken(io_Url, kPlatformToken, GetPlatformName());
                break;
        }
    }
    return true;
}

bool KruRegistration::HasSiteRegisterUrl() {
    wstring url;
    BuildRegistrationUrl(url, 1);
    return !url.empty();
}

bool KruRegistration::SaveRegistrationId(const wstring& in_Id) {
    // Creation is tried only when opening fails. Either way key 4 is then the open key that the
    // next write goes to.
    if (!m_pRegistry->OpenMachineKey(kRegistrationKey) &&
        !m_pRegistry->CreateKey(kRegistrationKey, kRegRootLocalMachine)) {
        return false;
    }
    if (!m_pRegistry->SetValueText(kIdValue, NarrowText(in_Id))) {
        return false;
    }
    // Runs only after the id is stored, so a failed save never marks the SKU as registered. Key 12
    // is opened but not created.
    if (m_pRegistry->OpenMachineKey(kSkuKey)) {
        m_pRegistry->SetValueText(kRegisteredValue, "1");
    }
    return true;
}

bool KruRegistration::ReadRegistrationCaption(int in_lKind, std::string* io_pCaption) {
    struct Caption {
        const char* m_pKey;
        int m_lNumber;
        int m_lOrder;
    };
    static const Caption captions[] = {
        {"Registration_Caption", 0, 2},
        {"Restore_Registration_Caption", 1, 0},
        {"Update_Registration_Caption", 1, 0},
    };
    if (io_pCaption == nullptr || in_lKind < 1 || in_lKind > 3) {
        return false;
    }
    const Caption& caption = captions[in_lKind - 1];
    io_pCaption->clear();
    // A missing caption still answers true with an empty text; clearing again removes anything a
    // failed read may have left.
    if (!ReadSettingInOrder(kSection, caption.m_pKey, *io_pCaption, caption.m_lNumber,
                            caption.m_lOrder, true)) {
        io_pCaption->clear();
    }
    return true;
}
