// KrdLibrary: the user's library, the root of its folders, tables and books, and the
// data-source factory of the library level.
//
// The library knows its folders and locates every folder, table and file of the library and
// of its books by a numeric kind (KrdLibraryKind.h): no other code builds a library path by
// hand. The folders, set by Open, are written with the letters of the path rules:
//   P  program folder, with one trailing "\"
//   D  data folder, P + "Data" (no trailing "\")
//   S  secondary data folder: the distribution disk's "Data" folder in the installer, where a
//      table that the user's library does not hold yet is found
//   M  media folder (D unless Open is given one)
//   U  user folder, as given
//   L  the UI language's folder name inside a template set ("English" when the set has none)
//   N  the network user's name, set by the network login (empty until then)
// A path request chooses a location (KrdPathLocation): D (M for the media database) with a
// fallback to S when the path is missing, D only, or S only. Unless the caller turns the test
// off, a path is tested for existence through the path cache, which asks the disk once per
// path string while the library lives; code that creates or deletes library files tells the
// cache (UpdatePathCache, RefreshBookPath), or the cache keeps its old answer.
//
// Names from outside the program (a book's folder or template set from a library record or a
// disk's library entry, the registry's language, the network user's name) are joined into
// paths only when each is one plain name (IsSingleName): anything that could lead out of the
// library ("..", a separator, a drive) makes the request answer false. A rooted book folder
// ("C:\..." or "\\...") is the record's own absolute location and is taken as it is.
//
// The library owns its components while it lives: the user's preferences (opened by
// OpenComponents), the publisher preferences and the template sets (each made on first
// request), its own compressor (published as the process-wide compressor of memo values by
// Open), the media database, the bookcase, the briefcase, the loaded books, the full-text
// control and the two file counters; a component that the open mode did not open is null.
// One thread uses a library object.
//
// Books. The loaded books (KrdLibraryBooks) stand in a vector indexed by the book's ID, the
// "ID" of its library record: GetBookOfID(n) is the book of ID n or null. LoadBooks builds the
// vector from the library table; BookAdded loads one book after its record was written;
// ApplyBookStatus removes a book from the library (its collection, folder, shelf and binder
// entries, library row and book object).
//
// As a data-source factory it hands out sources by type number (KrdDSType): it serves the
// library-wide lists itself (1 the library's book records, 14 the purchase records, 24 the
// network users, each one shared source counted per hand-out; 9 the books as the roots of
// their trees; 20 the exported annotation packet information), passes 2 to the bookcase and
// 7 and 21 to 23 to the briefcase (null while the library has none), and every per-book type
// to the loaded book that the request's parent object belongs to. Every source goes back
// through ReleaseDS of the library, which passes it on to its maker.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdBookListOwner.h"
#include "datamodel/KrdDSFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/WideString.h"
#include "library/KrdHostObjects.h"
#include "platform/Status.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/KrdUserPreferencesOwner.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdAnnotationTitleSource.h"

// One remembered answer of the path cache: the path as it was asked, and whether it existed.
struct KrdPathEntry {
    wstring m_Path;
    std::uint8_t m_bExists = 0;
    // A hash of the path, compared before the path: the paths of a library's books share a
    // long prefix and their buckets hold many of them.
    std::size_t m_lKey = 0;
};

class KrdBook;
class KrdBookCase;
class KrdBookDO;
class KrdBriefCase;
class KrdDOID;
class KrdFileCounter;
class KrdLibraryBooks;
class KrdMediaDB;
class KrdPublisherPreferences;
class KrdSearchControl;
class KrdTagListDS;
class KrdTemplatePrefs;

