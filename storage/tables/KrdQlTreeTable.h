// KrdQlTreeTable: the tree table of a book source in the product's own format, whose build
// reads the source's "Tree.txt" line by line instead of asking the book content.
//
// One line per item, tokens separated by "|" and trimmed of blanks:
//   [update mode: action | parent ID | child number |]
//   level | ID | placement | category |
//   first medium's kind | format | value | second medium's kind | format | value |
//   caption | hotspot | paragraph number | HTML level | language | version | name
// A medium's kind is "book" (a file of the source, or "MasterHTML": the next article of the
// master article list), "mediadb" (a record of the media database), "internet" or "na" (none).
// An empty level puts the item outside the tree. The name is the rest of the line.
//
// Each fault of a line is reported as a numbered message with the item counter and the ID;
// the line is still written. A line whose first medium is not resolved ("na", or an unknown
// kind) ends there: the values it does not reach are written empty (paragraph number 99,
// language English, version 1, no name, caption, hotspot or second medium). Only a master
// article that is missing or out of order (messages 141, 140) stops the build, which then
// fails.
//
// Files named by a source (media, captions, hotspots, the master article list's files) must
// lie within the book's folders: a name that is rooted elsewhere or climbs out with ".." is
// refused as a file that does not exist (message 133). A caption file is named "..\" + name,
// relative to the source folder, so captions may lie in the folder above it, no further.
#pragma once

#include <memory>

#include "storage/tables/KrdMasterArticleList.h"
#include "storage/tables/KrdTreeTable.h"

class KrdQlTreeTable : public KrdTreeTable {
public:
    KrdQlTreeTable();
    ~KrdQlTreeTable() override;

    bool ReportCategoryCounts() override;
    bool BeginBuild() override;
    void EndBuild() override;
    void StartRecords() override;
    void AppendRecords() override;
    bool IsAtEnd() override;
    int ReadItem() override;
    void ReadUpdatePrefix() override;
    void ReadLevel() override;
    void ReadId() override;
    void ReadPlacement() override;
    void ReadCategory() override;
    void ReadName() override;
    void ReadCaption() override;
    void ReadHotspot() override;

    // The native source's update: the source's tree file "Tree.txt" takes its first line
    // from "line1.txt" and its last two lines from "EndLines.txt" (every line of it), so that
    // the tree agrees with the files the metadata writes; a side file that is missing or
    // holds no line leaves those lines of the tree as they are. Empty lines of the tree are
    // dropped and every line ends with CR LF. The new tree is put over the old one only once
    // it is whole. False, with the tree unchanged, when the content is no native source, its
    // tree file is missing (message 142), "EndLines.txt" holds one line only (message 142:
    // its path, the cause), one of the three files leads outside the source folder through a
    // symbolic link (kOutsideSourceMessage, its path) or the new tree cannot be written. The
    // table itself is not used: the book compiler runs this on a table attached to no path.
    bool UpdateFromSource() override;
    // The source's tree file: false (and message 142 when the content is native but the file
    // is missing, kOutsideSourceMessage when it leads outside its folder) unless the content
    // is a native one whose "Tree.txt" exists.
    bool FindTreeFile(wstring& io_Path);
    // Whether a fixed-name file of the source folder (by its full path) stays inside that
    // folder (IsEntryInsideFolder); false with kOutsideSourceMessage and the path when it
    // leads outside through a symbolic link.
    bool SourceFileInside(const wstring& in_Path);

protected:
    // Both media of the current line, then its caption and hotspot; false when the first
    // medium is not resolved (the rest of the line is not read).
    bool ReadMedia();
    // Works out a medium's location, text, path, number and from-file flag from its kind,
    // format and value, and stores them in the first or second medium. False when the medium
    // is absent or unusable.
    bool ResolveMedium(const wstring& in_Value, const wstring& in_Kind, MediaFormat in_Format,
                       bool in_bFirst);

private:
    // The next token of the current line (empty when the line is used up).
    wstring NextToken();
    // The path of a file that a source names relative to one of the book's folders; false
    // when the name would leave it, by its text or through a symbolic link
    // (IsEntryInsideFolder). io_Path is set either way.
    bool BookFilePath(const wstring& in_Folder, const wstring& in_Name, wstring& io_Path) const;
    // A media file named by a "book" medium: rooted inside the source folder, or relative to
    // it.
    bool MediaFilePath(const wstring& in_Value, wstring& io_Path) const;
    // The values a line sets, back to those of a fresh item, before the line is read.
    void ResetLineValues();

    std::unique_ptr<KrdMasterArticleList> m_pMasterHtml;
};
