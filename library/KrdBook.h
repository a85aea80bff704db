// KrdBook: the run-time object of one installed book: the book's data-source factory and the
// way to its tables, files and settings.
//
// A book learns where its files are and reads its settings once the library attaches it to its
// library record (Attach). A book that is not attached has no record (GetBookDO is null), its
// attributes are not loaded, it locates no file (GetKindPath answers false), opens no table
// and makes no data source: every such request answers none. ReleaseDS takes back sources as
// any factory does.
//
// Settings. Every read or write of the book's "attributes" table happens under the lock
// "BookAttributes", one named semaphore of count one shared by every book object of every
// process of the product: the table is open only between Lock and Unlock. The lock is not
// re-entrant: the attribute getters take it themselves and must not be called while the
// caller holds it. A holder that ends (even a killed process) frees it at once.
//
// The attributes that page generation asks for on every page are cached: each is read from the
// store once and then answered from the cache until FreeAttributeCache, even when the table
// changes behind it. The update attributes are read afresh on every call. A store that cannot
// be opened, or a missing key, is no error: getters answer the empty text or the numbers
// stated below, reads and writes answer false.
//
// Errors of the semaphore throw KruException code 12 (from the constructor, Lock and Unlock);
// the destructor never throws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdAnnotatedBook.h"
#include "datamodel/KrdDSFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdSearchedBook.h"
#include "foundation/WideString.h"
#include "html/KrdHyperlinkBook.h"
#include "platform/Status.h"
#include "preferences/KrdReadingBook.h"

class KrdBookAttribs;
class KrdBookAttributeCache;
class KrdBookDO;
class KrdDOID;
class KrdLibrary;
class KrdTable;
class KrdTemplatePrefs;
class KruSemaphore;

