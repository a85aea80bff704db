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
// The object is the record and the way in: its operations are the ones callers use, and the
// work behind the lookup, file and page operations is done by three collaborators it owns and
// hands those operations to, each with its own contract: the locator (KrdQLMediaLocator.h:
// media lookup, table cache, disk requests), the exporter (KrdQLMediaExporter.h: media files,
// page files, pictures, links) and the page builder (KrdQLMediaPageBuilder.h: page text,
// markup, pages, footer, merged pages). The locator is made with the object and owns the
// lookup's state (table cache, disk state, view-data suffix, media records); the exporter and
// the page builder are made the first time an operation needs them (a record that is only
// navigated makes none) and read and write the object's page state.
//
// Invariants and ownership: the object owns its book id, the three inherited texts (author,
// copy date, copy owner: null until first asked), the section title and section text (null
// until built), its three collaborators and, through its locator, the cached tables and the
// two media-table records (at most one is held at a time). The template set and the user
// preferences are borrowed from the book and the library. A copy shares none of what it owns and
// starts with an empty table cache, empty page texts and the page state of a new object (see the
// copy constructor).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/KrdBookArticle.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "platform/Status.h"
#include "preferences/KrdReadingPlace.h"

class KrdBook;
class KrdBookDO;
class KrdLocalMOID;
class KrdMediaDBDO;
class KrdQLMediaPageBuilder;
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

class KrdQLMediaDO : public KrdMediaDO, public KrdReadingPlace, public KrdBookArticle {
public:
    // ---- KrdBookArticle: GetTreeLevel and GetPageFolderName are declared below with the
    // record and page operations; GetAncestorIDAtLevel is GetAncestorAtLevel's page id.
    std::uint32_t GetAncestorIDAtLevel(std::uint16_t in_wLevel) const override;

    // The places of the table cache (the locator's, KrdQLMediaLocator.h).
    using CachedTable = KrdQLMediaLocator::CachedTable;
    using enum KrdQLMediaLocator::CachedTable;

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
    // same book; then the media comparison (KrdMediaDO::IsSame) decides. Two objects that both
    // have no owner book (query hits) are compared as media objects; exactly one book: false.
    bool IsSame(const KrdDO& in_Other) const override;
    // A library becomes the owner library (the briefcase case; the owner book is kept);
    // anything else that is a book becomes the owner book.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // The table named "briefcase" holds entries: the book id, binder id and MOID of the entry,
    // the owner book from the library (false, no owner book, without one), then the article's
    // record from the book's tree table when the book's attributes are loaded. Any other table
    // holds articles: the owner book's id and the record's "ID". Then "MEDIATYP", "MOTYPE",
    // "LANG", "VERSION", "MEDIADBID", "HTMLLEVEL" and the base fields from the article's record
    // when there is one; from the briefcase "CHILDNUM", and "NAME" when there is no article
    // record. Every read starts from the record defaults and forgets the texts built from the
    // record before.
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
    // The book id member: the one read with the record, else (an object made for a book and
    // never read, such as the overview article) a copy of its owner book's; null without
    // either.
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
    // object's index text, its name in any letter case as the full-text index reads it, are
    // appended (KruHTMLUtils::GetMarkerList), and the answer is 1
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
    // The owner as a book (not owned); null when the owner is none or no book. The locator,
    // exporter and page builder reach the book's tables, texts and paths through it.
    using KrdMediaDO::GetOwnerBook;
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
    // The 16-bit counter of the packed "USERNOTE" text of the record in the book's tree; 0
    // without a book, id or tree table. A record that the tree does not hold, or whose
    // "USERNOTE" is no packed text, keeps the count that the record reading took.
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
    // The object's depth in its book's tree, the length of its ancestor list: 1 for the root
    // (the book's title), 2 for its children, and so on. Computed once and kept in the object.
    // The walk up the tree ends at a repeated id, so a damaged tree that links back on itself
    // ends.
    std::uint16_t GetTreeLevel() const override;
    // The ids of the object's ancestor list: the top of the tree first, the object itself last
    // (its length is the object's depth counting the root as 1, its child as 2). Just the
    // object without a book or tree table; the walk ends at a repeated id.
    std::vector<std::uint32_t> GetAncestorChain() const;
    // The ancestor whose tree level is in_wLevel (1 is the root), read from the book's tree
    // table as a new object; null for level 0, when the object has no book or no such
    // ancestor, or when it is itself at that level or above.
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

