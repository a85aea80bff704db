// The book operator's installation of a book's template set into the library: the set folder
// that a book brings (named by TEMPNAME of its library entry) becomes the library's
// "Template\<set>" when the library has no set of that name, or replaces it when the book's
// set has a higher "version". Either way the library's set is replaced only by a whole copy:
// the new set is built beside the old one and takes its place by renames, so a failed copy or
// move leaves the library's set (or its absence) as it was and the book's set folder in place.
#include <cstdint>
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruFileFailure.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBookOperator.h"
#include "library/KrdLibrary.h"

namespace {

// The graphics folder under the program folder when [graphics] "LeafviewPath" of the engine's
// settings file does not name one.
constexpr char16_t kDefaultGraphicsFolder[] = u"graphics";

// Copies the files of an icon folder of a set into the target folder, keeping the files that
// the target has already, and removes the icon folder once all of its files are there. When
// a copy fails the icon folder stays whole, so no icon is lost.
void MoveIconFolder(const wstring& in_IconFolder, const wstring& in_Target) {
    if (!FolderExists(in_IconFolder, false)) {
        return;
    }
    if (!FolderExists(in_Target, false)) {
        CreateFolderPath(in_Target);
    }
    if (CopyFolderFiles(in_IconFolder, in_Target, true, true)) {
        wstring folder = in_IconFolder;
        RemoveFolderTree(folder);
    }
}

// Reads the set name and finds the book's set folder. False without a set name; io_Source is
// then empty, as it is when the book holds no set folder (io_pCause then takes why, when the
// set folder could not be renamed).
bool FindBookSet(KrdBookOperator& io_Operator, const wstring* in_pSuffix, wstring& io_Source,
                 plat::Status* io_pCause) {
    io_Source.clear();
    io_Operator.ReadTemplateName(in_pSuffix);
    if (io_Operator.GetTemplateName().empty()) {
        return false;
    }
    io_Operator.GetTemplateSource(io_Source, in_pSuffix, io_pCause);
    if (!io_Source.empty() && !FolderExists(io_Source, false)) {
        io_Source.clear();
    }
    return true;
}

// The library's folder of the set: D\Template\<set>. False for a set name that is not one plain
// name.
bool LibrarySetFolder(KrdLibrary& io_Library, const wstring& in_SetName, wstring& io_Folder) {
    return io_Library.GetBookKindPath(io_Folder, KrdLibraryKind::kTemplateFolder, in_SetName,
                                      KrdPathLocation::kDataOnly, true);
}

}  // namespace

void KrdBookOperator::GetTemplateSource(wstring& io_Path, const wstring* in_pSuffix,
                                        plat::Status* io_pCause) {
    wstring folder;
    if (!GetBookFolder(folder)) {
        io_Path.clear();
        return;
    }
    AppendBackslash(folder);
    io_Path = folder + m_sTemplateName;
    if (in_pSuffix != nullptr) {
        const wstring renamed = io_Path + *in_pSuffix;
        KeptOk(RenameFileTo(io_Path, renamed), io_pCause);
        io_Path = renamed;
    }
}

bool KrdBookOperator::BringsTemplateSet() {
    wstring source;
    return FindBookSet(*this, nullptr, source, nullptr) && !source.empty();
}

bool KrdBookOperator::CopyTemplates(const wstring* in_pSuffix) {
    wstring source;
    wstring target;
    plat::Status cause;
    if (!FindBookSet(*this, in_pSuffix, source, &cause) || source.empty() ||
        !LibrarySetFolder(*m_pLibrary, m_sTemplateName, target)) {
        return Failed(std::move(cause),
                      "find the template set \"" + NarrowText(m_sTemplateName) + "\" of the book");
    }
    if (FolderExists(target, false)) {
        return true;  // UpdateTemplates compares the versions
    }
    MoveTemplateIcons(source);

    wstring templates;
    FolderOfPath(target, templates);
    // A folder that cannot be made shows as the copy's own failure.
    CreateFolderPath(templates);
    // The copy is built beside the target and renamed into place only once complete: a
    // failure leaves no partial set for UpdateTemplates to compare against.
    const bool bCopied = CopyFolderTree(source, target, 0, nullptr, 0, nullptr, &cause);
    m_pLibrary->ForgetPathsContaining(target);
    if (!bCopied) {
        return Failed(std::move(cause), "copy the template set to " + NarrowText(target));
    }
    RemoveFolderTree(source);
    m_pLibrary->ForgetPathsContaining(source);
    m_pLibrary->GetTemplatePrefs(m_sTemplateName)->Reload();
    return true;
}

