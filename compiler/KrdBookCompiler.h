// KrdBookCompiler: turns a book's source and compile folder into the tables, folders and
// archives of an installed book, and builds what an added book lacks (its full-text collection,
// query tables, media query table and sorted tree).
//
// It is a KrdCompiler: folder 1 is the book's source folder (empty when the compiler only
// completes an installed book), folder 2 the compile folder (the book's folder, in which every
// table, subfolder and file of the compiled book is made), folder 3 the folder handed to the
// library's Macintosh-template conversion. Every table it opens is an xBase table (table type
// 1). Its steps speak through numbered messages on the message callback and report progress
// (current, total, phase, tag, 0) on the progress callback, whose false answer stops the running
// loop. Phases: 1 the full-text index, 2 the query tables, 9 the media query table, 11 the tree
// pass.
//
// One compiler serves one book: the caller makes it, sets its folders and callbacks, calls
// CreateBook (which makes the book object and, without a library from the caller, a library of
// its own over the compile folder's "Temp") and then the steps it needs, and deletes it.
//
// Names that come from data and become file or folder names (a query type's QRYNAME, the
// book's TEMPNAME and identifier, a name listed in "fonts.txt") must be one plain name
// (IsSingleName); other names are refused with a message and touch nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "storage/KrdCompiler.h"

class KrdBookDO;
class KrdCompress;
class KrdLibrary;
class KrdMediaDO;
class KrdMetaData;
class KrdQLBook;
class KrdQLTable;
class KrdQryControl;
class KrdQryTable;
class KrdQryTypeDO;
class KrdTable;
class KrdTreeTable;
class KrdViewdataTable;

// The query types of a book that have a query table, in the order of its query-type table, and
// their open tables, index for index.
using KrdQryTypeList = std::vector<std::unique_ptr<KrdQryTypeDO>>;
using KrdQryTableList = std::vector<std::unique_ptr<KrdQryTable>>;

class KrdBookCompiler : public KrdCompiler {
public:
    // Source kinds: a native book source or an Open eBook package.
    static constexpr std::int32_t kNativeSource = 0;
    static constexpr std::int32_t kOebSource = 1;
    // The message (asked, text 1 the name) for a name taken from data that would name a file or
    // folder but is not one plain name (IsSingleName) or, for a query name, not a zone name;
    // the step leaves that name alone.
    static constexpr std::int32_t kRefusedNameMessage = 240;
    // A table that cannot be made (text 1 its path, text 2 the cause when the table layer gave
    // one), and a file of the source that is missing.
    static constexpr std::int32_t kTableNotMadeMessage = 31;
    static constexpr std::int32_t kFileMissingMessage = 142;
    // What an Open eBook import could not take (text 1 as said): a spine entry that names no
    // manifest item (the idref); a document or medium refused (its href, when it would lead
    // out of the package folder) or unreadable (its path); a spine entry naming a document
    // taken already (the idref); a link that worked in the package but leads nowhere in the
    // book (text 1 the article's ID, text 2 the link); a source from which no article could
    // be imported (the source folder). A missing package file or document is
    // kFileMissingMessage with its path.
    static constexpr std::int32_t kSpineEntryWithoutItemMessage = 242;
    static constexpr std::int32_t kDocumentRefusedMessage = 243;
    static constexpr std::int32_t kDocumentTwiceMessage = 244;
    static constexpr std::int32_t kLinkLeadsNowhereMessage = 245;
    static constexpr std::int32_t kNothingImportedMessage = 246;
    // What an Open eBook import took no article or medium from (text 1 its path): a document
    // or picture of 0 bytes; a document whose character set is not known (text 2 why); a
    // picture of a document that names no file of the package (text 1 the name as written).
    // A document declared UTF-8 whose bytes are not is read as Windows-1252 and reported
    // with kNotAsDeclaredMessage (text 1 its path, text 2 why). An HTML medium of 0 bytes in a
    // native source is KrdCompiler::kEmptyHtmlMediumMessage (253).
    static constexpr std::int32_t kEmptyDocumentMessage = 248;
    static constexpr std::int32_t kEmptyPictureMessage = 249;
    static constexpr std::int32_t kUndecodableDocumentMessage = 250;
    static constexpr std::int32_t kNotAsDeclaredMessage = 251;
    static constexpr std::int32_t kPictureWithoutFileMessage = 252;

