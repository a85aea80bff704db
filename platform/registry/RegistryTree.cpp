/*
 * Turns a tree of keys and values into its text form and back, and implements the lookups and
 * edits on that tree. Parse reads line by line and keeps one current key: a key line moves it, and
 * a value line stores into it, so the order of the lines carries meaning. Format walks the tree
 * depth first and writes a key's values right after its key line, which is what lets Parse attach
 * them again. The escaping and number helpers come as writer and reader pairs, so a change to one
 * side needs the matching change to the other.
 */
#include "platform/registry/RegistryTree.h"

#include <algorithm>

#include "platform/ByteOrder.h"
#include "platform/fs/CodePage.h"

namespace plat::registry {

namespace {

// Parse compares the whole first line with this text, so changing one character makes existing
// stores fail as Corrupt.
const char kHeader[] = "QUILLORA REGISTRY 1";
const char kHexDigits[] = "0123456789abcdef";

// The byte is unsigned so that the shift gives an index from 0 to 15: 0xe9 gives 14 and 9, written
// as "e9".
void AppendHexByte(std::string& io_Text, unsigned char in_Byte) {
    io_Text += kHexDigits[in_Byte >> 4];
    io_Text += kHexDigits[in_Byte & 0x0f];
}

// Capitals are accepted although the writer only makes small letters. -1 marks a character that is
// no digit.
int HexDigit(char in_Char) {
    if (in_Char >= '0' && in_Char <= '9') {
        return in_Char - '0';
    }
    if (in_Char >= 'a' && in_Char <= 'f') {
        return in_Char - 'a' + 10;
    }
    if (in_Char >= 'A' && in_Char <= 'F') {
        return in_Char - 'A' + 10;
    }
    return -1;
}

// Two hex digits at in_lAt, or -1.
int HexByteAt(std::string_view in_Text, std::size_t in_lAt) {
    // Callers pass a position just past an escape mark without checking it, so it may lie at or
    // beyond the end. For "%4" the position is 1, and 1 + 2 > 2 answers -1.
    if (in_lAt + 2 > in_Text.size()) {
        return -1;
    }
    const int lHigh = HexDigit(in_Text[in_lAt]);
    const int lLow = HexDigit(in_Text[in_lAt + 1]);
    return lHigh < 0 || lLow < 0 ? -1 : lHigh * 16 + lLow;
}

// Needs an unsigned byte: as a signed char, 0xe9 would be negative and pass for a control byte.
bool IsControl(unsigned char in_Byte) {
    return in_Byte < 0x20 || in_Byte == 0x7f;
}

// A key name in a key line: control bytes and '%' as %XX.
std::string EscapeKeyName(std::string_view in_Name) {
    std::string text;
    for (char c : in_Name) {
        const auto byte = static_cast<unsigned char>(c);
        // '%' has to be escaped as well, or a key really named "%41" would read back as "A"; it is
        // written as "%2541". A backslash passes through unchanged and would be read as a
        // separator, so names must not hold one.
        if (IsControl(byte) || c == '%') {
            text += '%';
            AppendHexByte(text, byte);
        } else {
            text += c;
        }
    }
    return text;
}

// Decodes one name, already cut out of its path. On false, io_Name holds only the part decoded so
// far and must not be used.
bool UnescapeKeyName(std::string_view in_Text, std::string& io_Name) {
    io_Name.clear();
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        if (in_Text[i] != '%') {
            io_Name += in_Text[i];
            continue;
        }
        const int lByte = HexByteAt(in_Text, i + 1);
        if (lByte < 0) {
            return false;
        }
        io_Name += static_cast<char>(lByte);
        // Skips the two digits; the loop's own step skips the '%'.
        i += 2;
    }
    return true;
}

// A text in quotes: control bytes, '"' and '\' escaped.
void AppendQuoted(std::string& io_Text, std::string_view in_Value) {
    io_Text += '"';
    for (char c : in_Value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            io_Text += '\\';
            io_Text += c;
        } else if (IsControl(byte)) {
            // A raw LF would end the line in the middle of the text, so control bytes are written
            // as digits. There are exactly two of them, so a digit that follows stays text: byte
            // 0x01 and then "2" gives \x012, read back as 0x01 and "2".
            io_Text += "\\x";
            AppendHexByte(io_Text, byte);
        } else {
            io_Text += c;
        }
    }
    io_Text += '"';
}