bool KrdBookOperator::UpdateTemplates(const wstring* in_pSuffix) {
    wstring source;
    plat::Status cause;
    if (!FindBookSet(*this, in_pSuffix, source, &cause)) {
        return Failed(std::move(cause), "find the template set of the book");
    }
    if (source.empty()) {
        // CopyTemplates took the set, or the book brings none (or its folder could not be
        // renamed: that is the failure).
        return cause.IsOk() || Failed(std::move(cause), "find the template set of the book");
    }
    bool bNotNewer = false;
    if (!CompareTemplateVersions(bNotNewer, m_sTemplateName, source)) {
        return Failed(
            {}, "read the versions of the template set \"" + NarrowText(m_sTemplateName) + "\"");
    }
    if (bNotNewer) {
        RemoveFolderTree(source);
        m_pLibrary->ForgetPathsContaining(source);
        return true;
    }
    wstring target;
    if (!LibrarySetFolder(*m_pLibrary, m_sTemplateName, target)) {
        return Failed({},
                      "find the library's template set \"" + NarrowText(m_sTemplateName) + "\"");
    }
    MoveTemplateIcons(source);
    // MovePath moves the library's set aside and removes it only once the new one is in.
    const bool bMoved = MovePath(source, target, &cause);
    m_pLibrary->ForgetPathsContaining(target);
    m_pLibrary->ForgetPathsContaining(source);
    if (!bMoved) {
        return Failed(std::move(cause), "move the template set to " + NarrowText(target));
    }
    m_pLibrary->GetTemplatePrefs(m_sTemplateName)->Reload();
    return true;
}

void KrdBookOperator::MoveTemplateIcons(const wstring& in_SetFolder) {
    wstring set = in_SetFolder;
    AppendBackslash(set);

    // Without a known program folder the tree icons stay in the set rather than land in a
    // folder of the drive's root.
    wstring graphics;
    if (GetAppFolder(graphics) && !graphics.empty()) {
        AppendBackslash(graphics);
        std::string subfolder;
        graphics +=
            ReadSetting(GraphicsSectionName(), LeafviewPathKeyName(), subfolder, 1, kDriveKindAny)
                ? WidenText(subfolder)
                : wstring(kDefaultGraphicsFolder);
        AppendBackslash(graphics);
        MoveIconFolder(set + TreeIconsFolderName, graphics);
    }

    wstring icons;
    m_pLibrary->GetKindPath(icons, KrdLibraryKind::kIconsFolder, KrdPathLocation::kDataOnly, false);
    if (!icons.empty()) {
        AppendBackslash(icons);
        MoveIconFolder(set + ViewerIconsFolderName, icons);
        m_pLibrary->ForgetPathsContaining(icons);
    }
}

bool KrdBookOperator::CompareTemplateVersions(bool& io_bNotNewer, const wstring& in_SetName,
                                              const wstring& in_SetFolder) {
    std::int32_t lLibraryVersion = 0;
    if (!m_pLibrary->GetTemplatePrefs(in_SetName)->GetVersion(lLibraryVersion)) {
        return false;
    }
    KrdTemplatePrefs bookSet;
    std::int32_t lBookVersion = 0;
    if (!bookSet.Init(m_pLibrary, in_SetName, &in_SetFolder, true) ||
        !bookSet.GetVersion(lBookVersion)) {
        return false;
    }
    io_bNotNewer =
        static_cast<std::uint32_t>(lBookVersion) <= static_cast<std::uint32_t>(lLibraryVersion);
    return true;
}
