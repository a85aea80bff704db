/*
 * Runs one of the installer's two stages from OnCreate: the choice of what to install, or the
 * installation itself. The choice stage loops over its dialogs and leaves the outcome in the swap
 * table, followed by a mark; the install stage first drops a choice that was never confirmed, then
 * lets an engine work through the table. During that run the engine calls back into the frame,
 * which feeds the progress display, counts books, collects troubles and passes on cancels.
 * m_pEngine tells where a cancelled disk prompt goes: to the engine while it is set, otherwise
 * into a flag that the choice loop reads. Counts and troubles end in one closing line.
 */
#include "installer/CMainFrame.h"

#include <algorithm>
#include <string>

#include "engines/KreInstallEngine.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "installer/CShelfLoaderApp.h"
#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "installer/KrgDiskWatch.h"
#include "installer/KrgExceptionBox.h"
#include "installer/KrgFailureCause.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/KrgShelfLoaderDialog.h"
#include "installer/KrgShelfLoaderProgressDlg.h"
#include "installer/ShelfLoaderDlg.h"
#include "platform/TestKillPoint.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "platform/ui/InsertDiskDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StopRequest.h"

namespace {

constexpr char kNoSpaceText[] = "Not enough disk space to run this option!";
constexpr char kFrameProgramName[] = "ShelfLoader";
// The numbered strings of the message that ends a choice stage that recorded a choice.
constexpr int kChoiceRecordedText = 160;
constexpr int kChoiceRecordedCaption = 161;

// Hands the progress dialog an engine for as long as the engine lives.
class EngineOfProgressDlg {
public:
    EngineOfProgressDlg(KrgShelfLoaderProgressDlg& io_Dialog, KreInstallEngine& io_Engine)
        : m_Dialog(io_Dialog) {
        m_Dialog.SetEngine(&io_Engine);
    }
    // Runs on each way out of RunSecondStage's try block, exceptions included. The dialog is a
    // member of the frame and outlives the engine, so without this it would keep a pointer to a
    // destroyed one.
    ~EngineOfProgressDlg() { m_Dialog.SetEngine(nullptr); }
    // A copy's destructor would take the engine from the dialog while the first object still
    // stands for it.
    EngineOfProgressDlg(const EngineOfProgressDlg&) = delete;
    EngineOfProgressDlg& operator=(const EngineOfProgressDlg&) = delete;

private:
    KrgShelfLoaderProgressDlg& m_Dialog;
};

}  // namespace

// The table comes from the current application; OnCreate ends with kFailed when there is none. An
// empty in_FreeSpace is replaced here, so both dialogs can call m_FreeSpace without testing it.
CMainFrame::CMainFrame(FreeSpaceMeasure in_FreeSpace) : m_FreeSpace(std::move(in_FreeSpace)) {
    if (CShelfLoaderApp* pApplication = CShelfLoaderApp::GetCurrent()) {
        m_pSwap = pApplication->GetSwap();
    }
    if (!m_FreeSpace) {
        m_FreeSpace = &ShelfLoaderDlg::MeasureFreeMegabytes;
    }
}

CMainFrame::~CMainFrame() = default;

ShelfLoaderExitStatus CMainFrame::OnCreate() {
    m_pApplication = CShelfLoaderApp::GetCurrent();
    if (m_pApplication == nullptr || m_pSwap == nullptr) {
        return ShelfLoaderExitStatus::kFailed;
    }
    m_ProductFolder = m_pApplication->GetProductFolder();
    m_bRepeat = false;
    // Subscribed before either stage starts, because a disk prompt can be cancelled in both. The
    // handler captures this, so the subscription is held in a member of the frame.
    m_DeviceSubscription = plat::removable::DeviceWatch::Shared().Subscribe(
        [this](const plat::removable::DeviceNotice& in_Notice) { OnDeviceChange(in_Notice); });
    if (m_pApplication->GetStage() == CShelfLoaderApp::kInstallStage) {
        return RunSecondStage();
    }
    return RunChoiceStage();
}

