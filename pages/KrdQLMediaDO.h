// KrdQLMediaDO: an article or medium of a book in the product's own format (DO type 4): one
// record of the book's tree table (its articles and media), with the records that describe its
// medium (view data, media table), and the generator of its HTML page from the book's
// templates. The data-object factory makes it for DO type 4, the library and the book for a
// given media-object id; the navigator, the engines, the search indexer and the book compiler
// use it through the virtual operations of KrdMediaDO.
//
// The object is either an article of its owner book (owner: the book) or an entry of the
// user's briefcase that points to such an article (owner: the library, the entry's id kept as
// the binder id). Records are read from and written to both kinds of table.
//
// Media lookup: the medium's view-data record is looked for in the user's copy of the book's
// tables first and on the book's distribution disk second; when it is only there the host is
// asked (through the library's message callback) to bring the disk in. The tables opened for a
// lookup stay open in the object's table cache until CloseCachedTables, which every page
// operation calls at its end. Under media flag 0x20000000, or while the may-load flag is
// clear, the host is never asked.
//
// Invariants and ownership: the object owns its book id, the three inherited texts (author,
// copy date, copy owner: null until first asked), the two media-table records (at most one is
// held at a time), the section title and section text (null until built) and the cached
// tables. The template set and the user preferences are borrowed from the book and the
// library. A copy shares none of what it owns and starts with an empty table cache, empty page
// texts and the page state of a new object (see the copy constructor).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/KrdMediaDO.h"

class KrdBook;
class KrdBookDO;
class KrdLocalMOID;
class KrdMediaDBDO;
class KrdTable;
class KrdTemplatePrefs;
class KrdUserPreferences;

// The Verify codes of the media object (after those of the tree base).
inline constexpr int kQLMediaVerifyNotQLMedia = 88;
inline constexpr int kQLMediaVerifyOnlyThisHasID = 115;
inline constexpr int kQLMediaVerifyIDsDiffer = 116;
inline constexpr int kQLMediaVerifyOnlyOtherHasID = 117;
inline constexpr int kQLMediaVerifyMediaTypesDiffer = 118;
inline constexpr int kQLMediaVerifyMediaDBIDsDiffer = 122;
inline constexpr int kQLMediaVerifyHtmlLevelsDiffer = 123;

// The disk status answers of CheckDiskNeeded.
inline constexpr int kQLMediaDiskAvailable = 0;
inline constexpr int kQLMediaDiskNeeded = 1;
inline constexpr int kQLMediaBookNotLoaded = 2;

class KrdQLMediaDO : public KrdMediaDO {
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

    // Every member at its default: numbers 0, texts empty, pointers null; HTML level 1,
    // full-screen option 1, object counter 1, connected, may-load and first-load set.
    KrdQLMediaDO();
    // The article of that id in the book's tree table, owned by the book. The object exists
    // (with the id and the owner, every record field at its default) even when the book has no
    // tree table or no such record.
    KrdQLMediaDO(KrdBook* in_pBook, const KrdLocalMOID& in_ID);
    // The article that an article link names: the first "ql:" is taken out and the rest must
    // be 1 to 10 decimal digits; anything else names 0.
    explicit KrdQLMediaDO(const wstring& in_Link);
    // Copies the record fields (version, HTML level, media type, category, both formats,
    // looked-up id, placement, media DB id, language), the page-filter byte, both
    // medium-elsewhere bytes, the use-view-data-suffix byte, the tree level and the object
    // counter; its own copies of the book id, the inherited texts, the media records and the
    // section texts; shares the template set. Starts with an empty table cache, empty page
    // texts, no user preferences, the view-data media DB id and second-medium-linked byte 0,
    // full-screen 0, full-screen option 1, connected 1, disk-requested 0, may-load 1,
    // embedded 0 and first-load 1.
    KrdQLMediaDO(const KrdQLMediaDO& in_Other);
    KrdQLMediaDO& operator=(const KrdQLMediaDO&) = delete;

