/*
 * Finds the font files of a folder tree and passes them one by one to a KruInstallFont. SetFolders
 * has to come before Install, which answers false without a source folder. Install lists the whole
 * tree before it installs the first font, so a folder that cannot be searched leaves nothing half
 * done.
 */
#include "library/KrdInstallFonts.h"

#include <string>

#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/fonts/KruInstallFont.h"

KrdInstallFonts::KrdInstallFonts() = default;

KrdInstallFonts::~KrdInstallFonts() = default;

bool KrdInstallFonts::SetFolders(const wstring& in_Source, const wstring& in_Target) {
    if (in_Source.empty()) {
        return false;
    }
    m_sSourceFolder = in_Source;
    AppendBackslash(m_sSourceFolder);
    if (in_Target.empty()) {
        return true;
    }
    m_sTargetFolder = in_Target;
    AppendBackslash(m_sTargetFolder);
    return FolderExists(m_sTargetFolder, false) || CreateFolderPath(m_sTargetFolder);
}

bool KrdInstallFonts::ListFontFiles(const wstring& in_Folder,
                                    std::vector<wstring>& io_Paths) const {
    std::vector<wstring> files;
    std::vector<wstring> subfolders;
    if (!FindFilesByExtension(in_Folder, files, &m_sExtension) ||
        !ListSubfolders(subfolders, in_Folder)) {
        return false;
    }
    io_Paths.insert(io_Paths.end(), files.begin(), files.end());
    for (const wstring& name : subfolders) {
        // The recursion passes the path without a final "\", as the next level adds its own
        // separator.
        if (!ListFontFiles(in_Folder + u"\\" + name, io_Paths)) {
            return false;
        }
    }
    return true;
}

std::string KrdInstallFonts::MakeStamp(std::chrono::system_clock::time_point in_Time) {
    using namespace std::chrono;
    const sys_days day = floor<days>(in_Time);
    const year_month_day date{day};
    // Time since midnight, cut to whole milliseconds: 14:05:07.250999 gives the parts 14, 5, 7 and
    // 250.
    const hh_mm_ss time{floor<milliseconds>(in_Time - day)};
    return std::to_string(static_cast<unsigned>(date.month())) + "/" +
           std::to_string(static_cast<unsigned>(date.day())) + "/" +
           std::to_string(static_cast<int>(date.year())) + " " +
           std::to_string(time.hours().count()) + ":" + std::to_string(time.minutes().count()) +
           ":" + std::to_string(time.seconds().count()) + "." +
           std::to_string(time.subseconds().count());
}

bool KrdInstallFonts::Install() {
    KruInstallFont installer;
    if (!installer.ReadSharedDir()) {
        return false;
    }
    wstring folder = m_sSourceFolder;
    StripTrailingBackslash(folder);
    std::vector<wstring> fonts;
    if (folder.empty() || !ListFontFiles(folder, fonts)) {
        return false;
    }
    std::string target;
    // Converted before the loop, so a target path that cannot be narrowed stops the work before a
    // font is installed.
    if (!m_sTargetFolder.empty() && !NarrowPath(m_sTargetFolder, target)) {
        return false;
    }
    bool bAll = true;
    for (const wstring& font : fonts) {
        std::string path;
        if (!NarrowPath(font, path)) {
            bAll = false;
            continue;
        }
        // The call stands left of "&&": the other way round, one failure would skip the
        // installation of the fonts after it.
        bAll = installer.InstallFont(path) && bAll;
        if (!target.empty()) {
            bAll = installer.CopyFontTo(path, target) && bAll;
        }
    }
    return bAll;
}