// The flag starts as true and is cleared only by EndWithNothing, when the table could not be
// emptied. A cancelled or refused choice is therefore marked too: its recorded outcome is
// "nothing". Without the mark the install stage treats the choice as unconfirmed.
ShelfLoaderExitStatus CMainFrame::RunChoiceStage() {
    m_bChoiceOutcomeRecorded = true;
    const ShelfLoaderExitStatus status = RunChoiceRounds();
    if (m_bChoiceOutcomeRecorded) {
        m_pSwap->MarkChoiceRecorded();
    }
    return status;
}

// One round is the choice dialog plus what the chosen option needs. Another round follows only
// when the book-by-book dialog was left with "again"; the table is then built anew first, so the
// sizes that RunChoiceDialog reads belong to the new table.
ShelfLoaderExitStatus CMainFrame::RunChoiceRounds() {
    try {
        for (;;) {
            if (m_bRepeat) {
                m_pSwap->BuildTable();
                m_bRepeat = false;
            }
            if (!RunChoiceDialog() || m_bDiskPromptCancelled || plat::ui::IsStopRequested()) {
                return EndWithNothing(ShelfLoaderExitStatus::kCancelled);
            }
            bool bAgain = false;
            const ShelfLoaderExitStatus status = CarryOutChoice(bAgain);
            // Asked a second time because a disk prompt or a stop request can come while the
            // book-by-book dialog is open. A cancel then wins over the status just returned, and
            // the level already set is taken back.
            if (m_bDiskPromptCancelled || plat::ui::IsStopRequested()) {
                return EndWithNothing(ShelfLoaderExitStatus::kCancelled);
            }
            if (!bAgain) {
                if (status == ShelfLoaderExitStatus::kDone) {
                    ShowChoiceRecorded();
                }
                return status;
            }
        }
    } catch (const KruException& exception) {
        ShowExceptionBox(exception);
        return EndWithNothing(ShelfLoaderExitStatus::kFailed);
    }
}

// Turns the chosen option into a level for the whole table, or hands over to the book-by-book
// dialog, which edits the table itself. io_bAgain is set only on that path, and the kDone returned
// with it does not count, since the caller starts another round.
ShelfLoaderExitStatus CMainFrame::CarryOutChoice(bool& io_bAgain) {
    bool bFits = false;
    int lLevel = kLevelNothing;
    switch (m_lChosenOption) {
        case kDefaultOption:
            bFits = m_bDefaultFits;
            // In CD-less mode the default option means every book in full: option 0 then sets
            // kLevelFull, where with disks it sets kLevelDefault.
            lLevel = m_pApplication->IsCdless() ? kLevelFull : kLevelDefault;
            break;
        case kFullOption:
        case kCompactOption:
            if (m_pApplication->IsCdless()) {
                // The CD-less dialog hides both rows, and an answer file cannot choose them:
                // only a preselected option gets here. Compact books would need the disk.
                plat::ui::ShowMessageBox(
                    {kFrameProgramName,
                     "Option " + std::to_string(m_lChosenOption) +
                         " is not offered in CD-less mode, which installs every book in full: "
                         "choose option 0 (every book in full) or 3 (book by book).",
                     plat::ui::MessageButtons::Ok, plat::ui::MessageIcon::Error});
                return EndWithNothing(ShelfLoaderExitStatus::kRefused);
            }
            bFits = m_lChosenOption == kFullOption ? m_bFullFits : m_bCompactFits;
            lLevel = m_lChosenOption == kFullOption ? kLevelFull : kLevelCompact;
            break;
        case kBookByBookOption:
            if (!RunBookChoice()) {
                return EndWithNothing(ShelfLoaderExitStatus::kCancelled);
            }
            io_bAgain = m_bRepeat;
            // Returns before the space test below: the fit flags belong to the three whole-set
            // options, while the book dialog is given the free-space measure itself.
            return ShelfLoaderExitStatus::kDone;
        default:
            // An option the dialog does not have (only a preselected one can be): nothing.
            return EndWithNothing(ShelfLoaderExitStatus::kRefused);
    }
    if (!bFits) {
        ShowNoSpaceMessage();
        return EndWithNothing(ShelfLoaderExitStatus::kRefused);
    }
    SetInstallLevel(lLevel);
    return ShelfLoaderExitStatus::kDone;
}

