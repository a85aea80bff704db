// KrdTreeTable: the content tree of a book, one record per item (an article, a page or a
// medium), in the table "tree" beside the book's viewdata table, whose record of the same ID
// holds the item's caption and media.
//
// Layout (numbers are raw big-endian bytes in character fields, so tags order them
// numerically):
//   ID C4 (item ID), NAMESORT C80 (sort form of the name), NAME M10, PARENTID C4 (0 for the
//   root), CHILDNUM C4 (position among the parent's children, from 1), NUMCHILD C4, MOTYPE C1
//   (MediaPlacement), MEDIATYP C1 (MediaCategory), DOTYPE C1, USERNOTE M10, PARAGRPHNO C1,
//   HTMLLEVEL C1, LANG C1 (LanguageCode), VERSION C2, EMBEDLIST M10, REFLIST M10,
//   MEDIADBID C4 (0 when none), DUPLICAT C1;
//   in update mode also UPDTSEQ C4 (sequence in the update) and UPDTACTION C1 (UpdateAction).
// An item outside the tree has PARENTID, CHILDNUM and NUMCHILD 4294967295.
//
// Tags of the production index, in this order:
//   "ID" on ID, unique, filter ".NOT. DELETED()";
//   "TREE" on PARENTID + CHILDNUM, filter ".NOT. DELETED()" (a parent's children in order);
//   "NAME" on UPPER(NAMESORT);
//   "MEDIADBID" on MEDIADBID (left out while the table is being created; the first re-index
//     adds it);
//   "UMDBID" on MEDIADBID and "MEDIA" on MEDIATYP + NAMESORT, both with the filter
//     "DUPLICAT = '0'" (only records whose DUPLICAT is the character "0");
//   "UPDTSEQ" on UPDTSEQ, in update mode only.
//
// Text dump: the header "ID       ", "Parent   ", "ChildNum ", in update mode "UpdateSeq" and
// "UpdateAct", then "Num Child", "MO", "Media", "MediaDBID", "DU", "Lan", "Vrsn", "Name", each
// followed by a tab, the last by the line end. Each record gives ID, PARENTID, CHILDNUM
// (ten-digit zero-padded decimals), in update mode UPDTSEQ (ten digits) and UPDTACTION (two
// lower-case hexadecimal digits), NUMCHILD (ten digits), the code words of MOTYPE and MEDIATYP,
// MEDIADBID (ten digits), DUPLICAT (two hexadecimal digits), the code word of LANG, VERSION
// (five digits) and NAME as stored. The tree table has no import of dump rows.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "storage/KrdQLTable.h"

class KrdDO;

class KrdTreeTable : public KrdQLTable {
public:
    // The value of PARENTID, CHILDNUM and NUMCHILD for an item outside the tree.
    static constexpr std::uint32_t kOutsideTree = 0xFFFFFFFFu;
    // Messages announced while the table is created (NotifyMessage): the creation starts, and
    // the table is opened at the path given as text 1.
    static constexpr std::int32_t kCreatingTreeMessage = 14;
    static constexpr std::int32_t kOpeningTableMessage = 21;

    KrdTreeTable();
    ~KrdTreeTable() override;

    // Announces message 14, adds the fields (the update fields only in update mode), defines
    // the tags without "MEDIADBID", announces message 21 with the base path and creates the
    // table at the attached path (shareable; its files replaced), leaving it open. True when
    // the create succeeded; a failing open of the engine throws KruException code 9.
    bool CreateTable() override;
    // Adds the tags above to the primary table's tag list ("MEDIADBID" only outside creation,
    // "UPDTSEQ" only in update mode).
    void DefineTags() override;
    bool WriteExportHeader(std::ostream& io_Stream) override;
    bool WriteExportRow(std::ostream& io_Stream) override;

    // Stores in_lValue into in_pField of the live record whose ID is in_lId (found through
    // the tag "ID"); nothing changes when no record has the ID. True.
    bool SetNumberOfChildren(std::uint32_t in_lId, const char* in_pField, std::uint32_t in_lValue);
    // Appends one record for a hierarchical data object with its own and its parent's ID: an
    // embedded medium (placement 4) outside the tree, any other item as the in_lChildNumber-th
    // child of its parent with no children yet; the object writes its own fields. False when
    // the object is null or not hierarchical, no table is attached, the object has no ID or no
    // parent ID (then nothing is appended), or the append fails.
    bool AppendFromDataObject(KrdDO* in_pObject, std::uint32_t in_lChildNumber);

    // Update mode: the table carries the update fields and the tag "UPDTSEQ"; files and
    // folders of the build carry the update's suffix. Set by the book compiler before the
    // table is created.
    void SetUpdateFlag(bool in_bUpdate) { m_bUpdate = in_bUpdate; }
    bool GetUpdateFlag() const { return m_bUpdate; }
    void SetUpdateSuffix(const wstring& in_Suffix) { m_UpdateSuffix = in_Suffix; }
    const wstring& GetUpdateSuffix() const { return m_UpdateSuffix; }

protected:
    // Update mode, and the suffix of the update's file and folder names.
    bool m_bUpdate = false;
    wstring m_UpdateSuffix;
    // Set while CreateTable defines the tags.
    bool m_bCreating = false;
};
