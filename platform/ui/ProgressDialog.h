// The progress window of a long task: a title, a status line naming the step under way, a line
// naming what the step works on (a book), a bar and a Cancel button. It is modeless: the task
// runs on the GUI thread and keeps the window alive by letting the interface handle its pending
// events at each report (HandlePendingEvents); a press of Cancel is handled there and reaches
// the task through the window's cancel handler.
//
// The windowed session installs the toolkit's window (layout 134 of the resource library); a
// headless session installs HeadlessProgressDialog.h, which draws the bar as text. While none is
// installed, the headless window writes plain lines on standard error.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plat::ui {

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    // Shows or hides the window. A window is created hidden.
    virtual void Show(bool in_bShown) = 0;
    virtual void SetTitle(const std::string& in_Title) = 0;       // code page 1252
    virtual void SetStatusText(const std::string& in_Text) = 0;   // code page 1252
    virtual void SetSubjectText(const std::string& in_Text) = 0;  // code page 1252
    // The bar's range, 0 to in_lRange (at least 1; a new window's range is 100), and its
    // position; a position outside the range is shown at the nearer end.
    virtual void SetBarRange(int in_lRange) = 0;
    virtual void SetBarPosition(int in_lPosition) = 0;
    // Lets the interface handle the events that are waiting (a press of Cancel among them),
    // without waiting for more.
    virtual void HandlePendingEvents() = 0;
    // The task ended: one line saying how (code page 1252). A window that a user watches
    // leaves the telling to the task's own messages; a headless window prints it on a line of
    // its own.
    virtual void ShowSummary(const std::string& in_Summary) { static_cast<void>(in_Summary); }
};

struct ProgressWindowOptions {
    bool m_bShowBar = true;  // false: the bar is hidden
    // Called when the user presses Cancel (the window then hides); may be null.
    std::function<void()> m_OnCancel;
};

class ProgressDialogs {
public:
    virtual ~ProgressDialogs() = default;

    // A new progress window, hidden. Never null: a window that cannot be built shows nothing.
    virtual std::unique_ptr<ProgressWindow> Open(const ProgressWindowOptions& in_Options) = 0;
};

// The progress windows installed for the process (never null; see the file comment).
std::shared_ptr<ProgressDialogs> ActiveProgressDialogs();
// Installs in_pDialogs (nullptr: none) and returns the ones installed before.
std::shared_ptr<ProgressDialogs> InstallProgressDialogs(
    std::shared_ptr<ProgressDialogs> in_pDialogs);

}  // namespace plat::ui