// The common end of each choice that is not carried out. It sets the level to nothing, so that
// edits left by a dialog are not installed later, and hands back the caller's status; only when
// the table refuses does the status become kFailed.
ShelfLoaderExitStatus CMainFrame::EndWithNothing(ShelfLoaderExitStatus in_Status) {
    try {
        SetInstallLevel(kLevelNothing);
    } catch (const KruException& exception) {
        // The table that failed before fails again: it keeps what it held, and the choice's
        // mark with it, so that the install stage records nothing; say so once more rather
        // than hide it.
        m_bChoiceOutcomeRecorded = false;
        ShowExceptionBox(exception);
        return ShelfLoaderExitStatus::kFailed;
    }
    return in_Status;
}

void CMainFrame::ShowNoSpaceMessage() {
    plat::ui::ShowMessageBox({kFrameProgramName, kNoSpaceText, plat::ui::MessageButtons::Ok,
                              plat::ui::MessageIcon::None});
}

// Tells the user what the table now holds, counted by the action of each row. Actions that change
// a book's form count under the form it ends in, so three new full books and one going from
// compact to full give 4 full. Without a resource library the message is left out and the stage
// still ends as done.
void CMainFrame::ShowChoiceRecorded() {
    const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent();
    if (pLibrary == nullptr) {
        return;
    }
    int lFull = 0;
    int lCompact = 0;
    int lRemove = 0;
    int lLeft = 0;
    // The table is read row by row until GetRecordAt gives no record; the row count is not asked
    // for. CurrentSize and StartTally walk it the same way.
    for (int lRow = 0;; ++lRow) {
        const std::unique_ptr<KrdSwapDO> pRecord = m_pSwap->GetRecordAt(lRow);
        if (!pRecord) {
            break;
        }
        switch (pRecord->GetAction()) {
            case KrdSwapDO::kActionFull:
            case KrdSwapDO::kActionCompactToFull:
                ++lFull;
                break;
            case KrdSwapDO::kActionCompact:
            case KrdSwapDO::kActionFullToCompact:
                ++lCompact;
                break;
            case KrdSwapDO::kActionRemove:
                ++lRemove;
                break;
            case KrdSwapDO::kActionNone:
                ++lLeft;
                break;
            default:
                // A book of no disk of the set: the install stage passes over it.
                break;
        }
    }
    const KrgStringTable& strings = pLibrary->Strings();
    plat::ui::ShowMessageBox(
        {strings.Format(kChoiceRecordedCaption, {}),
         strings.Format(kChoiceRecordedText, {lFull, lCompact, lRemove, lLeft}),
         plat::ui::MessageButtons::Ok, plat::ui::MessageIcon::None});
}

// The space the books take in their present status, not in the one chosen. It is added up in 64
// bits, and an empty table gives 0. The choice dialog gets it next to the sizes the three levels
// require.
std::int64_t CMainFrame::CurrentSize() {
    std::int64_t lBytes = 0;
    for (int lRow = 0;; ++lRow) {
        const std::unique_ptr<KrdSwapDO> pRecord = m_pSwap->GetRecordAt(lRow);
        if (!pRecord) {
            return lBytes;
        }
        lBytes += pRecord->SizeForStatus(pRecord->GetStatus());
    }
}

