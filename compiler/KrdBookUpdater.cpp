// KrdBookUpdater: the run's frame (Prepare, Finish), the packets and their whole-or-nothing
// frame, the attribute and library-record merges, the template name and the rewrite of one
// media object.
#include "compiler/KrdBookUpdater.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "search/KrdQryHandler.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/tables/KrdQryTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

// The folder of the book folder that holds the tables of the packet in hand while it is
// applied, and the attribute that holds the number of the last packet applied.
constexpr char16_t kBackupFolder[] = u"UpdateBackup";
constexpr char16_t kUpdateVersionName[] = u"Update Version #";
// Id lists of a run grow in steps of 4000 bytes.
constexpr std::int32_t kIdListBytes = 4000;
// The index update modes of the full-text handler.
constexpr std::int32_t kIndexChanged = 3;

// A text field of the first record of the table at the path (table type 1, shareable); false
// when the table or the field cannot be read.
bool ReadFirstRecordText(const wstring& in_sPath, const char* in_pField, wstring& io_sValue) {
    // The tests run in this order on purpose: the field has to exist and a first record has to be
    // found before GetString reads it. A table that lacks the field therefore answers false
    // instead of failing in the read.
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(KrdBookCompiler::kTableType, in_sPath);
    return pTable != nullptr && pTable->HasField(in_pField) && pTable->Top(nullptr) == 0 &&
           !pTable->IsEof() && pTable->GetString(in_pField, io_sValue) == 0;
}

// The name part of a per-book path (after its last "\\").
wstring LastName(const wstring& in_sPath) {
    // A path without a separator is all name. "C:\B\attributes" gives "attributes", and FolderOf
    // gives the matching "C:\B\", so the two parts joined are the path again.
    const std::size_t lSlash = in_sPath.find_last_of(u'\\');
    return lSlash == wstring::npos ? in_sPath : in_sPath.substr(lSlash + 1);
}

// The folder part of a path, with its "\\".
wstring FolderOf(const wstring& in_sPath) {
    const std::size_t lSlash = in_sPath.find_last_of(u'\\');
    return lSlash == wstring::npos ? wstring() : in_sPath.substr(0, lSlash + 1);
}

// The value of the NAME row of a NAME/VALUE table opened on it (appended when missing).
bool WriteNamedValue(KrdTable& io_Table, const wstring& in_sName, const wstring& in_sValue) {
    // The seek uses a copy padded to the width of the NAME field; in_sName stays unpadded for the
    // row that may have to be written.
    wstring key = in_sName;
    io_Table.PadToFieldWidth("NAME", key);
    if (io_Table.SeekString(key, "NAME", true) != 0) {
        // The new row is begun, blanked, filled and then appended, and the chain stops at the
        // first step that fails, so a row with just one of its two fields set is not appended.
        if (io_Table.AppendStart() != 0 || io_Table.Blank() != 0 ||
            io_Table.AssignString("NAME", in_sName) != 0 ||
            io_Table.AssignString("VALUE", in_sValue) != 0 || io_Table.Append() != 0) {
            return false;
        }
    } else if (io_Table.AssignString("VALUE", in_sValue) != 0) {
        return false;
    }
    // Success is reported after the flush, because callers take true to mean that the value has
    // reached the table's files.
    return io_Table.Flush() == 0;
}

}  // namespace

KrdBookUpdater::KrdBookUpdater(KrdLibrary* in_pLibrary) : KrdBookOperator(in_pLibrary) {}

// Cleans up a run that Finish did not end; after Finish m_pCompiler is null and the query tables
// are skipped. The order matters: the handler was made over the book, which may belong to the
// compiler, so it goes first, and the query tables are closed through the compiler before that is
// destroyed.
KrdBookUpdater::~KrdBookUpdater() {
    m_pHandler.reset();
    if (m_pCompiler != nullptr) {
        // Nothing can fail an update that is over: a table that cannot be re-indexed has been
        // reported (kTableStepFailedMessage), and the next compile of the book rebuilds it.
        static_cast<void>(m_pCompiler->CloseQueryTables(m_QueryTables));
        m_QueryTypes.clear();
    }
    m_pOwnCompiler.reset();
    m_pCompiler = nullptr;
    m_pUpdateViewData.reset();
    if (m_pTreeSource) {
        m_pTreeSource.reset();
        NotifyBookFolder();
    }
}

std::unique_ptr<KrdIdList> KrdBookUpdater::MakeIdList() {
    auto pList = std::make_unique<KrdIdList>();
    pList->SetBuffer(nullptr, 0, kIdListBytes, kIdListBytes);
    return pList;
}

// Asks the library for the folder instead of using m_sBookFolderPath, because Prepare expands the
// archive, and so comes here, before it sets that member.
void KrdBookUpdater::NotifyBookFolder() {
    wstring folder;
    if (m_pLibrary != nullptr &&
        m_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kBookFolder, m_sBookPath,
                                    KrdPathLocation::kDataOnly, true) &&
        !folder.empty()) {
        NotifyFileReplaced(folder);
    }
}

