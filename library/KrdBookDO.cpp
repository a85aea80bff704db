/*
 * Represents one book as a data object, read from the book's own row or from a bookcase row that
 * points to it. A bookcase row gives the entry's ID and the book's ID; the other fields then come
 * from the loaded book's record or, failing that, the library table. The book ID ties the rest
 * together: it finds the loaded book, which answers the forwarding getters and setters, and the
 * library row that holds the status. A requested status or removal is first noted on the object
 * and carried out by CommitStatus. The shelf and overview objects are built on first request and
 * kept.
 */
#include "library/KrdBookDO.h"

#include <functional>
#include <utility>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHeldTableLock.h"
#include "datamodel/KrdIdentityField.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookAnnotationPacket.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryHooks.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"

namespace {

// Field names go to reads and stores, tag names to seeks and moves through an index. Some pairs
// share their spelling, so mind which of the two a call takes.
const char* const kIDField = "ID";
const char* const kIDTag = "ID";
const char* const kBookIDField = "BOOKID";
const char* const kBookIDTag = "BOOKID";
constexpr const char* kStatusField = "BOOKSTAT";
constexpr const char* kNewField = "NEWSTAT";
const char* const kPathField = "BOOKPATH";
const char* const kBookTypeField = "BOOKTYPE";
const char* const kTempNameField = "TEMPNAME";
const char* const kTableTypeField = "TBLTYPE";
const char* const kISBNField = "ISBN";
const char* const kISBNTag = "ISBN";
const char* const kNameField = "NAME";

// The marker of the rewritable-CD drive, which may answer only after the record was read.
constexpr char16_t kRewritableCDMarker[] = u"<CDW>";

// The byte of a one-character field; false when it cannot be read.
bool ReadByte(KrdTable& io_Table, const char* in_pField, std::uint8_t& io_Value) {
    // GetChar answers 0 on success. On failure io_Value keeps what it held, so a caller must test
    // the answer before using the value.
    char cValue = 0;
    if (io_Table.GetChar(in_pField, cValue) != 0) {
        return false;
    }
    // A plain char may be signed: a stored byte 0xFF can arrive as -1, and the cast makes it 255
    // again.
    io_Value = static_cast<std::uint8_t>(cValue);
    return true;
}

// The loaded book's answer through one of its operations; in_NoBook when no book is loaded.
template <typename Result, typename Operation, typename... Arguments>
Result AskBook(KrdBook* in_pBook, Result in_NoBook, Operation in_pOperation,
               Arguments&&... in_Arguments) {
    // Result is deduced from in_NoBook alone, so the default that a caller passes also fixes the
    // return type. The operation's own result is converted to it. Arguments are forwarded as
    // given, so a variable passed by reference is filled in place.
    if (in_pBook == nullptr) {
        return in_NoBook;
    }
    return static_cast<Result>(
        std::invoke(in_pOperation, *in_pBook, std::forward<Arguments>(in_Arguments)...));
}

// A text that the loaded book reads into a variable; empty when it found nothing or no book is
// loaded.
wstring ReadBookText(KrdBook* in_pBook, bool (KrdBook::*in_pRead)(wstring&)) {
    // What the read may have put into text is dropped when it answers false; callers cannot tell
    // "not found" from "no book loaded".
    wstring text;
    if (in_pBook == nullptr || !(in_pBook->*in_pRead)(text)) {
        return {};
    }
    return text;
}

}  // namespace

KrdBookDO::KrdBookDO() {
    m_lDOType = KrdDOType::kBook;
    m_lChildDSType = KrdDSType::kNoChildren;
}

// The library is held as a plain pointer and is not owned here. It may be null, and the methods
// that need it check for that.
KrdBookDO::KrdBookDO(KrdLibrary* in_pLibrary) : KrdBookDO() {
    m_pLibrary = in_pLibrary;
}

// Copies deeply what the object owns (both IDs, the shelf, the overview object) and shares the
// library pointer. An uncommitted status request or pending removal travels along, so committing
// the copy would carry it out as well.
KrdBookDO::KrdBookDO(const KrdBookDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pLibrary(in_Other.m_pLibrary),
      m_pBookID(in_Other.m_pBookID ? in_Other.m_pBookID->Clone() : nullptr),
      m_pShelfEntryID(in_Other.m_pShelfEntryID ? in_Other.m_pShelfEntryID->Clone() : nullptr),
      m_pBookShelf(in_Other.m_pBookShelf ? std::make_unique<KrdBookShelfDO>(*in_Other.m_pBookShelf)
                                         : nullptr),
      m_bStatusChangePending(in_Other.m_bStatusChangePending),
      m_lTableType(in_Other.m_lTableType),
      m_lBookType(in_Other.m_lBookType),
      m_bNew(in_Other.m_bNew),
      m_sBookPath(in_Other.m_sBookPath),
      m_sTempName(in_Other.m_sTempName),
      m_sISBN(in_Other.m_sISBN),
      m_pOverviewMediaDO(in_Other.m_pOverviewMediaDO ? in_Other.m_pOverviewMediaDO->Clone()
                                                     : nullptr),
      m_lLocationKind(in_Other.m_lLocationKind),
      m_lRequestedStatus(in_Other.m_lRequestedStatus),
      m_lReadStatus(in_Other.m_lReadStatus) {}

KrdBookDO::~KrdBookDO() = default;

std::unique_ptr<KrdDO> KrdBookDO::Clone() const {
    return std::make_unique<KrdBookDO>(*this);
}

// Compares by ISBN plus the base class's own test, not by book ID; IsSameBookID does that. Two
// books with empty ISBNs pass the first test, and the base class then decides.
bool KrdBookDO::IsSame(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdBookDO*>(&in_Other);
    return pOther != nullptr && pOther->m_sISBN == m_sISBN && KrdHierarchicalDO::IsSame(in_Other);
}

void KrdBookDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pLibrary = KrdLibrary::FromFactory(in_pOwner);
}

// ---- the record

