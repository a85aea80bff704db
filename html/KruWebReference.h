// Web references of a page: what an attribute such as "src" or "href" names, resolved
// against the address of the page that holds it, the way a browser resolves it.
//
// Only web addresses are fetched by the toolkit: a reference resolves to an absolute "http"
// or "https" address or to nothing. Nothing is answered for
// - an empty reference or one that is only a fragment ("#top");
// - a reference with another scheme ("file:", "ftp:", "data:", "mailto:", "javascript:"),
//   which includes a drive path such as "C:\x" (scheme "c");
// - a reference holding a backslash ("\x", "img\a.gif"): on the system's own side it would
//   name a local path, so it is never sent anywhere;
// - "http:" or "https:" not followed by "//" and a server, and a base that is no such
//   address (or holds a backslash).
// Otherwise the reference is joined to the base as RFC 3986 says: "//server/path" takes the
// base's scheme, "/path" its server, "?query" its path, and a relative path its folder; "."
// and ".." segments are removed (".." never climbs above the root). The fragment is left out.
// Blanks and control characters around the reference are ignored, tabs and line ends inside
// it are removed, and other blanks and control characters in its path and query are escaped
// ("%20"), as browsers do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The absolute web address in_Reference names on the page at in_Base; none when it names no
// web address (see above).
std::optional<std::string> ResolveWebReference(std::string_view in_Base,
                                               std::string_view in_Reference);

// True when an attribute value would run a script when a browser follows or loads it: its
// scheme is "javascript" or "vbscript", read as a browser reads it (character references
// such as "&#106;" decoded, blanks, tabs, line ends and control characters ignored, without
// regard to case).
bool IsScriptURL(std::string_view in_Value);
