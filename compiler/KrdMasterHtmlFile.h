// KrdMasterHtmlFile: a book's master article list, read in order.
//
// A book source may keep the HTML of many articles in a few article files instead of one file
// per article. The folder's "FileList.txt" names those files, one a line, in the order their
// articles come in the book. In an article file each article begins with a marker line
// "<!Article=" number ">"; the lines up to the next marker (or the end of the file) are its
// text. Lines before a file's first marker belong to no article and are passed over.
//
// Use: Load the folder; OpenNextFile when IsNoFileOpen; check the current marker with
// IsArticleNumber; take the article with ReadArticleText, which moves on to the next marker.
// When a file has been read to its end it is closed and IsNoFileOpen is true again.
//
// The list comes from a book source, which is outside input: a listed name that would leave
// the folder (a drive, a rooted path, ".." climbing out) is never opened; OpenNextFile answers
// false for it as for a file that cannot be read, so the caller's "no further file" applies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "platform/fs/TextFile.h"
#include "storage/tables/KrdMasterArticleList.h"

class KrdMasterHtmlFile : public KrdMasterArticleList {
public:
    KrdMasterHtmlFile();
    ~KrdMasterHtmlFile() override;
    KrdMasterHtmlFile(const KrdMasterHtmlFile&) = delete;
    KrdMasterHtmlFile& operator=(const KrdMasterHtmlFile&) = delete;

    // Reads the list of article files ("FileList.txt") of the folder; blanks around a name are
    // trimmed and empty lines skipped. Closes an open article file and starts the list from
    // its first name. False (and an empty list) when the list cannot be read.
    // ---- KrdMasterArticleList: the list as the native tree table reads it
    bool Load(const wstring& in_Folder) override;
    // Opens the next file of the list and moves to its first article marker. False when the
    // list is exhausted, or the listed file leaves the folder or cannot be opened (the list
    // has moved past it all the same).
    bool OpenNextFile() override;
    // True after construction and once the open file has been read to its end.
    bool IsNoFileOpen() const override { return !m_File.has_value(); }
    // Whether a marker line is current and carries the number.
    bool IsArticleNumber(std::uint32_t in_lNumber) const override;
    // The current article's lines up to the next marker, each followed by CR LF; the next
    // marker becomes current. Empty when no file is open.
    void ReadArticleText(wstring& io_Text) override;

private:
    // Reads lines up to the next marker line, adding the others to io_pText when it is not
    // null; closes the file at its end.
    void ReadToNextMarker(wstring* io_pText);

    wstring m_Folder;
    std::vector<wstring> m_FileNames;
    std::size_t m_lNextFile = 0;
    std::optional<plat::fs::TextFile> m_File;
    // The number of the current marker line; none before a marker or after the file's end.
    std::optional<std::uint32_t> m_CurrentArticle;
};