class KrdBook : public KrdDSFactory,
                public KrdReadingBook,
                public KrdHyperlinkBook,
                public KrdSearchedBook,
                public KrdAnnotatedBook {
public:
    // ---- book
    // Sets the defaults and opens the semaphore "BookAttributes" (KruException code 12 when
    // that fails).
    KrdBook();
    // Frees the cache, gives back the shared data sources and, for an attached book, stores a
    // changed highlight count under the lock; a book never attached leaves the lock alone.
    // Never throws.
    ~KrdBook() override;
    KrdBook(const KrdBook&) = delete;
    KrdBook& operator=(const KrdBook&) = delete;

    // The book a factory is, by its kind (no run-time type search); null for null and for any
    // other factory.
    static KrdBook* FromFactory(KrdDSFactory* in_pFactory) {
        return in_pFactory != nullptr && in_pFactory->GetFactoryKind() == KrdDSFactoryKind::kBook
                   ? static_cast<KrdBook*>(in_pFactory)
                   : nullptr;
    }

    // Takes a clone of the record (the caller keeps its own) and the library (not owned), the
    // record's template set when it names one, then loads the basic attributes and exports
    // the book's pictures under the lock. True.
    virtual bool Attach(KrdBookDO* in_pDO, KrdLibrary* in_pLibrary);
    // 1 for the book of the product's own format, 3 for the briefcase.
    virtual std::int32_t GetBookKind() const = 0;
    // The record's own identifier object (not a copy); null when not attached.
    virtual KrdDOID* GetBookID();
    // The book's own library record, not owned by the caller; null until attached.
    virtual KrdBookDO* GetBookDO();
    KrdLibrary* GetLibrary() const { return m_pLibrary; }
    KrdTemplatePrefs* GetTemplatePrefs() const { return m_pTemplatePrefs; }
    // Attached and registered: the tables and sources of the book may be used.
    bool IsAttributesLoaded() const override;
    bool IsLoaded() const { return m_bLoaded; }
    void SetLoaded() { m_bLoaded = true; }
    // The record's location kind mapped to a path location: 2 gives 5, 4 gives 6, else 1.
    std::int32_t GetLocationCode();
    // An empty hook the library and the compiler call after loading or indexing a book.
    void DoNothing() {}
    // The record's display name (form 0); empty when not attached.
    wstring GetDisplayName();
    // The record's BOOKPATH, removable-drive markers resolved; empty when not attached.
    wstring GetBookPath();
    void SetSearchSelection(std::uint32_t in_lWord) { m_lSearchSelection = in_lWord; }

    // KrdSearchedBook (GetSearchEngineType and GetMediaSearchEngineType below implement it too).
    // The book's search-selection word: 0 when the book is chosen for searches across books.
    std::uint32_t GetSearchSelection() const override { return m_lSearchSelection; }
    // KrdAnnotatedBook is implemented by GetKindPath and GetTableType below.

    // The name of the distribution disk that holds the book, from the swap table's DISKNAME of
    // the record's ISBN; empty when not found. Looked up once: the answer stays for the life of
    // the book.
    wstring GetDiskName();
    // The installed book against its copy in the secondary data folder: 1 the same book version
    // with an update version between this book's original and current ones (remembered: later
    // calls answer 1 at once), 2 the disk holds a newer update, 0 an older one, 3 no readable
    // copy or another book version.
    std::int32_t CheckDiskVersion();
    // Whether the book has found itself current against its copy on the distribution disk;
    // cleared when the host says that the disk may have changed, so that it compares again.
    bool IsDiskVersionChecked() const { return m_bDiskVersionChecked; }
    void SetDiskVersionChecked(bool in_bChecked) { m_bDiskVersionChecked = in_bChecked; }

    // ---- lock
    // Waits without a time-out for "BookAttributes", then opens the attribute table of the book
    // folder (the name set by OpenAttributesFrom, else BOOKPATH) in the data folder. False when
    // the wait failed (nothing taken) or the table could not be opened (the lock is then held
    // all the same, with a store that answers nothing: call Unlock). True at once when the
    // store is already open.
    bool Lock();
    // Closes the attribute table and gives the lock back (KruException code 12 when this book
    // does not hold it).
    void Unlock();
    // Whether this book holds the lock now.
    bool IsLocked() const { return m_bLockHeld; }

    // ---- attributes
    // Reads the basic members from the open store (call between Lock and Unlock); a member
    // keeps its value when the store yields nothing.
    void LoadBasicAttributes();
    // Reads the 15 index texts from the open store (call between Lock and Unlock).
    void LoadIndexAttributes();
    // Lock, LoadBasicAttributes, the picture exports, Unlock.
    void RefreshAttributes();
    // After the book was updated: brings the record up to date from the library table, frees
    // the cache and reloads the basic attributes. False when the library table cannot be
    // opened or the record cannot be refreshed.
    bool ReloadAttributes();
    // Reads the attributes from another book folder from now on (closing an open store first)
    // and loads the basic and index attributes from it. True.
    bool OpenAttributesFrom(const wstring& in_sName);

    // The basic members, without the lock. The search-engine kinds choose the query handler
    // for text and media searches; "Table Type" is the table kind of every table of the book.
    int GetSearchEngineType() const override;
    int GetMediaSearchEngineType() const override;
    int GetTableType() const override;
    std::int32_t GetSearchLanguage() const { return m_lSearchLanguage; }
    std::uint16_t GetNoOfHighlights() const { return m_wHighlightCount; }
    std::uint16_t GetOpenLevel() const { return m_wOpenLevel; }
    wstring GetAuthor() const { return m_sAuthor; }
    wstring GetWebSiteName() const { return m_sWebSiteName; }
    bool IsWebSiteAttached() const { return m_bWebSiteAttached; }
    std::int32_t GetLastHyperQueryStatus() const { return m_lHyperQueryStatus; }
    // The library applies its stored hyper-search list: 0 makes the book take part.
    void SetHyperQueryStatus(std::int32_t in_lStatus) { m_lHyperQueryStatus = in_lStatus; }
    // The index texts that LoadIndexAttributes reads.
    const wstring& GetBeforeIndexLevel() const { return m_IndexTexts[kBeforeIndexLevel]; }
    const wstring& GetAfterIndexLevel() const { return m_IndexTexts[kAfterIndexLevel]; }
    const wstring& GetBeforeIndexList() const { return m_IndexTexts[kBeforeIndexList]; }
    const wstring& GetAfterIndexList() const { return m_IndexTexts[kAfterIndexList]; }
    const wstring& GetBeforeTocList() const { return m_IndexTexts[kBeforeTocList]; }
    const wstring& GetAfterTocList() const { return m_IndexTexts[kAfterTocList]; }
    const wstring& GetHyperlinkNextPage() const { return m_IndexTexts[kHyperlinkNextPage]; }
    const wstring& GetHyperlinkPrevPage() const { return m_IndexTexts[kHyperlinkPrevPage]; }
    const wstring& GetIndexItem() const { return m_IndexTexts[kIndexItem]; }
    const wstring& GetFirstTocItem() const { return m_IndexTexts[kFirstTocItem]; }
    const wstring& GetLastTocItem() const { return m_IndexTexts[kLastTocItem]; }
    const wstring& GetAspPrefix() const { return m_IndexTexts[kAspPrefix]; }
    const wstring& GetBeforeMediaList() const { return m_IndexTexts[kBeforeMediaList]; }
    const wstring& GetBeforeMediaListOnlyTitle() const {
        return m_IndexTexts[kBeforeMediaListOnlyTitle];
    }
    const wstring& GetAfterMediaList() const { return m_IndexTexts[kAfterMediaList]; }

    // Cached texts (KrdBookAttributeCache.cpp): read once under the lock, then answered from
    // the cache until FreeAttributeCache; the empty text when missing.
    wstring GetH1Attributes();
    wstring GetH2Attributes();
    wstring GetH3Attributes();
    wstring GetH4Attributes();
    wstring GetH5Attributes();
    wstring GetH6Attributes();
    wstring GetBeforeH1();
    wstring GetBeforeH2();
    wstring GetBeforeH3();
    wstring GetBeforeH4();
    wstring GetBeforeH5();
    wstring GetBeforeH6();
    wstring GetAfterH1();
    wstring GetAfterH2();
    wstring GetAfterH3();
    wstring GetAfterH4();
    wstring GetAfterH5();
    wstring GetAfterH6();
    wstring GetEndH1();
    wstring GetEndH2();
    wstring GetEndH3();
    wstring GetEndH4();
    wstring GetEndH5();
    wstring GetEndH6();
    wstring GetBeforeH2To6();
    wstring GetAfterH2To6();
    wstring GetEndH2To6();
    wstring GetBodyAttributes();
    wstring GetTableAttributes();
    wstring GetAfterBody();
    wstring GetBeforeCaption();
    wstring GetAfterCaption();
    wstring GetCaptionBackground();
    wstring GetCaptionColor();
    wstring GetBorder();
    wstring GetCopyrightsPage();
    wstring GetCellSpacing();
    wstring GetRealIsbn();
    wstring GetBeforeCopyright();
    wstring GetAfterCopyright();
    wstring GetBeforeParagraph();
    wstring GetAfterParagraph();
    wstring GetBeforeTable();
    wstring GetAfterTable();
    wstring GetBeforeChildHyperlinks();
    wstring GetJava();
    wstring GetDeweyDecimal();
    wstring GetPublisher();
    wstring GetCopyright();
    wstring GetCopyrightHLinkTxt();
    wstring GetLocNumber();
    wstring GetBookVersion();
    wstring GetTextDate();
    wstring GetCompileDate();
    wstring GetUrlBase();
    wstring GetWebSiteUrl();
    // "1.0.0.0" when the book names no engine version.
    wstring GetMinPcEngineVersion();
    // Cached numbers: "Overview Page #" (0 when missing), "Merging Level" (0 when missing),
    // "FullScreenWidth" (62 when missing).
    std::int32_t GetOverviewPage();
    std::uint16_t GetMergingLevel();
    std::int32_t GetFullScreenWidth();
    // Puts a merging level into the cache without touching the store; it stands until
    // FreeAttributeCache.
    void SetCachedMergingLevel(std::uint16_t in_wLevel);
    // The value that "Table Attribute Type" gives the name (exact, case-sensitive; the first of
    // equal names); false with io_Value unchanged when none. The pairs, once read, stay for the
    // life of the book.
    bool GetTableAttributeType(const wstring& in_sName, wstring& io_Value);
    // Frees every cached value: the next getter reads the store again.
    void FreeAttributeCache();

    // Texts read afresh on every call (the store's defaults and fallbacks apply).
    wstring GetSubscriptionSite();
    wstring GetUpdateServerName();
    wstring GetOriginalVersion();
    wstring GetLastLookedForPacket();
    wstring GetUpdatePacketCreated();
    wstring GetUpdateVersion();
    wstring GetUpdateLastChecked();
    wstring GetHowOftenToCheck();
    wstring GetHowOftenToRecheck();
    wstring GetUpdatesUrl();
    wstring GetUpdatesSiteUser();
    wstring GetUpdatesSitePassword();
    wstring GetUpdatesCgiPath();
    wstring GetUpdatesRegistInfo();
    wstring GetUpdateNextExpected();
    // Numbers read afresh; 0 or false when nothing is stored and the store has no default.
    bool GetPacketFree();
    bool GetInvisibleUpdate();
    std::int32_t GetUpdateStatus();
    bool GetUpdateActiveStatus();
    bool GetTurnedUpdateOff();
    std::int32_t GetLastVersionFound();
    std::int32_t GetCurrentPacketVersion();
    std::int32_t GetUpdatePacketSize();
    // Also kept as GetLastHyperQueryStatus.
    std::int32_t GetHyperQueryStatus();

    // Reads into the caller's variable, the store's found flag; the cache is not used.
    bool ReadBodyAttributes(wstring& io_Text);
    bool ReadTableAttributes(wstring& io_Text);
    bool ReadAfterBody(wstring& io_Text);
    bool ReadBeforeH1(wstring& io_Text);
    bool ReadAfterH1(wstring& io_Text);
    bool ReadEndH1(wstring& io_Text);
    bool ReadBeforeH2To6(wstring& io_Text);
    bool ReadAfterH2To6(wstring& io_Text);
    bool ReadEndH2To6(wstring& io_Text);
    bool ReadH1Attributes(wstring& io_Text);
    bool ReadH2Attributes(wstring& io_Text);
    bool ReadH3Attributes(wstring& io_Text);
    bool ReadH4Attributes(wstring& io_Text);
    bool ReadH5Attributes(wstring& io_Text);
    bool ReadH6Attributes(wstring& io_Text);
    bool ReadJava(wstring& io_Text);
    bool ReadBorder(wstring& io_Text);
    bool ReadCaptionColor(wstring& io_Text);
    bool ReadCopyrightsPage(wstring& io_Text);
    bool ReadDefaultBookshelf(wstring& io_Text);
    bool ReadDefShelfInternal(wstring& io_Text);
    bool ReadSearchLanguage(std::int32_t& io_lLanguage);
    bool ReadHighlightQry(bool& io_bValue);

    // Writes under the lock; the store's success flag. None of these keys is cached.
    [[nodiscard]] bool SetTurnedUpdateOff(bool in_bOff);
    [[nodiscard]] bool SetUpdateNextExpected(const wstring& in_Text);
    [[nodiscard]] bool SetLastLookedForPacket(const wstring& in_Text);
    [[nodiscard]] bool SetUpdateLastChecked(const wstring& in_Text);
    [[nodiscard]] bool SetPacketFree(bool in_bFree);
    [[nodiscard]] bool SetInvisibleUpdate(bool in_bInvisible);
    [[nodiscard]] bool SetUpdateStatus(std::int32_t in_lStatus);
    [[nodiscard]] bool SetHowOftenToRecheck(const wstring& in_Text);
    [[nodiscard]] bool SetUpdateActiveStatus(bool in_bActive);
    [[nodiscard]] bool SetUpdateFilename(const wstring& in_Text);
    [[nodiscard]] bool SetUpdateVersion(const wstring& in_Text);
    [[nodiscard]] bool SetLastVersionFound(const std::int32_t& in_lVersion);
    [[nodiscard]] bool SetCurrentPacketVersion(const std::int32_t& in_lVersion);
    [[nodiscard]] bool SetDefaultBookshelf(const wstring& in_Text);
    [[nodiscard]] bool SetUpdatePacketSize(std::int32_t in_lSize);

    // Repairs two display attributes of a newly added book: gives "Body attributes" a text
    // colour when it has none and widens the first percentage width of "Before <H1>" that is
    // not quoted to "100%". False when a write failed (also one that found no table to write
    // to); io_pCause, when given, then receives why: the attribute table's cause (its path and
    // the failure, or why it did not open).
    [[nodiscard]] bool FixAttributes(plat::Status* io_pCause = nullptr);
    // Counts one highlight; the 600th runs the search collection's maintenance and, when that
    // succeeds, starts counting again from 0 (stored under the lock).
    void CountHighlight();
    // Count 0, stored under the lock. True.
    bool ResetHighlightCount();

    // ---- data sources
    // The book makes the lists and trees that stand on its own tables (KrdDSType): 3 its
    // search hits, 4 the query fields of its template set, 5 its tree, 13 its tree in name
    // order, 15 its annotations, 18 its annotation packets, 19 its tree with the annotations;
    // for one value 12 the tree items of a media-database record, 16 the annotations of a
    // packet, 17 the annotations of an article; and (CreateChildDS of a query field, type 11)
    // the values of a query field. Every source is given its type, the book as owner and the
    // book's identifier. A missing or uncreatable table, a value of the wrong class, an
    // unattached book or one that is not loaded gives null. The annotation tables are created
    // when missing (the user's Export folder too, for an exported packet).
    //
    // Types 5 and 19 are shared: the first request makes the source, every request counts one
    // hand-out, and ReleaseDS deletes it when the last one comes back. Every other source is
    // the caller's, given back through ReleaseDS (which deletes it).
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) override;
    KrdDS* CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) override;
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pParent) override;
    // A shared source that is not this book's current one answers false and is left alone.
    bool ReleaseDS(KrdDS* in_pSource) override;
    // The record of that identifier in the book's tree, as a new object; null when none.
    std::unique_ptr<KrdDO> GetTreeDO(std::uint32_t in_lID);
    // Lets go of the shared sources (the destructor calls it). A source without hand-outs is
    // deleted; one that a caller still holds is left to that caller, cut loose from the book
    // (no owner, no book identifier), and is deleted by the release of its last hand-out
    // through any factory's ReleaseDS. Never throws.
    void ReleaseSharedSources() noexcept;

    // ---- paths and files
    // The path of a per-book kind (KrdLibraryKind) at the location: the library's path for the
    // record's template set (kinds 3 to 7) or for its BOOKPATH (every other kind). True when
    // the path exists, or with in_bNoCheck when the library can name it; false when the book
    // is not attached.
    bool GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool in_bNoCheck) override;
    // The path of a book annotation table (kind 35 or 36) in the data folder, created when
    // missing (its packets table with the user's own packet); false when the book is not
    // attached or the table can be neither found nor created.
    bool GetAnnotationTablePath(int in_lKind, wstring& io_Path);
    // The book's tree table, opened shareable without create, owned by the caller; null when
    // the book is not loaded, the table kind is unknown, or the table is found neither in the
    // data folder nor in the secondary data folder. With a tree suffix set the data folder's
    // path plus the suffix is opened, untested. A table file that the table layer cannot open
    // (or, with a suffix, a missing one) throws KruException code 9. The argument is ignored.
    virtual std::unique_ptr<KrdTable> OpenTreeTable(std::int32_t in_lUnused);
    // The book's media table (the table that also holds its tree): the tree table, null when
    // the attributes are not loaded; a table that cannot be opened also answers null, the book
    // noted unreadable with the cause (OpenTreeTableOrNote).
    std::unique_ptr<KrdTable> OpenMediaTable();
    // The path of the book's "query" table; the path of the tree table (tested); the template
    // set's folder when it exists (else empty).
    virtual wstring GetQueryTablePath(int in_lLocation, bool in_bNoCheck);
    wstring GetTreePath(int in_lLocation);
    wstring GetTemplateFolder();
    // The book's "viewdata" table of its table kind, opened shareable; null when missing.
    std::unique_ptr<KrdTable> OpenViewDataTable();
    // Notes the book in its library as one whose tables cannot be read (a damaged tree, media
    // table or memo), by its name and the cause: once per book, for the reader to tell the
    // person. Nothing without a library.
    void NoteUnreadable(const wstring& in_Cause);
    void NoteUnreadable(const plat::Status& in_Cause);
    // Makes OpenTreeTable open the data folder's tree path followed by the suffix (the book
    // compiler's list updater works on such a copy); an empty suffix with false switches back.
    void SetTreeSuffix(const wstring& in_sSuffix, bool in_bUse);

    // The picture files of the book in the user's Backgrounds folder, named by the record's
    // ISBN: <ISBN> (the background), <ISBN>-line, <ISBN>-<n>. An ISBN that is empty or not one
    // plain file name (IsSingleName: no "..", separator or drive) names no file: the names
    // are empty and nothing is exported.
    wstring GetBackgroundFile();
    wstring GetLineBackgroundFile();
    wstring GetBackgroundPrefix();
    // Writes the background: the image stored under "Background", else a copy of the
    // library's "bgd.jpg" (best effort: true even when that copy fails). Call under the lock.
    bool ExportBackground();
    // Writes the "Additional Gif File" and numbered "Gif File #" images; false without a
    // picture name or without an open store. Call under the lock.
    bool ExportGifFiles();

    // Removes the book's folder when the book leaves the library, and forgets its cached
    // paths in every case. Only a book folder is removed: for a plain BOOKPATH the one folder
    // of that name under the library's Books folder; for a rooted BOOKPATH the folder it names
    // only when that folder holds the book's own library entry (its "libentry" table names the
    // book's ISBN). An empty or unsafe BOOKPATH removes nothing. False only when a folder that
    // should go is still there, or a rooted folder whose library entry cannot be read is kept
    // (it may be the book's); io_pCause then takes the first removal's cause as the file
    // functions give it (KruFolderTree.h), or why the entry could not be read.
    bool DeleteBookFolder(plat::Status* io_pCause = nullptr);
    // Forgets the cached existence of the book's paths under the (rooted) folder.
    void ForgetBookPaths(const wstring& in_sFolder);

    // ---- KrdReadingBook (IsAttributesLoaded answers it as it is)
    // ---- KrdHyperlinkBook: what the hyperlink rewriter reads of the book
    // The ID of the page that the media object is merged into (its ancestor at the book's
    // merging level, when that level is above the object's); 0 when none, for an item that is
    // not in the tree or is placed with placement 3.
    std::uint32_t GetMergedPageID(std::uint32_t in_lLocalMOID) override;
    // The cached text "Hyperlink attributes" (KrdBookAttributeCache.cpp, as the cached texts
    // above).
    wstring GetHyperlinkAttributes() override;
    // A relative URL from a generated page to the page folder of a media object: "../" (twice
    // with in_bWithFolder and not in_bOneLevel) when in_bUp, then with in_bWithFolder the
    // object's page folder name. Empty when the object is not in the tree.
    void GetRelativeMediaPath(std::uint32_t in_lLocalMOID, bool in_bUp, bool in_bWithFolder,
                              bool in_bOneLevel, wstring& io_URL) override;

