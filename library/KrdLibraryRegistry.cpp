// The library's book registry: loading the books, finding them by ID and ISBN, a book added
// or removed, the hyper-search list, the refresh for a newer reader engine, and the services
// over the loaded books.
#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHeldTableLock.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookAdder.h"
#include "library/KrdBookArticle.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryBooks.h"
#include "library/KrdOpenTable.h"
#include "library/KrdSearchControl.h"
#include "platform/fs/PathMap.h"
#include "preferences/KreNetworkAccounts.h"
#include "storage/KrdTable.h"

namespace {

using Kind = KrdLibraryKind;

// A book takes part in hyper-search while its Hyper-Query Status is 0.
constexpr std::int32_t kTakesPart = 0;

// The growth step of the hyper-search list: room for 16 more IDs.
constexpr std::int32_t kIdListGrowth = 64;

}  // namespace

// ---- the vector

bool KrdLibrary::LoadBooks() {
    // The old vector goes first, so that no book of it is found while the new one loads.
    m_pBooks.reset();
    m_pBooks = std::make_unique<KrdLibraryBooks>();
    m_pBooks->SetLibrary(this);
    return m_pBooks->Load();
}

std::uint32_t KrdLibrary::GetBookCount() const {
    return m_pBooks != nullptr ? m_pBooks->GetSlotCount() : 0;
}

KrdBook* KrdLibrary::GetBook(const KrdDOID* in_pID) const {
    if (in_pID == nullptr || in_pID->GetValue() == kNoDOID) {
        return nullptr;
    }
    return GetBookOfID(in_pID->GetValue());
}

KrdBook* KrdLibrary::GetBookOfID(std::uint32_t in_lID) const {
    return m_pBooks != nullptr ? m_pBooks->Get(in_lID) : nullptr;
}

std::uint32_t KrdLibrary::AddBook(std::unique_ptr<KrdBook> in_pBook) {
    if (m_pBooks == nullptr) {
        m_pBooks = std::make_unique<KrdLibraryBooks>();
        m_pBooks->SetLibrary(this);
    }
    const std::uint32_t lID = std::max<std::uint32_t>(m_pBooks->GetSlotCount(), 1);
    m_pBooks->Put(lID, std::move(in_pBook));
    return lID;
}

KrdBookDO* KrdLibrary::GetBookDO(const wstring& in_Isbn) const {
    KrdBook* pBook = m_pBooks != nullptr ? m_pBooks->FindByISBN(in_Isbn) : nullptr;
    return pBook != nullptr ? pBook->GetBookDO() : nullptr;
}

KrdTagListDS* KrdLibrary::TakeBookList() {
    KrdDS* pSource = CreateDS(KrdDSType::kBookList, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pSource);
    if (pList == nullptr) {
        if (pSource != nullptr) {
            ReleaseDS(pSource);
        }
        return nullptr;
    }
    pList->SetTagName("ID");
    return pList;
}

// ---- a book added or removed

bool KrdLibrary::BookAdded(std::uint32_t in_lID, const wstring& in_BookFolder, bool in_bNewBook,
                           plat::Status* io_pCause) {
    if (!RefreshBookPath(Kind::kBookFolder, in_BookFolder, true) ||
        !RefreshBookPath(Kind::kAttributesTable, in_BookFolder, true)) {
        return false;
    }
    if (m_pBooks == nullptr) {
        m_pBooks = std::make_unique<KrdLibraryBooks>();
        m_pBooks->SetLibrary(this);
    }
    if (!m_pBooks->LoadBook(in_lID)) {
        return false;
    }
    KrdBook* pBook = m_pBooks->Get(in_lID);
    if (pBook == nullptr) {
        return false;  // the record's book could not be made: nothing to register
    }
    const std::int32_t lStatus = pBook->GetHyperQueryStatus();
    pBook->SetLoaded();
    if (KrdBookDO* pRecord = pBook->GetBookDO()) {
        pRecord->MarkInactiveIfUnusable();
    }
    if (in_bNewBook) {
        if (lStatus != kTakesPart) {
            m_bHyperSearchListLoaded = false;
            return true;
        }
        // The new book joins the stored list as it is, whether or not it was applied yet.
        std::unique_ptr<std::uint8_t[]> pStored;
        std::int32_t lLength = 0;
        KrdIdList list;
        if (m_pUserPreferences->GetHyperSearchBooks(pStored, lLength) && lLength > 0) {
            list.SetBuffer(pStored.get(), lLength, lLength, kIdListGrowth);
        } else {
            list.SetBuffer(nullptr, 0, 0, kIdListGrowth);
        }
        list.Add(in_lID);
        auto pBytes = std::make_unique<std::uint8_t[]>(
            static_cast<std::size_t>(std::max(list.GetByteLength(), 1)));
        list.CopyTo(
            std::span<std::uint8_t>(pBytes.get(), static_cast<std::size_t>(list.GetByteLength())));
        // A list that cannot be written would leave the book out of hyper-search for good:
        // the book is not added, and the next run adds it.
        return m_pUserPreferences->SetHyperSearchBooks(
            pBytes.get(), static_cast<std::uint32_t>(list.GetByteLength()), io_pCause);
    }
    if (lStatus == kTakesPart) {
        SaveHyperSearchList(false, nullptr, nullptr);
    }
    m_bHyperSearchListLoaded = false;
    return true;
}

