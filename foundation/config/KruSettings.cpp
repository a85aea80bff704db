/*
 * Turns a file number, a section and a key into the path of an ini file and reads or writes one
 * value there. The folder comes from the program's folder, the product root or, for file 4, from a
 * setting in file 5, so one read can start another. The paths end in ReadIniValue and
 * WriteIniValue, where the access to the ini file is made. Values that outlive a call sit in one
 * static SettingsCache, which the getters fill on first success and ResetSettingsForTest clears.
 */
#include "foundation/config/KruSettings.h"

#include <cstdint>

#include "foundation/KruText.h"
#include "foundation/config/KruLanguageName.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "platform/fs/PathMap.h"
#include "platform/ini/IniFile.h"

namespace {

// The closing backslash lets a file name follow directly, and the root before it must end in one
// too: "D:\" + "SetUp\" + "Product.ini".
const char* const kSetupFolder = "SetUp\\";
const char* const kServerIni = "C:\\Server.ini";

// The kept values of this unit.
struct SettingsCache {
    std::int16_t m_sNetworkEdition = -1;  // -1 until read
    std::string m_Language;
    wstring m_ServerUser;
    wstring m_ServerPassword;
    wstring m_AnnotationIni;
    wstring m_WordLangIni;
};

// The object is built on the first call, so code that runs during static initialisation can use it
// as well.
SettingsCache& TheSettingsCache() {
    static SettingsCache s_Cache;
    return s_Cache;
}

// Callers take an empty result as an unknown folder and put a file name straight after any other,
// so the folder has to end in a backslash.
std::string AppFolder() {
    std::string folder;
    GetAppFolderA(folder);
    return folder;
}

// The product root with the caller's drive kind; empty when none is known.
std::string ProductRoot(int in_lDriveKind) {
    std::string root;
    if (!GetProductRootA(root, in_lDriveKind)) {
        // Drops whatever a failed search left behind; callers test only for an empty text.
        root.clear();
    }
    return root;
}

// The folder's language variant of the file, when the language name is known (looked up when
// allowed) and the file exists there.
bool LanguageVariant(const std::string& in_Folder, const std::string& in_FileName, bool in_bLookUp,
                     std::string& io_Path) {
    const std::string language = GetLanguageName(in_bLookUp);
    if (language.empty()) {
        // Without a language the variant is the plain file itself.
        return false;
    }
    std::string path = in_Folder + language;
    AppendBackslashA(path);
    path += in_FileName;
    if (!FileExists(WidenText(path), true)) {
        return false;
    }
    io_Path = std::move(path);
    return true;
}

// Reads the file in the folder, its language variant first when asked.
bool ReadInFolder(const std::string& in_Folder, const std::string& in_FileName,
                  bool in_bUseLanguage, bool in_bLookUp, const std::string& in_Section,
                  const std::string& in_Key, std::string& io_Value) {
    std::string variant;
    if (in_bUseLanguage && LanguageVariant(in_Folder, in_FileName, in_bLookUp, variant) &&
        ReadIniValue(variant, in_Section, in_Key, io_Value)) {
        return true;
    }
    return ReadIniValue(in_Folder + in_FileName, in_Section, in_Key, io_Value);
}

// The folder of file 4 ("IniLocation" + "\"); false while it is not set.
bool SettingsFile4Folder(std::string& io_Folder) {
    std::string location;
    if (!ReadSetting(DirectoriesSectionName(), IniLocationKeyName(), location, 5, kDriveKindAny)) {
        return false;
    }
    AppendBackslashA(location);
    io_Folder = std::move(location);
    return true;
}

// The path of an ini file found as a graphics file, kept once found.
wstring FoundGraphicsIni(wstring& io_Kept, const char* in_pFileName) {
    if (io_Kept.empty()) {
        std::string path;
        if (FindGraphicsFile(in_pFileName, path, GraphicsSectionName(), LeafviewPathKeyName())) {
            io_Kept = WidenText(path);
        }
    }
    return io_Kept;
}

// Works like FoundGraphicsIni, for a value in place of a path: once found, later changes of the
// ini file are not seen.
wstring KeptServerValue(wstring& io_Kept, const char* in_pKey) {
    if (io_Kept.empty()) {
        std::string value;
        if (ReadIniValue(kServerIni, "ServerInformation", in_pKey, value)) {
            io_Kept = WidenText(value);
        }
    }
    return io_Kept;
}

}  // namespace

void GetSettingsFileName(std::string& io_Name, int in_lNumber) {
    switch (in_lNumber) {
        case 1:
            io_Name = "Engine.ini";
            break;
        case 2:
            io_Name = "Swap.ini";
            break;
        case 4:
            io_Name = "BCEtc.ini";
            break;
        case 5:
            io_Name = "BC.ini";
            break;
        // Numbers 0, 3 and 6 share this name with unknown ones such as 42; what sets them apart is
        // the folder that ReadSetting chooses.
        default:
            io_Name = "Product.ini";
            break;
    }
}

