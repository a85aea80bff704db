// The pictures and style pictures a generated page names, copied beside the page that
// shelf_pages writes, so that the written pages open in a browser without the library.
//
// A page names pictures by "src" and "background" attributes and by a style's "url()". A name
// is copied only when it is a file of the folders the page may show (the book's and the
// library's, and the page's own folder, where the engines put what they generate): a "file:"
// address (a host path, its "%XX" escapes decoded) or a path relative to the page, lying below
// one of those folders, is opened below that folder (OpenEntryInsideFolder), so that neither
// its name nor a link on its way takes the copy outside. The page then names the copy. Every
// other name ("http:", an absolute "/etc/..." or a "file:" address elsewhere, a "../" step, a
// link that leads out) is left in the page as it is and listed once, with the reason, as
//   not copied: <name>: <reason>
// A fragment ("#x") and a "data:" address are no files and are left without a word.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/WideString.h"

class PagePictures {
public:
    // in_Folder: the Windows-form folder the copies go to (their "pictures" folder made there
    // at the first copy), ending with "\"; in_Allowed: the Windows-form folders whose files
    // may be copied; io_Listed: the names already listed as not copied (shared by every page
    // of a run, so each is listed once); out_pList: where that list is printed.
    PagePictures(wstring in_Folder, std::vector<wstring> in_Allowed,
                 std::set<std::string>& io_Listed, std::FILE* out_pList);

    // Copies the pictures the page's text names (the page lies in in_PageFolder, Windows form,
    // ending with "\") and gives io_Written the text naming the copies; io_Pictures gets the
    // copies' names (relative to the folder) of the "src" pictures, each once. False, said on
    // standard error, when a file of those folders cannot be copied.
    bool Copy(const std::string& in_Text, const wstring& in_PageFolder, std::string& io_Written,
              std::vector<std::string>& io_Pictures);

private:
    // The Windows-form path of a picture name, or its reason for not being copied.
    bool PicturePath(const std::string& in_Value, const wstring& in_PageFolder, wstring& io_Path,
                     std::string& io_Reason) const;
    // The copy of one picture, once per source, under its own name (a second picture of that
    // name from elsewhere gets a number before it); io_Name its name relative to the folder. 0
    // copied, 1 refused (io_Reason), -1 failed (said).
    int CopyPicture(const wstring& in_Source, std::string& io_Name, std::string& io_Reason);
    void ListNotCopied(const std::string& in_Name, const std::string& in_Reason);

    wstring m_Folder;
    std::vector<wstring> m_Allowed;
    std::set<std::string>& m_Listed;
    std::FILE* m_pList;
    std::map<wstring, std::string> m_Copied;
    std::set<wstring> m_Names;
};
