// KrdMediaDO: the base of the media data objects: an article or medium of a book, an
// annotation, a web page kept in a binder, a record of the media table. Each is a node of a
// tree of records with its own media-object identifier within its book (a KrdLocalMOID).
//
// The class is concrete: the search layer and the compiler walk data sources with plain
// KrdMediaDO objects as record buffers. Most of its virtual operations are hooks whose base
// form answers "nothing" (false, null, 0 or the empty text); the page generators of the
// derived classes fill them in. What the base itself does:
//  - ordering for result lists (Compare): by type rank, relevance score or media type, then by
//    name;
//  - titles and texts by flags: a relevance suffix " (87%)", capitalised words, numbered forms;
//  - a printability test over the media flags, the user's printing program and the book's
//    template settings;
//  - the shared pieces of a generated page: the HTML frame with its template markers, the body
//    tag with the book's background and body attributes, and the previous/next navigation bar.
//
// Invariants and ownership: the object owns its local identifier and its briefcase-item
// identifier (each absent or of its own class, KrdLocalMOID and KrdBinderID); a copy clones
// both and shares nothing else that it owns. The library, the owner and the associated object
// are borrowed. The library is fetched from the owner book on first need and kept.
//
// The virtual operations keep one order in every class built on this one (the slot order that
// every media object shares): first those of KrdDO and KrdHierarchicalDO, redeclared below in
// their order, then the media operations from GeneratePage to GetContainingPage.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdListedMedia.h"
#include "library/KrdBookMediaObject.h"
#include "pages/KrdMediaFlags.h"

class KrdBook;
class KrdBookDO;
class KrdLibrary;
class KrdQryHitSource;

// The flags of GetTitle and GetText.
inline constexpr int kMediaTextWithScore = 1;    // append the relevance " (87%)"
inline constexpr int kMediaTextCapitalised = 2;  // every word starts with a capital
inline constexpr int kMediaTextNumbered = 4;     // the numbered form, when the object uses it

// The media sort modes of result lists.
inline constexpr int kMediaSortOrdinary = 1;
inline constexpr int kMediaSortByScore = 2;
inline constexpr int kMediaSortByType = 3;
// The KrdDO sort mode under which media objects order by their type rank first.
inline constexpr int kDOSortByTypeRank = 2;

// The answers of IsPrintable.
inline constexpr int kNotPrintable = 0;
inline constexpr int kPrintable = 1;
// The object has no medium format of its own and is not a text: what prints is its page.
inline constexpr int kPrintableAsPage = 2;

// The navigation modes of a generated page.
inline constexpr int kNoNavigationBar = 0;
inline constexpr int kPrevNextNavigationBar = 3;

class KrdMediaDO : public KrdHierarchicalDO, public KrdBookMediaObject, public KrdListedMedia {
public:
    // ---- KrdBookMediaObject: GetPlacement and GetMediaDBID below, in their places among the
    // virtual operations of the media objects.

    // Everything empty or null; score 0, media sort mode 1, media flags 0x41B3C, navigation
    // mode 0, show-copyright 1.
    KrdMediaDO();
    // Copies library, owner, associated object, score, numbered-titles flag, media sort mode,
    // flags, extra text, navigation mode, show-copyright and alternate-page flags; clones both
    // identifiers with their own classes. The generating flag starts at 0.
    KrdMediaDO(const KrdMediaDO& in_Other);
    // The media object that an article link names: the first "ql:" is taken out and the rest
    // must be 1 to 10 decimal digits ("ql:000001234" names 1234); anything else names 0. The
    // local identifier is always made.
    explicit KrdMediaDO(const wstring& in_Link);
    // A default object held by that owner (borrowed).
    explicit KrdMediaDO(KrdDSFactory* in_pOwner);