    // ---- the slots of KrdDO and KrdHierarchicalDO
    // Closes the cached tables and deletes what the object owns.
    ~KrdQLMediaDO() override;
    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // Both are media objects of this class whose owner books have library records that are the
    // same book; then the media comparison (KrdMediaDO::IsSame) decides.
    bool IsSame(const KrdDO& in_Other) const override;
    // A library becomes the owner library (the briefcase case; the owner book is kept);
    // anything else that is a book becomes the owner book.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // From a briefcase entry (owner library): the book id, binder id and MOID of the entry,
    // the owner book from the library (false without one), then the article's record from the
    // book's tree table when the book's attributes are loaded. From a tree record (owner book):
    // the book's id and the record's "ID". Then "MEDIATYP", "MOTYPE", "LANG", "VERSION",
    // "MEDIADBID", "HTMLLEVEL" and the base fields from the article's record when there is one;
    // from the briefcase "CHILDNUM", and "NAME" when there is no article record.
    bool ReadRecord(KrdTable& io_Table) override;
    // False without io_pError. The base check, then kQLMediaVerify* in this order: class, ids,
    // media types, media DB ids, HTML levels; the first difference ends the check.
    bool Verify(const KrdDO* in_pOther, int* io_pError) const override;
    // Into the briefcase "BOOKID" and "MOID"; into any other table "MEDIATYP", "MOTYPE",
    // "LANG", "VERSION" and "MEDIADBID". Then the name fields of KrdDO. The HTML level and the
    // tree fields are never written here.
    bool WriteRecord(KrdTable& io_Table) override;
    // For the table "briefcase": the binder id (created as -1 with in_bCreate); for any other
    // table the own id (created as -1 with in_bCreate); without a table name the own id,
    // never created.
    KrdDOID* GetID(const wstring* in_pTableName, bool in_bCreate) override;
    // Takes a copy of a KrdLocalMOID; other kinds: false.
    bool SetID(const KrdDOID& in_ID) override;
    // The book id member; null when the object read none.
    KrdDOID* GetBookID() override;
    // The empty text.
    wstring& GetQueryValue(wstring& io_Out) const override;
    // The section title (built on first use).
    const wstring* GetSecondaryText() const override;
    // NUMCHILD; for the child data-source type 19 plus the note count.
    std::uint32_t GetNumChildren() const override;

    // ---- the media slots that this class fills in
    // The object's page as text: io_Text gets the body (empty on failure), io_FileName the page
    // path, io_bOwnPage whether the medium has a page of its own; in_lIgnored is not read;
    // in_lFilterAllowed lets the host's page filter run.
    wstring& GetPageText(wstring& io_Text, const wstring& in_Folder, wstring& io_FileName,
                         int in_lIgnored, bool& io_bOwnPage, int in_lFilterAllowed) override;
    // Whether the object's first medium can be shown full screen (by the template set).
    bool CanShowFullScreen() override;
    // When the tree table has a field of that name: its value in the own record is appended
    // and the answer is 0. Otherwise the values of the marker "<!" name "=" a;b;... ">" of the
    // object's index text are appended (KruHTMLUtils::GetMarkerList), and the answer is 1
    // when the marker was there; 0 without an index text. Callers read the list.
    std::uint16_t GetIndexFieldText(const wstring& in_FieldName,
                                    std::vector<wstring>& io_Texts) override;
    // The media type; 105 for a book kept on a removable drive (library location kind 2)
    // whose attributes are not loaded, 18 for location kind 4.
    int GetMediaType() const override;
    // The first-medium format after a lookup that asks for no disk; the format held before
    // when the record is not found.
    std::uint16_t GetMediaFormat() const override;
    // Media type 1 to 8, or 100 and above.
    bool IsArticleType() const override;
    // Keeps the low 16 bits.
    void SetMediaType(int in_lMediaType) override;
    void SetMediaFormat(std::uint16_t in_wFormat) override;
    // "AUTHOR", "COPYDATE", "COPYOWNR": each from the nearest article up the tree that has a
    // value; loaded together on first use.
    wstring& GetAuthor(wstring& io_Out) const override;
    wstring& GetCopyDate(wstring& io_Out) const override;
    wstring& GetCopyOwner(wstring& io_Out) const override;
    // The library record of the owner book, not owned by the caller; null without a book or
    // while the book has none.
    KrdBookDO* GetBookDO() override;
    // The article named by the record's "PARENTID", read afresh; null for none.
    std::unique_ptr<KrdDO> GetParent() const override;
    // Same book, and the other object's own id is this object's parent id.
    bool IsSameInBook(const KrdDO& in_Other) const override;
    // Replaces the section title. True.
    bool SetSecondaryText(const wstring& in_Text) override;
    // kQLMediaDiskAvailable, kQLMediaDiskNeeded or kQLMediaBookNotLoaded.
    int CheckDiskNeeded() override;
    // The disk name of the owner book from the swap table, else the book's display name;
    // empty when the book is not loaded or the library has no swap table.
    wstring& GetInsertDiskText(wstring& io_Out) override;
    // The title (text) followed by " - " and the section title (text); with in_bSectionOnly
    // the section title (text) alone.
    wstring& GetNumberedTitle(wstring& io_Out, bool in_bSectionOnly) const override;
    wstring& GetNumberedText(wstring& io_Out, bool in_bSectionOnly) const override;
    std::uint32_t GetMediaDBID() const override { return m_lMediaDBID; }
    // The 16-bit counter of the record's "USERNOTE"; 0 without a book, id or tree table.
    std::uint16_t GetNoteCount() const override;

