// The full-text tokenizer: splits code page 1252 HTML text into words and numbers their
// positions. The index (when it turns a document's text into terms) and the highlighting of
// search hits (when it finds the words of a hit in a page) both count with this one tokenizer,
// so a word's position in the index is the position at which the highlighting finds it.
//
// Words. A word is a run of word characters: ASCII letters and digits and the letters of code
// page 1252 (0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA, 0xC0-0xFF but
// 0xD7 and 0xF7). It ends at "<", a hyphen ("-", 0x96, 0x97, 0xAD), punctuation or white space;
// a "." directly followed by a word character stays inside it ("3.5", "e.g"). A character
// reference (&name; or &#N; or &#xH;) stands for its character and belongs to the word when
// that character is a word character ("caf&eacute;" is one word). A reference to a character
// the code page lacks is a word character when that character is no space, punctuation or
// symbol ("podr&#281;cznik" is one word); a character of a script written without spaces
// between words (Chinese and Japanese ideographs, kana) is a word by itself, so that a word of
// such a script is found as the phrase of its characters.
//
// Gaps. Between two words white space (blank, tab, CR, LF, FF, VT, 0xA0) and punctuation are
// skipped, and markup is skipped: a comment "<!--" to "-->", any other tag "<" + letter, "/",
// "!" or "?" to the next ">" (a "<" not followed by one of these is punctuation). A gap adds
// breaks:
//   - a line break (LF) that follows an earlier line break of the same gap with at most one
//     white-space character between them (an empty line) counts one break;
//   - the first ".", "!" or "?" of the gap counts one break when no white space stands right
//     before it or a digit follows it; a further one counts again only after some other
//     punctuation;
//   - a skipped comment "<!" name "=" value ">" with a non-empty value (a marker) counts one.
//
// Positions. The counter starts at 0; each word adds its gap's breaks plus one, and the word's
// position is the counter then. So the first word of a text without breaks before it is at 1,
// and a sentence end puts one position between the words around it.
//
// The tokenizer borrows the text; it must outlive the tokenizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::fulltext {

struct Word {
    std::size_t m_lOffset = 0;      // first byte of the word in the text
    std::size_t m_lLength = 0;      // bytes of the word in the text, references as written
    std::uint32_t m_lPosition = 0;  // see the file comment
    std::uint32_t m_lBreaks = 0;    // breaks of the gap before the word
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view in_Text) : m_Text(in_Text) {}

    // The next word; false at the end of the text.
    bool Next(Word& io_Word);

    // The word's characters with references decoded; a character that code page 1252 lacks
    // is written as the decimal reference "&#N;" (WordTerm reads it so).
    std::string WordText(const Word& in_Word) const;

private:
    std::string_view m_Text;
    std::size_t m_lAt = 0;
    std::uint32_t m_lCounter = 0;
};

// The character that the reference at in_lAt ("&...") stands for (its code page 1252 code, or
// the Unicode character above 0xFF when the code page lacks it; 0 for none), and its length in
// io_lLength; -1 when no known reference starts there.
int DecodeReference(std::string_view in_Text, std::size_t in_lAt, std::size_t& io_lLength);

// Whether the code page 1252 character is a word character (see the file comment).
bool IsWordChar(unsigned char in_Char);
// Whether a character as a reference gives it (a code page 1252 character, or a Unicode
// character above 0xFF that the code page lacks) is a word character (see the file comment).
bool IsWordCharacter(int in_lChar);
// Whether it is a word by itself (a character of a script written without spaces).
bool IsOwnWordChar(int in_lChar);

}  // namespace plat::fulltext