// Looks for the template set's name in two places: the packet's own library entry, then the
// library record with the book's ISBN. With the suffix "5" the first is the entry's path with "5"
// added. When neither can be read, m_sTemplateName keeps its value; a name that is not a single
// plain one clears it.
void KrdBookUpdater::ReadTemplateName(const wstring* in_pSuffix) {
    if (m_pLibrary == nullptr) {
        return;
    }
    wstring entry;
    m_pLibrary->GetBookKindPath(entry, KrdLibraryKind::kLibEntryTable, m_sBookPath,
                                KrdPathLocation::kDataOnly, true);
    if (entry.empty()) {
        return;
    }
    wstring name;
    bool bFound =
        in_pSuffix != nullptr && ReadFirstRecordText(entry + *in_pSuffix, "TEMPNAME", name);
    // A TEMPNAME that was read but is blank counts as found: the library table is not asked, and
    // the template name ends up empty.
    if (!bFound) {
        // The book's own entry names the ISBN; the library record of that ISBN the set.
        wstring isbn;
        wstring library;
        if (!ReadFirstRecordText(entry, "ISBN", isbn) ||
            !m_pLibrary->GetKindPath(library, KrdLibraryKind::kLibraryTable,
                                     KrdPathLocation::kDataOnly, false)) {
            return;
        }
        std::unique_ptr<KrdTable> pLibrary =
            OpenExistingTable(KrdBookCompiler::kTableType, library);
        if (pLibrary == nullptr || !pLibrary->PadToFieldWidth("ISBN", isbn) ||
            pLibrary->SeekString(isbn, "ISBN", true) != 0 ||
            pLibrary->GetString("TEMPNAME", name) != 0) {
            return;
        }
    }
    // The set's name names folders that are removed: only one plain name is taken.
    while (!name.empty() && name.back() == u' ') {
        name.pop_back();
    }
    m_sTemplateName = IsSingleName(name) ? name : wstring();
}

// Settles which compiler the run works with: one of its own when kOwnCompiler is set, otherwise
// the caller's, which is borrowed and may be null. m_pCompiler is the pointer the other methods
// use in both cases; m_pOwnCompiler just holds the ownership. Prepare fills m_sBookFolderPath
// beforehand, since the own compiler's folders come from it.
void KrdBookUpdater::AttachCompiler(KrdBookCompiler* in_pCompiler) {
    m_pOwnCompiler.reset();
    m_pCompiler = nullptr;
    if ((m_wOptions & kOwnCompiler) != 0) {
        // The compiler joins its folders with "\": the book folder without its own.
        wstring folder = m_sBookFolderPath;
        if (!folder.empty() && folder.back() == u'\\') {
            folder.pop_back();
        }
        m_pOwnCompiler = std::make_unique<KrdBookCompiler>();
        m_pOwnCompiler->SetFolders(wstring(), folder, folder, KrdBookCompiler::kTableType);
        m_pCompiler = m_pOwnCompiler.get();
    } else {
        m_pCompiler = in_pCompiler;
    }
    if (m_pCompiler != nullptr && (m_wOptions & kCompilerProgress) != 0) {
        m_pCompiler->SetProgressCallback(m_pProgress);
    }
}

// Opens the update's view data table and makes it first when the library does not find it. The
// folder has to be created before the table, and the paths are asked for again with the last
// argument true, which yields them although nothing is there yet.
bool KrdBookUpdater::OpenUpdateViewData() {
    wstring path;
    if (!m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kUpdateViewdataTable, m_sBookPath,
                                     KrdPathLocation::kDataOnly, false)) {
        wstring folder;
        m_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kUpdateFolder, m_sBookPath,
                                    KrdPathLocation::kDataOnly, true);
        m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kUpdateViewdataTable, m_sBookPath,
                                    KrdPathLocation::kDataOnly, true);
        if (folder.empty() || path.empty() || !CreateFolderPath(folder)) {
            return false;
        }
        // This object serves to create the files from its schema. It goes out of scope before the
        // table is opened again below as a plain KrdTable.
        KrdViewdataTable schema;
        schema.Attach(path, KrdBookCompiler::kTableType, nullptr);
        if (!schema.CreateTable()) {
            return false;
        }
        // The library is told that both paths exist now, as the lookup above had found nothing.
        // ForgetMissingUpdatePaths does the reverse with false.
        m_pLibrary->RefreshBookPath(KrdLibraryKind::kUpdateFolder, m_sBookPath, true);
        m_pLibrary->RefreshBookPath(KrdLibraryKind::kUpdateViewdataTable, m_sBookPath, true);
    }
    m_pUpdateViewData = OpenExistingTable(KrdBookCompiler::kTableType, path);
    return m_pUpdateViewData != nullptr;
}

// Works in two stages: the archive is expanded into a staging copy, and the book's folder is
// swapped for it once that has succeeded. When the swap fails, the staging copy is discarded and
// the run ends.
bool KrdBookUpdater::ExpandPacketArchive() {
    if (!ExpandArchive(false)) {
        return false;  // a refused or unreadable archive: the staging copy is gone, the book as it
                       // was
    }
    // The table managers let go of the book's files before the folder is swapped.
    NotifyBookFolder();
    if (!CommitBookFolder()) {
        DiscardBookFolder();
        return false;
    }
    return true;
}