// Fills m_lChosenOption and the three fit flags that CarryOutChoice relies on, so it has to run
// first in each round. False means that the user left the dialog or that there are no strings to
// show it with.
bool CMainFrame::RunChoiceDialog() {
    const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent();
    if (pLibrary == nullptr) {
        return false;
    }
    // What the user asked to keep free is not there to install into. The choice dialog has no
    // place for a cause: a free space that cannot be measured counts as none here, and the
    // book-by-book dialog shows why.
    const plat::Result<double> measured = m_FreeSpace(m_ProductFolder);
    // Can be negative: with 300 MB free and 500 MB reserved it is -200, and a failed measurement
    // gives 0 less the reserve.
    const double dFree = (measured ? *measured : 0.0) - m_pApplication->GetReservedMegabytes();
    KrgShelfLoaderDialog dialog(pLibrary->Strings(), m_pApplication->IsCdless());
    dialog.SetSpace({m_pSwap->RequiredSize(kLevelDefault), m_pSwap->RequiredSize(kLevelFull),
                     m_pSwap->RequiredSize(kLevelCompact), CurrentSize()},
                    dFree);
    dialog.SetPicturePath(m_pApplication->GetDialogBitmapPath());

    bool bChosen = true;
    const std::int32_t lPreselected = m_pApplication->GetPreselectedOption();
    // A preselected option (0 or more) skips the window, but the dialog object is still needed, as
    // the fit flags below are read from it. The option is not checked here; CarryOutChoice refuses
    // one it does not know.
    if (lPreselected >= 0) {
        m_bBookByBookPreselected = lPreselected == kBookByBookOption;
        m_lChosenOption = lPreselected;
    } else {
        bChosen = dialog.DoModal();
        m_lChosenOption = dialog.GetSelection();
    }
    m_bDefaultFits = dialog.DefaultFits();
    m_bFullFits = dialog.FullFits();
    m_bCompactFits = dialog.CompactFits();
    return bChosen;
}

// True when the dialog was left with OK or with "again"; m_bRepeat tells the two apart. False
// makes the caller end with nothing, which also takes back the full level set below for CD-less
// mode.
bool CMainFrame::RunBookChoice() {
    const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent();
    if (pLibrary == nullptr) {
        return false;
    }
    // Set before the dialog is built on the same table, so that it opens with every book in full.
    // In a repeated round BuildTable has run in between, so the level has to be set again here.
    if (m_pApplication->IsCdless()) {
        SetInstallLevel(kLevelFull);
    }
    ShelfLoaderDlg dialog(pLibrary->Strings(), *m_pSwap, m_pApplication->GetReservedMegabytes(),
                          m_pApplication->IsCdless(), m_FreeSpace);
    dialog.SetPreselected(m_bBookByBookPreselected);
    const plat::ui::DialogEnd end = dialog.DoModal();
    // The tests' kill hook: a stage killed with the dialog's edits in the table.
    plat::KillAtTestPoint("QUILLORA_INSTALL_KILL_AT", "book-choice");
    // Read before the result is formed: "again" need not end the dialog as OK, yet it must not
    // pass for a cancel.
    m_bRepeat = dialog.IsAgain();
    return end == plat::ui::DialogEnd::Ok || m_bRepeat;
}

// False without an application or a table, in which case nothing is set. A table that fails may
// throw instead; EndWithNothing and RunChoiceRounds catch that.
bool CMainFrame::SetInstallLevel(int in_lLevel) {
    if (CShelfLoaderApp::GetCurrent() == nullptr || m_pSwap == nullptr) {
        return false;
    }
    return m_pSwap->SetInstallLevel(in_lLevel);
}

// The dialog is made on first use and kept by the frame, which owns it; later calls only give it
// the new engine. The returned pointer must not be deleted by the caller.
KrgShelfLoaderProgressDlg* CMainFrame::GetProgressDlg(KreInstallEngine* in_pEngine) {
    if (!m_pProgressDlg) {
        m_pProgressDlg = std::make_unique<KrgShelfLoaderProgressDlg>(in_pEngine, true);
    } else {
        m_pProgressDlg->SetEngine(in_pEngine);
    }
    return m_pProgressDlg.get();
}

