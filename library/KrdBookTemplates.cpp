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
// then empty, as it is when the book holds no set folder.
bool FindBookSet(KrdBookOperator& io_Operator, const wstring* in_pSuffix, wstring& io_Source) {
    io_Source.clear();
    io_Operator.ReadTemplateName(in_pSuffix);
    if (io_Operator.GetTemplateName().empty()) {
        return false;
    }
    io_Operator.GetTemplateSource(io_Source, in_pSuffix);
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

void KrdBookOperator::GetTemplateSource(wstring& io_Path, const wstring* in_pSuffix) {
    wstring folder;
    if (!GetBookFolder(folder)) {
        io_Path.clear();
        return;
    }
    AppendBackslash(folder);
    io_Path = folder + m_sTemplateName;
    if (in_pSuffix != nullptr) {
        const wstring renamed = io_Path + *in_pSuffix;
        NoteFileFailure(RenameFileTo(io_Path, renamed));
        io_Path = renamed;
    }
}

bool KrdBookOperator::CopyTemplates(const wstring* in_pSuffix) {
    wstring source;
    wstring target;
    if (!FindBookSet(*this, in_pSuffix, source) || source.empty() ||
        !LibrarySetFolder(*m_pLibrary, m_sTemplateName, target)) {
        return false;
    }
    if (FolderExists(target, false)) {
        return true;  // UpdateTemplates compares the versions
    }
    MoveTemplateIcons(source);

    wstring templates;
    FolderOfPath(target, templates);
    CreateFolderPath(templates);
    // The copy is built beside the target and renamed into place only once complete: a
    // failure leaves no partial set for UpdateTemplates to compare against.
    const bool bCopied = CopyFolderTree(source, target, 0, nullptr, 0, nullptr);
    m_pLibrary->ForgetPathsContaining(target);
    if (!bCopied) {
        return false;
    }
    RemoveFolderTree(source);
    m_pLibrary->ForgetPathsContaining(source);
    m_pLibrary->GetTemplatePrefs(m_sTemplateName)->Reload();
    return true;
}

bool KrdBookOperator::UpdateTemplates(const wstring* in_pSuffix) {
    wstring source;
    if (!FindBookSet(*this, in_pSuffix, source)) {
        return false;
    }
    if (source.empty()) {
        return true;  // CopyTemplates took the set, or the book brings none
    }
    bool bNotNewer = false;
    if (!CompareTemplateVersions(bNotNewer, m_sTemplateName, source)) {
        return false;
    }
    if (bNotNewer) {
        RemoveFolderTree(source);
        m_pLibrary->ForgetPathsContaining(source);
        return true;
    }
    wstring target;
    if (!LibrarySetFolder(*m_pLibrary, m_sTemplateName, target)) {
        return false;
    }
    MoveTemplateIcons(source);
    // MovePath moves the library's set aside and removes it only once the new one is in.
    const bool bMoved = MovePath(source, target);
    m_pLibrary->ForgetPathsContaining(target);
    m_pLibrary->ForgetPathsContaining(source);
    if (!bMoved) {
        return false;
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