// Sets up what m_wOptions asks for, in order of dependence: the archive may replace the files that
// later steps open, the compiler supplies the book, and the handler is made over the book. It
// stops at the first step that fails and leaves the earlier ones in place, so a caller has to run
// Finish(false) after a false answer, as UpdateBook and UpdateMediaObject do.
bool KrdBookUpdater::Prepare(KrdBookCompiler* in_pCompiler) {
    if ((m_wOptions & kExpandArchive) != 0 && !ExpandPacketArchive()) {
        return false;
    }
    if (m_pLibrary == nullptr) {
        return false;
    }
    m_pLibrary->GetBookKindPath(m_sBookFolderPath, KrdLibraryKind::kBookFolder, m_sBookPath,
                                KrdPathLocation::kDataOnly, true);
    // A book that is already set, as UpdateMediaObject does with kBookFromObject, is used as it
    // is, and no compiler is attached for it. Steps that need a compiler test m_pCompiler for that
    // reason.
    if (m_pBook == nullptr) {
        AttachCompiler(in_pCompiler);
        if (m_pCompiler == nullptr) {
            return false;
        }
        if ((m_wOptions & kCreateBook) != 0) {
            wstring program;
            m_pLibrary->GetKindPath(program, KrdLibraryKind::kProgramFolder,
                                    KrdPathLocation::kDataOnly, true);
            if (!m_pCompiler->CreateBook(program, m_pLibrary, static_cast<std::int32_t>(m_lBookId),
                                         true, false)) {
                return false;
            }
            m_pBook = m_pCompiler->GetBook();
            if (m_pBook != nullptr && m_pBook->GetBookDO() != nullptr) {
                // CreateBook is given the book's id but not its path, so the path is added to the
                // book's data object here.
                m_pBook->GetBookDO()->SetBookPath(m_sBookPath);
            }
        } else {
            m_pBook = m_pCompiler->GetBook();
            m_pCompiler->ReadLibraryEntry(nullptr);
        }
    }
    if (m_pBook == nullptr) {
        return false;
    }
    if ((m_wOptions & kOpenUpdateViewData) != 0 && !OpenUpdateViewData()) {
        return false;
    }
    if ((m_wOptions & kMakeHandler) != 0) {
        m_pHandler = KrdFactory().CreateQryHandler<KrdQryHandler>(m_pBook->GetSearchEngineType(),
                                                                  m_pBook, nullptr);
        if (!m_pHandler) {
            return false;
        }
    }
    if ((m_wOptions & kMakeChangedIds) != 0) {
        m_pChangedIds = MakeIdList();
    }
    if ((m_wOptions & kOpenQueryTables) != 0 && m_pCompiler != nullptr) {
        // Opens the tables as they are and creates none. m_QueryTables gets one entry for each
        // query type in the same order, even for a table that did not open, because
        // AddMediaToQueryTables pairs the two lists by index.
        m_pCompiler->LoadQueryTypes(m_QueryTypes);
        m_pCompiler->OpenQueryTables(m_QueryTypes, false, m_QueryTables);
    }
    return true;
}

// Brings the library's own object for this book up to date; it is found by ISBN and can be another
// object than m_pBook. The ISBN of m_pBook takes precedence over m_sIsbn, so this has to run while
// m_pBook is still set. Having no library, no ISBN or no loaded book counts as success.
bool KrdBookUpdater::ReloadLoadedBook() {
    wstring isbn = m_sIsbn;
    if (m_pBook != nullptr && m_pBook->GetBookDO() != nullptr) {
        isbn = m_pBook->GetBookDO()->GetISBN();
    }
    if (m_pLibrary == nullptr || isbn.empty()) {
        return true;
    }
    for (std::uint32_t lID = 1; lID < m_pLibrary->GetBookCount(); ++lID) {
        KrdBook* pBook = m_pLibrary->GetBookOfID(lID);
        if (pBook != nullptr && pBook->GetBookDO() != nullptr &&
            pBook->GetBookDO()->GetISBN() == isbn) {
            return pBook->ReloadAttributes();
        }
    }
    // A library that has not loaded the book holds nothing to bring up to date.
    return true;
}

// Ends a run, also one whose Prepare stopped halfway, by releasing what the options had it make.
// With in_bChanged true it also refills the media query table, ends the handler's index update and
// reloads the loaded book. The answer is false when a query table could not be re-indexed or the
// reload failed.
bool KrdBookUpdater::Finish(bool in_bChanged) {
    bool bClosed = true;
    if ((m_wOptions & kOpenQueryTables) != 0 && m_pCompiler != nullptr) {
        // The query tables are closed while the compiler still exists, since it packs and
        // re-indexes them. The types are dropped together with them, which keeps the two lists in
        // step.
        bClosed = m_pCompiler->CloseQueryTables(m_QueryTables);
        m_QueryTypes.clear();
    }
    if (in_bChanged && m_pCompiler != nullptr) {
        m_pCompiler->BuildMediaQueryTable();
        // Progress stands at 999 of 1000 while the handler ends its index update, so the full
        // count is not shown before that work is over.
        NotifyStep(999, 1000, 9, 0);
        if (m_pHandler) {
            m_pHandler->EndIndexUpdate(true);
        }
        NotifyStep(1000, 1000, 9, 0);
    }
    if ((m_wOptions & kMakeChangedIds) != 0) {
        m_pChangedIds.reset();
    } else if (m_pTreeSource) {
        m_pTreeSource.reset();
        NotifyBookFolder();
    }
    if ((m_wOptions & kMakeHandler) != 0) {
        m_pHandler.reset();
    }
    // The reload comes before m_pBook is cleared, because it takes the ISBN from there. It also
    // comes first in the condition, so a query table that failed to close does not keep the loaded
    // book from being refreshed.
    const bool bResult = (!in_bChanged || ReloadLoadedBook()) && bClosed;
    // The book came from the compiler's GetBook and may go with it, so both borrowed pointers are
    // cleared along with the owned compiler.
    m_pOwnCompiler.reset();
    m_pCompiler = nullptr;
    m_pBook = nullptr;
    if ((m_wOptions & kOpenUpdateViewData) != 0) {
        m_pUpdateViewData.reset();
    }
    if ((m_wOptions & kExpandArchive) != 0) {
        // The entry table is released before the "libentry" files are deleted. The test on the
        // folder path keeps the deletion from running without a folder to confine it.
        m_pEntryTable.reset();
        if (!m_sBookFolderPath.empty()) {
            DeleteFilesWithBaseName(u"libentry", m_sBookFolderPath);
        }
    }
    return bResult;
}

