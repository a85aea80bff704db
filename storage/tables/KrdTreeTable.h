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
#include <memory>
#include <unordered_map>
#include <vector>

#include "storage/KrdQLTable.h"
#include "storage/KrdRecordObject.h"
#include "storage/tables/KrdTreeContent.h"
#include "storage/tables/KrdTreeItem.h"

class KrdTable;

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
    // the tag "ID"); nothing changes when no record has the ID. False when the table refuses
    // the value (kept as the build's failure, with the table's cause).
    bool SetNumberOfChildren(std::uint32_t in_lId, const char* in_pField, std::uint32_t in_lValue);
    // Appends one record for a hierarchical data object with its own and its parent's ID: an
    // embedded medium (placement 4) outside the tree, any other item as the in_lChildNumber-th
    // child of its parent with no children yet; the object writes its own fields. False when
    // the object is null or not hierarchical, no table is attached, the object has no ID or no
    // parent ID (then nothing is appended), the table refuses a field or the append fails.
    bool AppendFromDataObject(KrdRecordObject* in_pObject, std::uint32_t in_lChildNumber);

    // Update mode: the table carries the update fields and the tag "UPDTSEQ"; files and
    // folders of the build carry the update's suffix (Build refuses a suffix that is no valid
    // part of a file name). Set by the book compiler before the table is created.
    void SetUpdateFlag(bool in_bUpdate) { m_bUpdate = in_bUpdate; }
    bool GetUpdateFlag() const { return m_bUpdate; }
    void SetUpdateSuffix(const wstring& in_Suffix) { m_UpdateSuffix = in_Suffix; }
    const wstring& GetUpdateSuffix() const { return m_UpdateSuffix; }

    // ---- the build of the tree and viewdata tables from a book's content
    //
    // Build walks the content item by item: ReadItem fills the current item, the level
    // sequence gives each tree item its parent and child number (UpdateLevels), and WriteItem
    // appends one tree record and one viewdata record with the item's ID; media that live as
    // files are copied or written into the media folders "data0001", "data0002" ... (256
    // files each) under the target folder. In update mode the items carry their own parent,
    // child number and action, the viewdata table is "viewdata" + suffix and the media
    // folders "data0001-U" + suffix and so on.
    //
    // The table is created (CreateTable) before Build; the viewdata table must exist in the
    // target folder. Numbered messages and progress go through the table base; the messages
    // carry the item counter (from 1) and the item's ID.

    // The content read by the base build (not owned; null: Build answers false).
    void SetBookContent(KrdTreeContent* in_pContent) { m_pBookContent = in_pContent; }
    KrdTreeContent* GetBookContent() const { return m_pBookContent; }
    // The whole pass; true when every item was read and written, false when no content is
    // set, the suffix is refused, BeginBuild fails, a reader asks to abort or to fail, a
    // record of either table cannot be started, appended or written at the batch's end (the
    // cause in GetLastFailure), or the progress callback cancels (message 155). Opening a
    // table that fails throws KruException code 9.
    virtual bool Build(const wstring& in_SourceFolder, const wstring& in_TargetFolder);
    // Why the last Build or UpdateFromSource failed at a write: the table or file and the
    // cause (a full disk); success when none failed so.
    const plat::Status& GetLastFailure() const { return m_LastFailure; }
    // How many items of each category the source holds (message 50 per category); the base
    // cannot tell (false).
    virtual bool ReportCategoryCounts();
    virtual bool BeginBuild();
    virtual void EndBuild();
    virtual void StartRecords();
    virtual void AppendRecords();
    // Whether no item is left (each call moves to the next item).
    virtual bool IsAtEnd();
    // Reads the current item: kSkipItem, kStopReading, kAbortBuild or kWriteItem.
    virtual int ReadItem();
    virtual void ReadUpdatePrefix();
    virtual void ReadLevel();
    virtual void ReadHtmlLevel();
    virtual void ReadId();
    virtual void ReadPlacement();
    virtual void ReadCategory();
    virtual void ReadName();
    virtual void ReadCaption();
    virtual void ReadHotspot();
    virtual void ReadFirstFormat();
    virtual void ReadFirstText();
    virtual void ReadFirstLocation();
    virtual void ReadFirstIsFile();
    virtual void ReadFirstPath();

    // Brings the book source up to date from the source's own files, as far as its format
    // keeps more than one copy of a line (the native form, KrdQlTreeTable). The plain tree
    // table keeps nothing of the kind: false, and nothing changes.
    virtual bool UpdateFromSource();
    // Opens the book's media table (records with "ID", tag "ID", and a format name in
    // "FORMAT"), in which media-database media find their format. True when it opened.
    bool OpenSecondTable(const wstring& in_Path);
    // Tidies the head of an article: every "<p>" becomes "<P>"; then each marker
    // "<!" name "=" value ">" before the closing "<!>" gets its value normalised (markup and
    // references gone, folded to ASCII, trimmed, lower case) with its list separators " ;" and
    // "; " made ";". Markers named "embedded" stay as they are. Without "<!>" only the "<p>"
    // change is made.
    static void NormaliseMarkerValues(wstring& io_Text);

    // What ReadItem tells Build to do with the item.
    static constexpr int kSkipItem = 0;
    static constexpr int kStopReading = 1;
    static constexpr int kAbortBuild = 2;
    static constexpr int kWriteItem = 3;