// Checked before the engine exists, so that a mistyped source ends with a clear message rather
// than in the middle of a run.
bool CMainFrame::SourceFolderFound() {
    const wstring source = m_pApplication->GetSourceFolder();
    // The root of a drive that takes disks may be empty for now: its disk is asked for.
    const bool bDriveRoot = source.size() <= 3 && source.size() >= 2 && source[1] == u':';
    if (FolderExists(source, false) ||
        (bDriveRoot && plat::fs::CanHoldDisks(static_cast<char>(source[0])))) {
        return true;
    }
    plat::ui::ShowMessageBox(
        {kFrameProgramName,
         "The disk set's folder " + plat::fs::DisplayPath(NarrowText(source)) +
             " cannot be read: no such folder. Give the folder of the set's first disk, or the "
             "root of the drive that holds it.",
         plat::ui::MessageButtons::Ok, plat::ui::MessageIcon::Error, true});
    return false;
}

// Order matters here: the source is checked, an unconfirmed choice is dropped, and only then is an
// engine built on the table. The status is kDone, kCancelled or kFailed by how the run ended, or
// kRefused when there was no confirmed choice.
ShelfLoaderExitStatus CMainFrame::RunSecondStage() {
    if (!SourceFolderFound()) {
        return ShelfLoaderExitStatus::kFailed;
    }
    try {
        if (m_pSwap->DropUnconfirmedChoice()) {
            plat::ui::ShowMessageBox(
                {kFrameProgramName,
                 "The last choice of what to install was never confirmed (its choice stage "
                 "ended before OK): nothing of it is installed. Run the choice stage again to "
                 "choose.",
                 plat::ui::MessageButtons::Ok, plat::ui::MessageIcon::Error, true});
            return ShelfLoaderExitStatus::kRefused;
        }
        KreInstallEngine engine(m_pSwap);
        KrgShelfLoaderProgressDlg* pProgress = GetProgressDlg(&engine);
        // Declared after the engine and so destroyed before it: the dialog lets go of the engine
        // while that still exists.
        const EngineOfProgressDlg engineOfDialog(*pProgress, engine);
        engine.SetProgressCallback(this);
        engine.SetBookCallback(this);
        engine.SetErrorCallback(this);
        const KrgSwapCD swapCallback(engine, this);
        // Has to come before SetBookCount, which shows its result, and before Run, whose callbacks
        // add to the counters it clears.
        StartTally(engine);
        pProgress->SetBookCount(m_lBooksToDo);
        // Set only around Run. OnDeviceChange, CancelOnStopRequest and OnProgress take a set
        // pointer as a running engine.
        m_pEngine = &engine;
        const bool bDone = engine.Run();
        m_pEngine = nullptr;
        pProgress->ShowWindow(false);
        // Shown for a cancelled or failed run as well, so the user learns what did get installed.
        // The left-out books are asked of the engine, which must still be alive here.
        pProgress->ShowSummary(TallyLine(engine.GetLeftOutBooks()));
        if (bDone) {
            return ShelfLoaderExitStatus::kDone;
        }
        return engine.IsCancelled() ? ShelfLoaderExitStatus::kCancelled
                                    : ShelfLoaderExitStatus::kFailed;
    } catch (const KruException& exception) {
        // An exception skips the reset after Run, and the engine is already destroyed when this
        // block is entered; a later device notice would otherwise cancel through a dangling
        // pointer.
        m_pEngine = nullptr;
        if (m_pProgressDlg) {
            m_pProgressDlg->ShowWindow(false);
        }
        ShowExceptionBox(exception);
        return ShelfLoaderExitStatus::kFailed;
    }
}

