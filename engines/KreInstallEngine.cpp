#include "engines/KreInstallEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHeldBook.h"
#include "engines/KreInstallRecord.h"
#include "engines/KreInstallSinks.h"
#include "engines/KreInstallTable.h"
#include "engines/KreShelfEngine.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruRegistryUser.h"
#include "foundation/config/KruSettings.h"
#include "foundation/config/KruWorkFolderUse.h"
#include "foundation/files/KruFileFailure.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBookAdder.h"
#include "library/KrdBookCase.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "platform/TestKillPoint.h"
#include "platform/fs/File.h"
#include "platform/fs/PathMap.h"
#include "platform/fs/Volumes.h"
#include "platform/xbase/FileHandle.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"

namespace {

// The library opened without the components that only the reader needs, its books loaded
// afterwards.
constexpr std::int32_t kInstallOpenMode = 4;
// DISKNUM is one byte: no record names a disk above this.
constexpr int kMostDisks = 255;

// The clean-up of a book's staging folder that a killed run left, as the next staged copy of
// the same book would do it.
class LeftoverCleaner : public KrdBookAdder {
public:
    using KrdBookAdder::KrdBookAdder;
    bool Clear(const wstring& in_BookFolder) {
        SetBook(in_BookFolder, 0);
        return ClearStagingLeftovers();
    }
};

wstring RecordDisplayName(const KreInstallRecord& in_Record) {
    wstring name;
    in_Record.GetDisplayName(name, 0);
    return name.empty() ? in_Record.GetISBN() : name;
}

bool NeedsDisk(int in_lAction) {
    return in_lAction != KreInstallRecord::kActionRemove &&
           in_lAction != KreInstallRecord::kActionFullToCompact;
}

// A record with work for the install (not "nothing to do", not of an earlier set).
bool HasWork(int in_lAction) {
    return in_lAction != KreInstallRecord::kActionNone && in_lAction != 0;
}

// The record was chosen for a book the library did not hold: a library row of the book found
// now was written by an earlier run of the stage that did not finish the book (the run records
// the status a book reaches once all its steps are done).
bool IsNewBookInHand(const KreInstallRecord& in_Record) {
    return in_Record.GetStatus() == KreInstallRecord::kStatusNotInstalled;
}

// An earlier run of the stage carried the record out to its end (RecordDone): its status is
// the one its action gives. The choice never records an action that leads to the status the
// book has already, so this tells a record done by the stage from one still to do.
bool IsDoneByEarlierRun(const KreInstallRecord& in_Record) {
    return HasWork(in_Record.GetAction()) && in_Record.GetStatus() == in_Record.StatusAfterAction();
}

// The actions after which the library holds the book.
bool InstallsBook(int in_lAction) {
    return in_lAction == KreInstallRecord::kActionFull ||
           in_lAction == KreInstallRecord::kActionCompact ||
           in_lAction == KreInstallRecord::kActionCompactToFull;
}

// While the install runs, a check of the navigator's that fails (an edit whose table refused the
// write) is no line for the person: the edit's failure is found from the tables after the
// book's steps (KreHeldBook.h) and reported as the book's cause.
class QuietNavigatorChecks {
public:
    QuietNavigatorChecks() : m_Previous(KrnSetCheckSink([](const KrnCheckReport&) {})) {}
    ~QuietNavigatorChecks() { KrnSetCheckSink(std::move(m_Previous)); }
    QuietNavigatorChecks(const QuietNavigatorChecks&) = delete;
    QuietNavigatorChecks& operator=(const QuietNavigatorChecks&) = delete;

private:
    KrnCheckSink m_Previous;
};

// The tests' kill hook (plat::KillAtTestPoint): QUILLORA_INSTALL_KILL_AT="<point>" or
// "<point>:<n>" makes the process kill itself the n-th time a book reaches that point, so that
// a test can cut a run at any step of a book and run it again.
void KillPoint(const char* in_pPoint) {
    plat::KillAtTestPoint("QUILLORA_INSTALL_KILL_AT", in_pPoint);
}

// The tests' full-disk hook: QUILLORA_INSTALL_FULL_DISK_AT="<step>" or "<step>:<n>" makes every
// write of the process fail as on a full disk while the n-th book (default the first) goes
// through that step, and lets them succeed again after it, so that a test can show what a disk
// that runs full in the middle of one step leaves behind. "<step>:<n>:<bytes>" lets the step
// write that many bytes first, so that a test can run the disk full at any write of the step.
constexpr char kFullDiskVariable[] = "QUILLORA_INSTALL_FULL_DISK_AT";

class FullDiskPoint {
public:
    explicit FullDiskPoint(const char* in_pStep) {
        m_bFull = plat::TestPointMet(kFullDiskVariable, in_pStep);
        if (m_bFull) {
            plat::fs::File::FailWritesAfterForTesting(plat::TestPointValue(kFullDiskVariable));
        }
    }
    ~FullDiskPoint() {
        if (m_bFull) {
            plat::fs::File::FailWritesAfterForTesting(-1);
        }
    }
    FullDiskPoint(const FullDiskPoint&) = delete;
    FullDiskPoint& operator=(const FullDiskPoint&) = delete;

private:
    bool m_bFull = false;
};

}  // namespace