bool KrdBookDO::ReadRecord(KrdTable& io_Table) {
    // The table's name selects the layout. In a bookcase row ID is the shelf entry and BOOKID the
    // book; in other tables ID is the book itself.
    wstring tableName;
    io_Table.GetTableName(tableName);
    std::uint32_t lBookID = 0;
    // Declared out here because pBookFields may point into this table, which has to stay open
    // until ReadBookFields has run at the end.
    std::unique_ptr<KrdTable> pLibraryTable;
    KrdTable* pBookFields = &io_Table;
    // A table without an ID gives ID 0, which stands for no book; one that cannot be read fails
    // the read (the object would stand for another book).
    if (tableName != BookcaseTableName) {
        if (!ReadIdentity(io_Table, kIDField, lBookID)) {
            return false;
        }
        if (!KrdDO::ReadRecord(io_Table)) {
            return false;
        }
        std::uint8_t status = 0;
        // HasField comes first because not every table read this way need have a status column;
        // without one the status counts as not read and becomes 0.
        const bool bRead =
            io_Table.HasField(kStatusField) && ReadByte(io_Table, kStatusField, status);
        // A status found in some other table is kept in m_lReadStatus but not marked as coming
        // from the library row, so GetStatusOfFreshRow reads the library table instead when there
        // is a library.
        m_bStatusFromRow = bRead && tableName == LibraryTableName;
        m_lReadStatus = bRead ? status : 0;
        m_pBookID = std::make_unique<KrdBookID>(lBookID);
    } else {
        std::uint32_t lEntryID = 0;
        if (!ReadIdentity(io_Table, kIDField, lEntryID)) {
            return false;
        }
        // Set before the book's ID is read: if a later step fails, the object already carries the
        // new entry ID while the book ID is still the earlier one. After a false answer the object
        // should not be used as a complete record.
        m_pShelfEntryID = std::make_unique<KrdBookShelfID>(lEntryID);
        if (!ReadIdentity(io_Table, kBookIDField, lBookID)) {
            return false;
        }
        if (!KrdHierarchicalDO::ReadRecord(io_Table)) {
            return false;
        }
        // Both are reset so that a status from an earlier read through this object does not pass
        // for this entry's.
        m_lReadStatus = 0;
        m_bStatusFromRow = false;
        // The book's fields come from its library record. Without one, the entry keeps its own
        // name and the book fields stay empty: the library table stands on some other record
        // then, whose fields are not this book's.
        m_pBookID = std::make_unique<KrdBookID>(lBookID);
        // A book the library has loaded holds its record read from the same row: take the
        // fields from there rather than reopen the library table for every entry.
        if (CopyLoadedBookFields()) {
            // CopyLoadedBookFields has already reset the status request and the pending flag, so
            // the common ending below can be skipped.
            return true;
        }
        // A null result is expected when the row cannot be found. It is passed on to
        // ReadBookFields, which then sets the defaults.
        pLibraryTable = OpenOwnLibraryRow();
        pBookFields = pLibraryTable.get();
        if (pBookFields != nullptr) {
            wstring name;
            // A failed read leaves the default: an entry without a name.
            static_cast<void>(pBookFields->GetString(kNameField, name));
            SetName(name);
        }
    }
    // Reading a record drops whatever status change was requested on this object but not yet
    // committed.
    m_lRequestedStatus = kNoStatusRequest;
    m_bStatusChangePending = false;
    ReadBookFields(pBookFields);
    return true;
}

// Needs m_pBookID to be set already, since GetBook looks the book up by it. The answer false means
// that nothing was copied and the caller must read the library table.
bool KrdBookDO::CopyLoadedBookFields() {
    KrdBook* pBook = GetBook();
    const KrdBookDO* pLoaded = pBook != nullptr ? pBook->GetBookDO() : nullptr;
    // When this object is itself the loaded book's record, copying would only give it back its old
    // values; the table has to be read instead.
    if (pLoaded == nullptr || pLoaded == this) {
        return false;
    }
    SetName(pLoaded->GetName());
    m_lRequestedStatus = kNoStatusRequest;
    m_bStatusChangePending = false;
    m_lTableType = pLoaded->m_lTableType;
    // This path and the location kind below were settled when the loaded record was read, so they
    // are taken over together without resolving the path again.
    m_sBookPath = pLoaded->m_sBookPath;
    m_lLocationKind = pLoaded->m_lLocationKind;
    m_sTempName = pLoaded->m_sTempName;
    m_bNew = pLoaded->m_bNew;
    m_lBookType = pLoaded->m_lBookType;
    m_sISBN = pLoaded->m_sISBN;
    return true;
}

// The defaults are set first, so an object that is read again keeps nothing of the previous book,
// and a null table leaves just these defaults. The book type is the exception to the zeros: it
// defaults to 1.
void KrdBookDO::ReadBookFields(KrdTable* io_pTable) {
    m_lTableType = 0;
    m_sBookPath.clear();
    m_lLocationKind = 0;
    m_sTempName.clear();
    m_bNew = false;
    m_lBookType = 1;
    m_sISBN.clear();
    if (io_pTable == nullptr) {
        return;
    }
    KrdTable& table = *io_pTable;
    // One variable serves several fields in turn. It is looked at only after a successful
    // ReadByte, because after a failed one it still holds the previous field's value.
    std::uint8_t value = 0;
    if (ReadByte(table, kTableTypeField, value)) {
        m_lTableType = value;
    }
    // A failed read leaves the default set above: an empty path, template name or ISBN.
    static_cast<void>(table.GetString(kPathField, m_sBookPath));
    // Without a library the path stays as stored, markers included, and the location kind stays 0.
    if (m_pLibrary != nullptr) {
        m_lLocationKind = ResolveBookPath(m_sBookPath);
    }
    static_cast<void>(table.GetString(kTempNameField, m_sTempName));
    // Only a stored 1 means new: 0, 2 or an unreadable field all give false.
    m_bNew = ReadByte(table, kNewField, value) && value == 1;
    if (ReadByte(table, kBookTypeField, value)) {
        m_lBookType = value;
    }
    static_cast<void>(table.GetString(kISBNField, m_sISBN));
}

