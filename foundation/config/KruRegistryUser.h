// The product's questions about the machine and about other installed programs, answered from
// the registry, and the few registry changes the reader makes in those programs. The keys:
// - the product key (key 0, HKEY_LOCAL_MACHINE): "cdless", "Language", "Request",
//   "ActiveXRegistered";
// - HKEY_CLASSES_ROOT: "." + extension ("Content Type"), "MIME\Database\Content Type\" + type
//   ("CLSID"), "CLSID\" + class id + "\InprocServer32" (the default value);
// - "SOFTWARE\Microsoft\Office\8.0\Word\HTML": "WLL-Path" under HKEY_LOCAL_MACHINE,
//   "AutoUpDate" under HKEY_CURRENT_USER;
// - HKEY_CURRENT_USER "Software\Microsoft\Office\9.0\Word" and its subkey "Security" (key 9):
//   "Level", a number;
// - HKEY_CURRENT_USER "SOFTWARE\Microsoft\Internet Explorer\Main": "Print_Background";
// - HKEY_LOCAL_MACHINE "Software\Microsoft\Internet Explorer": "Version".
//
// Every question opens the key it needs on the one registry object the user owns, so the
// object holds at most the last key used. Values are read into buffers of 300 bytes. Every
// failure of the registry gives false, an empty text, 0 or the documented default and leaves
// the other program's settings as they were; nothing throws. One object is used by one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/WideString.h"
#include "foundation/config/KruRegistery.h"

class KruRegistryUser {
public:
    KruRegistryUser() = default;
    virtual ~KruRegistryUser() = default;
    KruRegistryUser(const KruRegistryUser&) = delete;
    KruRegistryUser& operator=(const KruRegistryUser&) = delete;

    // The product key's "cdless" value begins with "1"; false when the key or value is missing.
    bool IsCdless();
    // The product key's "Language" value; "English" when it is missing, empty or "0009".
    void GetLanguage(wstring& io_Language);
    // The product key's "Request" value as a leading decimal number; 0 when missing.
    std::int16_t GetRequest();
    // The file of the in-process server that handles a file extension ("pdf" and ".pdf"
    // alike), through its content type and class id; empty when any step fails or the
    // extension is empty (the registry is then not asked).
    void GetMimeHandlerPath(wstring& io_Path, const wstring& in_Extension);
    // The "WLL-Path" value of Word 97's HTML add-in exists.
    bool HasWordWllPath();
    // Saves "AutoUpDate" of Word 97's HTML key and writes "-1" in its place. False when the
    // key or value is missing, empty or already "-1"; otherwise the result of the write.
    bool DisableWordHtmlAutoUpdate();
    // Writes the saved value back (when one was saved and it is neither "-1" nor empty) into
    // the key DisableWordHtmlAutoUpdate changed, then forgets it.
    void RestoreWordHtmlAutoUpdate();
    // False when Word 2000's key does not exist; true when its "Security" subkey or its
    // "Level" is missing; otherwise io_lLevel receives "Level" and the answer is false for
    // the levels 1 and 2, true for any other.
    bool IsWordMacroSecurityHigh(std::uint32_t& io_lLevel);
    // Writes "Level" of the "Security" key, making the key (key 9) when it cannot be opened.
    bool SetWordMacroSecurityLevel(std::uint32_t in_lLevel);
    // Makes Internet Explorer print backgrounds: io_bChanged is set first; when
    // "Print_Background" is "yes" already, io_bChanged becomes false and the answer is false;
    // otherwise "yes" is written and the answer is that of the write. False when the Main key
    // cannot be opened.
    bool EnsurePrintBackground(bool& io_bChanged);
    bool SetPrintBackgroundOn();
    bool SetPrintBackgroundOff();
    // io_lMajor is set to 0 first. When the installed version is present and not older than
    // [Components] "IE_Version" of settings number 1 ("5.00.2314.1003" when missing),
    // io_lMajor receives its integer part and the answer is true.
    bool GetBrowserMajorVersion(std::int32_t& io_lMajor);
    // A control's library is a Windows library, which this system never loads: the answer
    // is whether the file (a Windows-form path) exists.
    bool RegisterServerDll(const std::string& in_Path);

private:
    // Opens a literal path on the owned registry object.
    bool OpenKey(const char* in_pPath, int in_lRoot);
    // A value of the open key read into a buffer of 300 bytes, up to its first zero byte;
    // nothing when it is missing or does not fit.
    std::optional<std::string> ReadText(const std::string& in_Name);
    std::optional<std::string> ReadNumberedText(int in_lValueId);
    bool WritePrintBackground(const char* in_pSetting);

    KruRegistery m_Registry;
    // The "AutoUpDate" value that DisableWordHtmlAutoUpdate replaced; none until then.
    std::optional<std::string> m_SavedAutoUpdate;
};

// Registers the product's ActiveX controls once per machine:
// 1. when the product key holds "ActiveXRegistered" (any content), true at once;
// 2. the list [ActiveX] "RegisterControls" of settings number 0, else number 1: file paths
//    separated by ";", empty entries passed over;
// 3. in each entry "$EXE$" becomes the program folder and "$SYS$" the system folder, each
//    with a trailing "\";
// 4. each entry is registered in list order; a failure is noted and the others still go on;
// 5. when none failed (also for a missing or empty list), "ActiveXRegistered" = "1" is
//    written into the product key and the answer is true; otherwise false, nothing written,
//    and a later call registers the whole list again.
bool RegisterControls();
// The same with the caller's way of registering one entry (tests).
bool RegisterControls(const std::function<bool(const std::string&)>& in_Register);
