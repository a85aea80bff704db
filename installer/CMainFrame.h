// CMainFrame: the flow of the installer's stage, run once start-up succeeded.
//
// There is no window of its own (the windowed interface's frame is hidden,
// platform/ui/wx/WindowedSession.h): OnCreate runs the stage chosen on the command line and
// answers the exit status of the run (ShelfLoaderExitStatus.h); the program never ends the
// process from inside the flow.
//
// The choice stage lets the user choose what to install, checks the choice against the free
// space and records it in the product's swap table as an install level (KrdSwap::
// SetInstallLevel): 2 every book in full, 3 every book compact, 4 each book's default, 5
// nothing. Every road out of it other than a confirmed choice that fits records level 5, so
// that the install stage never carries out actions nobody chose:
// - the choice dialog cancelled (or not shown), the book-by-book dialog cancelled: level 5,
//   status cancelled;
// - a preselected option that does not fit (the space message) or that is no option: level 5,
//   status refused;
// - a KruException: the message box of KrgExceptionBox.h, level 5 when it can still be
//   written, status failed.
// The book-by-book dialog records each book's action itself; its "choose again" builds the
// swap table again and shows the choice dialog anew.
//
// The install stage runs the install engine (KreInstallEngine) on the GUI thread with the
// progress dialog (KrgShelfLoaderProgressDlg, created on first use and kept to the end); the
// frame is the engine's progress, book and error callback. Status: done when every book that was
// carried out was installed (the books of a given-up disk are passed over), cancelled when the
// user pressed Cancel or the process was interrupted (SIGINT, SIGTERM), failed otherwise (a book
// failed, the run stopped, a KruException).
//
// The install stage counts the books it will carry out for the progress window ("Book 2 of
// 9") and ends with one line (the progress window's summary): the books installed (and
// removed), those left as they were (nothing to do, or done by an earlier run), and those not
// installed, each with the reason its message gave or, for a book the engine passed over
// without a message (its disk given up, or no disk of the set), that reason.
//
// Disks: the engine asks for each later disk through KrgSwapCD. The frame also watches the
// devices for the whole run (plat::removable::DeviceWatch, pumped at every progress report):
// a removal, or the arrival of a wrong disk, while no prompt is open shows the insert-disk
// prompt through the process's one disk-watch state (KrgDiskWatch), so that at most one prompt
// is ever open. Cancel in that prompt never ends the process on the spot: during the install it
// sets the engine's cancel flag (the book in hand is undone; status cancelled), in the choice
// stage the stage ends with level 5 and status cancelled.
//
// Space: a row of the choice dialog fits by what it adds to what the books take now
// (KrgShelfLoaderDialog.h); in CD-less mode the default row records every book in full and is
// measured so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/KreInstallSinks.h"
#include "foundation/WideString.h"
#include "installer/KrgSwapCD.h"
#include "installer/ShelfLoaderExitStatus.h"
#include "platform/Status.h"
#include "platform/removable/DeviceWatch.h"

class CShelfLoaderApp;
class KrdSwap;
class KreInstallEngine;
struct KreLeftOutBook;
class KrdSwapDO;
class KrgShelfLoaderProgressDlg;

class CMainFrame : public KreProgressSink,
                   public KreBookSink,
                   public KreErrorSink,
                   public KrgSwapHost {
public:
    // The free megabytes of the volume of a folder of the system, or why they cannot be
    // measured (ShelfLoaderDlg::FreeSpaceMeasure).
    using FreeSpaceMeasure = std::function<plat::Result<double>(const wstring& in_Folder)>;

    // The choice dialog's options.
    static constexpr std::int32_t kDefaultOption = 0;
    static constexpr std::int32_t kFullOption = 1;
    static constexpr std::int32_t kCompactOption = 2;
    static constexpr std::int32_t kBookByBookOption = 3;
    // Install levels (KrdSwap.h).
    static constexpr int kLevelFull = 2;
    static constexpr int kLevelCompact = 3;
    static constexpr int kLevelDefault = 4;
    static constexpr int kLevelNothing = 5;

    // Takes the swap-table object of the current application (none: the flow refuses to run).
    // A null measure measures the product folder's file system
    // (ShelfLoaderDlg::MeasureFreeMegabytes).
    explicit CMainFrame(FreeSpaceMeasure in_FreeSpace = {});
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The flow of the stage (see the file comment); failed when there is no current
    // CShelfLoaderApp or it has no swap-table object.
    ShelfLoaderExitStatus OnCreate();

    // The choice dialog and the space test: true when an option was chosen (or preselected).
    bool RunChoiceDialog();
    // The book-by-book dialog: true when it ended with OK or "choose again".
    bool RunBookChoice();
    // KrdSwap::SetInstallLevel; false when there is no current CShelfLoaderApp.
    bool SetInstallLevel(int in_lLevel);
    // The install stage (see the file comment).
    ShelfLoaderExitStatus RunSecondStage();
    // The progress dialog, created on first use with the engine whose cancel flag its Cancel
    // sets (a later call hands it the engine given then).
    KrgShelfLoaderProgressDlg* GetProgressDlg(KreInstallEngine* in_pEngine);
    // KrgSwapHost: hides the progress dialog while a disk is asked for.
    void HideProgressDialog() override;
    // The frame's device watch (see the file comment).
    void OnDeviceChange(const plat::removable::DeviceNotice& in_Notice);

    // The engine's callbacks. OnProgress shows the progress dialog, sets its bar and lets the
    // interface handle its pending events; false once the user pressed Cancel.
    bool OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t in_lA,
                    std::int32_t in_lB, std::int32_t in_lC) override;
    // The progress dialog's action and book lines.
    virtual void OnBookNotify(const KrdSwapDO& in_Record);
    // The progress dialog's message box for a book's trouble.
    void OnInstallError(std::uint8_t in_Message, const wstring& in_Name,
                        const plat::Status& in_Cause);

    std::int32_t GetChosenOption() const { return m_lChosenOption; }
    bool DefaultFits() const { return m_bDefaultFits; }
    bool FullFits() const { return m_bFullFits; }
    bool CompactFits() const { return m_bCompactFits; }

