/*
 * Turns the text of an index key expression or filter into a compact form and applies that form to
 * raw record bytes. Both Compile functions use the same lexer, look field names up in a record
 * layout, and answer text outside their small language with a refusal that quotes it. What they
 * keep is offsets, lengths and a literal, so Evaluate and Passes need neither tokens nor layout,
 * but the records given to them must follow the layout used for compiling.
 */
#include "platform/xbase/KeyExpression.h"

#include <algorithm>
#include <cstring>

namespace plat::xbase {

namespace {

// kEnd closes each token list, and the lexer also uses it for a character that starts no token. A
// kDotWord keeps both of its dots.
enum class TokenKind { kName, kDotWord, kString, kPlus, kOpen, kClose, kEquals, kEnd };

struct Token {
    TokenKind m_Kind = TokenKind::kEnd;
    std::string m_Text;  // names and dot-words upper-cased; strings without their quotes
};

// Plain ASCII ranges, so the answer does not depend on the locale and accented letters are
// refused.
bool IsNameStart(char in_c) {
    return (in_c >= 'A' && in_c <= 'Z') || (in_c >= 'a' && in_c <= 'z') || in_c == '_';
}
// Digits may continue a name but not start one: "N1" is a single name, while "1N" is refused at
// the "1".
bool IsNameChar(char in_c) {
    return IsNameStart(in_c) || (in_c >= '0' && in_c <= '9');
}

std::string Upper(std::string_view in_Text) {
    std::string result(in_Text);
    for (char& c : result) {
        c = static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c)));
    }
    return result;
}

// Builds the one message form used here, for example: unsupported index key expression "A+": a
// field name or UPPER( ) expected.
Status Refuse(std::string_view in_What, std::string_view in_Text, std::string_view in_Why) {
    return Status::Failure(ErrorCode::Unsupported, "unsupported index " + std::string(in_What) +
                                                       " \"" + std::string(in_Text) +
                                                       "\": " + std::string(in_Why));
}

// Splits an expression into tokens; refuses characters outside the language.
class Lexer {
public:
    Lexer(std::string_view in_What, std::string_view in_Text) : m_What(in_What), m_Text(in_Text) {}

    Result<std::vector<Token>> Run() {
        std::vector<Token> tokens;
        std::size_t i = 0;
        while (i < m_Text.size()) {
            char c = m_Text[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (IsNameStart(c)) {
                std::size_t start = i;
                while (i < m_Text.size() && IsNameChar(m_Text[i])) {
                    ++i;
                }
                tokens.push_back({TokenKind::kName, Upper(m_Text.substr(start, i - start))});
            } else if (c == '.') {
                // What stands between the dots is not checked here; Compile decides which words it
                // knows.
                std::size_t end = m_Text.find('.', i + 1);
                if (end == std::string_view::npos) {
                    return Refuse(m_What, m_Text, "unterminated dot-word");
                }
                tokens.push_back({TokenKind::kDotWord, Upper(m_Text.substr(i, end + 1 - i))});
                i = end + 1;
            } else if (c == '\'' || c == '"') {
                // Only the same quote mark ends a string, so "it's" in double quotes is one token.
                // There is no escape, letter case is kept, and two quotes in a row give an empty
                // string.
                std::size_t end = m_Text.find(c, i + 1);
                if (end == std::string_view::npos) {
                    return Refuse(m_What, m_Text, "unterminated string");
                }
                tokens.push_back(
                    {TokenKind::kString, std::string(m_Text.substr(i + 1, end - i - 1))});
                i = end + 1;
            } else {
                TokenKind kind = c == '+'   ? TokenKind::kPlus
                                 : c == '(' ? TokenKind::kOpen
                                 : c == ')' ? TokenKind::kClose
                                 : c == '=' ? TokenKind::kEquals
                                            : TokenKind::kEnd;
                if (kind == TokenKind::kEnd) {
                    return Refuse(m_What, m_Text, std::string("unexpected character '") + c + "'");
                }
                tokens.push_back({kind, std::string(1, c)});
                ++i;
            }
        }
        // Parsers step forward only past tokens of other kinds, so with this last token in place
        // tokens[pos] stays within the list.
        tokens.push_back({TokenKind::kEnd, {}});
        return tokens;
    }

private:
    // Views of the caller's text, which must outlive the lexer; the tokens hold copies.
    std::string_view m_What;
    std::string_view m_Text;
};

// A character field of the layout by name, or a refusal naming the expression.
Result<const FieldLayout*> CharacterField(const RecordLayout& in_Layout, const std::string& in_Name,
                                          std::string_view in_What, std::string_view in_Text) {
    const FieldLayout* pField = in_Layout.Find(in_Name);
    if (pField == nullptr) {
        return Refuse(in_What, in_Text, "no field " + in_Name);
    }
    if (pField->m_cType != 'C') {
        return Refuse(in_What, in_Text, "field " + in_Name + " is not a character field");
    }
    // The field must end within the record: offset 10 and length 5 in a 14-byte record gives 15 >
    // 14 and is refused.
    if (pField->m_lOffset + pField->m_sLength > in_Layout.m_lRecordLength) {
        return Refuse(in_What, in_Text, "field " + in_Name + " lies outside the record");
    }
    return pField;
}

}  // namespace

