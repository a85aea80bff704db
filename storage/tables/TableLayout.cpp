/*
 * Turns a list of field specs into an open table by adding the fields, then the tags on request,
 * and calling Open last.
 */
#include "storage/tables/TableLayout.h"

#include "storage/KrdQLTable.h"
#include "storage/KrdTable.h"

void AddFieldSpecs(KrdTable& io_Table, std::span<const KrdFieldSpec> in_Fields) {
    for (const KrdFieldSpec& field : in_Fields) {
        io_Table.AddField(field.m_pName, field.m_cType, field.m_wLength, 0);
    }
}

std::int16_t CreateFromLayout(KrdQLTable& io_Owner, std::span<const KrdFieldSpec> in_Fields,
                              bool in_bDefineTags, std::uint8_t in_CreationOption) {
    KrdTable* pTable = io_Owner.GetTable();
    // Checked before anything is changed: without a table, neither fields nor tags get defined.
    if (pTable == nullptr) {
        return -1;
    }
    AddFieldSpecs(*pTable, in_Fields);
    if (in_bDefineTags) {
        io_Owner.DefineTags();
    }
    return pTable->Open(io_Owner.GetBasePath(), 1, 0, in_CreationOption, 1);
}
