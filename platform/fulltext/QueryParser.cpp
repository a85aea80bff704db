/*
 * Turns query text into a Xapian query, a ranked flag and a list of hit words. Query language text
 * passes through three stages: Lexer cuts it into tokens closed by an End token, Parser makes a
 * tree of Nodes by recursive descent, and Builder walks the tree and hands zone and negation down
 * as arguments. Free text skips the first two stages and goes to Builder::FreeText. Whether the
 * query is ranked is known only after parsing, and it must reach the Builder before Build runs,
 * because only unranked queries may drop alternatives. Large unweighted ORs and long free texts
 * are answered by TermUnionSource, whose copies share one table of documents.
 */
#include "platform/fulltext/QueryParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/fs/CodePage.h"
#include "platform/fulltext/FullText.h"
#include "platform/fulltext/IndexTerms.h"
#include "platform/fulltext/Tokenizer.h"

namespace plat::fulltext {

namespace {

// ---- Tokens ------------------------------------------------------------------------------

enum class Op {
    And,
    Or,
    Not,
    In,
    // ParseForms takes the operators from here to Many, and Order, as prefixes of an operand. Of
    // the word forms only Stem changes the matching; Word, Case, Soundex and Thesaurus are
    // accepted and all ask for the plain word.
    Word,
    Stem,
    Case,
    Soundex,
    Thesaurus,
    Many,
    Accrue,
    Near,
    Phrase,
    Sentence,
    Paragraph,
    Order,
    Starts,
    Substring,
    // Le and Ge are written as signs and not as names, so the lexer sets them directly and
    // kOpNames has no entry for them.
    Le,
    Ge,
};

struct OpName {
    std::string_view m_Name;
    Op m_Op;
};

// Names stand here in upper case because ReadOperator upper-cases what it read before it compares.
// A new entry needs the array size raised, and a name of more than 16 characters would be refused
// before the table is searched.
constexpr std::array<OpName, 18> kOpNames = {{
    {"AND", Op::And},
    {"OR", Op::Or},
    {"NOT", Op::Not},
    {"IN", Op::In},
    {"WORD", Op::Word},
    {"STEM", Op::Stem},
    {"CASE", Op::Case},
    {"SOUNDEX", Op::Soundex},
    {"THESAURUS", Op::Thesaurus},
    {"MANY", Op::Many},
    {"ACCRUE", Op::Accrue},
    {"NEAR", Op::Near},
    {"PHRASE", Op::Phrase},
    {"SENTENCE", Op::Sentence},
    {"PARAGRAPH", Op::Paragraph},
    {"ORDER", Op::Order},
    {"STARTS", Op::Starts},
    {"SUBSTRING", Op::Substring},
}};

// Marked is a value between two field token markers; Bare is an unquoted run of characters that
// may still hold several words for the tokenizer.
enum class Tok { End, Open, Close, Comma, Operator, Weight, Literal, Marked, Bare };

// m_Op counts only for the kind Operator and m_lWeight only for Weight; for other kinds they keep
// their defaults.
struct Token {
    Tok m_Kind = Tok::End;
    Op m_Op = Op::And;
    std::string m_Text;  // literal, marked value or bare run
    int m_lWeight = 0;
    // Byte position in the query text, used for error messages.
    std::size_t m_lOffset = 0;
};

bool IsBlank(char in_Char) {
    return in_Char == ' ' || in_Char == '\t' || in_Char == '\r' || in_Char == '\n' ||
           in_Char == '\f' || in_Char == '\v';
}

char UpperAscii(char in_Char) {
    return (in_Char >= 'a' && in_Char <= 'z') ? static_cast<char>(in_Char - 'a' + 'A') : in_Char;
}

Status SyntaxError(std::size_t in_lOffset, const std::string& in_What) {
    return Status::Failure(ErrorCode::InvalidName,
                           "query text at offset " + std::to_string(in_lOffset) + ": " + in_What);
}

// Reads the text once from front to back, m_lAt being the next unread byte. The text is borrowed
// and must outlive the lexer; the tokens own their strings and do not depend on it.
class Lexer {
public:
    explicit Lexer(std::string_view in_Text) : m_Text(in_Text) {}

    // The list that comes back ends with a token of kind End, also for an empty text. Parser::Peek
    // relies on that, since it takes the last token for everything past the end.
    Result<std::vector<Token>> Run() {
        std::vector<Token> tokens;
        for (;;) {
            while (m_lAt < m_Text.size() && IsBlank(m_Text[m_lAt])) {
                ++m_lAt;
            }
            Token token;
            token.m_lOffset = m_lAt;
            if (m_lAt == m_Text.size()) {
                tokens.push_back(token);
                return tokens;
            }
            if (Status read = Read(token); !read) {
                return read;
            }
            tokens.push_back(std::move(token));
        }
    }

private:
    // Called with m_lAt on a character that is not blank. On success it has consumed at least one
    // character, without which the loop in Run would not end.
    Status Read(Token& io_Token) {
        const char c = m_Text[m_lAt];
        switch (c) {
            case '(':
                io_Token.m_Kind = Tok::Open;
                ++m_lAt;
                return {};
            case ')':
                io_Token.m_Kind = Tok::Close;
                ++m_lAt;
                return {};
            case ',':
                io_Token.m_Kind = Tok::Comma;
                ++m_lAt;
                return {};
            case '[':
                return ReadWeight(io_Token);
            case '<':
                return ReadOperator(io_Token);
            case '"': {
                io_Token.m_Kind = Tok::Literal;
                return ReadLiteral(io_Token.m_Text);
            }
            default:
                break;
        }
        // A ">" without "=" falls through and becomes part of a bare run.
        if (c == '>' && m_lAt + 1 < m_Text.size() && m_Text[m_lAt + 1] == '=') {
            io_Token.m_Kind = Tok::Operator;
            io_Token.m_Op = Op::Ge;
            m_lAt += 2;
            return {};
        }
        // Tried before the bare run, since the marker consists of ordinary letters. When no
        // closing marker follows, the same letters are read as bare text.
        if (m_Text.substr(m_lAt, kFieldTokenMarker.size()) == kFieldTokenMarker &&
            ReadMarked(io_Token)) {
            return {};
        }
        io_Token.m_Kind = Tok::Bare;
        const std::size_t lStart = m_lAt;
        // The first character passes this test in any case: the switch and the tests above have
        // taken every character that ends a run.
        while (m_lAt < m_Text.size() && !EndsBare(m_lAt)) {
            ++m_lAt;
        }
        io_Token.m_Text = std::string(m_Text.substr(lStart, m_lAt - lStart));
        return {};
    }

    // A run also ends where the next token can begin without a blank: "TITLE>=abc" gives a bare
    // "TITLE", the operator and a bare "abc". A lone ">" or "]" and a marker in the middle of a
    // run do not end it.
    bool EndsBare(std::size_t in_lAt) const {
        const char c = m_Text[in_lAt];
        if (IsBlank(c) || c == '(' || c == ')' || c == ',' || c == '"' || c == '<' || c == '[') {
            return true;
        }
        return c == '>' && in_lAt + 1 < m_Text.size() && m_Text[in_lAt + 1] == '=';
    }

    Status ReadWeight(Token& io_Token) {
        const std::size_t lStart = m_lAt;
        std::size_t lAt = m_lAt + 1;
        int lWeight = 0;
        // Stopping once the number has reached 100000 keeps the int from overflowing. "[123456]"
        // is still read whole; in "[1000000]" the loop stops before the last digit, and the test
        // for "]" then refuses it.
        while (lAt < m_Text.size() && m_Text[lAt] >= '0' && m_Text[lAt] <= '9' &&
               lWeight < 100000) {
            lWeight = lWeight * 10 + (m_Text[lAt] - '0');
            ++lAt;
        }
        // The first condition refuses "[]", where no digit was read.
        if (lAt == m_lAt + 1 || lAt >= m_Text.size() || m_Text[lAt] != ']') {
            return SyntaxError(lStart, "a weight is a number in brackets");
        }
        io_Token.m_Kind = Tok::Weight;
        io_Token.m_lWeight = lWeight;
        m_lAt = lAt + 1;
        return {};
    }

    Status ReadOperator(Token& io_Token) {
        const std::size_t lStart = m_lAt;
        io_Token.m_Kind = Tok::Operator;
        // Tested before the search for ">", because "<=" has no closing sign and would otherwise
        // swallow text up to some later ">".
        if (m_lAt + 1 < m_Text.size() && m_Text[m_lAt + 1] == '=') {
            io_Token.m_Op = Op::Le;
            m_lAt += 2;
            return {};
        }
        const std::size_t lClose = m_Text.find('>', m_lAt + 1);
        // The length limit keeps a stray "<" from pairing with a ">" far along in the text; the
        // error then names the place of the "<".
        if (lClose == std::string_view::npos || lClose - m_lAt - 1 > 16) {
            return SyntaxError(lStart, "an operator is not closed by \">\"");
        }
        std::string name;
        for (const char c : m_Text.substr(m_lAt + 1, lClose - m_lAt - 1)) {
            name += UpperAscii(c);
        }
        for (const OpName& entry : kOpNames) {
            if (entry.m_Name == name) {
                io_Token.m_Op = entry.m_Op;
                m_lAt = lClose + 1;
                return {};
            }
        }
        return SyntaxError(lStart, "no operator <" + name + ">");
    }