bool KrdBookDO::WriteRecord(KrdTable& io_Table) {
    wstring tableName;
    io_Table.GetTableName(tableName);
    // A bookcase row gets the book's ID, other tables get the new flag. The status is not stored
    // here; it goes into the library row through SetLibraryStatus.
    if (tableName == BookcaseTableName) {
        // Without a book ID the BOOKID field is left as it is, and the base class still writes the
        // rest.
        if (m_pBookID && !StoreUInt32(io_Table, kBookIDField, m_pBookID->GetValue())) {
            return false;  // the table keeps the cause
        }
    } else if (!StoreByte(io_Table, kNewField, m_bNew ? 1 : 0)) {
        return false;
    }
    return KrdDO::WriteRecord(io_Table);
}

// The table name picks the ID: the bookcase's gives the shelf entry's, any other name the book's.
// With in_bCreate a missing ID is made with the value kNoDOID. The object keeps ownership, and a
// later read or SetID may replace the ID, so the pointer should not be held for long.
KrdDOID* KrdBookDO::GetID(const wstring* in_pWhich, bool in_bCreate) {
    // Without a table name nothing is created, even with in_bCreate set; the answer may be null.
    if (in_pWhich == nullptr) {
        return m_pBookID.get();
    }
    if (*in_pWhich == BookcaseTableName) {
        if (!m_pShelfEntryID && in_bCreate) {
            m_pShelfEntryID = std::make_unique<KrdBookShelfID>(kNoDOID);
        }
        return m_pShelfEntryID.get();
    }
    if (!m_pBookID && in_bCreate) {
        m_pBookID = std::make_unique<KrdBookID>(kNoDOID);
    }
    return m_pBookID.get();
}

// Takes a clone, so the caller keeps its own ID. An ID of another type is refused and the present
// one stays. The other fields are not read again: they still describe the earlier book until the
// next ReadRecord.
bool KrdBookDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdBookID*>(&in_ID) == nullptr) {
        return false;
    }
    m_pBookID = in_ID.Clone();
    return true;
}

KrdDOID* KrdBookDO::GetBookID() {
    return m_pBookID.get();
}

// 0 stands for no book, the same value that a table without an ID field gives.
std::uint32_t KrdBookDO::GetIDValue() const {
    return m_pBookID ? m_pBookID->GetValue() : 0;
}

// A missing ID on either side means not the same, so two objects without IDs do not match. Two IDs
// that both hold 0 do match.
bool KrdBookDO::IsSameBookID(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdBookDO*>(&in_Other);
    return pOther != nullptr && pOther->m_pBookID && m_pBookID &&
           pOther->m_pBookID->GetValue() == m_pBookID->GetValue();
}

// Unlike IsSameBookID, this accepts data objects of other kinds, as long as they can name a book.
// In doubt the answer is "other": one missing ID is enough.
bool KrdBookDO::IsOtherBook(KrdDO& in_Other) const {
    const KrdDOID* pOther = in_Other.GetBookID();
    return pOther == nullptr || !m_pBookID || !m_pBookID->IsEqual(*pOther);
}

// Works in two directions: the display name goes into the first record of the book's table, then
// the name and the template name come back from the library row with the same ISBN. The book's
// table is changed first, so a false answer does not mean that nothing was changed.
bool KrdBookDO::SyncWithLibrary(KrdTable& io_LibraryTable, KrdTable& io_BookTable) {
    if (io_BookTable.Top(nullptr) != 0) {
        return false;
    }
    wstring name;
    if (io_BookTable.AssignString(kNameField, GetDisplayName(name, 0)) != 0) {
        return false;
    }
    // The padding is done on a copy: the seek gets a key of the field's width while m_sISBN stays
    // as it was read.
    wstring key = m_sISBN;
    io_LibraryTable.PadToFieldWidth(kISBNField, key);
    if (io_LibraryTable.SeekString(key, kISBNTag, true) != 0) {
        return false;
    }
    if (io_LibraryTable.GetString(kNameField, name) != 0) {
        return false;
    }
    // From here on the object has the library's name, even if the template name below cannot be
    // read and the answer is false.
    SetName(name);
    return io_LibraryTable.GetString(kTempNameField, m_sTempName) == 0;
}

// ---- tables and paths

int KrdBookDO::GetLibraryTableKind() const {
    // The kind decides how tables are opened; 1 is used when no library is there to ask.
    return m_pLibrary != nullptr ? m_pLibrary->GetTableKind() : 1;
}

std::unique_ptr<KrdTable> KrdBookDO::OpenTableAt(const wstring& in_Path,
                                                 plat::Status* io_pCause) const {
    return OpenExistingTable(GetLibraryTableKind(), in_Path, io_pCause);
}

std::unique_ptr<KrdTable> KrdBookDO::OpenLibraryKindTable(std::int32_t in_lKind,
                                                          plat::Status* io_pCause) const {
    // An empty path gives null without touching io_pCause. A caller that reports reasons must
    // therefore supply its own for a missing file, as SetLibraryStatus does.
    const wstring path = GetLibraryFilePath(in_lKind);
    return path.empty() ? nullptr : OpenTableAt(path, io_pCause);
}

std::unique_ptr<KrdTable> KrdBookDO::OpenOwnLibraryRow() const {
    // On success the table stands on this book's row. A failed seek gives null rather than an open
    // table, so a caller cannot read another book's fields by mistake. The table is opened anew at
    // each call.
    if (!m_pBookID) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTable = OpenLibraryKindTable(KrdLibraryKind::kLibraryTable);
    if (!pTable || pTable->SeekUInt32(m_pBookID->GetValue(), kIDTag, true) != 0) {
        return nullptr;
    }
    return pTable;
}

std::int32_t KrdBookDO::ResolveBookPath(wstring& io_Path) const {
    // A marker that cannot be resolved leaves the path as stored; the kind is kept all the same,
    // so that a "<CDW>" path is tried again when it is asked for.
    std::int32_t lKind = 0;
    // Dereferences m_pLibrary without a check: both callers, ReadBookFields and GetBookPath, test
    // it first.
    m_pLibrary->ResolveRemovablePath(lKind, io_Path);
    return lKind;
}

// Null is an ordinary answer here, and callers treat it as "no book loaded". The lookup is
// repeated at each call instead of keeping the pointer, so the answer follows the library's
// present state.
KrdBook* KrdBookDO::GetBook() const {
    if (m_pLibrary == nullptr || !m_pBookID) {
        return nullptr;
    }
    return m_pLibrary->GetBookOfID(m_pBookID->GetValue());
}