protected:
    // Update mode, and the suffix of the update's file and folder names.
    bool m_bUpdate = false;
    wstring m_UpdateSuffix;
    // Set while CreateTable defines the tags.
    bool m_bCreating = false;

    // target folder + "viewdata" (+ suffix), opened shareable without create; null when no
    // table can be made.
    std::unique_ptr<KrdTable> OpenViewdataTable();
    bool WriteItem();
    bool WriteTreeRecord();
    bool WriteViewdataRecord();
    bool WriteMedium(bool in_bFirst);
    void UpdateLevels();
    void WriteTreeLinks();
    void NextMediaFolder();
    wstring CopyMediaFile(const wstring& in_Source, MediaFormat in_Format);
    wstring WriteMediaTextFile(const wstring& in_Text, MediaFormat in_Format);
    // The item counter as the messages carry it.
    std::uint32_t Counter() const { return static_cast<std::uint32_t>(m_lImportCount); }
    // Message with the counter and the current item's ID (and a text).
    void ReportItem(std::int32_t in_lNumber, const wstring* in_pText = nullptr);
    // A write of io_Table failed: the build fails (m_bError), with the table's cause kept as
    // the first failure (GetLastFailure).
    void TableWriteFailed(KrdTable& io_Table);
    // TableWriteFailed when in_sAnswer, the answer of a write of io_Table, is a failure: the
    // build goes on to its end, which then fails with the first cause.
    void CheckWrite(KrdTable& io_Table, std::int16_t in_sAnswer);
    // The cause of a failed write that is no table's (UpdateFromSource's file).
    void NoteFailure(plat::Status in_Cause);

    KrdTreeContent* m_pBookContent = nullptr;
    std::unique_ptr<KrdTable> m_pViewdataTable;
    std::unique_ptr<KrdTable> m_pMediaTable;
    // Each ends with "\".
    wstring m_SourceFolder;
    wstring m_TargetFolder;
    // For levels 0 to 256: the ID of the current parent of the items at a level, and how many
    // items that parent has had so far. Allocated from BeginBuild to EndBuild.
    std::vector<std::uint32_t> m_Parents;
    std::vector<std::uint32_t> m_ChildCounts;
    // The level of the previous tree item.
    std::uint16_t m_wDepth = 0;
    // Set by a reader, or a write that failed, when the build must fail.
    std::uint8_t m_bError = 0;
    std::uint16_t m_wMediaFolderNumber = 0;
    // Relative to the target folder, ending with "\".
    wstring m_MediaFolderName;
    std::uint16_t m_wFilesInFolder = 0;
    KrdTreeItem m_Item;
    // Whether a live tree record has the ID, standing the table on the first one when so:
    // during a build that started on an empty table, from the records it appended
    // (m_BuiltRecords), else through the tag "ID".
    bool FindRecordOfId(std::uint32_t in_lId);

private:
    // The build's own appended records, by ID (the first record of each), kept from
    // BeginBuild to EndBuild when the tree table held no record before it
    // (m_bBuiltRecordsKnown): the build's batch lists its records in the indexes only at its
    // end, so its own look-ups by ID are answered from here instead of bringing the index up
    // to date for each one.
    std::unordered_map<std::uint32_t, std::int32_t> m_BuiltRecords;
    bool m_bBuiltRecordsKnown = false;
    // Whether each table holds its records in a batch from BeginBuild to EndBuild.
    bool m_bTreeBatch = false;
    bool m_bViewdataBatch = false;
    plat::Status m_LastFailure;
};
