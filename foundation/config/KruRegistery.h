// The program's way into the registry: keys chosen by a key number, values by a value number,
// so that the product's key paths and value names are spelled in this one place. A few
// callers that work on other programs' settings open literal paths and name values literally.
//
// One object keeps one open key at a time; every open or create closes the one before. The
// product's own key is key 0 under HKEY_LOCAL_MACHINE: "SOFTWARE\Quillora Ltd\Quillora\" + the
// product name ([ProductInformation] "Product" through settings number 3, "1.0" when missing).
//
// | key | path                                                          |
// |-----|---------------------------------------------------------------|
// | 0   | product base + product name                                   |
// | 1   | "SOFTWARE\Microsoft\Windows\CurrentVersion\Setup"             |
// | 2   | "SOFTWARE\Microsoft\Windows\CurrentVersion\Fonts"             |
// | 3   | "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts"          |
// | 4   | "SOFTWARE\Pirl\" + site ([RegistrationInformation] "Site")    |
// | 5   | "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\IEXPLORE.EXE" |
// | 6   | "SOFTWARE\Microsoft\Internet Explorer\PageSetup"              |
// | 7   | the product base "SOFTWARE\Quillora Ltd\Quillora\"            |
// | 8   | "SOFTWARE\Microsoft\Internet Explorer\Main\"                  |
// | 9   | "Software\Microsoft\Office\9.0\Word\Security\"                |
// | 10  | "SOFTWARE\LiveRenew\Quillora"                                 |
// | 11  | "SOFTWARE\LiveRenew\Settings"                                 |
// | 12  | key 0 + "\SKU\" + [ProductInformation] "SKU" (read anew)      |
// | 13  | key 0 + "\SKU\" + the caller's suffix                         |
// Any other key number names no key: its open fails.
//
// Root numbers: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS;
// any other number has no root and its open fails. Texts are 8-bit code page 1252. Every
// operation answers false (or an empty text) on failure; nothing throws. The last result holds
// the system's result code of the last open or create (0 for success, kRegErrorNotFound for a
// missing key).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/WideString.h"
#include "platform/registry/Registry.h"

// Value types, numbered as the system's registry numbers them.
enum KruRegistryType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

// Result codes of the system's registry calls kept in the last result.
inline constexpr std::int32_t kRegSuccess = 0;
inline constexpr std::int32_t kRegErrorNotFound = 2;       // no such key or value
inline constexpr std::int32_t kRegErrorAccessDenied = 5;   // refused access
inline constexpr std::int32_t kRegErrorInvalidHandle = 6;  // no root for the number
inline constexpr std::int32_t kRegErrorMoreData = 234;     // the buffer is too small
inline constexpr std::int32_t kRegErrorBadPath = 161;      // a path that names no key
inline constexpr std::int32_t kRegErrorCorrupt = 1015;     // a damaged store
inline constexpr std::int32_t kRegErrorOther = 1;

// Roots by number, as the numbered calls take them, and the product's own key number.
inline constexpr int kRegRootClassesRoot = 0;
inline constexpr int kRegRootCurrentUser = 1;
inline constexpr int kRegRootLocalMachine = 2;
inline constexpr int kRegKeyProduct = 0;

class KruRegistery {
public:
    // Size of the key path buffer: a path holds at most 259 characters.
    static constexpr std::size_t kKeyPathSize = 260;

    KruRegistery();
    virtual ~KruRegistery();
    KruRegistery(const KruRegistery&) = delete;
    KruRegistery& operator=(const KruRegistery&) = delete;

    // Opens the existing key of the number under the root (in_pSuffix only for key 13).
    bool Open(int in_lKeyKind, int in_lRoot, const char* in_pSuffix = nullptr);
    // Open(in_lKeyKind, 2, none).
    bool OpenMachineKey(int in_lKeyKind);
    // The same, but makes the key (with its missing parents) when it does not exist.
    bool CreateKey(int in_lKeyKind, int in_lRoot);
    // A literal path under root number 0 to 3.
    bool OpenKeyPath(const std::string& in_Path, int in_lRoot);
    // A literal path under the root that the name gives (RootByName).
    bool OpenPath(const wstring& in_Path, const wstring& in_RootName);
    // Makes or opens a subkey of the open key, which it then replaces.
    bool CreateSubKey(const std::string& in_Name);
    void CloseKey();
    bool IsOpen() const { return m_OpenKey.has_value(); }

