// Local names of the files a web-page freeze downloads: each kind of file is numbered on its
// own, and the name is the kind's prefix, the number and an extension, as in "Image3.gif",
// "Stylesheet1.css", "Link2.html" or "Frame1.html".
//
// The extension comes from the address: the text of its last path segment from the last "."
// on, without a query or fragment ("pic.php?id=3" gives ".php"). It is kept only when it is a
// plain extension (one to ten letters and digits); otherwise, and when the address has none,
// the kind's default extension is used. A downloaded file, image or stylesheet, never gets an
// extension under which a browser would open it as a page or run it (".html", ".svg", ".js",
// ...): it gets the kind's default instead, so that a file the page only shows cannot turn
// into a page of its own. A page (link or frame) is saved as cleaned HTML: where its address
// ends in an extension that a browser reads as something else (".svg", ".xhtml", ".xml", ...)
// it gets ".html".
//
// A name therefore holds only letters, digits and one ".": it always names a file directly
// inside the freeze's folder.
#pragma once

#include <string>
#include <string_view>

// The kinds of downloaded files, with the numbers the freeze uses for them.
enum class KrdFreezeKind : int {
    Link = 1,        // a page reached by a refresh: parsed and frozen
    Image = 2,       // a file kept as it is (images, sounds, embedded objects)
    Frame = 3,       // a frame's page: parsed and frozen
    Stylesheet = 4,  // kept as it is
};

// The extension of in_Url as described above, with its "."; "" when it has none.
std::string FreezeUrlExtension(std::string_view in_Url);

// The local name of the in_lNumber-th file of the kind (numbers start at 1).
std::string MakeFreezeName(KrdFreezeKind in_Kind, int in_lNumber, std::string_view in_Url);
