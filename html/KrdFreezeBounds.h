// The shape a frozen page may have before the HTML5 parser reads it.
//
// The parser's work grows with the square of two things no real page needs much of: the
// attributes of one tag (each is checked against those before it) and the depth of the open
// elements (the tree construction looks down through them at most tags). So before the parse
// one linear pass over the text caps both:
// - a tag keeps its first kMaxAttributesPerTag attributes; the rest of it is left out (the
//   parser too keeps only the first of two attributes of one name, so what is kept is what
//   the parser reads first);
// - a start tag that would open an element deeper than kMaxNestingDepth is left out, its
//   content kept, and so is its end tag: deeper content joins the element at the limit, much
//   as a browser's own parser hangs content below its depth limit (512) on the element there.
// The depth is followed as the tree construction would follow it, closely enough for any page
// a person writes: void elements, elements that close their own kind ("p", "li", "td", ...),
// blocks that close a paragraph, end tags that the parser ignores (past a table, or a
// phrasing end tag past a block), raw text ("script", "style", "textarea", ...) and comments.
// A page it misjudges is still read whole and cleaned the same: the pass removes text,
// never adds it, so it decides only how much of a hostile page's markup is kept, never
// what the cleaning lets through. The parse's own limits (platform/html/HtmlTree.h) hold
// whatever the pass leaves.
//
// Time and memory are linear in the text (each tag costs at most a walk of kMaxNestingDepth
// open elements); the text is copied only when something is left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxAttributesPerTag = 256;
inline constexpr std::size_t kMaxNestingDepth = 512;

// The page within the bounds: in_Utf8 itself when it is within them, otherwise a view of
// io_Storage, which receives the page with what lies beyond them left out.
std::string_view BoundFrozenPage(std::string_view in_Utf8, std::string& io_Storage);