    // Writes the path of the key number into the key path; false (key path empty) for a
    // number that names no key or a path longer than 259 characters.
    bool BuildKeyPath(int in_lKeyKind, const char* in_pSuffix);
    const std::string& KeyPath() const { return m_KeyPath; }
    std::int32_t LastResult() const { return m_lLastResult; }

    // The fixed path texts of the table entries 0 to 11 (entry 0 is
    // "Software\Quillora Ltd\Quillora\1.0"); empty for any other index.
    static std::string GetKeyTableText(int in_lIndex);
    // The value name of a value number; empty for a number that names no value.
    static void GetValueName(int in_lValueId, std::string& io_Name);

    // Reads a value of any type of the open key into a buffer of in_lSize bytes: a string's
    // bytes and a terminating zero, a number's 4 bytes, binary bytes as they are. False when
    // the value is missing or does not fit.
    bool ReadValue(int in_lValueId, void* io_pBuffer, std::uint32_t in_lSize);
    // The value's bytes up to the first zero byte as text. False when no key is open, when
    // the value is missing (io_Text then empty) or longer than 259 bytes.
    bool ReadValueText(int in_lValueId, std::string& io_Text);
    bool ReadValueWide(int in_lValueId, wstring& io_Text);
    // ReadValue for a literal value name, and for the default (unnamed) value.
    bool QueryValue(const std::string& in_Name, void* io_pBuffer, std::uint32_t in_lSize);
    bool QueryDefaultValue(void* io_pBuffer, std::uint32_t in_lSize);

    // Writes a value: for REG_DWORD the number (4 bytes), for REG_BINARY the data's bytes,
    // for every other type the text data as a string (without a terminating zero).
    bool SetValue(int in_lValueId, const std::string& in_Data, std::uint32_t in_lType,
                  std::uint32_t in_lNumber);
    bool SetNamedValue(const std::string& in_Name, const std::string& in_Data,
                       std::uint32_t in_lType, std::uint32_t in_lNumber);
    // False when no key is open, else SetValue(in_lValueId, in_Text, REG_SZ, 0).
    bool SetValueText(int in_lValueId, const std::string& in_Text);
    // Writes the default value as REG_SZ; the system's result code (0 for success).
    std::int32_t SetDefaultValue(const std::string& in_Text);
    // False when no key is open or the value is missing.
    bool DeleteValue(int in_lValueId);
    // The name of the open key's subkey with that index (case-free order).
    bool EnumSubKey(std::uint32_t in_lIndex, std::string& io_Name);

    // The root of a root number; none outside 0 to 3.
    static std::optional<plat::registry::Root> RootHandle(int in_lRoot);
    // The root of a name, without regard to case: "hkey_classes_root", "hkey_current_user",
    // "hkey_local_machine", "hkey_users", "hkey_current_config", "hkey_dyn_data"; any other
    // name means HKEY_CLASSES_ROOT.
    static plat::registry::Root RootByName(const wstring& in_Name);

private:
    // Opens or makes in_Path under in_Root as the open key, noting the last result.
    bool OpenOrCreate(std::optional<plat::registry::Root> in_Root, const std::string& in_Path,
                      bool in_bCreate);
    bool ReadNamed(const std::string& in_Name, void* io_pBuffer, std::uint32_t in_lSize);
    const std::string& ProductName();

    std::optional<plat::registry::Key> m_OpenKey;
    std::string m_KeyPath;
    std::int32_t m_lLastResult = kRegSuccess;
    std::optional<std::string> m_ProductName;  // read once, on the first path built
    std::optional<std::string> m_Site;         // read once, when key 4 is first built
};
