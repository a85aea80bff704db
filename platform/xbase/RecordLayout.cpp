/*
 * Finds a record's fields by name or by type with a linear search over the layout's field list.
 */
#include "platform/xbase/RecordLayout.h"

#include <algorithm>

namespace plat::xbase {

namespace {
bool SameNameIgnoringCase(std::string_view in_A, std::string_view in_B) {
    // Names of different lengths never match. Only a to z are folded ('a', 97, becomes 65),
    // whatever the locale.
    return std::equal(in_A.begin(), in_A.end(), in_B.begin(), in_B.end(), [](char a, char b) {
        auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        return upper(a) == upper(b);
    });
}
}  // namespace

const FieldLayout* RecordLayout::Find(std::string_view in_Name) const {
    for (const FieldLayout& field : m_Fields) {
        if (SameNameIgnoringCase(field.m_Name, in_Name)) {
            // Points into m_Fields, so it is valid only until that vector changes.
            return &field;
        }
    }
    return nullptr;
}

bool RecordLayout::HasNullFlags() const {
    constexpr char kNullFlagsType = '0';
    return std::any_of(m_Fields.begin(), m_Fields.end(), [](const FieldLayout& in_Field) {
        return in_Field.m_cType == kNullFlagsType;
    });
}

}  // namespace plat::xbase
