/*
 * Copies the files that a content reader lists from the source folder into a folder below the
 * compile folder. Init has to run first: it stores the reader and ends both folder paths with a
 * backslash, so that a name can simply be appended. Import then takes one name at a time, prepares
 * the target folder at the first, and records trouble with a single file as a failure before going
 * on to the next.
 */
#include "compiler/KrdFilesImport.h"

#include "compiler/KrdBookContent.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"

void KrdFilesImport::Init(KrdBookContent* in_pContent, const wstring& in_SourceFolder,
                          const wstring& in_CompileFolder) {
    m_pContent = in_pContent;
    m_SourceFolder = in_SourceFolder;
    AppendBackslash(m_SourceFolder);
    m_TargetFolder = in_CompileFolder;
    AppendBackslash(m_TargetFolder);
    m_TargetFolder += GetExternalFilesFolderName();
    m_TargetFolder += u'\\';
}

// For images/maps/world.gif this makes images, then images\maps; world.gif follows the last slash,
// so the loop never reaches it.
bool KrdFilesImport::MakeSubfolders(const wstring& in_Name) {
    wstring path = m_TargetFolder;
    std::size_t lStart = 0;
    for (std::size_t lSlash = in_Name.find(u'/'); lSlash != wstring::npos;
         lSlash = in_Name.find(u'/', lStart)) {
        path += in_Name.substr(lStart, lSlash - lStart);
        // A failed creation is no error when the folder is there already, so several names can
        // share a folder.
        if (!CreateFolder(path) && !FolderExists(path, true)) {
            return false;
        }
        path += u'\\';
        lStart = lSlash + 1;
    }
    return true;
}

bool KrdFilesImport::Import() {
    m_Failures.clear();
    m_RefusedFiles.clear();
    if (m_pContent == nullptr) {
        Fail("no content reader to list the linked files");
        return false;
    }
    bool bFirst = true;
    wstring name;
    while (m_pContent->GetNextFile(name)) {
        if (bFirst) {
            bFirst = false;
            wstring folder = m_TargetFolder;
            StripTrailingBackslash(folder);
            if (FolderExists(folder, true)) {
                DeleteFilesInFolder(folder);
            } else if (!CreateFolder(folder)) {
                Fail("cannot make the folder " + NarrowText(folder));
                return false;
            }
        }
        if (name.compare(0, 2, u"./") == 0) {
            name.erase(0, 2);
        }
        plat::Result<plat::fs::File> source = OpenEntryInsideFolder(m_SourceFolder, name);
        // Refused before MakeSubfolders runs, so such a name leaves no folders behind. Any other
        // failure to open falls through and is reported as a failed copy.
        if (!source && plat::fs::LeadsOutside(source.GetStatus())) {
            m_RefusedFiles.push_back(m_SourceFolder + name);
            Fail("the linked file \"" + NarrowText(name) +
                 "\" lies outside the book source and is not copied");
            continue;
        }
        if (name.find(u'/') != wstring::npos && !MakeSubfolders(name)) {
            // The copy is still tried, so one name can add two failures.
            Fail("cannot make the folders of " + NarrowText(m_TargetFolder + name));
        }
        if (!source || !CopyFileTo(*source, m_TargetFolder + name, false)) {
            Fail("cannot copy " + NarrowText(m_SourceFolder + name) + " to " +
                 NarrowText(m_TargetFolder + name));
        }
    }
    return m_Failures.empty();
}
