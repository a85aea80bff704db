/*
 * Looks a book up in the library's tables as they stand on disk and turns what it finds into a
 * status. The library supplies a path for a table kind, the path is opened as a separate table,
 * and the unique_ptr closes it when the check returns. The registration check stops at its first
 * failure: the library row first, then the book's own tables. The shelf check is independent of it
 * and matches the bookcase's entries with the shelf the book object names. Nothing is written and
 * no state is kept between calls.
 */
#include "engines/KreHeldBook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "platform/fs/CodePage.h"
#include "storage/KrdTable.h"

namespace {

// The xBase table kind of the object factory (KrdFactory::CreateTable).
constexpr int kXbaseTable = 1;
// BOOKSTAT of a row whose book is being removed.
constexpr std::uint8_t kStatusRemoving = 2;

std::string Shown(const wstring& in_Path) {
    return plat::fs::Cp1252ToUtf8(NarrowText(in_Path));
}

// Paths carry no extension, so ".dbf" is added for the message only. The NotFound code matters to
// callers: KreInstallEngine::LacksItsShelf takes it as a missing shelf place and any other failure
// as no answer.
plat::Status Lacks(const wstring& in_Table, const std::string& in_What) {
    return plat::Status::Failure(plat::ErrorCode::NotFound,
                                 Shown(in_Table) + ".dbf holds no " + in_What);
}

// The table at in_Path, opened on its own; null with the cause when it does not open.
std::unique_ptr<KrdTable> OpenOnItsOwn(const wstring& in_Path, plat::Status& io_Cause) {
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kXbaseTable, in_Path, &io_Cause);
    // A failed open may leave the cause at success; filling it in here keeps a null table from
    // being returned with a status that reads as success.
    if (!pTable && io_Cause.IsOk()) {
        io_Cause = plat::Status::Failure(plat::ErrorCode::Io, "cannot open " + Shown(in_Path));
    }
    return pTable;
}

// The library's table of the kind, opened on its own; null with the cause when it does not.
std::unique_ptr<KrdTable> OpenKind(KrdLibrary& io_Library, int in_lKind, wstring& io_Path,
                                   plat::Status& io_Cause) {
    if (!io_Library.GetKindPath(io_Path, in_lKind, KrdPathLocation::kDataOnly, true) ||
        io_Path.empty()) {
        io_Cause =
            plat::Status::Failure(plat::ErrorCode::NotFound,
                                  "the library names no table of kind " + std::to_string(in_lKind));
        return nullptr;
    }
    return OpenOnItsOwn(io_Path, io_Cause);
}

// Seeks a copy of the ISBN padded to the field's width, while the message uses the book's own
// ISBN. The order of the conditions counts: BOOKSTAT is read from the record the seek stopped on.
// A row being removed (2) is answered like a missing one.
plat::Status CheckRow(KrdLibrary& io_Library, const KrdBookDO& in_Book) {
    wstring path;
    plat::Status cause;
    const std::unique_ptr<KrdTable> pTable =
        OpenKind(io_Library, KrdLibraryKind::kLibraryTable, path, cause);
    if (!pTable) {
        return cause;
    }
    wstring key = in_Book.GetISBN();
    char cStatus = 0;
    if (!pTable->PadToFieldWidth("ISBN", key) || pTable->Seek(key, "ISBN", true) != 0 ||
        pTable->GetChar("BOOKSTAT", cStatus) != 0 ||
        static_cast<std::uint8_t>(cStatus) == kStatusRemoving) {
        return Lacks(path, "row of the book " + NarrowText(in_Book.GetISBN()));
    }
    return {};
}

// A missing file fails the check only for a required table, but a file that is there must open,
// required or not.
plat::Status CheckOwnTables(KrdLibrary& io_Library, KrdBookDO& io_Book) {
    struct Table {
        int m_lKind;
        bool m_bRequired;
    };
    // Every book has its entry and attributes; a compact book may come without its tree.
    for (const Table table : {Table{KrdLibraryKind::kLibEntryTable, false},
                              Table{KrdLibraryKind::kAttributesTable, true},
                              Table{KrdLibraryKind::kMediaTable, false}}) {
        wstring path;
        if (!io_Library.GetBookKindPath(path, table.m_lKind, io_Book.GetBookPath(),
                                        KrdPathLocation::kDataOnly, false) ||
            path.empty()) {
            continue;
        }
        if (!TableFileExists(path, false)) {
            if (!table.m_bRequired) {
                continue;
            }
            return plat::Status::Failure(plat::ErrorCode::NotFound,
                                         "no table " + Shown(path) + ".dbf in the library");
        }
        plat::Status cause;
        // The returned table is a temporary, closed again as soon as the condition is evaluated;
        // only the cause outlives it.
        if (!OpenOnItsOwn(path, cause)) {
            return cause;
        }
    }
    return {};
}

}  // namespace

plat::Status CheckBookShelved(KrdLibrary& io_Library, KrdBookDO& io_Book) {
    const KrdBookShelfDO* pNamed = io_Book.GetBookShelf();
    if (pNamed == nullptr) {
        return {};
    }
    wstring path;
    plat::Status cause;
    const std::unique_ptr<KrdTable> pTable =
        OpenKind(io_Library, KrdLibraryKind::kBookcaseTable, path, cause);
    if (!pTable) {
        return cause;
    }
    const std::uint32_t lBook = io_Book.GetIDValue();
    // The shelves the book's entries stand under; then each looked up and compared with the
    // shelf the book names.
    std::vector<std::uint32_t> parents;
    // Walks the entries in BOOKID order and keeps the parent of each one that is the book's, as a
    // book may stand under several shelves. A book ID of 0 or an empty table leaves the list
    // empty, which ends in the failure below.
    for (bool bMoved = lBook != 0 && pTable->Top("BOOKID") == 0; bMoved && !pTable->IsEof();
         bMoved = pTable->Skip("BOOKID", 1) == 0) {
        std::uint32_t lBookID = 0;
        std::uint32_t lParent = 0;
        if (pTable->GetUInt32("BOOKID", lBookID) == 0 && lBookID == lBook &&
            pTable->GetUInt32("PARENTID", lParent) == 0) {
            parents.push_back(lParent);
        }
    }
    // A second pass, because seeking a shelf by ID moves the same table's position and would
    // derail the walk above. One match is enough: with entries under parents 3 and 9 and the named
    // shelf being 9, parent 3 is passed over and 9 answers success. A parent without a readable
    // record is passed over too.
    for (const std::uint32_t lParent : parents) {
        KrdBookShelfDO shelf;
        if (pTable->SeekUInt32(lParent, "ID", true) == 0 && shelf.ReadRecord(*pTable) &&
            pNamed->IsSame(shelf)) {
            return {};
        }
    }
    wstring name;
    return Lacks(path, "entry of the book " + NarrowText(io_Book.GetISBN()) + " on its shelf \"" +
                           plat::fs::Cp1252ToUtf8(NarrowText(pNamed->GetDisplayName(name, 0))) +
                           "\"");
}

plat::Status CheckBookRegistered(KrdLibrary& io_Library, KrdBookDO& io_Book) {
    // The status tests true on success, so the book's own tables are opened only once its row is
    // found.
    if (plat::Status registered = CheckRow(io_Library, io_Book); !registered) {
        return registered;
    }
    return CheckOwnTables(io_Library, io_Book);
}