    // ---- record and accessors
    // Reads the object again from its briefcase entry; false without a binder id or owner
    // book, or when the entry is not found.
    bool ReloadFromBriefcase();
    // The category becomes "MEDIATYP" of article in_lID (0 when it is not found or does not
    // read); true when it was read.
    bool ReadCategoryOf(std::uint32_t in_lID);
    // "NAME", the sort form of "NAME" and "MOTYPE" of article in_lID (empty or 0 when it is
    // not found).
    wstring& GetArticleName(wstring& io_Out, std::uint32_t in_lID) const;
    wstring& GetArticleSortName(wstring& io_Out, std::uint32_t in_lID) const;
    std::uint8_t GetArticlePlacement(std::uint32_t in_lID) const;
    // The object's depth in its book's tree: 1 for a root object, else the number of its
    // ancestors. The walk up the tree ends at a repeated id, so a damaged tree that links
    // back on itself ends.
    std::uint16_t GetTreeLevel() const;
    // The nearest ancestor whose tree level is in_wLevel, read from the book's tree table as a
    // new object; null when the object has no book, no such ancestor or is itself at that
    // level or above.
    std::unique_ptr<KrdQLMediaDO> GetAncestorAtLevel(std::uint16_t in_wLevel) const;
    // Loads the author, copy date and copy owner from the tree table.
    void LoadInheritedTexts() const;
    // The field of the current record, else of the nearest ancestor that has a value, seeking
    // each ancestor in io_Table; empty when the table has no such field. Ends at an id already
    // visited.
    wstring ReadInheritedField(KrdTable& io_Table, const char* in_pField) const;

    std::uint16_t GetVersion() const { return m_wVersion; }
    std::uint8_t GetHtmlLevel() const { return m_HtmlLevel; }
    std::uint32_t GetLanguage() const { return m_lLanguage; }
    std::uint32_t GetCategory() const { return m_lCategory; }

