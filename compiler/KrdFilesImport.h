// KrdFilesImport: copies the further files a book source links to (images, style sheets ...)
// into the compile folder's "ExternalFiles" folder.
//
// The content reader names each file relative to the source folder, with "/" between its
// folders ("./" before it is dropped). Each is copied from source folder + name to
// compile folder + "\ExternalFiles\" + name, its folders made first. Before the first file the
// files directly inside "ExternalFiles" are deleted (its subfolders stay); a source that links
// to no file leaves the folder as it is.
//
// The names come from a book source, which is outside input: a name that would leave
// "ExternalFiles" (a drive, a rooted or server path, ".." climbing out), or whose file is a
// symbolic link leading outside the source folder, is refused and nothing is read or written
// for it (GetRefusedFiles lists their source paths). A refused name, a folder that cannot be made
// and a failed copy make Import answer false once every other file was copied; GetFailures says
// which and why.
#pragma once

#include <string>
#include <vector>

#include "foundation/WideString.h"

class KrdBookContent;

class KrdFilesImport {
public:
    KrdFilesImport() = default;
    KrdFilesImport(const KrdFilesImport&) = delete;
    KrdFilesImport& operator=(const KrdFilesImport&) = delete;
    virtual ~KrdFilesImport() = default;

    // Keeps the content reader (not owned) and the folders.
    void Init(KrdBookContent* in_pContent, const wstring& in_SourceFolder,
              const wstring& in_CompileFolder);
    // Copies the linked files. False without a content reader, when "ExternalFiles" cannot be
    // made, or when any file could not be copied (the others are).
    bool Import();
    // Makes the folders of a relative name holding "/" inside the target folder; the part
    // after the last "/" is the file. False when one cannot be made.
    bool MakeSubfolders(const wstring& in_Name);

    const wstring& GetTargetFolder() const { return m_TargetFolder; }
    const wstring& GetSourceFolder() const { return m_SourceFolder; }
    // One sentence per failure of the last Import, naming the file.
    const std::vector<std::string>& GetFailures() const { return m_Failures; }
    // Source folder + name of every file the last Import refused because it leads outside.
    const std::vector<wstring>& GetRefusedFiles() const { return m_RefusedFiles; }

private:
    void Fail(const std::string& in_Message) { m_Failures.push_back(in_Message); }

    KrdBookContent* m_pContent = nullptr;
    wstring m_TargetFolder;  // compile folder + "\ExternalFiles\"
    wstring m_SourceFolder;  // with a final "\"
    std::vector<std::string> m_Failures;
    std::vector<wstring> m_RefusedFiles;
};
