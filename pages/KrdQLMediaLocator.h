// KrdQLMediaLocator: the media lookup of one KrdQLMediaDO. It finds the view-data and
// media-table records of the object's media, in the user's copy of the book's tables first
// and on the book's distribution disk second, asks the host (through the library's message
// callback) to bring a disk in when a record or medium is only there, and keeps the tables it
// opened in its table cache so that one page opens each table once. It reads the fields of
// other articles through its cached tree and knows the media formats under the object's
// template set. It stands lowest of the object's collaborators: it is given none and calls
// none.
//
// State: the locator owns the lookup's state: the table cache (the view-data and media tables
// by place, and the book's tree table), the disk state (may-load, first-load, disk-requested),
// the view-data suffix, the looked-up id, the category, the view-data media DB id and the
// media-table records of the first and second medium. It reads its object's record only through the
// object's public operations (owner book and library, media flags, id, placement) and writes the
// medium's formats and second-medium-linked flag there, as the lookup finds them.
//
// Ownership: a member of its media object, made with it and never shared. A copy of the object
// gets a locator of its own (KrdQLMediaLocator(io_Media, in_Other)) with an empty cache.
//
// Invariants: each cache place holds at most one open table; CloseCachedTables (which every
// page operation calls at its end) and the destructor close them all. Under media flag
// kMediaFlagBarePage, or while the may-load flag is clear, the host is never asked.
//
// Failure: a record that is not found, a table that does not open or a disk the host refuses
// answers null or false, as each operation says; nothing is thrown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/WideString.h"
#include "storage/KrdMediaType.h"

class KrdMediaDBDO;
class KrdQLMediaDO;
class KrdTable;

class KrdQLMediaLocator {
public:
    // The places of the table cache: the library-level view data (kind 16) in the user's
    // library, the book's view data (kind 9) in the library and on the disk, the media table
    // (kind 12) in the library and on the disk.
    enum CachedTable : std::size_t {
        kCachedLibraryViewData = 0,
        kCachedViewData,
        kCachedDiskViewData,
        kCachedMediaTable,
        kCachedDiskMediaTable,
        kCachedTableCount
    };

    // Works for io_Media, which owns it and outlives it; every state at its default: empty
    // cache, may-load and first-load set, nothing requested, no suffix, no media records.
    explicit KrdQLMediaLocator(KrdQLMediaDO& io_Media);
    // The locator of a copy of in_Other's object: its media records, looked-up id, category and
    // use-view-data-suffix byte copied, everything else at its default (empty cache, no
    // suffix text, view-data media DB id 0).
    KrdQLMediaLocator(KrdQLMediaDO& io_Media, const KrdQLMediaLocator& in_Other);
    ~KrdQLMediaLocator();
    KrdQLMediaLocator(const KrdQLMediaLocator&) = delete;
    KrdQLMediaLocator& operator=(const KrdQLMediaLocator&) = delete;

    // ---- lookup state (the object's callers steer and read it through the object)
    bool IsMayLoad() const { return m_bMayLoad; }
    void SetMayLoad(bool in_bMayLoad) { m_bMayLoad = in_bMayLoad; }
    bool IsDiskRequested() const { return m_bDiskRequested; }
    bool IsFirstLoad() const { return m_bFirstLoad; }
    std::uint32_t GetLookedUpID() const { return m_lLookedUpID; }
    std::uint32_t GetViewDataMediaDBID() const { return m_lViewDataMediaDBID; }
    // The media-table record of the first (or second) medium; null when none is held.
    const KrdMediaDBDO* GetMediaRecord(bool in_bSecond) const;
    // A suffix appended to the view-data path on the distribution disk while in_bUse is set.
    void SetViewDataSuffix(const wstring& in_Suffix, bool in_bUse);