bool KrdLibrary::ApplyBookStatus(KrdBookDO* in_pRecord) {
    if (in_pRecord == nullptr) {
        return false;
    }
    const std::uint32_t lID = in_pRecord->GetIDValue();
    KrdBook* pBook = GetBookOfID(lID);
    if (pBook == nullptr) {
        return false;  // no loaded book: nothing of it is touched
    }
    if (m_pQryControl != nullptr && !m_pQryControl->CloseBookCollection(pBook)) {
        return false;
    }
    // The row is found before anything goes, so that a book without its row is left whole.
    KrdTagListDS* pList = TakeBookList();
    if (pList == nullptr) {
        return false;
    }
    if (!pList->SeekKey(lID)) {
        ReleaseDS(pList);
        return false;
    }
    // The row goes last: it keeps BOOKSTAT 2 until then, so that a removal cut short is
    // finished at the next load. A folder that cannot go keeps the row, and the book with
    // it: without its row the folder would stay on the disk with nothing listing it.
    m_LastRemovalStatus = plat::Status();
    plat::Status cause;
    if (!pBook->DeleteBookFolder(&cause)) {
        ReleaseDS(pList);
        wstring folder;
        GetBookKindPath(folder, KrdLibraryKind::kBookFolder, in_pRecord->GetBookPath(),
                        KrdPathLocation::kDataOnly, false);
        const plat::Result<std::string> host = plat::fs::ToHostPath(NarrowText(folder));
        // The file layer's cause says which file stayed and why, when it is known.
        const std::string why =
            cause.IsOk() ? "a file in it is in use or cannot be removed" : cause.Message();
        m_LastRemovalStatus = plat::Status::Failure(
            cause.IsOk() ? plat::ErrorCode::InUse : cause.Code(),
            "the book folder " + (host ? *host : NarrowText(folder)) + " could not be deleted (" +
                why + "); the book stays in the library to be removed at the next start");
        return false;
    }
    if (m_pBookCase != nullptr) {
        m_pBookCase->RemoveBookEntries(*in_pRecord);
    }
    if (m_pBriefCase != nullptr) {
        m_pBriefCase->RemoveBookEntries(*in_pRecord);
    }
    // Seek again: the source is shared, and may have been moved while the entries went. The
    // seek and the deletion hold the table's lock as one step: another process that removes a
    // row and packs the table in between renumbers the records, and the record found would
    // then be another book's.
    bool bDeleted = false;
    if (KrdTable* pTable = pList->GetTable()) {
        KrdHeldTableLock lock(*pTable);
        bDeleted = lock && pList->SeekKey(lID) && pList->RemoveCurrent(*in_pRecord);
        if (!bDeleted) {
            // The table says why its row stayed (the lock not obtained, a write that failed).
            m_LastRemovalStatus =
                !pTable->GetLastStatus().IsOk()
                    ? pTable->GetLastStatus()
                    : plat::Status::Failure(plat::ErrorCode::NotFound,
                                            "the library row of book " + std::to_string(lID) +
                                                " could not be found again");
        }
    }
    ReleaseDS(pList);
    if (!bDeleted) {
        return false;
    }
    // The record may be the book's own: it goes with the book.
    m_pBooks->Remove(lID);
    return true;
}

// ---- the engine-version refresh