    KrdBookCompiler();
    explicit KrdBookCompiler(std::int32_t in_lSourceKind);
    // Closes the book's collection and deletes the book object and the metadata; a library the
    // compiler made is deleted with its "Temp" folder, a borrowed one is told that the compiler
    // no longer listens to its indexer.
    ~KrdBookCompiler() override;

    // ---- the driver (book object, library entry, full-text collection)

    // Makes the book object of the compile folder (message 11 first, as a notification).
    // in_pLibrary: the caller's library (borrowed), or null to make one in open mode 3 over
    // the compile folder's "Temp" with a full-text control of its own. in_lBookId: the book's
    // id, -1 for none; with the id of a book the library holds, the new book takes its display
    // name. The template name and ISBN come from the library entry (in_bReadEntry) or the
    // source's metadata. False only when the compiler's own full-text control does not open.
    bool CreateBook(const wstring& in_sProgramFolder, KrdLibrary* in_pLibrary,
                    std::int32_t in_lBookId, bool in_bReadEntry, bool in_bConvertMacTemplates);
    // Reads TEMPNAME and NAME (each only while still empty) and ISBN (always) from the compile
    // folder's "libentry" and completes the identity of the data object (null: the book
    // object's). Message 146 without the table, 31 when it does not open.
    void ReadLibraryEntry(KrdBookDO* in_pBookDO);
    // Builds the book's full-text collection from its tree (placement 4 and 5 items are passed
    // over). Messages 17, 20 (an item the handler refused), 151; progress phase 1. The
    // collection is built in a temporary sibling of the query folder and moved into place only
    // when the build ran to the end, so a cancelled or failed build leaves the previous
    // collection (or none). Every build starts with the continue flag set.
    bool BuildFullTextIndex();

    // ---- authoring of a book from its source
    bool ImportBookSource(const wstring& in_sImportFolder, bool in_bOpenInternetMedia);
    void ClearImportedTables();
    std::unique_ptr<KrdViewdataTable> OpenViewdataTable();
    bool UpdateTreeFromSource();
    bool BuildLibraryEntry();
    // Copies the fonts "fonts.txt" names from the fonts store; a "fonts.txt" that is a link
    // leading outside the source folder is not read (kOutsideSourceMessage, its path; false).
    bool CopyFonts();
    // Copy the source's tools folder and its external-files folder (a package's own folder for
    // an Open eBook source) into the book's folders of those kinds, replacing them. What the
    // folder holds that leads outside it through a symbolic link, file or folder, is not copied
    // and is reported with kOutsideSourceMessage (its path).
    bool CopyTools();
    bool CopyExternalFiles();
    bool CopyTemplateFolder();
    bool PrepareMacTemplate();
    bool PackBookArchive(const wstring& in_sFolderToPack, const wstring& in_sDestinationFolder,
                         bool in_bSlim);
    bool PackArchives(const wstring& in_sFolderToPack, const wstring& in_sDestinationFolder,
                      bool in_bSlim, KrdCompress* in_pCompress, KrdBookDO* in_pBookDO);
    // io_sPath := compile folder + "\" + in_sName, made afresh (an existing folder is removed
    // with its contents); "\" is appended when the folder was made. True when it was made.
    bool MakeCompileSubfolder(wstring& io_sPath, const wstring& in_sName);
    // The Macintosh name of a font file: its name up to and including the first "." followed
    // by "suit" ("Arial.ttf" gives "Arial.suit", a name without "." gives "suit").
    static wstring GetMacFontName(const wstring& in_sName);

    // ---- query tables of the compiled book
    //
    // One table per query type with a table kind, at compile folder + "\" + QRYNAME. Codes 1 to
    // 4 are the table kinds; codes 0 and 5 to 8 (the full-text fields) have no table. Codes
    // above 8 have no table class either: LoadQueryTypes leaves them out, so they are never
    // built, checked or deleted. A QRYNAME that is not a zone name (ASCII letters, digits and
    // "_") is left out the same way, with kRefusedNameMessage.

    // io_Types gets the book's query types that have a table. True.
    bool LoadQueryTypes(KrdQryTypeList& io_Types);
    // Whether the compile folder holds a file of every query type's name (any extension).
    bool QueryTablesExist();
    // Deletes every query type's table files in the folder, and the completion mark with them.
    void DeleteQueryTables(const wstring& in_sFolder);

    // ---- the completion mark of the adder's compile road
    //
    // The road (KrdBookOperator::CompileBook) builds the query tables, the media query table and
    // the tree pass in place, so a run cut short (a kill, a crash) leaves tables half built that
    // look like built ones. The mark, the file kCompletionMarkName of the compile folder, tells
    // them apart: it goes with the query tables before they are built again and is written (a
    // whole file, by a rename) only once every step ran to its end. A book whose mark is
    // missing is built again whatever its tables hold.