// Writes one media object back to its tree record and, with a handler, has that object indexed
// again. Once Prepare has been called, Finish runs on each way out. It gets false because a single
// record does not call for refilling the media query table or reloading the book.
bool KrdBookUpdater::UpdateMediaObject(KrdQLMediaUpdateDO& io_Object,
                                       KrdBookCompiler* in_pCompiler) {
    if ((m_wOptions & kBookFromObject) != 0) {
        // The owner has to be a KrdQLBook with a data object, which supplies the id and the path
        // that Prepare's lookups need. This return comes before Prepare, so there is nothing for
        // Finish to release.
        auto* pBook = dynamic_cast<KrdQLBook*>(io_Object.GetOwner());
        if (pBook == nullptr || pBook->GetBookDO() == nullptr) {
            return false;
        }
        m_lBookId = pBook->GetBookDO()->GetIDValue();
        m_sBookPath = pBook->GetBookDO()->GetBookPath();
        m_pBook = pBook;
    }
    if (!Prepare(in_pCompiler)) {
        Finish(false);
        return false;
    }
    const std::uint32_t lID = io_Object.GetIDValue();
    std::unique_ptr<KrdTable> pTree = m_pBook->OpenTreeTable(0);
    // Only the record of the object's own id is written: without one nothing is.
    bool bDone = lID != 0 && pTree != nullptr && pTree->SeekUInt32(lID, "ID", true) == 0 &&
                 io_Object.WriteRecord(*pTree) && pTree->Flush() == 0;
    pTree.reset();
    if (bDone && (m_wOptions & kMakeHandler) != 0 && m_pHandler) {
        if (!m_pChangedIds) {
            m_pChangedIds = MakeIdList();
        }
        m_pChangedIds->Add(lID);
        // Batch calling is switched off for this one object and on again whatever the handler
        // answered, so the handler is not left in the single-call state.
        m_pHandler->SetBatchCall(false);
        bDone = m_pHandler->AddDocumentIdList(*m_pChangedIds, kIndexChanged, false);
        m_pHandler->SetBatchCall(true);
    }
    // Finish stands first so that it runs even when the write or the indexing failed.
    return Finish(false) && bDone;
}

// ---- paths

wstring KrdBookUpdater::BookKindPath(std::int32_t in_lKind) {
    // The last argument true yields the path whether or not anything exists there, so callers test
    // FileExists or FolderExists themselves. An empty result means that there is no library or
    // that the lookup failed.
    wstring path;
    if (m_pLibrary == nullptr || !m_pLibrary->GetBookKindPath(path, in_lKind, m_sBookPath,
                                                              KrdPathLocation::kDataOnly, true)) {
        return {};
    }
    return path;
}

// Answers the folder with one "\" at its end, so names can be added directly. An empty path stays
// empty; with a separator added it would pass the callers' empty() tests and point at the root of
// the drive.
wstring KrdBookUpdater::BookFolderPath() {
    wstring folder = BookKindPath(KrdLibraryKind::kBookFolder);
    if (!folder.empty() && folder.back() != u'\\') {
        folder += u'\\';
    }
    return folder;
}

// Finds the library's own object for this book in the same way as ReloadLoadedBook.
// ApplyHeldEffects needs that object because its id is the one passed on for the removal of binder
// entries.
KrdBook* KrdBookUpdater::FindLoadedBook() {
    wstring isbn = m_sIsbn;
    if (m_pBook != nullptr && m_pBook->GetBookDO() != nullptr) {
        isbn = m_pBook->GetBookDO()->GetISBN();
    }
    if (m_pLibrary == nullptr || isbn.empty()) {
        return nullptr;
    }
    for (std::uint32_t lID = 1; lID < m_pLibrary->GetBookCount(); ++lID) {
        KrdBook* pBook = m_pLibrary->GetBookOfID(lID);
        if (pBook != nullptr && pBook->GetBookDO() != nullptr &&
            pBook->GetBookDO()->GetISBN() == isbn) {
            return pBook;
        }
    }
    return nullptr;
}

// ---- update number

std::uint16_t KrdBookUpdater::GetUpdateVersion() {
    wstring value;
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(
        KrdBookCompiler::kTableType, BookKindPath(KrdLibraryKind::kAttributesTable));
    wstring key = kUpdateVersionName;
    if (!pTable || !pTable->PadToFieldWidth("NAME", key) ||
        pTable->SeekString(key, "NAME", true) != 0 || pTable->GetString("VALUE", value) != 0) {
        return 0;
    }
    unsigned long lValue = 0;
    // Reads the leading digits and stops at the first other character, so trailing blanks do no
    // harm: "12 " gives 1, then 12, and the blank ends the loop. A value without leading digits
    // gives 0, the same answer as a missing row.
    for (const char16_t c : value) {
        if (c < u'0' || c > u'9') {
            break;
        }
        lValue = lValue * 10 + static_cast<unsigned long>(c - u'0');
    }
    return static_cast<std::uint16_t>(lValue);
}

// Writes the number as plain decimal text, the form GetUpdateVersion reads. The largest 16-bit
// value, 65535, takes five characters and the terminator, which fits the buffer of 8.
bool KrdBookUpdater::SetUpdateVersion(std::uint16_t in_wVersion) {
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(
        KrdBookCompiler::kTableType, BookKindPath(KrdLibraryKind::kAttributesTable));
    char text[8];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(in_wVersion));
    return pTable && WriteNamedValue(*pTable, kUpdateVersionName, WidenText(text));
}

// ---- packets

