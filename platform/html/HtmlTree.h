// Reading an HTML document as a browser reads it.
//
// Parse runs the HTML standard's tokenizer and tree construction over a UTF-8 text (backed by
// Gumbo) and hands back the document as a tree of plain nodes, so that comments, attributes,
// raw-text elements and misnested tags end where a browser ends them. Nothing of the host
// library shows in the tree.
//
// The tree is flat: nodes live in one vector and point at their first child and next sibling
// by index, so that walking even a very deep tree needs no recursion. Node 0 is the document.
//
// Time and memory are linear in the text, apart from two costs of the parser itself: the
// standard's tree construction looks through the open elements at many tags (deep nesting
// costs depth squared), and Gumbo 0.10 checks each attribute of a tag against those before it
// (one tag of n attributes costs n squared). A caller that reads hostile pages bounds both
// before the parse (html/KrdFreezeBounds.h) and keeps the parse itself in hand:
// - in_Continue is asked before the parse, during it (every few milliseconds of the parser's
//   work, from its memory allocations) and every few thousand nodes while the tree is copied;
//   answering false stops at once with a Cancelled status;
// - in_lMaxParserBytes, when not 0, is the most memory the parser may hold at once, counted
//   as the allocator holds it (its bookkeeping of Gumbo's many small blocks included), with
//   the nodes and attributes of the tree it hands over, which are made while the parser still
//   holds its own; a page that needs more stops the parse with a TooLong status.
// A parse stopped inside the parser leaves it by a jump back to Parse (the parser is C and
// holds nothing but memory, all of it from a pool that Parse frees).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace plat::html {

inline constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;

enum class NodeKind : std::uint8_t {
    Document,
    Element,
    Text,  // text, blanks and CDATA sections alike
    Comment,
};

// The namespace of an element: HTML, or foreign content inside <svg> or <math>.
enum class Space : std::uint8_t { Html, Svg, MathMl };

struct Attribute {
    std::string m_Name;   // lower-case as the tokenizer gives it
    std::string m_Value;  // character references decoded
};

struct Node {
    NodeKind m_Kind = NodeKind::Text;
    Space m_Space = Space::Html;
    std::string m_Name;  // elements: the tag name, lower-case
    std::string m_Text;  // text and comments: the content, decoded
    std::vector<Attribute> m_Attributes;
    std::uint32_t m_lFirstChild = kNoNode;
    std::uint32_t m_lNextSibling = kNoNode;
    // Where the node was written in the text parsed, as byte offsets: an element's start tag,
    // a text's or a comment's characters. Length 0 when nothing of the text stands for it (a
    // tag the parser implied). A text the parser joined from characters in several places
    // may cover more than its characters: a caller that takes the text as written compares
    // the two first.
    std::uint32_t m_lSourceStart = 0;
    std::uint32_t m_lSourceLength = 0;
};

struct Doctype {
    bool m_bPresent = false;
    std::string m_Name;
    std::string m_PublicId;
    std::string m_SystemId;
};

struct Tree {
    Doctype m_Doctype;
    std::vector<Node> m_Nodes;  // m_Nodes[0] is the document
};

// Every how many nodes Parse asks in_Continue.
inline constexpr std::uint32_t kContinueEvery = 4096;

// Parses a whole document. Invalid UTF-8 reads as U+FFFD, as a browser reads it.
Result<Tree> Parse(std::string_view in_Utf8, const std::function<bool()>& in_Continue = {},
                   std::uint64_t in_lMaxParserBytes = 0);

}  // namespace plat::html
