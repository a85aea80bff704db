// KrdBookOperator: a short-lived object that holds one book's identity and folders while its
// caller drives it through the steps of putting the book into the user's library (copying or
// unpacking its files, fonts, template set, library record, shelf) or of refreshing an
// installed book. KrdBookAdder (KrdBookAdder.h) adds books from a distribution disk; the book
// compiler's updater rebuilds a changed book on the same base.
//
// A book on a distribution disk is a folder under the disk's "Data\Books" named by its ISBN:
// its library entry ("libentry", one record: NAME, TEMPNAME, ISBN, BOOKTYPE, BOOKCHANGE and
// maybe TBLTYPE), its tables and files, the view-data table ("viewdata" with any extension),
// data folders "data0001", "data0002" ..., a "Fonts" folder, a folder named after its
// template set, and the folders "MAC QUERY", "MAC FONTS" and "MAC TEMPLATE" that no
// installation copies. The installed book lives in the library's Books folder (kind 13) under
// the same folder name; a book kept on a removable drive or a custom folder has a rooted one.
//
// Progress: a copy calls the progress callback with (0, total, 0, 0, 0) first and then with
// (bytes copied so far, total, 0, 0, 0) at least every 4 MiB; a false answer stops the copy,
// which then fails. The callback runs on the caller's thread.
//
// Replacing a book's folder is staged, so that neither a failure, a cancel nor a killed
// process loses the installed book or the user's notes in it. A full or compact copy, and
// an expansion of an archive, fill a staging folder beside the book folder (the book
// folder's path + ".adding"); the user's annotation tables ("annotation", "anpackets") and
// annotation packets ("AnnotationPackets\*.qxa") of the installed book are carried into it.
// While a copy is staged, GetBookFolder and GetStagedBookKindPath answer paths inside the
// staging folder, so that the following steps (fonts, template set) work on the new copy.
// CommitBookFolder then swaps it in by renames (the old folder moved aside to + ".replaced",
// the staging folder renamed in, the old one removed); DiscardBookFolder removes only the
// staging folder. The caller commits once the book is registered and shelved, and discards
// on any failure. Leftovers of a process that died are cleared by the next staged copy of
// the same book: a staging folder is removed; an aside folder is renamed back when the book
// folder is missing (the crash fell between the two renames) and removed otherwise.
//
// Names from the disk: the ISBN and the template set name (TEMPNAME) of the library entry
// name folders that are created and removed; one that is not exactly one plain name
// (IsSingleName) is refused before any file is touched (FindBookInLibrary, ReadTemplateName).
//
// Invariants: m_sBookFolderPath, once set, is not recomputed until Prepare empties it (or a
// staged copy sets it to the staging folder and its commit or discard sets it back); an
// operator serves one book; the tables are opened by Prepare (or PrepareFromFolder) and
// closed by CloseTables or the destructor.
//
// Every operation reports failure by its false result and throws nothing of its own; a
// table that cannot be opened makes the table layer throw KruException code 9, which passes.
// One thread uses an operator.
//
// Causes: the steps a caller drives and has to explain (Prepare and PrepareFromFolder, the
// adder's Begin, the copies and expansion, DeleteBookData, CommitBookFolder, InstallFonts,
// CopyTemplates, UpdateTemplates, Register, PlaceOnShelf, FixBookAttributes) also say why they
// failed in GetLastStatus: the file or table layer's Status of the first failure of the step
// (the path and the cause), else a failure that names what could not be done. It is written by
// every failure of those steps and by nothing else, so a caller reads it right after the false
// answer; a step that succeeds leaves it as it was. The clean-up after a failure (removing a
// half-made copy, taking a record out again) never replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "storage/KrdCompiler.h"

class KrdBookDO;
class KrdLibrary;
class KrdTable;

class KrdBookOperator {
public:
    // The limit of the library record's BOOKPATH field.
    static constexpr std::size_t kBookPathWidth = 30;

    explicit KrdBookOperator(KrdLibrary* in_pLibrary);
    // Closes the tables (CloseTables) and deletes every "libentry" file of the user folder,
    // also when nothing was unpacked or Prepare failed. A staged copy that was not committed
    // is discarded.
    virtual ~KrdBookOperator();
    KrdBookOperator(const KrdBookOperator&) = delete;
    KrdBookOperator& operator=(const KrdBookOperator&) = delete;

    // Reads the template set name into m_sTemplateName; in_pSuffix is the suffix of the set
    // folder's temporary name (GetTemplateSource). A name that is not one plain name leaves
    // m_sTemplateName empty.
    virtual void ReadTemplateName(const wstring* in_pSuffix) = 0;

