/*
 * Turns key and value numbers into registry paths and names, and runs its operations on the single
 * key held in m_OpenKey. Open and CreateKey go through BuildKeyPath and then OpenOrCreate; the
 * literal-path methods enter at OpenOrCreate directly. Reads and writes need a key left open by
 * one of these and fail without it. The last result follows opens and creates, not reads, writes
 * or deletes. Product name and site are read from the settings once per object, so a later change
 * of either reaches only a new object.
 */
#include "foundation/config/KruRegistery.h"

#include <array>
#include <cstring>

#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"

namespace {

using plat::ErrorCode;
using plat::Result;
using plat::Status;
using plat::registry::Key;
using plat::registry::Root;
using plat::registry::Value;
using plat::registry::ValueType;

// Ends in a backslash because the product name is appended directly.
const char kProductBase[] = "SOFTWARE\\Quillora Ltd\\Quillora\\";
const char kDefaultProductName[] = "1.0";
constexpr int kKeyProduct = 0;
// 12 and 13 lie past the 12 fixed entries (0 to 11) of kKeyTable; their paths exist only as cases
// in BuildKeyPath.
constexpr int kKeySkuOfSettings = 12;
constexpr int kKeySkuOfSuffix = 13;

// The fixed path texts, by table entry.
const std::array<const char*, 12> kKeyTable = {
    "Software\\Quillora Ltd\\Quillora\\1.0",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts",
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "SOFTWARE\\Pirl\\",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
    "SOFTWARE\\Microsoft\\Internet Explorer\\PageSetup",
    kProductBase,
    "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\",
    "Software\\Microsoft\\Office\\9.0\\Word\\Security\\",
    "SOFTWARE\\LiveRenew\\Quillora",
    "SOFTWARE\\LiveRenew\\Settings",
};

// Value names by value number; number 6 names no value.
const std::array<const char*, 23> kValueNames = {
    "OpeningMpg",   "SharedDir",        "cdcd",           "ActiveXRegistered",
    "CurrentMenu",  "Splash",           nullptr,          "cdless",
    "Version",      "Language",         "RegisteredKTRN", "PrimaryBook",
    "Icon",         "InstalledVersion", "InstallType",    "Product",
    "UpdateResult", "ExePath",          "nrsr",           "Feature",
    "TourStatus",   "Request",          "FontStatus",
};

// The system's result code for a failure of the registry layer.
std::int32_t ResultCode(const Status& in_Status) {
    // Several failures share a code: a missing key and a missing path both give 2, so a caller
    // cannot tell them apart. An error not listed becomes kRegErrorOther.
    switch (in_Status.Code()) {
        case ErrorCode::None:
            return kRegSuccess;
        case ErrorCode::NotFound:
        case ErrorCode::PathNotFound:
            return kRegErrorNotFound;
        case ErrorCode::AccessDenied:
        case ErrorCode::ReadOnly:
            return kRegErrorAccessDenied;
        case ErrorCode::InvalidName:
        case ErrorCode::TooLong:
            return kRegErrorBadPath;
        case ErrorCode::Corrupt:
            return kRegErrorCorrupt;
        default:
            return kRegErrorOther;
    }
}

// The value name of a number, or null.
const char* ValueName(int in_lValueId) {
    // Numbers -1 and 23 are stopped here, while 6 gets its null from the table, so callers need
    // just one null test.
    if (in_lValueId < 0 || in_lValueId >= static_cast<int>(kValueNames.size())) {
        return nullptr;
    }
    return kValueNames[static_cast<std::size_t>(in_lValueId)];
}

// Only one of the two data arguments counts: REG_DWORD ignores in_Data, and the other types ignore
// in_lNumber, which is why writers of text pass 0.
Value MakeValue(const std::string& in_Data, std::uint32_t in_lType, std::uint32_t in_lNumber) {
    if (in_lType == REG_DWORD) {
        return Value::Number(in_lNumber);
    }
    if (in_lType == REG_BINARY) {
        return Value::Binary(in_Data);
    }
    return Value::String(in_Data);
}

}  // namespace

KruRegistery::KruRegistery() = default;

