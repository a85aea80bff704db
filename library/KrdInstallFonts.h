// KrdInstallFonts: the fonts a book brings, installed into the system and copied into the
// program's own fonts folder.
//
// The source folder is searched with all its sub-folders for files of the extension ("ttf");
// each one goes through KruInstallFont: installed into the system's fonts folder and font list,
// then, when a target folder is set, copied there. One font that fails does not stop the
// others, but it makes Install answer false, so that the caller keeps the book's fonts folder
// instead of removing the only copy of a font that did not go in.
//
// Paths are Windows-form wide texts. Nothing throws. One object serves one installation, on
// the program's one thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "foundation/WideString.h"

class KrdInstallFonts {
public:
    KrdInstallFonts();
    virtual ~KrdInstallFonts();
    KrdInstallFonts(const KrdInstallFonts&) = delete;
    KrdInstallFonts& operator=(const KrdInstallFonts&) = delete;

    // Sets the folder searched for fonts (a "\" appended when missing) and, when in_Target
    // is not empty, the folder that receives a copy of each font (with a "\" appended; made
    // with every missing level when it does not exist). An empty target leaves the target as
    // it was. False for an empty source, or when the target folder cannot be made.
    bool SetFolders(const wstring& in_Source, const wstring& in_Target);
    // Installs every font file of the source folder's tree, in the order found (a folder's
    // own files before those of its sub-folders), and copies each into the target folder
    // when one is set. True only when the system's font list could be opened, the tree could
    // be searched, and every font was installed and copied.
    bool Install();

    // The stamp that records an installation in "fonts.ini" of the program's fonts folder
    // ([NetInfo] "Status"): the time in UTC as month/day/year hour:minute:second.milliseconds,
    // no number padded ("3/9/2002 14:5:7.250").
    static std::string MakeStamp(std::chrono::system_clock::time_point in_Time);

    const wstring& GetSourceFolder() const { return m_sSourceFolder; }
    const wstring& GetTargetFolder() const { return m_sTargetFolder; }

private:
    // Appends the full paths of the font files of the folder (given without a final "\")
    // and of its sub-folders. False when one of the folders cannot be searched.
    bool ListFontFiles(const wstring& in_Folder, std::vector<wstring>& io_Paths) const;

    wstring m_sSourceFolder;        // ends with "\" once set
    wstring m_sTargetFolder;        // ends with "\" once set; empty: no copies
    wstring m_sExtension = u"ttf";  // extension of the font files, without the dot
};