// Grammar: expression := term { "+" term } ; term := NAME | "UPPER" "(" expression ")".
Result<KeyExpression> KeyExpression::Compile(std::string_view in_Text,
                                             const RecordLayout& in_Layout) {
    constexpr std::string_view kWhat = "key expression";
    Result<std::vector<Token>> lexed = Lexer(kWhat, in_Text).Run();
    if (!lexed) {
        return lexed.GetStatus();
    }
    const std::vector<Token>& tokens = *lexed;
    KeyExpression result;
    result.m_Text = std::string(in_Text);
    std::size_t pos = 0;
    // A depth, not a flag, so that leaving an inner UPPER does not end the outer one: in
    // UPPER(UPPER(A)+B) the depth is 2 at A and still 1 at B, and both parts are upper-cased.
    int lUpperDepth = 0;

    // Takes itself as a parameter because a lambda cannot call itself by name. It stops at the
    // first token after a term that is not "+" and leaves pos there; the caller checks whether
    // that is the ")" or the end it needs.
    auto parseExpression = [&](auto& self) -> Status {
        while (true) {
            const Token& token = tokens[pos];
            if (token.m_Kind != TokenKind::kName) {
                return Refuse(kWhat, in_Text, "a field name or UPPER( ) expected");
            }
            ++pos;
            // UPPER counts as a function only before "(", so a field of that name can still be
            // used.
            if (token.m_Text == "UPPER" && tokens[pos].m_Kind == TokenKind::kOpen) {
                ++pos;
                ++lUpperDepth;
                if (Status inner = self(self); !inner) {
                    return inner;
                }
                --lUpperDepth;
                if (tokens[pos].m_Kind != TokenKind::kClose) {
                    return Refuse(kWhat, in_Text, "\")\" expected");
                }
                ++pos;
            } else {
                if (tokens[pos].m_Kind == TokenKind::kOpen) {
                    return Refuse(kWhat, in_Text,
                                  "function " + token.m_Text + "() is not supported");
                }
                Result<const FieldLayout*> pField =
                    CharacterField(in_Layout, token.m_Text, kWhat, in_Text);
                if (!pField) {
                    return pField.GetStatus();
                }
                // Nesting is flattened into a list of parts. With A at offset 1, length 10, and B
                // at offset 11, length 4, UPPER(A)+B gives {1, 10, true} and {11, 4, false} and a
                // key of 14 bytes.
                result.m_Parts.push_back(
                    {(*pField)->m_lOffset, (*pField)->m_sLength, lUpperDepth > 0});
                result.m_lLength += (*pField)->m_sLength;
            }
            if (tokens[pos].m_Kind != TokenKind::kPlus) {
                return {};
            }
            ++pos;
        }
    };
    if (Status parsed = parseExpression(parseExpression); !parsed) {
        return parsed;
    }
    // Catches what follows a complete expression: "A B" stops at B, and "A)" at the bracket.
    if (tokens[pos].m_Kind != TokenKind::kEnd) {
        return Refuse(kWhat, in_Text, "unexpected \"" + tokens[pos].m_Text + "\"");
    }
    if (result.m_lLength == 0 || result.m_lLength > kMaxKeyLength) {
        return Refuse(kWhat, in_Text,
                      "key length " + std::to_string(result.m_lLength) + " outside 1 to 240 bytes");
    }
    return result;
}

