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
// markup, pages, footer, merged pages). They are members of the object, made with it (none
// allocates until it is used) and never shared; each owns the state it works on: the locator
// the table cache, disk state, media records and the formats' rules, the exporter the page's
// file names, the page builder the state of a page in the making. They stand in layers: the
// locator below the exporter below the page builder, each given the ones below it and calling
// them directly; none calls another through the object (tools/check_collaborators.py). They
// reach the object's record only through its public operations, and the object keeps the
// record; the services of its own that they call (EnsurePreferences, FormatObjectID, ...)
// reach no collaborator.
//
// Invariants and ownership: the object owns its book id, the three inherited texts (author,
// copy date, copy owner: null until first asked), the section title and section text (null
// until built), its three collaborators and, through them, the cached tables, the two
// media-table records (at most one is held at a time) and the page state. The template set and
// the user preferences are borrowed from the book and the library. A copy shares none of what it
// owns and starts with an empty table cache, empty page texts and the page state of a new object
// (see the copy constructor).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "library/KrdBookArticle.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "platform/Status.h"
#include "preferences/KrdReadingPlace.h"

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

class KrdQLMediaDO : public KrdMediaDO, public KrdReadingPlace, public KrdBookArticle {
public:
    // ---- KrdBookArticle: GetTreeLevel and GetPageFolderName are declared below with the
    // record and page operations; GetAncestorIDAtLevel is GetAncestorAtLevel's page id.
    std::uint32_t GetAncestorIDAtLevel(std::uint16_t in_wLevel) const override;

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
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // False without io_pError. The base check, then kQLMediaVerify* in this order: class, ids,
    // media types, media DB ids, HTML levels; the first difference ends the check.
    bool Verify(const KrdDO* in_pOther, int* io_pError) const override;
    // Into the briefcase "BOOKID" and "MOID"; into any other table "MEDIATYP", "MOTYPE",
    // "LANG", "VERSION" and "MEDIADBID". Then the name fields of KrdDO. The HTML level and the
    // tree fields are never written here.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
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
    KrdMediaType GetMediaType() const override;
    // The first-medium format after a lookup that asks for no disk; the format held before
    // when the record is not found.
    std::uint16_t GetMediaFormat() const override;
    // Media type 1 to 8, or 100 and above.
    bool IsArticleType() const override;
    // Keeps the low 16 bits.
    void SetMediaType(KrdMediaType in_lMediaType) override;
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
    // The own id (not owned); null for none.
    using KrdMediaDO::GetLocalID;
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
    // The category becomes "MEDIATYP" of article in_lID (the locator's).
    bool ReadCategoryOf(std::uint32_t in_lID) { return m_Locator.ReadCategoryOf(in_lID); }
    // "NAME", the sort form of "NAME" and "MOTYPE" of article in_lID (empty or 0 when it is
    // not found; "MOTYPE" is the locator's).
    wstring& GetArticleName(wstring& io_Out, std::uint32_t in_lID) const;
    wstring& GetArticleSortName(wstring& io_Out, std::uint32_t in_lID) const;
    std::uint8_t GetArticlePlacement(std::uint32_t in_lID) const {
        return m_Locator.GetArticlePlacement(in_lID);
    }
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

    // The attached template set, else the owner book's.
    KrdTemplatePrefs* GetTemplatePrefs() const;
    // The book's tree table positioned on article in_lID, opened afresh (the caller owns it);
    // null when there is none.
    std::unique_ptr<KrdTable> OpenTreeAt(std::uint32_t in_lID) const;
    // The tree level as far as it is known: 0 until GetTreeLevel or the page-ancestor search
    // (which sets it) computed it.
    std::uint16_t GetKnownTreeLevel() const { return m_wTreeLevel; }
    void SetTreeLevel(std::uint16_t in_wLevel) { m_wTreeLevel = in_wLevel; }

