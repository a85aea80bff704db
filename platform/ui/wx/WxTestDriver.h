// Test support for the windowed dialogs (tests only): a dialog runs modally while a list of
// steps, driven by a timer, looks at it and acts on it as a user would (simulated mouse clicks
// and keys) or through the controls' own events. Tests run on a virtual display (xvfb-run).
#pragma once

#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/wx/WxDialogLayout.h"

namespace plat::ui::testing {

// Sends toolkit assertions to standard error (a failed one would otherwise open a modal box)
// and keeps standard output line-buffered so that it survives a kill by a timeout.
void PrepareWindowedTestProcess();

// The modal dialog that is open, or null.
wxDialog* OpenDialog();

// Control number in_lNumber of the open dialog as a Control; null when there is none.
template <typename Control>
Control* FindInOpenDialog(int in_lNumber) {
    wxDialog* pDialog = OpenDialog();
    return pDialog != nullptr ? dynamic_cast<Control*>(FindLayoutControl(*pDialog, in_lNumber))
                              : nullptr;
}

// A simulated click of the left mouse button at a point of the screen, or in the middle of a
// window.
void ClickAt(const wxPoint& in_ScreenPoint);
void ClickOn(const wxWindow* in_pWindow);

// The screen point in the middle of a cell of a grid.
wxPoint CellPoint(const wxGrid& in_Grid, int in_lRow, int in_lColumn);

// Steps run one per timer tick (every 200 ms) while a dialog is open: each looks at the dialog
// and acts on it; the next runs once the previous one's events have been handled. The first
// ticks wait for the dialog to be on the screen. A dialog still open after the last step is a
// test failure and is closed with Cancel.
class Steps {
public:
    explicit Steps(std::vector<std::function<void()>> in_Steps);
    bool Done() const { return m_Steps.empty(); }

private:
    void Tick();

    std::deque<std::function<void()>> m_Steps;
    wxTimer m_Timer;
    int m_lOverdue = 0;
};

}  // namespace plat::ui::testing
