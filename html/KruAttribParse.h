// The attribute scanner: a tag scanner that also splits the tag's attribute area into
// name/value pairs and answers lookups by name or index.
//
// Attribute syntax is read tolerantly and never fails:
// - a name runs to the next "=" or blank; without "=" the attribute has no value;
// - blanks and repeated "=" after the "=" are skipped; a value opened by a double or a single
//   quote runs to the next quote of the same kind (or the end of the attribute area), as HTML
//   reads it (name='a "b"' gives the value a "b"); any other value runs to the next blank;
// - when a name occurs twice (without regard to case) the first occurrence wins.
//
// Invariants: the five lists have the same length; index i of each describes attribute i in
// the order of the tag; every name and value lies inside the attribute area (between the
// attribute start and content end of the tag), so the positions serve to edit the tag text.
// An attribute without value has value length 0 and its value start where the next
// attribute (or content end) begins. Attributes are read only from a found tag that was not
// cut short.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/WideString.h"
#include "html/KruTagParse.h"

class KruAttribParse : public KruTagParse {
public:
    // As the tag scanner's constructors, then every attribute is read.
    KruAttribParse(std::string in_Text, std::uint32_t in_lFrom);
    KruAttribParse(wstring_view in_Text, std::uint32_t in_lFrom);
    KruAttribParse(KruBorrowText, std::string_view in_Text, std::uint32_t in_lFrom);
    ~KruAttribParse() override;

    // Reads the attribute at the cursor and appends it (unless its name is already known);
    // false when no attribute is left before content end.
    bool NextAttribute();

    std::uint32_t GetAttributeCount() const {
        return static_cast<std::uint32_t>(m_NameStarts.size());
    }

    // Index of the first attribute named in_Name (without regard to case); the count when
    // there is none.
    std::uint32_t IndexOf(std::string_view in_Name) const;

    // Name or value i; "" when i is out of range.
    std::string GetAttributeName(std::uint32_t in_lIndex) const;
    std::string GetAttributeValue(std::uint32_t in_lIndex) const;

    // The named attribute's value; "" when it is absent or has no value (the two cannot be
    // told apart here: use HasAttribute).
    std::string GetValue(std::string_view in_Name) const;

    // Positions of the named attribute's name or value (inside the quotes when quoted); false,
    // with the outputs untouched, when it is absent.
    bool GetNamePosition(std::string_view in_Name, std::uint32_t& io_lStart,
                         std::uint32_t& io_lLength) const;
    bool GetValuePosition(std::string_view in_Name, std::uint32_t& io_lStart,
                          std::uint32_t& io_lLength, bool& io_bQuoted) const;

    bool HasAttribute(std::string_view in_Name) const;

    // True, with io_Value set, when the tag's name equals in_TagName (without regard to case)
    // and the attribute has a non-empty value; otherwise false and io_Value untouched.
    bool GetTagAttribute(std::string_view in_TagName, std::string_view in_Attribute,
                         std::string& io_Value) const;
    bool GetTagAttribute(std::string_view in_TagName, std::string_view in_Attribute,
                         wstring& io_Value) const;

    // The parallel lists, by index.
    const std::vector<std::uint32_t>& GetNameStarts() const { return m_NameStarts; }
    const std::vector<std::uint32_t>& GetNameLengths() const { return m_NameLengths; }
    const std::vector<std::uint32_t>& GetValueStarts() const { return m_ValueStarts; }
    const std::vector<std::uint32_t>& GetValueLengths() const { return m_ValueLengths; }
    const std::vector<std::uint8_t>& GetQuotedFlags() const { return m_QuotedFlags; }

private:
    void ReadAll();

    std::uint32_t m_lCursor = 0;
    std::vector<std::uint32_t> m_NameStarts;
    std::vector<std::uint32_t> m_NameLengths;
    std::vector<std::uint32_t> m_ValueStarts;
    std::vector<std::uint32_t> m_ValueLengths;
    std::vector<std::uint8_t> m_QuotedFlags;
    // The names read so far, lower-cased, so that a tag with many attributes is read in
    // linear time.
    std::unordered_set<std::string> m_SeenNames;
};
