// Plug-in detection of a template set: whether a media format's player is installed here.
#include <array>
#include <string>

#include "attributes/KrdTemplateFormats.h"
#include "attributes/KrdTemplateKeys.h"
#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruRegistery.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"

namespace {

// Registry values are read into buffers of this size.
constexpr std::uint32_t kValueBufferSize = 300;
// The registry key of Internet Explorer's application path (under HKEY_LOCAL_MACHINE).
constexpr int kBrowserAppPathKey = 5;
const std::string kBrowserPathValue = "Path";

// The folder where the player file of a folder kind 1 to 5 lies; false when it cannot be
// found (kind 4 gives a file path, possibly empty).
bool FindPlayerFolder(std::uint8_t in_DirType, const std::vector<wstring>& in_Extensions,
                      wstring& io_Folder) {
    io_Folder.clear();
    switch (in_DirType) {
        case kMediaDllSystemFolder:
            return GetSystemFolder(io_Folder);
        case kMediaDllWindowsFolder:
            return GetWindowsFolder(io_Folder);
        case kMediaDllProgramFolder:
            return GetAppFolder(io_Folder);
        case kMediaDllBrowserFolder: {
            KruRegistery registry;
            // The last byte stays zero, so the text ends within the buffer whatever was read.
            std::array<char, kValueBufferSize> buffer{};
            if (!registry.Open(kBrowserAppPathKey, kRegRootLocalMachine) ||
                !registry.QueryValue(kBrowserPathValue, buffer.data(), kValueBufferSize - 1)) {
                return false;
            }
            // The value may list further folders after a ";": the first is the browser's.
            std::string path(buffer.data());
            path = path.substr(0, path.find(';'));
            io_Folder = WidenText(path);
            return true;
        }
        case kMediaDllExtensionHandler:
            if (!in_Extensions.empty()) {
                KruRegistryUser().GetMimeHandlerPath(io_Folder, in_Extensions.front());
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

bool KrdTemplatePrefs::IsPlayable(std::uint16_t in_wFormat) {
    if (!HasEntry(in_wFormat, m_PlayableCache.size())) {
        return false;
    }
    std::uint32_t& lState = m_PlayableCache[in_wFormat];
    if (lState == kUntested) {
        lState = DetectPlayable(in_wFormat) ? kPlayable : kNotPlayable;
    }
    return lState == kPlayable;
}

bool KrdTemplatePrefs::DetectPlayable(std::uint16_t in_wFormat) {
    if (in_wFormat > m_wMaxMediaFormat || !OpenTemplateTable()) {
        return false;
    }
    const bool bPlayable = DetectWithOpenTable(in_wFormat);
    CloseTemplateTable();
    return bPlayable;
}

bool KrdTemplatePrefs::DetectWithOpenTable(std::uint16_t in_wFormat) {
    KrdPreferences& table = *m_pTemplateTable;
    const KrdFormatDefaults* pDefaults = FormatDefaultsOf(in_wFormat);
    const wstring code = WidenText(std::to_string(in_wFormat));

    std::uint8_t dirType = pDefaults != nullptr ? pDefaults->m_DllDirType : 0;
    table.GetByte(TemplateMediaDLLDirTypeKey + code, dirType);
    if (dirType == kMediaDllNothingNeeded) {
        return true;
    }
    // Kinds above the registry lookup name no place to look: not playable, whatever the file.
    if (dirType > kMediaDllRegistryLookup) {
        return false;
    }
    wstring dll;
    if (!table.GetString(TemplateMediaDLLKey + code, dll) && pDefaults != nullptr) {
        dll = pDefaults->m_pDll;
    }
    if (dll.empty() && dirType != kMediaDllExtensionHandler) {
        return true;
    }
    if (dirType == kMediaDllRegistryLookup) {
        return ReadRegistrySpec(dll);
    }

    std::vector<wstring> extensions;
    SplitFormatExtensions(in_wFormat, extensions);
    wstring path;
    if (!FindPlayerFolder(dirType, extensions, path)) {
        return false;
    }
    if (!dll.empty()) {
        AppendBackslash(path);
        path += dll;
    }
    if (!FileExists(path, true)) {
        return false;
    }

    wstring minimum;
    if (!table.GetString(TemplateMediaDLLVersionKey + code, minimum) && pDefaults != nullptr) {
        minimum = pDefaults->m_pDllVersion;
    }
    if (minimum.empty()) {
        return true;
    }
    wstring version;
    if (!FileVersionText(path, version, 0)) {
        return false;
    }
    // A file of exactly the minimum version is good enough.
    return CompareVersionTexts(version, minimum) != 2;
}

bool KrdTemplatePrefs::ReadRegistrySpec(const wstring& in_Lookup) {
    const std::size_t lFirst = in_Lookup.find(u';');
    if (lFirst == wstring::npos) {
        return false;
    }
    const std::size_t lSecond = in_Lookup.find(u';', lFirst + 1);
    if (lSecond == wstring::npos) {
        return false;
    }
    const wstring hive = in_Lookup.substr(0, lFirst);
    const wstring keyPath = in_Lookup.substr(lFirst + 1, lSecond - lFirst - 1);
    const std::string valueName = NarrowText(in_Lookup.substr(lSecond + 1));
    KruRegistery registry;
    if (!registry.OpenPath(keyPath, hive)) {
        return false;
    }
    std::array<char, kValueBufferSize> buffer{};
    return valueName.empty() ? registry.QueryDefaultValue(buffer.data(), kValueBufferSize)
                             : registry.QueryValue(valueName, buffer.data(), kValueBufferSize);
}
