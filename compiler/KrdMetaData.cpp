/*
 * Derives the folders around a book source and builds the paths of its files, leaving the reading
 * of their contents to derived classes. SetSourceFolder has to come first, because Open fails on
 * an empty folder. GetFilePath asks the virtual GetFileName for the name; this base's empty answer
 * makes it return false, while a class that names its kinds gets the path and the existence check
 * from here.
 */
#include "compiler/KrdMetaData.h"

#include "datamodel/KrdLibraryNames.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"

KrdMetaData::KrdMetaData() = default;

KrdMetaData::~KrdMetaData() = default;

void KrdMetaData::SetSourceFolder(const wstring& in_Folder) {
    if (in_Folder == m_DevelopmentRoot) {
        return;
    }
    m_SourceFolder = in_Folder;
    // "C:\work\quillora\articles\BookCompiler\Atlas" gives the root "C:\work". rfind splits at the
    // last marker, so an earlier one stays part of the root.
    const std::size_t lMarker = in_Folder.rfind(GetCompilerSourceFolder());
    m_DevelopmentRoot = lMarker == wstring::npos ? in_Folder : in_Folder.substr(0, lMarker);
    m_ExternalFilesFolder = m_DevelopmentRoot + GetCompilerExternalFilesFolder();
    m_ToolsFolder = m_DevelopmentRoot + GetCompilerToolsFolder();
}

bool KrdMetaData::Open() {
    if (m_SourceFolder.empty() || m_bOpen) {
        return false;
    }
    m_bOpen = true;
    return true;
}

bool KrdMetaData::Close() {
    return true;
}

bool KrdMetaData::RenameBook(const wstring&, const wstring&) {
    return false;
}

wstring KrdMetaData::ReadTemplateNameOf(const wstring&) {
    return wstring();
}

wstring KrdMetaData::ReadTitleOf(const wstring&) {
    return wstring();
}

bool KrdMetaData::PopExtraAttribute(wstring&, wstring&) {
    return false;
}

std::uint8_t KrdMetaData::GetBookType() {
    return 1;
}

wstring KrdMetaData::GetFileName(std::uint16_t, const wstring&) {
    return wstring();
}

bool KrdMetaData::GetFilePath(wstring& io_Path, std::uint16_t in_wKind, const wstring* in_pFolder) {
    io_Path.clear();
    if (in_wKind == kNoFile) {
        return false;
    }
    const wstring folder =
        in_pFolder != nullptr && !in_pFolder->empty() ? *in_pFolder : m_SourceFolder;
    if (!FolderExists(folder, false)) {
        return false;
    }
    const wstring name = GetFileName(in_wKind, folder);
    if (name.empty()) {
        return false;
    }
    io_Path = folder;
    AppendBackslash(io_Path);
    io_Path += name;
    return FileExists(io_Path, false);
}