    // ---- host settings, before the first call
    void SetProgress(KrdProgressCallback in_pProgress) { m_pProgress = std::move(in_pProgress); }
    // True: the source is an archive of the compression library; false: a book folder.
    void SetArchive(bool in_bArchive) { m_bArchive = in_bArchive; }
    // True: the book's files are in place; nothing is unpacked and the library entry is read
    // from the book folder itself.
    void SetInPlace(bool in_bInPlace) { m_bInPlace = in_bInPlace; }

    // ---- preparation and identification
    // With a source (and not in place) remembers it, then opens the user folder's path, the
    // library table (found in the secondary data folder when the library has none), unpacks
    // the library entry into the user folder (UnpackArchive) and opens it; in place the
    // entry is opened in the book folder. Without a source and not in place: true, nothing
    // opened.
    bool Prepare(const wstring* in_pSource);
    // Prepare without unpacking: the library entry is opened from in_Folder.
    bool PrepareFromFolder(const wstring& in_Folder);
    // Reads the ISBN of the library entry and tells whether the library already holds a
    // record of it (the library table then stands on that record and m_lBookId is its ID).
    // Mode 1: the book folder and BOOKPATH become the ISBN; mode 2: they become the record's
    // BOOKPATH (a removable-drive marker resolved for the folder); mode 3: the user's books
    // location (SetRemovableLocation). False, with the folders unchanged, when the entry has
    // no ISBN, or the ISBN is not one plain name, or (mode 3) the BOOKPATH would not fit.
    bool FindBookInLibrary(std::int32_t in_lMode);
    // Sets m_sBookFolder and m_sBookPath from the user's books location (Iomega drive, custom
    // folder, rewritable CD drive); a location whose drive is missing gives the ISBN for both.
    // False when the BOOKPATH would be longer than kBookPathWidth (nothing is changed then).
    bool SetRemovableLocation();
    // A book that is already installed: its folder (also BOOKPATH) and its library ID.
    void SetBook(wstring in_BookFolder, std::uint32_t in_lBookId);
    // The progress callback's answer for (the four values, 0); 1 without a callback.
    std::uint8_t NotifyStep(std::int32_t in_lA, std::int32_t in_lB, std::int32_t in_lC,
                            std::int32_t in_lD);
    // Closes the library table and the library entry, as the destructor does; the operator
    // can no longer read or write them.
    virtual void CloseTables();

    // ---- copying and unpacking
    // The book folder's full path with its trailing "\" (cached; the staging folder while a
    // copy is staged). False, io_Path empty, when the book folder names no path of the
    // library.
    bool GetBookFolder(wstring& io_Path);
    // Creates the book folder with every missing level; true whatever that gave.
    bool CreateBookFolder();
    // Brings the library entry ("libentry" with any extension) of the source archive or book
    // folder into the user folder; true when it arrived.
    bool UnpackArchive(const wstring& in_Source);
    // Expands every entry of the archive m_sSource into a staged copy of the book folder:
    // fresh, an empty one (the user's files carried over); not fresh, a copy of the installed
    // folder (false when there is none). On failure the staging folder is removed.
    bool ExpandArchive(bool in_bFresh);
    // The full copy of the book folder m_sSource into a staged copy: everything but the three
    // Macintosh folders and, without in_bCopyData, the folders whose names begin with "data"
    // (read-only attributes cleared). On failure or cancel only the staging folder goes.
    bool CopyBookFolder(bool in_bCopyData, std::uint32_t in_lTotal, std::int32_t* io_plCounter);
    // The compact copy: as CopyBookFolder without data folders and without the top-level
    // "viewdata" files.
    bool CopyCompactBook(std::uint32_t in_lTotal, std::int32_t* io_plCounter);
    // Completes a compact book in its folder: with in_bDataFolders the "data" folders, then
    // the "viewdata" files of m_sSource. Not staged: on failure the caller makes the book
    // compact again (DeleteBookData).
    bool CopyBookData(bool in_bDataFolders, std::uint32_t in_lTotal, std::int32_t* io_plCounter);
    // Makes the book compact: removes its "data" folders and its "viewdata" files; the result
    // is that of the "viewdata" deletion (false when there were none).
    bool DeleteBookData();
    // Swaps the staged copy in for the book folder (see above). True when it took the book
    // folder's place; false, the book folder as it was and the staging folder kept, when
    // nothing is staged, a rename failed, or another program or process holds a table of the
    // installed book (a lock of it, or the table open for writing: CheckTablesFreeBelow), the
    // cause ErrorCode::InUse naming the table.
    bool CommitBookFolder();
    // Removes the staging folder (nothing else); true when none is left.
    bool DiscardBookFolder();
    // Whether a copy waits in the staging folder.
    bool IsStaged() const { return m_bStaged; }
    // The per-book path of a kind for the book (GetBookKindPath at location 1), inside the
    // staging folder while a copy is staged. With in_bNoCheck false the answer also says
    // that the path exists. The fonts and template steps find the book's "Fonts" folder
    // (kind 31) through it.
    bool GetStagedBookKindPath(wstring& io_Path, std::int32_t in_lKind, bool in_bNoCheck);
    // Deletes the source archive; true for a source that is a book folder.
    bool DeleteSourceArchive();
    // The sum of the expanded sizes of the source archive's entries; 0 when it cannot be read.
    std::uint32_t GetSourceArchiveSize();
    // NAME of the library entry, unpacked from the source first when no entry is open; empty
    // when that fails.
    void GetSourceBookName(wstring& io_Name, const wstring& in_Source);
    // Moves the book's "tools" folder into the program's "tools" folder; false when the book
    // has none or the copy fails (the book's folder then stays).
    bool MoveBookTools();
    // The sizes of the data folders "data0001", "data0002" ... up to the first missing one.
    std::uint32_t GetDataFoldersSize();
    // The library's Books folder (with its "\", narrowed) followed by in_Relative without its
    // first character; false when the folder is missing or does not narrow.
    bool GetBooksFolderPathA(std::string& io_Path, const std::string& in_Relative);

