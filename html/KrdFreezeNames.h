// Local names of the files a web-page freeze downloads: each kind of file is numbered on its
// own, and the name is the kind's prefix, the number and an extension that says what the file
// was checked to be, as in "Image3.png", "Stylesheet1.css", "Link2.htm" or "Frame1.htm".
//
// The address plays no part in the name: a file opened on its own from the folder (a reader
// double-clicking it) is opened by its extension, and an address may end in anything (".rss",
// ".php", ".desktop"), so the extension is the kind's own: a page (link or frame, saved
// cleaned) ".htm", a stylesheet (saved cleaned) ".css", an image the extension of the picture
// type its bytes show (FreezeImageExtension); a download that is no picture is not kept.
//
// A name therefore holds only letters, digits and one ".": it always names a file directly
// inside the freeze's folder.
#pragma once

#include <string>
#include <string_view>

// The kinds of downloaded files, with the numbers the freeze uses for them.
enum class KrdFreezeKind : int {
    Link = 1,        // a page reached by a refresh: parsed and frozen
    Image = 2,       // a picture, kept as it is
    Frame = 3,       // a frame's page: parsed and frozen
    Stylesheet = 4,  // a stylesheet, cleaned
};

// The extension (with its ".") of the picture type the first bytes of a file show: ".gif",
// ".png", ".jpg", ".bmp", ".webp" or ".ico"; "" when they show none of these.
std::string FreezeImageExtension(std::string_view in_Start);

// The local name of the in_lNumber-th file of the kind (numbers start at 1), with
// in_Extension, or the kind's own extension when it is empty (".gif" for an image whose
// bytes are not yet known).
std::string MakeFreezeName(KrdFreezeKind in_Kind, int in_lNumber,
                           std::string_view in_Extension = {});