    // ---- the table cache
    // The table at that place of the cache; null when none is open there.
    KrdTable* GetCachedTable(CachedTable in_Which) const;
    // The book's tree table positioned on article in_lID, opened once and kept until
    // CloseCachedTables; null without a book, tree table or such an article. The next call
    // may move it, so its fields are read at once.
    KrdTable* SeekCachedTree(std::uint32_t in_lID);
    // Closes every cached table and the tree, closes the library's media database and tells
    // the file layer that the library's media table may have changed.
    void CloseCachedTables();
    // Closes the disk's media table and the library's media database (a disk changed).
    void CloseMediaDBTable();
    // The table of the kind at the location opened into its cache place (kind 9 by
    // OpenViewDataTable); null when the book has none or it does not open.
    KrdTable* OpenBookTable(int in_lKind, int in_lLocation);
    // The view-data table at in_Path (+ the view-data suffix while it is used) opened into
    // its cache place; on the disk (location 2) the host is first asked for the book's disk
    // until the right version is there. Null when it is refused or the table does not open.
    KrdTable* OpenViewDataTable(const wstring& in_Path, int in_lLocation);
    // The disk's media table opened into its cache place after the host brought the book's
    // disk; null for a book without a disk, an embedded medium not printed, while may-load is
    // clear, on a product installed without disks, or when the disk is refused.
    KrdTable* OpenDiskMediaTable(std::uint32_t in_lID);

    // ---- finding records
    // Kind 9: FindViewDataRecord, kind 12: FindMediaTableRecord, other kinds: null.
    KrdTable* FindRecordInKind(int in_lKind, std::uint32_t in_lID, int* out_plWhere);
    // The view-data record of in_lID: in the update's view data, the book's in the library,
    // then on the disk (asking the host for it while may-load is set); *out_plWhere gets 1
    // (library) or 2 (disk).
    KrdTable* FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere);
    // The media-table record of in_lID: in the library, then (not for an export) on the disk.
    KrdTable* FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere);
    // Reads the media record's format (into the object's first or second medium format) and
    // location and keeps a record object of it (the only one held).
    KrdTable* LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond, int* out_plLocation,
                              int* out_plWhere);
    // The view-data table (for a medium in the media database, the media table) positioned on
    // the record of in_lID, or null; the table stays in the cache. *out_plLocation gets the
    // record's "LOCATION", *out_plWhere 1 (library) or 2 (distribution disk). Sets the
    // object's first-medium format and second-medium-linked flag, the looked-up id and the
    // view-data media DB id; asks the host for a missing disk while may-load is set.
    KrdTable* LocateViewData(std::uint32_t in_lID, int* out_plLocation, int* out_plWhere);
    // The second medium of the view-data record io_pTable stands on: a linked record
    // (location 1: io_pTable moves to it; the host asked only with in_bRequest) or the
    // record's own "FORMAT2". False without a table or a linked id.
    bool SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation, bool in_bRequest);

    // ---- the host and the disks
    // Asks the host (true: it did what was asked, try again).
    bool RequestDisk(int in_lRequestKind, int in_lValue);
    // Tells the host about the book; the host's answer.
    bool NotifyHost(int in_lKind);
    // The owner book's attributes loaded (by the host, the object then read again from its
    // briefcase entry) when they are not; false when that fails or there is no book.
    bool LoadBookAttributes();
    // Asks the host for the medium's disk (the media disk under media flags 0x400000,
    // 0x800000 or 0x2000000, else the book's) until the medium is available; false when the
    // host refuses.
    bool WaitForDisk();
    // kQLMediaDiskAvailable, kQLMediaDiskNeeded or kQLMediaBookNotLoaded.
    int CheckDiskNeeded();
    // The disk name of the owner book from the swap table, else the book's display name;
    // empty when the book is not loaded or the library has no swap table.
    wstring& GetInsertDiskText(wstring& io_Out);

    // ---- texts and formats of view data
    // The text of a view-data record by its location code: 2 the file "VIEWDATA" names in
    // in_Folder (a name leading outside it is not read), 3 the record's "VIEWDATA", 4 none
    // (false); other codes: true, nothing read.
    bool LoadViewData(KrdTable& io_Table, int in_lLocationCode, const wstring& in_Folder,
                      wstring& io_Text);
    // The object's text for the search indexer and the book compiler: an HTML medium's text,
    // else the record's caption; false when the record is not found.
    bool ReadIndexText(wstring& io_Text);
    bool OpenIndexText();
    bool CloseIndexText();
    // The first-medium format after a lookup that asks for no disk; the format held before
    // when the record is not found.
    std::uint16_t GetMediaFormat();
    // Whether the object's first medium can be shown full screen (by the template set).
    bool CanShowFullScreen();

    // ---- other articles of the tree, read through the cached tree
    // The category: "MEDIATYP" of the article whose medium was looked up last
    // (ReadCategoryOf); it names the medium's icon and, by name, the "**SugIcon**" text.
    KrdMediaType GetCategory() const { return m_lCategory; }
    // The category becomes "MEDIATYP" of article in_lID (0 when it is not found or does not
    // read); true when it was read.
    bool ReadCategoryOf(std::uint32_t in_lID);
    // "MOTYPE" of article in_lID; 0 when it is not found.
    std::uint8_t GetArticlePlacement(std::uint32_t in_lID);

    // ---- formats under the object's template set
    // The presentation kind of a media format (MediaPresentationKind): the template set's
    // when it describes its formats itself ("FlexibleFormats"), else by the fixed codes.
    int GetPresentationKind(std::uint16_t in_wFormat);
    // Whether a "FORMAT" code names a format: one of the fixed codes, or any code under a
    // template set that describes its formats itself.
    bool IsKnownFormat(std::uint16_t in_wFormat);

