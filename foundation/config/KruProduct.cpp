/*
 * Answers for the installed product come from one process-wide cache, so the KruProduct objects
 * hold no data and share what each other has found. A getter looks its value up only while the
 * kept one is missing, then copies the kept one out; each Substitute method runs its getter first
 * and replaces the token with the result. The version bypasses the cache and goes to the registry
 * on each call, through a KruRegistery object that lives just that long.
 */
#include "foundation/config/KruProduct.h"

#include <optional>
#include <string>

#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruRegistery.h"
#include "foundation/config/KruSettings.h"

namespace {

// These numbers index the tables of KruRegistery.cpp, so reordering those tables breaks them:
// value 8 is "Version" there, value 11 "PrimaryBook".
constexpr int kSkuOfSuffixKey = 13;
constexpr int kVersionValue = 8;
constexpr int kPrimaryBookValue = 11;
constexpr std::int16_t kDefaultNudgeFactor = 7;

const char16_t kProductNameToken[] = u"**zavivo**";
const char16_t kSkuToken[] = u"**$SKU$**";
const char16_t kSiteIdToken[] = u"$SiteID$";

struct ProductCache {
    wstring m_Name;
    wstring m_Sku;
    wstring m_SiteId;
    wstring m_PrimaryBook;
    std::optional<std::int16_t> m_sNudgeFactor;  // none until read
};

// The same object is returned for the whole process; ResetForTest assigns into it, so references
// taken earlier stay valid.
ProductCache& TheProductCache() {
    static ProductCache s_Cache;
    return s_Cache;
}

// A setting read in an order, kept once it is not empty.
const wstring& KeptSetting(wstring& io_Kept, const char* in_pSection, const char* in_pKey,
                           int in_lOrder, bool in_bUseLanguage) {
    if (io_Kept.empty()) {
        std::string value;
        if (ReadSettingInOrder(in_pSection, in_pKey, value, 0, in_lOrder, in_bUseLanguage)) {
            io_Kept = WidenText(value);
        }
    }
    return io_Kept;
}

void Substitute(wstring& io_Text, const char16_t* in_pToken, const char16_t* in_pDefault,
                const wstring& in_Value) {
    // Only a null token selects the default; an empty string is passed on as given.
    ReplaceAll(io_Text, in_pToken == nullptr ? in_pDefault : in_pToken, in_Value, false);
}

// A string value of an open key read into a buffer of in_lSize bytes; empty when it is
// missing or does not fit.
std::string ReadBufferedText(KruRegistery& io_Registry, int in_lValueId, std::uint32_t in_lSize) {
    std::string buffer(in_lSize, '\0');
    if (!io_Registry.ReadValue(in_lValueId, buffer.data(), in_lSize)) {
        return std::string();
    }
    // Going through c_str() cuts at the first zero. "5.1" in a 300-byte buffer comes back as 3
    // characters, not as 300 with zeros behind.
    return std::string(buffer.c_str());
}

}  // namespace

void KruProduct::GetProductName(wstring& io_Name) {
    wstring& kept = TheProductCache().m_Name;
    if (kept.empty()) {
        wstring name;
        if (GetProductKeyName(name)) {
            kept = name;
        }
    }
    io_Name = kept;
}

void KruProduct::GetSKU(wstring& io_Sku) {
    io_Sku = KeptSetting(TheProductCache().m_Sku, "ProductInformation", "SKU", 1, false);
}

void KruProduct::GetSiteID(wstring& io_Site) {
    io_Site = KeptSetting(TheProductCache().m_SiteId, "RegistrationInformation", "Site", 2, true);
}

bool KruProduct::SubstituteProductName(wstring& io_Text, const char16_t* in_pToken) {
    wstring name;
    GetProductName(name);
    Substitute(io_Text, in_pToken, kProductNameToken, name);
    return true;
}

bool KruProduct::SubstituteSKU(wstring& io_Text, const char16_t* in_pToken) {
    wstring sku;
    GetSKU(sku);
    Substitute(io_Text, in_pToken, kSkuToken, sku);
    return true;
}

bool KruProduct::SubstituteSiteID(wstring& io_Text, const char16_t* in_pToken) {
    wstring site;
    GetSiteID(site);
    Substitute(io_Text, in_pToken, kSiteIdToken, site);
    return true;
}

void KruProduct::GetPrimaryBook(wstring& io_Book) {
    wstring& kept = TheProductCache().m_PrimaryBook;
    if (kept.empty()) {
        std::string languageFolder;
        std::string book;
        if (GetLanguageFolderA(languageFolder)) {
            KruRegistery registry;
            // For product "Alpha" and folder "French" this opens the product base +
            // "Alpha\SKU\French". A failed open leaves the book empty.
            if (registry.Open(kSkuOfSuffixKey, kRegRootLocalMachine, languageFolder.c_str())) {
                book = ReadBufferedText(registry, kPrimaryBookValue, 260);
            }
        } else {
            ReadSetting("ProductInformation", "PrimaryBook", book, 0, kDriveKindAny);
        }
        // An empty book is stored too, which equals "not found yet", so the next call searches
        // again.
        kept = WidenText(book);
    }
    io_Book = kept;
}

void KruProduct::GetVersion(wstring& io_Version) {
    KruRegistery registry;
    std::string version;
    if (registry.OpenMachineKey(kRegKeyProduct)) {
        version = ReadBufferedText(registry, kVersionValue, 300);
    }
    io_Version = WidenText(version);
}

bool KruProduct::SetVersion(const wstring& in_Version) {
    KruRegistery registry;
    // The write needs the key opened on its left. REG_SZ takes the text, so the number 0 is
    // ignored.
    return registry.OpenMachineKey(kRegKeyProduct) &&
           registry.SetValue(kVersionValue, NarrowText(in_Version), REG_SZ, 0);
}

std::int16_t KruProduct::GetNudgeFactor() {
    std::optional<std::int16_t>& kept = TheProductCache().m_sNudgeFactor;
    if (!kept) {
        std::string value;
        if (!ReadSettingInOrder("RegistrationInformation", "NudgeFactor", value, 0, 2, true)) {
            return kDefaultNudgeFactor;
        }
        // "3 days" gives 3 and "x" gives 0. Zero is a real answer and is kept, which is why the
        // cache holds an optional and not a plain number.
        kept = static_cast<std::int16_t>(TextToLong(WidenText(value)));
    }
    return *kept;
}

void KruProduct::ResetForTest() {
    TheProductCache() = ProductCache();
}