class KrdLibrary : public KrdDSFactory,
                   public KrdUserPreferencesOwner,
                   public KrdAnnotationTitleSource,
                   public KrdBookListOwner {
public:
    // The number of buckets of the path cache.
    static constexpr int kPathBuckets = 20;

    KrdLibrary();
    ~KrdLibrary() override;
    KrdLibrary(const KrdLibrary&) = delete;
    KrdLibrary& operator=(const KrdLibrary&) = delete;

    // The library a factory is, by its kind (no run-time type search); null for null and for
    // any other factory.
    static KrdLibrary* FromFactory(KrdDSFactory* in_pFactory) {
        return in_pFactory != nullptr && in_pFactory->GetFactoryKind() == KrdDSFactoryKind::kLibrary
                   ? static_cast<KrdLibrary*>(in_pFactory)
                   : nullptr;
    }

    // Host callbacks. The user datum is handed back to the function on every call.
    using IdleFunction = std::uint8_t (*)(std::int32_t in_lUserData);
    using MessageFunction = std::uint8_t (*)(std::int32_t in_lUserData, const wstring& in_Text,
                                             std::int32_t in_lNumber, std::int32_t in_lValue,
                                             bool in_bFlag, void* in_pObject);
    // in_lState 1: in_lPosition is the work done so far; 0: the work has ended.
    using ProgressFunction = void (*)(std::int32_t in_lUserData, std::int32_t in_lState,
                                      std::int32_t in_lPosition);

    // ---- data sources (see the header comment); a null answer is a normal one
    // 12 (the tree items of a media-database record) and 17 (the annotations of an article)
    // of the book that the parent belongs to, for the value; null for any other type.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) override;
    // The source of the data object's child-list type: the library-level types (1, 2, 7, 9,
    // 21 to 23) as CreateDS; none for 10; any other type from the book of the parent (or, with
    // no parent, of the object), for 16 with the object as the value.
    KrdDS* CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) override;
    // 1, 14, 24: the shared source (made on the first request, the purchase records' and
    // network users' tables created when missing), null with a parent; 2, 7, 21 to 23: the
    // bookcase's or briefcase's source, null with a parent or without that component; 9: a
    // new list of the books' tree roots; 20: a new list of the user's exported packet
    // information (the Export folder and table made when missing); any other type: the
    // source of the loaded book of the parent's book identifier, null without one.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pParent) override;
    // Gives a source back to its maker by its DS type: a shared library source loses one
    // hand-out (deleted at none; false for a source that is not the library's current one);
    // 9 and 20 are deleted; 10 needs nothing; the bookcase's, the briefcase's and the books'
    // go to them (false when the maker is gone). A per-book source that its book cut loose
    // when it went (no owner, no book identifier) is released here.
    bool ReleaseDS(KrdDS* in_pSource) override;

    // Opens the library as far as the mode (KrdLibraryOpenMode) asks:
    // 1. The folders: P from the program folder (a "\" appended), D = P + "Data", M the media
    //    folder or D, S the secondary data folder unchanged, else the product's distribution
    //    disk's "Data" folder (AppendDataFolder), else for modes 2 to 8 and 10 the drive root
    //    of D (its first three characters); any other mode then throws KruException code 6
    //    (empty message) before anything is created. U is the user folder as given.
    // 2. Unless the mode is 8, the user's query folder U\qlqry and backgrounds folder
    //    U\Backgrounds are created when missing (false when one cannot be).
    // 3. The library's compressor becomes the process-wide compressor of memo values.
    // 4. Modes 6 and 7 make a new, empty library table (false when it cannot be made).
    // 5. Modes 5, 6, 10 and 11 open no component; every other mode OpenComponents.
    // Called once per object. Exceptions of the table layer pass through.
    virtual bool Open(const wstring& in_ProgramFolder, const wstring& in_UserFolder,
                      std::int32_t in_lMode, const wstring* in_pMediaFolder = nullptr,
                      const wstring* in_pSecondaryDataFolder = nullptr);
    // Opens the components in their order, as far as the mode asks: the user preferences
    // (false when they do not open) and the UI language (mode 3 stops here); the media
    // database, bookcase and briefcase (mode 4 stops here); the books (mode 8 stops here);
    // the full-text control (mode 7 stops here); the file counters and the engine-version
    // refresh. A component that exists is kept even when a later step fails: the library is
    // then only good for deletion. The engine layer calls it alone with mode 12 on a library
    // opened without components; a component that is held already is not made again.
    // The library, bookcase and briefcase tables are checked before the books load: a table
    // that is there but damaged (cut, its header broken) ends the open with false and its
    // cause (GetLastOpenStatus), so that a damaged table never opens as an empty one and is
    // never written over; a table that is not there, or held by another program, is no
    // failure here.
    bool OpenComponents(std::int32_t in_lMode);
    // Makes the user folder's query folder U\qlqry and backgrounds folder U\Backgrounds (and U
    // itself) when missing, as Open does: a program that shares U with others (KruWorkFolderUse)
    // makes them again before it works in them. False when one cannot be made.
    bool MakeUserFolders();
    // Why the last Open or OpenComponents answered false, where a table was at fault; success
    // otherwise.
    const plat::Status& GetLastOpenStatus() const { return m_LastOpenStatus; }
    // Makes a new, empty library table at D\library (the data folder made when missing),
    // replacing a table of that path, and the full-text engine's locale folder of every
    // search language under D\QryConfig\Verity. False when either cannot be made.
    bool CreateLibraryTable();
    // The table-engine key of every table the library creates or opens (1: the xBase table).
    std::int32_t GetTableKind() const { return m_lTableKind; }

    // ---- settings objects made on first request, owned by the library
    // The template set of that name (compared exactly, case counting), made and loaded on the
    // first request; it is kept even when it could not be loaded.
    KrdTemplatePrefs* GetTemplatePrefs(const wstring& in_SetName);
    // The publisher preferences, made and loaded on the first request.
    KrdPublisherPreferences* GetPublisherPreferences();

    // The briefcase's table upgrade; false while the library has no briefcase.
    bool UpgradeBriefcase();
    // Copies the template set in_SetName from the source folder (in_SourceFolder + the set
    // name) into D\Template\<set>, and its Macintosh variant (the set in the source's folder
    // "MAC TEMPLATE") into D\MAC TEMPLATE\<set>. Each copy is made beside its destination first and
    // takes the destination's place only once complete, so a failed copy leaves the set that
    // was there. True when both copies succeeded; a failed first copy does not stop the second.
    bool ConvertMacTemplates(const wstring& in_SetName, const wstring& in_SourceFolder);
    // Opens the media database's table again on the secondary data folder's copy (none held
    // when that cannot be opened; the next use then finds it by the path rules), and closes
    // every table the calling thread keeps under the secondary data folder.
    void CloseMediaDB();
    // The display form of the name of the disk set's book whose ISBN is in_Isbn (the "swap"
    // table of D); empty when there is no such table or book.
    wstring FindBookByField(const wstring& in_Isbn);
    // The media database, the full-text control (the search's KrdQryControl): null when the
    // open mode did not make them.
    KrdMediaDB* GetMediaDB() const { return m_pMediaDB.get(); }
    KrdSearchControl* GetQryControl() const { return m_pQryControl.get(); }
    // The next name of the first file counter (empty base) into io_Name; false, io_Name
    // empty, when the open mode made no counters.
    bool GetNextCounterName(wstring& io_Name);
    // Rotation of the first file counter on or frozen; nothing without counters.
    void EnableFileCounter(bool in_bEnabled);
    // The next name of the second file counter (base "L"); as GetNextCounterName.
    bool GetNextSecondCounterName(wstring& io_Name);

    // The full-text control's close of the book's collection; true when there is no control.
    bool CloseBookCollection(KrdBook* in_pBook);
    // Whether the full-text locale of the search language is installed; false when there is
    // no full-text control.
    bool IsLanguageAvailable(std::int32_t in_lLanguage);

    // ---- host callbacks (a null function switches the callback off)
    void SetIdleCallback(IdleFunction in_pFunction, std::int32_t in_lUserData);
    // The idle function's answer; 0 when none is registered.
    std::uint8_t CallIdleCallback();
    void SetMessageCallback(MessageFunction in_pFunction, std::int32_t in_lUserData);
    // The message function's answer; false when none is registered. A true answer makes every
    // loaded book compare itself with its copy on the distribution disk again.
    std::uint8_t CallMessageCallback(const wstring& in_Text, std::int32_t in_lNumber,
                                     std::int32_t in_lValue, bool in_bFlag, void* in_pObject);
    void SetProgressCallback(ProgressFunction in_pFunction, std::int32_t in_lUserData);
    // Calls the progress function with (user datum, 1, position); nothing without one.
    void ReportProgress(std::int32_t in_lPosition);
    // Calls the progress function with (user datum, 0, 0); nothing without one.
    void ReportProgressDone();
    // The host objects the host has registered (KrdHostObjects.h): a media object calls the
    // object it was lent only while it is registered here.
    KrdHostObjects& GetHostObjects() { return m_HostObjects; }
    // The page code's busy flag; the library only keeps it.
    void SetStateByte(std::uint8_t in_Value) { m_StateByte = in_Value; }
    std::uint8_t GetStateByte() const { return m_StateByte; }

    // Whether this library's compressor is published as the process-wide memo compressor.
    bool IsCompressPublished() const { return m_bCompressPublished; }
    KrdCompress& GetCompress() { return m_Compress; }

    // ---- kinds and paths
    // The table, folder or file name of a kind; empty for a kind without one.
    wstring GetKindName(std::int32_t in_lKind) const;
    // The path of a per-book kind for the book folder (for kinds 3 to 7 the template set name)
    // at the location. A kind without a per-book rule is answered by GetKindPath (with the
    // test on). With in_bNoCheck the answer is true whenever the kind has a rule; otherwise it
    // says that the path exists, after the fallback of location 0. io_Path is always rebuilt;
    // a false answer leaves in it the last path tested, or for a kind without a rule the base
    // folder with its "". An unsafe book folder, set name, L or N answers false with io_Path
    // empty, testing nothing.
    bool GetBookKindPath(wstring& io_Path, std::int32_t in_lKind, wstring in_BookFolder,
                         std::int32_t in_lLocation, bool in_bNoCheck) override;
    // The library-level path of a kind; as GetBookKindPath otherwise. Kinds 23, 24, 25, 37, 38,
    // 39, 52 and 54 are answered at once, untested, whatever the location and the flag.
    bool GetKindPath(wstring& io_Path, std::int32_t in_lKind, std::int32_t in_lLocation,
                     bool in_bNoCheck) override;
    // Builds the per-book path at location 1 (so that it enters the cache) and marks it
    // existing, or forgets it so that the next question asks the disk. True.
    bool RefreshBookPath(std::int32_t in_lKind, const wstring& in_BookFolder, bool in_bExists);
    // The distribution disk's data folder: its root (found by a drive scan) + "Data". False,
    // io_Path as the scan left it, when no disk of the product is found.
    bool AppendDataFolder(wstring& io_Path);
    // The help index (in_lWhich 0, "Quillora.cnt") or help file (1, "Quillora.hlp") in the
    // "Help" folder beside D, else beside S (its language variant when that exists). A data
    // folder whose path holds no "Data" has no help folder beside it. False, io_Path empty,
    // when neither has one or for another in_lWhich.
    bool GetHelpFile(wstring& io_Path, std::int32_t in_lWhich);
    // The text of in_Source before the last occurrence of in_Pattern (an empty pattern is
    // found at the end); false, io_Out empty, when the pattern does not occur.
    static bool GetTextBeforeLast(const wstring& in_Source, const wstring& in_Pattern,
                                  wstring& io_Out);

    // ---- path cache
    // Whether the path exists: at location 2 the disk is asked and the cache is neither read
    // nor changed; otherwise the cache answers, asking the disk (TestPathOnDisk with the kind)
    // only for a path it does not hold yet. Paths compare unit by unit: two spellings of one
    // file are two entries.
    bool PathExists(const wstring& in_Path, std::int32_t in_lKind, std::int32_t in_lLocation);
    // For a path the cache holds: marks it existing, or forgets it. A path it does not hold
    // is not added. True.
    bool UpdatePathCache(const wstring& in_Path, bool in_bExists);
    // Forgets every path that contains the text (case counts; an empty text empties the
    // cache). True.
    bool ForgetPathsContaining(const wstring& in_Text);
    void ClearPathCache();
    // The disk test of a kind, without the cache: kinds 3, 13, 14 and 21 are folders (found
    // when the folder lists anything); a table kind's path is found by its data file (".dbf"),
    // so that a stray file or folder of the table's base name does not pass for the table;
    // every other path by any file or folder of that name with any extension.
    static bool TestPathOnDisk(const wstring& in_Path, std::int32_t in_lKind);
    // The bucket of a path: the sum of its 16-bit units kept in 16 bits, modulo 20.
    static int HashPath(const wstring& in_Path);

    // ---- removable-drive markers of book locations
    // A stored book location may begin with a marker that names a place known only on this
    // computer: "<CDW>" the rewritable CD drive's book folder, "<IOM>" the Iomega drive's,
    // "<n>" (n of 1 to 3 decimal digits, up to 999) the user's custom books folder number n
    // (without its trailing "\"). The marker, from "<" to ">", is replaced in io_Path by that
    // place, and io_lLocationKind receives the KrdBookLocationKind. A path without "<" is a
    // plain path, unchanged. False, io_Path unchanged, for a malformed marker (no ">" after
    // the "<", an empty tag, a number that is not 1 to 3 digits or above 999), a drive that
    // this computer does not have (the kind is then set), or a custom folder number whose
    // entry is free or missing: a path keeping its marker would name a folder that does not
    // exist. A drive that was missing at the last search is searched for again.
    bool ResolveRemovablePath(std::int32_t& io_lLocationKind, wstring& io_Path);

    // ---- folders and the network user
    const wstring& GetProgramFolder() const { return m_ProgramFolder; }
    const wstring& GetDataFolder() const { return m_DataFolder; }
    const wstring& GetSecondaryDataFolder() const { return m_SecondaryDataFolder; }
    const wstring& GetMediaFolder() const { return m_MediaFolder; }
    const wstring& GetUserFolder() const { return m_UserFolder; }
    const wstring& GetQueryFolder() const { return m_QueryFolder; }
    const wstring& GetLanguage() const { return m_Language; }
    const wstring& GetNetworkUserName() const override { return m_NetworkUserName; }
    const wstring& GetNetworkUserPassword() const { return m_NetworkUserPassword; }
    // The user who logged in to a network library; the library never sets it itself.
    void SetNetworkUser(const wstring& in_Name, const wstring& in_Password);

    // The user's preferences: the object lives with the library and is opened by
    // OpenComponents; before that its getters answer defaults and its writes fail.
    KrdUserPreferences& GetUserPreferences() { return *m_pUserPreferences; }
    const KrdUserPreferences& GetUserPreferences() const { return *m_pUserPreferences; }
    // Whether OpenComponents opened the user's preferences.
    bool IsUserPreferencesOpen() const { return m_bUserPreferencesOpen; }

    // ---- books
    // Deletes the loaded books and loads them again from the library table (a book per
    // record; a record of BOOKSTAT 2 is removed). False when the library table gives no list.
    bool LoadBooks();
    // The library list source (DS type 1) as a tag list on "ID", one hand-out that the caller
    // gives back through ReleaseDS; null, nothing held, without one.
    KrdTagListDS* TakeBookList();
    // The loaded books; null before the first load.
    KrdLibraryBooks* GetBooks() const { return m_pBooks.get(); }
    // KrdBookListOwner: the number of slots of the book vector (the highest loaded ID + 1);
    // 0 before a load.
    std::uint32_t GetBookCount() const override;
    // The loaded book of the identifier's value (not owned by the caller); null for none, for
    // the value kNoDOID and for an empty slot.
    KrdBook* GetBook(const KrdDOID* in_pID) const;
    // The loaded book of the ID, or null.
    KrdBook* GetBookOfID(std::uint32_t in_lID) const;
    // Places a book made outside the library table into the next slot after the last one
    // (ID 1 for an empty vector), making the vector when there is none. The book's ID.
    std::uint32_t AddBook(std::unique_ptr<KrdBook> in_pBook);
    // The record held by the loaded book whose ISBN equals the text, letter case aside (the
    // book's own record: not owned by the caller); null when none.
    KrdBookDO* GetBookDO(const wstring& in_Isbn) const;
    // After the book operator has written the library row of book in_lID: marks its folder and
    // attribute table as existing in the path cache and loads the book. With in_bNewBook a
    // book that takes part in hyper-search (Hyper-Query Status 0) joins the stored hyper-search
    // list. False when the book cannot be loaded or its slot stays empty, or when the list
    // cannot be written (another program holds the preferences table): io_pCause then takes
    // the table's cause, when given.
    bool BookAdded(std::uint32_t in_lID, const wstring& in_BookFolder, bool in_bNewBook,
                   plat::Status* io_pCause = nullptr);
    // Removes the record's book from the library: finds its library row first, closes its
    // full-text collection, deletes its folder and its bookcase and briefcase entries, then
    // its row and the book object (which may be the record itself: the caller must not use a
    // book's own record afterwards). False, nothing removed, when the book is not loaded, the
    // collection does not close or the row is missing; false when the book's folder cannot be
    // deleted (the folder keeps what could not go, the row keeps its BOOKSTAT and the book
    // stays loaded, so that the next load tries again: no folder is left that nothing lists;
    // GetLastRemovalStatus names the folder); false when the row cannot be deleted (folder and
    // entries are then gone, and the row keeps its BOOKSTAT for the next load).
    bool ApplyBookStatus(KrdBookDO* in_pRecord);
    // Why the last ApplyBookStatus that got as far as the book's folder failed: the folder that
    // stayed and the file layer's cause, or the library table's reason its row stayed; success
    // after one that succeeded.
    const plat::Status& GetLastRemovalStatus() const { return m_LastRemovalStatus; }
    // Refreshes every loaded book for a newer reader engine: when "LastDataEngineSync" is
    // older than the registered engine program's file version, each book repairs its display
    // attributes and its template set gets the highlight query, and the version is stored. In
    // the network edition only the administrator runs it; without a registered engine program
    // nothing happens. A book whose refresh fails leaves the version unstored, so that the
    // next open refreshes again; GetLastSyncStatus then names the first such book and why.
    void SyncBooksWithEngine();
    // Why the last SyncBooksWithEngine left a book unrefreshed (the book's folder and the
    // attribute table's cause); success when every book was refreshed or nothing was to do.
    const plat::Status& GetLastSyncStatus() const { return m_LastSyncStatus; }
    // Applies the stored hyper-search list ("HyperSearchBooks") to the loaded books once per
    // library: every listed book takes part. With no stored list every loaded book takes part
    // and the list is stored. True.
    bool LoadHyperSearchList();
    // Stores the IDs of the loaded books that take part in hyper-search; with in_bReset every
    // loaded book takes part first and the stored bytes are handed to the caller (io_pBuffer,
    // io_lLength). Before the list was applied it is applied instead (nothing handed out).
    bool SaveHyperSearchList(bool in_bReset, std::unique_ptr<std::uint8_t[]>* io_pBuffer,
                             std::int32_t* io_lLength);
    // One step of opening the loaded books' full-text collections, from ID 1 on: the book of
    // the cursor, when loaded, has its collection opened; true while steps remain. False
    // without a full-text control.
    bool OpenNextBookCollection();
    // A new media object (a KrdQLMediaDO, DO type 4, made by the object factory) of the media
    // ID in the loaded book of in_lBookID (the caller's), or null when no such book is loaded.
    std::unique_ptr<KrdDO> CreateMediaDO(std::uint32_t in_lMediaID, std::uint32_t in_lBookID);
    // The same for the book of the ISBN; io_pRecord receives its record (null when no book).
    // Null when the book's loaded flag is clear.
    std::unique_ptr<KrdDO> CreateMediaDOByISBN(std::uint32_t in_lMediaID, const wstring& in_Isbn,
                                               KrdBookDO*& io_pRecord);
    // The tree record of in_lID in the book of the record (the caller's), or null.
    std::unique_ptr<KrdDO> GetTreeDOOfBook(std::uint32_t in_lID, KrdDO* in_pRecord);
    // The record of a book whose folder is in place: with an ISBN the loaded book of that ISBN;
    // without one the folder is registered in place under in_lID (a library record, the book
    // loaded; no shelf). The record's BOOKPATH (in memory) becomes the folder and the book's
    // attribute cache is freed. Null when there is no such book or the registration fails.
    // The record stays the book's.
    KrdBookDO* RegisterBookFolder(const wstring& in_Folder, std::uint32_t in_lID,
                                  const wstring* in_pIsbn);
    // The complete book archives (".qxb" whose size is the one QXBsizes records) of the Books
    // folders, data folder first, then the secondary one, whose book the library does not
    // hold: their paths and book names are appended. False, with both lists emptied, when the
    // library table cannot be opened or an archive's library entry cannot be extracted or
    // read (a corrupt archive).
    bool ListUninstalledArchives(std::vector<wstring>& io_Paths, std::vector<wstring>& io_Names);
    // The library records whose book folder is missing (plain and rooted locations only; the
    // removable drives are not tested), in ID order; the caller owns them. False without a
    // library table.
    bool CollectBooksWithMissingFolder(std::vector<std::unique_ptr<KrdBookDO>>& io_List);
    // Every active book whose folder is missing gets the status of a book that cannot be used
    // (inactive, stored in its library row), so that the reader no longer offers it as active.
    // A book being removed, or of another status, keeps it; nothing is done for a book on a
    // removable drive, which may simply not be there now.
    void MarkBooksWithMissingFolderInactive();
    // The library records whose stored BOOKSTAT is 4 or 5, in ID order; the caller owns them.
    // False without a library table.
    bool CollectBooksWithStatus4Or5(std::vector<std::unique_ptr<KrdBookDO>>& io_List);
    // A book whose tables cannot be read (a cut or emptied tree table): noted once per book, as
    // "<name>: <cause>", so that the reader can tell the person once and pass the book over.
    void NoteUnreadableBook(std::uint32_t in_lBookID, const wstring& in_Name,
                            const wstring& in_Cause);
    // The notes of the unreadable books, in the order they were found.
    const std::vector<wstring>& GetUnreadableBooks() const { return m_UnreadableBooks; }
    // The bookcase and the briefcase; null when the open mode did not make them.
    KrdBookCase* GetBookCase() const { return m_pBookCase.get(); }
    KrdBriefCase* GetBriefCase() const { return m_pBriefCase.get(); }

    // ---- KrdUserPreferencesOwner (GetKindPath, GetBookKindPath and GetNetworkUserName answer
    // it as they are)
    KrdReadingBook* GetReadingBook(const KrdDOID* in_pID) const override;
    // ---- KrdAnnotationTitleSource: the name of the user's own annotation packet
    // The user preferences' "AnnotationMyTitle".
    wstring GetAnnotationMyTitle() const override {
        return GetUserPreferences().GetAnnotationMyTitle();
    }