bool ReadIniValue(const std::string& in_File, const std::string& in_Section,
                  const std::string& in_Key, std::string& io_Value) {
    // Emptied before anything can fail, so each false return leaves an empty text and no value of
    // an earlier read.
    io_Value.clear();
    plat::Result<std::string> host = plat::fs::ToHostPath(in_File);
    if (!host) {
        return false;
    }
    plat::Result<std::string> value = plat::ini::ReadValue(*host, in_Section, in_Key);
    if (!value) {
        return false;
    }
    io_Value = std::move(*value);
    return !io_Value.empty();
}

bool WriteIniValue(const std::string& in_File, const std::string& in_Section,
                   const std::string& in_Key, const std::string& in_Value) {
    plat::Result<std::string> host = plat::fs::ToHostPath(in_File);
    // The path must have been mapped before it is used, hence the test of host in front of the
    // write.
    return host && plat::ini::WriteValue(*host, in_Section, in_Key, in_Value).IsOk();
}

std::string GetLanguageName(bool in_bLookUp) {
    std::string& language = TheSettingsCache().m_Language;
    if (language.empty() && in_bLookUp) {
        std::string found;
        // Only a successful lookup is stored. A failed one leaves the name empty, so a language
        // set later in the registry is still picked up.
        if (LookUpLanguageName(found)) {
            language = std::move(found);
        }
    }
    return language;
}

bool ReadSetting(const std::string& in_Section, const std::string& in_Key, std::string& io_Value,
                 int in_lNumber, int in_lDriveKind) {
    std::string fileName;
    GetSettingsFileName(fileName, in_lNumber);
    const std::string appFolder = AppFolder();

    // The second place is tried for each key, not only when the first file is missing: a key
    // absent from the program's "Engine.ini" is still found in the one under "SetUp\".
    if (in_lNumber == 1) {
        if (!appFolder.empty() &&
            ReadIniValue(appFolder + fileName, in_Section, in_Key, io_Value)) {
            return true;
        }
        // Without a product root there is no second place to look.
        const std::string root = ProductRoot(kDriveKindAny);
        if (root.empty()) {
            io_Value.clear();
            return false;
        }
        return ReadIniValue(root + kSetupFolder + fileName, in_Section, in_Key, io_Value);
    }
    // These two need no product root and so work when no disk is known. They differ in the file
    // name: 5 gives "BC.ini", 6 gives "Product.ini".
    if (in_lNumber == 6 || in_lNumber == 5) {
        if (appFolder.empty()) {
            io_Value.clear();
            return false;
        }
        return ReadIniValue(appFolder + fileName, in_Section, in_Key, io_Value);
    }

    std::string folder;
    if (in_lNumber == 4) {
        if (!SettingsFile4Folder(folder)) {
            return false;
        }
        return ReadIniValue(folder + fileName, in_Section, in_Key, io_Value);
    }
    const std::string root = ProductRoot(in_lDriveKind);
    // The program's folder steps in only when there is no product root. A key missing under a
    // known root is not looked for there; order 1 of ReadSettingInOrder does that.
    folder = root.empty() ? appFolder : root + kSetupFolder;
    if (folder.empty()) {
        io_Value.clear();
        return false;
    }
    // Number 3 serves the lookup of the language name itself, so it never starts one.
    const bool bLookUp = in_lNumber != 3;
    return ReadInFolder(folder, fileName, true, bLookUp, in_Section, in_Key, io_Value);
}

bool ReadSettingInOrder(const std::string& in_Section, const std::string& in_Key,
                        std::string& io_Value, int in_lNumber, int in_lOrder,
                        bool in_bUseLanguage) {
    // This order hands over completely, so in_bUseLanguage has no effect with it.
    if (in_lOrder == 0) {
        return ReadSetting(in_Section, in_Key, io_Value, in_lNumber, kDriveKindAny);
    }
    std::string fileName;
    GetSettingsFileName(fileName, in_lNumber);
    const std::string root = ProductRoot(kDriveKindAny);
    // An unknown root must stay empty here. Adding "SetUp\" to it would give a relative path that
    // the loop below takes for a real folder.
    const std::string setupFolder = root.empty() ? std::string() : root + kSetupFolder;
    const std::string appFolder = AppFolder();

    // Orders 3 and 4 fill one slot; the other stays empty and the loop passes over it.
    std::string folders[2];
    switch (in_lOrder) {
        case 1:
            folders[0] = setupFolder;
            folders[1] = appFolder;
            break;
        case 2:
            folders[0] = appFolder;
            folders[1] = setupFolder;
            break;
        case 3:
            folders[0] = setupFolder;
            break;
        case 4:
            folders[0] = appFolder;
            break;
        default:
            io_Value.clear();
            return false;
    }
    io_Value.clear();
    for (const std::string& folder : folders) {
        // A folder that is not known is passed over (it would name a file in no place).
        if (!folder.empty() &&
            ReadInFolder(folder, fileName, in_bUseLanguage, true, in_Section, in_Key, io_Value)) {
            return true;
        }
    }
    return false;
}

