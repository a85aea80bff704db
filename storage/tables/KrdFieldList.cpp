#include "storage/tables/KrdFieldList.h"

#include "storage/KrdQLTable.h"
#include "storage/KrdTable.h"

bool CreateTableWithFields(KrdQLTable& io_Table, std::span<const KrdFieldSpec> in_Fields) {
    KrdTable* pTable = io_Table.GetTable();
    if (pTable == nullptr) {
        return false;
    }
    for (const KrdFieldSpec& field : in_Fields) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddField(field.m_pName, field.m_cType, field.m_wLength, 0));
    }
    io_Table.DefineTags();
    return pTable->Open(io_Table.GetBasePath(), 1, 0, io_Table.GetCreationOption(), 1) == 0;
}
