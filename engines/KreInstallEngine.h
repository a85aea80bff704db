// KreInstallEngine: the install stage. For each disk of the set in turn it walks the product
// swap table's records (KrdSwap::GetRecordAt, reached through KreInstallTable) that belong to
// that disk and carries out the install action recorded in each: install in full or compact
// form (2, 3), remove (4), reduce to the compact form (5), extend to the full form (6). While it
// lives it owns the user's library, a control tower over it, a navigator over the library's books
// (type 16) and the bookcase engine that shelves each new book. A new book is found again through a
// navigator connected to the engine's own, after a change notice has made every navigator of the
// library take in the new row.
//
// The engine knows no windows. It reports through three sinks (KreInstallSinks.h) and a
// cancel flag: the progress sink (copies, and the notice of each book), the disk prompter
// (every disk after the first, asked only when a record needs it) and the error sink.
//
// A book is installed all or nothing. A copy fills a staging folder beside the book's folder
// (KrdBookOperator); the installed book, its library row and its shelf place stay as they
// are until the new copy is complete:
// - a book the library holds already: the staged copy is committed once the copy, the fonts
//   and the template set are done; a failed or cancelled copy leaves the old book whole;
// - a new book: the staged copy is committed, the library row written (Register) and the book
//   put on its shelf (KreShelfEngine::PlaceBook); when any of these fails the book's row,
//   shelf entries and folder are taken away again, so that nothing of it stays.
// A process killed in the middle leaves at most a staging folder (or an old folder moved
// aside); OpenLibrary clears them on the next start, and running the stage again completes
// the install. A book whose record is done has its "INSTSTATUS" set in the product's swap
// table to the status its action gives (RecordDone). Running the stage again passes over the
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
//     kMessageBookIncomplete; the run goes on, its result is false);
//   3 the book's files could not be copied or deleted, or the new book could not be shelved;
//     the book is as it was before (reported with kMessageBookFailed and the run goes on;
//     once Cancel was called the run stops instead, without a message);
//   5 the action could not be carried out at all (library or book missing, library row not
//     written, an action outside 1 to 6, a damaged book); reported with kMessageRunStopped,
//     the run stops.
//
// A damaged book (its library entry or attributes table on the disk cannot be read) stops
// the run: the file is first reported with kMessageBookDamaged and its path, and nothing of
// the book stays in the library.
//
// Work left undone is never success: a record whose disk the user gave up, and a record whose
// "DISKNUM" lies outside the set's disks, is reported with kMessageBookLeftOut and makes the
// run's result false. A record's ISBN names folders that are copied into and deleted, so one
// that is not exactly one plain name (IsSingleName) is refused (code 3) before any file is
// touched.
//
// Exceptions of the library and the book operator (KruException, a table that cannot be
// opened: a damaged book) pass through the engine after the book in hand has been undone.
// One thread: the sinks are called on it, inside Run.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdBookAdder;
class KrdBookDO;
class KrdLibrary;
class KreInstallRecord;
class KreInstallTable;
class KreDiskPrompter;
class KreErrorSink;
class KreProgressSink;
class KreShelfEngine;
class KrnControlTower;
class KrnDONav;

class KreInstallEngine {
public:
    // Result codes of InstallBook (see above).
    static constexpr int kDone = 0;
    static constexpr int kDoneIncomplete = 1;
    static constexpr int kBookFailed = 3;
    static constexpr int kRunStops = 5;

    // Message numbers handed to the error sink with the book's display name (or, for
    // kMessageLibraryNotOpened, the product folder).
    static constexpr std::uint8_t kMessageBookFailed = 136;
    static constexpr std::uint8_t kMessageBookLeftOut = 150;
    static constexpr std::uint8_t kMessageBookIncomplete = 151;
    static constexpr std::uint8_t kMessageRunStopped = 152;
    static constexpr std::uint8_t kMessageLibraryNotOpened = 153;
    static constexpr std::uint8_t kMessageBookDamaged = 154;

    // Keeps the swap object (the installer's KrdSwap, not owned; it names the source folder,
    // the disk's root, and the product folder, and hands out the records) and opens the library
    // (OpenLibrary; a failure is Run's to report).
    explicit KreInstallEngine(KreInstallTable* in_pSwap);
    // Closes the library (CloseLibrary).
    ~KreInstallEngine();
    KreInstallEngine(const KreInstallEngine&) = delete;
    KreInstallEngine& operator=(const KreInstallEngine&) = delete;

    void SetProgressSink(KreProgressSink* in_pSink) { m_pProgress = in_pSink; }
    void SetErrorSink(KreErrorSink* in_pSink) { m_pErrors = in_pSink; }
    void SetDiskPrompter(KreDiskPrompter* in_pPrompter) { m_pDiskPrompter = in_pPrompter; }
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
    // largest DISKNUM). True when every record with work to do was carried out with code 0.
    // Without a library the run reports kMessageLibraryNotOpened and answers false before
    // the first record.
    bool Run();
    // One record's action; the code (see above). The progress sink hears of the record first.
    int InstallBook(const KreInstallRecord& in_Record);
    // Asks the disk prompter for the record's disk; false without a prompter.
    bool RequestDisk(const KreInstallRecord& in_Record);
    // Tells the error sink, when one is set.
    void ReportError(std::uint8_t in_Message, const wstring& in_Name);

private:
    int AddBook(const KreInstallRecord& in_Record);
    int RemoveBook(const KreInstallRecord& in_Record);
    int MakeCompact(const KreInstallRecord& in_Record);
    int MakeFull(const KreInstallRecord& in_Record);
    // The steps of a new book after its copy: commit, register, shelve; undone on failure.
    int AddNewBook(KrdBookAdder& io_Adder, const wstring& in_Isbn, bool in_bComplete);
    // Puts the registered book on its shelf through a navigator connected to the engine's
    // own: kDone, kRunStops when the navigators do not hold it, kBookFailed when it could not
    // be placed.
    int ShelveNewBook(KrdBookDO& io_Book);
    // Writes the status the record's action gives into the product's swap table (row in_lRow).
    void RecordDone(const KreInstallRecord& in_Record, int in_lRow);
    // Takes a new book's row, shelf entries, folder and loaded book away again.
    void RollBackNewBook(KrdBookAdder& io_Adder, const wstring& in_Isbn);
    // An adder for a record of actions 2, 3 and 6: the progress sink wired in, the disk's book
    // folder as source, begun. Null when Begin fails.
    std::unique_ptr<KrdBookAdder> BeginDiskBook(const wstring& in_Isbn);
    // When the table (base path) exists but cannot be opened, reports it as damaged: true.
    bool ReportIfDamaged(const wstring& in_Table);
    // Clears the staging and aside folders left in the Books folder.
    void ClearLeftovers();
    bool IsCdless() const;

    KreInstallTable* m_pSwap;
    std::unique_ptr<KrdLibrary> m_pLibrary;
    std::unique_ptr<KrnControlTower> m_pControlTower;
    std::unique_ptr<KrnDONav> m_pNavigator;
    std::unique_ptr<KreShelfEngine> m_pShelfEngine;
    KreProgressSink* m_pProgress = nullptr;
    KreErrorSink* m_pErrors = nullptr;
    KreDiskPrompter* m_pDiskPrompter = nullptr;
    bool m_bCancel = false;
};
