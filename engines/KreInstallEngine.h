// KreInstallEngine: the install stage. For each disk of the set in turn it walks the product
// swap table's records (KrdSwap::GetRecordAt, reached through KreInstallTable) that belong to
// that disk and carries out the install action recorded in each: install in full or compact
// form (2, 3), remove (4), reduce to the compact form (5), extend to the full form (6). While it
// lives it owns the user's library, a control tower over it, a navigator over the library's books
// (type 16) and the bookcase engine that shelves each new book. A new book is found again through a
// navigator connected to the engine's own, after a change notice has made every navigator of the
// library take in the new row.
//
// The engine knows no windows. It reports through four callbacks (KreInstallSinks.h) and a
// cancel flag: the progress callback (the copies), the book callback (each record before its
// action), the error callback (each book whose action failed) and the disk-swap callback
// (every disk after the first, asked only when a record needs it).
//
// A book is installed all or nothing. A copy fills a staging folder beside the book's folder
// (KrdBookOperator); the installed book, its library row and its shelf place stay as they
// are until the new copy is complete:
// - a book the library holds already: the staged copy is committed once the copy, the fonts
//   and the template set are done; a failed or cancelled copy leaves the old book whole;
// - a new book: the staged copy is committed, the library row written (Register) and the book
//   put on its shelf (KreShelfEngine::PlaceListedBook); when the commit or the registration fails,
//   or the registered book cannot be found again, the book's row, shelf entries and folder
//   are taken away again (RollBackAdd), so that nothing of it stays.
// A process killed in the middle leaves at most a staging folder (or an old folder moved
// aside); OpenLibrary clears them on the next start, and running the stage again completes
// the install. A book whose record is done (code 0) has its "INSTSTATUS" set in the product's
// swap table to the status its action gives (RecordDone). Running the stage again passes over the
// records so marked (the choice never records an action whose status the book has already),
// and tells a book that an earlier run had in hand (its record still says "not installed")
// from one the library held before: the first, found registered, gets the rest of what its
// registration gives (repaired attributes, a shelf place when it is on none); the second
// keeps its shelf places as the user left them, none included.
//
// Disk 1 is looked for before its first record, as every later disk is asked for: a drive
// that still holds another disk of the set (the last one of an earlier run) is asked to take
// disk 1 (KreDiskPrompter::IsDiskInDrive, then RequestDisk).
//
// Result codes of one record (InstallBook):
//   0 done;
//   1 done, but the book's fonts or template set could not be installed (reported with
//     kMessageBookIncomplete; the run goes on, its result is false); the record is not marked
//     done, so that the next run installs the book again and completes it;
//   3 the book's files could not be copied or deleted; the book is as it was before
//     (reported with kMessageBookFailed and the run goes on; once Cancel was called the run
//     stops instead, without a message);
//   4 the new book's shelf place could not be written (another program holds the bookcase
//     table, or it is read-only): the book is taken out again, reported with
//     kMessageBookNotShelved and the cause, and the run goes on; a later run installs it;
//   5 the action could not be carried out at all (library or book missing, library row not
//     written, an action outside 1 to 6, a damaged book); reported with kMessageRunStopped,
//     the run stops.
//
// A row of the product's table that the table cannot give (another program holds its index) is
// no end of the table: the run stops there, reported with kMessageRunStopped, the row
// and the table's cause.
//
// A damaged book (its library entry or attributes table on the disk cannot be read) stops
// the run: the file is first reported with kMessageBookDamaged and its path, and nothing of
// the book stays in the library.
//
// A new book is put on the shelf its attributes (or its template set) name; a book that names
// none is installed all the same and stays on no shelf. A book that names a shelf and does not
// stand on it once its steps are done (the bookcase table could not be written, or the edit
// failed, code 4) is not installed: a book reported installed is on the shelf it names.
//
// What a book's steps answered is not its outcome: after them the library's tables are read
// (KreHeldBook.h) for the book's row, its own tables and, for a book new to the library, its
// entry on the shelf it names; a book they do not hold so is not installed, with what they
// lack (or the write that failed) as its cause. A record an earlier run marked done whose book
// the library holds on none of the shelf it names, still new (never placed: a placement marks
// the book seen, so a book the user took off its shelves is not meant), is not carried out: a
// shelf place an earlier version of the install could not write and counted done all the
// same. The run shelves the book from the library, without its disk.
//
// Records that are not carried out are not reported one by one: those of a disk the user gave
// up (the disk is not asked for again in the run) and those whose "DISKNUM" lies outside the
// set's disks do not change the run's result; those of a disk that could not be asked for
// (KreDiskPrompter::CanAskForDisks) make it false ("No_of_disks " 0: none is carried out). The
// run lists them with the reason (GetLeftOutBooks), for a host that closes with a summary.
//
// A record's ISBN names folders that are copied into and deleted, so one that is not exactly
// one plain name (IsSingleName) is refused (code 3) before any file is touched.
//
// Exceptions of the library and the book operator (KruException, a table that cannot be
// opened: a damaged book) pass through the engine after the book in hand has been undone.
// One thread: the callbacks are called on it, inside Run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdBookAdder;
class KrdBookDO;
class KrdLibrary;
class KreInstallRecord;
class KreInstallTable;
class KreBookSink;
class KreDiskPrompter;
class KreErrorSink;
class KreProgressSink;
class KreShelfEngine;
class KrnControlTower;
class KrnDONav;
class KruWorkFolderUse;