    // ---- the slots of KrdDO and KrdHierarchicalDO
    // Deletes both identifiers.
    ~KrdMediaDO() override;
    // 3 when the other is no media object. Under the KrdDO sort mode 2 the type rank decides
    // first (GetTypeRank); under the media sort mode 2 the higher score comes first when both
    // objects have one; under the media sort mode 3 the lower MediaTypeSortKey comes first
    // when both types have one; then KrdDO::Compare.
    KrdDOCompareResult Compare(const KrdDO& in_Other, bool in_bDeep) const override;
    int GetReserved() const override;
    // Null: a plain media object cannot be cloned; every derived class clones itself.
    std::unique_ptr<KrdDO> Clone() const override;
    wstring& GetDisplayName(wstring& io_Out, int in_lFlags) const override;
    void SetName(const wstring& in_Name) override;
    // Both are media objects whose identifiers (GetID) have the same value; false when only
    // one of them has an identifier. Two objects without identifiers (record buffers not yet
    // read) are the same when KrdDO::IsSame says so (type and name).
    bool IsSame(const KrdDO& in_Other) const override;
    KrdMediaDO* AsMedia() override { return this; }
    const KrdMediaDO* AsMedia() const override { return this; }
    // The base does nothing; the derived classes keep the owner in their forms.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // The tree fields and "NAME" (the local identifier is not read), then the item's
    // annotation counter "USERNOTE" (16 bits) where the table has it.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    bool Verify(const KrdDO* in_pOther, int* io_pError) const override;
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The local identifier; with in_bCreate and none held, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // False in the base.
    bool SetID(const KrdDOID& in_ID) override;
    // Null in the base.
    KrdDOID* GetBookID() override;
    KrdDOType GetDOType() const override;
    // The empty text.
    wstring& GetQueryValue(wstring& io_Out) const override;
    // By the flags, as GetTitle (kMediaText*); flags 0 give KrdDO::GetText.
    wstring& GetText(wstring& io_Out, int in_lFlags) const override;
    // Runs when the object's record is deleted from a hierarchical data source. True: the
    // base keeps nothing outside its record.
    bool PrepareRemoval() override;
    const wstring* GetSecondaryText() const override;
    std::uint32_t GetNumChildren() const override;

