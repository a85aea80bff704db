// The parts of an index document: the HTML text that the program composes for one document
// (its TEXT field), "<HTML><HEAD>" zones "</HEAD><BODY>" text "</BODY></HTML>".
//
// Zones are the elements of the head, "<" name ">" content "</" name ">", in order; an element
// without its closing tag (tag names compared without regard to case) is passed over. The body
// is everything after "</HEAD>" (its markup is left to the tokenizer); a text without a head is
// all body. The parts borrow the text.
#pragma once

#include <string_view>
#include <vector>

namespace plat::fulltext {

struct IndexZone {
    std::string_view m_Name;
    std::string_view m_Content;
};

struct IndexDocumentParts {
    std::vector<IndexZone> m_Zones;
    std::string_view m_Body;
};

IndexDocumentParts SplitIndexDocument(std::string_view in_Text);

// The values of a zone's content that stand between two field token markers ("XXX" value
// "XXX"), in order; empty values are left out.
std::vector<std::string_view> MarkedValues(std::string_view in_Content);

// The contents of the text's elements of that name ("<" name ">" or "<" name attributes ">" to
// "</" name ">", names compared without regard to case), in order; an element without its
// closing tag is passed over.
std::vector<std::string_view> ElementContents(std::string_view in_Text, std::string_view in_Name);

}  // namespace plat::fulltext