    // ---- media record lookup and disk requests: the locator's (KrdQLMediaLocator.h states
    // each contract)
    KrdTable* LocateViewData(std::uint32_t in_lID, int* out_plLocation, int* out_plWhere) {
        return m_Locator.LocateViewData(in_lID, out_plLocation, out_plWhere);
    }
    KrdTable* FindRecordInKind(int in_lKind, std::uint32_t in_lID, int* out_plWhere) {
        return m_Locator.FindRecordInKind(in_lKind, in_lID, out_plWhere);
    }
    KrdTable* FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere) {
        return m_Locator.FindViewDataRecord(in_lID, out_plWhere);
    }
    KrdTable* FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere) {
        return m_Locator.FindMediaTableRecord(in_lID, out_plWhere);
    }
    KrdTable* LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond, int* out_plLocation,
                              int* out_plWhere) {
        return m_Locator.LoadMediaRecord(in_lMediaRecordID, in_bSecond, out_plLocation,
                                         out_plWhere);
    }
    KrdTable* OpenBookTable(int in_lKind, int in_lLocation) {
        return m_Locator.OpenBookTable(in_lKind, in_lLocation);
    }
    KrdTable* OpenViewDataTable(const wstring& in_Path, int in_lLocation) {
        return m_Locator.OpenViewDataTable(in_Path, in_lLocation);
    }
    KrdTable* OpenDiskMediaTable(std::uint32_t in_lID) {
        return m_Locator.OpenDiskMediaTable(in_lID);
    }
    bool RequestDisk(int in_lRequestKind, int in_lValue) {
        return m_Locator.RequestDisk(in_lRequestKind, in_lValue);
    }
    bool NotifyHost(int in_lKind) { return m_Locator.NotifyHost(in_lKind); }
    bool LoadViewData(KrdTable& io_Table, int in_lLocationCode, const wstring& in_Folder,
                      wstring& io_Text) {
        return m_Locator.LoadViewData(io_Table, in_lLocationCode, in_Folder, io_Text);
    }
    bool ReadIndexText(wstring& io_Text) { return m_Locator.ReadIndexText(io_Text); }
    bool OpenIndexText() { return m_Locator.OpenIndexText(); }
    bool CloseIndexText() { return m_Locator.CloseIndexText(); }
    void CloseCachedTables() { m_Locator.CloseCachedTables(); }
    void CloseMediaDBTable() { m_Locator.CloseMediaDBTable(); }
    bool SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation, bool in_bRequest) {
        return m_Locator.SelectSecondMedium(io_pTable, io_lLocation, in_bRequest);
    }

    // ---- services of the page operations
    void EnsureTemplatePrefs();
    void EnsureUserPreferences();
    // The id (0: the own id) as nine digits, ten from 1,000,000,000 up.
    wstring& FormatObjectID(wstring& io_Out, std::uint32_t in_lID) const;
    // The own id's value; 0 without one.
    std::uint32_t GetIDValue() const;
    // The book's identifier text; empty without a book record.
    wstring& GetBookIDText(wstring& io_Out);
    // The host's page filter over the page text: runs only while the page filter is allowed
    // and the object was lent a host object (its associated object, KrdHostObject.h). When
    // the library no longer has that object registered, the object forgets it and the answer
    // is false; otherwise the host object's filter is called (with whether this object is an
    // article) and its answer returned.
    bool RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption);
    wstring& GetOnLoadScript(wstring& io_Out) const;
    wstring& GetTextCounterPart(wstring& io_Out) const;
    wstring& GetSearchTitle(wstring& io_Out);
    // Builds the section text (in_bText) or the section title, replacing the previous one.
    void BuildSectionTexts(bool in_bText) const;

    // ---- article page generation (the page builder). Every entry point loads the
    // book's attributes when they are not loaded (the host loads the book, the object reads
    // itself again from its briefcase entry), waits for the medium's disk, and leaves the
    // cached tables closed.
    // The article page: io_Result gets the page's link (with media flag 0x4 and a reused page
    // file, the file path as it is), or the page text itself under media flag 0x100000 (no
    // file is written). in_lOption goes to the merged-page resolution; in_bAllowFilter lets
    // the host's page filter run; *out_pbDiskRequested (when given) tells whether a disk was
    // asked for. False when the attributes cannot be loaded, a disk is refused, the object has
    // no id, the media lookup fails or the page file cannot be written. When the object's
    // records cannot be read (GetReadFailure), the page says that the article cannot be shown
    // and the book is noted as unreadable (KrdBook::NoteUnreadable).
    bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                      bool in_bAllowFilter, bool* out_pbDiskRequested) override;
    // The full-screen page of the object's medium, written into in_Folder (taken as given);
    // io_Path gets its link. in_bOption: the full-screen player keeps room for its tool bar.
    bool WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                             bool* out_pbDiskRequested) override;
    // The article's body text for export, printing and the search index. With
    // io_plSpanOffset the media flags become kMediaFlagsArticleExport, the text is completed
    // (CompleteArticleText) and its span (*io_plSpanOffset, length) is stored in the record's
    // "USERNOTE", the offset advancing by the length; without it the text's links are
    // rewritten. False when the article is not built (and, under media flag 0x4, for an
    // article that is not a text).
    bool ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                            int* io_plSpanOffset) override;
    // The stored span: its length (0 without a record), its offset through *out_plOffset.
    int GetTextSpan(int* out_plOffset) override;
    // The text of one article of the owner book (this one or another, by id): its page text,
    // its end-of-heading text and the texts of its merged children. in_bTopLevel: the caller
    // or the page frame supplies the heading; false builds it here (a merged child). True
    // with an empty text when the medium is missing and the object is not connected (the
    // page for that case is written instead).
    bool BuildArticleText(std::uint32_t in_lID, int in_lPlacement, wstring& io_Text,
                          bool in_bTopLevel);
    // Stores (*io_plOffset, length of in_Text) as the span of the own record and advances
    // *io_plOffset by the length; nothing when the record is not found.
    void StoreTextSpan(const wstring& in_Text, int* io_plOffset);
    // Appends the texts of the article's text children (media type 9), in child order, each
    // with its own heading. True.
    bool AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text);
    // Whether the article has a text child of placement 2.
    bool HasMergeableChild(std::uint32_t in_lID) const;

    // ---- page text assembly (the page builder)
    // The page text of an article from its body HTML: heading, table texts, paragraph markers
    // and texts, annotations, child list and embedded objects, by the media flags; the plain
    // text under kMediaFlagsPlainText without 0x800. in_Title is the article's NAME as text
    // (it is escaped here); the book's heading texts are HTML. Runs in time proportional to
    // the length of the text. The body is taken by value: a caller that has no further use
    // for it moves it in, and its buffer becomes the page text's.
    wstring BuildPageText(wstring in_Body, bool in_bTopLevel, std::uint32_t in_lID,
                          std::uint8_t in_Level, const wstring& in_Title);
    // Places the object of every "<!EMBEDDED=" marker right behind the marker's ">" (the
    // marker stays), each between the template's texts before and after embedded objects,
    // and counts it. One forward pass: every marker is expanded, also one right behind a
    // short object.
    void ExpandEmbeddedMarkers(wstring& io_Text);
    // Whether the article's page lists its children: placement 2 or 6, children, and the media
    // flags and the user's "SubArticles" preference asking for them.
    bool WantsChildList(std::uint32_t in_lID);
    // The user's notes of article in_ulID rendered and placed into its page text (flag 0x200,
    // after the paragraphs are numbered): at the start of the article's text, at its end or
    // before a paragraph's marker (KrdQLMediaPageBuilderAnnotations.cpp). False, the text
    // unchanged, when the user hides notes, without an owner book or when the book lists no notes
    // for it.
    bool InsertAnnotations(wstring& io_Text, unsigned long in_ulID);

    // ---- article page completion (the page builder)
    // Completes an article page in place: the page frame (or, for a fragment under
    // 0x40000000, only its two markers), scripts, the after-body text, the heading, the
    // footer, the navigation bar and the end of the document; then the links are rewritten.
    // The title written under 0x10000000 is escaped; the book's texts are HTML.
    void CompletePageFrame(wstring& io_Page);
    // The same completion under a second name, for callers that complete a page they did not
    // frame themselves: forwards to CompletePageFrame unchanged.
    void CompleteArticlePage(wstring& io_Page);
    // The smaller completion of an exported or indexed article text: heading tag, markers
    // filled, footer under 0x20, links rewritten, braced numbers made superscripts.
    void CompleteArticleText(wstring& io_Text);
    // Each "{" digits "}" (digits may be none) becomes "<SUP>" digits "</SUP>"; braces around
    // anything else stay.
    static void MarkSuperscripts(wstring& io_Text);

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
    // ---- media files, page files, pictures and link paths: the exporter's
    // (KrdQLMediaExporter.h states each contract)
    bool ResolveMedia(const wstring& in_Name, bool* out_pbReused, wstring& io_PagePath,
                      wstring& io_MediaPath, wstring& io_Html, wstring* io_pSecondPath) {
        return m_Exporter.ResolveMedia(in_Name, out_pbReused, io_PagePath, io_MediaPath, io_Html,
                                       io_pSecondPath);
    }
    bool LocateMediaFile(KrdTable& io_Table, int in_lLocation, const wstring& in_PrimaryFolder,
                         const wstring& in_SecondaryFolder, const wstring& in_NameText,
                         wstring& io_Path, bool in_bSecond) {
        return m_Exporter.LocateMediaFile(io_Table, in_lLocation, in_PrimaryFolder,
                                          in_SecondaryFolder, in_NameText, io_Path, in_bSecond);
    }
    bool GetMediaFilePath(const wstring& in_Folder, wstring& io_Path,
                          std::int16_t* out_psFormat) override {
        return m_Exporter.GetMediaFilePath(in_Folder, io_Path, out_psFormat);
    }
    wstring& GetMediaFileExtension(wstring& io_Out, std::uint16_t in_wFormat) {
        return m_Exporter.GetMediaFileExtension(io_Out, in_wFormat);
    }
    wstring& GetPageFolderName(wstring& io_Out) const override {
        return m_Exporter.GetPageFolderName(io_Out);
    }
    wstring& GetPageFileName(wstring& io_Out) const override {
        return m_Exporter.GetPageFileName(io_Out);
    }
    // The slot of the page-file search: FindPageFile.
    bool GenerateFullScreenPage(const wstring& in_Prefix, wstring& io_FoundName,
                                const wstring* in_pIDText) override {
        return m_Exporter.FindPageFile(in_Prefix, io_FoundName, in_pIDText);
    }
    bool FindPageFile(const wstring& in_Prefix, wstring& io_FoundName, const wstring* in_pIDText) {
        return m_Exporter.FindPageFile(in_Prefix, io_FoundName, in_pIDText);
    }
    bool MakePageFilePath(const wstring& in_IDText, KrdTable* io_pTable, int in_lLocation,
                          bool* out_pbReused, wstring& io_FullScreenHtml, wstring& io_PagePath,
                          wstring& io_MediaPath) {
        return m_Exporter.MakePageFilePath(in_IDText, io_pTable, in_lLocation, out_pbReused,
                                           io_FullScreenHtml, io_PagePath, io_MediaPath);
    }
    bool ExportImage(wstring& io_Path) { return m_Exporter.ExportImage(io_Path); }
    void ExportPathImages(wstring& io_Text, const wstring& in_FolderPrefix) {
        m_Exporter.ExportPathImages(io_Text, in_FolderPrefix);
    }
    wstring MakeRelativeImagePath(const wstring& in_Path) const {
        return m_Exporter.MakeRelativeImagePath(in_Path);
    }
    wstring& MakeLinkPath(wstring& io_Out, const wstring& in_Path, bool in_bBarForColon) const {
        return m_Exporter.MakeLinkPath(io_Out, in_Path, in_bBarForColon);
    }
    wstring& MakePageLinkPath(wstring& io_Out, const wstring& in_Path) const {
        return m_Exporter.MakePageLinkPath(io_Out, in_Path);
    }
    wstring MakeAspPath(const wstring& in_Path) { return m_Exporter.MakeAspPath(in_Path); }
    bool ReplaceGifTokens(wstring& io_Text) { return m_Exporter.ReplaceGifTokens(io_Text); }
    wstring& GetLinePageFileName(wstring& io_Out) const {
        return m_Exporter.GetLinePageFileName(io_Out);
    }
    wstring& GetLibraryFolderLink(wstring& io_Out) const {
        return m_Exporter.GetLibraryFolderLink(io_Out);
    }
    bool WriteNotConnectedPage(wstring& io_Html, wstring& io_PagePath, const wstring& in_IDText) {
        return m_Exporter.WriteNotConnectedPage(io_Html, io_PagePath, in_IDText);
    }
    wstring& GetMediaFolderPath(wstring& io_Out, bool in_bMediaDB, int in_lLocation) {
        return m_Exporter.GetMediaFolderPath(io_Out, in_bMediaDB, in_lLocation);
    }
    bool CheckViewDataLocations() override { return m_Exporter.CheckViewDataLocations(); }
    wstring& BuildBookMediaURL(bool in_bSecond, const wstring& in_IDText, wstring& io_URL) {
        return m_Exporter.BuildBookMediaURL(in_bSecond, in_IDText, io_URL);
    }

    // ---- embedded pictures, captions and player tips (the page builder)
    // Completes the size texts (ten digits) of a picture shown in an article: a JPEG by its
    // file's proportions and the template's default widths, a GIF by fixed proportions. A
    // JPEG that cannot be read, or whose stored width or height is 0, leaves both texts alone.
    // Nothing under media flag 0x20000000.
    void SizeEmbeddedPicture(const wstring& in_Path, wstring& io_Width, wstring& io_Height,
                             std::uint16_t in_wFormat);
    // A JPEG's width in ten digits (empty when unreadable), "406" for a GIF, else empty.
    wstring& GetNaturalPictureWidth(wstring& io_Out, const wstring& in_Path,
                                    std::uint16_t in_wFormat);
    // The "Before Embedded" text for an object at in_lPos of the page text; empty when a
    // heading was closed after the last paragraph start before it.
    wstring GetBeforeEmbeddedText(const wstring& in_Text, TextPosition in_lPos) const;
    // The "After Embedded" text.
    wstring GetAfterEmbeddedText() const;
    // Under media flag 0x40 inserts in_Value before the first in_Marker (kept), else replaces
    // it; false when the marker is not there.
    bool PlaceAtMarker(wstring& io_Text, const wstring& in_Marker, const wstring& in_Value) const;
    // The caption between the book's "Before Caption" and "After Caption"; without a "Before
    // Caption" the caption alone and io_Colour the caption colour. True. in_Caption is HTML:
    // a caller with a plain-text caption (an article's NAME) escapes it first (EscapeHTMLText).
    bool DecorateCaption(const wstring& in_Caption, wstring& io_Out, wstring& io_Colour) const;
    // Removes the first img tag ("<img" followed by a blank, "/" or ">", any case) with its
    // brackets (to the end of the text when no ">" follows); false when there is none.
    static bool RemoveFirstImageTag(wstring& io_Text);
    // Whether the format can be played here (IsFormatPlayable).
    bool IsPlayable(std::uint16_t in_wFormat) { return IsFormatPlayable(in_wFormat); }
    bool SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) override;
    // Puts the template's player tool tips in place of the English labels (formats 10, 16,
    // 18) when the library's language is not English.
    void LocalisePlayerTips(wstring& io_Text);
    // Whether a media format can be played: the user's override flag of the format in the
    // template set of the object's book, else the set's own answer. False without a book or
    // template set.
    bool IsFormatPlayable(std::uint16_t in_wFormat);
    // Sets the user's override flag of the format in the book's template set; false without a
    // book or template set, else the set's answer.
    bool SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable);

    // ---- embedded media objects (the page builder)
    // The HTML of one embedded object: described by in_Attributes (an "<!EMBEDDED=" marker's
    // text) when in_lID is 0, else by in_lID and in_bRightAligned. Empty when the object
    // cannot be resolved.
    wstring BuildEmbeddedObject(const wstring& in_Attributes, std::uint32_t in_lID,
                                bool in_bRightAligned);
    // Places the article's paragraph children at their paragraph markers of io_Text. True.
    bool InsertParagraphMedia(wstring& io_Text, std::uint32_t in_lArticleID);
    // The presentation kind of a media format (MediaPresentationKind).
    int GetPresentationKind(std::uint16_t in_wFormat);
    // The image placeholder with "**aidee**", "**rochav**" and "**gova**".
    wstring GetImagePlaceholder() const;

    // ---- media markup from templates and player markup (the page builder)
    // The markup of the first (or second) medium from the template set; io_Out empty when the
    // medium has none. *out_pWidth (when given) gets the width text used.
    wstring& BuildMediaMarkup(wstring& io_Out, const wstring& in_Path, bool in_bSecond,
                              const wstring& in_WidthIn, const wstring& in_HeightIn,
                              const wstring& in_ExtraAttributes, wstring* out_pWidth,
                              const wstring* in_pName);
    // Fills the medium's placeholders of io_Html.
    void SubstituteMediaTokens(wstring& io_Html, const wstring& in_Path, bool in_bSecond,
                               const wstring& in_Width, const wstring& in_Height,
                               bool in_bSizeDone);
    // Moves a "BORDER=" attribute of io_Extra into the first tag of io_Html. True.
    bool MoveBorderAttribute(wstring& io_Extra, wstring& io_Html, const wstring& in_Separators);
    // The width and height of the first comment from in_lFrom on that holds "width=" (later
    // comments are tried in turn); false when no comment is complete.
    static bool ReadCommentSize(const wstring& in_Text, std::size_t in_lFrom,
                                std::int32_t* out_plWidth, std::int32_t* out_plHeight);
    wstring& GetCategoryIconPath(wstring& io_Out);
    wstring& GetIconsModeFolder(wstring& io_Out, const wstring& in_Mode);
    // The player markup of a medium (template sets with "FlexibleFormats" / the built-in
    // formats); false when the format has none.
    bool BuildFlexiblePlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                   const wstring& in_WidthIn, const wstring& in_HeightIn,
                                   wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                                   const wstring* in_pName);
    bool BuildPlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                           const wstring& in_WidthIn, const wstring& in_HeightIn,
                           wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                           const wstring* in_pName);

    // ---- full-screen page and media page body (the page builder)
    // The whole full-screen page of the first medium at in_Path.
    wstring& BuildFullScreenPage(wstring& io_Out, const wstring& in_Path);
    // The full-screen markup of the first medium; empty when it has none.
    wstring& BuildFullScreenMarkup(wstring& io_Out, const wstring& in_Path,
                                   const wstring& in_WidthIn, wstring* out_pWidth,
                                   const wstring* in_pName);
    bool SizeFlexibleFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                const wstring* in_pName);
    bool SizeFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                        const wstring* in_pName);
    // The media page of the object (its medium or two, name, caption, parent link, buttons).
    // The object's text and its parent's title go in as text (escaped); the caption of the
    // media record and the templates as HTML. Without a caption, the caption and its colour's
    // placeholders are taken out.
    wstring& BuildMediaPageBody(wstring& io_Out, const wstring& in_FirstPath,
                                const wstring& in_SecondPath, const wstring& in_Caption);
    // The name of the next embedded object of a page: "ObjID" + the object counter in two
    // lower-case hexadecimal digits.
    wstring GetObjectName() const;

    // ---- page footer and hyperlink rewriting (the page builder)
    // Appends the copyright footer (a link to the book's "Copyrights Page #" and the book's
    // version) in the form the media flags ask for, then, unless in_bSkipRewrite, drops every
    // "ql:" link of the whole page (keeping its text). A book without a copyrights page gets
    // neither the footer nor the rewrite.
    void AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite) override;
    // Runs the hyperlink rewriter over the page with the options that media flags 0x2 (drop
    // external links), 0x1 (drop "ql:" links), 0x10000000 (resolve "ql:" links) and 0x20000
    // (page-folder links) select; a page whose flags select none is left alone. True.
    bool RewriteHyperlinks(wstring& io_Page);

    // ---- child link list (the page builder)
    // The paragraph of links to the children of tree node in_lParentID, one per shown child,
    // each showing the child's name as text (escaped). Which children are shown follows the
    // object's media format, the user's "MediaHyperLinks" and "TextHyperLinks" and media flag
    // 0x1000; in_bHtmlShowsText makes an HTML object list its text children. Empty when no
    // kind of child is shown or a child record is missing (a gap in the child numbers).
    wstring& BuildChildLinkList(wstring& io_Out, std::uint32_t in_lParentID,
                                bool in_bHtmlShowsText);
    // "NUMCHILD" of article in_lID; 0 without a tree table or such an article.
    std::uint32_t GetChildCountOf(std::uint32_t in_lID) const;

    // ---- merged article pages and speech pages (the page builder)
    // The ancestor in whose page this object is shown: null for placement 1 or 6, without a
    // tree, or when no ancestor below the book's "Merging Level" qualifies. in_bStopAtFirst
    // takes the top entry of the ancestor list without skipping leading placements 1 and 6;
    // in_bSameLevel lets the object itself (at exactly that level) be the answer. The copy
    // returned carries the level it was found at and this object's host object.
    std::unique_ptr<KrdQLMediaDO> GetPageAncestor(bool in_bStopAtFirst, bool in_bSameLevel);
    // The slot of the page ancestor: GetPageAncestor.
    std::unique_ptr<KrdMediaDO> GetContainingPage(bool in_bStopAtFirst,
                                                  bool in_bSameLevel) override;
    // Whether the object is shown inside an ancestor's page ("SubArticles" on, placement 2,
    // deep enough in the tree, with a mergeable child or a parent of placement 2).
    bool IsMergedIntoParent() const override;
    // The page of an object shown inside its ancestor's page: out_bHandled is false when the
    // object has a page of its own (then the answer is true and io_PageLink unchanged);
    // otherwise io_PageLink is the ancestor's existing page file, its page generated now, or
    // (for the speech page kind) the speech page cut at the object's anchor. out_bMerge gets
    // the user's "SubArticles".
    bool ResolveMergedPage(bool& out_bHandled, wstring& io_PageLink, int in_lOption,
                           bool& out_bMerge, bool in_bAllowFilter);
    // io_Other's page generated with this object's media flags, extra text and page folder.
    bool GenerateAncestorPage(KrdQLMediaDO& io_Other, bool in_bAllowFilter, wstring& io_Text,
                              int in_lOption);
    // The ancestor's speech page, cut so that it starts at the anchor "<A NAME= \"" +
    // in_Anchor + "\">": io_Path gets the page folder's "speech.htm". False, the file left as
    // the ancestor's page wrote it, when the anchor is not in the page.
    bool BuildSpeechPage(KrdQLMediaDO& io_Ancestor, bool in_bAllowFilter, const wstring& in_Anchor,
                         wstring& io_Path, int in_lOption);
    // The link up from a media page: the id text of the page to go to and its title, as text
    // (the caller escapes it). Both empty without a parent.
    void GetParentLink(wstring& io_ID, wstring& io_Title);
    // The page ancestor when "SubArticles" is on, else a copy of the object itself (the caller
    // owns the answer); null when the ancestor rules give none.
    std::unique_ptr<KrdQLMediaDO> GetPageOwner();
    // A script that moves the page to the object's anchor: "<SCRIPT LANGUAGE=\"JavaScript\">",
    // "location.href=\"#" anchor "\"", "</SCRIPT>", each line ended by CR LF. The anchor is
    // escaped for a double-quoted script string inside a SCRIPT element (backslash, quotes,
    // line ends and "<" become escapes), so no anchor can end the string or the element.
    wstring& MakeRedirectScript(wstring& io_Out) const;

    // ---- lookup state (the callers and the tests steer and read it)
    bool IsMayLoad() const { return m_Locator.IsMayLoad(); }
    void SetMayLoad(bool in_bMayLoad) { m_Locator.SetMayLoad(in_bMayLoad); }
    bool IsDiskRequested() const { return m_Locator.IsDiskRequested(); }
    bool IsEmbedded() const { return m_bEmbedded; }
    void SetEmbedded(bool in_bEmbedded) { m_bEmbedded = in_bEmbedded; }
    bool IsFirstLoad() const { return m_Locator.IsFirstLoad(); }
    bool IsSecondMediumLinked() const { return m_bSecondMediumLinked; }
    bool IsConnected() const { return m_bConnected; }
    // The first failure met reading the object's records (a tree or view-data memo that cannot
    // be read, a media table the table layer refuses); success while none was met. A page
    // generated with a failure here says that the article cannot be shown.
    const plat::Status& GetReadFailure() const { return m_ReadFailure; }
    // Keeps in_Cause unless a failure is kept already; success is ignored.
    void NoteReadFailure(const plat::Status& in_Cause);
    // The formats as the last lookup left them (no lookup is made).
    std::uint16_t GetFirstMediumFormat() const { return m_wFormat; }
    void SetFirstMediumFormat(std::uint16_t in_wFormat) { m_wFormat = in_wFormat; }
    std::int16_t GetSecondMediumFormat() const { return m_sSecondFormat; }
    std::uint32_t GetLookedUpID() const { return m_Locator.GetLookedUpID(); }
    std::uint32_t GetViewDataMediaDBID() const { return m_Locator.GetViewDataMediaDBID(); }
    // The media-table record of the first (or second) medium; null when none is held.
    const KrdMediaDBDO* GetMediaRecord(bool in_bSecond) const;
    KrdTable* GetCachedTable(CachedTable in_Which) const;
    // A suffix appended to the view-data path on the distribution disk while in_bUse is set.
    void SetViewDataSuffix(const wstring& in_Suffix, bool in_bUse);
    const wstring& GetPageFolder() const { return m_Exporter.GetPageFolder(); }
    // Stored as given; EnsureTemplatePrefs appends the backslash that the page code relies on.
    void SetPageFolder(const wstring& in_Folder) { m_Exporter.SetPageFolder(in_Folder); }
    const wstring& GetPageCounterText() const { return m_Exporter.GetPageCounterText(); }
    void SetPageCounterText(const wstring& in_Text) { m_Exporter.SetPageCounterText(in_Text); }
    // The anchor at which the page opens (a note shown in its article sets "A" + its id).
    const wstring& GetAnchorName() const { return m_AnchorName; }
    void SetAnchorName(const wstring& in_Name) { m_AnchorName = in_Name; }
    bool IsFullScreenPage() const { return m_bFullScreenPage; }
    void SetFullScreenPage(bool in_bFullScreen) { m_bFullScreenPage = in_bFullScreen; }
    void SetConnected(bool in_bConnected) { m_bConnected = in_bConnected; }
    const wstring& GetFullCaption() const { return m_Exporter.GetFullCaption(); }
    std::uint8_t GetObjectCounter() const { return m_ObjectCounter; }
    void SetSecondMediumFormat(std::int16_t in_sFormat) { m_sSecondFormat = in_sFormat; }
    void SetSecondMediumLinked(bool in_bLinked) { m_bSecondMediumLinked = in_bLinked; }
    // Whether the first (in_bSecond: the second) medium is kept on the product's server.
    bool IsMediumElsewhere(bool in_bSecond) const {
        return in_bSecond ? m_bSecondMediumElsewhere : m_bFirstMediumElsewhere;
    }
    void SetMediumElsewhere(bool in_bSecond, bool in_bElsewhere) {
        (in_bSecond ? m_bSecondMediumElsewhere : m_bFirstMediumElsewhere) = in_bElsewhere;
    }
    // The full-screen option: set, the full-screen player keeps room for its tool bar.
    void SetFullScreenOption(std::uint8_t in_Option) { m_FullScreenOption = in_Option; }
    // Uses this template set (not owned) instead of the owner book's.
    void AttachTemplatePrefs(KrdTemplatePrefs* in_pSet) { m_pTemplatePrefs = in_pSet; }
    KrdTemplatePrefs* GetAttachedTemplatePrefs() const { return m_pTemplatePrefs; }
    KrdUserPreferences* GetAttachedUserPreferences() const { return m_pUserPreferences; }

    // ---- KrdReadingPlace
    KrdReadingPlaceKind GetReadingPlace(const KrdDO*& io_pArticle, wstring& io_URL,
                                        wstring& io_Title) const override;