KreInstallEngine::KreInstallEngine(KreInstallTable* in_pSwap) : m_pSwap(in_pSwap) {
    OpenLibrary();
}

KreInstallEngine::~KreInstallEngine() {
    CloseLibrary();
}

// ---- the library

bool KreInstallEngine::OpenLibrary() {
    CloseLibrary();
    if (m_pSwap == nullptr) {
        return false;
    }
    wstring program = m_pSwap->GetProductFolder();
    AppendBackslash(program);
    wstring user;
    if (!GetWorkFolder(program, user)) {
        return false;
    }
    m_pWorkFolderUse = KruWorkFolderUse::Begin(user);
    wstring secondary = m_pSwap->GetSourceFolder();
    AppendBackslash(secondary);
    secondary += u"Data\\";
    auto pLibrary = std::make_unique<KrdLibrary>();
    if (!pLibrary->Open(program, user, kInstallOpenMode, nullptr, &secondary)) {
        return false;
    }
    pLibrary->LoadBooks();
    m_pLibrary = std::move(pLibrary);
    m_pControlTower = std::make_unique<KrnControlTower>(m_pLibrary.get());
    m_pNavigator = std::make_unique<KrnDONav>(m_pControlTower.get(),
                                              KrnNavigatorType::kLibraryBooks, nullptr, nullptr, 0);
    m_pShelfEngine = std::make_unique<KreShelfEngine>(m_pControlTower.get());
    ClearLeftovers();
    return true;
}

void KreInstallEngine::CloseLibrary() {
    m_pShelfEngine.reset();
    m_pNavigator.reset();
    m_pControlTower.reset();
    m_pLibrary.reset();
}

KrnControlTower* KreInstallEngine::GetControlTower() {
    if (!m_pControlTower) {
        OpenLibrary();
    }
    return m_pControlTower.get();
}

void KreInstallEngine::ClearLeftovers() {
    wstring books;
    if (!m_pLibrary->GetBookKindPath(books, KrdLibraryKind::kBookFolder, wstring(),
                                     KrdPathLocation::kDataOnly, true)) {
        return;
    }
    AppendBackslash(books);
    std::vector<wstring> names;
    for (const char16_t* pSuffix : {u".adding", u".replaced"}) {
        ListFolderEntries(names, books.substr(0, books.size() - 1), pSuffix, true);
    }
    for (const wstring& name : names) {
        const wstring folder = name.substr(0, name.rfind(u'.'));
        if (IsSingleName(folder)) {
            LeftoverCleaner(m_pLibrary.get()).Clear(folder);
        }
    }
    m_pLibrary->ClearPathCache();
}

// ---- the run

KreLeftOutBook::Reason KreInstallEngine::WhyDiskIsMissing() const {
    if (m_pDiskPrompter == nullptr) {
        return KreLeftOutBook::Reason::kDiskGivenUp;
    }
    if (!m_pDiskPrompter->CanAskForDisks()) {
        return KreLeftOutBook::Reason::kDiskNotAsked;
    }
    return m_pDiskPrompter->WasLastPromptAnswered() ? KreLeftOutBook::Reason::kDiskGivenUp
                                                    : KreLeftOutBook::Reason::kDiskNotAnswered;
}

bool KreInstallEngine::RequestDisk(const KreInstallRecord& in_Record) {
    return m_pDiskPrompter != nullptr &&
           m_pDiskPrompter->RequestDisk(in_Record.GetDiskName(), in_Record.GetDiskNumber(), 1);
}

void KreInstallEngine::ReportError(std::uint8_t in_Message, const wstring& in_Name,
                                   const plat::Status& in_Cause) {
    if (m_pErrors != nullptr) {
        m_pErrors->OnError(in_Message, in_Name, in_Cause);
    }
}

void KreInstallEngine::KeepCause(const plat::Status& in_Cause) {
    if (m_BookCause.IsOk()) {
        m_BookCause = in_Cause;
    }
}

plat::Status KreInstallEngine::CauseOfFailure(const plat::Status& in_Cause,
                                              const KreInstallRecord& in_Record) const {
    if (in_Cause.Code() != plat::ErrorCode::DiskFull || !m_pLibrary) {
        return in_Cause;
    }
    // The disk ran full during the copy: say how much the book needs and how much the disk
    // that takes it has free now (the failed copy was removed).
    const std::string folder = NarrowText(m_pLibrary->GetDataFolder());
    plat::Result<plat::fs::SpaceInfo> space = plat::fs::GetFreeSpace(folder);
    if (!space) {
        return in_Cause;
    }
    bool bWhole = true;
    const std::uint64_t lNeeded = in_Record.GetAction() == KreInstallRecord::kActionCompact
                                      ? in_Record.GetCompactSize()
                                      : in_Record.GetCopySize(IsCdless(), bWhole);
    if (lNeeded <= space->m_AvailableBytes) {
        return in_Cause;  // the figures would not explain it
    }
    return NotEnoughSpace(folder, lNeeded, space->m_AvailableBytes);
}

