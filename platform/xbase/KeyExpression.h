// The part of the xBase expression language that index tags use, compiled against a record
// layout and evaluated over a record's bytes.
//
// Key expressions: a character field name; fields joined by "+" (their raw bytes one after
// the other); UPPER( ... ) around either, which turns the letters a-z into A-Z and leaves
// every other byte as it is. Filters: ".NOT. DELETED()" (the record carries no deletion mark)
// and <field> = '<text>' (the field begins with the text, as xBase compares when exactness is
// off). Field names and keywords are matched without regard to case; blanks between tokens
// are free. Anything else, a field the layout does not have, a memo field, or a key longer
// than kMaxKeyLength bytes is refused at compile time (ErrorCode::Unsupported, with a message
// that names the expression): an expression we cannot evaluate exactly is never evaluated
// approximately.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/xbase/RecordLayout.h"

namespace plat::xbase {

// FoxPro index keys are at most this long.
inline constexpr std::size_t kMaxKeyLength = 240;

// Turns a-z into A-Z, nothing else (the system's own upper-casing does the same).
inline std::uint8_t UpperAscii(std::uint8_t in_Byte) {
    return (in_Byte >= 'a' && in_Byte <= 'z') ? static_cast<std::uint8_t>(in_Byte - 32) : in_Byte;
}

class KeyExpression {
public:
    // Compiles in_Text over the layout, or answers why it is refused.
    static Result<KeyExpression> Compile(std::string_view in_Text, const RecordLayout& in_Layout);

    // Key length in bytes: the sum of the widths of the fields.
    std::size_t Length() const { return m_lLength; }
    const std::string& Text() const { return m_Text; }

    // The key of a record (in_Record spans the whole record, deletion flag included).
    std::string Evaluate(std::span<const std::uint8_t> in_Record) const;

private:
    struct Part {
        std::uint32_t m_lOffset = 0;
        std::uint16_t m_sLength = 0;
        bool m_bUpper = false;
    };
    std::string m_Text;
    std::vector<Part> m_Parts;
    std::size_t m_lLength = 0;
};

class FilterExpression {
public:
    // An empty or all-blank text compiles to "every record passes".
    static Result<FilterExpression> Compile(std::string_view in_Text,
                                            const RecordLayout& in_Layout);

    bool IsEmpty() const { return m_Kind == Kind::kNone; }
    const std::string& Text() const { return m_Text; }
    bool Passes(std::span<const std::uint8_t> in_Record) const;

private:
    enum class Kind { kNone, kNotDeleted, kFieldEquals };
    Kind m_Kind = Kind::kNone;
    std::string m_Text;
    std::uint32_t m_lOffset = 0;
    std::uint16_t m_sLength = 0;
    std::string m_Literal;
};

}  // namespace plat::xbase