    // ---- registering
    // Writes the library record of the book from its library entry: NAME, TEMPNAME, ISBN,
    // ID, BOOKPATH (m_sBookPath, or the ID as eight lower-case hex digits when empty),
    // BOOKTYPE and TBLTYPE (1 when the entry lacks the field), BOOKSTAT 0, DOTYPE 1,
    // NEWSTAT 1. Existing: the library table's current record, keeping its ID; otherwise a
    // new record with GetNextBookId. False, nothing appended, when a read fails, no ID can
    // be drawn or the BOOKPATH is longer than kBookPathWidth (it would be cut).
    bool WriteLibraryRecord(bool in_bExisting);
    // The highest ID of the library table + 1 (1 for an empty table); IDs of removed books
    // are never used again. 0 when the walk fails.
    std::uint32_t GetNextBookId();
    // WriteLibraryRecord, the default shelf when asked (never in place), then the library
    // loads the book (KrdLibrary::BookAdded) and its attributes are cleaned up. On a failed
    // shelf placement or load a record written here is deleted again (with the shelf entries
    // made for it): a failure leaves the library table as before. A clean-up that cannot be
    // written (FixBookAttributes) fails the registration too, with the attribute table's
    // cause: the book is then loaded and its row stays, for the caller to take out again (as
    // after any later step of its install) or for a later registration to mend.
    [[nodiscard]] bool Register(bool in_bExisting, bool in_bShelve, bool in_bNewBook);
    // Places the book of the library table's current record on the bookcase shelf named
    // "Librarian" (PlaceOnShelf).
    bool PlaceOnDefaultShelf(bool in_bRemoveFirst);
    // Places the book of the library table's current record last on the first shelf under the
    // bookcase's root whose display name is in_ShelfName; with in_bRemoveFirst its entries
    // are taken off the bookcase first. False when there is no such shelf or the insert fails.
    bool PlaceOnShelf(const wstring& in_ShelfName, bool in_bRemoveFirst);
    // Deletes the library record whose ISBN is m_sIsbn (the table stays on it); none: nothing.
    void DeleteLibraryRecord();
    // Removes every bookcase entry of the book; without an object, of the library table's
    // current record (also a record DeleteLibraryRecord just deleted).
    void RemoveFromBookcase(KrdBookDO* in_pBook);
    // The attribute clean-up of the library's book object of m_lBookId (KrdBook::FixAttributes);
    // false without one, or with the clean-up's cause when a write failed.
    [[nodiscard]] bool FixBookAttributes();
    // NAME or ISBN of the library record of m_lBookId; empty when there is none.
    void GetLibraryName(wstring& io_Name);
    void GetLibraryIsbn(wstring& io_Isbn);
    // NAME of the library entry; empty when there is none.
    void GetEntryName(wstring& io_Name);

    // ---- template set
    // The book's set folder; with a suffix the folder is first renamed to its name + suffix (a
    // rename that fails gives its cause to io_pCause as the file functions do, KruFolderTree.h).
    void GetTemplateSource(wstring& io_Path, const wstring* in_pSuffix,
                           plat::Status* io_pCause = nullptr);
    // Whether the book holds a set folder for CopyTemplates and UpdateTemplates to install (a
    // book that names no set, or whose set folder is not there, has nothing to install; their
    // false answer then reports no failure). Reads the set name; renames nothing.
    bool BringsTemplateSet();
    bool CopyTemplates(const wstring* in_pSuffix);
    bool UpdateTemplates(const wstring* in_pSuffix);
    void MoveTemplateIcons(const wstring& in_SetFolder);
    bool CompareTemplateVersions(bool& io_bNotNewer, const wstring& in_SetName,
                                 const wstring& in_SetFolder);