// A record the run did not carry out, and why.
struct KreLeftOutBook {
    enum class Reason {
        kDiskGivenUp,      // the user gave up the book's disk
        kNoDiskOfSet,      // its "DISKNUM" is 0 or above the set's disk count
        kCancelled,        // the run was cancelled while the book was in hand: it was undone
        kDiskNotAsked,     // its disk could not be asked for (the source is on no disk drive)
        kDiskNotAnswered,  // its disk was asked for, and no one could answer the prompt
    };
    wstring m_Name;  // the record's display name (its ISBN when it has none)
    wstring m_Isbn;
    std::uint8_t m_DiskNumber = 0;
    Reason m_Reason = Reason::kDiskGivenUp;
};

class KreInstallEngine {
public:
    // Result codes of InstallBook (see above).
    static constexpr int kDone = 0;
    static constexpr int kDoneIncomplete = 1;
    static constexpr int kBookFailed = 3;
    static constexpr int kBookNotShelved = 4;
    static constexpr int kRunStops = 5;

    // Message numbers handed to the error callback with the book's display name (or, for
    // kMessageLibraryNotOpened, the product folder). kMessageBookLeftOut is not sent by the
    // engine: it is the resource library's words for a book of GetLeftOutBooks.
    static constexpr std::uint8_t kMessageBookFailed = 136;
    static constexpr std::uint8_t kMessageBookLeftOut = 150;
    static constexpr std::uint8_t kMessageBookIncomplete = 151;
    static constexpr std::uint8_t kMessageRunStopped = 152;
    static constexpr std::uint8_t kMessageLibraryNotOpened = 153;
    static constexpr std::uint8_t kMessageBookDamaged = 154;
    static constexpr std::uint8_t kMessageBookNotShelved = 156;

    // Keeps the swap object (the installer's KrdSwap, not owned; it names the source folder,
    // the disk's root, and the product folder, and hands out the records) and opens the library
    // (OpenLibrary; a failure is Run's to report).
    explicit KreInstallEngine(KreInstallTable* in_pSwap);
    // Closes the library (CloseLibrary).
    ~KreInstallEngine();
    KreInstallEngine(const KreInstallEngine&) = delete;
    KreInstallEngine& operator=(const KreInstallEngine&) = delete;

    // The callbacks (none is owned; null: none).
    void SetProgressCallback(KreProgressSink* in_pSink) { m_pProgress = in_pSink; }
    void SetBookCallback(KreBookSink* in_pSink) { m_pBook = in_pSink; }
    void SetErrorCallback(KreErrorSink* in_pSink) { m_pErrors = in_pSink; }
    // The disk-swap callback; the prompter is also its context (KrgSwapCD registers itself).
    void SetSwapCallback(KreDiskPrompter* in_pPrompter) { m_pDiskPrompter = in_pPrompter; }
    // Ends the run after the book in hand: its copy stops at the next progress report.
    void Cancel() { m_bCancel = true; }
    bool IsCancelled() const { return m_bCancel; }