// Reads a quoted text starting at io_lAt (on its opening quote); io_lAt ends after the
// closing quote. False for a text that is not well formed.
bool ReadQuoted(std::string_view in_Line, std::size_t& io_lAt, std::string& io_Value) {
    // io_lAt moves only on success, while io_Value is cleared at once and may hold a partial text
    // after a failure.
    io_Value.clear();
    if (io_lAt >= in_Line.size() || in_Line[io_lAt] != '"') {
        return false;
    }
    for (std::size_t i = io_lAt + 1; i < in_Line.size(); ++i) {
        const char c = in_Line[i];
        if (c == '"') {
            io_lAt = i + 1;
            return true;
        }
        if (c != '\\') {
            io_Value += c;
            continue;
        }
        if (i + 1 >= in_Line.size()) {
            return false;
        }
        const char next = in_Line[i + 1];
        if (next == '"' || next == '\\') {
            io_Value += next;
            ++i;
        } else if (next == 'x') {
            const int lByte = HexByteAt(in_Line, i + 2);
            if (lByte < 0) {
                return false;
            }
            io_Value += static_cast<char>(lByte);
            // The escape takes four characters, such as \x41: three are skipped here and one by
            // the loop.
            i += 3;
        } else {
            return false;
        }
    }
    return false;
}

// Picks the type from how the text begins. On false io_Value may be half filled, so the caller has
// to drop it.
bool ParseData(std::string_view in_Text, Value& io_Value) {
    if (!in_Text.empty() && in_Text[0] == '"') {
        std::size_t lAt = 0;
        io_Value.m_Type = ValueType::String;
        // The quoted text must reach the end of the line: for "a"b the reader stops at position 3
        // of 4, and the value is refused.
        return ReadQuoted(in_Text, lAt, io_Value.m_Data) && lAt == in_Text.size();
    }
    if (in_Text.starts_with("dword:")) {
        const std::string_view digits = in_Text.substr(6);
        // Exactly eight digits are required, which is what FormatValue writes and also what keeps
        // lNumber within 32 bits.
        if (digits.size() != 8) {
            return false;
        }
        std::uint32_t lNumber = 0;
        for (char c : digits) {
            const int lDigit = HexDigit(c);
            if (lDigit < 0) {
                return false;
            }
            lNumber = lNumber * 16 + static_cast<std::uint32_t>(lDigit);
        }
        io_Value = Value::Number(lNumber);
        return true;
    }
    if (in_Text.starts_with("hex:")) {
        // N bytes take 3N - 1 characters, hence the test with + 1 below: "01,ff,00" has 8, and 9
        // divides by 3, while "01," has 3, and 4 does not. An empty text is a value with no bytes.
        const std::string_view bytes = in_Text.substr(4);
        io_Value.m_Type = ValueType::Binary;
        io_Value.m_Data.clear();
        // Two digits per byte and one comma between bytes.
        if (!bytes.empty() && (bytes.size() + 1) % 3 != 0) {
            return false;
        }
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const int lByte = HexByteAt(bytes, i);
            // For 8 characters i runs over 0, 3 and 6, and 6 + 2 == 8 marks the last byte. The
            // length check above guarantees that a comma position exists after the others.
            const bool bLast = i + 2 == bytes.size();
            if (lByte < 0 || (!bLast && bytes[i + 2] != ',')) {
                return false;
            }
            io_Value.m_Data += static_cast<char>(lByte);
        }
        return true;
    }
    return false;
}

void FormatValue(std::string& io_Text, const std::string& in_Name, const Value& in_Value) {
    // The default value has '@' as its only spelling, because Parse refuses a quoted empty name.
    if (in_Name.empty()) {
        io_Text += '@';
    } else {
        AppendQuoted(io_Text, in_Name);
    }
    io_Text += '=';
    switch (in_Value.m_Type) {
        case ValueType::String:
            AppendQuoted(io_Text, in_Value.m_Data);
            break;
        case ValueType::Number: {
            const std::uint32_t lNumber = in_Value.AsNumber();
            io_Text += "dword:";
            // Goes from the top four bits down and keeps leading zeros: 3 becomes 00000003.
            for (int lShift = 28; lShift >= 0; lShift -= 4) {
                io_Text += kHexDigits[(lNumber >> lShift) & 0x0f];
            }
            break;
        }
        case ValueType::Binary:
            io_Text += "hex:";
            for (std::size_t i = 0; i < in_Value.m_Data.size(); ++i) {
                if (i > 0) {
                    io_Text += ',';
                }
                AppendHexByte(io_Text, static_cast<unsigned char>(in_Value.m_Data[i]));
            }
            break;
    }
    io_Text += '\n';
}

// in_Path is already escaped, so only the name added at each level goes through EscapeKeyName;
// escaping the whole path again would turn %25 into %2525. The recursion is as deep as the tree.
void FormatKey(std::string& io_Text, const KeyNode& in_Key, const std::string& in_Path) {
    io_Text += '[';
    io_Text += in_Path;
    io_Text += "]\n";
    for (const std::string& name : in_Key.ValueNames()) {
        // The lookup cannot come back null, since the name was just listed by the same key.
        FormatValue(io_Text, name, *in_Key.FindValue(name));
    }
    for (const std::string& name : in_Key.SubKeyNames()) {
        // A key directly below the root gets no leading backslash, which Parse would take for an
        // empty name.
        const std::string path =
            in_Path.empty() ? EscapeKeyName(name) : in_Path + "\\" + EscapeKeyName(name);
        FormatKey(io_Text, *in_Key.FindSubKey(name), path);
    }
}

