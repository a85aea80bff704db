// The file half of foundation/KruFileVersion.h: versions read from files' version resources.
#include <cstdio>

#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "platform/version/FileVersion.h"

namespace {

// The file version of the file; false when it has none or cannot be read.
bool ReadFileVersionWords(const std::string& in_Path, KruVersion64& io_Version) {
    const plat::Result<plat::version::FixedVersion> fixed = plat::version::ReadFileVersion(in_Path);
    if (!fixed) {
        return false;
    }
    io_Version = MakeVersion64(fixed->m_lFileVersionMs, fixed->m_lFileVersionLs);
    return true;
}

}  // namespace

bool FileVersionText(const wstring& in_Path, wstring& io_Out, std::uint8_t in_bShort) {
    return FileVersionTextW(in_Path, io_Out, in_bShort);
}

bool FileVersionTextW(const wstring& in_Path, wstring& io_Out, std::uint8_t in_bShort) {
    return FileVersionTextA(NarrowText(in_Path), io_Out, in_bShort);
}

bool FileVersionTextA(const std::string& in_Path, wstring& io_Out, std::uint8_t in_bShort) {
    io_Out.clear();
    KruVersion64 version = 0;
    if (!ReadFileVersionWords(in_Path, version)) {
        return false;
    }
    const std::uint32_t lHigh = VersionHighWord(version);
    const std::uint32_t lLow = VersionLowWord(version);
    char buffer[32];
    if (in_bShort != 0) {
        std::snprintf(buffer, sizeof buffer, "%hu.%02hu", static_cast<unsigned short>(lHigh >> 16),
                      static_cast<unsigned short>(lHigh & 0xFFFF));
    } else {
        std::snprintf(
            buffer, sizeof buffer, "%hu.%hu.%hu.%hu", static_cast<unsigned short>(lHigh >> 16),
            static_cast<unsigned short>(lHigh & 0xFFFF), static_cast<unsigned short>(lLow >> 16),
            static_cast<unsigned short>(lLow & 0xFFFF));
    }
    WidenText(io_Out, std::string_view(buffer));
    return true;
}

bool FileVersion64(const std::string& in_Path, KruVersion64& io_Version) {
    io_Version = 0;
    return ReadFileVersionWords(in_Path, io_Version);
}

bool FileVersion64W(const wstring& in_Path, KruVersion64& io_Version) {
    return FileVersion64(NarrowText(in_Path), io_Version);
}
