/*
 * Answers each question by opening a key on one registry object, reading a value as text and
 * turning it into a result. Opening a key replaces the one held before, so a method opens its own
 * key first and copies a value out before moving on. ReadText gives an empty optional for a value
 * it cannot read, and the callers map that to their own default. Writes follow the same order, and
 * the AutoUpDate pair carries a saved text from one call to the next. RegisterControls works
 * apart, with its own registry object and a mark that stops later runs.
 */
#include "foundation/config/KruRegistryUser.h"

#include <cstring>

#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"

namespace {

// Key numbers and value numbers are separate tables: this 9 is a key, while the 9 of
// kUserLanguageValue is the value "Language".
constexpr int kWordSecurityKey = 9;
constexpr int kActiveXRegisteredValue = 3;
constexpr int kCdlessValue = 7;
constexpr int kUserLanguageValue = 9;
constexpr int kRequestValue = 21;
// Includes the ending zero, so texts of up to 299 bytes can be read.
constexpr std::uint32_t kValueBufferSize = 300;

const char kWordHtmlKey[] = "SOFTWARE\\Microsoft\\Office\\8.0\\Word\\HTML";
const char kWord2000Key[] = "Software\\Microsoft\\Office\\9.0\\Word";
// Has to name the same key as number 9, since SetWordMacroSecurityLevel opens this path but
// creates the key by number. If they differed, a new level would land where
// IsWordMacroSecurityHigh does not look.
const char kWord2000SecurityKey[] = "Software\\Microsoft\\Office\\9.0\\Word\\Security";
const char kBrowserMainKey[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Main";
const char kBrowserKey[] = "Software\\Microsoft\\Internet Explorer";
const char kAutoUpdateName[] = "AutoUpDate";
const char kAutoUpdateOff[] = "-1";
const char kPrintBackgroundName[] = "Print_Background";
const char kDefaultRequiredBrowser[] = "5.00.2314.1003";

// Replaces every occurrence of in_Token by the folder with a trailing "\".
void ReplaceByFolder(std::string& io_Entry, const char* in_pToken, std::string in_Folder) {
    // Changes the by-value copy, not the caller's text. With the folder "C:\App", "$EXE$x.ocx"
    // becomes "C:\App\x.ocx", so an entry needs no backslash after the token.
    AppendBackslashA(in_Folder);
    wstring entry = WidenText(io_Entry);
    ReplaceAll(entry, WidenText(in_pToken), WidenText(in_Folder), false);
    io_Entry = NarrowText(entry);
}

}  // namespace

bool KruRegistryUser::OpenKey(const char* in_pPath, int in_lRoot) {
    return m_Registry.OpenKeyPath(in_pPath, in_lRoot);
}

std::optional<std::string> KruRegistryUser::ReadText(const std::string& in_Name) {
    char buffer[kValueBufferSize] = {};
    // An empty name selects the key's default value; GetMimeHandlerPath relies on this for the
    // server's path.
    const bool bRead = in_Name.empty() ? m_Registry.QueryDefaultValue(buffer, sizeof buffer)
                                       : m_Registry.QueryValue(in_Name, buffer, sizeof buffer);
    if (!bRead) {
        return std::nullopt;
    }
    // The buffer was zeroed: a value of every type ends at its first zero byte.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::optional<std::string> KruRegistryUser::ReadNumberedText(int in_lValueId) {
    std::string name;
    KruRegistery::GetValueName(in_lValueId, name);
    return ReadText(name);
}

bool KruRegistryUser::IsCdless() {
    if (!m_Registry.OpenMachineKey(kRegKeyProduct)) {
        return false;
    }
    const std::optional<std::string> value = ReadNumberedText(kCdlessValue);
    // The first character decides: "1" and "10" give true, "01" gives false. The emptiness test
    // has to come before the indexing.
    return value && !value->empty() && (*value)[0] == '1';
}

void KruRegistryUser::GetLanguage(wstring& io_Language) {
    std::optional<std::string> value;
    if (m_Registry.OpenMachineKey(kRegKeyProduct)) {
        value = ReadNumberedText(kUserLanguageValue);
    }
    // "0009" is the system's number for English.
    if (!value || value->empty() || *value == "0009") {
        value = "English";
    }
    io_Language = WidenText(*value);
}

std::int16_t KruRegistryUser::GetRequest() {
    if (!m_Registry.OpenMachineKey(kRegKeyProduct)) {
        return 0;
    }
    const std::optional<std::string> value = ReadNumberedText(kRequestValue);
    return value ? static_cast<std::int16_t>(TextToLong(WidenText(*value))) : 0;
}

void KruRegistryUser::GetMimeHandlerPath(wstring& io_Path, const wstring& in_Extension) {
    // Cleared first, so that the early returns below leave an empty path.
    io_Path.clear();
    if (in_Extension.empty()) {
        return;
    }
    std::string extension = NarrowText(in_Extension);
    if (extension.find('.') == std::string::npos) {
        extension.insert(0, ".");
    }
    std::optional<std::string> type;
    // Each value read names the next key: ".pdf" may give "application/pdf", that type's key a
    // class id, and the class's key the server. The || keeps ReadText from running when the key
    // did not open.
    if (!OpenKey(extension.c_str(), kRegRootClassesRoot) || !(type = ReadText("Content Type"))) {
        return;
    }
    const std::string typeKey = "MIME\\Database\\Content Type\\" + *type;
    std::optional<std::string> classId;
    if (!OpenKey(typeKey.c_str(), kRegRootClassesRoot) || !(classId = ReadText("CLSID"))) {
        return;
    }
    const std::string serverKey = "CLSID\\" + *classId + "\\InprocServer32";
    std::optional<std::string> server;
    if (!OpenKey(serverKey.c_str(), kRegRootClassesRoot) || !(server = ReadText(std::string()))) {
        return;
    }
    io_Path = WidenText(*server);
}

bool KruRegistryUser::HasWordWllPath() {
    return OpenKey(kWordHtmlKey, kRegRootLocalMachine) && ReadText("WLL-Path").has_value();
}

bool KruRegistryUser::DisableWordHtmlAutoUpdate() {
    // An empty text means there is nothing to restore, which is what the early returns below leave
    // behind. It also drops a text saved earlier, so RestoreWordHtmlAutoUpdate has to run before
    // this is called again.
    m_SavedAutoUpdate = std::string();
    if (!OpenKey(kWordHtmlKey, kRegRootCurrentUser)) {
        return false;
    }
    const std::optional<std::string> value = ReadText(kAutoUpdateName);
    if (!value || value->empty() || *value == kAutoUpdateOff) {
        return false;
    }
    // Saved ahead of the write; if the write fails, a restore puts back the same text.
    m_SavedAutoUpdate = *value;
    return m_Registry.SetNamedValue(kAutoUpdateName, kAutoUpdateOff, REG_SZ, 0);
}

void KruRegistryUser::RestoreWordHtmlAutoUpdate() {
    if (m_SavedAutoUpdate && !m_SavedAutoUpdate->empty() && *m_SavedAutoUpdate != kAutoUpdateOff) {
        // The key is opened again, so a question asked in between cannot make the value land
        // in another program's key.
        if (OpenKey(kWordHtmlKey, kRegRootCurrentUser)) {
            m_Registry.SetNamedValue(kAutoUpdateName, *m_SavedAutoUpdate, REG_SZ, 0);
        }
    }
    // Forgotten even when the key did not open, so there is one attempt and a second call does
    // nothing.
    m_SavedAutoUpdate.reset();
}

bool KruRegistryUser::IsWordMacroSecurityHigh(std::uint32_t& io_lLevel) {
    // Opened to learn whether Word 2000 has a key for this user, which separates "no Word" (false)
    // from "no level set" (true).
    if (!OpenKey(kWord2000Key, kRegRootCurrentUser)) {
        return false;
    }
    std::uint32_t lLevel = 0;
    // The number goes into a local, so io_lLevel keeps the caller's content when "Level" is
    // missing. The answer is true for a missing level and for 3 alike; a caller that must tell
    // them apart has to preset io_lLevel.
    if (!OpenKey(kWord2000SecurityKey, kRegRootCurrentUser) ||
        !m_Registry.QueryValue("Level", &lLevel, sizeof lLevel)) {
        return true;
    }
    io_lLevel = lLevel;
    return lLevel != 1 && lLevel != 2;
}

bool KruRegistryUser::SetWordMacroSecurityLevel(std::uint32_t in_lLevel) {
    // Whichever of the two calls succeeds leaves the Security key open for the write below.
    if (!OpenKey(kWord2000SecurityKey, kRegRootCurrentUser) &&
        !m_Registry.CreateKey(kWordSecurityKey, kRegRootCurrentUser)) {
        return false;
    }
    return m_Registry.SetNamedValue("Level", std::string(), REG_DWORD, in_lLevel);
}

bool KruRegistryUser::EnsurePrintBackground(bool& io_bChanged) {
    // To be read together with the result: false with true here means a failure, false with false
    // means "yes" was there already.
    io_bChanged = true;
    if (!OpenKey(kBrowserMainKey, kRegRootCurrentUser)) {
        return false;
    }
    // The comparison is exact and a missing value is unequal, so both "YES" and no value lead to
    // the write.
    if (ReadText(kPrintBackgroundName) == std::optional<std::string>("yes")) {
        io_bChanged = false;
        return false;
    }
    return m_Registry.SetNamedValue(kPrintBackgroundName, "yes", REG_SZ, 0);
}

bool KruRegistryUser::WritePrintBackground(const char* in_pSetting) {
    return OpenKey(kBrowserMainKey, kRegRootCurrentUser) &&
           m_Registry.SetNamedValue(kPrintBackgroundName, in_pSetting, REG_SZ, 0);
}

bool KruRegistryUser::SetPrintBackgroundOn() {
    return WritePrintBackground("yes");
}

bool KruRegistryUser::SetPrintBackgroundOff() {
    return WritePrintBackground("no");
}

bool KruRegistryUser::GetBrowserMajorVersion(std::int32_t& io_lMajor) {
    io_lMajor = 0;
    if (!OpenKey(kBrowserKey, kRegRootLocalMachine)) {
        return false;
    }
    const std::optional<std::string> installed = ReadText("Version");
    if (!installed || installed->empty()) {
        return false;
    }
    std::string required;
    if (!ReadSetting("Components", "IE_Version", required, 1, kDriveKindAny)) {
        required = kDefaultRequiredBrowser;
    }
    // 2: the required version is the greater one.
    if (CompareVersionTexts(WidenText(*installed), WidenText(required)) == 2) {
        // An installed "4.72" against the default requirement ends here with io_lMajor still 0,
        // while "5.50" passes and gives 5.
        return false;
    }
    io_lMajor = TextToLong(WidenText(*installed));
    return true;
}

bool KruRegistryUser::RegisterServerDll(const std::string& in_Path) {
    // A wildcard would make the check match any file of a folder.
    if (in_Path.empty() || in_Path.find_first_of("*?") != std::string::npos) {
        return false;
    }
    const wstring path = WidenText(in_Path);
    return FileExists(path, true) && !FolderExists(path, true);
}

bool RegisterControls() {
    KruRegistryUser user;
    return RegisterControls(
        [&user](const std::string& in_Path) { return user.RegisterServerDll(in_Path); });
}

bool RegisterControls(const std::function<bool(const std::string&)>& in_Register) {
    // Kept apart from whatever in_Register uses, because the mark at the end is written into the
    // key opened here.
    KruRegistery registry;
    std::string name;
    KruRegistery::GetValueName(kActiveXRegisteredValue, name);
    char mark[kValueBufferSize] = {};
    if (registry.OpenMachineKey(kRegKeyProduct) && registry.QueryValue(name, mark, sizeof mark)) {
        return true;
    }

    std::string list;
    if (!ReadSetting("ActiveX", "RegisterControls", list, 0, kDriveKindAny)) {
        ReadSetting("ActiveX", "RegisterControls", list, 1, kDriveKindAny);
    }
    std::string appFolder;
    GetAppFolderA(appFolder);
    wstring systemFolder;
    GetSystemFolder(systemFolder);

    bool bAllRegistered = true;
    std::size_t lStart = 0;
    // For "a;b", of size 3, the passes take "a" from 0 to 1 and "b" from 2 to 3, then lStart is 4
    // and the loop ends. With an empty list or a trailing ";" lStart equals the size for one pass,
    // where substr still gives an empty text.
    while (lStart <= list.size()) {
        const std::size_t lEnd = std::min(list.find(';', lStart), list.size());
        std::string entry = list.substr(lStart, lEnd - lStart);
        // Moved on before the test for an empty entry; otherwise continue would repeat the same
        // position for ever.
        lStart = lEnd + 1;
        if (entry.empty()) {
            continue;
        }
        ReplaceByFolder(entry, "$EXE$", appFolder);
        ReplaceByFolder(entry, "$SYS$", NarrowText(systemFolder));
        if (!in_Register(entry)) {
            bAllRegistered = false;
        }
    }
    if (!bAllRegistered) {
        return false;
    }
    // The result of this write is not passed on: true tells that the entries went through. If the
    // mark is not stored, a later call goes through the list again.
    registry.SetValueText(kActiveXRegisteredValue, "1");
    return true;
}