bool WriteSetting(const std::string& in_Section, const std::string& in_Key,
                  const std::string& in_Value, int in_lNumber) {
    std::string folder;
    if (in_lNumber == 4) {
        if (!SettingsFile4Folder(folder)) {
            return false;
        }
    } else if (in_lNumber == 5) {
        folder = AppFolder();
        if (folder.empty()) {
            return false;
        }
    } else {
        // Other numbers end here before a path is built, so the product's own files are never
        // written through this call.
        return false;
    }
    std::string fileName;
    GetSettingsFileName(fileName, in_lNumber);
    return WriteIniValue(folder + fileName, in_Section, in_Key, in_Value);
}

bool GetSettingsFilePath(std::string& io_Path, int in_lNumber) {
    std::string folder;
    // The number is tested first, so a wrong one does not cause a read of file 5. io_Path is left
    // alone on false.
    if (in_lNumber != 4 || !SettingsFile4Folder(folder)) {
        return false;
    }
    std::string fileName;
    GetSettingsFileName(fileName, in_lNumber);
    io_Path = folder + fileName;
    return true;
}

bool GetNE2000Flag() {
    std::int16_t& flag = TheSettingsCache().m_sNetworkEdition;
    if (flag < 0) {
        std::string value;
        // A failed read is stored as 0 and not tried again, unlike the kept texts. The comparison
        // is with the text, so "099" does not count.
        flag = ReadSetting("ProductInformation", "NE2000", value, 6, kDriveKindAny) && value == "99"
                   ? 1
                   : 0;
    }
    return flag == 1;
}

bool UseLanguageVariant(wstring& io_Path) {
    wstring name;
    wstring folder;
    SplitPath(io_Path, name, &folder);
    std::string variant;
    // The split folder must keep its closing backslash, because the language name is put straight
    // after it.
    if (LanguageVariant(NarrowText(folder), NarrowText(name), true, variant)) {
        io_Path = WidenText(variant);
    }
    return true;
}

wstring GetServerUserName() {
    return KeptServerValue(TheSettingsCache().m_ServerUser, "Username");
}

wstring GetServerPassword() {
    return KeptServerValue(TheSettingsCache().m_ServerPassword, "Password");
}

wstring GetAnnotationIniPath() {
    return FoundGraphicsIni(TheSettingsCache().m_AnnotationIni, "Annotation.ini");
}

wstring GetWordLangIniPath() {
    return FoundGraphicsIni(TheSettingsCache().m_WordLangIni, "MSWORDLang.ini");
}

wstring ReadWordLangValue(const std::string& in_Section, int in_lWhich) {
    if (in_lWhich != 0 && in_lWhich != 1) {
        return wstring();
    }
    const wstring path = GetWordLangIniPath();
    if (path.empty()) {
        return wstring();
    }
    const char* pKey = in_lWhich == 0 ? "pages" : "right";
    const std::string file = NarrowText(path);
    std::string value;
    if (!ReadIniValue(file, in_Section, pKey, value)) {
        // For "English US" without a value the section "English" is tried next. A name with no
        // blank has no second try and gives an empty text.
        const std::size_t lBlank = in_Section.find(' ');
        if (lBlank != std::string::npos) {
            // The result can be ignored, since a failed read leaves value empty and that is the
            // answer then.
            ReadIniValue(file, in_Section.substr(0, lBlank), pKey, value);
        }
    }
    return WidenText(value);
}

// This name and the three below are built on first use, so other units can ask for them during
// their own static initialisation and keep the reference.
const std::string& GraphicsSectionName() {
    static const std::string s_Name = "graphics";
    return s_Name;
}

const std::string& LeafviewPathKeyName() {
    static const std::string s_Name = "LeafviewPath";
    return s_Name;
}

const std::string& DirectoriesSectionName() {
    static const std::string s_Name = "Directories";
    return s_Name;
}

const std::string& IniLocationKeyName() {
    static const std::string s_Name = "IniLocation";
    return s_Name;
}

void ResetSettingsForTest() {
    // Assigning a fresh object resets all fields at once, the flag to -1 included, and covers
    // fields added later.
    TheSettingsCache() = SettingsCache();
}