    std::uint16_t GetVersion() const { return m_wVersion; }
    std::uint8_t GetHtmlLevel() const { return m_HtmlLevel; }
    std::uint32_t GetLanguage() const { return m_lLanguage; }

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
    // The template set and user preferences attached (EnsurePreferences) and the page folder
    // ended by a backslash (the exporter's).
    void EnsureTemplatePrefs();
    // The owner book's template set and the library's user preferences attached when none
    // are; the page folder is left as it is.
    void EnsurePreferences();
    void EnsureUserPreferences();
    // The id (0: the own id) as nine digits, ten from 1,000,000,000 up.
    wstring& FormatObjectID(wstring& io_Out, std::uint32_t in_lID) const;
    // The own id's value; 0 without one.
    std::uint32_t GetIDValue() const;
    // The book's identifier text; empty without a book record.
    wstring& GetBookIDText(wstring& io_Out);
    bool RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption);
    wstring& GetOnLoadScript(wstring& io_Out) const;
    wstring& GetTextCounterPart(wstring& io_Out) const;
    wstring& GetSearchTitle(wstring& io_Out);
    // Builds the section text (in_bText) or the section title, replacing the previous one.
    void BuildSectionTexts(bool in_bText) const;

    // ---- article page generation: the page builder's (contracts in KrdQLMediaPageBuilder.h)
    bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                      bool in_bAllowFilter, bool* out_pbDiskRequested) override;
    bool WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                             bool* out_pbDiskRequested) override;
    bool ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                            int* io_plSpanOffset) override;
    int GetTextSpan(int* out_plOffset) override;
    bool BuildArticleText(std::uint32_t in_lID, int in_lPlacement, wstring& io_Text,
                          bool in_bTopLevel);
    void StoreTextSpan(const wstring& in_Text, int* io_plOffset);
    bool AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text);
    bool HasMergeableChild(std::uint32_t in_lID) const;

    // ---- page text assembly: the page builder's (contracts in KrdQLMediaPageBuilder.h)
    wstring BuildPageText(wstring in_Body, bool in_bTopLevel, std::uint32_t in_lID,
                          std::uint8_t in_Level, const wstring& in_Title);
    bool WantsChildList(std::uint32_t in_lID);
    bool InsertAnnotations(wstring& io_Text, unsigned long in_ulID);

    // ---- article page completion: the page builder's (contracts in KrdQLMediaPageBuilder.h)
    void CompletePageFrame(wstring& io_Page);
    void CompleteArticlePage(wstring& io_Page);
    void CompleteArticleText(wstring& io_Text);
    static void MarkSuperscripts(wstring& io_Text);

    // ---- page text passes that use the owner book's texts and the media flags (the passes
    void ApplyTableAttributes(wstring& io_Text) const;
    void InsertBeforeParagraphText(wstring& io_Text) const;
    wstring& MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level, bool in_bClosing) const;
    wstring& GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level) const;
    wstring& GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    wstring& GetAfterHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    wstring& GetEndHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    wstring& MakeAnchor(wstring& io_Out, std::uint32_t in_lID) const;
    // ---- media files, page files, pictures and link paths: the exporter's
    // (KrdQLMediaExporter.h states each contract); ResolveMedia and MakePageFilePath are the
    // page builder's, which builds the medium's page once the exporter found its files
    bool ResolveMedia(const wstring& in_Name, bool* out_pbReused, wstring& io_PagePath,
                      wstring& io_MediaPath, wstring& io_Html, wstring* io_pSecondPath) {
        return m_PageBuilder.ResolveMedia(in_Name, out_pbReused, io_PagePath, io_MediaPath, io_Html,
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
        return m_PageBuilder.MakePageFilePath(in_IDText, io_pTable, in_lLocation, out_pbReused,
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

    // ---- embedded pictures, captions and player tips: the page builder's (contracts in
    // KrdQLMediaPageBuilder.h)
    void SizeEmbeddedPicture(const wstring& in_Path, wstring& io_Width, wstring& io_Height,
                             std::uint16_t in_wFormat);
    wstring& GetNaturalPictureWidth(wstring& io_Out, const wstring& in_Path,
                                    std::uint16_t in_wFormat);
    wstring GetBeforeEmbeddedText(const wstring& in_Text, TextPosition in_lPos) const;
    wstring GetAfterEmbeddedText() const;
    bool PlaceAtMarker(wstring& io_Text, const wstring& in_Marker, const wstring& in_Value) const;
    bool DecorateCaption(const wstring& in_Caption, wstring& io_Out, wstring& io_Colour) const;
    static bool RemoveFirstImageTag(wstring& io_Text);
    // Whether the format can be played here (IsFormatPlayable).
    bool IsPlayable(std::uint16_t in_wFormat) { return IsFormatPlayable(in_wFormat); }
    [[nodiscard]] bool SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) override;
    void LocalisePlayerTips(wstring& io_Text);
    bool IsFormatPlayable(std::uint16_t in_wFormat);
    bool SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable);

    // ---- embedded media objects: the page builder's (contracts in KrdQLMediaPageBuilder.h)
    wstring BuildEmbeddedObject(const wstring& in_Attributes, std::uint32_t in_lID,
                                bool in_bRightAligned);
    bool InsertParagraphMedia(wstring& io_Text, std::uint32_t in_lArticleID);
    // The presentation kind of a media format (the locator's).
    int GetPresentationKind(std::uint16_t in_wFormat);
    wstring GetImagePlaceholder() const;

    // ---- media markup from templates and player markup: the page builder's (contracts in
    // KrdQLMediaPageBuilder.h)
    wstring& BuildMediaMarkup(wstring& io_Out, const wstring& in_Path, bool in_bSecond,
                              const wstring& in_WidthIn, const wstring& in_HeightIn,
                              const wstring& in_ExtraAttributes, wstring* out_pWidth,
                              const wstring* in_pName);
    void SubstituteMediaTokens(wstring& io_Html, const wstring& in_Path, bool in_bSecond,
                               const wstring& in_Width, const wstring& in_Height,
                               bool in_bSizeDone);
    bool MoveBorderAttribute(wstring& io_Extra, wstring& io_Html, const wstring& in_Separators);
    static bool ReadCommentSize(const wstring& in_Text, std::size_t in_lFrom,
                                std::int32_t* out_plWidth, std::int32_t* out_plHeight);
    wstring& GetCategoryIconPath(wstring& io_Out);
    wstring& GetIconsModeFolder(wstring& io_Out, const wstring& in_Mode);
    bool BuildFlexiblePlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                   const wstring& in_WidthIn, const wstring& in_HeightIn,
                                   wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                                   const wstring* in_pName);
    bool BuildPlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                           const wstring& in_WidthIn, const wstring& in_HeightIn,
                           wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                           const wstring* in_pName);

    // ---- full-screen page and media page body: the page builder's (contracts in
    // KrdQLMediaPageBuilder.h)
    wstring& BuildFullScreenPage(wstring& io_Out, const wstring& in_Path);
    wstring& BuildFullScreenMarkup(wstring& io_Out, const wstring& in_Path,
                                   const wstring& in_WidthIn, wstring* out_pWidth,
                                   const wstring* in_pName);
    bool SizeFlexibleFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                const wstring* in_pName);
    bool SizeFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                        const wstring* in_pName);
    wstring& BuildMediaPageBody(wstring& io_Out, const wstring& in_FirstPath,
                                const wstring& in_SecondPath, const wstring& in_Caption);

    // ---- page footer and hyperlink rewriting: the page builder's (contracts in
    // KrdQLMediaPageBuilder.h)
    void AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite) override;
    bool RewriteHyperlinks(wstring& io_Page);

    // ---- child link list: the page builder's (contracts in KrdQLMediaPageBuilder.h)
    wstring& BuildChildLinkList(wstring& io_Out, std::uint32_t in_lParentID,
                                bool in_bHtmlShowsText);
    std::uint32_t GetChildCountOf(std::uint32_t in_lID) const;

    // ---- merged article pages and speech pages: the page builder's (contracts in
    // KrdQLMediaPageBuilder.h)
    std::unique_ptr<KrdQLMediaDO> GetPageAncestor(bool in_bStopAtFirst, bool in_bSameLevel);
    std::unique_ptr<KrdMediaDO> GetContainingPage(bool in_bStopAtFirst,
                                                  bool in_bSameLevel) override;
    bool IsMergedIntoParent() const override;
    bool ResolveMergedPage(bool& out_bHandled, wstring& io_PageLink, int in_lOption,
                           bool& out_bMerge, bool in_bAllowFilter);
    bool GenerateAncestorPage(KrdQLMediaDO& io_Other, bool in_bAllowFilter, wstring& io_Text,
                              int in_lOption);
    bool BuildSpeechPage(KrdQLMediaDO& io_Ancestor, bool in_bAllowFilter, const wstring& in_Anchor,
                         wstring& io_Path, int in_lOption);
    void GetParentLink(wstring& io_ID, wstring& io_Title);
    std::unique_ptr<KrdQLMediaDO> GetPageOwner();
    wstring& MakeRedirectScript(wstring& io_Out) const;

    // ---- the collaborators, for callers that steer or read their state themselves (the
    // tests); the page operations reach them through the object's operations above
    KrdQLMediaLocator& GetLocator() const { return m_Locator; }
    KrdQLMediaExporter& GetExporter() const { return m_Exporter; }
    KrdQLMediaPageBuilder& GetPageBuilder() const { return m_PageBuilder; }

    // ---- record and medium state (the callers and the tests steer and read it)
    // The locator's may-load flag: while it is clear the lookup never asks the host for a
    // disk (the book updater clears it to read only the user's copy of an item's files).
    bool IsMayLoad() const { return m_Locator.IsMayLoad(); }
    void SetMayLoad(bool in_bMayLoad) { m_Locator.SetMayLoad(in_bMayLoad); }
    bool IsEmbedded() const { return m_bEmbedded; }
    void SetEmbedded(bool in_bEmbedded) { m_bEmbedded = in_bEmbedded; }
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
    // The anchor at which the page opens (a note shown in its article sets "A" + its id).
    void SetAnchorName(const wstring& in_Name) { m_PageBuilder.SetAnchorName(in_Name); }
    void SetConnected(bool in_bConnected) { m_bConnected = in_bConnected; }
    void SetSecondMediumFormat(std::int16_t in_sFormat) { m_sSecondFormat = in_sFormat; }
    void SetSecondMediumLinked(bool in_bLinked) { m_bSecondMediumLinked = in_bLinked; }
    // Whether the first (in_bSecond: the second) medium is kept on the product's server.
    bool IsMediumElsewhere(bool in_bSecond) const {
        return in_bSecond ? m_bSecondMediumElsewhere : m_bFirstMediumElsewhere;
    }
    void SetMediumElsewhere(bool in_bSecond, bool in_bElsewhere) {
        (in_bSecond ? m_bSecondMediumElsewhere : m_bFirstMediumElsewhere) = in_bElsewhere;
    }
    // Uses this template set (not owned) instead of the owner book's.
    void AttachTemplatePrefs(KrdTemplatePrefs* in_pSet) { m_pTemplatePrefs = in_pSet; }
    KrdTemplatePrefs* GetAttachedTemplatePrefs() const { return m_pTemplatePrefs; }
    KrdUserPreferences* GetAttachedUserPreferences() const { return m_pUserPreferences; }

    // ---- KrdReadingPlace
    KrdReadingPlaceKind GetReadingPlace(const KrdDO*& io_pArticle, wstring& io_URL,
                                        wstring& io_Title) const override;