wstring KrdBookDO::GetBookPath() {
    // Tries again only while the marker is still in the path. Once it has been replaced, the test
    // fails and the stored path is returned directly. The location kind is not changed by this.
    if (m_lLocationKind == KrdBookLocationKind::kRewritableCd && m_pLibrary != nullptr &&
        m_sBookPath.find(kRewritableCDMarker) != wstring::npos) {
        ResolveBookPath(m_sBookPath);
    }
    return m_sBookPath;
}

wstring KrdBookDO::GetLibraryFilePath(std::int32_t in_lKind) const {
    if (m_pLibrary == nullptr) {
        return {};
    }
    // The data location is asked first and wins if the file is there; the secondary one is the
    // fallback. A path whose file does not exist counts as not found, so a non-empty answer named
    // an existing file at the time of the check.
    for (int lLocation : {KrdPathLocation::kDataOnly, KrdPathLocation::kSecondaryOnly}) {
        wstring path;
        m_pLibrary->GetKindPath(path, in_lKind, lLocation, false);
        if (!path.empty() && FileExists(path, false)) {
            return path;
        }
    }
    return {};
}

// The loaded book is asked, not the library, so the answer is empty when the book is not loaded.
// Whether the folder exists is not checked here.
wstring KrdBookDO::GetBookFolder(std::int32_t in_lLocation) const {
    wstring path;
    if (KrdBook* pBook = GetBook()) {
        pBook->GetKindPath(path, KrdLibraryKind::kBookFolder, in_lLocation, false);
    }
    return path;
}

bool KrdBookDO::GetBookIconPath(wstring& io_Path) const {
    io_Path.clear();
    if (m_pLibrary == nullptr || m_sBookPath.empty()) {
        return false;
    }
    // m_sBookPath is handed over in the place of the book's folder name. io_Path may be filled
    // although the answer is false: the path is then known but no file is there.
    m_pLibrary->GetBookKindPath(io_Path, KrdLibraryKind::kBookIconFile, m_sBookPath,
                                KrdPathLocation::kDataOnly, false);
    return !io_Path.empty() && FileExists(io_Path, true);
}

// For example, ISBN "123" with the suffix "A" gives "123-UA.qxu".
wstring KrdBookDO::GetUserFileName(const wstring& in_Suffix) const {
    return m_sISBN + u"-U" + in_Suffix + u".qxu";
}

wstring KrdBookDO::GetUserFilePath(const wstring& in_Suffix) const {
    if (m_pLibrary == nullptr) {
        return {};
    }
    // The name comes from the record: it must stay one name inside the Books folder.
    const wstring name = GetUserFileName(in_Suffix);
    if (!IsSingleName(name)) {
        return {};
    }
    wstring path;
    // An empty book name asks for the Books folder itself, so the user file lies beside the book
    // folders and not inside one of them. The file need not exist for a path to be returned.
    m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kBookFolder, wstring(),
                                KrdPathLocation::kDataOnly, false);
    if (path.empty()) {
        return {};
    }
    AppendBackslash(path);
    return path + name;
}

// ---- status

int KrdBookDO::GetStoredStatus() const {
    // With no library table to ask, the status from the last read is the best answer available.
    if (m_pLibrary == nullptr) {
        return m_lReadStatus;
    }
    // The row is read afresh, so a change made through another object or process is seen. A
    // missing row or an unreadable field gives kStatusUnknown, not 0.
    std::unique_ptr<KrdTable> pTable = OpenOwnLibraryRow();
    std::uint8_t status = 0;
    if (!pTable || !ReadByte(*pTable, kStatusField, status)) {
        return kStatusUnknown;
    }
    return status;
}

// Saves reopening the library table, but is meant for right after ReadRecord: SetLibraryStatus
// does not update m_lReadStatus, so later on this may give the old status where GetStoredStatus
// gives the new one.
int KrdBookDO::GetStatusOfFreshRow() const {
    return m_bStatusFromRow && m_pLibrary != nullptr ? m_lReadStatus : GetStoredStatus();
}

// Writes the status byte into this book's library row. On failure m_LastStatus holds the reason;
// on success it is left as it was, so look at it only after a false answer.
bool KrdBookDO::SetLibraryStatus(std::uint8_t in_Status) {
    plat::Status cause;
    std::unique_ptr<KrdTable> pTable =
        m_pBookID ? OpenLibraryKindTable(KrdLibraryKind::kLibraryTable, &cause) : nullptr;
    // A cause that is still OK means that no opening was attempted: the book has no ID, or no
    // library table file was found. The reason is then made here.
    if (!pTable) {
        m_LastStatus =
            !cause.IsOk()
                ? std::move(cause)
                : plat::Status::Failure(plat::ErrorCode::NotFound,
                                        "no library table holds the book " + NarrowText(m_sISBN));
        return false;
    }
    // The seek, the change and its write hold the table's lock as one step: another process
    // that removes a row and packs the table in between renumbers the records, and the status
    // would then go into another book's row.
    KrdHeldTableLock lock(*pTable);
    // The lock is declared after the table and therefore destroyed before it, so each early return
    // below gives up the lock while the table is still open.
    if (!lock) {
        m_LastStatus = pTable->GetLastStatus();
        return false;
    }
    const KrdTableAnswer found = pTable->SeekUInt32(m_pBookID->GetValue(), kIDTag, true);
    // A row that is not there gets its own message. A seek that failed for another reason goes on
    // into the chain below, where the steps are skipped and its own status is reported.
    if (found.IsNoneThere()) {
        m_LastStatus = plat::Status::Failure(plat::ErrorCode::NotFound,
                                             "no library row of the book " + NarrowText(m_sISBN));
        return false;
    }
    // The record is written here, where a failed write is seen: the write that Unlock does
    // answers no reason, and a status lost on a full disk would pass for written.
    KrdTableAnswer written = found;
    if (written.IsDone()) {
        written = pTable->AssignByte(kStatusField, in_Status);
    }
    if (written.IsDone()) {
        written = pTable->WriteRecord();
    }
    // Unlock belongs to the chain: its failure also makes the whole change count as not done.
    if (written.IsDone()) {
        written = pTable->Unlock();
    }
    if (!written.IsDone()) {
        m_LastStatus = written.GetStatus();
        return false;
    }
    return true;
}

