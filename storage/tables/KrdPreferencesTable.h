// KrdPreferencesTable: a NAME/VALUE table of settings (the user's preferences, a publisher's
// preferences, a book's attributes): one record per setting, its key in NAME and its value,
// of any length, in the memo VALUE.
//
// Layout: NAME C40 (the key, blank-padded), VALUE M10 (stored compressed). Tag "NAME" on
// UPPER(NAME), not unique. The table is created with the general collation, in which letters
// compare without regard to case: a seek with a key in any letter case finds the record whose
// key differs from it only in case, and two keys that differ only in case are both stored and
// both sit in the tag, side by side.
//
// Import: a text file of name/value pairs, one per line, each line holding three tokens
// separated by "|" or a tab: the name, a kind and the value. With the kind "file" (any letter
// case) the value names a file in the import file's folder (or below it) whose whole text
// becomes the value; a name without extension also finds that name with any extension. A file
// that is missing, or a name that leads out of that folder (rooted, with a drive, or with a
// ".." step), gives an empty value. The file is read whole into the pair list first; then
// each pair is appended as a record, with progress (0, 0, 7), (n, 0, 0) before pair n and
// (n+1, n+1, 0) after n pairs. An empty value is reported with message 45 (the key as its
// first text) and still written. A cancel through progress reports message 155, keeps the
// records appended so far, drops the pairs not yet written and answers false.
//
// The text dump has the header "Name", a tab, "Value", then an empty line; a row holds the
// key and the value (line breaks in the value written as they are).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "storage/KrdQLTable.h"
#include "storage/tables/KrdPreferencesList.h"

class KrdPreferencesTable : public KrdQLTable {
public:
    // Message number of a setting written with an empty value.
    static constexpr std::int32_t kEmptyValueMessage = 45;

    KrdPreferencesTable() = default;
    ~KrdPreferencesTable() override = default;

    // Remembers the path's folder (the text before its last backslash; the whole path when it
    // holds none) as the import folder, then opens the file as the base does.
    bool OpenImportFile(const wstring& in_Path) override;
    void DefineTags() override;
    // Creates the table at the attached path (its files replaced), leaving it open; true when
    // the create succeeded.
    bool CreateTable() override;
    // Letters without regard to case (1): names are found without regard to case.
    std::uint8_t GetCreationOption() const override { return 1; }
    // The ImportText of this table: imports the attached import file (see above). False,
    // writing nothing, when the table is not open or no import file is attached; false when
    // progress cancels or a record cannot be appended.
    bool ImportPairs();
    bool ImportText() override { return ImportPairs(); }
    // The ReadImportRecord of this table: appends the current name and value as a record.
    // False when a value cannot be stored or the append fails.
    bool WriteImportPair();
    bool ReadImportRecord() override { return WriteImportPair(); }
    // Reads every line of the attached import file into the pair list. True.
    virtual bool ReadPairsFromImportFile();
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;

    // The pairs read and not yet written.
    const KrdPreferencesList& GetPairs() const { return m_Pairs; }

protected:
    // Makes the value of a "file" line: the text of the file that the value names in the
    // import folder; empty when the file is missing or the name leads out of the folder.
    void ReadValueFile(wstring& io_Value) const;

    KrdPreferencesList m_Pairs;
    // The pair being written.
    wstring m_CurrentName;
    wstring m_CurrentValue;
    // The folder of the last import file opened.
    wstring m_ImportFolder;
};
