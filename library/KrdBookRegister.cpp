// The book operator's registering: the book's library record written from its library entry,
// its place on a bookshelf, the library told of the new book, and the undoing of a record.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHeldTableLock.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/KrdBookOperator.h"
#include "library/KrdLibrary.h"
#include "storage/KrdTable.h"

namespace {

// The name of the shelf that takes a registered book when the caller asks for it.
const wstring kDefaultShelfName = u"Librarian";

// BOOKPATH of a book that names no folder: its ID as eight lower-case hexadecimal digits.
wstring HexBookPath(std::uint32_t in_lId) {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    wstring path(8, u'0');
    for (int i = 7; i >= 0; --i) {
        path[static_cast<std::size_t>(i)] = kDigits[in_lId & 0xFU];
        in_lId >>= 4U;
    }
    return path;
}

}  // namespace

bool KrdBookOperator::WriteLibraryRecord(bool in_bExisting) {
    if (m_pLibraryTable == nullptr || m_pEntryTable == nullptr) {
        return Failed(
            {}, "write the library record of " + NarrowText(m_sIsbn) + ": the tables are not open");
    }
    wstring name;
    wstring templateName;
    wstring isbn;
    if (!ReadEntryText("NAME", name) || !ReadEntryText("TEMPNAME", templateName) ||
        !ReadEntryText("ISBN", isbn)) {
        return TableFailed(m_pEntryTable.get(), "read the library entry of " + NarrowText(m_sIsbn));
    }
    // An entry table made before these fields existed describes a book of the first kinds.
    std::uint8_t bookType = 1;
    std::uint8_t tableType = 1;
    for (auto [pField, pValue] : {std::pair{"BOOKTYPE", &bookType}, {"TBLTYPE", &tableType}}) {
        if (m_pEntryTable->HasField(pField)) {
            char cValue = 0;
            if (m_pEntryTable->GetChar(pField, cValue) != 0) {
                return TableFailed(m_pEntryTable.get(),
                                   "read the library entry of " + NarrowText(m_sIsbn));
            }
            *pValue = static_cast<std::uint8_t>(cValue);
        }
    }
    const std::string what = "write the library record of " + NarrowText(m_sIsbn);
    if (in_bExisting) {
        if (m_pLibraryTable->GetUInt32("ID", m_lBookId) != 0) {
            return TableFailed(m_pLibraryTable.get(), what);
        }
    } else {
        m_lBookId = m_pLibraryTable->GetRecordCount() == 0 ? 1 : GetNextBookId();
        if (m_lBookId == 0) {
            return TableFailed(m_pLibraryTable.get(), what + ": no book ID is left");
        }
    }
    const wstring bookPath = m_sBookPath.empty() ? HexBookPath(m_lBookId) : m_sBookPath;
    // A longer path would be cut by the field and name another folder than the book's.
    if (bookPath.size() > kBookPathWidth) {
        return Failed(plat::Status::Failure(plat::ErrorCode::TooLong,
                                            "the book path " + NarrowText(bookPath) +
                                                " is longer than the library record holds"),
                      what);
    }
    if (!in_bExisting && (m_pLibraryTable->AppendStart() != 0 || m_pLibraryTable->Blank() != 0)) {
        return TableFailed(m_pLibraryTable.get(), what);
    }
    m_bNoLibraryRecord = false;
    KrdTable& table = *m_pLibraryTable;
    const bool bAssigned =
        table.AssignString("NAME", name) == 0 &&
        table.AssignString("TEMPNAME", templateName) == 0 &&
        table.AssignString("ISBN", isbn) == 0 && table.AssignUInt32("ID", m_lBookId) == 0 &&
        table.AssignString("BOOKPATH", bookPath) == 0 &&
        table.AssignByte("BOOKTYPE", bookType) == 0 &&
        table.AssignByte("TBLTYPE", tableType) == 0 && table.AssignByte("BOOKSTAT", 0) == 0 &&
        table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kBook)) == 0 &&
        table.AssignByte("NEWSTAT", 1) == 0;
    if (!bAssigned || (!in_bExisting && table.Append() != 0)) {
        return TableFailed(&table, what);
    }
    return true;
}

std::uint32_t KrdBookOperator::GetNextBookId() {
    // One past the highest ID in use: an ID freed by a removed book is never handed out
    // again, so that a stored reference to it (the saved reading position) cannot reach
    // another book.
    if (m_pLibraryTable == nullptr) {
        return 0;
    }
    const std::int32_t lCount = m_pLibraryTable->GetRecordCount();
    if (lCount < 0) {
        return 0;
    }
    if (lCount == 0) {
        return 1;
    }
    std::uint32_t lLast = 0;
    if (m_pLibraryTable->Bottom("ID") != 0 || m_pLibraryTable->IsEof() ||
        m_pLibraryTable->GetUInt32("ID", lLast) != 0 || lLast == UINT32_MAX) {
        return 0;
    }
    return lLast + 1;
}

bool KrdBookOperator::Register(bool in_bExisting, bool in_bShelve, bool in_bNewBook) {
    if (!WriteLibraryRecord(in_bExisting)) {
        return false;
    }
    const bool bShelve = in_bShelve && !m_bInPlace;
    if (bShelve && !PlaceOnDefaultShelf(in_bExisting)) {
        if (!in_bExisting) {
            DeleteLibraryRecord();
        }
        return false;
    }
    plat::Status cause;
    if (!m_pLibrary->BookAdded(m_lBookId, m_sBookFolder, in_bNewBook, &cause)) {
        // A record the library cannot load would stay behind as a book nobody can open: the
        // record written here goes again, with the shelf place made for it.
        if (!in_bExisting) {
            DeleteLibraryRecord();
            if (bShelve) {
                RemoveFromBookcase(nullptr);
            }
        }
        return Failed(std::move(cause),
                      "load the book " + NarrowText(m_sBookFolder) + " into the library");
    }
    // The display attributes the pages need (the body's text colour): a book registered
    // without them would keep pages without them for good, so the registration fails with
    // the attribute table's cause, and the run that registers the book again writes them.
    return FixBookAttributes();
}