private:
    // KreBookSink and KreErrorSink, forwarded to the frame's callbacks.
    // The engine's records are the swap table's.
    void OnBook(const KreInstallRecord& in_Record) override;
    void OnError(std::uint8_t in_Message, const wstring& in_Name,
                 const plat::Status& in_Cause) override {
        OnInstallError(in_Message, in_Name, in_Cause);
    }

    // An interrupt or a request to end the process (plat::ui::IsStopRequested) cancels the run
    // as the progress window's Cancel does.
    void CancelOnStopRequest();
    // Whether the install stage's source folder is there, or is the root of a drive that takes
    // disks (its disk is then asked for); otherwise a message names the folder and its cause.
    bool SourceFolderFound();
    // The choice stage: its rounds, then the choice's mark taken away once the outcome is
    // recorded (KrdSwap::MarkChoiceBegun); the status it ends with.
    ShelfLoaderExitStatus RunChoiceStage();
    // The choice stage's loop; the status it ends with.
    ShelfLoaderExitStatus RunChoiceRounds();
    // Carries out the chosen option; the status, or none to go round again.
    ShelfLoaderExitStatus CarryOutChoice(bool& io_bAgain);
    // Records level 5 after a road that chose nothing; in_Status passes through.
    ShelfLoaderExitStatus EndWithNothing(ShelfLoaderExitStatus in_Status);
    // The space message of a chosen option that does not fit.
    void ShowNoSpaceMessage();
    // Says what the choice stage recorded: the books by the action the install stage takes.
    void ShowChoiceRecorded();
    // The bytes the books on the disks take now.
    std::int64_t CurrentSize();
    // Counts the swap table's books for the install stage's tally (see the file comment): a
    // book is left as it was when the engine finds its record carried out.
    void StartTally(KreInstallEngine& io_Engine);
    // The install stage's last line (see the file comment); in_LeftOut: the books the engine
    // passed over (a disk given up, a disk not of the set), which no message reported.
    std::string TallyLine(const std::vector<KreLeftOutBook>& in_LeftOut) const;

    // The install stage's tally.
    struct Trouble {
        wstring m_Name;
        std::uint8_t m_Message = 0;
        plat::Status m_Cause;  // success when no cause is known
    };
    int m_lBooksToDo = 0;
    int m_lBooksUntouched = 0;
    int m_lBooksInstalled = 0;
    int m_lBooksRemoved = 0;
    std::vector<Trouble> m_Troubles;

    wstring m_ProductFolder;
    CShelfLoaderApp* m_pApplication = nullptr;
    bool m_bRepeat = false;
    // False when the choice stage could not record its outcome: the choice's mark then stays.
    bool m_bChoiceOutcomeRecorded = true;
    bool m_bBookByBookPreselected = false;
    KrdSwap* m_pSwap = nullptr;
    bool m_bCompactFits = false;
    bool m_bFullFits = false;
    bool m_bDefaultFits = false;
    // Set when Cancel in the frame's own disk prompt ended the choice stage.
    bool m_bDiskPromptCancelled = false;
    // The engine of the install stage while it runs.
    KreInstallEngine* m_pEngine = nullptr;
    plat::removable::DeviceWatch::Subscription m_DeviceSubscription;
    std::int32_t m_lChosenOption = -1;
    std::unique_ptr<KrgShelfLoaderProgressDlg> m_pProgressDlg;
    FreeSpaceMeasure m_FreeSpace;
};