// Called by the engine as it copies; false asks it to stop. Stop requests and device notices are
// handled before the position is shown, so a cancel among them already counts in this call's
// answer. With no progress display the copy goes on, and neither is looked at.
bool CMainFrame::OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t,
                            std::int32_t, std::int32_t) {
    KrgShelfLoaderProgress* pProgress = KrgShelfLoaderProgress::GetInstance();
    if (pProgress == nullptr) {
        return true;
    }
    CancelOnStopRequest();
    // Device notices reach the frame's watch (and any open prompt) from here.
    plat::removable::DeviceWatch::Shared().Pump();
    if (m_pProgressDlg) {
        m_pProgressDlg->ShowWindow(true);
    }
    const bool bGoOn = pProgress->SetProgress(in_lPosition, in_lTotal, 0);
    // A cancel from the frame's own disk prompt stops the copy in hand as well.
    return bGoOn && (m_pEngine == nullptr || !m_pEngine->IsCancelled());
}

// Only hides the window; the dialog and its engine stay, and the next OnProgress shows it again.
void CMainFrame::HideProgressDialog() {
    if (m_pProgressDlg) {
        m_pProgressDlg->ShowWindow(false);
    }
}

// The disk watch sees each notice first, and only a cancelled prompt concerns the frame. With an
// engine running, the cancel goes to it and shows in OnProgress's answer; in the choice stage it
// waits in a flag until RunChoiceRounds looks.
void CMainFrame::OnDeviceChange(const plat::removable::DeviceNotice& in_Notice) {
    if (KrgDiskWatch::Get().OnDeviceNotice(in_Notice) != KrgDiskWatch::Outcome::kCancelled) {
        return;
    }
    if (m_pEngine != nullptr) {
        m_pEngine->Cancel();
    } else {
        m_bDiskPromptCancelled = true;
    }
}

void CMainFrame::CancelOnStopRequest() {
    if (m_pEngine != nullptr && plat::ui::IsStopRequested()) {
        m_pEngine->Cancel();
    }
}

// A second place to notice a stop request, besides OnProgress: the request takes effect between
// books too. Records of another type than the table's own are neither counted nor shown.
void CMainFrame::OnBook(const KreInstallRecord& in_Record) {
    CancelOnStopRequest();
    if (const auto* pRecord = dynamic_cast<const KrdSwapDO*>(&in_Record)) {
        OnBookNotify(*pRecord);
    }
}

// Counts a book when the run takes it in hand, before its outcome is known; TallyLine later takes
// the failed ones out again. An action without a text (0) is not counted, the same test that
// StartTally makes, so both sides count alike.
void CMainFrame::OnBookNotify(const KrdSwapDO& in_Record) {
    if (KrgShelfLoaderProgressDlg::ActionString(in_Record.GetAction()) != 0) {
        ++(in_Record.GetAction() == KrdSwapDO::kActionRemove ? m_lBooksRemoved : m_lBooksInstalled);
    }
    if (KrgShelfLoaderProgress* pProgress = KrgShelfLoaderProgress::GetInstance()) {
        pProgress->ShowBook(in_Record);
    }
}

// Clears what an earlier run left and splits the table's rows into books to do and books left
// alone. With 10 rows, 3 without an action text and 2 already carried out, 5 are to do and 5
// untouched.
void CMainFrame::StartTally(KreInstallEngine& io_Engine) {
    m_lBooksToDo = 0;
    m_lBooksUntouched = 0;
    m_lBooksInstalled = 0;
    m_lBooksRemoved = 0;
    m_Troubles.clear();
    try {
        for (int lRow = 0;; ++lRow) {
            const std::unique_ptr<KrdSwapDO> pRecord = m_pSwap->GetRecordAt(lRow);
            if (!pRecord) {
                return;
            }
            // A book that an earlier run carried out to its end, as the library holds it, is
            // left as it was.
            const bool bToDo = KrgShelfLoaderProgressDlg::ActionString(pRecord->GetAction()) != 0 &&
                               !io_Engine.IsCarriedOut(*pRecord);
            ++(bToDo ? m_lBooksToDo : m_lBooksUntouched);
        }
    } catch (const KruException&) {
        // The run itself meets the table and says what is wrong with it; the count is left
        // out.
        m_lBooksToDo = 0;
        m_lBooksUntouched = 0;
    }
}

