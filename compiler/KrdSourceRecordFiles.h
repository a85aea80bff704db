// The three small record files of a native book source folder, each held in memory by its
// own reader, read from the folder and written back:
//
// - "lib.txt" (KrdLibTxt): the book's library record: template name | ISBN | title | book
//   type, written as "T |I |N |B |" with no line end.
// - "line1.txt" (KrdLineOneTxt): the book's own line of the tree (the tree file's first
//   line), seventeen fields; fields 1-3 and 8-16 are kept as texts joined by "| ", fields 4-7
//   hold the cover and field 17 the title.
// - "EndLines.txt" (KrdEndLinesTxt): the closing lines of the tree (the tree file's last two
//   lines); fields 1-16 of the first line are kept joined by "| ", field 17 is the end-line
//   name, the second line is kept whole.
//
// Files are 8-bit text read through KrdInputFile: empty lines are skipped, fields are split at
// "|" and trimmed; a missing field is empty. A file that is a symbolic link leading outside its
// folder is not read (IsSourceFileInside): Read answers false as for a missing one. Each character
// is written as its low 8 bits. A failed read leaves the fields as they were; writing then creates
// the file from them. Every write replaces the file whole or leaves it as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/File.h"
#include "platform/fs/InsideFolder.h"

// The path of a file of a folder: the folder, a backslash, the name.
wstring SourceFilePath(const wstring& in_Folder, const wstring& in_Name);
// Whether a file of a source folder, by its path, stays inside that folder
// (IsEntryInsideFolder): false for a symbolic link that leads outside it, so that a source's
// fixed-name files ("lib.txt", "fonts.txt" ...) never bring in an outside file's text. A
// missing file passes (its reader tells it is missing).
bool IsSourceFileInside(const wstring& in_Path);
// Opens a file of a source folder, by its path, for reading below that folder
// (OpenEntryInsideFolder): every read of a source's file goes through this or that, so that
// a link swapped in after a look cannot take the read outside. A refusal is a failure that
// plat::fs::LeadsOutside recognises.
plat::Result<plat::fs::File> OpenSourceFile(const wstring& in_Path);

class KrdLibTxt {
public:
    KrdLibTxt() = default;
    virtual ~KrdLibTxt() = default;

    // path := folder + "\" + "lib.txt".
    void SetFolder(const wstring& in_Folder);
    // False when the file is missing, cannot be read or holds no line.
    bool Read();
    // False when the file cannot be written.
    bool Write();

    const wstring& GetPath() const { return m_Path; }
    wstring GetTemplateName() const { return m_TemplateName; }
    wstring GetIsbn() const { return m_Isbn; }
    wstring GetTitle() const { return m_Title; }
    wstring GetBookType() const { return m_BookType; }
    void SetTemplateName(const wstring& in_Value) { m_TemplateName = in_Value; }
    void SetIsbn(const wstring& in_Value) { m_Isbn = in_Value; }
    void SetTitle(const wstring& in_Value) { m_Title = in_Value; }
    void SetBookType(const wstring& in_Value) { m_BookType = in_Value; }

private:
    wstring m_Path;
    wstring m_TemplateName;
    wstring m_Isbn;
    wstring m_Title;
    wstring m_BookType;
};

// The cover's media type names, as the metadata shows them.
extern const wstring kCoverTypeUndefined;    // "Undefined" (code "NA")
extern const wstring kCoverTypeFlash;        // "Shockwave Flash" (code "SWF")
extern const wstring kCoverTypeSingleFrame;  // "Single Frame SWF" (code "SWF SF")
extern const wstring kCoverTypeJpeg;         // "Jpeg" (code "JPG")
extern const wstring kCoverTypeGif;          // "Gif" (code "GIF")

class KrdLineOneTxt {
public:
    KrdLineOneTxt() = default;
    virtual ~KrdLineOneTxt() = default;

    // path := folder + "\" + "line1.txt".
    void SetFolder(const wstring& in_Folder);
    bool Read();
    bool Write();

    const wstring& GetPath() const { return m_Path; }
    bool IsChanged() const { return m_bChanged; }
    wstring GetTitle() const { return m_Title; }
    // A title other than the kept one replaces it and marks the line changed.
    void SetTitle(const wstring& in_Title);
    // The cover's media type name by its code; empty for an unknown code.
    wstring GetCoverType() const;
    // "Shockwave Flash" and "Single Frame SWF" make a Flash cover ("Cover.swf"); any other
    // name clears the cover to "NA". The line is marked changed only when its code changes.
    void SetCoverType(const wstring& in_Name);

    // The line as Write puts it into the file.
    wstring GetLineText() const;
    wstring GetHead() const { return m_Head; }
    wstring GetItemKind() const { return m_ItemKind; }
    wstring GetItemClass() const { return m_ItemClass; }
    wstring GetCoverCode() const { return m_CoverCode; }
    wstring GetCoverFile() const { return m_CoverFile; }
    wstring GetBody() const { return m_Body; }

private:
    wstring m_Path;
    wstring m_Folder;
    bool m_bChanged = false;
    wstring m_Head;
    wstring m_ItemKind;
    wstring m_ItemClass;
    wstring m_CoverCode;
    wstring m_CoverFile;
    wstring m_Body;
    wstring m_Title;
};

class KrdEndLinesTxt {
public:
    KrdEndLinesTxt() = default;
    virtual ~KrdEndLinesTxt() = default;

    // path := folder + "\" + "EndLines.txt".
    void SetFolder(const wstring& in_Folder);
    // False when the file is missing or does not hold exactly two lines (blank lines not
    // counted; the first two lines' fields are still taken when there are any).
    bool Read();
    bool Write();

    const wstring& GetPath() const { return m_Path; }
    bool IsChanged() const { return m_bChanged; }
    wstring GetEndLineName() const { return m_Name; }
    // Replaces field 17 of the first line and marks the lines changed.
    void SetEndLineName(const wstring& in_Name);
    wstring GetHead() const { return m_Head; }
    wstring GetRest() const { return m_Rest; }

private:
    wstring m_Path;
    wstring m_Folder;
    bool m_bChanged = false;
    wstring m_Head;
    wstring m_Name;
    wstring m_Rest;
};
