// The layout of a table class, listed as data: its fields, added to a table in their order,
// and the creation of the table from them.
#pragma once

#include <cstdint>
#include <span>

class KrdTable;
class KrdQLTable;

struct KrdFieldSpec {
    const char* m_pName;
    char m_cType;
    std::uint16_t m_wLength;
};

// Adds the fields, in order and without decimals, to the table's field list.
void AddFieldSpecs(KrdTable& io_Table, std::span<const KrdFieldSpec> in_Fields);

// Creates the class's table at its attached base path, replacing existing files of that
// base: the fields, then the class's tags (its DefineTags) when asked, then the open with
// create and shareable on and the creation option (0 keys compared as bytes, 1 letters
// without regard to case). The open's status, or -1 when no table is attached. The new table
// stays open.
std::int16_t CreateFromLayout(KrdQLTable& io_Owner, std::span<const KrdFieldSpec> in_Fields,
                              bool in_bDefineTags, std::uint8_t in_CreationOption);