    // Opens the user's library as the install needs it: program folder the product folder,
    // user folder its work folder (GetWorkFolder), secondary data folder the source folder's
    // "Data", mode 4, the books loaded; then the control tower over it, the navigator over the
    // library's books and the bookcase engine on the tower (made anew at every call, so that
    // none outlives the library it serves). Staging folders and
    // moved-aside folders that a killed run left in the library's Books folder are cleared
    // (a moved-aside book whose folder is missing is put back). False, with no library, when
    // the work folder or the library cannot be made.
    bool OpenLibrary();
    // Deletes the bookcase engine, the navigator, the control tower, then the library.
    void CloseLibrary();
    // The control tower; opens the library first when there is none. Null when that fails.
    KrnControlTower* GetControlTower();
    KrdLibrary* GetLibrary() const { return m_pLibrary.get(); }
    KreShelfEngine* GetShelfEngine() const { return m_pShelfEngine.get(); }
    // The navigator over the library's books (type 16); null without a library.
    KrnDONav* GetNavigator() const { return m_pNavigator.get(); }

    // Carries out the whole swap table, disk by disk, records in row order (but those an
    // earlier run carried out, see above). The disk count is
    // [ProductInformation] "No_of_disks " of settings file 0 (1 when missing; at most 255, the
    // largest DISKNUM; 0: nothing is carried out). True when every record that was carried out
    // gave code 0; records left out (see above) leave the result as it is. Without a library
    // the run reports kMessageLibraryNotOpened and answers false before the first record.
    bool Run();
    // The records the last Run left out: those on no disk of the set, then those of given-up
    // disks in the order the run met them, and last the book a cancel undid.
    const std::vector<KreLeftOutBook>& GetLeftOutBooks() const { return m_LeftOut; }
    // One record's action; the code (see above). The book callback hears of the record first.
    int InstallBook(const KreInstallRecord& in_Record);
    // Whether an earlier run carried the record out to its end: its status is the one its
    // action gives, and its book, when the library holds it, is not missing from the shelf it
    // names (see above). The host's count of the books to do asks this too.
    bool IsCarriedOut(const KreInstallRecord& in_Record);
    // Asks the disk-swap callback for the record's disk; false without one.
    bool RequestDisk(const KreInstallRecord& in_Record);
    // Tells the error callback, when one is set.
    void ReportError(std::uint8_t in_Message, const wstring& in_Name,
                     const plat::Status& in_Cause = {});

private:
    // Keeps in_Cause as the book's cause (m_BookCause) when it is a failure and the book has
    // none yet: the first step that fails names the cause, not the clean-up after it.
    void KeepCause(const plat::Status& in_Cause);
    // The cause a failed book's message names: the book's cause (in_Cause); a full disk says
    // how much the book needs and how much is free.
    plat::Status CauseOfFailure(const plat::Status& in_Cause,
                                const KreInstallRecord& in_Record) const;
    int AddBook(const KreInstallRecord& in_Record);
    int RemoveBook(const KreInstallRecord& in_Record);
    int MakeCompact(const KreInstallRecord& in_Record);
    int MakeFull(const KreInstallRecord& in_Record);
    // The steps of a new book after its copy: commit, register, shelve; undone on failure.
    int AddNewBook(KrdBookAdder& io_Adder, const wstring& in_Isbn, bool in_bComplete);
    // Puts the registered book on its shelf through a navigator connected to the engine's
    // own: kDone once the placement was tried (whether the book stands there is
    // CheckOutcome's to say), kBookNotShelved when it names a shelf and the bookcase table
    // cannot be written (the cause kept in m_BookCause for the book's message), kRunStops when
    // the navigators do not hold it or its attributes table is damaged.
    int ShelveNewBook(KrdBookDO& io_Book);
    // A record done by an earlier run whose book the library holds but not on the shelf it
    // names (LacksItsShelf): the book is shelved, then checked.
    int ShelveHeldBook(const KreInstallRecord& in_Record);
    bool LacksItsShelf(const KreInstallRecord& in_Record);
    // What the library's tables hold of the book after its steps: kDone when its row and its
    // own tables are there and, with in_bOnItsShelf, it stands on the shelf it names;
    // kRunStops (row or tables missing) or kBookNotShelved otherwise, the cause kept.
    int CheckOutcome(const wstring& in_Isbn, bool in_bOnItsShelf);
    // The last failure of the bookcase's shared table (a write an edit of the navigator's
    // made and the table refused); success when none.
    plat::Status BookcaseWriteFailure() const;
    // The removal's navigator steps: the book off every shelf of the bookcase, then out of
    // the binders' book list (the shelf engine's deletions, announced to every navigator).
    void RemoveFromShelves(KrnControlTower* in_pTower, KrdBookDO* in_pBook);
    void RemoveFromBookList(KrnControlTower* in_pTower, KrdBookDO* in_pBook);
    // Why the disk that RequestDisk did not bring is missing: given up by the user, not asked
    // for, or asked for with no one to answer.
    KreLeftOutBook::Reason WhyDiskIsMissing() const;
    // Reports that the row of the product's table (0 the first) cannot be read, with the
    // table's cause, as the run's stop; false, Run's answer.
    // Whether the product's table answered no record because it could not be read (its last
    // failure is neither none nor a key not found), not because the rows ended.
    bool IsRowUnread();
    bool StopAtUnreadRow(int in_lRow);
    // Adds the record to the books left out.
    void LeaveOut(const KreInstallRecord& in_Record, KreLeftOutBook::Reason in_Reason);
    // Writes the status the record's action gives into the product's swap table (row in_lRow).
    void RecordDone(const KreInstallRecord& in_Record, int in_lRow);
    // Undoes a failed add. Without in_NewIsbn only the adder's staging folder goes: a book the
    // library held stays whole (its folder, row and shelf places). With the ISBN of a new book
    // whose copy was committed, the book's row, shelf entries, folder and loaded book go too.
    void RollBackAdd(KrdBookAdder& io_Adder, const wstring& in_NewIsbn = wstring());
    // An adder for a record of actions 2, 3 and 6: the progress callback wired in, the disk's book
    // folder as source, begun. Null when Begin fails.
    std::unique_ptr<KrdBookAdder> BeginDiskBook(const wstring& in_Isbn);
    // Why the library's table of the kind (KrdLibraryKind) cannot be opened now; success when
    // it opens.
    plat::Status LibraryTableStatus(int in_lKind) const;
    // Why a record of the library's table of the kind cannot be written now: another program
    // holds its lock (waited for as a write waits for it). Success when every record can be
    // locked, or the table does not open (LibraryTableStatus says why).
    plat::Status LibraryRecordsStatus(int in_lKind) const;
    // The cause a stopped book's message names: the book's cause (m_BookCause), else a library
    // table that cannot be opened; success when none is known.
    plat::Status CauseOfStop() const;
    // When the table (base path) exists but cannot be opened, reports it as damaged: true.
    // The table's reason becomes the book's cause (KeepCause).
    bool ReportIfDamaged(const wstring& in_Table);
    // ReportIfDamaged for the book's attribute table.
    bool ReportIfAttributesDamaged(KrdBookDO& io_Book);
    // Clears the staging and aside folders left in the Books folder.
    void ClearLeftovers();
    bool IsCdless() const;

    KreInstallTable* m_pSwap;
    // The install's use of the work folder (the library's user folder), held while the engine
    // lives, so that a reader closing beside it leaves the folder alone.
    std::unique_ptr<KruWorkFolderUse> m_pWorkFolderUse;
    std::unique_ptr<KrdLibrary> m_pLibrary;
    std::unique_ptr<KrnControlTower> m_pControlTower;
    std::unique_ptr<KrnDONav> m_pNavigator;
    std::unique_ptr<KreShelfEngine> m_pShelfEngine;
    KreProgressSink* m_pProgress = nullptr;
    KreBookSink* m_pBook = nullptr;
    KreErrorSink* m_pErrors = nullptr;
    KreDiskPrompter* m_pDiskPrompter = nullptr;
    bool m_bCancel = false;
    std::vector<KreLeftOutBook> m_LeftOut;
    // Why the book in hand failed: the Status of its first step that failed (the adder's
    // GetLastStatus, the library's GetLastRemovalStatus), or what a step of the engine found
    // itself (the bookcase table that could not be written); cleared before each book.
    plat::Status m_BookCause;
};