bool KrdBookUpdater::UpdateBook(KrdProgressCallback in_pProgress) {
    m_pProgress = std::move(in_pProgress);
    m_Status = plat::Status();
    // A packet that a process which died left half-applied is undone first.
    if (m_pLibrary != nullptr) {
        m_pLibrary->GetBookKindPath(m_sBookFolderPath, KrdLibraryKind::kBookFolder, m_sBookPath,
                                    KrdPathLocation::kDataOnly, true);
        // A backup folder still in place means that a run ended between BackUpTables and
        // DropBackup. It is undone before Prepare opens any of these tables. This holds even if
        // the update number was already written: the attributes table is in the backup, so the old
        // number comes back with it.
        if (FolderExists(BookFolderPath() + kBackupFolder, false)) {
            RestoreTables();
            // The packet was put back: the effects it held are not to be done.
            DropHeldEffects();
        }
    }
    if (!Prepare(nullptr)) {
        Finish(false);
        return false;
    }
    // A packet committed by an earlier run whose effects did not all run is completed first.
    bool bCompleted = false;
    if (!CompleteHeldEffects(bCompleted)) {
        Finish(false);
        return false;
    }
    // Read after Prepare, since an expanded archive may have brought another attributes table. The
    // first value is kept so that the end of the run can tell whether the book changed.
    const std::uint16_t wFirst = GetUpdateVersion();
    std::uint16_t wVersion = wFirst;
    bool bResult = true;
    bool bFound = true;
    while (bFound && bResult) {
        // Packets are applied strictly in sequence. A book at 4 looks for packet 5; if that is
        // found the version becomes 5 and packet 6 is next, and the first number not found ends
        // the loop. A gap in the numbers therefore stops the run.
        char number[8];
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(wVersion) + 1);
        const wstring sNumber = WidenText(number);
        bFound = false;
        if (!ApplyUpdate(sNumber, bFound)) {
            // The packet stays as it came, pieces and all, for a run after a repair.
            bResult = false;
            break;
        }
        if (bFound) {
            ++wVersion;
        }
        // Also runs for the number that was not found, because ApplyUpdate may have copied a
        // template set that came alone, and its folder is cleared here. A failed packet does not
        // get this far.
        RemoveUpdateFiles(sNumber);
    }
    // A packet whose tables were committed but whose effects failed changed the book too.
    const bool bFinished = Finish(bCompleted || wVersion != wFirst || GetUpdateVersion() != wFirst);
    return bFinished && bResult;
}

// Makes the files on disk match what the run holds open. The tree source is released and the
// folder announced to the table managers, while the view data table is flushed but stays open.
// ApplyUpdate calls this before the backup is copied and again after the merges, where a failed
// flush makes the packet fail.
bool KrdBookUpdater::CloseBookTables() {
    if (m_pTreeSource) {
        m_pTreeSource.reset();
        NotifyBookFolder();
    }
    if (m_pUpdateViewData && m_pUpdateViewData->Flush() != 0) {
        const wstring path = BookKindPath(KrdLibraryKind::kUpdateViewdataTable);
        const std::string cause = KrdCompiler::CauseOf(m_pUpdateViewData->GetLastStatus());
        return m_pCompiler != nullptr ? m_pCompiler->TableStepFailed(path, cause) : false;
    }
    return true;
}