    // ---- the media slots, in their shared order
    // Generates the object's page into a file under in_Folder and gives its reference in
    // io_Result; in_lOption and in_bAllowFilter steer the generator, *out_pbDiskRequested
    // (when given) tells whether a distribution disk was asked for. False in the base.
    virtual bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                              bool in_bAllowFilter, bool* out_pbDiskRequested);
    // Appends the copyright footer to a page (and rewrites its links unless asked not to).
    // Nothing in the base.
    virtual void AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite);
    // Writes the full-screen page of the object's medium into the folder in_Folder and gives
    // its reference in io_Path; in_bOption is the full-screen option. False in the base.
    virtual bool WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                                     bool* out_pbDiskRequested);
    // The object's page as text, the name of its file and whether that file is up to date
    // already. The base gives the empty text and leaves the rest.
    virtual wstring& GetPageText(wstring& io_Text, const wstring& in_Folder, wstring& io_FileName,
                                 int in_lOption, bool& io_bUpToDate, int in_lOption2);
    // The object's body text (export, printing, indexing). False in the base.
    virtual bool ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                                    int* io_plSpanOffset);
    // The recorded text span: its length, and its offset through *out_plOffset. 0 in the base.
    virtual int GetTextSpan(int* out_plOffset);
    // The path of the object's media file in a folder of the caller's choice and its format.
    // False in the base.
    virtual bool GetMediaFilePath(const wstring& in_Folder, wstring& io_Path,
                                  std::int16_t* out_psFormat);
    // False; no class overrides it.
    virtual bool ReservedCheck(const KrdDO* in_pOther, int in_lOption);
    virtual bool CanShowFullScreen();
    // The texts of one index field for the full-text index; the count of texts added. 0 in the
    // base.
    virtual std::uint16_t GetIndexFieldText(const wstring& in_FieldName,
                                            std::vector<wstring>& io_Texts);
    // The media type code ("MEDIATYP"); 0 for an object that read none.
    KrdMediaType GetMediaType() const override;
    // The media format code; 0 in the base.
    virtual std::uint16_t GetMediaFormat() const;
    virtual bool IsMergedIntoParent() const;
    virtual bool IsArticleType() const;
    // Keeps the media type that a record or a list gives the object (list sources and the
    // book's media objects rely on it); a new object answers 0.
    virtual void SetMediaType(KrdMediaType in_lMediaType);
    // Ignored in the base.
    virtual void SetMediaFormat(std::uint16_t in_wFormat);
    // The placement code ("MOTYPE", a MediaPlacement); 0 for an object that read none.
    std::uint8_t GetPlacement() const override;
    virtual wstring& GetAuthor(wstring& io_Out) const;
    virtual wstring& GetCopyDate(wstring& io_Out) const;
    virtual wstring& GetCopyOwner(wstring& io_Out) const;
    // The owner book's library record, not owned by the caller; null in the base.
    virtual KrdBookDO* GetBookDO();
    // The object and its ancestors up to the root as the owner's annotated tree (data source
    // type 19) gives them; null without an owner, when the owner has no such tree or the
    // tree does not hold the object.
    virtual std::unique_ptr<KrdDOPath> GetAncestors();
    // The parent record as a new object; null in the base.
    std::unique_ptr<KrdDO> GetParent() const override;
    // The title by the flags (kMediaText*). Flags 0: the display form of the name. Otherwise
    // the numbered form (GetNumberedTitle) when the numbered-titles flag is set and
    // kMediaTextNumbered is given, else the display form; then " (87%)" for a score of 87
    // with kMediaTextWithScore (nothing for score 0); then every word capitalised with
    // kMediaTextCapitalised. in_lReserved is not read.
    virtual wstring& GetTitle(wstring& io_Out, int in_lFlags, int in_lReserved) const;
    virtual void SetNumberedTitles(bool in_bNumbered);
    // Whether the other object is this one's medium within the same book (derived); false.
    virtual bool IsSameInBook(const KrdDO& in_Other) const;
    // True only for a record of the library's media table (KrdMediaDBDO).
    virtual bool IsMediaTableRecord() const;
    // 0: the generator drops the copyright footer (media flag 0x20) before building a page.
    virtual void SetShowCopyright(bool in_bShow);
    // False in the base.
    virtual bool SetSecondaryText(const wstring& in_Text);
    // 1 when the content lies on a distribution disk that is not present (derived); 0.
    virtual int CheckDiskNeeded();
    // Looks for an existing page file of the object: in_Prefix is the name's prefix, the
    // name found goes to io_FoundName, in_pIDText (or null) is the id text to use. The slot
    // in which the other pieces of the system keep their page-file search (their FindPageFile).
    // False in the base.
    virtual bool GenerateFullScreenPage(const wstring& in_Prefix, wstring& io_FoundName,
                                        const wstring* in_pIDText);
    // Whether a format of the object prints: kNotPrintable, kPrintable or kPrintableAsPage.
    // With in_bAskObject the format is the object's own GetMediaFormat and in_wFormat is not
    // read. Without it the caller gives the format, and the answer is only 0 or 1: format 0 of
    // an object that is not a text is not printable (the other pieces' IsFormatPrintable is
    // IsPrintable(format, false)). No owner: kNotPrintable. Media flag 0x20000000 selects the
    // fixed table of formats; otherwise the user's "PrintingApp" (1 browser, 0 word processor,
    // else none) with the book's "FlexibleFormats" flags, or the fixed table of that program.
    virtual int IsPrintable(std::uint16_t in_wFormat, bool in_bAskObject);
    // Sets the user's override of whether a format plays; false in the base.
    [[nodiscard]] virtual bool SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable);
    // The text that asks the user for the distribution disk; empty in the base.
    virtual wstring& GetInsertDiskText(wstring& io_Out);
    // The relevance score in percent that a search gave the object; 0 for none.
    virtual void SetScore(std::uint8_t in_Score);
    virtual std::uint8_t GetScore() const;
    // kMediaSortOrdinary, kMediaSortByScore or kMediaSortByType.
    virtual void SetMediaSortMode(int in_lMode);
    // An object that derived page generators consult (borrowed); stored and returned only.
    // The native article lends it its page filter: a host object (KrdHostObject) that the
    // library has registered.
    virtual void SetAssociatedObject(void* in_pObject);
    virtual void* GetAssociatedObject() const;
    // The numbered forms of the title and text; the base gives the plain forms (flags 0).
    virtual wstring& GetNumberedTitle(wstring& io_Out, bool in_bFlag) const;
    virtual wstring& GetNumberedText(wstring& io_Out, bool in_bFlag) const;
    // The number of the media-table record the medium shows ("MEDIADBID"); 0 for none.
    std::uint32_t GetMediaDBID() const override;
    // Removes the external files of the object's view data (derived); false.
    virtual bool CheckViewDataLocations();
    // The object that stands for this one in a list of its own; Clone in the base.
    virtual std::unique_ptr<KrdDO> CloneObject() const;
    // The number of annotations attached to the item ("USERNOTE" where its record keeps it);
    // 0 for a new object.
    virtual std::uint16_t GetNoteCount() const;
    // The name of the object's page file; empty in the base.
    virtual wstring& GetPageFileName(wstring& io_Out) const;
    // The object whose page shows this one; null in the base.
    virtual std::unique_ptr<KrdMediaDO> GetContainingPage(bool in_bStopAtFirst, bool in_bSameLevel);

    // ---- members
    KrdDSFactory* GetOwner() const { return m_pOwner; }
    // The owner book's library, fetched on first need and kept; null without an owner book.
    KrdLibrary* GetLibrary();
    // Keeps a KrdBinderID copy of the identifier (null: none).
    void SetBinderID(const KrdDOID* in_pID);
    const KrdDOID* GetBinderID() const { return m_pBinderID.get(); }
    // The local identifier's value; 0 without one.
    std::uint32_t GetLocalIDValue() const;
    void SetPlacement(std::uint8_t in_Placement) { m_Placement = in_Placement; }
    int GetMediaSortMode() const { return m_lMediaSortMode; }
    MediaFlags GetMediaFlags() const { return m_lMediaFlags; }
    void SetMediaFlags(MediaFlags in_lFlags) { m_lMediaFlags = in_lFlags; }
    const wstring& GetExtraText() const { return m_ExtraText; }
    void SetExtraText(const wstring& in_Text) { m_ExtraText = in_Text; }
    int GetNavigationMode() const { return m_lNavigationMode; }
    void SetNavigationMode(int in_lMode) { m_lNavigationMode = in_lMode; }
    bool IsGenerating() const { return m_bGenerating; }
    void SetGenerating(bool in_bGenerating) { m_bGenerating = in_bGenerating; }
    bool GetShowCopyright() const { return m_bShowCopyright; }
    bool IsNumberedTitles() const { return m_bNumberedTitles; }
    bool IsAlternatePage() const { return m_bAlternatePage; }
    void SetAlternatePage(bool in_bAlternate) { m_bAlternatePage = in_bAlternate; }

    int GetSortKind() const { return m_lMediaSortMode; }
    // GetParent as a media object; null when the parent is none or no media object.
    std::unique_ptr<KrdMediaDO> GetParentMediaDO() const;

    // ---- KrdListedMedia (GetMediaType and GetParent above implement it too).
    // The names the result sources use: the rank byte of a hit is the score, the query's sort
    // kind the media sort mode.
    void SetResultRank(std::uint8_t in_Rank) override { SetScore(in_Rank); }
    std::uint8_t GetResultRank() const override { return GetScore(); }
    void SetSortKind(int in_lKind) override { SetMediaSortMode(in_lKind); }
    // The query handler that found the object (borrowed).
    void SetQueryHandler(KrdQryHitSource* in_pHandler) override { m_pQueryHandler = in_pHandler; }
    KrdQryHitSource* GetQueryHandler() const override { return m_pQueryHandler; }
    // The number of annotations, as GetNoteCount.
    std::uint16_t GetAnnotationCount() const override { return GetNoteCount(); }

    // ---- ordering by type: 0 TEXT (9), 1 annotation (14), 2 frozen page (16), 3 web page
    // (12), any other type t gives t + 4.
    static int GetTypeRank(KrdMediaType in_lMediaType);
    // 0 this first, 2 the other first, 1 equal ranks.
    int CompareTypeRank(const KrdMediaDO& in_Other) const;

    // ---- the shared pieces of a generated page. A derived generator builds the body, calls
    // AddPageFrame, appends GetNavigationBar, then AppendPageEnd.
    // The path as the page refers to it: under media flag 4 or 0x10000000 a URL
    // (KruHTMLUtils::MakeURL, the drive colon written "|" with in_bBarForColon), lower-cased
    // as a whole under 0x10000000; else the path unchanged.
    wstring& MakeFileReference(wstring& io_Out, const wstring& in_Path, bool in_bBarForColon) const;
    // A file as the page's markup names it for the browser (a picture, an icon, a background):
    // always the URL by which a browser on this host opens it (KruHTMLUtils::MakeHostURL, the
    // drive map turning "Z:\books\x.gif" into "file:///books/x.gif"), whatever media flag 4 says,
    // since a browser opens neither a Windows-form path nor a "file:///Z|/" URL here; under
    // 0x10000000 the path is lower-cased first, and an existing file is then named as the host
    // spells it. The reference handed back to a caller that reads the file keeps
    // MakeFileReference's form.
    wstring& MakePageFileReference(wstring& io_Out, const wstring& in_Path) const;
    // Navigation mode 0: empty. Otherwise a table of three cells: a "ql:prevpage" link with
    // the library's "Icons\prevpage" image, an empty middle cell, a "ql:nextpage" link with
    // "Icons\nextpage"; the images' alternative texts are resource texts 235 and 236.
    wstring& GetNavigationBar(wstring& io_Out);
    // Puts "<HTML><HEAD>", the code page declaration (KruHTMLUtils::kCodePageDeclaration), CR LF
    // "<!**tasrit**></HEAD>" CR LF, the body tag, CR LF
    // "<!**AchreiGuf**>" CR LF "<!**HosafaElyona**>" in front of the page text.
    // in_pBackground: see GetBodyTag.
    void AddPageFrame(wstring& io_Page, const wstring* in_pBackground = nullptr);
    // Empty without an owner book. "<BODY", then " BGCOLOR = \"white\" " under media flag
    // 0x400000, nothing more under 0x200000, else " BACKGROUND=\"" + the book's background
    // (the library's "Backgrounds" folder, "\" and the book's identifier text, through
    // MakePageFileReference) + "\" "; then a blank, the book's "Body attributes" (without their
    // style block under media flag 0x8000000) and ">". A page whose generator placed the
    // background itself (an exported page carries a copy along) gives its reference in
    // in_pBackground, which is written as it is instead.
    wstring& GetBodyTag(wstring& io_Out, const wstring* in_pBackground = nullptr);
    // Removes everything from the first "<STYLE>" through the first "</STYLE>" when both are
    // there in that order; else leaves the text.
    static void RemoveStyleBlock(wstring& io_Text);
    // The printing step of a text that goes into a printed page (media flag 0x8000000): the
    // same style-block removal as the body attributes get, so that a printed page carries
    // none of the screen's style rules.
    static void PreparePrintText(wstring& io_Text);
    // Appends "</BODY></HTML>".
    static void AppendPageEnd(wstring& io_Page);

    // ---- whole-file helpers for the derived generators (8-bit text, byte for byte).
    static bool WriteTextFile(const wstring& in_Path, const wstring& in_Text);
    static bool WriteBytesFile(const wstring& in_Path, const void* in_pBytes,
                               std::uint32_t in_lLength);
    static bool ReadTextFile(const wstring& in_Path, wstring& io_Text);

    // ---- KrdTreeRecordSource: what the tree table reads of the node it appends
    // Whether the placement is 4 (embedded): the tree table keeps the record outside the tree.
    bool IsEmbeddedMedium() const override;