    // A quoted literal at m_lAt; \" is a double quote and \\ a backslash, and the literal "\"
    // is a backslash too.
    Status ReadLiteral(std::string& io_Text) {
        const std::size_t lStart = m_lAt;
        ++m_lAt;
        // After the opening quote stands a backslash and a quote, which is either a whole literal
        // holding one backslash or the start of a longer one with an escaped quote. The character
        // behind decides: at the end of the text the value is a backslash, while with abc and
        // another quote behind it the value is a quote followed by abc.
        if (m_Text.substr(m_lAt, 2) == "\\\"" && !ContinuesAfterQuote(m_lAt + 2)) {
            io_Text = "\\";
            m_lAt += 2;
            return {};
        }
        while (m_lAt < m_Text.size()) {
            const char c = m_Text[m_lAt];
            if (c == '\\' && m_lAt + 1 < m_Text.size() &&
                (m_Text[m_lAt + 1] == '"' || m_Text[m_lAt + 1] == '\\')) {
                // A backslash before another character is no escape and stays in the value, so a\b
                // is read as a\b.
                io_Text += m_Text[m_lAt + 1];
                m_lAt += 2;
                continue;
            }
            ++m_lAt;
            if (c == '"') {
                return {};
            }
            io_Text += c;
        }
        return SyntaxError(lStart, "a quoted literal is not closed");
    }

    // Whether a literal opened before in_lAt - 2 goes on past the quote at in_lAt - 1: true
    // when a closing quote still follows within the same literal-like run.
    bool ContinuesAfterQuote(std::size_t in_lAt) const {
        // Only the one place behind the quote is looked at. The end of the text, a blank, ")",
        // ",", "<" or a marker can follow a finished literal; with another character the quote
        // counts as escaped.
        if (in_lAt >= m_Text.size()) {
            return false;
        }
        const char c = m_Text[in_lAt];
        if (IsBlank(c) || c == ')' || c == ',' || c == '<') {
            return false;
        }
        return m_Text.substr(in_lAt, kFieldTokenMarker.size()) != kFieldTokenMarker;
    }

    // A value between two markers; false (nothing read) when no closing marker follows.
    bool ReadMarked(Token& io_Token) {
        const std::size_t lMarker = kFieldTokenMarker.size();
        const std::size_t lStart = m_lAt;
        // The quoted form, marker, literal, marker, lets a value contain the marker letters or a
        // quote. It counts only if the closing marker follows the literal directly.
        if (lStart + lMarker < m_Text.size() && m_Text[lStart + lMarker] == '"') {
            m_lAt = lStart + lMarker;
            std::string value;
            if (ReadLiteral(value) && m_Text.substr(m_lAt, lMarker) == kFieldTokenMarker) {
                io_Token.m_Kind = Tok::Marked;
                io_Token.m_Text = std::move(value);
                m_lAt += lMarker;
                return true;
            }
            // ReadLiteral has moved m_lAt, so it is put back and the caller can read the same
            // place as a bare run.
            m_lAt = lStart;
            return false;
        }
        // The nearest closing marker ends the value, and blanks, commas and brackets before it
        // belong to the value. "XXXaXXX" has its closing marker at 4, which gives the one
        // character at 3, and reading goes on at 7.
        const std::size_t lEnd = m_Text.find(kFieldTokenMarker, lStart + lMarker);
        if (lEnd == std::string_view::npos) {
            return false;
        }
        io_Token.m_Kind = Tok::Marked;
        io_Token.m_Text = std::string(m_Text.substr(lStart + lMarker, lEnd - lStart - lMarker));
        m_lAt = lEnd + lMarker;
        return true;
    }

    std::string_view m_Text;
    std::size_t m_lAt = 0;
};

// ---- Syntax tree -------------------------------------------------------------------------

struct QueryWord {
    // Letter case is still as written; WordTerm folds it when the term is made.
    std::string m_Word;  // code page 1252, as the tokenizer gives it
    bool m_bStem = false;
};

enum class NodeKind {
    Words,      // a word or the phrase of several
    Marked,     // a value between markers
    And,        // every child
    Or,         // any child
    AndNot,     // the first child without the others
    Not,        // every document without the child
    Weight,     // the child, weight scaled
    Zone,       // the child in a zone
    Window,     // the words within a window
    Relation,   // a value slot compared
    Starts,     // a title start
    Substring,  // a zone term
};

// One type serves all kinds, and a kind leaves the fields it has no use for at their defaults.
// Children are held by value, so a node owns its whole subtree and moving it is cheap.
struct Node {
    NodeKind m_Kind = NodeKind::Words;
    std::vector<Node> m_Children;
    std::vector<QueryWord> m_Words;
    std::string m_Text;     // zone, marked value, field
    std::string m_Operand;  // relation operand
    Op m_Op = Op::And;
    // The written weight divided by 100, so 1.0 leaves the child's weight as it is.
    double m_dScale = 1.0;
    // Width in word positions. ParseWindow uses 0 for a phrase, which it then turns into a Words
    // node.
    Xapian::termpos m_lWindow = 0;
    bool m_bOrdered = false;
    // Also set on phrases, windows and zones. Join, ParseAnd and ParseNear do not extend such a
    // node but put it beside the next operand as a unit.
    bool m_bGrouped = false;  // came from parentheses: never merged into a phrase
};

// The tokenizer's words of a run of text.
std::vector<std::string> SplitWords(std::string_view in_Text) {
    // Free text, bare runs, literals, marked values without a zone and titles are all cut here, so
    // the same rules hold for each of them. Order and repetitions are kept.
    std::vector<std::string> words;
    Tokenizer tokenizer(in_Text);
    Word word;
    while (tokenizer.Next(word)) {
        words.push_back(tokenizer.WordText(word));
    }
    return words;
}

struct WordForm {
    bool m_bStem = false;
    bool m_bAny = false;  // a form or <MANY> was written
};

// Recursive descent, the loosest binding first: ParseOr, ParseAnd, ParseNear, ParseUnary,
// ParsePrimary. So "a <OR> b <AND> c" is a or (b and c). Each method starts on the current token,
// consumes what belongs to it and leaves the first token it cannot use to its caller.
class Parser {
public:
    // The list must not be empty, since Peek subtracts one from its size; what Lexer::Run returns
    // always meets this.
    explicit Parser(std::vector<Token> in_Tokens) : m_Tokens(std::move(in_Tokens)) {}

    Result<Node> Run() {
        Result<Node> node = ParseOr(0);
        if (!node) {
            return node;
        }
        // A token can be left over although parsing went well, for example a ")" that was never
        // opened.
        if (Peek().m_Kind != Tok::End) {
            return SyntaxError(Peek().m_lOffset, "unexpected text after the query");
        }
        return node;
    }

    // Complete only after parsing. ACCRUE, NEAR, MANY or a weight anywhere in the text makes the
    // whole query ranked.
    bool IsRanked() const { return m_bRanked; }

private:
    const Token& Peek(std::size_t in_lAhead = 0) const {
        // Clamped to the last token, so looking ahead at the end sees End and never leaves the
        // list.
        return m_Tokens[std::min(m_lAt + in_lAhead, m_Tokens.size() - 1)];
    }
    bool PeekOp(Op in_Op, std::size_t in_lAhead = 0) const {
        const Token& token = Peek(in_lAhead);
        return token.m_Kind == Tok::Operator && token.m_Op == in_Op;
    }
    // Stays on the last token, so End can be looked at again and again but not passed.
    void Advance() {
        if (m_lAt + 1 < m_Tokens.size()) {
            ++m_lAt;
        }
    }

    static Status TooDeep(const Token& in_Token) {
        return SyntaxError(in_Token.m_lOffset, "the query nests too deep");
    }

    // Appends in_Right to an n-ary node of that kind, or makes one.
    static Node Join(NodeKind in_Kind, Node in_Left, Node in_Right) {
        // Chains become flat: a, b and c joined by AND are three children of one node and not two
        // nested nodes. For AndNot this means the first child without each of the later ones. A
        // left side in parentheses is kept whole and becomes the first child of a new node.
        if (in_Left.m_Kind == in_Kind && !in_Left.m_bGrouped) {
            in_Left.m_Children.push_back(std::move(in_Right));
            return in_Left;
        }
        Node node;
        node.m_Kind = in_Kind;
        node.m_Children.push_back(std::move(in_Left));
        node.m_Children.push_back(std::move(in_Right));
        return node;
    }