void KrdLibrary::SyncBooksWithEngine() {
    m_LastSyncStatus = plat::Status();
    if (GetNE2000Flag() && ToLowerText(m_NetworkUserName) != ToLowerText(GetAdminName())) {
        return;  // in the network edition only the administrator refreshes the shared books
    }
    std::string enginePath;
    if (!GetEnginePathA(enginePath)) {
        return;  // no engine program registered: no version to compare with
    }
    wstring engineVersion;
    if (!FileVersionTextA(enginePath, engineVersion, 0)) {
        return;
    }
    const wstring last = m_pUserPreferences->GetLastDataEngineSync();
    if (CompareVersionTexts(last, engineVersion) != 2) {
        return;
    }
    if (m_pBooks != nullptr) {
        for (KrdBook* pBook = m_pBooks->First(); pBook != nullptr; pBook = m_pBooks->Next()) {
            plat::Status cause;
            if (!pBook->FixAttributes(&cause) && m_LastSyncStatus.IsOk()) {
                m_LastSyncStatus = std::move(cause);
            }
            KrdBookAdder adder(this);
            const KrdDOID* pID = pBook->GetBookID();
            adder.SetBook(pBook->GetTreePath(KrdPathLocation::kDataOnly),
                          pID != nullptr ? pID->GetValue() : 0);
            if (!adder.AddHighlightQuery() && m_LastSyncStatus.IsOk()) {
                m_LastSyncStatus = plat::Status::Failure(
                    plat::ErrorCode::Io, "cannot add the highlight query to the template set of " +
                                             NarrowText(pBook->GetBookPath()));
            }
        }
    }
    // A book left unrefreshed is refreshed again at the next open: the version that marks the
    // refresh done is stored only when every book was.
    if (m_LastSyncStatus.IsOk()) {
        // A version that cannot be stored only repeats the refresh, which changes nothing
        // twice, at the next open.
        static_cast<void>(m_pUserPreferences->SetLastDataEngineSync(engineVersion));
    }
}

// ---- the hyper-search list

bool KrdLibrary::LoadHyperSearchList() {
    if (m_bHyperSearchListLoaded) {
        return true;
    }
    m_bHyperSearchListLoaded = true;
    std::unique_ptr<std::uint8_t[]> pStored;
    std::int32_t lLength = -1;
    const bool bRead = m_pUserPreferences->GetHyperSearchBooks(pStored, lLength);
    if (m_bUserPreferencesOpen && lLength < 0) {
        // Nothing stored yet: every loaded book takes part, and that list is stored.
        SaveHyperSearchList(true, &pStored, &lLength);
    } else if (!bRead) {
        lLength = 0;
    }
    if (pStored == nullptr || lLength <= 0 || m_pBooks == nullptr) {
        return true;
    }
    KrdIdList list;
    list.SetBuffer(pStored.get(), lLength, lLength, kIdListGrowth);
    for (std::uint32_t lID = list.First(); lID != 0; lID = list.Next()) {
        if (KrdBook* pBook = m_pBooks->Get(lID)) {
            pBook->SetHyperQueryStatus(kTakesPart);
        }
    }
    return true;
}

bool KrdLibrary::SaveHyperSearchList(bool in_bReset, std::unique_ptr<std::uint8_t[]>* io_pBuffer,
                                     std::int32_t* io_lLength) {
    if (!m_bHyperSearchListLoaded) {
        return LoadHyperSearchList();
    }
    KrdIdList list;
    list.SetBuffer(nullptr, 0, 0, kIdListGrowth);
    if (m_pBooks != nullptr) {
        for (KrdBook* pBook = m_pBooks->First(); pBook != nullptr; pBook = m_pBooks->Next()) {
            if (in_bReset) {
                pBook->SetHyperQueryStatus(kTakesPart);
            }
            KrdDOID* pID = pBook->GetBookID();
            if (pBook->GetLastHyperQueryStatus() == kTakesPart && pID != nullptr) {
                list.Add(pID->GetValue());
            }
        }
    }
    const std::int32_t lLength = list.GetByteLength();
    auto pBytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(std::max(lLength, 1)));
    list.CopyTo(std::span<std::uint8_t>(pBytes.get(), static_cast<std::size_t>(lLength)));
    if (m_bUserPreferencesOpen) {
        m_pUserPreferences->SetHyperSearchBooks(pBytes.get(), static_cast<std::uint32_t>(lLength));
    }
    if (in_bReset && io_pBuffer != nullptr && io_lLength != nullptr) {
        *io_pBuffer = std::move(pBytes);
        *io_lLength = lLength;
    }
    return true;
}

// ---- services over the loaded books

bool KrdLibrary::OpenNextBookCollection() {
    if (m_pQryControl == nullptr || m_lCollectionCursor == -1) {
        return false;
    }
    const auto lCursor = static_cast<std::uint32_t>(m_lCollectionCursor);
    if (lCursor > GetBookCount()) {
        m_lCollectionCursor = -1;
        return false;
    }
    KrdBook* pBook = GetBookOfID(lCursor);
    if (pBook != nullptr && pBook->IsLoaded()) {
        m_pQryControl->OpenBookCollection(pBook);
    }
    ++m_lCollectionCursor;
    return true;
}

