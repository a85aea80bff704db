// KrdOebAddress: the addresses by which an Open eBook package names its files (manifest hrefs,
// links and sources of its documents), turned into the relative paths of those files inside
// the package folder before any of them is looked up or opened.
//
// An address is a URL path: its percent escapes stand for bytes ("sp%20ace.html" names
// "sp ace.html"; "%C3%A9" is UTF-8 for the book's e acute), "." and ".." are folders of the
// package ("sub/../docs/b.html" names "docs/b.html"), and a "#" begins the place inside the
// file. The address is book text, so a character the code page lacks stands in it as a
// reference ("&#1075;"): the "#" of such a reference is part of the name, not a place.
#pragma once

#include <cstddef>

#include "foundation/WideString.h"

// Where the place part ("#...") of the address begins; the size of the address when it has
// none.
std::size_t OebFragmentStart(wstring_view in_Address);

// The address of in_Link, written in the document at in_DocumentHref (empty for the package
// file itself), as a path relative to the package folder: percent escapes decoded, "." and ".."
// folded, "/" between folders, the place part kept as written. False when the link is rooted,
// has a scheme, leads out of the package folder or names no file.
bool ResolveOebAddress(wstring_view in_DocumentHref, wstring_view in_Link, wstring& io_Resolved);
