// KrdPreferences: the NAME/VALUE store under every settings object of the data layer (the
// user's and the publisher's preferences, a book's attributes, the media template sets).
//
// Each setting is one record of a two-field table (KrdPreferencesTable: NAME C40, VALUE memo,
// tag "NAME" on UPPER(NAME), not unique). The store knows no key and no default: the objects
// built on it own their keys and supply the default when a getter reports the key absent.
//
// Keys: a key is matched without regard to letter case (A to Z), on its first 40 characters;
// a new record keeps the key as its first writer spelt it. Numbered keys are the base key
// followed by the index in decimal without padding ("Width" and 12 name "Width12").
//
// Stored forms: text as its code page 1252 bytes; SetLong as the unsigned decimal of the
// 32-bit value ("%lu": -1 is "4294967295"), SetShort and SetByte as "%u"; flags as "0" and
// "1"; byte strings and files as their raw bytes.
//
// Readings: GetLong and GetLongList read strictly (ParseDecimal: 1 to 10 digits, else 0);
// GetShort, GetByte, GetBool and their lists read the leading number (TextToLong: blanks and
// a sign allowed) and cut it to 16 or 8 bits or test it for non-zero.
//
// Invariants and promises:
// - The store opens an existing table and never creates one. Until Open succeeds every
//   operation answers false (or -1, or an empty result) and touches nothing.
// - A setter keeps one record per key: an existing record is changed in place. A value equal
//   to the stored one is not written again, so reading and re-setting unchanged settings
//   leaves the table's files as they were.
// - A text that has no code page 1252 form (a unit above 255 outside the code page's 27
//   extra characters) is refused: the setter answers false and writes nothing, rather than
//   storing another character in its place.
// - A write (look-up, change or append) runs under the table's lock as one step and is
//   flushed before the lock goes back, so another process never sees half of it and two
//   processes setting one absent key still leave one record.
// - SetAllValues replaces a key's records in place: the first records take the new values,
//   further values are appended, surplus records are deleted and only then is the table
//   packed. A crash at any moment leaves every record of the key readable.
// One thread uses a store at a time; nothing is logged, and nothing is thrown except by Open
// (KruException code 9 from the table layer when the table cannot be opened).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdCompress;
class KrdTable;

class KrdPreferences {
public:
    // Width of the NAME field: longer keys are compared on their first 40 characters.
    static constexpr std::size_t kKeyWidth = 40;

    // A closed store.
    KrdPreferences();
    // A store of its own on the source's path (a second cursor on the same files) when the
    // source is open; closed otherwise.
    KrdPreferences(const KrdPreferences& in_Source);
    KrdPreferences& operator=(const KrdPreferences&) = delete;
    // Closes the table.
    virtual ~KrdPreferences();

    // Opens the table at the base path (no extension): not created, shareable. True when it
    // opened. A table that cannot be opened throws KruException code 9 with the path. A
    // second Open closes the table held before.
    bool Open(const wstring& in_Path);
    // Closes the table as the destructor does (pending deletions packed, the files handed to
    // the thread's table manager), keeping the table object while a compressor is published
    // (a table object made or used without one holds the tables' own compressor, which must
    // not outlive the tables in use): the next Open of the same thread opens it again instead
    // of making another, which spares the table's set-up (its lock among others). A store
    // closed so answers as one never opened. Never throws.
    void Close();
    bool IsOpen() const { return m_pTable != nullptr; }
    const wstring& GetPath() const { return m_sPath; }
    // Why the last operation of the store's table failed (KrdTable::GetLastStatus); success
    // when none failed or the store is not open.
    plat::Status GetLastStatus() const;

    // ---- setters: true when the value is stored
    bool SetString(wstring_view in_Key, wstring_view in_Text);
    bool SetLong(wstring_view in_Key, std::int32_t in_lValue);
    bool SetShort(wstring_view in_Key, std::int16_t in_sValue);
    bool SetByte(wstring_view in_Key, std::uint8_t in_Value);
    bool SetBool(wstring_view in_Key, bool in_bValue);
    bool SetBytes(wstring_view in_Key, const std::uint8_t* in_pBytes, std::uint32_t in_lLength);
    // The whole content of the file (a Windows-form path) becomes the value.
    bool SetFromFile(wstring_view in_Key, const wstring& in_Path);

    // ---- getters: true when the key was found and its value read; on false the output
    // keeps what it held, except GetString, which empties it first
    bool GetString(wstring_view in_Key, wstring& io_Text);
    bool GetLong(wstring_view in_Key, std::int32_t& io_lValue);
    bool GetShort(wstring_view in_Key, std::int16_t& io_sValue);
    bool GetByte(wstring_view in_Key, std::uint8_t& io_Value);
    bool GetBool(wstring_view in_Key, bool& io_bValue);
    // At most in_lLength bytes of the value into the buffer; false also when the read fails.
    bool GetBytes(wstring_view in_Key, std::uint8_t* io_pBuffer, std::uint32_t in_lLength);
    // The stored value's length in bytes; -1 when the key is absent (or the store closed).
    std::int32_t GetValueLength(wstring_view in_Key);
    // Writes the value to the file; false when the key is absent, its value empty (no file is
    // written) or the write fails.
    bool ExportValueToFile(wstring_view in_Key, const wstring& in_Path);