std::unique_ptr<KrdDO> KrdLibrary::CreateMediaDO(std::uint32_t in_lMediaID,
                                                 std::uint32_t in_lBookID) {
    const KrdBookID bookID(in_lBookID);
    KrdBook* pBook = GetBook(&bookID);
    if (pBook == nullptr) {
        return nullptr;
    }
    return CreateBookArticle(pBook, in_lMediaID);
}

std::unique_ptr<KrdDO> KrdLibrary::CreateMediaDOByISBN(std::uint32_t in_lMediaID,
                                                       const wstring& in_Isbn,
                                                       KrdBookDO*& io_pRecord) {
    KrdBook* pBook = m_pBooks != nullptr ? m_pBooks->FindByISBN(in_Isbn) : nullptr;
    io_pRecord = pBook != nullptr ? pBook->GetBookDO() : nullptr;
    if (io_pRecord == nullptr || !pBook->IsLoaded()) {
        return nullptr;
    }
    return CreateBookArticle(pBook, in_lMediaID);
}

std::unique_ptr<KrdDO> KrdLibrary::GetTreeDOOfBook(std::uint32_t in_lID, KrdDO* in_pRecord) {
    if (in_pRecord == nullptr || m_pBooks == nullptr) {
        return nullptr;
    }
    KrdBook* pBook = GetBook(in_pRecord->GetBookID());
    return pBook != nullptr ? pBook->GetTreeDO(in_lID) : nullptr;
}

KrdBookDO* KrdLibrary::RegisterBookFolder(const wstring& in_Folder, std::uint32_t in_lID,
                                          const wstring* in_pIsbn) {
    KrdBook* pBook = nullptr;
    if (in_pIsbn != nullptr) {
        KrdBookDO* pRecord = GetBookDO(*in_pIsbn);
        pBook = pRecord != nullptr ? pRecord->GetBook() : nullptr;
    } else {
        KrdBookAdder adder(this);
        adder.SetInPlace(true);
        adder.SetBook(in_Folder, in_lID);
        if (!adder.Begin(nullptr) || !adder.Register(false, true, false)) {
            return nullptr;
        }
        pBook = GetBookOfID(adder.GetBookId());
    }
    KrdBookDO* pRecord = pBook != nullptr ? pBook->GetBookDO() : nullptr;
    if (pRecord == nullptr) {
        return nullptr;
    }
    pRecord->SetBookPath(in_Folder);
    pBook->FreeAttributeCache();
    return pRecord;
}

bool KrdLibrary::ListArchivesIn(const wstring& in_Folder, KrdTable& io_Library,
                                std::vector<wstring>& io_Paths, std::vector<wstring>& io_Names) {
    std::vector<wstring> entries;
    if (!ListFolderEntries(entries, in_Folder, u".qxb", true)) {
        return false;
    }
    wstring userFolder;
    if (!GetKindPath(userFolder, Kind::kUserFolder, KrdPathLocation::kDataOnly, false)) {
        return false;
    }
    const wstring entryName = GetLibEntryTableName();
    wstring folder = in_Folder;
    AppendBackslash(folder);
    wstring user = userFolder;
    AppendBackslash(user);
    bool bResult = true;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const wstring archive = folder + *it;
        {
            // Only a complete archive counts: its size must be the one recorded for it.
            KrdBookAdder adder(this);
            std::uint32_t lRecorded = 0;
            std::uint32_t lSize = 0;
            adder.SetSource(archive);
            if (!adder.OpenSizesTable() || !adder.GetRecordedSize(lRecorded) ||
                !adder.GetSourceSize(lSize, nullptr) || lSize != lRecorded) {
                continue;
            }
        }
        if (!m_Compress.ExtractFile(archive, entryName, userFolder) ||
            !FileExists(user + entryName, false)) {
            bResult = false;
            DeleteFilesWithBaseName(entryName, userFolder);
            continue;
        }
        bool bRead = false;
        wstring isbn;
        wstring name;
        if (std::unique_ptr<KrdTable> pEntry = OpenExistingTable(m_lTableKind, user + entryName)) {
            bRead = pEntry->Top(nullptr) == 0 && !pEntry->IsEof() &&
                    pEntry->GetString("ISBN", isbn) == 0 && pEntry->GetString("NAME", name) == 0;
        }
        DeleteFilesWithBaseName(entryName, userFolder);
        if (!bRead) {
            bResult = false;
            continue;
        }
        wstring key = isbn;
        if (io_Library.PadToFieldWidth("ISBN", key) && io_Library.Seek(key, "ISBN", true) == 0) {
            continue;  // installed already
        }
        io_Paths.push_back(archive);
        io_Names.push_back(name);
    }
    return bResult;
}

