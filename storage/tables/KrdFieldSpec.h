// A field of a table class's layout, written as a constant table in the class's source, and
// the loop that adds such a table's fields to a table before it is created.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/KrdTable.h"

struct KrdFieldSpec {
    const char* m_pName;
    char m_cType;  // 'C' character (also raw big-endian numbers), 'M' memo
    std::uint16_t m_wLength;
};

template <std::size_t N>
void AddFieldSpecs(KrdTable& io_Table, const KrdFieldSpec (&in_Fields)[N]) {
    for (const KrdFieldSpec& field : in_Fields) {
        io_Table.AddField(field.m_pName, field.m_cType, field.m_wLength, 0);
    }
}