// Only notes the wish; CommitStatus writes it. Active and inactive are the only values accepted,
// since removal is asked for through SetStatusChangePending. A book already marked as being
// removed takes no new request.
bool KrdBookDO::RequestStatus(const std::int32_t& in_lStatus) {
    if ((in_lStatus != kStatusActive && in_lStatus != kStatusInactive) ||
        GetStoredStatus() == kStatusRemoving) {
        return false;
    }
    m_lRequestedStatus = in_lStatus;
    return true;
}

// The pending change is the removal of the book. Once the row is marked kStatusRemoving the flag
// can be neither set nor cleared here.
bool KrdBookDO::SetStatusChangePending(bool in_bPending) {
    if (GetStoredStatus() == kStatusRemoving) {
        return false;
    }
    m_bStatusChangePending = in_bPending;
    return true;
}

// Marks the row as being removed ahead of the removal itself. The pending flag stays set, so a
// CommitStatus afterwards still removes the book, while RequestStatus and SetStatusChangePending
// refuse from now on. False means either that nothing was pending or that the write failed.
bool KrdBookDO::MarkStatus2IfPending() {
    return m_bStatusChangePending && SetLibraryStatus(kStatusRemoving);
}

// A pending removal goes before a requested status, which is then dropped. False covers failure as
// well as having nothing to do.
bool KrdBookDO::CommitStatus() {
    if (m_bStatusChangePending) {
        // The flags are cleared first: when this object is the loaded book's own record, the
        // removal deletes it with the book, and nothing of it may be touched afterwards.
        m_lRequestedStatus = kNoStatusRequest;
        m_bStatusChangePending = false;
        return RemoveFromLibrary();
    }
    // With the stored status active and a request for active, nothing is written and the answer is
    // false; a request for inactive goes on to the write.
    if (m_lRequestedStatus == kNoStatusRequest || m_lRequestedStatus == GetStoredStatus()) {
        return false;
    }
    const bool bResult = SetLibraryStatus(static_cast<std::uint8_t>(m_lRequestedStatus));
    // The request is cleared even when the write failed, so another attempt needs a new
    // RequestStatus. The reason stays in m_LastStatus.
    m_lRequestedStatus = kNoStatusRequest;
    m_bStatusChangePending = false;
    return bResult;
}

bool KrdBookDO::RemoveFromLibrary() {
    // May delete this object (see CommitStatus), so a caller must not touch it after the call.
    return m_pLibrary != nullptr && m_pLibrary->ApplyBookStatus(this);
}

// Works in one direction only: an unusable book becomes inactive, but a usable one is not made
// active again. The empty name lets CheckBookUsable take the name from the loaded book.
void KrdBookDO::MarkInactiveIfUnusable() {
    if (!CheckBookUsable(wstring())) {
        // A status that cannot be stored is found again by the check at the next load.
        static_cast<void>(SetLibraryStatus(kStatusInactive));
    }
}

bool KrdBookDO::CheckBookUsable(const wstring& in_BookName) {
    std::int32_t lLanguage = 0;
    // Without a reference version or a search language there is nothing to compare, and the book
    // passes. This includes a book that is not loaded, for which GetSearchLanguage answers false.
    if (!HasReferenceVersion() || !GetSearchLanguage(lLanguage)) {
        return true;
    }
    wstring name = in_BookName;
    // The caller's name is preferred; otherwise the loaded book's record supplies its display
    // name. If there is no record either, the name stays empty and the check goes on.
    if (name.empty()) {
        KrdBook* pBook = GetBook();
        KrdBookDO* pRecord = pBook != nullptr ? pBook->GetBookDO() : nullptr;
        if (pRecord != nullptr) {
            pRecord->GetDisplayName(name, 0);
        }
    }
    // The language is tested before the engine version, so a book that fails both is handled as
    // one with a missing language.
    if (!KrdLibraryHooks::CheckBookLanguage(lLanguage, name)) {
        return false;
    }
    if (IsVersionNotAbove(GetMinPcEngineVersion())) {
        return true;
    }
    // A newer engine is needed: noted with the books whose language is missing, under the
    // undefined language.
    wstring languages;
    // Called for what it records; the text returned in languages is not used here.
    KrdLibraryHooks::CollectMissingLanguages(languages, 0, name, false);
    return false;
}

bool KrdBookDO::IsSearchLanguageAvailable() {
    std::int32_t lLanguage = 0;
    // A book that names no language needs none, so it counts as available.
    return !GetSearchLanguage(lLanguage) || KrdLibraryHooks::IsLanguageAvailable(lLanguage);
}

// ---- bookshelf, annotations, overview

KrdBookShelfDO* KrdBookDO::GetBookShelf() {
    // Built once and then kept. A null answer is not kept, so the next call searches again, for
    // instance after the book has been loaded.
    if (m_pBookShelf) {
        return m_pBookShelf.get();
    }
    wstring name;
    wstring internalName;
    // A shelf is named or there is none: an empty name (as a compiled book left without its
    // compiler's default shelf carries) names no shelf.
    if (ReadDefaultBookshelf(name) && !name.empty()) {
        // The internal name is optional in both branches; the shown name takes its place when it
        // cannot be read.
        if (!ReadDefShelfInternal(internalName)) {
            internalName = name;
        }
    } else {
        // The book names no shelf, or is not loaded: the default shelf then comes from the
        // template that the record names.
        KrdTemplatePrefs templates;
        if (!templates.Init(m_pLibrary, m_sTempName, nullptr, false) ||
            !templates.GetLanguageDefaultBookshelf(name) || name.empty()) {
            return nullptr;
        }
        if (!templates.GetDefaultBookshelf(internalName)) {
            internalName = name;
        }
    }
    m_pBookShelf = std::make_unique<KrdBookShelfDO>();
    m_pBookShelf->SetInternalName(internalName);
    m_pBookShelf->SetName(name);
    return m_pBookShelf.get();
}

