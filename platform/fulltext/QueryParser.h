// The kit's query language, parsed into Xapian queries. This header belongs to the kit library
// (it names Xapian types); the program reaches searches through FullText.h only.
//
// Texts are code page 1252. Operators are written in angle brackets, their names compared
// without regard to letter case; blanks, tabs and line breaks separate tokens.
//
// Operands
//   word          a run of characters up to a blank, "(", ")", ",", "<", "[", a double quote,
//                 or ">=". The run is split into words by the shared tokenizer (Tokenizer.h)
//                 exactly as the index splits text, and lower-cased as the index is; a run
//                 of several words ("don't" -> "don", "t") is the phrase of those words, a
//                 run without words matches nothing.
//   "literal"     a quoted literal; \" stands for a double quote inside it and \\ for a
//                 backslash, and the literal "\" is the backslash itself. It is read as a
//                 word run (so "and" is the word and, never the operator); word forms
//                 written at its start ("<WORD>and") apply to it.
//   XXXvalueXXX   a value between two field token markers (also when it is a quoted literal,
//                 or when the value itself is one: XXX"value"XXX): the value's boolean term
//                 in the zone that the operand is searched in (IndexTerms.h ValueTerm);
//                 outside a zone it is the body word that the markers and value make.
//   Words next to each other with no operator between them form a phrase: consecutive
//   positions, in order.
//
// Word forms (before a word or a literal): <WORD> the word itself (the default); <CASE>
//   the word itself (the index keeps one letter case, so case cannot be told apart);
//   <STEM> every word with the word's stem in the collection's language (the word itself
//   where the collection has no stemmer); <SOUNDEX> and <THESAURUS> the word itself (Xapian
//   gives no sound-alike forms, and the collections carry no synonyms).
//   <MANY> before a word or a group makes the query ranked (see Ranking).
//
// Zones. operand <IN> ZONE searches the operand in the named zone of the documents (terms
//   with the zone's prefix, IndexTerms.h); an inner <IN> wins over an outer one. A zone name
//   that cannot be a zone (IndexTerms.h IsValidZoneName) matches nothing.
//
// Boolean operators, from the loosest to the tightest binding, left to right:
//   a <OR> b, a <ACCRUE> b, a , b      either (ACCRUE also ranks the query)
//   a <AND> b, a <NOT> b, a b          both; a but not b; juxtaposed words form a phrase,
//                                      juxtaposed other operands are joined by AND
//   a <NEAR> b                         both within kNearWindow positions (ranked)
//   <NOT> a                            every document but those of a, so that
//                                      "a <AND> <NOT> b" is a without b and
//                                      "a <OR> <NOT> b" is a or anything without b
//   [n] a                              a with its weight scaled by n / 100 (ranked)
//   ( a )                              grouping
//
// Proximity, over the positions that the shared tokenizer gives (a sentence end or an empty
// line leaves one position free, so words around it are one position further apart):
//   <PHRASE>( w1 w2 ... )              the words at consecutive positions, in order
//   <SENTENCE>( w1, w2, ... )          all words within kSentenceWindow positions
//   <PARAGRAPH>( w1, w2, ... )         all words within kParagraphWindow positions
//   <ORDER> before SENTENCE or PARAGRAPH: the words in the given order within the window.
//   The arguments are words or word runs, separated by "," or blanks; a word run in a window
//   counts its words as arguments of the window.
//
// Fields (a field name written right before the operator):
//   NAME<=v, NAME>=v                   the value of the zone's value slot (date zones keep
//                                      their date word there, FullText.h) compared as text;
//                                      a zone without a slot matches nothing
//   NAME<SUBSTRING>v                   the zone holds the term v (date zones keep the
//                                      month-day part of their date word as a term of its
//                                      own, so "M03D15" finds every 15 March)
//   TITLE<STARTS>"v"                   the document's TITLE value starts with v, both taken
//                                      as their tokenizer words joined by single blanks and
//                                      lower-cased ("cat -" and "Cat" both start "cat - x",
//                                      which reads "cat x"); any other field: nothing
//
// Ranking. A query is ranked when it uses <MANY>, <ACCRUE>, <NEAR> or a weight [n], and for
// the free-text parser; an unranked query weighs every hit alike (boolean weighting).
//
// Free text (parser kind kFreeText): the whole text is plain words (the tokenizer's), none of
// them an operator; the hits are the documents holding any of the words or of their stems,
// ranked.
//
// Errors: a text that does not follow the language answers InvalidName naming the offset of
// the fault; nesting deeper than kMaxDepth is refused the same way, and so is a free text
// longer than kMaxQueryBytes or of more than kMaxQueryTerms words, or a query-language text of
// more than kQueryLanguageGrowth times either (its words, operators and brackets counted), so
// that what a query costs stays bounded.
//
// Cost. Parsing and building take time linear in the text. An unranked OR (and the free text)
// leaves out the terms that the collection lacks and repeated alternatives, which change
// nothing it matches; the free text weighs a repeated word as often as it is written. An
// unranked OR of many terms, and a free text of many terms (64 and more), read the terms'
// postings term after term into one table of the documents, once per search, as far as the
// documents matched so far (a window of a search at a time), whose cost grows with the postings,
// where the engine's OR of many terms grows with their square. The free text's union ranks a
// document by the sum, over the terms it holds, of times written * log(1 + documents / documents
// holding the term)
// * wdf / (wdf + 1): rarer and more frequent words weigh more, as in the engine's weighting of
// a shorter free text, but without its document length normalisation, so that the weights
// (and so the order among hits) of a long free text differ from the engine's.
#pragma once