protected:
    // For a book kind without a library record (the briefcase): the library (not owned) and
    // the text search engine kind, taken without attaching a record.
    void SetLibrary(KrdLibrary* in_pLibrary) { m_pLibrary = in_pLibrary; }
    void SetSearchEngineType(std::int32_t in_lType) { m_lSearchEngineType = in_lType; }

private:
    // ---- book
    enum IndexText {
        kBeforeIndexLevel,
        kAfterIndexLevel,
        kBeforeIndexList,
        kAfterIndexList,
        kBeforeTocList,
        kAfterTocList,
        kHyperlinkNextPage,
        kHyperlinkPrevPage,
        kIndexItem,
        kFirstTocItem,
        kLastTocItem,
        kAspPrefix,
        kBeforeMediaList,
        kBeforeMediaListOnlyTitle,
        kAfterMediaList,
        kIndexTextCount
    };
    // Whether this book's "Book Version #" equals the other store's, each cut before its first
    // blank or "("; false without another store.
    bool IsSameBookVersion(KrdBookAttribs* in_pOther);
    // 2 when the other store's "Update Version #" is higher than this book's, 0 when it is
    // lower than this book's "Original Version #", else 1.
    std::int32_t CompareUpdateVersion(KrdBookAttribs& io_Other);

    std::unique_ptr<KrdBookDO> m_pBookDO;
    KrdLibrary* m_pLibrary = nullptr;
    KrdTemplatePrefs* m_pTemplatePrefs = nullptr;
    std::uint32_t m_lSearchSelection = 0;
    bool m_bLoaded = true;
    bool m_bDiskVersionChecked = false;
    bool m_bDiskNameRead = false;
    wstring m_sDiskName;

    // ---- lock
    std::unique_ptr<KruSemaphore> m_pSemaphore;
    // Set while this book holds the semaphore, so that the destructor and Unlock never give
    // back a semaphore they do not hold.
    bool m_bLockHeld = false;
    // The open store between Lock and Unlock; null otherwise.
    std::unique_ptr<KrdBookAttribs> m_pAttribs;
    // The store closed by the last Unlock, opened again by the next Lock (which looks for the
    // table afresh), so that a lock costs no store of its own: nothing of it stays open.
    std::unique_ptr<KrdBookAttribs> m_pClosedAttribs;
    wstring m_sAttributesName;

    // ---- attributes
    using TextReader = bool (KrdBookAttribs::*)(wstring&);
    // The cached text of the slot, read once under the lock with the reader.
    wstring CachedText(int in_lSlot, TextReader in_pRead);
    // The cached number of the slot, read once under the lock (the slot starts at in_Initial).
    template <typename Value>
    Value CachedNumber(std::unique_ptr<Value>& io_pSlot, Value in_Initial,
                       bool (KrdBookAttribs::*in_pRead)(Value&));
    // One read (the store's found flag) or one write (the store's result) under the lock.
    template <typename Value>
    bool ReadLocked(bool (KrdBookAttribs::*in_pRead)(Value&), Value& io_Value);
    template <typename Argument, typename Value>
    bool WriteLocked(bool (KrdBookAttribs::*in_pWrite)(Argument), const Value& in_Value);
    // A text read afresh under the lock; empty when nothing is found.
    wstring FreshText(TextReader in_pRead);
    // Stores the highlight count under the lock; remembers it as stored when the write worked.
    void StoreHighlightCount();
    // FixAttributes' repairs, under the lock the caller holds; false when a write failed.
    bool RepairDisplayAttributes();

    std::int32_t m_lSearchEngineType = 1;
    std::int32_t m_lMediaSearchEngineType = 2;
    std::int32_t m_lSearchLanguage = 2;
    std::int32_t m_lTableType = 1;
    std::uint16_t m_wOpenLevel = 0;
    std::uint16_t m_wHighlightCount = 0;
    // The count as last loaded or stored: the destructor writes back only a changed count.
    std::uint16_t m_wStoredHighlightCount = 0;
    bool m_bWebSiteAttached = false;
    wstring m_sAuthor;
    wstring m_sWebSiteName;
    wstring m_IndexTexts[kIndexTextCount];
    std::int32_t m_lHyperQueryStatus = 1;
    std::unique_ptr<KrdBookAttributeCache> m_pCache;
    std::vector<wstring> m_TableAttributeNames;
    std::vector<wstring> m_TableAttributeValues;

    // ---- data sources
    // The tree table (OpenTreeTable); null when there is none, and null with the book noted
    // unreadable in its library (by name and cause) when the table layer cannot open it.
    std::unique_ptr<KrdTable> OpenTreeTableOrNote();
    // A source of that class and type over a newly opened tree table, set up as the book's;
    // null when the tree table cannot be opened.
    template <class T>
    std::unique_ptr<T> MakeTreeSource(int in_lDSType);
    // Gives a source the type, the book as owner and the book's identifier.
    void SetUpSource(KrdDS& io_Source, int in_lDSType);
    KrdDS* MakeTreeDS();
    KrdDS* MakeChildListDS();
    KrdDS* CreateQueryValuesDS(KrdDO& io_Field);

    KrdDS* m_pTreeDS = nullptr;
    KrdDS* m_pChildListDS = nullptr;

    // ---- paths and files
    // The tree table that the lookups keep open; opened on first use.
    KrdTable* GetLookupTreeTable();
    // Whether the rooted folder holds the book's own library entry. False also when the folder
    // holds a library entry that cannot be read; io_Cause then says which and why.
    bool HoldsOwnLibEntry(const wstring& in_sFolder, plat::Status& io_Cause);

    wstring m_sTreeSuffix;
    bool m_bTreeSuffix = false;
    std::unique_ptr<KrdTable> m_pLookupTreeTable;
};