    // ---- fonts
    bool InstallFonts(const wstring* in_pFontsFolder);

    // ---- repair
    bool EnsureTableIndex(std::int32_t in_lKind);
    bool RepairBook(std::int32_t in_lCompilerCallback, bool in_bSkipCompile);
    bool CompileBook(std::int32_t in_lCompilerCallback);
    // Adds the highlight query to each query-type table of the book's template set that lacks
    // it; false when one could not be added (the table keeps why; the others are still done).
    bool AddHighlightQuery();

    // ---- what the steps found
    const wstring& GetIsbn() const { return m_sIsbn; }
    const wstring& GetBookFolderName() const { return m_sBookFolder; }
    const wstring& GetBookPath() const { return m_sBookPath; }
    const wstring& GetTemplateName() const { return m_sTemplateName; }
    const wstring& GetSource() const { return m_sSource; }
    const wstring& GetUserFolder() const { return m_sUserFolder; }
    std::uint32_t GetBookId() const { return m_lBookId; }
    KrdLibrary* GetLibrary() const { return m_pLibrary; }
    KrdTable* GetLibraryTable() const { return m_pLibraryTable.get(); }
    KrdTable* GetEntryTable() const { return m_pEntryTable.get(); }
    // Why the last step that failed failed (see "Causes" above); success before any did.
    const plat::Status& GetLastStatus() const { return m_LastStatus; }

protected:
    // Records why a step failed as the last status: in_Cause, or, when it holds no failure (the
    // step failed before reaching the file or table layer), a failure "cannot <in_What>".
    // Answers false, the step's answer.
    bool Failed(plat::Status in_Cause, const std::string& in_What);
    // Failed with the last status of in_pTable (null: none).
    bool TableFailed(const KrdTable* in_pTable, const std::string& in_What);
    // Opens the user folder's path and the library table (steps 2 and 3 of Prepare).
    bool OpenLibraryTable();
    // Opens folder + "\libentry" as the library entry; empties m_sBookFolderPath on success.
    bool OpenEntryTable(const wstring& in_Folder);
    // Reads a text field of the library entry's first record; false when there is none.
    bool ReadEntryText(const char* in_pField, wstring& io_Value);
    // A text field of the library record of m_lBookId; empty when there is none.
    void ReadLibraryText(const char* in_pField, wstring& io_Value);
    // The first progress report of a copy: (0, total, 0, 0, 0).
    void ReportCopyStart(std::uint32_t in_lTotal);
    // The staged copies: clears leftovers, creates the staging folder, fills it (in_Fill gets
    // the staging folder's narrow path and the Status that takes the cause of its failure),
    // carries the user's files over; removes it on failure.
    template <class Fill>
    bool StageBookFolder(bool in_bCarryUserFiles, Fill in_Fill);
    // The staging and aside folders beside the book folder (no trailing "\"); false when the
    // book folder names no path.
    bool GetStagingPaths(wstring& io_Book, wstring& io_Staging, wstring& io_Aside);
    // Removes a staging folder left behind and restores or removes an aside folder; the cause
    // of a failure goes to io_pCause as the file functions give it (KruFolderTree.h).
    bool ClearStagingLeftovers(plat::Status* io_pCause = nullptr);
    // Copies the user's annotation tables and packets of the installed book into the staging
    // folder; true when there was nothing to carry or all of it arrived.
    bool CarryUserFiles(const wstring& in_Book, const wstring& in_Staging, plat::Status* io_pCause);

    KrdLibrary* m_pLibrary;
    std::unique_ptr<KrdTable> m_pLibraryTable;
    std::unique_ptr<KrdTable> m_pEntryTable;
    std::int32_t m_lTableKind = 1;
    wstring m_sUserFolder;
    wstring m_sBookFolder;
    wstring m_sBookPath;
    wstring m_sIsbn;
    wstring m_sTemplateName;
    wstring m_sBookFolderPath;
    std::uint32_t m_lBookId = 0;
    wstring m_sSource;
    bool m_bInPlace = false;
    bool m_bArchive = true;
    KrdProgressCallback m_pProgress;
    // The staged copy: whether one waits, and the book folder's own path (with its "\")
    // that m_sBookFolderPath goes back to on commit or discard.
    bool m_bStaged = false;
    wstring m_sStagedBookFolderPath;
    // Set when DeleteLibraryRecord found no record of the ISBN: the library table then stands
    // on no record of this book, and RemoveFromBookcase without an object removes nothing.
    bool m_bNoLibraryRecord = false;
    // Why the last step that failed failed (GetLastStatus).
    plat::Status m_LastStatus;
};
