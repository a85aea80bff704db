/*
 * Lays out the named-query table and turns its rows into tab-separated text and back. Creating the
 * table and listing its tags for a reindex go through the same tag function, so the two cannot
 * drift apart. Export writes the three columns in a fixed order and import reads its tokens in
 * that order, so a change on one side needs the same change on the other.
 */
#include "storage/tables/KrdQryTypeTable.h"

#include <ostream>

#include "foundation/KruText.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

void AddNamedQueryTags(KrdTable& io_Table) {
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(io_Table.AddTag("NAME", "NAME", nullptr, true, false, true));
    static_cast<void>(io_Table.AddTag("QRYNAME", "QRYNAME", nullptr, false, false, true));
}

}  // namespace

bool KrdQryTypeTable::DefineSecondaryFields() {
    static const KrdFieldSpec kFields[] = {
        {"NAME", 'C', 35}, {"QRYNAME", 'C', 35}, {"QRYTYPE", 'C', 1}};
    // Names compare without regard to letter case.
    return CreateListLayout(kFields, &AddNamedQueryTags);
}

bool KrdQryTypeTable::DefineSecondaryTags() {
    return AddListTags(&AddNamedQueryTags);
}

bool KrdQryTypeTable::WriteAltExportHeader(std::ostream& io_Stream) {
    io_Stream << "Name\tQuery Name\tType\n\n";
    return true;
}

bool KrdQryTypeTable::WriteAltExportRow(std::ostream& io_Stream) {
    KrdTable& table = *GetTable();
    // Without the cast to unsigned, a byte-sized value would go to the stream as a character, not
    // as a number.
    io_Stream << DumpText(table, "NAME") << '\t' << DumpText(table, "QRYNAME") << '\t'
              << static_cast<unsigned>(DumpByteValue(table, "QRYTYPE")) << '\n';
    return true;
}

bool KrdQryTypeTable::ReadImportRecord() {
    KrdInputFile* pInput = GetInputFile();
    KrdTable* pTable = GetTable();
    if (pInput == nullptr || pTable == nullptr) {
        return false;
    }
    pInput->SetDelimiter(u"\t");
    wstring name;
    wstring queryName;
    wstring type;
    pInput->NextToken(name);
    pInput->NextToken(queryName);
    pInput->NextToken(type);
    // The header is told by its three titles together, so a query that is merely called "Name" is
    // still imported.
    if (name.empty() || (name == u"Name" && queryName == u"Query Name" && type == u"Type")) {
        return false;
    }
    // The chain stops at the first field that fails. A type of 258 is kept as 2.
    return pTable->AssignString("NAME", name) == 0 &&
           pTable->AssignString("QRYNAME", queryName) == 0 &&
           pTable->AssignByte(
               "QRYTYPE",
               KrdKindByte::Copied(static_cast<std::uint8_t>(TextToLong(type) & 0xFF))) == 0;
}
