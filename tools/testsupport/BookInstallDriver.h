// BookInstallDriver: the tests' stand-in for the install engine's work on one swap record of
// a disk set, driving a book adder in the engine's order, so that the adder's steps can be
// checked together as the engine will run them.
//
// Actions 2 and 3: a progress callback is set and the adder is begun on the disk's book
// folder (the secondary data folder's "Books\<ISBN>\"); the book is looked for in the library;
// the full copy (its size and whether the data folders come along from the record, as the
// engine reads them) or the compact copy fills the staged book folder; the further steps of
// the book follow (fonts, template set); the staged folder is committed; a new book is then
// registered (its library record, the library loads it) and placed on the shelf its record
// names, as the shelf engine does. A failed registration or placement of a new book removes
// its record, shelf entries and folder again. Action 6 completes a compact
// book with the disk's view-data files; action 5 makes an installed book compact.
//
// Results, as the engine's: 0 done; 3 the copy (or the compact step) failed, the library as
// it was (only the staged folder is removed); 5 a failure that ends the run.
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/WideString.h"
#include "storage/KrdCompiler.h"

class KrdBookAdder;
class KrdBookShelfDO;
class KrdLibrary;
class KrdSwapDO;

namespace quillora::testing {

class BookInstallDriver {
public:
    explicit BookInstallDriver(KrdLibrary& io_Library) : m_Library(io_Library) {}

    // The engine's progress callback (actions 2, 3 and 6); none by default.
    void SetProgress(KrdProgressCallback in_Progress) { m_Progress = std::move(in_Progress); }
    // Whether the product runs without its disk (the data folders are then always copied).
    void SetCdless(bool in_bCdless) { m_bCdless = in_bCdless; }

    // Carries out the record's action for its book; the engine's result.
    int Run(const KrdSwapDO& in_Record);

    // The byte count of the last copy.
    std::int32_t GetCounter() const { return m_lCounter; }

private:
    int RunCopy(const KrdSwapDO& in_Record);
    int RunMakeCompact(const KrdSwapDO& in_Record);
    int RunComplete(const KrdSwapDO& in_Record);
    // The shelf engine's placing of a new book: last on the shelf its record names (made
    // when missing), then no longer new (NEWSTAT 0). False when the book or shelf is not there.
    bool PlaceNewBook(KrdBookAdder& io_Adder, const wstring& in_Isbn);
    // Adds a shelf last under the bookcase's root.
    bool AddShelf(KrdBookShelfDO& io_Shelf);
    // Removes the committed folder of a new book whose registration failed.
    static void RemoveNewBookFolder(KrdBookAdder& io_Adder);
    // The disk's book folder of the ISBN.
    wstring DiskBookFolder(const wstring& in_Isbn);

    KrdLibrary& m_Library;
    KrdProgressCallback m_Progress;
    bool m_bCdless = false;
    std::int32_t m_lCounter = 0;
};

}  // namespace quillora::testing