private:
    // False, with the cause in m_LastOpenStatus, when the table of that kind is there but
    // damaged (the table layer finds it corrupt, or its index does not match its records);
    // true otherwise.
    bool CheckTableReadable(int in_lKind);
    KrdDS* MakeBookListDS();
    KrdDS* MakePurchaseRecordsDS();
    KrdDS* MakeNetworkUsersDS();
    KrdDS* MakePacketInfoDS();
    // The slot of a shared source's type; null for another type.
    KrdDS** SharedSlot(int in_lDSType);
    // The loaded book that a data object belongs to (its book identifier), or null.
    KrdBook* BookOfObject(KrdDO* in_pObject) const;
    // Walks the library list source in "ID" order, keeping the records that in_Keep chooses;
    // false without a list source.
    template <typename Keep>
    bool CollectRecords(std::vector<std::unique_ptr<KrdBookDO>>& io_List, Keep in_Keep);
    // One Books folder's pass of ListUninstalledArchives (io_Library open on the library
    // table); false when the folder cannot be listed or an archive's entry cannot be read.
    bool ListArchivesIn(const wstring& in_Folder, KrdTable& io_Library,
                        std::vector<wstring>& io_Paths, std::vector<wstring>& io_Names);

    // Appends "Network\N\" when the network edition is on and N is not empty; false when N
    // would then not be one plain name.
    bool AppendNetworkLevel(wstring& io_Path) const;
    // Appends the language folder L of the set whose folder (ending with "\") io_Path holds,
    // and a "\"; false when the language is not one plain name.
    bool AppendTemplateLanguage(wstring& io_Path) const;
    // Step 5 of both path operations: the test, and the fallback of location 0.
    bool TestBuiltPath(wstring& io_Path, std::int32_t in_lKind, std::int32_t in_lLocation,
                       const wstring* in_pBookFolder);
    // The entry of the path in its bucket, or the bucket's end.
    std::vector<std::unique_ptr<KrdPathEntry>>::iterator FindPathEntry(const wstring& in_Path);

    // Declared first, so that it is released after every component that may still expand or
    // compress a memo value while it goes.
    KrdCompress m_Compress;
    bool m_bCompressPublished = false;
    wstring m_ProgramFolder;
    wstring m_DataFolder;
    wstring m_SecondaryDataFolder;
    wstring m_Language;
    wstring m_UserFolder;
    wstring m_MediaFolder;
    std::array<std::vector<std::unique_ptr<KrdPathEntry>>, kPathBuckets> m_PathCache;
    wstring m_NetworkUserName;
    wstring m_NetworkUserPassword;
    wstring m_QueryFolder;
    std::int32_t m_lTableKind = 1;
    std::unique_ptr<KrdUserPreferences> m_pUserPreferences;
    bool m_bUserPreferencesOpen = false;
    std::unique_ptr<KrdMediaDB> m_pMediaDB;
    std::unique_ptr<KrdSearchControl> m_pQryControl;
    std::unique_ptr<KrdFileCounter> m_pFileCounter;
    std::unique_ptr<KrdFileCounter> m_pSecondFileCounter;
    std::unique_ptr<KrdPublisherPreferences> m_pPublisherPreferences;
    std::vector<std::unique_ptr<KrdTemplatePrefs>> m_TemplateSets;
    // The shared data sources of types 1, 14 and 24.
    KrdDS* m_pBookListDS = nullptr;
    KrdDS* m_pPurchaseRecordsDS = nullptr;
    KrdDS* m_pNetworkUsersDS = nullptr;
    std::unique_ptr<KrdBookCase> m_pBookCase;
    std::unique_ptr<KrdBriefCase> m_pBriefCase;
    std::unique_ptr<KrdLibraryBooks> m_pBooks;
    plat::Status m_LastRemovalStatus;
    plat::Status m_LastSyncStatus;
    plat::Status m_LastOpenStatus;
    std::vector<std::uint32_t> m_UnreadableBookIDs;
    std::vector<wstring> m_UnreadableBooks;
    // The next book ID of OpenNextBookCollection; -1 once every book was taken.
    std::int32_t m_lCollectionCursor = 1;
    bool m_bHyperSearchListLoaded = false;
    IdleFunction m_pIdleFunction = nullptr;
    std::int32_t m_lIdleUserData = 0;
    MessageFunction m_pMessageFunction = nullptr;
    std::int32_t m_lMessageUserData = 0;
    ProgressFunction m_pProgressFunction = nullptr;
    std::int32_t m_lProgressUserData = 0;
    KrdHostObjects m_HostObjects;
    std::uint8_t m_StateByte = 0;
};