private:
    // The collaborators that do the object's work: the media lookup with its table cache and
    // disk requests, the page files and exports, the pages. Each holds a reference to this
    // object and reads and writes its record and page state.
    friend class KrdQLMediaPageBuilder;
    // Each is made on first use: an object that is only navigated (made, read, shown in a
    // list) never needs them. Made from a const object too, as the const operations hand their
    // work to them as well.
    KrdQLMediaLocator& Locator() const { return m_Locator; }
    KrdQLMediaExporter& Exporter() const { return m_Exporter; }
    KrdQLMediaPageBuilder& PageBuilder() const {
        return m_pPageBuilder ? *m_pPageBuilder : MakePageBuilder();
    }
    KrdQLMediaPageBuilder& MakePageBuilder() const;

    // The attached template set, else the owner book's.
    KrdTemplatePrefs* GetTemplatePrefs() const;
    // The ids of the object's ancestors, nearest first; ends at a repeated id.
    std::vector<std::uint32_t> GetAncestorIDs() const;
    // The book's tree table positioned on article in_lID; null when there is none.
    std::unique_ptr<KrdTable> OpenTreeAt(std::uint32_t in_lID) const;
    // The same from the locator's table cache (KrdQLMediaLocator::SeekCachedTree), so that a
    // page that looks up many articles (its embedded objects, its children, its ancestors)
    // does not open the table for each.
    KrdTable* SeekCachedTree(std::uint32_t in_lID) const {
        return m_Locator.SeekCachedTree(in_lID);
    }

    // ---- record fields
    std::uint16_t m_wVersion = 0;
    std::uint8_t m_HtmlLevel = 1;
    std::unique_ptr<KrdDOID> m_pBookID;
    // The media type and placement are kept by the base (SetMediaType, SetPlacement).
    std::uint32_t m_lCategory = 0;
    std::uint16_t m_wFormat = 0;
    std::int16_t m_sSecondFormat = 0;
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
    KrdTemplatePrefs* m_pTemplatePrefs = nullptr;
    KrdUserPreferences* m_pUserPreferences = nullptr;
    wstring m_ScriptText;
    mutable std::uint16_t m_wTreeLevel = 0;
    std::uint8_t m_ObjectCounter = 1;
    bool m_bSecondMediumLinked = false;
    bool m_bConnected = true;
    mutable std::unique_ptr<wstring> m_pSecondaryText;
    mutable std::unique_ptr<wstring> m_pSectionText;
    wstring m_AnchorName;
    bool m_bEmbedded = false;
    plat::Status m_ReadFailure;
    // The articles whose texts are being built, outermost first: a damaged tree that leads
    // back to one of them ends there.
    std::vector<std::uint32_t> m_ArticlesInProgress;

    // ---- the lookup: the locator with its table cache, disk state and media records; made
    // with the object (it allocates nothing until a lookup opens a table), never shared, and
    // mutable because the const operations look media up too
    mutable KrdQLMediaLocator m_Locator{*this};
    // The page's file names and the media files: the exporter, made with the object (it
    // allocates nothing until a name is set) and never shared; it looks up through m_Locator.
    mutable KrdQLMediaExporter m_Exporter{*this, m_Locator};

    // ---- the other collaborators, null until first used (Exporter, PageBuilder) and never
    // shared or copied; declared last so that they go first, while the state they read is
    // still whole
    mutable std::unique_ptr<KrdQLMediaPageBuilder> m_pPageBuilder;
};