    Result<Node> ParseOr(int in_lDepth) {
        // The depth grows only where parsing nests, in parentheses and behind a leading NOT or
        // weight. The limit bounds the recursion here and likewise that of Builder::Build over the
        // finished tree.
        if (in_lDepth > kMaxDepth) {
            return TooDeep(Peek());
        }
        Result<Node> left = ParseAnd(in_lDepth);
        if (!left) {
            return left;
        }
        Node node = std::move(left).Value();
        while (PeekOp(Op::Or) || PeekOp(Op::Accrue) || Peek().m_Kind == Tok::Comma) {
            // Has to happen before Advance, because PeekOp looks at the current token. ACCRUE
            // matches as OR does and differs in making the query ranked.
            m_bRanked = m_bRanked || PeekOp(Op::Accrue);
            Advance();
            Result<Node> right = ParseAnd(in_lDepth);
            if (!right) {
                return right;
            }
            node = Join(NodeKind::Or, std::move(node), std::move(right).Value());
        }
        return node;
    }

    // Tells ParseAnd whether two operands stand side by side without an operator. NOT is missing
    // because ParseAnd looks for it first; IN, NEAR and the field operators are missing because
    // they continue an operand and cannot begin one.
    bool StartsOperand() const {
        const Token& token = Peek();
        switch (token.m_Kind) {
            case Tok::Open:
            case Tok::Weight:
            case Tok::Literal:
            case Tok::Marked:
            case Tok::Bare:
                return true;
            case Tok::Operator:
                return token.m_Op == Op::Word || token.m_Op == Op::Stem || token.m_Op == Op::Case ||
                       token.m_Op == Op::Soundex || token.m_Op == Op::Thesaurus ||
                       token.m_Op == Op::Many || token.m_Op == Op::Phrase ||
                       token.m_Op == Op::Sentence || token.m_Op == Op::Paragraph ||
                       token.m_Op == Op::Order;
            default:
                return false;
        }
    }

    Result<Node> ParseAnd(int in_lDepth) {
        Result<Node> left = ParseNear(in_lDepth);
        if (!left) {
            return left;
        }
        Node node = std::move(left).Value();
        for (;;) {
            NodeKind kind = NodeKind::And;
            bool bJuxtaposed = false;
            // AND NOT and a plain NOT between two operands mean the same, the left side without
            // the right one.
            if (PeekOp(Op::And)) {
                Advance();
                if (PeekOp(Op::Not)) {
                    Advance();
                    kind = NodeKind::AndNot;
                }
            } else if (PeekOp(Op::Not)) {
                Advance();
                kind = NodeKind::AndNot;
            } else if (StartsOperand()) {
                bJuxtaposed = true;
            } else {
                // OR, ACCRUE, a comma, a closing parenthesis or the end: for the caller to deal
                // with.
                return node;
            }
            Result<Node> right = ParseNear(in_lDepth);
            if (!right) {
                return right;
            }
            Node rightNode = std::move(right).Value();
            if (kind == NodeKind::AndNot) {
                // "red wine" comes as two bare tokens and becomes one Words node, that is, a
                // phrase. With AND between them, or with either in parentheses, they stay two
                // operands that must both match. Once the left side is an And node a further word
                // joins it as a child: "a <AND> b c" asks for three separate words.
                node = Join(NodeKind::AndNot, std::move(node), std::move(rightNode));
            } else if (node.m_Kind == NodeKind::Words && rightNode.m_Kind == NodeKind::Words &&
                       !node.m_bGrouped && !rightNode.m_bGrouped && bJuxtaposed) {
                // Juxtaposed words: one phrase.
                for (QueryWord& word : rightNode.m_Words) {
                    node.m_Words.push_back(std::move(word));
                }
            } else {
                node = Join(NodeKind::And, std::move(node), std::move(rightNode));
            }
        }
    }

    Result<Node> ParseNear(int in_lDepth) {
        Result<Node> left = ParseUnary(in_lDepth);
        if (!left) {
            return left;
        }
        Node node = std::move(left).Value();
        while (PeekOp(Op::Near)) {
            m_bRanked = true;
            Advance();
            Result<Node> right = ParseUnary(in_lDepth);
            if (!right) {
                return right;
            }
            // The first NEAR wraps the left operand in a window and the following ones add to it,
            // so a, b and c joined by NEAR share one window. A window that came from parentheses,
            // or from SENTENCE or PARAGRAPH, becomes a child instead.
            if (node.m_Kind != NodeKind::Window || node.m_bGrouped ||
                node.m_lWindow != kNearWindow) {
                Node window;
                window.m_Kind = NodeKind::Window;
                window.m_lWindow = kNearWindow;
                window.m_Children.push_back(std::move(node));
                node = std::move(window);
            }
            node.m_Children.push_back(std::move(right).Value());
        }
        return node;
    }

    Result<Node> ParseUnary(int in_lDepth) {
        // Tested here too, since a row of NOTs or weights recurses through this method without
        // passing ParseOr.
        if (in_lDepth > kMaxDepth) {
            return TooDeep(Peek());
        }
        // Reached where no left operand stands before the NOT. With one, ParseAnd has already
        // taken the operator and made an AndNot.
        if (PeekOp(Op::Not)) {
            Advance();
            Result<Node> child = ParseUnary(in_lDepth + 1);
            if (!child) {
                return child;
            }
            Node node;
            node.m_Kind = NodeKind::Not;
            node.m_Children.push_back(std::move(child).Value());
            return node;
        }
        if (Peek().m_Kind == Tok::Weight) {
            m_bRanked = true;
            const int lWeight = Peek().m_lWeight;
            Advance();
            Result<Node> child = ParseUnary(in_lDepth + 1);
            if (!child) {
                return child;
            }
            Node node;
            node.m_Kind = NodeKind::Weight;
            // "[50]" scales by 0.5 and "[200]" by 2. The weight covers just the operand behind it:
            // in "[50] a b" the b keeps its full weight, and the two are joined by And.
            node.m_dScale = lWeight / 100.0;
            node.m_Children.push_back(std::move(child).Value());
            return node;
        }
        return ParsePrimary(in_lDepth);
    }

    // Word forms and <MANY>, <ORDER> before an operand.
    WordForm ParseForms(bool& io_bOrdered) {
        // The last word form written decides, so STEM followed by WORD gives the plain word. MANY
        // and ORDER do not touch the form; they set the ranked flag and io_bOrdered.
        WordForm form;
        for (;;) {
            const Token& token = Peek();
            if (token.m_Kind != Tok::Operator) {
                return form;
            }
            switch (token.m_Op) {
                case Op::Stem:
                    form.m_bStem = true;
                    break;
                case Op::Word:
                case Op::Case:
                case Op::Soundex:
                case Op::Thesaurus:
                    form.m_bStem = false;
                    break;
                case Op::Many:
                    m_bRanked = true;
                    break;
                case Op::Order:
                    io_bOrdered = true;
                    break;
                default:
                    // Operators such as PHRASE or NOT are no forms and stay unread for the caller.
                    return form;
            }
            form.m_bAny = true;
            Advance();
        }
    }

    // The words of a bare run or a literal (whose own leading forms apply to it).
    Node WordsOf(std::string_view in_Text, WordForm in_Form) {
        std::string_view text = in_Text;
        bool bOrdered = false;
        // Forms written inside a literal, before its word.
        while (!text.empty() && text.front() == '<') {
            const std::size_t lClose = text.find('>');
            if (lClose == std::string_view::npos) {
                break;
            }
            // The form goes through a lexer and a parser of its own, so that it follows the same
            // rules as outside a literal. The piece handed over ends with the ">", hence tokens
            // hold the operator and End.
            Lexer lexer(text.substr(0, lClose + 1));
            Result<std::vector<Token>> tokens = lexer.Run();
            if (!tokens || tokens->front().m_Kind != Tok::Operator) {
                break;
            }
            Parser inner(std::move(tokens).Value());
            const WordForm innerForm = inner.ParseForms(bOrdered);
            // An operator that is no form, AND for example, is left in the text and goes to the
            // tokenizer with the rest.
            if (!innerForm.m_bAny) {
                break;
            }
            in_Form.m_bStem = innerForm.m_bStem;
            // The inner parser has its own flag, so a MANY inside the literal would be lost
            // without this line.
            m_bRanked = m_bRanked || inner.IsRanked();
            text.remove_prefix(lClose + 1);
        }
        Node node;
        node.m_Kind = NodeKind::Words;
        // Several words in one run or literal make a phrase. Text in which the tokenizer finds no
        // word leaves the node empty, and WordsQuery answers that with no documents.
        for (std::string& word : SplitWords(text)) {
            node.m_Words.push_back({std::move(word), in_Form.m_bStem});
        }
        return node;
    }