#include <xapian.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/fulltext/FullText.h"

namespace plat::fulltext {

inline constexpr Xapian::termpos kNearWindow = 1000;
inline constexpr Xapian::termpos kSentenceWindow = 20;
inline constexpr Xapian::termpos kParagraphWindow = 80;
inline constexpr int kMaxDepth = 100;
// The most words that one stem stands for inside a proximity operator.
inline constexpr std::size_t kMaxStemForms = 64;

// What the parser needs of the collection it parses for.
struct QueryEnvironment {
    Xapian::Stem m_Stem;  // none: no stemming
    // The value slot of a zone (upper-case name), or -1 when the zone has none.
    std::function<int(const std::string&)> m_SlotOf;
    // The collection's words, to find the forms of a stem within proximity operators (the
    // stems of the index carry no positions); null: only the word itself.
    const Xapian::Database* m_pDatabase = nullptr;
    // Where the unions of many terms (see Cost) stop reading their terms' postings for now: a
    // search that matches a window of documents sets it to the window's end while it does, so
    // that each step reads only its window's postings. Null or 0: no limit.
    std::shared_ptr<const Xapian::docid> m_pReadLimit;
};

// A word that a search hit may show: a term of the index, or every term of that prefix whose
// stem is m_Stem. Words under <NOT> are not hit words. A word of a phrase shows only where the
// whole phrase stands: its words of one m_lPhrase at consecutive positions, m_lPlace apart
// from the phrase's first word.
struct HitWord {
    std::string m_Prefix;              // the zone prefix, empty for the body
    std::string m_Term;                // the whole term, prefix included; empty for a stem
    std::string m_Stem;                // the stem, without the prefix; empty for an exact term
    std::uint32_t m_lPhrase = 0;       // 0: no phrase; else the phrase's number, from 1 on
    std::uint32_t m_lPlace = 0;        // the word's place in its phrase, from 0 on
    std::uint32_t m_lPhraseWords = 0;  // the number of words of the phrase
};

struct ParsedQuery {
    Xapian::Query m_Query;
    bool m_bRanked = false;
    // The query weighs its hits itself (a long free text's union): the engine's percentages,
    // which count matching terms, do not apply; a hit's score is its weight's share of the
    // best hit's weight.
    bool m_bOwnWeights = false;
    std::vector<HitWord> m_HitWords;
};

Result<ParsedQuery> ParseQuery(std::string_view in_Text, QueryParserKind in_Kind,
                               const QueryEnvironment& in_Environment);

// The form in which a title is compared with the start of a title search: its tokenizer
// words, lower-cased, joined by single blanks (code page 1252).
std::string TitleStartKey(std::string_view in_Title);

}  // namespace plat::fulltext
