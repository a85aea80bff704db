// The field layout of a table class: its fields in their stored order, and the one way every
// table class creates its table from them.
#pragma once

#include <cstdint>
#include <span>

class KrdQLTable;

// One field: name, type ('C' character, 'M' memo) and width.
struct KrdFieldSpec {
    const char* m_pName;
    char m_cType;
    std::uint16_t m_wLength;
};

// Adds the fields in order to the attached table, lets the class add its tags (DefineTags),
// and creates the table at the base path, shareable, with the collation of the class's tags
// (KrdQLTable::GetCreationOption); files already at that base path are replaced and the table
// is left open. False when no table is attached or the create fails.
bool CreateTableWithFields(KrdQLTable& io_Table, std::span<const KrdFieldSpec> in_Fields);