// The key is m_lLength bytes long whatever the record holds, and trailing blanks are kept, so each
// part has a fixed place in it.
std::string KeyExpression::Evaluate(std::span<const std::uint8_t> in_Record) const {
    // Blank first: the bytes a record cut short does not have read as blanks, which UPPER
    // leaves as they are. Each part is then copied whole, not byte by byte.
    std::string key(m_lLength, ' ');
    char* pKey = key.data();
    for (const Part& part : m_Parts) {
        // The number of bytes of the part that the record really has. A part at offset 8 of length
        // 5 in a 10-byte record holds 2, and the other 3 stay blank. The offset is compared first
        // because the unsigned subtraction would wrap for a part that starts past the end.
        const std::size_t lHeld =
            part.m_lOffset < in_Record.size()
                ? std::min<std::size_t>(part.m_sLength, in_Record.size() - part.m_lOffset)
                : 0;
        if (lHeld > 0) {
            std::memcpy(pKey, in_Record.data() + part.m_lOffset, lHeld);
        }
        if (part.m_bUpper) {
            for (std::size_t i = 0; i < lHeld; ++i) {
                pKey[i] = static_cast<char>(UpperAscii(static_cast<std::uint8_t>(pKey[i])));
            }
        }
        // Moves on by the full width, not by lHeld, so that a short part does not shift those
        // after it.
        pKey += part.m_sLength;
    }
    return key;
}

Result<FilterExpression> FilterExpression::Compile(std::string_view in_Text,
                                                   const RecordLayout& in_Layout) {
    constexpr std::string_view kWhat = "filter";
    FilterExpression result;
    result.m_Text = std::string(in_Text);
    Result<std::vector<Token>> lexed = Lexer(kWhat, in_Text).Run();
    if (!lexed) {
        return lexed.GetStatus();
    }
    const std::vector<Token>& tokens = *lexed;
    // Checks the bounds itself, so a pattern may probe past the end of a short list. Without a
    // word, any text of the right kind matches.
    auto is = [&](std::size_t in_lAt, TokenKind in_Kind, std::string_view in_Word = {}) {
        return in_lAt < tokens.size() && tokens[in_lAt].m_Kind == in_Kind &&
               (in_Word.empty() || tokens[in_lAt].m_Text == in_Word);
    };
    // Empty or blank text is not an error: it yields a filter with no condition, and its text
    // becomes empty too.
    if (is(0, TokenKind::kEnd)) {
        result.m_Text.clear();
        return result;
    }
    // Both patterns run up to kEnd, so extra tokens after a known form are refused. Names and
    // dot-words are upper-cased by then, and ".not. deleted()" matches as well.
    if (is(0, TokenKind::kDotWord, ".NOT.") && is(1, TokenKind::kName, "DELETED") &&
        is(2, TokenKind::kOpen) && is(3, TokenKind::kClose) && is(4, TokenKind::kEnd)) {
        result.m_Kind = Kind::kNotDeleted;
        return result;
    }
    if (is(0, TokenKind::kName) && is(1, TokenKind::kEquals) && is(2, TokenKind::kString) &&
        is(3, TokenKind::kEnd)) {
        Result<const FieldLayout*> pField =
            CharacterField(in_Layout, tokens[0].m_Text, kWhat, in_Text);
        if (!pField) {
            return pField.GetStatus();
        }
        result.m_Kind = Kind::kFieldEquals;
        result.m_lOffset = (*pField)->m_lOffset;
        result.m_sLength = (*pField)->m_sLength;
        // Kept with its letter case and not measured against the field; Passes deals with a text
        // longer than the field.
        result.m_Literal = tokens[2].m_Text;
        return result;
    }
    return Refuse(kWhat, in_Text, "only .NOT. DELETED() and <field> = '<text>' are supported");
}

bool FilterExpression::Passes(std::span<const std::uint8_t> in_Record) const {
    switch (m_Kind) {
        case Kind::kNone:
            return true;
        case Kind::kNotDeleted:
            // Byte 0 of a record is its deletion mark. An empty record counts as not deleted.
            return in_Record.empty() || in_Record[0] != kDeletedFlag;
        case Kind::kFieldEquals: {
            // Non-exact xBase comparison: the field, padded with blanks, begins with the text.
            for (std::size_t i = 0; i < m_Literal.size(); ++i) {
                // For a 5-byte field holding "AB   ", the text "AB" passes and "ABC" fails at its
                // third byte. Past the field's width a blank is compared instead of the next
                // field's bytes, so "AB" with four blanks passes too. An empty text passes for any
                // record.
                std::size_t at = m_lOffset + i;
                std::uint8_t byte = (i < m_sLength && at < in_Record.size()) ? in_Record[at] : ' ';
                if (byte != static_cast<std::uint8_t>(m_Literal[i])) {
                    return false;
                }
            }
            return true;
        }
    }
    return false;
}

}  // namespace plat::xbase