Status Damaged(const std::string& in_Where, std::size_t in_lLine, const std::string& in_Why) {
    return Status::Failure(ErrorCode::Corrupt, "the registry file " + in_Where +
                                                   " is damaged at line " +
                                                   std::to_string(in_lLine) + ": " + in_Why);
}

}  // namespace

Value Value::Number(std::uint32_t in_lNumber) {
    // Stored little-endian on any host, so that comparing two Values byte by byte also compares
    // their numbers.
    std::string bytes(4, '\0');
    plat::StoreLe32(bytes.data(), in_lNumber);
    return {ValueType::Number, bytes};
}

std::uint32_t Value::AsNumber() const {
    // Zeroed first because m_Data may be shorter than four bytes: a single byte 0x05 reads as 5.
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    std::copy_n(m_Data.begin(), std::min<std::size_t>(m_Data.size(), 4), bytes);
    return plat::LoadLe32(bytes);
}

// The map is keyed by folded names, so the name asked for must be folded the same way before the
// search. Null means there is no such subkey.
KeyNode* KeyNode::FindSubKey(std::string_view in_Name) {
    auto found = m_SubKeys.find(plat::fs::FoldCase(in_Name));
    return found == m_SubKeys.end() ? nullptr : found->second.get();
}

const KeyNode* KeyNode::FindSubKey(std::string_view in_Name) const {
    auto found = m_SubKeys.find(plat::fs::FoldCase(in_Name));
    return found == m_SubKeys.end() ? nullptr : found->second.get();
}

KeyNode& KeyNode::MakeSubKey(std::string_view in_Name) {
    // Finds the slot or inserts an empty one in a single lookup. A slot that is already filled
    // keeps its node and first spelling, so "FONTS" after "Fonts" gives the same key. References
    // to nodes stay good when siblings are added, since each node is allocated on its own.
    std::unique_ptr<KeyNode>& slot = m_SubKeys[plat::fs::FoldCase(in_Name)];
    if (!slot) {
        slot = std::make_unique<KeyNode>(std::string(in_Name));
    }
    return *slot;
}

// Destroys the nodes below as well, so pointers and references into that subtree end here.
bool KeyNode::RemoveSubKey(std::string_view in_Name) {
    return m_SubKeys.erase(plat::fs::FoldCase(in_Name)) > 0;
}

std::vector<std::string> KeyNode::SubKeyNames() const {
    std::vector<std::string> names;
    names.reserve(m_SubKeys.size());
    for (const auto& [folded, node] : m_SubKeys) {
        names.push_back(node->m_Name);
    }
    return names;
}

// The pointer is into the vector of values, so adding or removing a value of this key may
// invalidate it.
const Value* KeyNode::FindValue(std::string_view in_Name) const {
    for (const NamedValue& value : m_Values) {
        if (plat::fs::EqualsNoCase(value.m_Name, in_Name)) {
            return &value.m_Value;
        }
    }
    return nullptr;
}

void KeyNode::SetValue(std::string_view in_Name, Value in_Value) {
    // Searching first keeps names unique apart from case, which FindValue and RemoveValue rely on
    // when they stop at the first match.
    for (NamedValue& value : m_Values) {
        if (plat::fs::EqualsNoCase(value.m_Name, in_Name)) {
            value.m_Value = std::move(in_Value);
            return;
        }
    }
    m_Values.push_back({std::string(in_Name), std::move(in_Value)});
}

bool KeyNode::RemoveValue(std::string_view in_Name) {
    auto found = std::find_if(m_Values.begin(), m_Values.end(), [&](const NamedValue& in_Value) {
        return plat::fs::EqualsNoCase(in_Value.m_Name, in_Name);
    });
    if (found == m_Values.end()) {
        return false;
    }
    m_Values.erase(found);
    return true;
}

std::vector<std::string> KeyNode::ValueNames() const {
    std::vector<std::string> names;
    names.reserve(m_Values.size());
    for (const NamedValue& value : m_Values) {
        names.push_back(value.m_Name);
    }
    return names;
}