bool KrdBookOperator::PlaceOnDefaultShelf(bool in_bRemoveFirst) {
    return PlaceOnShelf(kDefaultShelfName, in_bRemoveFirst);
}

bool KrdBookOperator::PlaceOnShelf(const wstring& in_ShelfName, bool in_bRemoveFirst) {
    const std::string what = "place the book " + NarrowText(m_sIsbn) + " on the shelf \"" +
                             NarrowText(in_ShelfName) + "\"";
    if (m_pLibraryTable == nullptr) {
        return Failed({}, what + ": the library table is not open");
    }
    KrdBookDO book(m_pLibrary);
    if (!book.ReadRecord(*m_pLibraryTable)) {
        return TableFailed(m_pLibraryTable.get(), what);
    }
    if (in_bRemoveFirst) {
        RemoveFromBookcase(&book);
    }
    auto* pBookcase =
        dynamic_cast<KrdHierarchicalDS*>(m_pLibrary->CreateDS(KrdDSType::kBookcase, nullptr));
    if (pBookcase == nullptr) {
        return Failed({}, what + ": the bookcase cannot be read");
    }
    bool bPlaced = false;
    if (std::unique_ptr<KrdDO> pRoot = pBookcase->GetRoot()) {
        for (std::uint32_t n = 1;; ++n) {
            std::unique_ptr<KrdDO> pShelf = pBookcase->GetChild(*pRoot, n);
            if (pShelf == nullptr) {
                break;
            }
            wstring shelfName;
            if (pShelf->GetDisplayName(shelfName, 0) == in_ShelfName) {
                auto* pNode = dynamic_cast<KrdHierarchicalDO*>(pShelf.get());
                const std::uint32_t lChildren = pNode != nullptr ? pNode->GetNumChildren() : 0;
                bPlaced = pBookcase->InsertChild(*pShelf, book, lChildren + 1);
                break;
            }
        }
    }
    m_pLibrary->ReleaseDS(pBookcase);
    return bPlaced || Failed({}, what);
}

void KrdBookOperator::DeleteLibraryRecord() {
    if (m_pLibraryTable == nullptr) {
        return;
    }
    wstring key = m_sIsbn;
    // The seek and the deletion hold the table's lock as one step: another process that
    // removes a row and packs the table in between renumbers the records, and the record found
    // would then be another book's.
    KrdHeldTableLock lock(*m_pLibraryTable);
    KrdTableAnswer found = KrdTableAnswer::NoneThere();
    if (lock && m_pLibraryTable->PadToFieldWidth("ISBN", key)) {
        found = m_pLibraryTable->Seek(key, "ISBN", true);
    }
    m_bNoLibraryRecord = !found.IsDone();
    // A row the table could not look for (a damaged index) stays as a row that cannot be
    // deleted does: its cause is kept for whoever reports the removal.
    if (found.IsFailure()) {
        m_LastStatus = found.GetStatus();
        return;
    }
    if (m_bNoLibraryRecord) {
        return;
    }
    if (KrdTableAnswer deleted = m_pLibraryTable->DeleteRecord(-1); !deleted.IsDone()) {
        m_LastStatus = deleted.GetStatus();
    }
}

void KrdBookOperator::RemoveFromBookcase(KrdBookDO* in_pBook) {
    KrdBookCase bookcase;
    bookcase.SetLibrary(m_pLibrary);
    if (in_pBook != nullptr) {
        bookcase.RemoveBookEntries(*in_pBook);
        return;
    }
    // After a DeleteLibraryRecord that found nothing the table stands on some other book.
    if (m_pLibraryTable == nullptr || m_bNoLibraryRecord || m_pLibraryTable->IsEof()) {
        return;
    }
    KrdBookDO book(m_pLibrary);
    if (book.ReadRecord(*m_pLibraryTable)) {
        bookcase.RemoveBookEntries(book);
    }
}

bool KrdBookOperator::FixBookAttributes() {
    const std::string what = "write the display attributes of the book " + NarrowText(m_sIsbn);
    KrdBook* pBook = m_pLibrary->GetBookOfID(m_lBookId);
    if (pBook == nullptr) {
        return Failed({}, what + ": the library holds no such book");
    }
    plat::Status cause;
    return pBook->FixAttributes(&cause) || Failed(std::move(cause), what);
}

void KrdBookOperator::GetLibraryName(wstring& io_Name) {
    ReadLibraryText("NAME", io_Name);
}

void KrdBookOperator::GetLibraryIsbn(wstring& io_Isbn) {
    ReadLibraryText("ISBN", io_Isbn);
}

void KrdBookOperator::ReadLibraryText(const char* in_pField, wstring& io_Value) {
    io_Value.clear();
    if (m_pLibraryTable == nullptr || m_pLibraryTable->SeekUInt32(m_lBookId, "ID", true) != 0 ||
        m_pLibraryTable->GetString(in_pField, io_Value) != 0) {
        io_Value.clear();
    }
}

void KrdBookOperator::GetEntryName(wstring& io_Name) {
    ReadEntryText("NAME", io_Name);
}
