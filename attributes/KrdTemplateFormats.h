// The built-in per-format defaults of a media template set: what a set that leaves a
// per-format key out gets for the formats that need a player (QuickTime, Flash, Chime,
// RealPlayer, Shockwave and the first format of the product's settings).
//
// Each default applies only where its own key is absent (an extension or a not-playable
// message that is present but empty takes the default too, as the set fills empty entries of
// those two lists); every other format code has no default: no extension, no message,
// folder kind 0 (nothing needed), no file, no minimum version.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/KrdMediaCodes.h"

// The last media format code that is built in (DSHOCK); a set without "FlexibleFormats"
// describes at least the formats up to it.
inline constexpr MediaFormat kMediaFormatLastBuiltIn = 23;

// Where plug-in detection looks for a format's player file ("MediaDLLDirType #").
enum KrdMediaDllDirType : std::uint8_t {
    kMediaDllNothingNeeded = 0,
    kMediaDllSystemFolder = 1,
    kMediaDllWindowsFolder = 2,
    kMediaDllBrowserFolder = 3,
    kMediaDllExtensionHandler = 4,
    kMediaDllProgramFolder = 5,
    kMediaDllRegistryLookup = 6,
};

struct KrdFormatDefaults {
    MediaFormat m_Format;
    // "FormatExtension #": extensions without dots, separated by ",".
    const char16_t* m_pExtension;
    // "NotPlayableHTML #": the number of the resource string.
    int m_lNotPlayableText;
    // "MediaDLLDirType #", "MediaDLL #" (a file or a registry lookup), "MediaDLLVersion #".
    std::uint8_t m_DllDirType;
    const char16_t* m_pDll;
    const char16_t* m_pDllVersion;
};

// The defaults of the format, or null for a format without any.
const KrdFormatDefaults* FormatDefaultsOf(std::size_t in_lFormat);