Result<std::vector<std::string>> SplitKeyPath(std::string_view in_Path) {
    std::vector<std::string> names;
    if (in_Path.empty()) {
        return names;
    }
    // Checked before splitting; the message shows the path only up to the NUL, so "A", NUL, "B" is
    // reported as "A".
    if (in_Path.find('\0') != std::string_view::npos) {
        return Status::Failure(ErrorCode::InvalidName,
                               "the registry key path \"" +
                                   std::string(in_Path.substr(0, in_Path.find('\0'))) +
                                   "\" holds a NUL byte");
    }
    std::string_view rest = in_Path;
    // Just one is dropped. "A\" becomes "A", but "A\\" still ends in a separator and a lone "\"
    // becomes empty, and both then fail below as an empty name.
    if (rest.back() == '\\') {
        rest.remove_suffix(1);
    }
    for (;;) {
        const std::size_t lEnd = rest.find('\\');
        // For the last name lEnd is npos, and substr then takes all that is left.
        const std::string_view name = rest.substr(0, lEnd);
        if (name.empty()) {
            return Status::Failure(
                ErrorCode::InvalidName,
                "the registry key path \"" + std::string(in_Path) + "\" holds an empty key name");
        }
        if (name.size() > kMaxKeyNameLength) {
            return Status::Failure(ErrorCode::TooLong,
                                   "a key name of the registry key path \"" + std::string(in_Path) +
                                       "\" is longer than " + std::to_string(kMaxKeyNameLength) +
                                       " characters");
        }
        names.emplace_back(name);
        if (lEnd == std::string_view::npos) {
            return names;
        }
        rest.remove_prefix(lEnd + 1);
    }
}

Result<std::unique_ptr<KeyNode>> RegistryText::Parse(std::string_view in_Text,
                                                     const std::string& in_Where) {
    auto root = std::make_unique<KeyNode>();
    KeyNode* pCurrent = root.get();
    std::size_t lLineNumber = 0;
    bool bHeaderSeen = false;
    while (!in_Text.empty()) {
        const std::size_t lEnd = in_Text.find('\n');
        if (lEnd == std::string_view::npos) {
            // Every line the writer makes ends with LF: a last line without one was cut off.
            return Damaged(in_Where, lLineNumber + 1, "the last line has no end");
        }
        std::string_view line = in_Text.substr(0, lEnd);
        in_Text.remove_prefix(lEnd + 1);
        // Counted before any check, so failures below name the line just read. The cut-off line
        // above has not been counted yet, hence its + 1.
        ++lLineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The header must be the very first line; even a blank line or a comment before it is
        // refused.
        if (!bHeaderSeen) {
            if (line != kHeader) {
                return Damaged(in_Where, lLineNumber, "not a registry file of this format");
            }
            bHeaderSeen = true;
            continue;
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            // A lone "[" fails here too, so the length minus 2 below cannot wrap. Only the last
            // character closes the line, which lets a name hold ']' itself.
            if (line.back() != ']') {
                return Damaged(in_Where, lLineNumber, "a key line without its closing ']'");
            }
            const std::string_view path = line.substr(1, line.size() - 2);
            // Key lines give full paths, so each one starts again from the root. Values before the
            // first key line also go to the root.
            pCurrent = root.get();
            if (path.empty()) {
                continue;
            }
            std::string_view rest = path;
            for (;;) {
                // The path is split before names are decoded, so an escaped byte cannot act as a
                // separator.
                const std::size_t lSeparator = rest.find('\\');
                std::string name;
                if (!UnescapeKeyName(rest.substr(0, lSeparator), name) || name.empty() ||
                    name.size() > kMaxKeyNameLength) {
                    return Damaged(in_Where, lLineNumber, "a key name that is not well formed");
                }
                // Makes missing parents on the way, and a key line that appears twice leads back
                // to the same key.
                pCurrent = &pCurrent->MakeSubKey(name);
                if (lSeparator == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(lSeparator + 1);
            }
            continue;
        }
        std::string name;
        std::size_t lAt = 0;
        if (line[0] == '@') {
            lAt = 1;
        } else if (!ReadQuoted(line, lAt, name) || name.empty()) {
            return Damaged(in_Where, lLineNumber, "a line that is neither a key nor a value");
        }
        Value value;
        if (lAt >= line.size() || line[lAt] != '=' || !ParseData(line.substr(lAt + 1), value)) {
            return Damaged(in_Where, lLineNumber, "a value that is not well formed");
        }
        // If a name is repeated within a key, the later data wins and the first spelling stays.
        pCurrent->SetValue(name, std::move(value));
    }
    // Only an empty text gets here without a header, because the loop returns on a wrong or
    // unfinished first line.
    if (!bHeaderSeen) {
        return Damaged(in_Where, 1, "the file is empty");
    }
    return root;
}

std::string RegistryText::Format(const KeyNode& in_Root) {
    std::string text = std::string(kHeader) + "\n";
    // The root's own name is not written; an empty path stands for it.
    FormatKey(text, in_Root, std::string());
    return text;
}

}  // namespace plat::registry
