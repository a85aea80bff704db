// KrgShelfLoaderProgressDlg: the progress window of the install stage (template 134 of the
// resource library, through plat::ui::ActiveProgressDialogs): a status line naming the action
// under way, a line naming the book, a bar and Cancel.
//
// Cancel sets the process-wide cancel flag and the install engine's (KreInstallEngine::Cancel:
// the run ends after the book in hand, whose copy stops at its next report and is undone), then
// hides the window; the next report shows it again while the engine winds down. Reports after
// Cancel answer false.
//
// The engine runs on the GUI thread: every SetProgress and SetPos lets the interface handle its
// pending events, which is where a press of Cancel is noticed.
//
// Texts come from the current resource library: actions 2, 3, 4, 5, 6 of a record are strings
// 14, 15, 16, 36, 37; a failed copy (message 136) is string 32 with caption 33; the engine's
// other troubles are strings 150 to 154 with captions 33 (150), 155 (151) and 29 (152 to 154);
// an unknown message is string 28 with caption 29. Without a current library the texts are
// empty.
//
// Once told how many books the run carries out (SetBookCount), the status line counts them:
// "Book 2 of 9: Installing in full"; each book shown (ShowBook) is the next one. The end of
// the run is told in one line (ShowSummary).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "installer/KrgShelfLoaderProgress.h"
#include "platform/ui/ProgressDialog.h"

class KreInstallEngine;

class KrgShelfLoaderProgressDlg : public KrgShelfLoaderProgress {
public:
    // Opens the window at once, hidden; in_pEngine (may be null) is the engine whose cancel flag
    // Cancel sets, and must outlive the dialog or be replaced (SetEngine) before it goes.
    KrgShelfLoaderProgressDlg(KreInstallEngine* in_pEngine, bool in_bShowBar);
    ~KrgShelfLoaderProgressDlg() override;

    void SetEngine(KreInstallEngine* in_pEngine) { m_pEngine = in_pEngine; }
    void ShowWindow(bool in_bShown);
    // Lets the interface handle its pending events (see the file comment).
    void HandlePendingEvents();
    // The Cancel button's handling (see the file comment).
    void OnCancel();

    // A total of 0 moves nothing; otherwise the bar shows in_lPosition / in_lTotal x 100 (a
    // position below 2 first sets the range 0 to 100). Then pending events are handled.
    bool SetProgress(std::int32_t in_lPosition, std::int32_t in_lTotal,
                     std::int32_t in_lSpare) override;
    bool SetPos(std::int32_t in_lPosition) override;
    void SetPosition(std::int32_t in_lValue) override;
    // Actions outside 2 to 6 change neither line nor the count.
    void ShowBook(const KrdSwapDO& in_Record) override;
    // The books the run will carry out (0: none counted); the count starts again.
    void SetBookCount(int in_lBooks);
    // The run's last word (code page 1252): see plat::ui::ProgressWindow::ShowSummary.
    void ShowSummary(const std::string& in_Summary);
    // A message box with the OK button (see the file comment).
    void ShowError(std::uint8_t in_Message, const wstring& in_Name,
                   const plat::Status& in_Cause) override;
    void SetStatusText(const std::string& in_Text) override;
    void SetStatusTextId(int in_lString) override;
    void SetTitleId(int in_lString) override;
    void SetTitle(const std::string& in_Text) override;

    const std::string& GetStatusText() const { return m_StatusText; }
    const std::string& GetBookText() const { return m_BookText; }

    // The string number of an action's status line; 0 for an action that has none.
    static int ActionString(int in_lAction);

private:
    std::unique_ptr<plat::ui::ProgressWindow> m_pWindow;
    std::string m_StatusText;
    std::string m_BookText;
    bool m_bShowBar;
    KreInstallEngine* m_pEngine;
    int m_lBookCount = 0;
    int m_lBookNumber = 0;
};
