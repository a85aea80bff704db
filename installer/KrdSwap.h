// KrdSwap: the installer's view of the swap tables.
//
// A disk set's source folder holds "Data\swap", the set's swap table (disk-set layout: one
// record per book with its disk, sizes and version). The product folder holds its own
// "Data\swap" (product layout) that adds each book's install status in the user's library and
// the install action chosen for it. KrdSwap builds the product table from the set's table at
// every start of the choice stage, works out statuses and default actions, sums the space each
// install level needs, writes the chosen actions and hands the records out by list row.
//
// Paths: the swap table of a folder is folder\Data\swap; the user's library table is
// product\Data\library; an installed book's folder is product\Data\Books\<ISBN>, with its
// "attributes" and "viewdata" tables.
//
// Levels, as the callers use them: 1 nothing to do, 2 every book in full, 3 every book in
// compact form, 4 each book's default, 5 nothing for every book (SetInstallLevel only).
//
// Records with DISKNUM 0 belong to earlier disk sets: they stay in the product table with
// ROWNUM 0 and are never listed, summed or changed. Listed records have ROWNUM 1, 2, 3 ... in
// the order of their names.
//
// The ISBN of a set's record names folders that the install copies into and deletes, so a
// record whose ISBN is not exactly one plain name (IsSingleName) is left out of the build and
// reported through the message callback (kUnsafeIsbnMessage, the ISBN as text 1).
//
// Failures: a swap or library table that cannot be opened or created, and a record of the
// product table that cannot be read or written while the table is built or a level is set, throw
// KruException code 9 with the table's path and the cause; nothing here catches the table
// layer's exceptions.
//
// The object opens tables for one operation at a time, except the row list (the product table
// in row order) that GetRecordAt, UpdateRecordByRow and GetRowCount each open on first use and
// keep. SetFolders and BuildTable close it (the folders or the rows change); the next row
// access opens it again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engines/KreInstallTable.h"
#include "foundation/WideString.h"
#include "storage/KrdCompiler.h"

class KrdDO;
class KreInstallRecord;
class KrdSwapDO;
class KrdTagListDS;

class KrdSwap : public KrdCompiler, public KreInstallTable {
public:
    // ---- KreInstallTable (GetSourceFolder, GetProductFolder and UpdateRecordByRow of a swap
    // record are declared below)
    std::unique_ptr<KreInstallRecord> GetInstallRecordAt(int in_lRow) override;
    // A record that is no swap record: false.
    bool UpdateRecordByRow(KreInstallRecord& io_Record, int in_lRow) override;

    // The level of SetInstallLevel that records nothing for every book.
    static constexpr int kLevelNothing = 5;

    // Sent (kNotify) for a set's record whose ISBN is no plain folder name; text 1 the ISBN.
    static constexpr std::int32_t kUnsafeIsbnMessage = 165;
    // Asked by FillRecordFromBook when a book's ISBN differs from its folder's name; text 1 the
    // folder name, text 2 the ISBN.
    static constexpr std::int32_t kIsbnMismatchMessage = 162;
    // A book whose copy size for a full install reaches this many bytes (its low 20 bits
    // cleared) defaults to the compact form (40 MiB).
    static constexpr std::uint32_t kFullInstallLimit = 41943040;

    KrdSwap();
    ~KrdSwap() override;

    // Keeps copies of the set's source folder and the product folder.
    void SetFolders(const wstring& in_SourceFolder, const wstring& in_ProductFolder);
    wstring GetSourceFolder() const override { return m_SourceFolder; }
    wstring GetProductFolder() const override { return m_ProductFolder; }
    // Appends "Data" and "swap", each after a backslash.
    static void GetSwapTablePath(wstring& io_Folder);