    // ---- media record lookup and disk requests
    // The view-data table (for a medium in the media database, the media table) positioned on
    // the record of in_lID, or null; the table stays in the cache. *out_plLocation gets the
    // record's "LOCATION", *out_plWhere 1 (library) or 2 (distribution disk).
    KrdTable* LocateViewData(std::uint32_t in_lID, int* out_plLocation, int* out_plWhere);
    // Kind 9: FindViewDataRecord, kind 12: FindMediaTableRecord, other kinds: null.
    KrdTable* FindRecordInKind(int in_lKind, std::uint32_t in_lID, int* out_plWhere);
    KrdTable* FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere);
    KrdTable* FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere);
    // Reads the media record's format and location and keeps a record object of it (the only
    // one held).
    KrdTable* LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond, int* out_plLocation,
                              int* out_plWhere);
    KrdTable* OpenBookTable(int in_lKind, int in_lLocation);
    KrdTable* OpenViewDataTable(const wstring& in_Path, int in_lLocation);
    KrdTable* OpenDiskMediaTable(std::uint32_t in_lID);
    // Asks the host (true: it did what was asked, try again).
    bool RequestDisk(int in_lRequestKind, int in_lValue);
    // Tells the host about the book; the host's answer.
    bool NotifyHost(int in_lKind);
    // The text of a view-data record by its location code.
    bool LoadViewData(KrdTable& io_Table, int in_lLocationCode, const wstring& in_Folder,
                      wstring& io_Text);
    // The object's text for the search indexer and the book compiler.
    bool ReadIndexText(wstring& io_Text);
    bool OpenIndexText();
    bool CloseIndexText();

    // ---- services of the page operations
    void EnsureTemplatePrefs();
    void EnsureUserPreferences();
    // The id (0: the own id) as nine digits, ten from 1,000,000,000 up.
    wstring& FormatObjectID(wstring& io_Out, std::uint32_t in_lID) const;
    // The own id's value; 0 without one.
    std::uint32_t GetIDValue() const;
    // The book's identifier text; empty without a book record.
    wstring& GetBookIDText(wstring& io_Out);
    void CloseCachedTables();
    void CloseMediaDBTable();
    // The host's page filter over the page text.
    bool RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption);
    wstring& GetOnLoadScript(wstring& io_Out) const;
    wstring& BuildBookMediaURL(bool in_bSecond, const wstring& in_IDText, wstring& io_URL);
    bool SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation, bool in_bRequest);
    wstring& GetTextCounterPart(wstring& io_Out) const;
    wstring& GetSearchTitle(wstring& io_Out);
    // Builds the section text (in_bText) or the section title, replacing the previous one.
    void BuildSectionTexts(bool in_bText) const;

    // ---- steps of page generation that later work fills in; until then each answers its
    // neutral form (stated with it).
    // The presentation kind of a media format; 0.
    int GetPresentationKind(std::uint16_t in_wFormat);
    // Finds the object's media and page; false.
    bool ResolveMedia(const wstring& in_Name, bool* out_pbReused, wstring& io_PagePath,
                      wstring& io_MediaPath, wstring& io_Html, wstring* io_pSecondPath);
    // Completes an article page in place; leaves it unchanged.
    void CompletePageFrame(wstring& io_Page);

    // ---- page text passes that use the owner book's texts and the media flags (the passes
    // that need neither are free functions of their own files).
    // Adds the book's "Before <table>", "After </table>", "Table attributes" and the attributes
    // of a table's type to every table of the text.
    void ApplyTableAttributes(wstring& io_Text) const;
    // Puts the book's "Before <p>" text before every paragraph tag.
    void InsertBeforeParagraphText(wstring& io_Text) const;
    // The opening or closing tag of a heading of the level.
    wstring& MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level, bool in_bClosing) const;
    // The book's "<Hn> attributes" of the level; empty outside 1 to 6.
    wstring& GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level) const;
    // The book's texts before, after and at the end of a heading of the level.
    wstring& GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    wstring& GetAfterHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    wstring& GetEndHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    // The anchor of an object in a page; in_lID 0: the object's own id.
    wstring& MakeAnchor(wstring& io_Out, std::uint32_t in_lID) const;
    // The "Before Embedded" text that goes before the table at in_lPos of the text; the
    // empty text until the embedded-object step is built.
    wstring GetBeforeEmbeddedText(const wstring& in_Text, TextPosition in_lPos) const;

    // ---- page files
    // The folder of the object's generated page, from its identifier: the first six of its
    // nine digits, then "a" when the last three form a number below 500, else "b"
    // (123456789 gives "123456b", 1000 gives "000001a").
    wstring& GetPageFolderName(wstring& io_Out) const;
    // Whether a media format can be played: the user's override flag of the format in the
    // template set of the object's book, else the set's own answer. False without a book or
    // template set.
    bool IsFormatPlayable(std::uint16_t in_wFormat);
    // Sets the user's override flag of the format in the book's template set; false without a
    // book or template set, else the set's answer.
    bool SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable);

    // ---- lookup state (the callers and the tests steer and read it)
    bool IsMayLoad() const { return m_bMayLoad; }
    void SetMayLoad(bool in_bMayLoad) { m_bMayLoad = in_bMayLoad; }
    bool IsDiskRequested() const { return m_bDiskRequested; }
    bool IsEmbedded() const { return m_bEmbedded; }
    void SetEmbedded(bool in_bEmbedded) { m_bEmbedded = in_bEmbedded; }
    bool IsFirstLoad() const { return m_bFirstLoad; }
    bool IsSecondMediumLinked() const { return m_bSecondMediumLinked; }
    bool IsConnected() const { return m_bConnected; }
    // The formats as the last lookup left them (no lookup is made).
    std::uint16_t GetFirstMediumFormat() const { return m_wFormat; }
    std::int16_t GetSecondMediumFormat() const { return m_sSecondFormat; }
    std::uint32_t GetLookedUpID() const { return m_lLookedUpID; }
    std::uint32_t GetViewDataMediaDBID() const { return m_lViewDataMediaDBID; }
    // The media-table record of the first (or second) medium; null when none is held.
    const KrdMediaDBDO* GetMediaRecord(bool in_bSecond) const;
    KrdTable* GetCachedTable(CachedTable in_Which) const { return m_TableCache[in_Which].get(); }
    // A suffix appended to the view-data path on the distribution disk while in_bUse is set.
    void SetViewDataSuffix(const wstring& in_Suffix, bool in_bUse);
    const wstring& GetPageFolder() const { return m_PageFolder; }
    void SetPageFolder(const wstring& in_Folder) { m_PageFolder = in_Folder; }
    KrdTemplatePrefs* GetAttachedTemplatePrefs() const { return m_pTemplatePrefs; }
    KrdUserPreferences* GetAttachedUserPreferences() const { return m_pUserPreferences; }

