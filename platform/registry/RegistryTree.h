// The keys and values of one root key in memory, and the text file that holds them.
//
// A key has a name, values and subkeys. Names of keys and values compare without regard to
// letter case (code page 1252, fs/CodePage.h) and keep the case they were first written in.
// Subkeys are kept in that case-free order, which is also the order of enumeration; values
// keep the order in which they were first set. The value named "" is the key's default value.
//
// The text form, one line each, is the store of the registry layer:
//
//   QUILLORA REGISTRY 1                  first line: the format and its version
//   [SOFTWARE\Quillora Ltd\Quillora]     a key, by its full path below the root ([] is the root)
//   "Language"="French"                  a string value of the key above
//   "Level"=dword:00000003               a 32-bit number, in hexadecimal
//   "Blob"=hex:01,ff,00                  binary bytes (hex: alone for none)
//   @="text"                             the default value
//
// Every key is written with its own line, parents before children, so an empty key survives.
// In a key path a byte below 0x20, 0x7f and '%' are written as %XX; in a quoted text a byte
// below 0x20, 0x7f, '"' and '\' are written as \xXX, \" and \\. Other bytes (code page 1252)
// stand as they are. Lines end with LF; a CR before it is ignored; blank lines and lines
// beginning with ';' are skipped. Anything else is damage: the parser refuses the whole text
// (Corrupt, naming the file and the line) rather than guess, so a damaged file is never
// silently rewritten with part of its content lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace plat::registry {

enum class ValueType { String, Number, Binary };

// One value's type and bytes: the text for a string (no terminating zero), 4 bytes
// little-endian for a number, the bytes themselves for binary data.
struct Value {
    ValueType m_Type = ValueType::String;
    std::string m_Data;

    static Value String(std::string_view in_Text) {
        return {ValueType::String, std::string(in_Text)};
    }
    static Value Binary(std::string_view in_Bytes) {
        return {ValueType::Binary, std::string(in_Bytes)};
    }
    static Value Number(std::uint32_t in_lNumber);
    // The number of a Number value; for another type the first four bytes read as one
    // (missing bytes count as 0).
    std::uint32_t AsNumber() const;

    bool operator==(const Value&) const = default;
};

// The longest key name (one component of a path) the registry accepts, as Windows does.
inline constexpr std::size_t kMaxKeyNameLength = 255;
// The largest store file read: a registry of a reader product is far smaller.
inline constexpr std::size_t kMaxStoreSize = 32u << 20;

class KeyNode {
public:
    explicit KeyNode(std::string in_Name = std::string()) : m_Name(std::move(in_Name)) {}

    const std::string& Name() const { return m_Name; }

    // Subkeys by name (one component), or null.
    KeyNode* FindSubKey(std::string_view in_Name);
    const KeyNode* FindSubKey(std::string_view in_Name) const;
    // The subkey of that name, made when missing.
    KeyNode& MakeSubKey(std::string_view in_Name);
    // Removes the subkey with everything below it; false when there is none.
    bool RemoveSubKey(std::string_view in_Name);
    // Subkey names in their case-free order.
    std::vector<std::string> SubKeyNames() const;
    bool HasSubKeys() const { return !m_SubKeys.empty(); }

    const Value* FindValue(std::string_view in_Name) const;
    // Replaces a value of that name (keeping its place and the case of its name) or adds one.
    void SetValue(std::string_view in_Name, Value in_Value);
    bool RemoveValue(std::string_view in_Name);
    // Value names in the order they were first set.
    std::vector<std::string> ValueNames() const;

private:
    friend class RegistryText;
    struct NamedValue {
        std::string m_Name;
        Value m_Value;
    };

    std::string m_Name;
    std::vector<NamedValue> m_Values;
    // Keyed by the case-folded name; the node keeps the name as written.
    std::map<std::string, std::unique_ptr<KeyNode>> m_SubKeys;
};

// The path of a key split into its names: "\" separates them, and one "\" at the end is
// allowed (Windows accepts it). An empty path is the root. InvalidName for an empty name
// inside the path (a leading "\" or "\\"), a NUL byte; TooLong for a name over
// kMaxKeyNameLength.
Result<std::vector<std::string>> SplitKeyPath(std::string_view in_Path);

// Reading and writing the text form of a whole root.
class RegistryText {
public:
    // The tree of a store file's text; in_Where names the file in a Corrupt failure.
    static Result<std::unique_ptr<KeyNode>> Parse(std::string_view in_Text,
                                                  const std::string& in_Where);
    static std::string Format(const KeyNode& in_Root);
};

}  // namespace plat::registry