// Applies one packet as a whole: it finds the pieces, backs up the tables, merges, records the
// effects still to be done, writes the update number, drops the backup and then carries out the
// effects. True with io_bFound false means that there is no such packet. On false the tables have
// either been put back or, when an effect failed after the commit, stay updated with the record
// left for the next run.
bool KrdBookUpdater::ApplyUpdate(const wstring& in_sNumber, bool& io_bFound) {
    io_bFound = false;
    const wstring tree = BookKindPath(KrdLibraryKind::kMediaTable);
    const wstring attributes = BookKindPath(KrdLibraryKind::kAttributesTable);
    const wstring entry = BookKindPath(KrdLibraryKind::kLibEntryTable);
    const wstring fonts = BookKindPath(KrdLibraryKind::kBookFontsFolder);
    // A piece is found by adding the packet's number to the book's own path: for packet 5,
    // "attributes" becomes "attributes5". An empty path is ruled out first, as the bare number
    // would then be looked for.
    const bool bTree = !tree.empty() && FileExists(tree + in_sNumber, false);
    const bool bAttributes = !attributes.empty() && FileExists(attributes + in_sNumber, false);
    const bool bEntry = !entry.empty() && FileExists(entry + in_sNumber, false);
    const bool bFonts = !fonts.empty() && FolderExists(fonts + in_sNumber, false);
    // The library table matters just to a packet with a library entry. It is looked up before the
    // backup, so a packet refused here has changed nothing.
    wstring library;
    if (bEntry && !m_pLibrary->GetKindPath(library, KrdLibraryKind::kLibraryTable,
                                           KrdPathLocation::kDataOnly, false)) {
        return false;
    }
    io_bFound = bTree || bAttributes || bEntry || bFonts;
    if (!io_bFound) {
        // Nothing of the packet but maybe its template set: copied as it comes.
        CopyTemplates(&in_sNumber);
        return true;
    }
    // The backup copies the files: what the run's handles hold must be in them first.
    if (!CloseBookTables()) {
        return false;
    }
    // Nothing has been merged at this point, so restoring puts the same contents back and clears
    // away the partial backup.
    if (!BackUpTables()) {
        RestoreTables();
        return false;
    }
    // The library record is only checked here, with the last argument true. The library table is
    // not in the backup and a change to it could not be undone, so the write waits for
    // ApplyHeldEffects.
    bool bDone = (!bTree || MergeTree(tree + in_sNumber, tree)) &&
                 (!bAttributes || MergeAttributes(attributes + in_sNumber, attributes)) &&
                 (!bEntry || UpdateLibraryRecord(entry + in_sNumber, library, true));
    // UpdateBook builds this text from a number, so it holds digits and nothing else: "12" gives
    // 1, then 1 * 10 + 2 = 12.
    std::uint16_t wNumber = 0;
    for (const char16_t c : in_sNumber) {
        wNumber = static_cast<std::uint16_t>(wNumber * 10 + (c - u'0'));
    }
    if (bEntry) {
        m_sHeldLibraryEntry = entry + in_sNumber;
    }
    if (bFonts) {
        m_sHeldFontsFolder = fonts + in_sNumber;
    }
    // The record of the held effects goes before the update number that commits the packet, so
    // that a run whose effects fail after the commit leaves them to the next run.
    bDone = bDone && WriteHeldEffects(in_sNumber) && SetUpdateVersion(wNumber);
    // The call stands first so that it also runs after a failed merge; the tree source has to be
    // let go before the files can be put back.
    bDone = CloseBookTables() && bDone;
    if (!bDone) {
        // Both the stored record and the lists in memory are dropped, because effects of a packet
        // that is being undone must not run later. The query tables and the view data are then
        // closed before RestoreTables deletes and replaces their files.
        DropHeldEffects();
        ForgetHeldEffects();
        // The packet fails already; a table that cannot be re-indexed on the way back has been
        // reported (kTableStepFailedMessage) and is opened afresh below.
        static_cast<void>(m_pCompiler->CloseQueryTables(m_QueryTables));
        m_pUpdateViewData.reset();
        RestoreTables();
        // The tables of the next packets open afresh.
        if ((m_wOptions & kOpenQueryTables) != 0) {
            m_pCompiler->OpenQueryTables(m_QueryTypes, false, m_QueryTables);
        }
        if ((m_wOptions & kOpenUpdateViewData) != 0) {
            OpenUpdateViewData();
        }
        return false;
    }
    // From here on the packet is not undone, so the effects that the backup does not cover come
    // after this line.
    DropBackup();
    const bool bEffects = ApplyHeldEffects();
    CopyTemplates(&in_sNumber);
    // The stored record goes only when each effect succeeded. Otherwise it stays for
    // CompleteHeldEffects in the next run, and the false answer keeps this run from going on to
    // the next packet.
    if (bEffects) {
        DropHeldEffects();
    }
    return bEffects;
}

// Deletes the pieces of one packet, found by the same added number as in ApplyUpdate. The book's
// own tables carry no number and stay.
void KrdBookUpdater::RemoveUpdateFiles(const wstring& in_sNumber) {
    const wstring folder = BookFolderPath();
    if (folder.empty()) {
        return;
    }
    for (const std::int32_t lKind :
         {KrdLibraryKind::kMediaTable, KrdLibraryKind::kAttributesTable,
          KrdLibraryKind::kBookViewdataTable, KrdLibraryKind::kLibEntryTable}) {
        const wstring path = BookKindPath(lKind);
        if (!path.empty()) {
            DeleteFilesWithBaseName(LastName(path) + in_sNumber, FolderOf(path));
        }
    }
    wstring fonts = BookKindPath(KrdLibraryKind::kBookFontsFolder);
    if (!fonts.empty()) {
        fonts += in_sNumber;
        if (FolderExists(fonts, false)) {
            RemoveFolderTree(fonts);
        }
    }
    if (m_sTemplateName.empty()) {
        ReadTemplateName(&in_sNumber);
    }
    // Without a name the path would be the book folder and the bare number, so nothing is removed
    // then.
    if (!m_sTemplateName.empty()) {
        wstring set = folder + m_sTemplateName + in_sNumber;
        if (FolderExists(set, false)) {
            RemoveFolderTree(set);
        }
    }
}

// ---- the whole-or-nothing frame

bool KrdBookUpdater::BackUpTables() {
    // Both lists hold paths relative to the book folder. RestoreTables copies the tables of the
    // first back and deletes those of the second, which did not exist before the packet.
    m_BackedUp.clear();
    m_NotThere.clear();
    const wstring folder = BookFolderPath();
    if (folder.empty()) {
        return false;
    }
    // These are the tables a packet may change inside the book folder: the tree, the attributes,
    // the update's view data and, below, one for each query type.
    std::vector<wstring> bases = {BookKindPath(KrdLibraryKind::kMediaTable),
                                  BookKindPath(KrdLibraryKind::kAttributesTable),
                                  BookKindPath(KrdLibraryKind::kUpdateViewdataTable)};
    for (const std::unique_ptr<KrdQryTypeDO>& pType : m_QueryTypes) {
        bases.push_back(folder + pType->GetQueryName());
    }
    const wstring backup = folder + kBackupFolder;
    wstring stale = backup;
    // A leftover folder is removed first. Its old "tables.txt" would otherwise make a new backup
    // that stopped halfway look complete.
    if (FolderExists(stale, false)) {
        RemoveFolderTree(stale);
    }
    for (const wstring& base : bases) {
        // The relative path is made by cutting off the folder's text, so a base that does not
        // begin with it cannot be handled and is passed over.
        if (base.empty() || base.compare(0, folder.size(), folder) != 0) {
            continue;
        }
        // The backup keeps the table's place below the book folder ("Update\viewdata").
        const wstring relative = base.substr(folder.size());
        // With the book folder "C:\B\", the base "C:\B\Update\viewdata" has the relative path
        // "Update\viewdata" and the target folder "C:\B\UpdateBackup\Update\".
        const wstring target = FolderOf(backup + u"\\" + relative);
        if (!FileExists(base, false)) {
            m_NotThere.push_back(relative);
            continue;
        }
        if (!CreateFolderPath(target.substr(0, target.size() - 1)) ||
            !CopyFilesWithBaseName(LastName(base), FolderOf(base), target, nullptr, 0, nullptr)) {
            return false;
        }
        m_BackedUp.push_back(relative);
    }
    // The list of what the backup holds, for a run after a process that died.
    wstring list;
    // One line for each table, with its mark in front: "+Update\viewdata" for one that was copied,
    // "-Update\viewdata" for one that was not there.
    for (const wstring& relative : m_BackedUp) {
        list += u"+" + relative + u"\n";
    }
    for (const wstring& relative : m_NotThere) {
        list += u"-" + relative + u"\n";
    }
    return WriteTextToFile(backup + u"\\tables.txt", list);
}