private:
    KrdTemplatePrefs* GetTemplatePrefs() const;
    // The ids of the object's ancestors, nearest first; ends at a repeated id.
    std::vector<std::uint32_t> GetAncestorIDs() const;
    // The book's tree table positioned on article in_lID; null when there is none.
    std::unique_ptr<KrdTable> OpenTreeAt(std::uint32_t in_lID) const;

    // ---- record fields
    std::uint16_t m_wVersion = 0;
    std::uint8_t m_HtmlLevel = 1;
    std::unique_ptr<KrdDOID> m_pBookID;
    // The media type and placement are kept by the base (SetMediaType, SetPlacement).
    std::uint32_t m_lCategory = 0;
    std::uint16_t m_wFormat = 0;
    std::int16_t m_sSecondFormat = 0;
    std::uint32_t m_lLookedUpID = 0;
    std::uint32_t m_lViewDataMediaDBID = 0;
    std::uint32_t m_lMediaDBID = 0;
    mutable std::unique_ptr<wstring> m_pAuthor;
    mutable std::unique_ptr<wstring> m_pCopyDate;
    mutable std::unique_ptr<wstring> m_pCopyOwner;
    std::uint32_t m_lLanguage = 0;

    // ---- page state
    bool m_bPageFilterAllowed = false;
    bool m_bFullScreenPage = false;
    std::uint8_t m_FullScreenOption = 1;
    bool m_bFirstMediumElsewhere = false;
    bool m_bSecondMediumElsewhere = false;
    std::array<std::unique_ptr<KrdTable>, kCachedTableCount> m_TableCache;
    KrdTemplatePrefs* m_pTemplatePrefs = nullptr;
    KrdUserPreferences* m_pUserPreferences = nullptr;
    wstring m_PageFolder;
    std::array<std::unique_ptr<KrdMediaDBDO>, 2> m_MediaRecords;
    wstring m_PageCounterText;
    wstring m_ViewDataSuffix;
    bool m_bUseViewDataSuffix = false;
    wstring m_ScriptText;
    mutable std::uint16_t m_wTreeLevel = 0;
    std::uint8_t m_ObjectCounter = 1;
    bool m_bSecondMediumLinked = false;
    bool m_bConnected = true;
    mutable std::unique_ptr<wstring> m_pSecondaryText;
    mutable std::unique_ptr<wstring> m_pSectionText;
    bool m_bDiskRequested = false;
    wstring m_AnchorName;
    bool m_bMayLoad = true;
    wstring m_FullCaption;
    bool m_bEmbedded = false;
    bool m_bFirstLoad = true;
};