    static Node MarkedOf(std::string in_Value) {
        Node node;
        node.m_Kind = NodeKind::Marked;
        node.m_Text = std::move(in_Value);
        return node;
    }

    // A literal holding a marked value is that value.
    Node LiteralOf(const std::string& in_Text, WordForm in_Form) {
        const std::size_t lMarker = kFieldTokenMarker.size();
        // The size must exceed two markers, otherwise two markers with nothing between them would
        // count as an empty value. "XXXParisXXX" has 11 characters, which leaves the 5 from
        // position 3 on.
        if (in_Text.size() > 2 * lMarker && in_Text.substr(0, lMarker) == kFieldTokenMarker &&
            in_Text.substr(in_Text.size() - lMarker) == kFieldTokenMarker) {
            return MarkedOf(in_Text.substr(lMarker, in_Text.size() - 2 * lMarker));
        }
        return WordsOf(in_Text, in_Form);
    }

    Result<Node> ParsePrimary(int in_lDepth) {
        bool bOrdered = false;
        // The forms affect literals and bare runs, and ORDER affects a following SENTENCE or
        // PARAGRAPH. Before a parenthesis or a marked value they are consumed, and the form itself
        // has no effect.
        const WordForm form = ParseForms(bOrdered);
        const Token token = Peek();
        Node node;
        if (token.m_Kind == Tok::Operator &&
            (token.m_Op == Op::Phrase || token.m_Op == Op::Sentence ||
             token.m_Op == Op::Paragraph)) {
            Advance();
            Result<Node> window = ParseWindow(token, bOrdered);
            if (!window) {
                return window;
            }
            node = std::move(window).Value();
        } else if (token.m_Kind == Tok::Open) {
            Advance();
            // A parenthesis starts again at the loosest level, one step deeper.
            Result<Node> inner = ParseOr(in_lDepth + 1);
            if (!inner) {
                return inner;
            }
            if (Peek().m_Kind != Tok::Close) {
                return SyntaxError(Peek().m_lOffset, "\")\" expected");
            }
            Advance();
            node = std::move(inner).Value();
            // Keeps the borders of the parenthesis: without the mark "(a) b" would melt into the
            // phrase "a b".
            node.m_bGrouped = true;
        } else if (token.m_Kind == Tok::Literal) {
            Advance();
            node = LiteralOf(token.m_Text, form);
        } else if (token.m_Kind == Tok::Marked) {
            Advance();
            node = MarkedOf(token.m_Text);
        } else if (token.m_Kind == Tok::Bare) {
            Advance();
            // Whether a bare run is a field name shows only in the token behind it. A quoted
            // literal is not looked at this way, so field names are written without quotes.
            if (Peek().m_Kind == Tok::Operator &&
                (PeekOp(Op::Le) || PeekOp(Op::Ge) || PeekOp(Op::Starts) || PeekOp(Op::Substring))) {
                Result<Node> field = ParseField(token);
                if (!field) {
                    return field;
                }
                node = std::move(field).Value();
            } else {
                node = WordsOf(token.m_Text, form);
            }
        } else {
            return SyntaxError(token.m_lOffset, "an operand expected");
        }
        bool bZoned = false;
        // IN binds to the operand directly before it: "a b <IN> st" looks for b in the zone and
        // for a in the body, while "(a b) <IN> st" looks for the phrase in the zone.
        while (PeekOp(Op::In)) {
            Advance();
            if (Peek().m_Kind != Tok::Bare) {
                return SyntaxError(Peek().m_lOffset, "a zone name expected after <IN>");
            }
            if (bZoned) {
                Advance();  // the inner zone wins
                continue;
            }
            bZoned = true;
            Node zone;
            zone.m_Kind = NodeKind::Zone;
            zone.m_Text = Peek().m_Text;
            zone.m_bGrouped = true;
            zone.m_Children.push_back(std::move(node));
            node = std::move(zone);
            Advance();
        }
        return node;
    }

    Result<Node> ParseField(const Token& in_Field) {
        // The operator is the current token on entry, and the caller has checked that it is one of
        // the four field operators.
        const Op op = Peek().m_Op;
        Advance();
        const Token operand = Peek();
        if (operand.m_Kind != Tok::Bare && operand.m_Kind != Tok::Literal &&
            operand.m_Kind != Tok::Marked) {
            return SyntaxError(operand.m_lOffset, "a value expected after a field operator");
        }
        Advance();
        Node node;
        node.m_Kind = op == Op::Starts      ? NodeKind::Starts
                      : op == Op::Substring ? NodeKind::Substring
                                            : NodeKind::Relation;
        node.m_Op = op;
        node.m_Text = in_Field.m_Text;
        // Kept as one text and not cut into words here, since each field operator treats its
        // operand in its own way.
        node.m_Operand = operand.m_Text;
        return node;
    }

    // The arguments of <PHRASE>, <SENTENCE> or <PARAGRAPH>: words, separated by "," or blanks.
    Result<Node> ParseWindow(const Token& in_Operator, bool in_bOrdered) {
        // The caller has already consumed the operator and handed it over as in_Operator.
        if (Peek().m_Kind != Tok::Open) {
            return SyntaxError(Peek().m_lOffset, "\"(\" expected after a proximity operator");
        }
        Advance();
        Node node;
        node.m_Kind = NodeKind::Window;
        // PHRASE is ordered by nature, SENTENCE and PARAGRAPH only when ORDER was written before
        // them.
        node.m_bOrdered = in_bOrdered || in_Operator.m_Op == Op::Phrase;
        node.m_lWindow = in_Operator.m_Op == Op::Sentence    ? kSentenceWindow
                         : in_Operator.m_Op == Op::Paragraph ? kParagraphWindow
                                                             : 0;
        for (;;) {
            // Commas only separate. Doubled, leading or trailing ones change nothing.
            if (Peek().m_Kind == Tok::Comma) {
                Advance();
                continue;
            }
            if (Peek().m_Kind == Tok::Close) {
                Advance();
                break;
            }
            bool bOrdered = false;
            // Forms are read anew for each argument, so in "<SENTENCE>(<STEM>run, fast)" only the
            // first word is stemmed.
            const WordForm form = ParseForms(bOrdered);
            const Token& token = Peek();
            if (token.m_Kind == Tok::Bare) {
                node.m_Children.push_back(WordsOf(token.m_Text, form));
            } else if (token.m_Kind == Tok::Literal) {
                node.m_Children.push_back(WordsOf(token.m_Text, form));
            } else {
                // Nested operators and marked values end here, and so does a missing ")", since
                // End is no word; the loop therefore always finishes.
                return SyntaxError(token.m_lOffset, "a proximity operator takes words only");
            }
            Advance();
        }
        if (node.m_lWindow == 0) {
            // A phrase: its words at consecutive positions.
            Node phrase;
            phrase.m_Kind = NodeKind::Words;
            // An argument may hold several words; they are strung together in the order written,
            // so (new york, city) gives a phrase of three words.
            for (Node& child : node.m_Children) {
                for (QueryWord& word : child.m_Words) {
                    phrase.m_Words.push_back(std::move(word));
                }
            }
            // Keeps a word written after the phrase from being added to it by ParseAnd.
            phrase.m_bGrouped = true;
            return phrase;
        }
        node.m_bGrouped = true;
        return node;
    }

    std::vector<Token> m_Tokens;
    std::size_t m_lAt = 0;
    bool m_bRanked = false;
};

// ---- Xapian queries ----------------------------------------------------------------------

// Accepts the documents whose TITLE value starts with a title start key.
class TitleStartSource : public Xapian::ValuePostingSource {
public:
    // in_Start must already have gone through TitleStartKey, because Accepts compares it with keys
    // of that form. The base class walks the documents that have a value in the title slot.
    explicit TitleStartSource(std::string in_Start)
        : Xapian::ValuePostingSource(kTitleOrderSlot), m_Start(std::move(in_Start)) {}