    // Builds the product table from the set's table: resets the product table (every record
    // DISKNUM, ROWNUM, INSTSTATUS and INSTACTION 0) or creates it; then for each record of the
    // set, in record order, takes its status (7 for a book new to the product table, else
    // GetInstallStatus) and its default action, and writes the whole record into the product
    // table; finally numbers the rows of the records on the disks in name order.
    void BuildTable();
    // The install status (1 to 7) of a book against the user's library list (in "ISBN" order):
    // 7 when the library lacks the ISBN; otherwise full or compact by whether the installed
    // book has a "viewdata" table, and up to date, older on the disk or newer on the disk by
    // the versions: the installed "Update Version #" and "Original Version #" against the
    // record's version, each taken as an unsigned 16-bit number. The record's ISBN must be a
    // single name (BuildTable checks it). A library whose index cannot be searched throws code 9
    // with the cause (a book it cannot find is not taken for one it lacks).
    int GetInstallStatus(const KrdSwapDO& in_Record, KrdTagListDS& io_Library);
    // A book's default level: 1 for a null record; for status 3, 6 or 7, 2 when the book fits
    // kFullInstallLimit and 3 otherwise; for status 4, 2 when it fits and 1 otherwise; 1 for
    // any other status.
    static int GetDefaultLevel(const KrdSwapDO* in_pRecord);
    // The bytes that the books on the disks take after the level, summed over the records with
    // a DISKNUM other than 0, each book's whole resulting size (installed books included):
    // level 1 the recorded actions' results, 2 every book full, 3 every book compact, 4 the
    // recorded action's result for books whose default level is not 1 and the present status
    // for the others; 0 for any other level. 64-bit: a set may well exceed 4 GiB.
    std::int64_t RequiredSize(int in_lLevel);
    // Writes the level's action into every record on the disks: 2 for level 2, 3 for level 3,
    // the default level for level 4, 1 for level 5; other levels change nothing. True; a
    // record that cannot be written throws code 9.
    bool SetInstallLevel(int in_lLevel);

    // The choice's confirmation. BuildTable writes each book's default action, and the
    // book-by-book dialog writes each edit, straight into the product table: a choice stage
    // killed before its outcome is recorded would leave actions that no one confirmed for the
    // install stage to carry out. So the stage marks the table as being chosen (the file
    // "swap.choosing" beside it) before it builds it, and takes the mark away once the choice,
    // or nothing, is recorded.
    // Writes the mark (the product's "Data" folder made when missing); throws code 9 naming
    // the mark and its cause when it cannot be written.
    void MarkChoiceBegun();
    // Takes the mark away.
    void MarkChoiceRecorded();
    // When the mark is there: nothing recorded for every book (level 5) and the mark taken
    // away; true. False when there was no mark.
    bool DropUnconfirmedChoice();

    // The record of list row in_lRow (0 = first), new and the caller's; null when no record
    // has that row.
    std::unique_ptr<KrdSwapDO> GetRecordAt(int in_lRow);
    // Writes the record into the record of list row in_lRow; false when there is none.
    bool UpdateRecordByRow(KrdSwapDO& io_Record, int in_lRow);
    // The number of records in the product table, those of earlier sets included.
    int GetRowCount();
    // The product table's last failure (KreInstallTable).
    plat::Status GetLastFailure() override;

    // ---- authoring: filling a disk set's swap table from the books of its disks
    // [ProductInformation] in_pKey of the disk folder's Setup\Product.ini; true when not empty.
    static bool ReadDiskIniValue(const wstring& in_DiskFolder, const char* in_pKey,
                                 std::string& io_Value);
    // "Disk_Name", widened; true when not empty.
    static bool ReadDiskName(const wstring& in_DiskFolder, wstring& io_Name);
    // "No_of_disks" as a decimal number; 1 when missing.
    static int ReadNumberOfDisks(const wstring& in_DiskFolder);
    // Fills the record from the book folder books folder\book name: NAME and ISBN from its
    // "libentry" table's first record (the ISBN with capitalised words; both empty when the
    // table cannot be opened, which is first asked as kTableStepFailedMessage with the table's
    // path and the cause), VERSION from its "Update Version #" attribute and the four
    // sizes (MeasureBookSizes). When the ISBN differs from the folder name it asks
    // kIsbnMismatchMessage and answers false with the record unchanged. Disk name and number
    // are the caller's to set.
    bool FillRecordFromBook(const wstring& in_BooksFolder, const wstring& in_BookName,
                            KrdSwapDO& io_Record);
    // The record's four sizes, in bytes, measured in the book folder: full = the whole tree
    // less the subfolders beginning with "MAC QUERY", "MAC FONTS" and "MAC TEMPLATE" (never
    // installed); view data = the files "viewdata.*"; data folders = the subfolders beginning
    // with "data"; compact = full less view data, data folders and the subfolders beginning
    // with "ExternalFiles". A difference that would go below 0 stops at 0.
    static void MeasureBookSizes(const wstring& in_BookFolder, KrdSwapDO& io_Record);
    // The user's library record of the record's ISBN, or null (also when the library table
    // cannot be opened).
    std::unique_ptr<KrdDO> FindLibraryRecord(const KrdSwapDO& in_Record);

private:
    wstring ProductSwapPath() const;
    // The mark of a choice being made (see MarkChoiceBegun).
    std::string ChoiceMarkPath() const;
    wstring LibraryPath() const;
    wstring InstalledBookFolder(const wstring& in_ISBN) const;
    // Opens the row list when it is not open.
    KrdTagListDS& RowList();

    wstring m_SourceFolder;
    wstring m_ProductFolder;
    std::unique_ptr<KrdTagListDS> m_pRowList;
};
