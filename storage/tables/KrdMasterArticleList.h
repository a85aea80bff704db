// KrdMasterArticleList: a book source's master article list as the native tree table reads it
// while it builds: the HTML of many articles kept in a few article files, listed in order by
// the source folder's "FileList.txt", each article starting at a marker line that carries its
// number. The articles are taken in order, one file after the other.
//
// Use: Load the folder; OpenNextFile when IsNoFileOpen (the file's first line must be the next
// article's marker); check the current marker with IsArticleNumber; take the article with
// ReadArticleText, which stops on the next marker.
// The reader of the book sources implements it; the native source makes one
// (KrdNativeBookSource::MakeMasterArticleList).
#pragma once

#include <cstdint>

#include "foundation/WideString.h"

class KrdMasterArticleList {
public:
    virtual ~KrdMasterArticleList() = default;

    // Reads the list of article files of the folder (appended to a list read before). False
    // when the list cannot be read.
    virtual bool Load(const wstring& in_Folder) = 0;
    // Opens the next file of the list; its first line becomes current. False when the list is
    // exhausted or the file cannot be used (the list has moved past it all the same).
    virtual bool OpenNextFile() = 0;
    // True while no line of a file is current: before the first file is opened and once the
    // open file has been read to its end.
    virtual bool IsNoFileOpen() const = 0;
    // Whether a line is current and carries the number.
    virtual bool IsArticleNumber(std::uint32_t in_lNumber) const = 0;
    // The current article's lines up to the next marker, each followed by CR LF; the next
    // marker becomes current. Empty when no file is open.
    virtual void ReadArticleText(wstring& io_Text) = 0;
    // The path of the file the last Load or OpenNextFile refused because it leads outside the
    // folder, by its name ("..", a rooted path) or through a symbolic link; empty when that
    // call refused none.
    virtual wstring GetRefusedPath() const = 0;
};