bool KrdBookUpdater::RestoreTables() {
    const wstring folder = BookFolderPath();
    if (folder.empty()) {
        return false;
    }
    wstring backup = folder + kBackupFolder;
    // Empty lists mean that this process has no completed entry to go by, so the file written by
    // BackUpTables is read instead.
    if (m_BackedUp.empty() && m_NotThere.empty()) {
        // A backup of an earlier process: its list says what it holds.
        wstring list;
        if (!ReadTextFile(backup + u"\\tables.txt", list)) {
            // The list is written last: without it the tables were not touched yet.
            RemoveFolderTree(backup);
            return true;
        }
        for (const wstring& line : TextLines(list)) {
            // The first character is the mark and the rest is the path: "+attributes" gives
            // "attributes". A line of one character or none gives an empty path and is skipped, so
            // line[0] below is not read from an empty line.
            const wstring relative = line.size() > 1 ? line.substr(1) : wstring();
            // The list lies in the book folder; a name in it that leads out is not followed.
            if (!relative.empty() && IsNameInsideFolder(relative)) {
                (line[0] == u'+' ? m_BackedUp : m_NotThere).push_back(relative);
            }
        }
    }
    bool bRestored = true;
    for (const wstring& relative : m_NotThere) {
        const wstring path = folder + relative;
        DeleteFilesWithBaseName(LastName(path), FolderOf(path));
    }
    for (const wstring& relative : m_BackedUp) {
        const wstring path = folder + relative;
        // The current files are deleted before the copy, so that a file the packet added to the
        // table does not remain beside the restored ones.
        DeleteFilesWithBaseName(LastName(path), FolderOf(path));
        // The copy stands before the earlier result, so the remaining tables are still put back
        // after one has failed.
        bRestored = CopyFilesWithBaseName(LastName(path), FolderOf(backup + u"\\" + relative),
                                          FolderOf(path), nullptr, 0, nullptr) &&
                    bRestored;
    }
    // The lists are cleared even after a failure; a later call then goes by "tables.txt" in the
    // backup that was kept.
    m_BackedUp.clear();
    m_NotThere.clear();
    // A backup that could not be put back whole stays for the next run.
    if (bRestored) {
        RemoveFolderTree(backup);
    }
    return bRestored;
}

// Ends the time in which the packet can be undone. UpdateBook takes a missing backup folder as the
// sign that no packet was interrupted.
void KrdBookUpdater::DropBackup() {
    m_BackedUp.clear();
    m_NotThere.clear();
    wstring backup = BookFolderPath() + kBackupFolder;
    RemoveFolderTree(backup);
}

// Clears what the packet has gathered in memory, so that nothing of it is carried into the next
// one. The stored record is a separate matter, handled by DropHeldEffects.
void KrdBookUpdater::ForgetHeldEffects() {
    m_HeldBinderRemovals.clear();
    m_HeldFileDeletions.clear();
    m_KeptFiles.clear();
    m_sHeldLibraryEntry.clear();
    m_sHeldFontsFolder.clear();
    m_pRemovedIds.reset();
    m_pAddedIds.reset();
    // A run that keeps a list of changed ids gets a new empty one; otherwise the pointer goes back
    // to null.
    if ((m_wOptions & kMakeChangedIds) != 0 && m_pChangedIds) {
        m_pChangedIds = MakeIdList();
    } else {
        m_pChangedIds.reset();
    }
    m_NewTopLevelItems.clear();
    m_DeletedItems.clear();
}

// Carries out the changes that RestoreTables could not take back: the library record, binder
// entries, file deletions, fonts and the index lists. In ApplyUpdate this runs after the backup is
// gone. A failed step does not stop the later ones, since each call stands before the earlier
// result, and the answer is true when none of them reported a failure.
bool KrdBookUpdater::ApplyHeldEffects() {
    bool bDone = true;
    if (!m_sHeldLibraryEntry.empty()) {
        wstring library;
        m_pLibrary->GetKindPath(library, KrdLibraryKind::kLibraryTable, KrdPathLocation::kDataOnly,
                                false);
        bDone = UpdateLibraryRecord(m_sHeldLibraryEntry, library, false) && bDone;
    }
    if (!m_HeldBinderRemovals.empty()) {
        KrdBook* pBook = FindLoadedBook();
        KrdBriefCase* pBriefCase = m_pLibrary->GetBriefCase();
        // Without a loaded book of the ISBN there are no binder entries to find.
        if (pBook != nullptr && pBook->GetBookDO() != nullptr && pBriefCase != nullptr) {
            const std::uint32_t lBookID = pBook->GetBookDO()->GetIDValue();
            for (const std::uint32_t lID : m_HeldBinderRemovals) {
                bDone = pBriefCase->RemoveMediaObjectEntries(lID, lBookID) && bDone;
            }
        }
    }
    for (const wstring& path : m_HeldFileDeletions) {
        bool bKept = false;
        // A path that is also in m_KeptFiles is spared, so a file that is both dropped and still
        // wanted within the packet survives. The texts are compared exactly.
        for (const wstring& kept : m_KeptFiles) {
            bKept = bKept || kept == path;
        }
        if (!bKept && FileExists(path, true)) {
            DeleteFileAt(path);
        }
    }
    if (!m_sHeldFontsFolder.empty()) {
        bDone = InstallFonts(&m_sHeldFontsFolder) && bDone;
    }
    bDone = FlushIndexLists() && bDone;
    m_HeldBinderRemovals.clear();
    m_HeldFileDeletions.clear();
    m_KeptFiles.clear();
    m_sHeldLibraryEntry.clear();
    m_sHeldFontsFolder.clear();
    return bDone;
}