protected:
    void SetLocalID(std::unique_ptr<KrdDOID> in_pID) { m_pLocalID = std::move(in_pID); }
    KrdDOID* GetLocalID() const { return m_pLocalID.get(); }
    // The owner as a book; null when the owner is none or no book.
    KrdBook* GetOwnerBook() const;

    KrdLibrary* m_pLibrary = nullptr;
    KrdDSFactory* m_pOwner = nullptr;

private:
    // The text that GetTitle and GetText decorate by the flags.
    wstring& DecorateText(wstring& io_Text, int in_lFlags) const;

    std::unique_ptr<KrdDOID> m_pLocalID;
    std::unique_ptr<KrdDOID> m_pBinderID;
    void* m_pAssociatedObject = nullptr;
    std::uint8_t m_Score = 0;
    bool m_bNumberedTitles = false;
    int m_lMediaSortMode = kMediaSortOrdinary;
    MediaFlags m_lMediaFlags = MediaFlagsDefault;
    wstring m_ExtraText;
    int m_lNavigationMode = kNoNavigationBar;
    bool m_bGenerating = false;
    bool m_bShowCopyright = true;
    bool m_bAlternatePage = false;

    // What a record gives the object beyond the tree fields.
    std::uint8_t m_Placement = 0;
    KrdMediaType m_lMediaType{};
    std::uint16_t m_wNoteCount = 0;
    KrdQryHitSource* m_pQueryHandler = nullptr;
};