plat::Status KreInstallEngine::CauseOfStop() const {
    if (!m_BookCause.IsOk() || !m_pLibrary) {
        return m_BookCause;
    }
    // The library's own tables are what a stopped book writes last (its row, its shelf place):
    // one that another program holds, or that is read-only, is the cause.
    for (const int lKind : {KrdLibraryKind::kLibraryTable, KrdLibraryKind::kBookcaseTable}) {
        if (plat::Status cause = LibraryTableStatus(lKind); !cause.IsOk()) {
            return cause;
        }
    }
    return {};
}

bool KreInstallEngine::IsCarriedOut(const KreInstallRecord& in_Record) {
    return IsDoneByEarlierRun(in_Record) && !LacksItsShelf(in_Record);
}

bool KreInstallEngine::LacksItsShelf(const KreInstallRecord& in_Record) {
    if (!m_pLibrary || !InstallsBook(in_Record.GetAction())) {
        return false;
    }
    KrdBookDO* pBook = m_pLibrary->GetBookDO(in_Record.GetISBN());
    // A placement marks the book seen: a book still new was never placed, while one that the
    // user took off its shelf after its install stays off. Only a bookcase that was read and
    // holds no entry of the book says it lacks one; one that cannot be read now tells nothing.
    return pBook != nullptr && pBook->IsNew() &&
           CheckBookShelved(*m_pLibrary, *pBook).Code() == plat::ErrorCode::NotFound;
}

bool KreInstallEngine::Run() {
    m_LeftOut.clear();
    const QuietNavigatorChecks quietChecks;
    if (!m_pLibrary || !m_pControlTower || !m_pNavigator || !m_pShelfEngine) {
        ReportError(kMessageLibraryNotOpened,
                    m_pSwap != nullptr ? m_pSwap->GetProductFolder() : wstring());
        return false;
    }
    int lDisks = 1;
    std::string value;
    if (ReadSetting("ProductInformation", "No_of_disks ", value, 0, kDriveKindAny)) {
        lDisks = std::clamp(static_cast<int>(static_cast<std::uint16_t>(std::atoi(value.c_str()))),
                            0, kMostDisks);
    }
    // Records on no disk of the set are never carried out; they are listed, not reported.
    for (int lRow = 0;; ++lRow) {
        const std::unique_ptr<KreInstallRecord> pRecord = m_pSwap->GetInstallRecordAt(lRow);
        if (!pRecord) {
            if (IsRowUnread()) {
                return StopAtUnreadRow(lRow);
            }
            break;
        }
        const int lDisk = pRecord->GetDiskNumber();
        if (HasWork(pRecord->GetAction()) && !IsCarriedOut(*pRecord) &&
            (lDisk < 1 || lDisk > lDisks)) {
            LeaveOut(*pRecord, KreLeftOutBook::Reason::kNoDiskOfSet);
        }
    }
    bool bResult = true;
    // The first disk is looked for as every later one is: the drive may still hold the last
    // disk of an earlier run. The first record that needs it asks for it when it is not there.
    bool bDiskPresent =
        lDisks == 0 || m_pDiskPrompter == nullptr || m_pDiskPrompter->IsDiskInDrive(1);
    for (int lDisk = 1; lDisk <= lDisks; ++lDisk) {
        // A disk the user gave up is not asked for again: the rest of its records are passed
        // over as the first one was.
        bool bGivenUp = false;
        for (int lRow = 0;; ++lRow) {
            const std::unique_ptr<KreInstallRecord> pRecord = m_pSwap->GetInstallRecordAt(lRow);
            if (!pRecord) {
                if (IsRowUnread()) {
                    return StopAtUnreadRow(lRow);
                }
                break;
            }
            const int lAction = pRecord->GetAction();
            if (pRecord->GetDiskNumber() != lDisk || lAction == KreInstallRecord::kActionNone ||
                IsCarriedOut(*pRecord)) {
                continue;
            }
            // A cancel that came between two books (or during one without copies) ends the run
            // before the next book starts.
            if (m_bCancel) {
                return false;
            }
            // A book an earlier run installed that only lacks its shelf place is shelved
            // from the library: its disk is not needed.
            if (NeedsDisk(lAction) && !IsDoneByEarlierRun(*pRecord) && !bDiskPresent) {
                if (!bGivenUp) {
                    bDiskPresent = RequestDisk(*pRecord);
                    bGivenUp = !bDiskPresent;
                }
                if (bGivenUp) {
                    // A disk nobody could be asked for, or whose prompt nobody could answer, was
                    // not given up: its books are not installed as chosen, and the run says so.
                    const KreLeftOutBook::Reason reason = WhyDiskIsMissing();
                    LeaveOut(*pRecord, reason);
                    bResult = bResult && reason == KreLeftOutBook::Reason::kDiskGivenUp;
                    continue;
                }
            }
            const wstring name = RecordDisplayName(*pRecord);
            // The first step that fails during the book gives the cause its message names.
            m_BookCause = plat::Status();
            const int lCode = InstallBook(*pRecord);
            // A book installed incompletely stays "in hand": the next run completes it.
            if (lCode == kDone) {
                RecordDone(*pRecord, lRow);
            }
            switch (lCode) {
                case kDone:
                    break;
                case kDoneIncomplete:
                    ReportError(kMessageBookIncomplete, name, m_BookCause);
                    bResult = false;
                    break;
                case kBookNotShelved:
                    ReportError(kMessageBookNotShelved, name, m_BookCause);
                    bResult = false;
                    break;
                case kBookFailed:
                    if (m_bCancel) {
                        LeaveOut(*pRecord, KreLeftOutBook::Reason::kCancelled);
                        return false;
                    }
                    ReportError(kMessageBookFailed, name, CauseOfFailure(m_BookCause, *pRecord));
                    bResult = false;
                    break;
                default:
                    ReportError(kMessageRunStopped, name, CauseOfStop());
                    return false;
            }
        }
        bDiskPresent = false;
    }
    return bResult;
}