std::uint16_t KrdBookDO::CountShelfEntries() const {
    std::unique_ptr<KrdTable> pTable = OpenLibraryKindTable(KrdLibraryKind::kBookcaseTable);
    if (!pTable) {
        return 0;
    }
    // Stays 0 for an object without a book ID. The test of m_pBookID in the loop keeps entries
    // whose BOOKID is 0 from being counted for it.
    const std::uint32_t lOwn = GetIDValue();
    std::uint16_t wCount = 0;
    // A move that fails (past the last entry, or an empty table) ends the count.
    for (bool bMoved = pTable->Top(kBookIDTag) == 0; bMoved && !pTable->IsEof();
         bMoved = pTable->Skip(kBookIDTag, 1) == 0) {
        std::uint32_t lBookID = 0;
        const bool bRead = pTable->GetUInt32(kBookIDField, lBookID) == 0;
        // With BOOKID values 3, 7, 7, 9 and this book's ID 7 the count is 2. An entry whose field
        // cannot be read is passed over and does not end the count.
        if (bRead && m_pBookID && lBookID == lOwn) {
            ++wCount;
        }
    }
    return wCount;
}

std::uint32_t KrdBookDO::CountRecords(std::int32_t in_lKind) const {
    KrdBook* pBook = GetBook();
    // 0 also stands for what could not be counted: no loaded book, no kind, no file, or a table
    // that does not open. The callers thus treat trouble as "none".
    if (pBook == nullptr || in_lKind == 0) {
        return 0;
    }
    wstring path;
    pBook->GetKindPath(path, in_lKind, KrdPathLocation::kDataOnly, false);
    if (path.empty() || !FileExists(path, false)) {
        return 0;
    }
    std::unique_ptr<KrdTable> pTable = OpenTableAt(path);
    if (!pTable) {
        return 0;
    }
    const std::int32_t lCount = pTable->GetRecordCount();
    // A negative count would become a huge number in the unsigned result, so it is turned into 0.
    return lCount > 0 ? static_cast<std::uint32_t>(lCount) : 0;
}

bool KrdBookDO::HasAnnotations() const {
    return CountRecords(KrdLibraryKind::kAnnotationTable) != 0;
}

bool KrdBookDO::HasSeveralAnnotationPackets() const {
    // Compares with 1 because a single packet is not several; HasAnnotations needs only one
    // record.
    return CountRecords(KrdLibraryKind::kAnnotationPacketsTable) > 1;
}

bool KrdBookDO::HasAnnotationPackets() {
    // The default packet of this book asks the book itself.
    const std::unique_ptr<KrdDO> pPacket = KrdFactory().CreateDO(KrdDOType::kAnnotationPacket);
    // pDefault is the same object as pPacket under its own type. pPacket owns it and has to live
    // until the last call below.
    auto* pDefault = dynamic_cast<KrdBookAnnotationPacket*>(pPacket.get());
    if (pDefault == nullptr) {
        return false;
    }
    if (KrdBook* pBook = GetBook()) {
        // The owner is set before the packet is asked, as the packet needs the book for its
        // answer. If the book is not loaded, the packet is asked without an owner.
        pPacket->SetOwner(pBook);
    }
    pDefault->SetDefaultPacketID();
    return pDefault->HasAnnotations();
}

bool KrdBookDO::ListAnnotationPacketFiles(std::vector<wstring>& io_Files) const {
    KrdBook* pBook = GetBook();
    if (pBook == nullptr) {
        // io_Files is not touched in this case. A missing folder, by contrast, is a success with
        // an empty list, so false here means that the question could not be asked.
        return false;
    }
    io_Files.clear();
    wstring folder;
    pBook->GetKindPath(folder, KrdLibraryKind::kAnnotationPacketsFolder, KrdPathLocation::kDataOnly,
                       false);
    if (folder.empty() || !FolderExists(folder, false)) {
        return true;
    }
    return ListFolderEntries(io_Files, folder, u".qxa", false);
}

bool KrdBookDO::HasAnnotationPacketFiles() const {
    std::vector<wstring> files;
    // A failed listing counts as no files.
    return ListAnnotationPacketFiles(files) && !files.empty();
}

// Built at the first successful call and then kept; the pointer stays owned by this object. A null
// answer is not kept, so a later call tries again once the book is loaded.
KrdDO* KrdBookDO::GetOverviewMediaDO() {
    if (m_pOverviewMediaDO) {
        return m_pOverviewMediaDO.get();
    }
    KrdBook* pBook = GetBook();
    const std::uint32_t lPage = GetOverviewPage();
    // Page 0 means that the book has no overview.
    if (pBook == nullptr || lPage == 0) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pMedia = KrdFactory().CreateDO(KrdDOType::kQLMedia);
    if (!pMedia) {
        return nullptr;
    }
    pMedia->SetOwner(pBook);
    pMedia->SetID(KrdLocalMOID(lPage));
    // The object is stored only after the owner, the page's ID and this preparation are in place,
    // so later calls get a finished one.
    KrdLibraryHooks::PrepareOverviewMediaDO(*pMedia);
    m_pOverviewMediaDO = std::move(pMedia);
    return m_pOverviewMediaDO.get();
}