bool KrdLibrary::ListUninstalledArchives(std::vector<wstring>& io_Paths,
                                         std::vector<wstring>& io_Names) {
    bool bResult = false;
    wstring path;
    if (GetKindPath(path, Kind::kLibraryTable, KrdPathLocation::kDataOrSecondary, false)) {
        if (std::unique_ptr<KrdTable> pLibrary = OpenExistingTable(m_lTableKind, path)) {
            bResult = true;
            for (const int lLocation :
                 {KrdPathLocation::kDataOnly, KrdPathLocation::kSecondaryOnly}) {
                wstring books;
                GetBookKindPath(books, Kind::kBookFolder, wstring(), lLocation, true);
                if (books.empty()) {
                    continue;
                }
                if (books.back() == u'\\') {
                    books.pop_back();
                }
                if (!ListArchivesIn(books, *pLibrary, io_Paths, io_Names)) {
                    bResult = false;
                    break;
                }
            }
        }
    }
    if (!bResult) {
        io_Paths.clear();
        io_Names.clear();
    }
    return bResult;
}

template <typename Keep>
bool KrdLibrary::CollectRecords(std::vector<std::unique_ptr<KrdBookDO>>& io_List, Keep in_Keep) {
    KrdTagListDS* pList = TakeBookList();
    if (pList == nullptr) {
        return false;
    }
    for (std::unique_ptr<KrdDO> pObject = pList->First(); pObject; pObject = pList->Next()) {
        auto* pRecord = dynamic_cast<KrdBookDO*>(pObject.get());
        if (pRecord != nullptr && in_Keep(*pRecord)) {
            pObject.release();
            io_List.emplace_back(pRecord);
        }
    }
    ReleaseDS(pList);
    return true;
}

void KrdLibrary::NoteUnreadableBook(std::uint32_t in_lBookID, const wstring& in_Name,
                                    const wstring& in_Cause) {
    if (std::find(m_UnreadableBookIDs.begin(), m_UnreadableBookIDs.end(), in_lBookID) !=
        m_UnreadableBookIDs.end()) {
        return;
    }
    m_UnreadableBookIDs.push_back(in_lBookID);
    m_UnreadableBooks.push_back((in_Name.empty() ? wstring(u"a book") : in_Name) + u": " +
                                in_Cause);
}

bool KrdLibrary::CollectBooksWithMissingFolder(std::vector<std::unique_ptr<KrdBookDO>>& io_List) {
    return CollectRecords(io_List, [this](KrdBookDO& io_Record) {
        const std::int32_t lKind = io_Record.GetLocationKind();
        if (lKind != KrdBookLocationKind::kPlainPath &&
            lKind != KrdBookLocationKind::kCustomFolder) {
            return false;  // a removable drive may simply not be there now
        }
        // A plain location lies in the Books folder (or is rooted); a custom folder's marker
        // was resolved when the record was read. A location that cannot be joined into a path
        // names no folder that exists.
        wstring folder;
        GetBookKindPath(folder, Kind::kBookFolder, io_Record.GetBookPath(),
                        KrdPathLocation::kDataOnly, true);
        return folder.empty() || !FolderExists(folder, false);
    });
}

void KrdLibrary::MarkBooksWithMissingFolderInactive() {
    std::vector<std::unique_ptr<KrdBookDO>> missing;
    CollectBooksWithMissingFolder(missing);
    for (const std::unique_ptr<KrdBookDO>& pRecord : missing) {
        if (pRecord->GetStoredStatus() == KrdBookDO::kStatusActive) {
            // A status that cannot be stored is found again at the next load, whose look at
            // the folders marks the book then.
            static_cast<void>(pRecord->SetLibraryStatus(KrdBookDO::kStatusInactive));
        }
    }
}

bool KrdLibrary::CollectBooksWithStatus4Or5(std::vector<std::unique_ptr<KrdBookDO>>& io_List) {
    return CollectRecords(io_List, [](KrdBookDO& io_Record) {
        const int lStatus = io_Record.GetStoredStatus();
        return lStatus == 4 || lStatus == 5;
    });
}
