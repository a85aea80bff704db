// KrdQryTable: the base of a book's query tables, the small tables of the book folder in which
// a named query keeps its results (which items it hits, and how often) and the companion list
// of every item the query can hit, built once from a tab-separated list file.
//
// A query table is attached with AttachInFolder (its path and the folder of its full tree),
// then either created in its result layout (CreateTable), created in its list layout
// (DefineSecondaryFields) and filled from a list file (ImportList), or opened (OpenIfClosed).
// Hits are counted with AddHit and taken back with RemoveHit; the item is named by a text (a
// decimal identifier, or for the string table the text itself).
//
// This base has no layout: CreateTable, BeginList, EndList, AddHit, RemoveHit and
// ReadListLine answer false; CloseTree answers true. The classes of the family
// (KrdQryStringTable, KrdQryIdTable, KrdQryFastIdTable, KrdQryHierarchicalTable,
// KrdQryTypeTable) give them their meaning.
//
// Numbers in character fields are raw big-endian bytes. Changes of COUNT are assignments to
// the record a seek reached: the engine writes a changed current record back before it moves,
// flushes or closes, and the query tables rely on that.
#pragma once

#include <cstdint>
#include <span>

#include "storage/KrdQLTable.h"
#include "storage/tables/KrdFieldList.h"

class KrdTable;

class KrdQryTable : public KrdQLTable {
public:
    // Message numbers the query tables report (their texts are the owner's).
    static constexpr std::int32_t kEmptyNameMessage = 5;
    static constexpr std::int32_t kBadRootMessage = 8;
    static constexpr std::int32_t kSecondRootMessage = 9;
    static constexpr std::int32_t kBadIdentifierMessage = 10;
    static constexpr std::int32_t kLevelSkippedMessage = 23;
    static constexpr std::int32_t kUnknownHitMessage = 55;

    KrdQryTable() = default;
    ~KrdQryTable() override = default;

    // No result layout here: false.
    bool CreateTable() override;

    // The tree folder := in_Folder; then Attach(in_Path, in_lTableTypeKey, in_pOwner).
    virtual void AttachInFolder(const wstring& in_Path, const wstring& in_Folder,
                                std::int32_t in_lTableTypeKey, KrdCompiler* in_pOwner);
    // Builds the list (or tree) from a list file of tab-separated lines: BeginList, then for
    // each line a blank record filled by ReadListLine and appended, then EndList. The list
    // table must have been created (DefineSecondaryFields). False when the file cannot be
    // read, no table is open or a record cannot be filled or appended (the records appended
    // before stay).
    virtual bool ImportList(const wstring& in_Path);
    // The set-up and the tidy-up of ImportList; false in this base.
    virtual bool BeginList();
    virtual bool EndList();
    // Opens the attached table when it is not open (no create, shareable); in_Name is not
    // used. True when the table is open afterwards.
    virtual bool OpenIfClosed(const wstring& in_Name);
    // Count a hit on, or take one from, the item the text names; false in this base.
    virtual bool AddHit(const wstring& in_Text);
    virtual bool RemoveHit(const wstring& in_Text);
    // Closes the full tree of a table that has one; true.
    virtual bool CloseTree();
    // Fills the blank record from the reader's current line; false when a value cannot be
    // stored, and in this base.
    virtual bool ReadListLine(KrdInputFile& io_Reader);

    const wstring& GetTreeFolder() const { return m_TreeFolder; }

protected:
    // Adds a layout's tags to a table object.
    using TagAdder = void (*)(KrdTable& io_Table);
    // The table that holds the list: the secondary table when there is one, else the primary.
    KrdTable* ListTable() const;
    // The list layout: adds the fields and the tags to the primary table and creates it at the
    // base path (shareable, existing files replaced, left open) under the class's collation;
    // false when no table is attached or the create fails.
    bool CreateListLayout(std::span<const KrdFieldSpec> in_Fields, TagAdder in_AddTags);
    // Adds the list's tags to ListTable(); false without one.
    bool AddListTags(TagAdder in_AddTags);
    // The identifier of a list line's token: its value when it is 1 to 10 decimal digits,
    // else 0 (then message 10 with the line count and the token).
    std::uint32_t ReadListIdentifier(const wstring& in_Token);
    // Reads the name token into NAME; message 5 (line count, identifier) when it is empty.
    // False when NAME cannot be stored.
    bool ReadListName(KrdInputFile& io_Reader, std::uint32_t in_lId);
    // Seeks in_lId in the "ID" tag of the table (from the start); true when found.
    static bool SeekId(KrdTable& io_Table, std::uint32_t in_lId);
    // Adds one to COUNT of the record the table stands on; false when it cannot be read.
    static bool IncrementCount(KrdTable& io_Table);
    // Takes one hit from the record the table stands on: COUNT above 1 goes down by one,
    // COUNT 1 (or 0) deletes the record and packs the table. io_bRemoved tells which. False
    // when COUNT cannot be read or the table refuses the change.
    static bool DecrementCount(KrdTable& io_Table, bool& io_bRemoved);
    // Appends a record with ID := in_lId and COUNT := 1.
    static bool AppendFirstHit(KrdTable& io_Table, std::uint32_t in_lId);
    // The number of the list line being read (message 10, 5, 8, 9 and 23 give it).
    std::uint32_t LineCount() const { return static_cast<std::uint32_t>(m_lImportCount); }

    wstring m_TreeFolder;
};