// ---- forwarding family
wstring KrdBookDO::GetSubscriptionSite() const {
    // The functions below pass the question on to the loaded book and store nothing here. An empty
    // text may mean that the book has none or that it is not loaded.
    return AskBook(GetBook(), wstring(), &KrdBook::GetSubscriptionSite);
}
wstring KrdBookDO::GetUpdateServerName() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdateServerName);
}
wstring KrdBookDO::GetOriginalVersion() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetOriginalVersion);
}
wstring KrdBookDO::GetLastLookedForPacket() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetLastLookedForPacket);
}
wstring KrdBookDO::GetCaptionBackground() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetCaptionBackground);
}
wstring KrdBookDO::GetUpdatePacketCreated() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdatePacketCreated);
}
wstring KrdBookDO::GetUpdateVersion() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdateVersion);
}
wstring KrdBookDO::GetUpdateLastChecked() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdateLastChecked);
}
wstring KrdBookDO::GetHowOftenToCheck() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetHowOftenToCheck);
}
wstring KrdBookDO::GetHowOftenToRecheck() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetHowOftenToRecheck);
}
wstring KrdBookDO::GetUpdatesUrl() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdatesUrl);
}
wstring KrdBookDO::GetUpdatesSiteUser() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdatesSiteUser);
}
wstring KrdBookDO::GetUpdatesSitePassword() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdatesSitePassword);
}
wstring KrdBookDO::GetUpdatesCgiPath() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdatesCgiPath);
}
wstring KrdBookDO::GetUpdatesRegistInfo() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdatesRegistInfo);
}
wstring KrdBookDO::GetUpdateNextExpected() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetUpdateNextExpected);
}
wstring KrdBookDO::GetBodyAttributes() const {
    // From here on the book reads the text into a variable and answers whether it found one;
    // ReadBookText turns both kinds of failure into an empty text.
    return ReadBookText(GetBook(), &KrdBook::ReadBodyAttributes);
}
wstring KrdBookDO::GetJava() const {
    return ReadBookText(GetBook(), &KrdBook::ReadJava);
}
wstring KrdBookDO::GetTableAttributes() const {
    return ReadBookText(GetBook(), &KrdBook::ReadTableAttributes);
}
wstring KrdBookDO::GetAfterBody() const {
    return ReadBookText(GetBook(), &KrdBook::ReadAfterBody);
}
wstring KrdBookDO::GetBeforeH1() const {
    return ReadBookText(GetBook(), &KrdBook::ReadBeforeH1);
}
wstring KrdBookDO::GetAfterH1() const {
    return ReadBookText(GetBook(), &KrdBook::ReadAfterH1);
}
wstring KrdBookDO::GetEndH1() const {
    return ReadBookText(GetBook(), &KrdBook::ReadEndH1);
}
wstring KrdBookDO::GetBeforeH2To6() const {
    return ReadBookText(GetBook(), &KrdBook::ReadBeforeH2To6);
}
wstring KrdBookDO::GetAfterH2To6() const {
    return ReadBookText(GetBook(), &KrdBook::ReadAfterH2To6);
}
wstring KrdBookDO::GetEndH2To6() const {
    return ReadBookText(GetBook(), &KrdBook::ReadEndH2To6);
}
wstring KrdBookDO::GetH1Attributes() const {
    return ReadBookText(GetBook(), &KrdBook::ReadH1Attributes);
}
wstring KrdBookDO::GetH2Attributes() const {
    return ReadBookText(GetBook(), &KrdBook::ReadH2Attributes);
}
wstring KrdBookDO::GetH3Attributes() const {
    return ReadBookText(GetBook(), &KrdBook::ReadH3Attributes);
}
wstring KrdBookDO::GetH4Attributes() const {
    return ReadBookText(GetBook(), &KrdBook::ReadH4Attributes);
}
wstring KrdBookDO::GetH5Attributes() const {
    return ReadBookText(GetBook(), &KrdBook::ReadH5Attributes);
}
wstring KrdBookDO::GetH6Attributes() const {
    return ReadBookText(GetBook(), &KrdBook::ReadH6Attributes);
}
wstring KrdBookDO::GetBorder() const {
    return ReadBookText(GetBook(), &KrdBook::ReadBorder);
}
wstring KrdBookDO::GetCaptionColor() const {
    return ReadBookText(GetBook(), &KrdBook::ReadCaptionColor);
}
wstring KrdBookDO::GetCopyrightsPage() const {
    return ReadBookText(GetBook(), &KrdBook::ReadCopyrightsPage);
}
std::uint32_t KrdBookDO::GetLastVersionFound() const {
    // The braces give the return type to AskBook, which converts the book's own number to it; 0
    // also stands for no loaded book.
    return AskBook(GetBook(), std::uint32_t{0}, &KrdBook::GetLastVersionFound);
}
std::uint32_t KrdBookDO::GetCurrentPacketVersion() const {
    return AskBook(GetBook(), std::uint32_t{0}, &KrdBook::GetCurrentPacketVersion);
}
std::uint32_t KrdBookDO::GetUpdatePacketSize() const {
    return AskBook(GetBook(), std::uint32_t{0}, &KrdBook::GetUpdatePacketSize);
}
std::uint32_t KrdBookDO::GetUpdateStatus() const {
    return AskBook(GetBook(), std::uint32_t{0}, &KrdBook::GetUpdateStatus);
}
std::uint8_t KrdBookDO::GetPacketFree() const {
    return AskBook(GetBook(), std::uint8_t{0}, &KrdBook::GetPacketFree);
}
std::uint8_t KrdBookDO::GetInvisibleUpdate() const {
    return AskBook(GetBook(), std::uint8_t{0}, &KrdBook::GetInvisibleUpdate);
}
std::uint8_t KrdBookDO::GetUpdateActiveStatus() const {
    return AskBook(GetBook(), std::uint8_t{0}, &KrdBook::GetUpdateActiveStatus);
}
std::uint8_t KrdBookDO::GetTurnedUpdateOff() const {
    return AskBook(GetBook(), std::uint8_t{0}, &KrdBook::GetTurnedUpdateOff);
}

bool KrdBookDO::IsBookLoaded() const {
    KrdBook* pBook = GetBook();
    // Asks more than GetBook does: a book that the library knows but whose attributes are not
    // loaded gives false, although the forwarding functions would still ask it.
    return pBook != nullptr && pBook->IsAttributesLoaded();
}