    // The base class moves to some document with a title, and SkipRefused then goes on to the
    // first whose title fits. Each of the three ways to move has to end like this, or the search
    // would see refused documents.
    void next(double in_dMinWeight) override {
        Xapian::ValuePostingSource::next(in_dMinWeight);
        SkipRefused();
    }
    void skip_to(Xapian::docid in_lDocument, double in_dMinWeight) override {
        Xapian::ValuePostingSource::skip_to(in_lDocument, in_dMinWeight);
        SkipRefused();
    }
    bool check(Xapian::docid in_lDocument, double in_dMinWeight) override {
        // After false the source has no valid position, so no value may be read. After true it may
        // stand beyond in_lDocument, which the engine allows for.
        if (!Xapian::ValuePostingSource::check(in_lDocument, in_dMinWeight)) {
            return false;
        }
        SkipRefused();
        return true;
    }
    // Only the start text is carried over, as a copy takes its position from its own init.
    TitleStartSource* clone() const override { return new TitleStartSource(m_Start); }
    std::string name() const override { return "TitleStartSource"; }

private:
    void SkipRefused() {
        // Works through the titles one by one and tokenizes each of them, so the cost grows with
        // the number of titles passed over. The 0 asks for the next document whatever its weight.
        while (!at_end() && !Accepts(get_value())) {
            Xapian::ValuePostingSource::next(0);
        }
    }
    // The slot holds the title in code page 1252 (FullText.h).
    bool Accepts(const std::string& in_Title) const {
        // Compares bytes and not whole words: "the art" accepts "The Art of War" and "The Artist"
        // alike. A title shorter than the start differs and is refused.
        return TitleStartKey(in_Title).compare(0, m_Start.size(), m_Start) == 0;
    }

    std::string m_Start;
};

// The documents that hold any of the terms, read term after term: each term's postings are
// added to a table of the collection's document numbers, with one posting list open at a time.
// (The engine's OR of thousands of terms costs more than that: each time one of its terms runs
// out it works over the whole tree again; and thousands of posting lists open at once each hold
// their own blocks.) Unweighted, it stands for an OR whose weights do not count. Ranked (a
// factor per term), a document weighs the sum over the terms it holds of
// factor * idf * wdf / (wdf + 1), idf being log(1 + documents / documents holding the term):
// rare terms and repeated ones weigh more, as in the engine's own weighting, without its
// document length normalisation (which would cost a lookup per document).
class TermUnionSource : public Xapian::PostingSource {
public:
    // in_Factors is either empty, for an unweighted union, or has one entry for each term in the
    // same order, since Start reads both with one index. The read limit is shared with the caller,
    // so a changed value takes effect at the next read.
    TermUnionSource(std::vector<std::string> in_Terms, std::vector<double> in_Factors,
                    std::shared_ptr<const Xapian::docid> in_pReadLimit)
        : m_pState(std::make_shared<State>()) {
        m_pState->m_Terms = std::move(in_Terms);
        m_pState->m_Factors = std::move(in_Factors);
        m_pState->m_pReadLimit = std::move(in_pReadLimit);
    }

    // The table is made once for a database: a search matches the query window after window,
    // and the engine inits a copy of the source for each; the copies share the table, which
    // reads the terms' postings only as far as the documents asked for (and never past the
    // read limit while one is set), so that each window reads its own share of them.
    void init(const Xapian::Database& in_Database) override {
        State& state = *m_pState;
        const std::string identity =
            in_Database.get_uuid() + ":" + std::to_string(in_Database.get_revision());
        // With the same database and revision the table stays as it is, together with what has
        // been read so far. Another revision starts it afresh, as the old posting lists and
        // weights do not belong to it.
        if (identity != state.m_Identity) {
            state.m_Identity = identity;
            Start(in_Database, state);
        }
        // Document numbers start at 1, so 0 stands before the first one and next() begins its
        // search at 1.
        m_lCurrent = 0;
        set_maxweight(state.m_dMaxWeight);
    }
    // The union holds at least as many documents as its most frequent term and at most the sum of
    // all frequencies, capped at the size of the collection. That sum counts a document once for
    // each of its terms, so it serves as upper bound and as rough estimate.
    Xapian::doccount get_termfreq_min() const override { return m_pState->m_lLargest; }
    Xapian::doccount get_termfreq_est() const override { return m_pState->m_lDocuments; }
    Xapian::doccount get_termfreq_max() const override { return m_pState->m_lDocuments; }
    // The minimum weight is ignored. The engine merely gets documents it could have done without.
    void next(double) override { AdvanceTo(m_lCurrent + 1); }
    void skip_to(Xapian::docid in_lDocument, double) override {
        // A source must not move backwards, so a number already reached leaves the position alone.
        if (in_lDocument > m_lCurrent) {
            AdvanceTo(in_lDocument);
        }
    }
    // The table has a place for each number up to the last document, so its size is the first
    // number that cannot be a document. AdvanceTo stops there when nothing is left.
    bool at_end() const override { return m_lCurrent >= m_pState->m_Held.size(); }
    Xapian::docid get_docid() const override { return m_lCurrent; }
    double get_weight() const override {
        return m_pState->m_Weights.empty() ? 0.0 : m_pState->m_Weights[m_lCurrent];
    }
    // Hands on the pointer and not the table, so that copies go on from what others have read. The
    // new copy still needs init before use.
    TermUnionSource* clone() const override { return new TermUnionSource(m_pState); }

private:
    // The documents whose postings a read takes at least, past those read already.
    static constexpr Xapian::docid kReadChunk = 4096;

    // Shared by all copies of one source. Nothing here locks it, so copies that share it must not
    // run in several threads at once.
    struct State {
        std::vector<std::string> m_Terms;
        std::vector<double> m_Factors;                      // per term; empty: unweighted
        std::shared_ptr<const Xapian::docid> m_pReadLimit;  // 0 or null: none
        std::string m_Identity;  // the database the table holds: uuid and revision
        std::vector<Xapian::PostingIterator> m_Postings;  // per term: where its reading stands
        std::vector<double> m_TermWeights;                // ranked: per term, factor * idf
        Xapian::docid m_lReadTo = 1;                      // the documents below it are read
        std::vector<bool> m_Held;                         // by document number: held by a term
        std::vector<double> m_Weights;                    // ranked: by document number, its weight
        Xapian::doccount m_lDocuments = 0;                // at most the documents held
        Xapian::doccount m_lLargest = 0;                  // the most documents one term holds
        double m_dMaxWeight = 0;
    };

    explicit TermUnionSource(std::shared_ptr<State> in_pState) : m_pState(std::move(in_pState)) {}

    // Sizes the table and opens every term's postings; reads none of them yet.
    static void Start(const Xapian::Database& in_Database, State& io_State) {
        // One more than the last number, so that a document number is its own index and place 0
        // stays unused. The cast comes before the addition so that the sum is made in the wider
        // type.
        const std::size_t lSize = std::size_t{in_Database.get_lastdocid()} + 1;
        io_State.m_Held.assign(lSize, false);
        // Stays empty for an unweighted union, which saves a double for each document and tells
        // get_weight to return 0.
        io_State.m_Weights.assign(io_State.m_Factors.empty() ? 0 : lSize, 0.0);
        // A default iterator equals the end of a list, so a term that gets no postings below is
        // passed over by Read.
        io_State.m_Postings.assign(io_State.m_Terms.size(), Xapian::PostingIterator());
        io_State.m_TermWeights.assign(io_State.m_Terms.size(), 0.0);
        io_State.m_lReadTo = 1;
        io_State.m_lLargest = 0;
        io_State.m_dMaxWeight = 0;
        // Wider than a document count, because the frequencies of many terms can add up to more
        // than 32 bits hold.
        std::uint64_t lSum = 0;
        const auto lAll = static_cast<double>(in_Database.get_doccount());
        for (std::size_t i = 0; i < io_State.m_Terms.size(); ++i) {
            const std::string& term = io_State.m_Terms[i];
            const Xapian::doccount lFrequency = in_Database.get_termfreq(term);
            // Leaves the term without postings and keeps the division by lFrequency below from
            // being one by zero.
            if (lFrequency == 0) {
                continue;
            }
            lSum += lFrequency;
            io_State.m_lLargest = std::max(io_State.m_lLargest, lFrequency);
            if (!io_State.m_Factors.empty()) {
                // With 1000 documents a term held by 10 gets log(101), about 4.6, and one held by
                // 500 gets log(3), about 1.1, each times its factor.
                io_State.m_TermWeights[i] =
                    io_State.m_Factors[i] * std::log(1.0 + lAll / lFrequency);
                // wdf / (wdf + 1) stays below 1, so the sum of the term weights is a bound that no
                // document exceeds. The engine may skip documents on the strength of it, so it
                // must not be too small.
                io_State.m_dMaxWeight += io_State.m_TermWeights[i];
            }
            io_State.m_Postings[i] = in_Database.postlist_begin(term);
        }
        io_State.m_lDocuments = static_cast<Xapian::doccount>(
            std::min<std::uint64_t>(lSum, in_Database.get_doccount()));
    }