bool KreInstallEngine::IsRowUnread() {
    // No row there is no failure, or a key not found; anything else is a table that could not
    // be read.
    const plat::ErrorCode code = m_pSwap->GetLastFailure().Code();
    return code != plat::ErrorCode::None && code != plat::ErrorCode::NotFound;
}

bool KreInstallEngine::StopAtUnreadRow(int in_lRow) {
    // A row the table could not give is no end of the table: the books from it on are not
    // reached, and the run says why.
    ReportError(kMessageRunStopped,
                u"row " + WidenText(std::to_string(in_lRow + 1)) + u" of the product's table",
                m_pSwap->GetLastFailure());
    return false;
}

void KreInstallEngine::LeaveOut(const KreInstallRecord& in_Record,
                                KreLeftOutBook::Reason in_Reason) {
    KreLeftOutBook book;
    book.m_Name = RecordDisplayName(in_Record);
    book.m_Isbn = in_Record.GetISBN();
    book.m_DiskNumber = in_Record.GetDiskNumber();
    book.m_Reason = in_Reason;
    m_LeftOut.push_back(std::move(book));
}

void KreInstallEngine::RecordDone(const KreInstallRecord& in_Record, int in_lRow) {
    const int lStatus = in_Record.StatusAfterAction();
    if (in_Record.GetStatus() == lStatus) {
        return;
    }
    // The record says from now on what the book is; a status that cannot be written leaves the
    // book "in hand", which a later run only completes again.
    const std::unique_ptr<KreInstallRecord> pDone = in_Record.CloneInstallRecord();
    pDone->SetStatus(lStatus);
    m_pSwap->UpdateRecordByRow(*pDone, in_lRow);
    KillPoint("recorded");
}

// ---- one record

int KreInstallEngine::InstallBook(const KreInstallRecord& in_Record) {
    if (m_pBook != nullptr) {
        m_pBook->OnBook(in_Record);
    }
    const int lAction = in_Record.GetAction();
    if (lAction == KreInstallRecord::kActionNone) {
        return kDone;
    }
    if (lAction < KreInstallRecord::kActionNone ||
        lAction > KreInstallRecord::kActionCompactToFull || !m_pLibrary) {
        return kRunStops;
    }
    if (!IsSingleName(in_Record.GetISBN())) {
        return kBookFailed;  // its folders would lie outside the Books folder
    }
    if (IsDoneByEarlierRun(in_Record)) {
        return ShelveHeldBook(in_Record);
    }
    // A program beside the install may have taken the work folder's folders away.
    if (!m_pLibrary->MakeUserFolders()) {
        KeepCause(plat::Status::Failure(
            plat::ErrorCode::Io,
            "cannot make the work folder " +
                plat::fs::DisplayPath(NarrowText(m_pLibrary->GetUserFolder()))));
        return kBookFailed;
    }
    switch (lAction) {
        case KreInstallRecord::kActionFull:
        case KreInstallRecord::kActionCompact:
            return AddBook(in_Record);
        case KreInstallRecord::kActionRemove:
            return RemoveBook(in_Record);
        case KreInstallRecord::kActionFullToCompact:
            return MakeCompact(in_Record);
        default:
            if (const int lCode = MakeFull(in_Record); lCode != kDone) {
                return lCode;
            }
            return CheckOutcome(in_Record.GetISBN(), false);
    }
}