    static constexpr const char16_t* kCompletionMarkName = u"compiled.done";
    // Whether the query tables exist and the mark says the road that built them was complete.
    bool IsRoadComplete();
    // Writes the mark; false when it cannot be written.
    bool MarkRoadComplete();
    // A new table of the type's kind attached at its path (null for a kind without a table).
    std::unique_ptr<KrdQryTable> OpenQueryTable(const KrdQryTypeDO& in_Type);
    // Opens (with in_bCreate: creates) the table of every type into io_Tables, index for index.
    void OpenQueryTables(const KrdQryTypeList& in_Types, bool in_bCreate,
                         KrdQryTableList& io_Tables);
    // Adds (in_lAdd == 1) or removes (otherwise) the object's values in every table: its media
    // type number ("%u") for "MEDIA", its index field texts of the query name for the others.
    // The tables count hits by value text and write each change back themselves, so there is
    // no current object id to set and no pending value to flush.
    void AddMediaToQueryTables(const KrdQryTypeList& in_Types, KrdQryTableList& io_Tables,
                               KrdMediaDO& io_Media, std::int32_t in_lAdd);
    // Re-indexes, packs and deletes every table (the tables write their changes as they go).
    // A table that is not open (it did not open) is left as it is. False, with
    // kTableStepFailedMessage for each table that failed, when an open one cannot be
    // re-indexed or packed.
    bool CloseQueryTables(KrdQryTableList& io_Tables);
    // Builds every query table afresh from the book's tree. Messages 18 and 152; progress phase
    // 2. When the build is cancelled (or a table cannot be made), the partly filled tables are
    // deleted so that QueryTablesExist answers false and the next compile builds them again.
    bool BuildQueryTables();

    // ---- generated lists

    // One pass over every media object of the book (KrdMediaListPass) with the options in this
    // order; false without a book or when the progress callback stopped it. Progress phase 8.
    bool UpdateLists(bool in_bAllLists, bool in_bEmbeddedList, bool in_bChildren, bool in_bTexts,
                     bool in_bEmbeddedLink, bool in_bArticleLink, bool in_bViewdata);

    // ---- table builders, progress stepping and identity

    // Writes NAMESORT (the NAME normalised) into every record of the compile folder's "tree"
    // and re-indexes the tree and view-data tables. Messages 54, 53 (a sort key longer than
    // the field's 80 characters: the record's id), 154; progress phase 11, whose false answer
    // ends the pass with false.
    bool BuildTreeTable();
    // Makes the index of the compile folder's "tree" afresh from its records (a reindex that
    // was cut short leaves none, or a damaged one). False, with kTableStepFailedMessage, when
    // it cannot be made.
    bool ReindexTree();
    // Asks kTableNotMadeMessage with the table's path and, when its table object kept one, the
    // cause.
    void TableNotMade(const KrdQLTable& in_Table);
    // Asks the message with the table's path and, when its table object kept one, the cause.
    void AskTableMessage(std::int32_t in_lMessage, const KrdQLTable& in_Table);
    // Re-indexes the table and, with in_bPack, removes its marked records (Reindex, then
    // Pack); false, with kTableStepFailedMessage naming the table and the cause, when either
    // fails.
    bool ReindexTable(KrdQLTable& io_Table, bool in_bPack);
    // Fills the media query table from one all-media search. Messages 46 and 153; progress
    // phase 9. The wait for the search is bounded: 500 ms rounds, at most a minute, ended
    // early by a false progress answer (the full-text engine's counts are final at once).
    // Never fails.
    bool BuildMediaQueryTable();
    bool ImportItemViewdata(std::int32_t in_lItemId);
    wstring FindTreeTxtFileName(std::int32_t in_lItemId);
    bool CopyCompiledBook(const wstring& in_sTargetFolder);
    bool DeleteTableFiles(const wstring& in_sFolder, const wstring& in_sBaseName,
                          bool in_bIndexOnly);
    bool OptimizeFullTextIndex();
    void SetProgressPlan(std::uint32_t in_lStepsExpected, std::uint32_t in_lScale,
                         std::uint32_t in_lTotal, std::int32_t in_lProgressTag);
    void StepProgress() override;
    void SetBookIdentity(KrdBookDO* in_pBookDO);
    void ReadLibraryEntryIdentity();
    void ReadLibraryEntryTempName(wstring& io_sTempName);
    void ReadSourceTempName();
    void GetSourceTempName(wstring& io_sTempName);
    bool ReadSourceIsbn(wstring& io_sIsbn);
    bool ReadSourceIdentity(wstring& io_sTitle, wstring& io_sIsbn, wstring& io_sBookVersion);
    bool ReadSourceBookVersion(wstring& io_sBookVersion);
    void ReconcileTempName(KrdBookDO* in_pBookDO);
    std::unique_ptr<KrdTreeTable> CreateTreeTable();
    bool FolderHasContent(const wstring& in_sFolder);