    // Reads every term's postings of the documents below in_lEnd.
    static void Read(State& io_State, Xapian::docid in_lEnd) {
        const Xapian::PostingIterator end;
        for (std::size_t i = 0; i < io_State.m_Postings.size(); ++i) {
            Xapian::PostingIterator& it = io_State.m_Postings[i];
            const double dTerm = io_State.m_TermWeights[i];
            // The iterator is a reference into the state and stops on the first posting at or
            // above in_lEnd. The next read goes on from there, and no posting is counted twice.
            for (; it != end && *it < in_lEnd; ++it) {
                const Xapian::docid lDocument = *it;
                if (lDocument >= io_State.m_Held.size()) {
                    continue;
                }
                io_State.m_Held[lDocument] = true;
                // Also guards the table: in an unweighted union the term weights are 0 and
                // m_Weights is empty, so it must not be indexed. A wdf of 1 brings half of the
                // term weight, one of 3 three quarters.
                if (dTerm != 0) {
                    const auto dWdf = static_cast<double>(it.get_wdf());
                    io_State.m_Weights[lDocument] += dTerm * dWdf / (dWdf + 1.0);
                }
            }
        }
        io_State.m_lReadTo = std::max(io_State.m_lReadTo, in_lEnd);
    }

    // Stands on the first held document from the number on (past the table: the end), reading
    // postings as far as that needs. At the read limit it stands on the limit itself, which
    // lies outside the window being matched.
    void AdvanceTo(Xapian::docid in_lDocument) {
        State& state = *m_pState;
        const auto lSize = static_cast<Xapian::docid>(state.m_Held.size());
        Xapian::docid l = in_lDocument;
        for (;;) {
            // Below m_lReadTo the table is complete for all terms, so a number not marked there is
            // held by none of them. m_lReadTo never exceeds the table size, which keeps the index
            // in range.
            while (l < state.m_lReadTo && !state.m_Held[l]) {
                ++l;
            }
            // Either a held document was found or the whole table has been read; otherwise more
            // postings are needed to decide.
            if (l < state.m_lReadTo || state.m_lReadTo >= lSize) {
                break;
            }
            const Xapian::docid lLimit = state.m_pReadLimit != nullptr && *state.m_pReadLimit != 0
                                             ? std::min(*state.m_pReadLimit, lSize)
                                             : lSize;
            if (state.m_lReadTo >= lLimit) {
                break;
            }
            // Reads a whole chunk ahead, or further if the number asked for lies further on. From
            // 1 it reads up to 4097; a skip to 10000 then reads up to 10001, as l + 1 makes sure
            // that the number itself is covered. The limit caps both.
            Read(state, std::min(lLimit, std::max(l + 1, state.m_lReadTo + kReadChunk)));
        }
        // A number past the table is brought back to its size, the value that at_end tests for.
        m_lCurrent = std::min(l, lSize);
    }

    std::shared_ptr<State> m_pState;
    Xapian::docid m_lCurrent = 0;
};

// From this many terms on an unweighted OR, and the free text, take the union source
// (QueryParser.h, Cost).
constexpr std::size_t kTermUnionFrom = 64;

// Makes one query from one tree. What holds for a subtree, its zone and negation, travels as
// arguments; what runs through the whole query, the hit words and phrase numbers, is kept in
// members. SetDropAbsent comes before Build and TakeHitWords after it, and the environment is held
// by reference and must outlive the builder.
class Builder {
public:
    explicit Builder(const QueryEnvironment& in_Environment) : m_Env(in_Environment) {}

    // in_bNegated does not change the query built; it keeps words under a NOT out of the hit
    // words. An empty in_Zone stands for the body, whose terms have no prefix.
    Xapian::Query Build(const Node& in_Node, const std::string& in_Zone, bool in_bNegated) {
        const std::string prefix = in_Zone.empty() ? std::string() : ZonePrefix(in_Zone);
        switch (in_Node.m_Kind) {
            case NodeKind::Words:
                return WordsQuery(in_Node.m_Words, prefix, in_bNegated);
            case NodeKind::Marked:
                return MarkedQuery(in_Node.m_Text, in_Zone, in_bNegated);
            case NodeKind::And:
            case NodeKind::Or: {
                std::vector<Xapian::Query> parts;
                std::set<std::string> alternatives;
                for (const Node& child : in_Node.m_Children) {
                    Xapian::Query part = Build(child, in_Zone, in_bNegated);
                    // Only alternatives of an OR may be left out. Under AND an absent term has to
                    // stay, since it is what makes the whole match nothing.
                    if (in_Node.m_Kind == NodeKind::Or && m_bDropAbsent &&
                        !IsNewAlternative(part, alternatives)) {
                        continue;
                    }
                    parts.push_back(std::move(part));
                }
                if (in_Node.m_Kind == NodeKind::Or && m_bDropAbsent) {
                    GatherTermUnion(parts);
                }
                // If all alternatives were dropped the range is empty, which gives an empty query
                // that matches no document.
                return Xapian::Query(
                    in_Node.m_Kind == NodeKind::And ? Xapian::Query::OP_AND : Xapian::Query::OP_OR,
                    parts.begin(), parts.end());
            }
            case NodeKind::AndNot: {
                std::vector<Xapian::Query> parts;
                parts.push_back(Build(in_Node.m_Children.front(), in_Zone, in_bNegated));
                for (std::size_t i = 1; i < in_Node.m_Children.size(); ++i) {
                    // Flipped and not set to true: a NOT inside a NOT asks for the word again, so
                    // its words count as hits.
                    parts.push_back(Build(in_Node.m_Children[i], in_Zone, !in_bNegated));
                }
                return Xapian::Query(Xapian::Query::OP_AND_NOT, parts.begin(), parts.end());
            }
            case NodeKind::Not:
                // The engine can only subtract from a set, so the negation starts from all
                // documents.
                return Xapian::Query(Xapian::Query::OP_AND_NOT, Xapian::Query::MatchAll,
                                     Build(in_Node.m_Children.front(), in_Zone, !in_bNegated));
            case NodeKind::Weight:
                return Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT,
                                     Build(in_Node.m_Children.front(), in_Zone, in_bNegated),
                                     in_Node.m_dScale);
            case NodeKind::Zone:
                // ZonePrefix answers a refused name with an empty prefix, and an empty prefix
                // means the body. Without this test a bad zone name would search the body text.
                if (!IsValidZoneName(in_Node.m_Text)) {
                    return Xapian::Query::MatchNothing;
                }
                // Replaces the outer zone for this subtree, so with nested zones the innermost one
                // counts.
                return Build(in_Node.m_Children.front(), in_Node.m_Text, in_bNegated);
            case NodeKind::Window:
                return WindowQuery(in_Node, in_Zone, prefix, in_bNegated);
            case NodeKind::Relation:
                return RelationQuery(in_Node);
            case NodeKind::Starts:
                return StartsQuery(in_Node);
            case NodeKind::Substring: {
                const std::string fieldPrefix = ZonePrefix(in_Node.m_Text);
                if (fieldPrefix.empty() || in_Node.m_Operand.empty()) {
                    return Xapian::Query::MatchNothing;
                }
                return Xapian::Query(fieldPrefix + plat::fs::Cp1252ToUtf8(in_Node.m_Operand));
            }
        }
        return Xapian::Query::MatchNothing;
    }

    // Moves the list out, so it is meant to be called once, when the query is built.
    std::vector<HitWord> TakeHitWords() { return std::move(m_HitWords); }
    // Whether the query built weighs its hits itself (a ranked union of terms).
    bool OwnWeights() const { return m_bOwnWeights; }

    // Whether an alternative that cannot change what an unweighted OR matches is left out:
    // the terms the collection lacks, and a repeated alternative. (The engine's OR of many
    // empty alternatives nests them one inside the other, so that each document would cost a
    // walk down all of them.)
    void SetDropAbsent(bool in_bDrop) { m_bDropAbsent = in_bDrop; }

