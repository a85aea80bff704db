/*
 * Answers whether fontconfig lists a font by its full name, and adds a font file to the running
 * process. The question builds a configuration of its own, adds the fonts folder to it and
 * compares the full names found there. AddFont changes the process's current configuration
 * instead, so a font added through it alone does not alter the answer to the question. Both turn
 * Windows-form paths into host paths before fontconfig sees them.
 */
#include "platform/fonts/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fs/CodePage.h"
#include "platform/fs/KnownFolders.h"
#include "platform/fs/PathMap.h"

namespace plat::fonts {
namespace {

// A unique_ptr skips its deleter when it holds null, so a failed creation never reaches these
// destroy calls.
struct ConfigRelease {
    void operator()(FcConfig* in_p) const { FcConfigDestroy(in_p); }
};
struct PatternRelease {
    void operator()(FcPattern* in_p) const { FcPatternDestroy(in_p); }
};
struct ObjectSetRelease {
    void operator()(FcObjectSet* in_p) const { FcObjectSetDestroy(in_p); }
};
struct FontSetRelease {
    void operator()(FcFontSet* in_p) const { FcFontSetDestroy(in_p); }
};

// The host path of the fonts folder.
Result<std::string> HostFontsFolder() {
    Result<std::string> folder = fs::FontsFolder();
    if (!folder) {
        return folder.GetStatus();
    }
    return fs::ToHostPath(*folder);
}

}  // namespace

Result<bool> IsFullNameInstalled(std::string_view in_FullName) {
    Result<std::string> fontsFolder = HostFontsFolder();
    if (!fontsFolder) {
        return fontsFolder.GetStatus();
    }
    // A configuration of its own, read now: it sees every font as the folders hold it.
    std::unique_ptr<FcConfig, ConfigRelease> pConfig(FcInitLoadConfigAndFonts());
    if (!pConfig) {
        return Status::Failure(ErrorCode::Io, "fontconfig cannot read its configuration");
    }
    FcConfigAppFontAddDir(pConfig.get(), reinterpret_cast<const FcChar8*>(fontsFolder->c_str()));
    // The empty pattern matches every font, and the object set limits what is copied from each to
    // its full names.
    std::unique_ptr<FcPattern, PatternRelease> pPattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetRelease> pObjects(
        FcObjectSetBuild(FC_FULLNAME, static_cast<char*>(nullptr)));
    if (!pPattern || !pObjects) {
        return Status::Failure(ErrorCode::Io, "fontconfig is out of memory");
    }
    std::unique_ptr<FcFontSet, FontSetRelease> pFonts(
        FcFontList(pConfig.get(), pPattern.get(), pObjects.get()));
    if (!pFonts) {
        return false;
    }
    const std::string wanted = fs::Cp1252ToUtf8(in_FullName);
    for (int i = 0; i < pFonts->nfont; ++i) {
        FcChar8* pName = nullptr;
        // A font can carry several full names, for instance one per language, so the index rises
        // until no value is left. The text belongs to the pattern and must not be freed here.
        for (int lIndex = 0;
             FcPatternGetString(pFonts->fonts[i], FC_FULLNAME, lIndex, &pName) == FcResultMatch;
             ++lIndex) {
            if (wanted == reinterpret_cast<const char*>(pName)) {
                return true;
            }
        }
    }
    return false;
}

Status AddFont(std::string_view in_Path) {
    Result<std::string> host = fs::ToHostPath(in_Path);
    if (!host) {
        return host.GetStatus();
    }
    // The current configuration is the one the process draws with; it is made on first use,
    // and all of fontconfig's state is released when the process ends.
    static const bool s_bReleaseAtExit = std::atexit(FcFini) == 0;
    (void)s_bReleaseAtExit;
    // A null configuration means the current one, so the first test makes sure that one exists.
    if (FcConfigGetCurrent() == nullptr ||
        !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(host->c_str()))) {
        return Status::Failure(ErrorCode::Corrupt,
                               "fontconfig does not take " + *host + " as a font");
    }
    return {};
}

}  // namespace plat::fonts