namespace {

// "1 book", "2 books".
std::string CountOfBooks(int in_lCount) {
    return std::to_string(in_lCount) + (in_lCount == 1 ? " book" : " books");
}

// One clause of the closing line: the count, what happened, then each book with its reason.
struct TallyClause {
    int m_lCount = 0;
    std::string m_Books;  // ": "A" (reason), "B" (reason)"

    void Add(const wstring& in_Name, const std::string& in_Reason) {
        ++m_lCount;
        m_Books +=
            (m_Books.empty() ? ": \"" : ", \"") + NarrowText(in_Name) + "\" (" + in_Reason + ")";
    }
};

// Without a describable cause the reason stands alone, so no colon is left dangling.
std::string WithCause(const char* in_pReason, const plat::Status& in_Cause) {
    const std::string cause = DescribeFailureCause(in_Cause);
    return std::string(in_pReason) + (cause.empty() ? "" : ": " + cause);
}

}  // namespace

// Builds the closing line by starting from the books taken in hand and moving each one that ended
// badly into its own clause, so that it is counted once. Example: 5 to do, 4 counted as installed,
// one of them failed and one left out for its disk gives 3 installed, 2 not installed and 0 not
// reached.
std::string CMainFrame::TallyLine(const std::vector<KreLeftOutBook>& in_LeftOut) const {
    // Each book the run took in hand was counted as installed (OnBookNotify); one that then
    // failed, was installed incompletely or was undone by a cancel is counted where it ended.
    int lInstalled = m_lBooksInstalled;
    TallyClause incomplete;
    TallyClause notInstalled;
    // Troubles that are no book: a damaged file of the disk, a library that does not open, disks
    // that could not be asked for.
    std::string others;
    bool bDisksNotAsked = false;
    bool bDisksNotAnswered = false;
    // A run given --disks is told what to give instead, not to give --disks.
    const bool bDiskFolders = plat::ui::ActiveInsertDiskDialog()->HasDiskFolders();
    // Troubles that name a book taken in hand lower the installed count as they enter a clause. A
    // damaged file or a library that does not open names no book, so it only adds to the text at
    // the end.
    for (const Trouble& trouble : m_Troubles) {
        switch (trouble.m_Message) {
            case KreInstallEngine::kMessageBookFailed:
                notInstalled.Add(trouble.m_Name,
                                 WithCause("its files could not be copied", trouble.m_Cause));
                --lInstalled;
                break;
            case KreInstallEngine::kMessageBookNotShelved:
                notInstalled.Add(trouble.m_Name, WithCause("its shelf place could not be written",
                                                           trouble.m_Cause));
                --lInstalled;
                break;
            case KreInstallEngine::kMessageRunStopped:
                notInstalled.Add(trouble.m_Name,
                                 WithCause("the installation stopped at it", trouble.m_Cause));
                --lInstalled;
                break;
            case KreInstallEngine::kMessageBookIncomplete:
                incomplete.Add(trouble.m_Name,
                               WithCause("its fonts or template set could not be installed; "
                                         "run the installation again to complete it",
                                         trouble.m_Cause));
                --lInstalled;
                break;
            case KreInstallEngine::kMessageBookDamaged:
                others += "; the file " + NarrowText(trouble.m_Name) +
                          " of a book on the disk is damaged";
                break;
            case KreInstallEngine::kMessageLibraryNotOpened:
                others +=
                    "; " +
                    WithCause(("the library in " + NarrowText(trouble.m_Name) + " cannot be opened")
                                  .c_str(),
                              trouble.m_Cause);
                break;
            default:
                notInstalled.Add(trouble.m_Name, WithCause("an unexpected error", trouble.m_Cause));
                break;
        }
    }
    // Of these reasons only a cancel during the book lowers the installed count, since that book
    // had already been taken in hand. Books whose disk never came were not counted, and
    // subtracting them would hide books that were installed.
    for (const KreLeftOutBook& book : in_LeftOut) {
        const char* pReason = "its disk is not one of the set";
        if (book.m_Reason == KreLeftOutBook::Reason::kDiskGivenUp) {
            pReason = "its disk was not inserted";
        } else if (book.m_Reason == KreLeftOutBook::Reason::kCancelled) {
            pReason = "the installation was cancelled during it";
            --lInstalled;
        } else if (book.m_Reason == KreLeftOutBook::Reason::kDiskNotAsked) {
            pReason = "its disk could not be asked for";
            bDisksNotAsked = true;
        } else if (book.m_Reason == KreLeftOutBook::Reason::kDiskNotAnswered) {
            pReason = bDiskFolders ? "its disk is not in the folder that --disks names for it"
                                   : "no one answered the prompt for its disk";
            bDisksNotAnswered = true;
        }
        notInstalled.Add(book.m_Name, pReason);
    }
    // The advice is given once, after the loop, however many books lack a disk; each book still
    // carries its own short reason.
    if (bDisksNotAsked) {
        others += "; the disk set's folder " +
                  plat::fs::DisplayPath(NarrowText(m_pApplication->GetSourceFolder())) +
                  " is on no drive that takes disks: to install the books of the other disks, "
                  "give as the source the root of a drive mapped to the first disk (for "
                  "instance D:\\) and " +
                  (bDiskFolders ? "--disks puts the other disks into that drive"
                                : "insert the other disks into that drive, or name their "
                                  "folders with --disks");
    }
    if (bDisksNotAnswered) {
        others += bDiskFolders
                      ? "; the folders that --disks names did not hold the disks asked for (each "
                        "prompt above says what the drive held): name the folders of the disks "
                        "of this product, disk 1 first, in the order of their numbers"
                      : "; no one could answer the prompts for the other disks: to install their "
                        "books in a run without windows, name the disks' folders with --disks";
    }
    // Kept at 0 or above, so that more troubles than counted books cannot print a negative number.
    lInstalled = std::max(lInstalled, 0);
    // Books never reached: the run was cancelled or stopped before them.
    const int lNotReached = std::max(
        m_lBooksToDo - lInstalled - incomplete.m_lCount - m_lBooksRemoved - notInstalled.m_lCount,
        0);
    std::string line = CountOfBooks(lInstalled) + " installed";
    if (incomplete.m_lCount > 0) {
        line += ", " + CountOfBooks(incomplete.m_lCount) + " installed incompletely" +
                incomplete.m_Books;
    }
    if (m_lBooksRemoved > 0) {
        line += ", " + CountOfBooks(m_lBooksRemoved) + " removed";
    }
    // Unlike the clauses around it, this one is written even for 0 ("0 books left as they were"),
    // so the line names both installed and untouched books in each case.
    line += ", " + CountOfBooks(m_lBooksUntouched) +
            (m_lBooksUntouched == 1 ? " left as it was" : " left as they were");
    if (notInstalled.m_lCount > 0) {
        line +=
            ", " + CountOfBooks(notInstalled.m_lCount) + " not installed" + notInstalled.m_Books;
    }
    if (lNotReached > 0) {
        line += ", " + CountOfBooks(lNotReached) + " not reached (the installation ended before " +
                (lNotReached == 1 ? "it)" : "them)");
    }
    // Each part of others begins with "; ", so it follows the last clause directly, and the full
    // stop closes the whole line.
    return line + others + ".";
}

// Stored first and shown second: the trouble reaches the closing line even when there is no
// progress display. The list keeps the order in which the engine reported, which is also the order
// of the names in each clause.
void CMainFrame::OnInstallError(std::uint8_t in_Message, const wstring& in_Name,
                                const plat::Status& in_Cause) {
    m_Troubles.push_back({in_Name, in_Message, in_Cause});
    if (KrgShelfLoaderProgress* pProgress = KrgShelfLoaderProgress::GetInstance()) {
        pProgress->ShowError(in_Message, in_Name, in_Cause);
    }
}