int KreInstallEngine::ShelveHeldBook(const KreInstallRecord& in_Record) {
    KrdBookDO* pBook = m_pLibrary->GetBookDO(in_Record.GetISBN());
    if (pBook == nullptr || GetControlTower() == nullptr || !m_pShelfEngine || !m_pNavigator) {
        return kRunStops;
    }
    if (const int lCode = ShelveNewBook(*pBook); lCode != kDone) {
        return lCode;
    }
    return CheckOutcome(in_Record.GetISBN(), true);
}

int KreInstallEngine::CheckOutcome(const wstring& in_Isbn, bool in_bOnItsShelf) {
    KrdBookDO* pBook = m_pLibrary->GetBookDO(in_Isbn);
    if (pBook == nullptr) {
        KeepCause(plat::Status::Failure(
            plat::ErrorCode::NotFound,
            "the library does not hold the book " + NarrowText(in_Isbn) + " after its install"));
        return kRunStops;
    }
    if (plat::Status registered = CheckBookRegistered(*m_pLibrary, *pBook); !registered) {
        KeepCause(registered);
        return kRunStops;
    }
    if (!in_bOnItsShelf) {
        return kDone;
    }
    if (plat::Status shelved = CheckBookShelved(*m_pLibrary, *pBook); !shelved) {
        // The write the bookcase refused is the cause; the check says what is missing when no
        // write said why.
        KeepCause(BookcaseWriteFailure());
        KeepCause(shelved);
        return kBookNotShelved;
    }
    return kDone;
}

plat::Status KreInstallEngine::BookcaseWriteFailure() const {
    KrdBookCase* pBookcase = m_pLibrary->GetBookCase();
    KrdHierarchicalDS* pTree = pBookcase != nullptr ? pBookcase->GetSharedDS() : nullptr;
    KrdTable* pTable = pTree != nullptr ? pTree->GetTable() : nullptr;
    return pTable != nullptr ? pTable->GetLastStatus() : plat::Status();
}

bool KreInstallEngine::IsCdless() const {
    return KruRegistryUser().IsCdless();
}

std::unique_ptr<KrdBookAdder> KreInstallEngine::BeginDiskBook(const wstring& in_Isbn) {
    auto pAdder = std::make_unique<KrdBookAdder>(m_pLibrary.get());
    pAdder->SetArchive(false);
    if (m_pProgress != nullptr) {
        pAdder->SetProgress([this](std::int32_t in_lPosition, std::int32_t in_lTotal,
                                   std::int32_t in_lA, std::int32_t in_lB, std::int32_t in_lC) {
            return m_pProgress->OnProgress(in_lPosition, in_lTotal, in_lA, in_lB, in_lC) &&
                   !m_bCancel;
        });
    } else {
        pAdder->SetProgress([this](std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   std::int32_t) { return !m_bCancel; });
    }
    wstring source;
    m_pLibrary->GetBookKindPath(source, KrdLibraryKind::kBookFolder, in_Isbn,
                                KrdPathLocation::kSecondaryOnly, true);
    if (source.empty()) {
        KeepCause(plat::Status::Failure(
            plat::ErrorCode::PathNotFound,
            "no folder of the book " + NarrowText(in_Isbn) + " in the disk set"));
        return nullptr;
    }
    if (!pAdder->Begin(&source)) {
        KeepCause(pAdder->GetLastStatus());
        return nullptr;
    }
    return pAdder;
}

bool KreInstallEngine::ReportIfDamaged(const wstring& in_Table) {
    plat::Status cause;
    if (!TableFileExists(in_Table, false) || OpenExistingTable(1, in_Table, &cause)) {
        return false;
    }
    ReportError(kMessageBookDamaged, in_Table + u".dbf");
    // The stop that follows names the damage as its cause.
    KeepCause(cause);
    return true;
}

bool KreInstallEngine::ReportIfAttributesDamaged(KrdBookDO& io_Book) {
    wstring attributes;
    m_pLibrary->GetBookKindPath(attributes, KrdLibraryKind::kAttributesTable, io_Book.GetBookPath(),
                                KrdPathLocation::kDataOnly, true);
    return ReportIfDamaged(attributes);
}