// ---- attributes and library record

bool KrdBookUpdater::MergeAttributes(const wstring& in_sUpdateTable, const wstring& in_sBookTable) {
    // Rows of the update replace the book's value of the same name or are added, and the book's
    // other rows stay. A failure leaves the rows written so far in place; ApplyUpdate puts the
    // table back from the backup.
    std::unique_ptr<KrdTable> pUpdate =
        OpenExistingTable(KrdBookCompiler::kTableType, in_sUpdateTable);
    std::unique_ptr<KrdTable> pBook = OpenExistingTable(KrdBookCompiler::kTableType, in_sBookTable);
    if (!pUpdate || !pBook) {
        return false;
    }
    // An update table without records skips the loop and counts as merged.
    for (bool bMore = pUpdate->Top(nullptr) == 0 && !pUpdate->IsEof(); bMore;
         bMore = pUpdate->Skip(nullptr, 1) == 0 && !pUpdate->IsEof()) {
        wstring name;
        wstring value;
        if (pUpdate->GetString("NAME", name) != 0 || pUpdate->GetString("VALUE", value) != 0) {
            return false;
        }
        // WriteNamedValue does its own padding to the width of the book's field, so the name is
        // passed without trailing blanks. A row whose name is blank is ignored.
        while (!name.empty() && name.back() == u' ') {
            name.pop_back();
        }
        if (!name.empty() && !WriteNamedValue(*pBook, name, value)) {
            return false;
        }
    }
    return true;
}

// Copies the name and the template set's name from the packet's entry to the library record with
// the same ISBN. ApplyUpdate calls it twice: as a check before the commit, and for the write among
// the held effects.
bool KrdBookUpdater::UpdateLibraryRecord(const wstring& in_sUpdateEntry,
                                         const wstring& in_sLibraryTable, bool in_bCheckOnly) {
    std::unique_ptr<KrdTable> pEntry =
        OpenExistingTable(KrdBookCompiler::kTableType, in_sUpdateEntry);
    std::unique_ptr<KrdTable> pLibrary =
        OpenExistingTable(KrdBookCompiler::kTableType, in_sLibraryTable);
    wstring isbn;
    if (!pEntry || !pLibrary || pEntry->Top(nullptr) != 0 || pEntry->IsEof() ||
        pEntry->GetString("ISBN", isbn) != 0) {
        return false;
    }
    // Trimmed here and padded below to the library's own field width, so the seek does not depend
    // on both tables having the same width. A blank ISBN is refused, as it identifies no book.
    while (!isbn.empty() && isbn.back() == u' ') {
        isbn.pop_back();
    }
    if (isbn.empty() || !pLibrary->PadToFieldWidth("ISBN", isbn) ||
        pLibrary->SeekString(isbn, "ISBN", true) != 0) {
        return false;
    }
    // By now both tables have opened and the record has been found, so a packet for a book that
    // the library does not list fails before anything is committed.
    if (in_bCheckOnly) {
        return true;
    }
    wstring value;
    // A field that the entry does not have leaves the library's value as it is.
    if (pEntry->HasField("NAME") &&
        (pEntry->GetString("NAME", value) != 0 || pLibrary->AssignString("NAME", value) != 0)) {
        return false;
    }
    if (pEntry->HasField("TEMPNAME")) {
        if (pEntry->GetString("TEMPNAME", value) != 0) {
            return false;
        }
        while (!value.empty() && value.back() == u' ') {
            value.pop_back();
        }
        // The set's name names folders: only one plain name is taken.
        if (IsSingleName(value)) {
            // The member is updated too, because RemoveUpdateFiles builds the folder name of the
            // packet's template set from it. A name that is not a single plain one changes neither
            // the member nor the record, and the step still succeeds.
            m_sTemplateName = value;
            if (pLibrary->AssignString("TEMPNAME", value) != 0) {
                return false;
            }
        }
    }
    return pLibrary->Flush() == 0;
}

// Withdraws what OpenUpdateViewData told the library once the update folder or its view data table
// is gone.
void KrdBookUpdater::ForgetMissingUpdatePaths() {
    if (m_pLibrary == nullptr) {
        return;
    }
    for (const std::int32_t lKind :
         {KrdLibraryKind::kUpdateFolder, KrdLibraryKind::kUpdateViewdataTable}) {
        const wstring path = BookKindPath(lKind);
        // One of the two kinds is a folder and the other a table, so a path counts as missing when
        // neither a file nor a folder is found there.
        if (!path.empty() && !FileExists(path, false) && !FolderExists(path, false)) {
            m_pLibrary->RefreshBookPath(lKind, m_sBookPath, false);
        }
    }
}