bool KrdBookDO::ReadDefaultBookshelf(wstring& io_Shelf) const {
    // io_Shelf reaches the book by reference and is left untouched when no book is loaded.
    return AskBook(GetBook(), false, &KrdBook::ReadDefaultBookshelf, io_Shelf);
}
bool KrdBookDO::ReadDefShelfInternal(wstring& io_Shelf) const {
    return AskBook(GetBook(), false, &KrdBook::ReadDefShelfInternal, io_Shelf);
}
bool KrdBookDO::GetSearchLanguage(std::int32_t& io_lLanguage) const {
    // A false answer here makes both CheckBookUsable and IsSearchLanguageAvailable answer true.
    return AskBook(GetBook(), false, &KrdBook::ReadSearchLanguage, io_lLanguage);
}
std::uint32_t KrdBookDO::GetOverviewPage() const {
    return AskBook(GetBook(), std::uint32_t{0}, &KrdBook::GetOverviewPage);
}
bool KrdBookDO::SetTurnedUpdateOff(std::uint8_t in_bOff) {
    // The setters change the loaded book and answer false without one; the value is then not
    // remembered for later. A byte counts as on when it is not 0, so 2 is passed as true.
    return AskBook(GetBook(), false, &KrdBook::SetTurnedUpdateOff, in_bOff != 0);
}
bool KrdBookDO::SetUpdateNextExpected(const wstring& in_Text) {
    return AskBook(GetBook(), false, &KrdBook::SetUpdateNextExpected, in_Text);
}
bool KrdBookDO::SetLastLookedForPacket(const wstring& in_Text) {
    return AskBook(GetBook(), false, &KrdBook::SetLastLookedForPacket, in_Text);
}
bool KrdBookDO::SetUpdateLastChecked(const wstring& in_Text) {
    return AskBook(GetBook(), false, &KrdBook::SetUpdateLastChecked, in_Text);
}
bool KrdBookDO::SetPacketFree(std::uint8_t in_bFree) {
    return AskBook(GetBook(), false, &KrdBook::SetPacketFree, in_bFree != 0);
}
bool KrdBookDO::SetInvisibleUpdate(std::uint8_t in_bInvisible) {
    return AskBook(GetBook(), false, &KrdBook::SetInvisibleUpdate, in_bInvisible != 0);
}
bool KrdBookDO::SetUpdateStatus(std::uint32_t in_lStatus) {
    // The book takes a signed number, so a value above 2147483647 arrives as a negative one.
    // SetLastVersionFound, SetCurrentPacketVersion and SetUpdatePacketSize hand theirs over in the
    // same way.
    return AskBook(GetBook(), false, &KrdBook::SetUpdateStatus,
                   static_cast<std::int32_t>(in_lStatus));
}
bool KrdBookDO::SetHowOftenToRecheck(const wstring& in_Text) {
    return AskBook(GetBook(), false, &KrdBook::SetHowOftenToRecheck, in_Text);
}
bool KrdBookDO::SetUpdateActiveStatus(std::uint8_t in_bActive) {
    return AskBook(GetBook(), false, &KrdBook::SetUpdateActiveStatus, in_bActive != 0);
}
bool KrdBookDO::SetUpdateFilename(const wstring& in_Text) {
    return AskBook(GetBook(), false, &KrdBook::SetUpdateFilename, in_Text);
}
bool KrdBookDO::SetUpdateVersion(const wstring& in_Text) {
    return AskBook(GetBook(), false, &KrdBook::SetUpdateVersion, in_Text);
}
bool KrdBookDO::SetLastVersionFound(std::uint32_t in_lVersion) {
    return AskBook(GetBook(), false, &KrdBook::SetLastVersionFound,
                   static_cast<std::int32_t>(in_lVersion));
}
bool KrdBookDO::SetCurrentPacketVersion(std::uint32_t in_lVersion) {
    return AskBook(GetBook(), false, &KrdBook::SetCurrentPacketVersion,
                   static_cast<std::int32_t>(in_lVersion));
}
bool KrdBookDO::SetDefaultBookshelf(const wstring& in_Shelf) {
    // Changes the book only: a shelf object that GetBookShelf has already built keeps its earlier
    // names.
    return AskBook(GetBook(), false, &KrdBook::SetDefaultBookshelf, in_Shelf);
}
bool KrdBookDO::SetUpdatePacketSize(std::uint32_t in_lSize) {
    return AskBook(GetBook(), false, &KrdBook::SetUpdatePacketSize,
                   static_cast<std::int32_t>(in_lSize));
}
wstring KrdBookDO::GetDeweyDecimal() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetDeweyDecimal);
}
wstring KrdBookDO::GetPublisher() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetPublisher);
}
wstring KrdBookDO::GetAuthor() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetAuthor);
}
wstring KrdBookDO::GetCopyright() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetCopyright);
}
wstring KrdBookDO::GetCopyrightHLinkTxt() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetCopyrightHLinkTxt);
}
wstring KrdBookDO::GetLocNumber() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetLocNumber);
}
wstring KrdBookDO::GetBookVersion() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetBookVersion);
}
wstring KrdBookDO::GetMinPcEngineVersion() const {
    // CheckBookUsable compares this with the running engine, but only after the search language
    // was read, so a book was loaded at that point.
    return AskBook(GetBook(), wstring(), &KrdBook::GetMinPcEngineVersion);
}
wstring KrdBookDO::GetTextDate() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetTextDate);
}
wstring KrdBookDO::GetCompileDate() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetCompileDate);
}
std::uint16_t KrdBookDO::GetMergingLevel() const {
    return AskBook(GetBook(), std::uint16_t{0}, &KrdBook::GetMergingLevel);
}
std::int32_t KrdBookDO::GetFullScreenWidth() const {
    return AskBook(GetBook(), std::int32_t{0}, &KrdBook::GetFullScreenWidth);
}
std::uint8_t KrdBookDO::IsWebSiteAttached() const {
    return AskBook(GetBook(), std::uint8_t{0}, &KrdBook::IsWebSiteAttached);
}
wstring KrdBookDO::GetWebSiteName() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetWebSiteName);
}
wstring KrdBookDO::GetWebSiteUrl() const {
    return AskBook(GetBook(), wstring(), &KrdBook::GetWebSiteUrl);
}
std::uint16_t KrdBookDO::GetOpenLevel() const {
    return AskBook(GetBook(), std::uint16_t{0}, &KrdBook::GetOpenLevel);
}
std::uint16_t KrdBookDO::GetBookLevel() const {
    // The same question as GetOpenLevel with another default: without a loaded book this gives 1
    // and GetOpenLevel 0, while a book at level 3 gives 3 in both.
    return AskBook(GetBook(), std::uint16_t{1}, &KrdBook::GetOpenLevel);
}
void KrdBookDO::SetMergingLevel(std::uint16_t in_wLevel) {
    // Without a loaded book the level is dropped silently, as there is no answer to tell the
    // caller.
    if (KrdBook* pBook = GetBook()) {
        pBook->SetCachedMergingLevel(in_wLevel);
    }
}