private:
    // The ids of the object's ancestors, nearest first; ends at a repeated id.
    std::vector<std::uint32_t> GetAncestorIDs() const;

    // ---- record fields
    std::uint16_t m_wVersion = 0;
    std::uint8_t m_HtmlLevel = 1;
    std::unique_ptr<KrdDOID> m_pBookID;
    // The media type and placement are kept by the base (SetMediaType, SetPlacement), the
    // category by the locator (it is the lookup's).
    std::uint16_t m_wFormat = 0;
    std::int16_t m_sSecondFormat = 0;
    std::uint32_t m_lMediaDBID = 0;
    mutable std::unique_ptr<wstring> m_pAuthor;
    mutable std::unique_ptr<wstring> m_pCopyDate;
    mutable std::unique_ptr<wstring> m_pCopyOwner;
    std::uint32_t m_lLanguage = 0;

    // ---- the medium's state and the page state the collaborators share, read and written
    // through the accessors above
    bool m_bFirstMediumElsewhere = false;
    bool m_bSecondMediumElsewhere = false;
    KrdTemplatePrefs* m_pTemplatePrefs = nullptr;
    KrdUserPreferences* m_pUserPreferences = nullptr;
    mutable std::uint16_t m_wTreeLevel = 0;
    bool m_bSecondMediumLinked = false;
    bool m_bConnected = true;
    mutable std::unique_ptr<wstring> m_pSecondaryText;
    mutable std::unique_ptr<wstring> m_pSectionText;
    bool m_bEmbedded = false;
    plat::Status m_ReadFailure;

    // ---- the lookup: the locator with its table cache, disk state and media records; made
    // with the object (it allocates nothing until a lookup opens a table), never shared, and
    // mutable because the const operations look media up too
    mutable KrdQLMediaLocator m_Locator{*this};
    // The page's file names and the media files: the exporter, made with the object (it
    // allocates nothing until a name is set) and never shared; it looks up through m_Locator.
    mutable KrdQLMediaExporter m_Exporter{*this, m_Locator};

    // The pages: the page builder, made with the object and never shared; it looks up through
    // m_Locator and names files through m_Exporter.
    mutable KrdQLMediaPageBuilder m_PageBuilder{*this, m_Locator, m_Exporter};
};