int KreInstallEngine::AddBook(const KreInstallRecord& in_Record) {
    const wstring isbn = in_Record.GetISBN();
    std::unique_ptr<KrdBookAdder> pAdder = BeginDiskBook(isbn);
    if (!pAdder) {
        wstring entry;
        m_pLibrary->GetBookKindPath(entry, KrdLibraryKind::kBookFolder, isbn,
                                    KrdPathLocation::kSecondaryOnly, true);
        ReportIfDamaged(entry + u"libentry");
        return kRunStops;
    }
    const bool bExisting = pAdder->FindBookInLibrary(1);
    if (bExisting) {
        KrdBookDO* pBook = m_pLibrary->GetBookDO(isbn);
        if (pBook == nullptr || pBook->GetBook() == nullptr) {
            return kRunStops;
        }
        // Tables open on the attributes table, which the commit replaces, are let go first.
        wstring attributes;
        if (m_pLibrary->GetBookKindPath(attributes, KrdLibraryKind::kAttributesTable,
                                        pBook->GetBookPath(), KrdPathLocation::kDataOnly, false)) {
            NotifyFileReplaced(attributes);
        }
    }
    std::int32_t lCounter = 0;
    bool bCopied = false;
    if (in_Record.GetAction() == KreInstallRecord::kActionFull) {
        bool bWhole = true;
        const std::uint32_t lTotal = in_Record.GetCopySize(IsCdless(), bWhole);
        bCopied = pAdder->CopyBookFolder(bWhole, lTotal, &lCounter);
    } else {
        bCopied = pAdder->CopyCompactBook(in_Record.GetCompactSize(), &lCounter);
    }
    if (!bCopied) {
        KeepCause(pAdder->GetLastStatus());
        RollBackAdd(*pAdder);
        return kBookFailed;
    }
    KillPoint("copied");
    // Each step runs whatever the one before gave; a failure leaves the book incomplete.
    const auto step = [this, &pAdder](bool in_bDone) {
        if (!in_bDone) {
            KeepCause(pAdder->GetLastStatus());
        }
        return in_bDone;
    };
    bool bComplete = step(pAdder->InstallFonts(nullptr));
    KillPoint("fonts");
    {
        const FullDiskPoint fullDisk("templates");
        // Both steps run in any case; their answers count only for a book that brings a set,
        // as they are false also when there is nothing to install.
        const bool bBringsSet = pAdder->BringsTemplateSet();
        const bool bSetCopied = pAdder->CopyTemplates(nullptr);
        if (bBringsSet) {
            bComplete = step(bSetCopied) && bComplete;
        }
        const bool bSetUpdated = pAdder->UpdateTemplates(nullptr);
        if (bBringsSet) {
            bComplete = step(bSetUpdated) && bComplete;
        }
    }
    KillPoint("templates");
    if (!bExisting) {
        return AddNewBook(*pAdder, isbn, bComplete);
    }
    // A book the library holds keeps its row and its shelf places.
    if (!step(pAdder->CommitBookFolder())) {
        RollBackAdd(*pAdder);
        return kBookFailed;
    }
    KillPoint("committed");
    // A new book that an earlier run registered but did not see to the end gets what its
    // registration gave it: the repaired display attributes (the commit brought the disk's
    // attributes table again) and, when it is on no shelf yet, its shelf place. A book the
    // library held before the choice keeps its places, none when the user took it off every
    // shelf.
    const bool bInHand = IsNewBookInHand(in_Record);
    if (bInHand) {
        KrdBookDO* pBook = m_pLibrary->GetBookDO(isbn);
        if (pBook == nullptr || GetControlTower() == nullptr || !m_pShelfEngine || !m_pNavigator) {
            return kRunStops;
        }
        bComplete = step(pAdder->FixBookAttributes()) && bComplete;
        if (!m_pShelfEngine->IsOnAnyShelf(*pBook)) {
            if (const int lCode = ShelveNewBook(*pBook); lCode != kDone) {
                return lCode;
            }
            KillPoint("shelved");
        }
    }
    if (const int lHeld = CheckOutcome(isbn, bInHand); lHeld != kDone) {
        return lHeld;
    }
    return bComplete ? kDone : kDoneIncomplete;
}

int KreInstallEngine::AddNewBook(KrdBookAdder& io_Adder, const wstring& in_Isbn,
                                 bool in_bComplete) {
    // The library loads a new book from its folder: the copy goes in place first, and comes
    // out again with the row and the shelf entries when the book cannot be registered or
    // shelved, so that no part of it stays.
    if (!io_Adder.CommitBookFolder()) {
        KeepCause(io_Adder.GetLastStatus());
        RollBackAdd(io_Adder);
        return kBookFailed;
    }
    KillPoint("committed");
    int lCode = kDone;
    try {
        const bool bRegistered = [&io_Adder] {
            const FullDiskPoint fullDisk("register");
            return io_Adder.Register(false, false, true);
        }();
        if (bRegistered) {
            KillPoint("registered");
        }
        if (!bRegistered) {
            KeepCause(io_Adder.GetLastStatus());
            // A book loaded before its registration failed may have failed on its attribute
            // table (the display attributes' clean-up): damage there is said as the shelving
            // says it. The run stops whether or not it was.
            if (KrdBookDO* pBook = m_pLibrary->GetBookDO(in_Isbn)) {
                static_cast<void>(ReportIfAttributesDamaged(*pBook));
            }
            lCode = kRunStops;
        } else if (GetControlTower() == nullptr || !m_pShelfEngine || !m_pNavigator) {
            lCode = kRunStops;
        } else if (KrdBookDO* pBook = m_pLibrary->GetBookDO(in_Isbn); pBook == nullptr) {
            lCode = kRunStops;
        } else if (lCode = ShelveNewBook(*pBook); lCode == kDone) {
            lCode = CheckOutcome(in_Isbn, true);
        }
    } catch (...) {
        RollBackAdd(io_Adder, in_Isbn);
        throw;
    }
    if (lCode != kDone) {
        RollBackAdd(io_Adder, in_Isbn);
        return lCode;
    }
    KillPoint("shelved");
    return in_bComplete ? kDone : kDoneIncomplete;
}