KruRegistery::~KruRegistery() = default;

// The current-config and dyn-data roots have no number; they can be reached only by name, through
// RootByName.
std::optional<Root> KruRegistery::RootHandle(int in_lRoot) {
    switch (in_lRoot) {
        case 0:
            return Root::ClassesRoot;
        case 1:
            return Root::CurrentUser;
        case 2:
            return Root::LocalMachine;
        case 3:
            return Root::Users;
        default:
            return std::nullopt;
    }
}

Root KruRegistery::RootByName(const wstring& in_Name) {
    const wstring name = ToLowerText(in_Name);
    if (name == u"hkey_current_user") {
        return Root::CurrentUser;
    }
    if (name == u"hkey_local_machine") {
        return Root::LocalMachine;
    }
    if (name == u"hkey_users") {
        return Root::Users;
    }
    if (name == u"hkey_current_config") {
        return Root::CurrentConfig;
    }
    if (name == u"hkey_dyn_data") {
        return Root::DynData;
    }
    // "hkey_classes_root" has no test of its own and ends here together with unknown names, so a
    // misspelt name opens under this root and is not refused.
    return Root::ClassesRoot;
}

// Gives the raw table text, not the path that Open uses: entry 0 has "1.0" in place of the
// configured product name, and entry 4 lacks the site.
std::string KruRegistery::GetKeyTableText(int in_lIndex) {
    if (in_lIndex < 0 || in_lIndex >= static_cast<int>(kKeyTable.size())) {
        return std::string();
    }
    return kKeyTable[static_cast<std::size_t>(in_lIndex)];
}

void KruRegistery::GetValueName(int in_lValueId, std::string& io_Name) {
    const char* pName = ValueName(in_lValueId);
    io_Name = pName == nullptr ? "" : pName;
}

const std::string& KruRegistery::ProductName() {
    if (!m_ProductName) {
        std::string name;
        // Number 3 never starts the language lookup, which itself needs this key.
        if (!ReadSetting("ProductInformation", "Product", name, 3, kDriveKindAny)) {
            name = kDefaultProductName;
        }
        // The fallback is kept like a name that was read: an object that once settled on "1.0"
        // stays with it, even if the setting appears later.
        m_ProductName = std::move(name);
    }
    return *m_ProductName;
}

bool KruRegistery::BuildKeyPath(int in_lKeyKind, const char* in_pSuffix) {
    // Cleared first and filled only after the length check, so a false return leaves no usable
    // path behind.
    m_KeyPath.clear();
    std::string path;
    // Every path is built from the product name's key onwards, so the name is read first.
    const std::string& product = ProductName();
    switch (in_lKeyKind) {
        case kKeyProduct:
            path = std::string(kProductBase) + product;
            break;
        case 4:
            // The result of the read is not tested. Without a site the path is the bare
            // "SOFTWARE\Pirl\", and that empty site is kept for the object's life too.
            if (!m_Site) {
                std::string site;
                ReadSettingInOrder("RegistrationInformation", "Site", site, 3, 2, true);
                m_Site = std::move(site);
            }
            path = kKeyTable[4] + *m_Site;
            break;
        case kKeySkuOfSettings: {
            std::string sku;
            // Read on each call, unlike the name and the site, so a changed SKU setting leads to
            // another key. Without an SKU the path ends in "\SKU\".
            ReadSetting("ProductInformation", "SKU", sku, 0, kDriveKindAny);
            path = std::string(kProductBase) + product + "\\SKU\\" + sku;
            break;
        }
        case kKeySkuOfSuffix:
            // Product "Alpha" with suffix "French" gives "SOFTWARE\Quillora
            // Ltd\Quillora\Alpha\SKU\French". A null suffix acts like an empty one.
            path = std::string(kProductBase) + product + "\\SKU\\" +
                   (in_pSuffix == nullptr ? "" : in_pSuffix);
            break;
        default:
            // Keys 0, 4, 12 and 13 were taken by the cases above. What is left is valid from 1 to
            // 11; -1 or 14 fails here.
            if (in_lKeyKind < 1 || in_lKeyKind >= static_cast<int>(kKeyTable.size())) {
                return false;
            }
            path = kKeyTable[static_cast<std::size_t>(in_lKeyKind)];
            break;
    }
    // The limit counts a terminating zero: 259 characters pass, 260 do not.
    if (path.size() >= kKeyPathSize) {
        return false;
    }
    m_KeyPath = std::move(path);
    return true;
}