private:
    // An existing table of the book opened; null when it cannot be, the cause kept in the
    // object when the table is there and the table layer refuses it.
    std::unique_ptr<KrdTable> OpenTableOrNote(const wstring& in_Path);
    // A view-data record whose "LOCATION" or "FORMAT" is a code no medium has is damaged:
    // the cause is kept in the object (the page then says the article cannot be shown).
    void CheckViewDataCodes(KrdTable& io_Table, std::uint32_t in_lID);
    // The table positioned on the record of in_lID by its "ID" tag; false when it is not
    // there, with the cause kept in the object when the index cannot be read.
    bool SeekID(KrdTable* in_pTable, std::uint32_t in_lID);
    // A text field of the current record; false with the cause kept in the object when the
    // table cannot give it (a damaged memo).
    bool ReadMemoText(KrdTable& io_Table, const char* in_pField, wstring& io_Text);
    // The cached table of the kind and location, opened when the cache has none.
    KrdTable* CachedOrOpened(int in_lKind, int in_lLocation);
    // The steps of LocateViewData.
    // The view-data record of in_lID, asking the host for the disk while it is missing and
    // may be asked for; null when it stays missing or a disk request is pending.
    KrdTable* FindViewDataAskingForDisk(std::uint32_t in_lID, int* out_plWhere);
    // Whether a disk was requested since the flag was last taken; clears it.
    bool TakeDiskRequest();
    // The object's first-medium format (and the linked and media DB state) from a view-data
    // record whose medium is not in the media database.
    void TakeViewDataFormat(KrdTable& io_Table, int in_lLocation);
    // "MEDIADBID" of article in_lID in the book's tree; 0 when it is not there.
    std::uint32_t ReadArticleMediaDBID(std::uint32_t in_lID);
    // The answer when the media-database record of the medium is missing: the view-data record
    // found again with the format the lookup stands for, null, or none (std::nullopt) when the
    // book's disk was brought in and the lookup starts again.
    std::optional<KrdTable*> AnswerMissingMediaRecord(std::uint32_t in_lID,
                                                      std::uint16_t in_wFormat, int* out_plLocation,
                                                      int* out_plWhere);
    // The view-data record found again without asking for a disk, the medium taken as lying
    // elsewhere (first lookup) or as its stand-in (a product installed without disks).
    KrdTable* TakeViewDataWithoutMedium(std::uint32_t in_lID, std::uint16_t in_wFormat,
                                        int* out_plLocation, int* out_plWhere);
    // FindRecordInKind of the view data with the may-load flag cleared for the search.
    KrdTable* FindViewDataQuietly(std::uint32_t in_lID, int* out_plWhere);
    // Asks the host for the book's disk while it is missing; true when the right disk is in.
    bool BringBookDisk(int in_lStatus);
    // Deletes the pictures the page code left in the program's work folder from the old disk.
    static void ForgetPicturesOfOldDisk();

    KrdQLMediaDO& m_Media;
    // The tables opened by lookups, by place.
    std::array<std::unique_ptr<KrdTable>, kCachedTableCount> m_TableCache;
    std::unique_ptr<KrdTable> m_pCachedTree;
    // The media-table records of the first and second medium (at most one is held).
    std::array<std::unique_ptr<KrdMediaDBDO>, 2> m_MediaRecords;
    std::uint32_t m_lLookedUpID = 0;
    KrdMediaType m_lCategory = KrdMediaType::kUndefined;
    std::uint32_t m_lViewDataMediaDBID = 0;
    wstring m_ViewDataSuffix;
    bool m_bUseViewDataSuffix = false;
    bool m_bMayLoad = true;
    bool m_bFirstLoad = true;
    bool m_bDiskRequested = false;
};
