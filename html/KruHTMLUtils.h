// Small text operations shared by the page generators, the HTML cleaner and the search
// highlighter: file paths as URLs, the marker lists that generated pages carry in comments,
// texts made safe as file names, the page file extensions, and the pieces that wrap a text
// into a page and separate printed pages.
//
// The class has no state; every operation is static, so callers may use an object on the
// stack, a derived class (the HTML cleaner derives from it) or the class name alike.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/WideString.h"

class KruHTMLUtils {
public:
    KruHTMLUtils() = default;

    // A URL for a file path:
    // - an empty path gives an empty URL;
    // - a path that contains "http://" or "file://" anywhere is taken as it is;
    // - a path starting with "." is relative and kept, with backslashes turned to "/";
    // - any other path becomes "file:///" + the path with backslashes turned to "/", and,
    //   with in_bPipeForDrive, a ":" as second character written "|":
    //   "C:\Books\a.htm" -> "file:///C|/Books/a.htm".
    static void MakeURL(wstring& io_Out, wstring_view in_Path, bool in_bPipeForDrive);

    // The URL by which a browser on this host opens a file the page names: a path with a drive
    // ("X:\" or "X:/") or a network path ("\\server\share\...") becomes the host's "file:"
    // URL through the drive map ("Z:\books\x.gif" -> "file:///books/x.gif", existing names as
    // the host spells them, see plat::fs::ToFileUrl); any other path, and one the drive map
    // cannot place, is made as MakeURL makes it with the drive colon written "|".
    static void MakeHostURL(wstring& io_Out, wstring_view in_Path);

    // The head element's declaration of a generated page's code page: the page's bytes are
    // code page 1252, and a browser that assumed another would garble every letter beyond
    // ASCII.
    static constexpr wstring_view kCodePageDeclaration =
        u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">";

    // Reads the marker list "<!name=a;b;c>" of a generated page: the marker name is
    // lower-cased and must be written so in the page. Appends each non-empty piece between
    // ";" to io_List, in order. False, with nothing appended, when the marker is missing or
    // not closed by ">"; true otherwise, also for an empty list.
    static bool GetMarkerList(std::vector<wstring>& io_List, wstring_view in_PageText,
                              std::string_view in_MarkerName);

    // Replaces every blank, "/", "\", "(", ")", "[", "]", "{", "}", ":", '"', "'", "?" and "*"
    // by "_".
    static void CleanFileName(wstring& io_Text);

    // Replaces every occurrence of in_Find by "_", left to right; the search goes on after
    // each replacement, so an underscore is never replaced again. An empty in_Find changes
    // nothing.
    static void ReplaceWithUnderscore(wstring& io_Text, wstring_view in_Find);

    // The page extension (".htm" unless changed). SetHtmExtension changes it for every later
    // caller in the process.
    static wstring GetHtmExtension();
    static void SetHtmExtension(wstring_view in_Extension);
    static void AppendHtmExtension(wstring& io_Text);
    static void AppendHtmlExtension(wstring& io_Text);  // always ".html"

    // Puts "<HTML>" before the text and "</BODY></HTML>" after it.
    static void WrapPage(wstring& io_Text);

    // A division that starts a new printed page, and the style that makes it do so.
    static wstring& GetPageBreak(wstring& io_Out);
    static wstring& GetPageBreakStyle(wstring& io_Out);
};
