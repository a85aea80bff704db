// The product's marketing registration: the registration id and the request addresses of the
// registration service.
//
// The registration id lives in the registry (value "cdcd" of key 4, "SOFTWARE\Pirl\" + site,
// under HKEY_LOCAL_MACHINE) or else in the settings ([RegistrationInformation]
// "RegistrationID"). Request addresses are built from templates in the settings files, whose
// tokens are filled with the id and the product's values:
//
// | token            | replaced by                                              |
// |------------------|----------------------------------------------------------|
// | "**aidee**"      | the registration id                                      |
// | "$ProductID$"    | the product name                                         |
// | "**$SKU$**"      | the SKU                                                  |
// | "$SiteID$"       | the site id                                              |
// | "**girsa**"      | the engine file's short version text ("4.00"), or empty  |
// | "**platforma**"  | the platform name "PC"                                   |
//
// | kind | template key ([RegistrationInformation]) | settings number, order | tokens filled |
// |------|------------------------------------------|------------------------|---------------|
// | 1    | "SiteRegisterCgi"                        | 0, 2 | product, SKU, site, version, platform
// | | 2    | "RestoreRegistrationCgi"                 | 1, 0 | product, SKU | | 3    |
// "UpdateRegistrationCgi"                  | 1, 0 | id                                    | | 4 |
// "ConfirmRegistrationCgi"                 | 1, 0 | id                                    | | 5 |
// "ProductRegisterCgi"                     | 0, 2 | id, product, site, version, platform  |
//
// Every value filled into an address is escaped for it (all but letters, digits and "-._~"
// become %XX), so a product name with a blank or an "&" cannot change the request. Tokens are
// found with regard to case. A missing id leaves its token unfilled. This class builds texts
// only; it sends nothing. Nothing throws.
#pragma once

#include <memory>
#include <string>

#include "foundation/WideString.h"

class KruRegistery;

class KruRegistration {
public:
    KruRegistration();
    virtual ~KruRegistration();
    KruRegistration(const KruRegistration&) = delete;
    KruRegistration& operator=(const KruRegistration&) = delete;

    // The registry's "cdcd" when it can be read and is not empty, else the settings'
    // "RegistrationID" when not empty; false (io_Id empty) when neither gives an id.
    bool GetRegistrationId(wstring& io_Id);
    // Replaces every token (null: "**aidee**") in the text by the escaped id and answers true;
    // without an id the text stays as it was and the answer is false.
    bool SubstituteId(wstring& io_Text, const char16_t* in_pToken = nullptr);
    // Replaces every token (null: "$ProductID$") by the escaped product name. Always true.
    bool SubstituteProductId(wstring& io_Text, const char16_t* in_pToken = nullptr);
    // The address of a kind (table above) with its tokens filled in the table's order; empty
    // when the template is missing or the kind is not 1 to 5. Always true.
    bool BuildRegistrationUrl(wstring& io_Url, int in_lKind);
    // The address of kind 1 is not empty.
    bool HasSiteRegisterUrl();
    // Writes the id as "cdcd" of key 4 (made when missing); then, when key 12 exists,
    // "RegisteredKTRN" = "1" there (its outcome is not reported). False when key 4 cannot be
    // opened or made, or the id cannot be written.
    bool SaveRegistrationId(const wstring& in_Id);
    // The dialog caption of kind 1 ("Registration_Caption", settings 0, order 2), 2
    // ("Restore_Registration_Caption", 1, 0) or 3 ("Update_Registration_Caption", 1, 0) into
    // *io_pCaption (empty when missing); false for any other kind or a null text.
    bool ReadRegistrationCaption(int in_lKind, std::string* io_pCaption);

private:
    std::unique_ptr<KruRegistery> m_pRegistry;
};