bool KruRegistery::OpenOrCreate(std::optional<Root> in_Root, const std::string& in_Path,
                                bool in_bCreate) {
    // Closing comes before any check, so a failed open leaves no key at all and later reads fail
    // instead of answering from the previous key.
    CloseKey();
    if (!in_Root) {
        m_lLastResult = kRegErrorInvalidHandle;
        return false;
    }
    Result<Key> key = in_bCreate ? Key::Create(*in_Root, in_Path) : Key::Open(*in_Root, in_Path);
    // Noted before the success test, so a successful open also replaces an older error code with
    // 0.
    m_lLastResult = ResultCode(key.GetStatus());
    if (!key) {
        return false;
    }
    m_OpenKey = std::move(*key);
    return true;
}

bool KruRegistery::Open(int in_lKeyKind, int in_lRoot, const char* in_pSuffix) {
    if (!BuildKeyPath(in_lKeyKind, in_pSuffix)) {
        // Never a path left over from an earlier call.
        CloseKey();
        // OpenOrCreate is not reached on this path, so closing the old key and noting a code have
        // to happen here.
        m_lLastResult = kRegErrorBadPath;
        return false;
    }
    return OpenOrCreate(RootHandle(in_lRoot), m_KeyPath, false);
}

bool KruRegistery::OpenMachineKey(int in_lKeyKind) {
    return Open(in_lKeyKind, 2, nullptr);
}

bool KruRegistery::CreateKey(int in_lKeyKind, int in_lRoot) {
    // No suffix can be passed in, so key 13 means the path ending in "\SKU\" here.
    if (!BuildKeyPath(in_lKeyKind, nullptr)) {
        CloseKey();
        m_lLastResult = kRegErrorBadPath;
        return false;
    }
    return OpenOrCreate(RootHandle(in_lRoot), m_KeyPath, true);
}

// Literal paths skip BuildKeyPath: they get no length check here, and KeyPath() still shows the
// path of the last numbered call.
bool KruRegistery::OpenKeyPath(const std::string& in_Path, int in_lRoot) {
    return OpenOrCreate(RootHandle(in_lRoot), in_Path, false);
}

bool KruRegistery::OpenPath(const wstring& in_Path, const wstring& in_RootName) {
    return OpenOrCreate(RootByName(in_RootName), NarrowText(in_Path), false);
}

bool KruRegistery::CreateSubKey(const std::string& in_Name) {
    if (!m_OpenKey) {
        return false;
    }
    // The new key is held apart until it is known to be good. On failure the parent stays open,
    // unlike in OpenOrCreate, which has closed the old key by then.
    Result<Key> key = m_OpenKey->CreateSubKey(in_Name);
    m_lLastResult = ResultCode(key.GetStatus());
    if (!key) {
        return false;
    }
    m_OpenKey = std::move(*key);
    return true;
}

void KruRegistery::CloseKey() {
    m_OpenKey.reset();
}

bool KruRegistery::ReadNamed(const std::string& in_Name, void* io_pBuffer, std::uint32_t in_lSize) {
    if (!m_OpenKey || io_pBuffer == nullptr) {
        return false;
    }
    Result<Value> value = m_OpenKey->ReadValue(in_Name);
    if (!value) {
        return false;
    }
    // A string is handed on with its terminating zero, so a caller's buffer always ends one.
    const bool bString = value->m_Type == ValueType::String;
    // "5.1" needs 4 bytes with its zero; a number needs just its 4 data bytes.
    const std::size_t lNeeded = value->m_Data.size() + (bString ? 1 : 0);
    // Checked before copying, so a value that does not fit leaves the caller's buffer untouched
    // and is not cut short.
    if (lNeeded > in_lSize) {
        return false;
    }
    std::memcpy(io_pBuffer, value->m_Data.data(), value->m_Data.size());
    if (bString) {
        static_cast<char*>(io_pBuffer)[value->m_Data.size()] = '\0';
    }
    return true;
}