    // Any word or its stem, ranked: the free-text form. A repeated word is one alternative
    // weighed as often as it was written, and the words the collection lacks are left out,
    // so that the query costs what its distinct known words cost.
    Xapian::Query FreeText(std::string_view in_Text) {
        // Free text is ranked, yet words the collection lacks add neither matches nor weight, so
        // they can go here.
        m_bDropAbsent = true;
        std::vector<std::string> words;
        std::unordered_map<std::string, unsigned> counts;
        for (std::string& word : SplitWords(in_Text)) {
            // The first occurrence puts the word on the list and later ones only raise its count,
            // so "wine red wine" gives wine with 2 and red with 1, in that order.
            if (counts[word]++ == 0) {
                words.push_back(std::move(word));
            }
        }
        std::vector<Xapian::Query> parts;
        std::vector<std::string> terms;
        std::vector<double> factors;
        for (const std::string& word : words) {
            // Without zone, not negated and not positional, so the word stands for itself or its
            // stem, whichever of the two the collection knows.
            Xapian::Query part = WordQuery({word, true}, "", false, false);
            if (part.empty()) {
                continue;
            }
            const unsigned lCount = counts[word];
            // Word and stem term both get the count of the word as their factor.
            for (auto it = part.get_terms_begin(); it != part.get_terms_end(); ++it) {
                terms.push_back(*it);
                factors.push_back(static_cast<double>(lCount));
            }
            // The plain form of the same weighting, used when the terms are too few for the union.
            parts.push_back(lCount == 1 ? std::move(part)
                                        : Xapian::Query(Xapian::Query::OP_SCALE_WEIGHT, part,
                                                        static_cast<double>(lCount)));
        }
        // Counts terms and not words: with both word and stem known, 32 distinct words are enough
        // to reach 64.
        if (terms.size() >= kTermUnionFrom) {
            auto pUnion = std::make_unique<TermUnionSource>(std::move(terms), std::move(factors),
                                                            m_Env.m_pReadLimit);
            m_bOwnWeights = true;
            // The first release takes the object out of the unique_ptr, the second is Xapian's own
            // and leaves the deletion to the engine's reference count.
            return Xapian::Query(pUnion.release()->release());
        }
        return Xapian::Query(Xapian::Query::OP_OR, parts.begin(), parts.end());
    }

private:
    // Replaces the alternatives of an unweighted OR that are terms, or ORs of terms (a word and
    // its stem), by one union of their terms when there are many of them.
    void GatherTermUnion(std::vector<Xapian::Query>& io_Parts) {
        std::vector<std::string> terms;
        std::vector<Xapian::Query> others;
        const auto isTerm = [](const Xapian::Query& in_Query) {
            return in_Query.get_type() == Xapian::Query::LEAF_TERM;
        };
        // A part qualifies when it is a single term or an OR made up of terms alone. Phrases, zone
        // values in larger expressions and the like go to others and remain alternatives of their
        // own.
        for (const Xapian::Query& part : io_Parts) {
            bool bTerms = isTerm(part);
            if (!bTerms && part.get_type() == Xapian::Query::OP_OR) {
                bTerms = true;
                for (std::size_t i = 0; i < part.get_num_subqueries() && bTerms; ++i) {
                    bTerms = isTerm(part.get_subquery(i));
                }
            }
            if (!bTerms) {
                others.push_back(part);  // a handle: the query is shared, not copied
                continue;
            }
            for (auto it = part.get_terms_begin(); it != part.get_terms_end(); ++it) {
                terms.push_back(*it);
            }
        }
        // With fewer terms io_Parts is left untouched and the engine's own OR does the work.
        if (terms.size() < kTermUnionFrom) {
            return;
        }
        // Empty factors make the union weigh nothing. That is why the caller asks for it only when
        // absent terms may be dropped, which for a parsed query means that it is not ranked.
        auto pUnion = std::make_unique<TermUnionSource>(std::move(terms), std::vector<double>(),
                                                        m_Env.m_pReadLimit);
        others.emplace_back(pUnion.release()->release());
        io_Parts = std::move(others);
    }

    // Whether the collection holds the term (always, when the parser knows no collection).
    bool IsKnownTerm(const std::string& in_Term) const {
        return m_Env.m_pDatabase == nullptr || m_Env.m_pDatabase->term_exists(in_Term);
    }

    // Whether an alternative of an OR adds to it: not empty and not one already taken (short
    // alternatives are compared, a word and its stem; longer ones are always taken).
    static bool IsNewAlternative(const Xapian::Query& in_Part, std::set<std::string>& io_Taken) {
        constexpr std::size_t kComparedLength = 256;
        if (in_Part.empty()) {
            return false;
        }
        // The engine's description of a query serves as its identity: equal texts mean equal
        // queries. The length limit keeps the set of taken texts small.
        std::string description = in_Part.get_description();
        return description.size() > kComparedLength ||
               io_Taken.insert(std::move(description)).second;
    }

    std::string StemOf(const std::string& in_Term, const std::string& in_Prefix) const {
        // The stemmer must see the bare word, so the prefix is cut off first. in_Term has to begin
        // with in_Prefix, as the terms from WordTerm and from the prefixed term list do.
        return m_Env.m_Stem(in_Term.substr(in_Prefix.size()));
    }

    // One word; in_bPositional: a term with positions is needed (inside a phrase or window),
    // so a stem stands for the collection's words of that stem.
    Xapian::Query WordQuery(const QueryWord& in_Word, const std::string& in_Prefix,
                            bool in_bNegated, bool in_bPositional) {
        const std::string term = WordTerm(in_Prefix, in_Word.m_Word);
        if (term.empty()) {
            return Xapian::Query::MatchNothing;  // longer than the index keeps
        }
        // Within a phrase or window an absent word keeps its place as a term, and so keeps the
        // phrase from matching.
        const bool bDropAbsent = m_bDropAbsent && !in_bPositional;
        if (!in_Word.m_bStem || m_Env.m_Stem.is_none()) {
            if (!in_bNegated) {
                // Recorded before the test for presence, so the list also names words the
                // collection lacks. An entry carries either the term or, for a stemmed word, the
                // stem, and leaves the other empty.
                m_HitWords.push_back({in_Prefix, term, {}, m_lPhrase, m_lPlace, m_lPhraseWords});
            }
            if (bDropAbsent && !IsKnownTerm(term)) {
                return Xapian::Query::MatchNothing;
            }
            return Xapian::Query(term, 1, 0);
        }
        const std::string stem = StemOf(term, in_Prefix);
        if (!in_bNegated) {
            m_HitWords.push_back({in_Prefix, {}, stem, m_lPhrase, m_lPlace, m_lPhraseWords});
        }
        if (!in_bPositional) {
            // Stem terms have no positions, so this form is for words outside phrases. The "Z"
            // stands before the zone prefix, as in "ZXST:happi".
            const std::string stemTerm = "Z" + in_Prefix + stem;
            // Of word and stem term only those the collection knows are kept: neither gives no
            // documents, one stands alone, and both make an OR.
            if (bDropAbsent && !IsKnownTerm(term)) {
                return IsKnownTerm(stemTerm) ? Xapian::Query(stemTerm)
                                             : Xapian::Query::MatchNothing;
            }
            if (bDropAbsent && !IsKnownTerm(stemTerm)) {
                return Xapian::Query(term);
            }
            return Xapian::Query(Xapian::Query::OP_OR, Xapian::Query(term),
                                 Xapian::Query(stemTerm));
        }
        // The word as written comes first and is kept even if the collection has no other word of
        // its stem.
        std::vector<Xapian::Query> forms = {Xapian::Query(term, 1, 0)};
        if (m_Env.m_pDatabase != nullptr && !stem.empty()) {
            // The words of a stem begin with most of it ("happi" - "happy", "happiness").
            const std::string start =
                in_Prefix + stem.substr(0, std::max<std::size_t>(1, stem.size() - 1));
            for (auto it = m_Env.m_pDatabase->allterms_begin(start);
                 it != m_Env.m_pDatabase->allterms_end(start) && forms.size() < kMaxStemForms;
                 ++it) {
                const std::string form = *it;
                if (form != term && StemOf(form, in_Prefix) == stem) {
                    forms.emplace_back(form, 1, 0);
                }
            }
        }
        return Xapian::Query(Xapian::Query::OP_OR, forms.begin(), forms.end());
    }

    Xapian::Query WordsQuery(const std::vector<QueryWord>& in_Words, const std::string& in_Prefix,
                             bool in_bNegated) {
        if (in_Words.empty()) {
            return Xapian::Query::MatchNothing;
        }
        // A single word needs no positions, so it can use the stem term and be dropped when
        // absent.
        if (in_Words.size() == 1) {
            return WordQuery(in_Words.front(), in_Prefix, in_bNegated, false);
        }
        std::vector<Xapian::Query> parts;
        // Numbers start at 1, as 0 marks a word outside a phrase. m_lPhrases is not reset, so each
        // phrase of the query has a number of its own.
        m_lPhrase = ++m_lPhrases;
        m_lPhraseWords = static_cast<std::uint32_t>(in_Words.size());
        for (const QueryWord& word : in_Words) {
            // Must be set before WordQuery runs, which copies it into the hit word. The size of
            // parts before the push is the place of the word, counted from 0.
            m_lPlace = static_cast<std::uint32_t>(parts.size());
            parts.push_back(WordQuery(word, in_Prefix, in_bNegated, true));
        }
        // Reset, or later single words would be recorded as parts of this phrase.
        m_lPhrase = 0;
        m_lPlace = 0;
        m_lPhraseWords = 0;
        // A window as wide as the number of words leaves no room for others between them: three
        // words must stand at three consecutive positions.
        return Xapian::Query(Xapian::Query::OP_PHRASE, parts.begin(), parts.end(),
                             static_cast<Xapian::termcount>(parts.size()));
    }