    // ---- numbered keys
    bool HasIndexedKey(wstring_view in_Base, std::uint32_t in_lIndex);
    bool GetIndexedString(wstring_view in_Base, std::uint32_t in_lIndex, wstring& io_Text);
    bool GetIndexedByte(wstring_view in_Base, std::uint32_t in_lIndex, std::uint8_t& io_Value);
    // Lists from index 0: with in_lHighest 0 up to the first absent index; otherwise indices
    // 0 to in_lHighest inclusive, an absent one adding the gap value ("" or 0, or the gap
    // value given). A failing read ends the call with false, keeping the entries read.
    bool GetStringList(wstring_view in_Base, std::vector<wstring>& io_List,
                       std::uint32_t in_lHighest);
    bool GetLongList(wstring_view in_Base, std::vector<std::int32_t>& io_List,
                     std::uint32_t in_lHighest);
    bool GetShortList(wstring_view in_Base, std::vector<std::int16_t>& io_List,
                      std::uint32_t in_lHighest);
    bool GetByteList(wstring_view in_Base, std::vector<std::uint8_t>& io_List,
                     std::uint32_t in_lHighest);
    bool GetBoolList(wstring_view in_Base, std::vector<bool>& io_List, std::uint32_t in_lHighest,
                     bool in_bGapValue);
    // For each present index from 1 (never 0), with the list rule above: the value of base +
    // index goes to the file in_PathPrefix + index. False at the first failing export.
    bool ExportIndexedValues(wstring_view in_Base, const wstring& in_PathPrefix,
                             std::uint32_t in_lHighest);

    // ---- several records under one key, and whole-table walks
    // Appends a record without looking for the key.
    bool AppendEntry(wstring_view in_Key, wstring_view in_Text);
    // Every value of the key, in index order (record order within the key). True.
    bool GetAllValues(wstring_view in_Key, std::vector<wstring>& io_Values);
    // The key's records become one record per value, in the order given (see above). False
    // when a value has no code page 1252 form (nothing written) or a write failed.
    bool SetAllValues(wstring_view in_Key, const std::vector<wstring>& in_Values);
    // Makes current the first record of the key whose value equals the text exactly.
    bool FindEntry(wstring_view in_Key, wstring_view in_Text);
    // FindEntry, then deletes that record and packs the table.
    bool RemoveEntry(wstring_view in_Key, wstring_view in_Text);
    // FindEntry with the old text, then the record's value becomes the new text.
    bool ReplaceEntryValue(wstring_view in_Key, wstring_view in_OldText, wstring_view in_NewText);
    // The NAME of every live record, trailing blanks trimmed, in physical order. False when the
    // table is closed, or a name cannot be read or the walk stops short of the end (the table
    // keeps the cause).
    bool GetAllNames(std::vector<wstring>& io_Names);
    // The value of the key read as lines of "name|value" (empty lines and lines with an empty
    // name skipped; a missing value is empty; further tokens ignored). False when the key is
    // absent or its value cannot be read.
    bool GetPairs(wstring_view in_Key, std::vector<wstring>& io_Names,
                  std::vector<wstring>& io_Values);

private:
    class WriteStep;

    // The key as tag "NAME" holds it, in m_sSoughtKey.
    const wstring& SoughtKey(wstring_view in_Key);
    // Seeks the key on tag "NAME" from the start; found makes its record current.
    bool FindKey(wstring_view in_Key);
    // Seeks the next record of the same key after the current one.
    bool FindNextOfKey(wstring_view in_Key);
    // The current record's value bytes; false when the read fails.
    bool ReadValue(std::vector<std::uint8_t>& io_Bytes);
    bool ReadText(wstring& io_Text);
    // Whether the current record's value is exactly these bytes.
    bool ValueEquals(const std::string& in_Bytes);
    // The one write path of every setter: under the table's lock, changes the key's record
    // (when its value differs) or appends a new one.
    bool StoreValue(wstring_view in_Key, const std::string& in_Bytes);
    // Appends NAME = key, VALUE = the bytes; the caller holds the lock.
    bool AppendRecord(wstring_view in_Key, const std::string& in_Bytes);
    // The shared loop of the list getters: in_Read reads the current record into the list.
    template <class T, class Read>
    bool ReadList(wstring_view in_Base, std::vector<T>& io_List, std::uint32_t in_lHighest,
                  const T& in_Gap, Read in_Read);

    std::unique_ptr<KrdTable> m_pTable;
    wstring m_sPath;
    // The engine context of the thread that made the table object (m_pTable, or the spare
    // kept by Close): a table object works with that thread's context only, so another
    // thread's Open makes a table of its own. The context is held, so its address names that
    // context alone for as long as the table object is kept.
    std::shared_ptr<const void> m_pTableContext;
    // The compressor published when the table object was made (null: none, and the table
    // object holds the tables' own).
    const KrdCompress* m_pTableCompressor = nullptr;
    std::unique_ptr<KrdTable> m_pSpareTable;
    // The last key sought, kept so that a seek reuses its room.
    wstring m_sSoughtKey;
};
