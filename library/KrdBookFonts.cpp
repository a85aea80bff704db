// The book operator's installation of the fonts a book brings in its "Fonts" folder.
#include <chrono>
#include <string>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "library/KrdBookOperator.h"
#include "library/KrdInstallFonts.h"
#include "library/KrdLibrary.h"

namespace {

// Where an installation is recorded: "fonts.ini" of the program's fonts folder.
constexpr char16_t kFontsIniName[] = u"fonts.ini";
constexpr char kStampSection[] = "NetInfo";
constexpr char kStampKey[] = "Status";

}  // namespace

bool KrdBookOperator::InstallFonts(const wstring* in_pFontsFolder) {
    wstring source;
    if (in_pFontsFolder != nullptr) {
        source = *in_pFontsFolder;
        if (!source.empty() && !FolderExists(source, false)) {
            return true;  // the book brings no fonts
        }
    } else if (!GetStagedBookKindPath(source, KrdLibraryKind::kBookFontsFolder, false)) {
        return true;  // the book brings no fonts
    }
    wstring target;
    m_pLibrary->GetKindPath(target, KrdLibraryKind::kProgramFontsFolder,
                            KrdPathLocation::kDataOrSecondary, false);

    KrdInstallFonts fonts;
    if (!fonts.SetFolders(source, target)) {
        return Failed({}, "make the fonts folder " + NarrowText(target));
    }
    // A font that did not go in keeps the book's fonts folder: it may be the only copy.
    if (!fonts.Install()) {
        return Failed({}, "install the fonts of " + NarrowText(source));
    }
    wstring sourceFolder = fonts.GetSourceFolder();
    RemoveFolderTree(sourceFolder);
    m_pLibrary->ForgetPathsContaining(source);

    std::string iniPath;
    if (!fonts.GetTargetFolder().empty() &&
        NarrowPath(fonts.GetTargetFolder() + kFontsIniName, iniPath)) {
        WriteIniValue(iniPath, kStampSection, kStampKey,
                      KrdInstallFonts::MakeStamp(std::chrono::system_clock::now()));
    }
    return true;
}