namespace {

// Opens the library's table of the kind on its own; null with the cause when it does not open
// (null with success when the library names no such table).
std::unique_ptr<KrdTable> OpenLibraryTable(KrdLibrary& io_Library, int in_lKind,
                                           plat::Status& io_Cause) {
    wstring path;
    if (!io_Library.GetKindPath(path, in_lKind, KrdPathLocation::kDataOnly, true) || path.empty()) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
    if (!pTable) {
        return nullptr;
    }
    std::string failure;
    try {
        if (pTable->Open(path, 0, 0, 0, 1) == 0) {
            return pTable;
        }
    } catch (const KruException& error) {
        failure = NarrowText(error.GetMessage());
    }
    io_Cause =
        !pTable->GetLastStatus().IsOk()
            ? pTable->GetLastStatus()
            : plat::Status::Failure(plat::ErrorCode::Io,
                                    failure.empty() ? "cannot open " + NarrowText(path) : failure);
    return nullptr;
}

// Locks the table's current record, trying again while another program holds it, as a write
// of the record waits for it; the lock is let go at once.
plat::Status LockRecordBriefly(KrdTable& io_Table) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPause = std::chrono::milliseconds(20);
    const Clock::time_point giveUpAt = Clock::now() + plat::xbase::FileHandle::kLockWait;
    while (io_Table.LockRecord() != 0) {
        plat::Status held = io_Table.GetLastStatus();
        if (held.Code() != plat::ErrorCode::InUse || Clock::now() >= giveUpAt) {
            return held;
        }
        std::this_thread::sleep_for(kPause);
    }
    return io_Table.Unlock() == 0 ? plat::Status() : io_Table.GetLastStatus();
}

}  // namespace

plat::Status KreInstallEngine::LibraryTableStatus(int in_lKind) const {
    plat::Status cause;
    OpenLibraryTable(*m_pLibrary, in_lKind, cause);
    return cause;
}

plat::Status KreInstallEngine::LibraryRecordsStatus(int in_lKind) const {
    plat::Status cause;
    std::unique_ptr<KrdTable> pTable = OpenLibraryTable(*m_pLibrary, in_lKind, cause);
    if (!pTable) {
        return {};
    }
    const std::int32_t lCount = pTable->GetRecordCount();
    for (std::int32_t lRecord = 1; lRecord <= lCount; ++lRecord) {
        if (pTable->GoTo(lRecord) != 0) {
            return pTable->GetLastStatus();
        }
        if (plat::Status locked = LockRecordBriefly(*pTable); !locked.IsOk()) {
            return locked;
        }
    }
    return {};
}

int KreInstallEngine::ShelveNewBook(KrdBookDO& io_Book) {
    // A book that names a shelf is installed only onto it: with the bookcase table out of
    // reach (another program holds it) the placement could not be written, and the book would
    // stand on no shelf for good, its record done.
    // A record of the bookcase that another program holds locked (the shelves' root, which
    // counts them, or a shelf) fails the placement too, found here rather than halfway
    // through the navigator's edit.
    if (io_Book.GetBookShelf() != nullptr) {
        for (plat::Status cause : {LibraryTableStatus(KrdLibraryKind::kBookcaseTable),
                                   LibraryRecordsStatus(KrdLibraryKind::kBookcaseTable)}) {
            if (!cause.IsOk()) {
                m_BookCause = std::move(cause);
                return kBookNotShelved;
            }
        }
    }
    // The change notice makes every navigator of the library (the bookcase engine's too) take
    // in the new row before the book is looked for.
    KrnDONav books(*m_pNavigator, true);
    books.NotifyChanged();
    if (!books.GoToDO(&io_Book)) {
        return kRunStops;
    }
    KrdBookShelfDO* pNewShelf = nullptr;
    // books read the book's row with the notice above: the placement marks the book seen
    // through it.
    const bool bPlaced = [this, &books, &pNewShelf] {
        const FullDiskPoint fullDisk("shelve");
        return m_pShelfEngine->PlaceListedBook(&books, pNewShelf);
    }();
    if (!bPlaced) {
        // A book whose attributes cannot be read names no shelf because it is damaged. Whether
        // any other book stands on the shelf it names is the bookcase's to say (CheckOutcome):
        // one that names none is installed onto none.
        return ReportIfAttributesDamaged(io_Book) ? kRunStops : kDone;
    }
    // The placement wrote the book's new flag through the navigator; the library's record
    // learns of it too.
    auto* pListed = dynamic_cast<KrdBookDO*>(books.GetCurrentDO());
    if (pListed != nullptr && !pListed->IsNew()) {
        io_Book.ClearBookFlag();
    }
    return kDone;
}

