// The id result tables of a named query: hits counted per identifier (a media type, for
// instance), with the list of (identifier, name) pairs the query can hit.
//
//   results  ID C4, COUNT C4; tag "ID" on ID, unique. Keys compared as bytes.
//   list     ID C4, NAME C20; tags "ID" on ID, unique, and "NAME" on UPPER(NAME), unique.
//            Built from a list file of lines "identifier <tab> name".
//
// KrdQryFastIdTable keeps the same hits in a wider result layout:
//   IDLIST M10, LOCATION C1, ID C4, COUNT C4; tag "ID" on ID, unique.
//
// A hit's text is a decimal identifier of 1 to 10 digits; any other text counts for the
// identifier 0. The dumps: results "Id\tCount" then one line "ID <tab> COUNT" per record; the
// list (alternate) "Id\tName" then "ID <tab> NAME <tab>" per record; numbers in plain decimal.
#pragma once

#include "storage/tables/KrdQryTable.h"

class KrdQryIdTable : public KrdQryTable {
public:
    KrdQryIdTable() = default;
    ~KrdQryIdTable() override = default;

    void DefineTags() override;
    // Creates the result layout at the base path (existing files are replaced); false when
    // no table is attached or the create fails.
    bool CreateTable() override;
    // Creates the list layout at the base path; false when the create fails.
    bool DefineSecondaryFields() override;
    // Adds the list's tags to the list table (the secondary table when there is one).
    bool DefineSecondaryTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
    bool WriteAltExportHeader(std::ostream& io_Stream) override;
    bool WriteAltExportRow(std::ostream& io_Stream) override;
    // Seeks the identifier in "ID": found, COUNT goes up by one; not found, a record with
    // COUNT 1 is appended. False when no table is open or the table refuses the change.
    bool AddHit(const wstring& in_Text) override;
    // Seeks the identifier: not found, false. COUNT 1 deletes the record and packs the table;
    // a higher COUNT goes down by one.
    bool RemoveHit(const wstring& in_Text) override;
    // "identifier <tab> name": message 10 for an identifier that is not a number (stored as
    // 0), message 5 for an empty name. True.
    bool ReadListLine(KrdInputFile& io_Reader) override;

protected:
    // Adds the list's tags to the given table object.
    static void AddListTagsTo(KrdTable& io_Table);
};

class KrdQryFastIdTable : public KrdQryIdTable {
public:
    KrdQryFastIdTable() = default;
    ~KrdQryFastIdTable() override = default;

    bool CreateTable() override;
};
