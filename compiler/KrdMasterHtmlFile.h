// KrdMasterHtmlFile: a book's master article list, read in order.
//
// A book source may keep the HTML of many articles in a few article files instead of one file
// per article. The folder's "FileList.txt" names those files, one a line, in the order their
// articles come in the book. In an article file each article begins with a marker line, a line
// that contains "<!Article=" (as written) anywhere; the article's number is the decimal
// number from position 10 of that line (the marker's length, so it follows a marker that
// begins the line) up to the line's first ">" (to its end when that ">" is missing or stands
// before position 10); 0 when that is no number. The lines after a marker line up to the next
// one (or the end of the file) are the article's text.
//
// Lines come through KrdInputFile: empty lines are skipped, a trailing CR is dropped, long
// lines come whole.
//
// Use: Load the folder; OpenNextFile when IsNoFileOpen (the file's first line becomes
// current, and must be the next article's marker); check the current marker with
// IsArticleNumber; take the article with ReadArticleText, which stops on the next marker.
// When a file has been read to its end IsNoFileOpen is true again.
//
// The list comes from a book source, which is outside input: a listed name that would leave
// the folder (a drive, a rooted path, ".." climbing out, a symbolic link to a file outside) is
// never opened; OpenNextFile answers false for it as for a file that cannot be read, and
// GetRefusedPath names it. "FileList.txt" itself is not read when it is a link leading outside
// the folder. A listed name without extension that exists in the folder only with one is that
// file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "storage/tables/KrdMasterArticleList.h"

class KrdInputFile;

// The text that marks an article's first line.
extern const wstring kArticleMarkerText;

class KrdMasterHtmlFile : public KrdMasterArticleList {
public:
    KrdMasterHtmlFile();
    ~KrdMasterHtmlFile() override;
    KrdMasterHtmlFile(const KrdMasterHtmlFile&) = delete;
    KrdMasterHtmlFile& operator=(const KrdMasterHtmlFile&) = delete;

    // The folder the listed names are taken in.
    void SetFolder(const wstring& in_Folder);
    // Replaces the marker text.
    void SetMarker(const wstring& in_Marker) { m_Marker = in_Marker; }

    // ---- KrdMasterArticleList: the list as the native tree table reads it
    // Sets the folder and appends the names of its "FileList.txt" (blanks around a name
    // trimmed) to the list; the position in the list stays. False, with the list as it was,
    // when the list cannot be read.
    bool Load(const wstring& in_Folder) override;
    // Opens the next file of the list (OpenFile). False when the list is exhausted, or the
    // listed file cannot be opened (the list has moved past it all the same).
    bool OpenNextFile() override;
    // True while no line of a file is current: before the first file, after a file's last
    // line and after a file that could not be opened.
    bool IsNoFileOpen() const override { return m_bAtEnd; }
    // Whether a line is current and GetArticleNumber gives the number.
    bool IsArticleNumber(std::uint32_t in_lNumber) const override;
    // The lines after the current one up to the next marker line, each followed by CR LF; that
    // marker line becomes current, or, at the file's end, none. Empty when no line is current.
    void ReadArticleText(wstring& io_Text) override;
    wstring GetRefusedPath() const override { return m_RefusedPath; }

    // Opens the named file of the folder and makes its first line current. False when the
    // name leaves the folder or the file cannot be opened.
    bool OpenFile(const wstring& in_Name);
    // Whether the current line contains the marker.
    bool IsMarkerLine() const;
    // The number of the current line (see above); 0 when no line is current.
    std::uint32_t GetArticleNumber() const;

private:
    wstring m_Folder;
    wstring m_Marker;
    std::unique_ptr<KrdInputFile> m_pInput;
    // The position of the current file in the list; 0xFFFF before the first.
    std::uint16_t m_wIndex = 0xFFFF;
    std::vector<wstring> m_FileNames;
    bool m_bAtEnd = true;
    wstring m_RefusedPath;
};
