// KrdQryTypeTable: a book's (or a template set's) table of named queries, "query": the fields
// a book offers for searching, each a display name with the query name and query type the
// search code uses. Its rows are read by KrdQryTypeDO.
//
//   NAME C35, QRYNAME C35, QRYTYPE C1 (the type number as one raw byte); tags "NAME" on
//   UPPER(NAME), unique, and "QRYNAME" on UPPER(QRYNAME). Created so that keys compare
//   without regard to letter case.
//
// The table is created by DefineSecondaryFields (fields, tags, create at the base path,
// existing files replaced); CreateTable is the query tables' one and makes nothing. Reindex
// with the secondary tags rebuilds its index.
//
// Text form (ExportText with the alternate layout, and ImportText): the header
// "Name\tQuery Name\tType" and an empty line, then one line per record: NAME, tab, QRYNAME,
// tab, QRYTYPE in decimal. An imported line is read as three tab-separated tokens, the type
// kept as its low byte. The header line gives no record, so a text form exported reads back
// as the same table; nor does a line without a name.
#pragma once

#include "storage/tables/KrdQryTable.h"

class KrdQryTypeTable : public KrdQryTable {
public:
    KrdQryTypeTable() = default;
    ~KrdQryTypeTable() override = default;

    // Defines the three fields and the tags and creates the table at the base path, left
    // open; false when no table is attached or the create fails.
    bool DefineSecondaryFields() override;
    // Letters without regard to case (1): query types are found by name without regard to case.
    std::uint8_t GetCreationOption() const override { return 1; }
    // Adds the two tags to the table object.
    bool DefineSecondaryTags() override;
    bool WriteAltExportHeader(std::ostream& io_Stream) override;
    bool WriteAltExportRow(std::ostream& io_Stream) override;
    bool ReadImportRecord() override;
};
