// What the installed product is: its name, SKU, site id, primary book, the version recorded in
// the registry and its nudge factor (a registration setting), and the filling of the product
// tokens in URL templates.
//
// The answers come from the settings files (KruSettings.h) and the product's registry key
// (KruRegistery.h). Name, SKU, site id and primary book are kept for the life of the process
// once found (not empty); an answer still empty is looked up again on the next call, so a
// value that appears later (once the product root is known) is seen then. The nudge factor is
// kept once read from the settings; its default is not kept. All state is process-wide and
// unguarded: the system asks from one thread.
//
// | token           | replaced by      |
// |-----------------|------------------|
// | "**zavivo**"    | the product name |
// | "**$SKU$**"     | the SKU          |
// | "$SiteID$"      | the site id      |
// Tokens are found with regard to case. Nothing here throws.
#pragma once

#include <cstdint>
#include <list>

#include "foundation/WideString.h"

class KruProduct {
public:
    KruProduct() = default;
    virtual ~KruProduct() = default;

    // [ProductInformation] "Product" of the program folder's "product.ini" (GetProductKeyName).
    void GetProductName(wstring& io_Name);
    // [ProductInformation] "SKU": product root + "SetUp\" first, then the program folder; no
    // language variant.
    void GetSKU(wstring& io_Sku);
    // [RegistrationInformation] "Site": the program folder first, then product root +
    // "SetUp\"; the language variant first in each.
    void GetSiteID(wstring& io_Site);

    // Replace every occurrence of the token (null: the default token of the table) by the
    // value; an empty value removes the token. Always true.
    bool SubstituteProductName(wstring& io_Text, const char16_t* in_pToken = nullptr);
    bool SubstituteSKU(wstring& io_Text, const char16_t* in_pToken = nullptr);
    bool SubstituteSiteID(wstring& io_Text, const char16_t* in_pToken = nullptr);

    // With a language folder set (GetLanguageFolderA): the "PrimaryBook" value of the
    // registry key 13 with that folder as suffix (HKEY_LOCAL_MACHINE); without one:
    // [ProductInformation] "PrimaryBook" of settings number 0. Empty when the chosen source
    // has none: the other source is not tried.
    void GetPrimaryBook(wstring& io_Book);
    // The "Version" value of the product key; empty when the key or value is missing. Not kept.
    void GetVersion(wstring& io_Version);
    // Writes the "Version" value as a string; false when the product key cannot be opened.
    bool SetVersion(const wstring& in_Version);
    // [RegistrationInformation] "NudgeFactor" (program folder first, language variant first)
    // as a leading decimal number, kept once read; 7 when missing, looked up again next time.
    std::int16_t GetNudgeFactor();

    // Forgets every kept answer, as at the start of the process (tests).
    static void ResetForTest();
};

// Deletes every element of a list of owned objects (null elements are passed over) and
// empties the list.
template <class T>
void DeleteListItems(std::list<T*>& io_List) {
    for (T* pItem : io_List) {
        delete pItem;
    }
    io_List.clear();
}

// Deletes the first element and removes its node; nothing on an empty list.
template <class T>
void DeleteFirstListItem(std::list<T*>& io_List) {
    if (io_List.empty()) {
        return;
    }
    delete io_List.front();
    io_List.pop_front();
}