    // ---- the book's attribute table, the compiler's version text and archive re-attribution

    // Makes the compile folder's "attributes" table afresh: the book's attribute rows from the
    // source's metadata (made and given the source folder when there is none), then the
    // compiler's entries (WriteCompilerEntries). Messages 143 first and 144 last; 31 with the
    // table's path when it cannot be created (no entries are then written), 30 with the path
    // when the rows could not all be written. True.
    bool BuildAttributesTable();
    // Appends to the compile folder's "attributes" table, without looking for existing names:
    // each name of "BCEtc.ini" [Product Version] under the keys "1", "2", ... up to the first
    // missing key, with the value under the same key of [Product Version Values] (empty when
    // missing); then "BookCompiler Version" with the text "Version a.b (Build d)" of the engine
    // file's version a.b.c.d, or "Unknown" without an engine file or its version. Nothing when
    // the table does not open.
    void WriteCompilerEntries();
    // Applies the attribute source file to every book archive (".qxb") found in the source
    // folder and its subfolders, in the order found, and packs each again into the compile
    // folder under its own file name. Each archive is expanded into a folder made for it alone
    // (inside the compile folder's "Temp", which is otherwise left as it is) and removed after
    // it is packed. An archive that does not expand, whose attributes cannot be applied or
    // whose pack fails is reported with kArchiveNotRepackedMessage and its path, and an older
    // archive of that name in the compile folder stays as it was; the other archives go on.
    // Messages 213 (no work folder), 214 (no archive), 215 before each expansion and 216 before
    // each pack, with the archive's path; the step callback gets the archive's expanded size, then
    // the size of its files once the attributes are applied. True when every archive was packed
    // again.
    bool PackBook(const wstring& in_sAttributeFile);
    // Stores the lines of an attribute source file ("name|kind|value") in the NAME/VALUE
    // table at the path, replacing the value of a name the table holds. With the kind "file"
    // (any letter case) the value names a file of the source folder whose whole text is
    // stored; a name that leads out of the source folder, by its text or through a symbolic link
    // (IsEntryInsideFolder), is reported with kOutsideSourceMessage (the path) and a file that is
    // missing with message 142 (the path, the cause), and the name is stored with an empty value.
    // Other kinds store the value as written; then message 29 (name, value) for an empty name and
    // 45 (name) for an empty value. Messages 143 first and 144 last. False, with message 142 (text
    // 1 the path, text 2 the cause: the host file and why), when the source file or the table does
    // not open; false with kOutsideSourceMessage (its path) when the source file is a link
    // leading outside its folder.
    bool ApplyAttributeFile(const wstring& in_sAttributeFile, const wstring& in_sTablePath);
    // Packs the folder into the archive through a partial file beside it, which replaces the
    // archive only once it is complete: on failure the archive is as it was and no partial
    // file is left. False when the pack or the replacement fails.
    bool PackFolderToArchive(const wstring& in_sFolder, const wstring& in_sArchive,
                             KrdCompress& io_Compress);
    // PackBook's message for an archive that could not be expanded or packed again (the
    // archive's path).
    static constexpr std::int32_t kArchiveNotRepackedMessage = 241;

    // Makes the source's metadata object afresh (of the source kind); no source folder yet.
    void CreateMetaData();

    // ---- rename of a compiled book
    // Renames the root article (RenameRootArticle of id 1), then the library entry; true when
    // both succeed.
    bool RenameBook(const wstring& in_sName);
    // Rewrites the article's NAME in the book's tree and re-indexes its full-text document
    // (a KrdBookUpdater run on this compiler). False, writing nothing, when the tree holds no
    // record of the id.
    bool RenameRootArticle(std::uint32_t in_lArticleID, const wstring& in_sName);
    // Writes NAME of the first record of the compile folder's "libentry"; false when the
    // table or its record is missing or the field does not take the value.
    bool SetLibraryEntryName(const wstring& in_sName);