    Xapian::Query MarkedQuery(const std::string& in_Value, const std::string& in_Zone,
                              bool in_bNegated) {
        if (in_Zone.empty()) {
            // No zone: the markers and the value are one word of the body.
            const std::string word =
                std::string(kFieldTokenMarker) + in_Value + std::string(kFieldTokenMarker);
            std::vector<QueryWord> words;
            for (std::string& part : SplitWords(word)) {
                words.push_back({std::move(part), false});
            }
            return WordsQuery(words, "", in_bNegated);
        }
        // In a zone the whole value is one term, blanks included, so it matches as a whole or not
        // at all, and no hit word is recorded for it.
        const std::string term = ValueTerm(in_Zone, in_Value);
        return term.empty() ? Xapian::Query::MatchNothing : Xapian::Query(term);
    }

    // Collects the words of a window's arguments (words, or nested windows of words).
    void WindowWords(const Node& in_Node, std::vector<const QueryWord*>& io_Words,
                     bool& io_bWordsOnly) {
        // Phrases and inner windows are flattened: their words join the outer window one by one,
        // and an inner window width no longer counts. The pointers refer to the tree, which stays
        // alive and unchanged during Build.
        if (in_Node.m_Kind == NodeKind::Words) {
            for (const QueryWord& word : in_Node.m_Words) {
                io_Words.push_back(&word);
            }
        } else if (in_Node.m_Kind == NodeKind::Window) {
            for (const Node& child : in_Node.m_Children) {
                WindowWords(child, io_Words, io_bWordsOnly);
            }
        } else {
            io_bWordsOnly = false;
        }
    }

    Xapian::Query WindowQuery(const Node& in_Node, const std::string& in_Zone,
                              const std::string& in_Prefix, bool in_bNegated) {
        std::vector<const QueryWord*> words;
        bool bWordsOnly = true;
        for (const Node& child : in_Node.m_Children) {
            WindowWords(child, words, bWordsOnly);
        }
        if (!bWordsOnly) {
            // <NEAR> between operands that are not words: both must match.
            std::vector<Xapian::Query> parts;
            for (const Node& child : in_Node.m_Children) {
                parts.push_back(Build(child, in_Zone, in_bNegated));
            }
            return Xapian::Query(Xapian::Query::OP_AND, parts.begin(), parts.end());
        }
        if (words.empty()) {
            return Xapian::Query::MatchNothing;
        }
        std::vector<Xapian::Query> parts;
        for (const QueryWord* pWord : words) {
            // Positions are needed here, so a stemmed word is spelled out as the collection's
            // words of that stem. Its hit word carries phrase number 0, because the words of a
            // window need not stand together.
            parts.push_back(WordQuery(*pWord, in_Prefix, in_bNegated, true));
        }
        if (parts.size() == 1) {
            return parts.front();
        }
        // A window narrower than the number of its words could never be filled, so it is widened
        // to that number.
        const auto lWindow = std::max<Xapian::termcount>(
            in_Node.m_lWindow, static_cast<Xapian::termcount>(parts.size()));
        return Xapian::Query(in_Node.m_bOrdered ? Xapian::Query::OP_PHRASE : Xapian::Query::OP_NEAR,
                             parts.begin(), parts.end(), lWindow);
    }

    Xapian::Query RelationQuery(const Node& in_Node) const {
        const std::string prefix = ZonePrefix(in_Node.m_Text);
        if (prefix.empty() || !m_Env.m_SlotOf) {
            return Xapian::Query::MatchNothing;
        }
        // The prefix is "X", the upper-cased name and ":", so cutting one character at each end
        // leaves the name: "XPRICE:" has 7 characters, and 5 from position 1 on are "PRICE". The
        // slot lookup thus gets upper-case names whatever the query wrote.
        const int lSlot = m_Env.m_SlotOf(prefix.substr(1, prefix.size() - 2));
        // A negative number means that the field has no value slot.
        if (lSlot < 0) {
            return Xapian::Query::MatchNothing;
        }
        const std::string value = plat::fs::Cp1252ToUtf8(in_Node.m_Operand);
        // The engine compares slot values as byte strings, so "10" comes before "9". Numbers and
        // dates compare as meant only if they are stored, and written in the query, with a fixed
        // width.
        return Xapian::Query(
            in_Node.m_Op == Op::Le ? Xapian::Query::OP_VALUE_LE : Xapian::Query::OP_VALUE_GE,
            static_cast<Xapian::valueno>(lSlot), value);
    }

    static Xapian::Query StartsQuery(const Node& in_Node) {
        if (!plat::fs::EqualsNoCase(in_Node.m_Text, "TITLE")) {
            return Xapian::Query::MatchNothing;
        }
        const std::string start = TitleStartKey(in_Node.m_Operand);
        // An empty start would fit each title, so an operand without words matches nothing.
        if (start.empty()) {
            return Xapian::Query::MatchNothing;
        }
        auto pSource = std::make_unique<TitleStartSource>(start);
        return Xapian::Query(pSource.release()->release());
    }

    const QueryEnvironment& m_Env;
    std::vector<HitWord> m_HitWords;
    // The phrase whose words are being built (0: none), and the word's place in it.
    std::uint32_t m_lPhrase = 0;
    // Both are set and cleared by WordsQuery and read by WordQuery when it records a hit word.
    std::uint32_t m_lPlace = 0;
    std::uint32_t m_lPhraseWords = 0;
    std::uint32_t m_lPhrases = 0;
    bool m_bDropAbsent = false;
    bool m_bOwnWeights = false;
};

Status TooManyTerms(std::size_t in_lTerms, std::size_t in_lMost) {
    return Status::Failure(ErrorCode::InvalidName, "the query holds " + std::to_string(in_lTerms) +
                                                       " terms; a search takes at most " +
                                                       std::to_string(in_lMost));
}

}  // namespace

std::string TitleStartKey(std::string_view in_Title) {
    // Folded words with one blank between them, so "THE  Art" gives "the art". Query operand and
    // stored title both go through here; a change to it affects both sides alike and needs no new
    // index, since the slot holds the title itself.
    std::string key;
    for (const std::string& word : SplitWords(in_Title)) {
        if (!key.empty()) {
            key += ' ';
        }
        key += plat::fs::FoldCase(word);
    }
    return key;
}

Result<ParsedQuery> ParseQuery(std::string_view in_Text, QueryParserKind in_Kind,
                               const QueryEnvironment& in_Environment) {
    // The query language gets higher limits than free text, by the same factor for bytes and for
    // terms.
    const bool bFreeText = in_Kind == QueryParserKind::kFreeText;
    const std::size_t lMostBytes =
        bFreeText ? kMaxQueryBytes : kMaxQueryBytes * kQueryLanguageGrowth;
    const std::size_t lMostTerms =
        bFreeText ? kMaxQueryTerms : kMaxQueryTerms * kQueryLanguageGrowth;
    // Checked before the text is cut up, so an oversized text costs nothing more.
    if (in_Text.size() > lMostBytes) {
        return Status::Failure(ErrorCode::InvalidName, "the query is " +
                                                           std::to_string(in_Text.size()) +
                                                           " bytes long; a search takes at most " +
                                                           std::to_string(lMostBytes));
    }
    Builder builder(in_Environment);
    ParsedQuery parsed;
    if (in_Kind == QueryParserKind::kFreeText) {
        // Counts the words as written, repetitions included, although FreeText would merge them.
        if (const std::size_t lWords = SplitWords(in_Text).size(); lWords > lMostTerms) {
            return TooManyTerms(lWords, lMostTerms);
        }
        parsed.m_Query = builder.FreeText(in_Text);
        parsed.m_bRanked = true;
        // Both calls have to follow FreeText, which sets the flag and fills the list.
        parsed.m_bOwnWeights = builder.OwnWeights();
        parsed.m_HitWords = builder.TakeHitWords();
        return parsed;
    }
    Result<std::vector<Token>> tokens = Lexer(in_Text).Run();
    if (!tokens) {
        return tokens.GetStatus();
    }
    if (tokens->size() > lMostTerms) {
        return TooManyTerms(tokens->size() - 1, lMostTerms);  // the end is no term
    }
    Parser parser(std::move(tokens).Value());
    Result<Node> tree = parser.Run();
    if (!tree) {
        return tree.GetStatus();
    }
    // Must come after Run, when the parser has seen the whole text, and before Build, which reads
    // the setting. A ranked query keeps its absent and repeated alternatives and leaves its ORs to
    // the engine.
    builder.SetDropAbsent(!parser.IsRanked());
    // Build looks up terms in the collection and composes queries, and the engine can throw in
    // either. The exception ends here and reaches the caller as a failed status.
    try {
        parsed.m_Query = builder.Build(*tree, "", false);
    } catch (const Xapian::Error& error) {
        return Status::Failure(ErrorCode::InvalidName,
                               "query text refused by the engine: " + error.get_description());
    }
    parsed.m_bRanked = parser.IsRanked();
    parsed.m_HitWords = builder.TakeHitWords();
    return parsed;
}

}  // namespace plat::fulltext