void KreInstallEngine::RollBackAdd(KrdBookAdder& io_Adder, const wstring& in_NewIsbn) {
    if (in_NewIsbn.empty()) {
        // Before the commit only the staging folder is the add's: the installed book, its row
        // and its shelf places stay.
        io_Adder.DiscardBookFolder();
        return;
    }
    // A loaded book goes as a removal does: its folder, shelf and binder entries, then its row.
    if (KrdBookDO* pBook = m_pLibrary->GetBookDO(in_NewIsbn);
        pBook != nullptr && pBook->SetStatusChangePending(true) && pBook->MarkStatus2IfPending() &&
        pBook->CommitStatus()) {
        return;
    }
    io_Adder.DeleteLibraryRecord();
    io_Adder.RemoveFromBookcase(nullptr);
    wstring folder;
    if (io_Adder.GetBookFolder(folder)) {
        RemoveFolderTree(folder);
    }
    m_pLibrary->ClearPathCache();
}

int KreInstallEngine::RemoveBook(const KreInstallRecord& in_Record) {
    KrdBookDO* pBook = m_pLibrary->GetBookDO(in_Record.GetISBN());
    KrnControlTower* pTower = GetControlTower();
    if (!m_pNavigator || pBook == nullptr || pTower == nullptr) {
        return kRunStops;
    }
    RemoveFromShelves(pTower, pBook);
    RemoveFromBookList(pTower, pBook);
    // The library's removal takes the book's folder, whatever shelf and binder entries are
    // left and last its row (BOOKSTAT 2 until then, so that a removal cut short is finished
    // at the next load). The record belongs to the book and goes with it.
    if (!pBook->SetStatusChangePending(true) || !pBook->MarkStatus2IfPending()) {
        KeepCause(pBook->GetLastStatus());
        return kRunStops;
    }
    if (!pBook->CommitStatus()) {
        KeepCause(m_pLibrary->GetLastRemovalStatus());
        return kRunStops;
    }
    return kDone;
}

void KreInstallEngine::RemoveFromShelves(KrnControlTower* in_pTower, KrdBookDO* in_pBook) {
    if (in_pTower == nullptr || in_pBook == nullptr || !m_pShelfEngine ||
        m_pShelfEngine->GetControlTower() != in_pTower) {
        return;
    }
    m_pShelfEngine->RemoveFromAllShelves(in_pBook, false);
}

void KreInstallEngine::RemoveFromBookList(KrnControlTower* in_pTower, KrdBookDO* in_pBook) {
    if (in_pTower == nullptr || in_pBook == nullptr || !m_pShelfEngine ||
        m_pShelfEngine->GetControlTower() != in_pTower) {
        return;
    }
    m_pShelfEngine->RemoveFromBookList(*in_pBook);
}

int KreInstallEngine::MakeCompact(const KreInstallRecord& in_Record) {
    KrdBookDO* pBook = m_pLibrary->GetBookDO(in_Record.GetISBN());
    if (pBook == nullptr || pBook->GetBook() == nullptr) {
        return kRunStops;
    }
    wstring folder;
    if (!m_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kBookFolder, pBook->GetBookPath(),
                                     KrdPathLocation::kDataOnly, false)) {
        return kRunStops;
    }
    KrdBookAdder adder(m_pLibrary.get());
    adder.SetArchive(false);
    if (!adder.Begin(&folder)) {
        KeepCause(adder.GetLastStatus());
        return kRunStops;
    }
    adder.FindBookInLibrary(1);
    if (!adder.DeleteBookData()) {
        KeepCause(adder.GetLastStatus());
        return kBookFailed;
    }
    return kDone;
}

int KreInstallEngine::MakeFull(const KreInstallRecord& in_Record) {
    std::unique_ptr<KrdBookAdder> pAdder = BeginDiskBook(in_Record.GetISBN());
    if (!pAdder || !pAdder->FindBookInLibrary(1)) {
        return kRunStops;
    }
    std::uint32_t lTotal = in_Record.GetViewDataSize();
    if (lTotal == 0) {
        bool bWhole = true;
        lTotal = in_Record.GetCopySize(IsCdless(), bWhole) - in_Record.GetCompactSize();
    }
    std::int32_t lCounter = 0;
    if (!pAdder->CopyBookData(false, lTotal, &lCounter)) {
        KeepCause(pAdder->GetLastStatus());
        // What was copied goes again: the book stays compact.
        pAdder->DeleteBookData();
        return kBookFailed;
    }
    return kDone;
}