bool KruRegistery::ReadValue(int in_lValueId, void* io_pBuffer, std::uint32_t in_lSize) {
    const char* pName = ValueName(in_lValueId);
    // The null test must come first, because ReadNamed takes a std::string, which cannot be built
    // from a null pointer.
    return pName != nullptr && ReadNamed(pName, io_pBuffer, in_lSize);
}

bool KruRegistery::ReadValueText(int in_lValueId, std::string& io_Text) {
    if (!m_OpenKey) {
        return false;
    }
    // Cleared only once a key is known to be open: without one the caller's old text survives,
    // while later failures leave it empty.
    io_Text.clear();
    const char* pName = ValueName(in_lValueId);
    if (pName == nullptr) {
        return false;
    }
    Result<Value> value = m_OpenKey->ReadValue(pName);
    // The text and its terminating zero must fit the 260 bytes the system reads it into.
    if (!value || value->m_Data.size() >= kKeyPathSize) {
        return false;
    }
    // "ab", a zero byte and "cd" give "ab"; with no zero byte the whole text is taken. The value's
    // type is not looked at.
    io_Text = value->m_Data.substr(0, value->m_Data.find('\0'));
    return true;
}

bool KruRegistery::ReadValueWide(int in_lValueId, wstring& io_Text) {
    // A local text takes the read, so io_Text keeps its content on failure, which ReadValueText
    // does not promise.
    std::string text;
    if (!ReadValueText(in_lValueId, text)) {
        return false;
    }
    io_Text = WidenText(text);
    return true;
}

bool KruRegistery::QueryValue(const std::string& in_Name, void* io_pBuffer,
                              std::uint32_t in_lSize) {
    return ReadNamed(in_Name, io_pBuffer, in_lSize);
}

bool KruRegistery::QueryDefaultValue(void* io_pBuffer, std::uint32_t in_lSize) {
    // The empty name stands for the key's default value; SetDefaultValue writes it the same way.
    return ReadNamed(std::string(), io_pBuffer, in_lSize);
}

bool KruRegistery::SetValue(int in_lValueId, const std::string& in_Data, std::uint32_t in_lType,
                            std::uint32_t in_lNumber) {
    const char* pName = ValueName(in_lValueId);
    return pName != nullptr && SetNamedValue(pName, in_Data, in_lType, in_lNumber);
}

bool KruRegistery::SetNamedValue(const std::string& in_Name, const std::string& in_Data,
                                 std::uint32_t in_lType, std::uint32_t in_lNumber) {
    return m_OpenKey && m_OpenKey->SetValue(in_Name, MakeValue(in_Data, in_lType, in_lNumber));
}

bool KruRegistery::SetValueText(int in_lValueId, const std::string& in_Text) {
    return m_OpenKey && SetValue(in_lValueId, in_Text, REG_SZ, 0);
}

// The code is only returned; LastResult() keeps that of the last open or create.
std::int32_t KruRegistery::SetDefaultValue(const std::string& in_Text) {
    if (!m_OpenKey) {
        return kRegErrorInvalidHandle;
    }
    return ResultCode(m_OpenKey->SetValue(std::string(), Value::String(in_Text)));
}

bool KruRegistery::DeleteValue(int in_lValueId) {
    const char* pName = ValueName(in_lValueId);
    return m_OpenKey && pName != nullptr && m_OpenKey->DeleteValue(pName);
}

bool KruRegistery::EnumSubKey(std::uint32_t in_lIndex, std::string& io_Name) {
    if (!m_OpenKey) {
        return false;
    }
    // The names are fetched anew on each call, so adding or deleting subkeys between calls can
    // shift the indexes. With two subkeys, 0 and 1 succeed and 2 returns false, which ends a loop
    // counting up from 0.
    Result<std::vector<std::string>> names = m_OpenKey->SubKeyNames();
    if (!names || in_lIndex >= names->size()) {
        return false;
    }
    io_Name = (*names)[in_lIndex];
    return true;
}
