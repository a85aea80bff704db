// KrdQryStringTable: the string results of a named query: hits counted per text.
//
//   results  NAME M10 (the text as first given), NAMESORT C35 (its key), COUNT C4; tag "NAME"
//            on UPPER(NAMESORT), unique, created so that keys compare without regard to
//            letter case.
//
// A text's key is the text without markup, folded to ASCII, without punctuation and in lower
// case, padded with blanks to the 35 characters of NAMESORT; a text whose key is longer
// cannot be counted. Texts that differ only in what the key drops ("Paris", "paris.")
// count on one record. Adding and removing a hit build the same key.
//
// Dump: "Name\tCount" then "NAME <tab> COUNT" per record, the count in plain decimal. The
// table has no list.
#pragma once

#include "storage/tables/KrdQryTable.h"

class KrdQryStringTable : public KrdQryTable {
public:
    KrdQryStringTable() = default;
    ~KrdQryStringTable() override = default;

    void DefineTags() override;
    // Creates the result layout at the base path; false when the create fails.
    bool CreateTable() override;
    // Letters without regard to case (1): texts are found without regard to case.
    std::uint8_t GetCreationOption() const override { return 1; }
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;
    // Seeks the text's key: found, COUNT goes up by one; not found, a record with the text,
    // its key and COUNT 1 is appended. False when the key is too long (nothing is added), no
    // table is open or the table refuses the change.
    bool AddHit(const wstring& in_Text) override;
    // Seeks the text's key: not found, false. COUNT 1 deletes the record and packs the table;
    // a higher COUNT goes down by one.
    bool RemoveHit(const wstring& in_Text) override;

private:
    // The text's key in io_Key; false when there is no open table or the key is too long.
    bool MakeKey(const wstring& in_Text, wstring& io_Key);
};