    // ---- state
    KrdLibrary* GetLibrary() const { return m_pLibrary; }
    KrdQLBook* GetBook() const { return m_pBook.get(); }
    KrdMetaData* GetMetaData() const { return m_pMetaData.get(); }
    const wstring& GetTempFolder() const { return m_sTempFolder; }
    const wstring& GetName() const { return m_sName; }
    const wstring& GetIsbn() const { return m_sIsbn; }
    const wstring& GetTemplateName() const { return m_sTemplateName; }
    std::int32_t GetSourceKind() const { return m_lSourceKind; }
    bool GetContinue() const { return m_bContinue != 0; }

    // The table-engine key of every table the compiler opens: the xBase table.
    static constexpr std::int32_t kTableType = 1;

private:
    // The tests' kill hook of the compile road (plat::KillAtTestPoint), under
    // QUILLORA_COMPILE_KILL_AT. Points: "index-document" (each document submitted),
    // "index-built", "query-record" (each tree record), "query-built", "media-hit" (each hit),
    // "media-built", "tree-record" (each record), "tree-reindexed" and "tree-built".
    static void KillPoint(const char* in_pPoint);
    // Copies the font of the store into the target folder (both ending in "\"), or reports
    // that it cannot (kFontNotCopiedMessage). False, with kOutsideSourceMessage, when the
    // font leads outside the store.
    bool CopyFontFile(const wstring& in_sStore, const wstring& in_sName, const wstring& in_sTarget);
    // Opens the metadata over the source folder, unless it is open over it already, and reports
    // each file it refused (kOutsideSourceMessage).
    void OpenMetaData();

    KrdLibrary* m_pLibrary = nullptr;
    std::unique_ptr<KrdQLBook> m_pBook;
    wstring m_sTempFolder;
    wstring m_sName;
    wstring m_sIsbn;
    wstring m_sTemplateName;
    std::uint32_t m_lDocumentTotal = 0;
    std::uint32_t m_lDocumentsSubmitted = 0;
    std::uint32_t m_lItemsWalked = 0;
    std::uint32_t m_lDocumentsIndexed = 0;
    std::int32_t m_lProgressTag = 0;
    std::uint8_t m_bContinue = 1;
    std::uint8_t m_bLibraryBorrowed = 0;
    std::unique_ptr<KrdMetaData> m_pMetaData;
    std::int32_t m_lSourceKind = kNativeSource;
    // The library the compiler made (m_pLibrary points to it), or null for a borrowed one.
    std::unique_ptr<KrdLibrary> m_pOwnLibrary;
    // The full-text control of a library the compiler made (such a library opens none).
    std::unique_ptr<KrdQryControl> m_pOwnControl;

    // compile folder + "\" + in_sName.
    wstring CompilePath(const wstring& in_sName) const;
    // The compile folder's "libentry" table.
    wstring LibEntryPath() const { return CompilePath(u"libentry"); }
    // The "libentry" table opened, or null. With in_bReport, a table that does not exist is
    // message 146 and one that cannot be opened message 31.
    std::unique_ptr<KrdTable> OpenLibraryEntry(bool in_bReport);
    // The full-text control the book's collection is built with: the compiler's own for a
    // library it made, else the library's; null when there is none.
    KrdQryControl* FullTextControl() const;
    // io_sTarget := in_sName when it is empty or one plain name (IsSingleName); otherwise
    // kRefusedNameMessage with the name, io_sTarget unchanged and false.
    bool AcceptFolderName(const wstring& in_sName, wstring& io_sTarget);
    // The source's metadata, made, given the source folder and opened on first need; null
    // without a source folder or when the source kind has no metadata class.
    KrdMetaData* OpenSourceMetaData();
    // Moves the folder in_sNew to in_sTarget, replacing a folder there; on failure the target
    // is as it was, in_sNew is removed and the answer says why.
    plat::Status ReplaceFolder(const wstring& in_sNew, const wstring& in_sTarget);
    // Asks kTableStepFailedMessage for the book's collection at in_sFolder that could not be
    // built, with the full-text control's cause (or in_Cause when given), and answers false.
    bool CollectionFailed(const wstring& in_sFolder, const plat::Status& in_Cause = {});
    // OpenQueryTables, answering whether every table is open.
    bool OpenEveryQueryTable(const KrdQryTypeList& in_Types, bool in_bCreate,
                             KrdQryTableList& io_Tables);
};
