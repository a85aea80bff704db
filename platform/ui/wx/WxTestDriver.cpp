/*
 * Drives real dialogs from tests by simulated mouse input and a queue of steps. The Steps timer
 * keeps firing inside a modal dialog's own event loop, which is how a step can act while the code
 * under test is blocked in ShowModal. Each tick runs at most one step, and only while a modal
 * dialog is visible on screen.
 */
#include "platform/ui/wx/WxTestDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <cstdio>

namespace plat::ui::testing {

namespace {

void AssertToStandardError(const wxString& in_File, int in_lLine, const wxString& in_Function,
                           const wxString& in_Condition, const wxString& in_Message) {
    // Printing replaces wx's assertion dialog, which would itself wait for an answer.
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", in_File.utf8_str().data(), in_lLine,
                 in_Function.utf8_str().data(), in_Condition.utf8_str().data(),
                 in_Message.utf8_str().data());
}

}  // namespace

void PrepareWindowedTestProcess() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    wxSetAssertHandler(&AssertToStandardError);
}

wxDialog* OpenDialog() {
    for (wxWindow* pWindow : wxTopLevelWindows) {
        auto* pDialog = dynamic_cast<wxDialog*>(pWindow);
        if (pDialog != nullptr && pDialog->IsModal()) {
            return pDialog;
        }
    }
    return nullptr;
}

void ClickAt(const wxPoint& in_ScreenPoint) {
    wxUIActionSimulator simulator;
    simulator.MouseMove(in_ScreenPoint);
    // Yielding lets the move be handled before the click is sent.
    wxYield();
    simulator.MouseClick();
    wxYield();
}

void ClickOn(const wxWindow* in_pWindow) {
    ClickAt(in_pWindow->GetScreenRect().GetPosition() + in_pWindow->GetSize() / 2);
}

wxPoint CellPoint(const wxGrid& in_Grid, int in_lRow, int in_lColumn) {
    const wxRect cell = in_Grid.CellToRect(in_lRow, in_lColumn);
    // CellToRect ignores scrolling: a cell centre at y 510 in a grid scrolled down by 300 pixels
    // is shown at 210.
    const wxPoint shown = in_Grid.CalcScrolledPosition(cell.GetPosition() + cell.GetSize() / 2);
    return in_Grid.GetGridWindow()->ClientToScreen(shown);
}

Steps::Steps(std::vector<std::function<void()>> in_Steps)
    : m_Steps(in_Steps.begin(), in_Steps.end()) {
    m_Timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    m_Timer.Start(200);
}

void Steps::Tick() {
    wxDialog* pDialog = OpenDialog();
    if (pDialog == nullptr || !pDialog->IsShownOnScreen()) {
        return;
    }
    if (m_Steps.empty()) {
        // At 200 ms a tick, a dialog left open after the last step is failed and closed after a
        // little over a second, so the test cannot hang on it.
        if (++m_lOverdue > 5) {
            ADD_FAILURE() << "the dialog stayed open after the last step";
            pDialog->EndModal(wxID_CANCEL);
        }
        return;
    }
    // What the last step set going (an edit applied through CallAfter) runs before the next
    // step looks: a loaded machine can fire this timer again before the idle time in which
    // wxWidgets would otherwise run it.
    wxTheApp->ProcessPendingEvents();
    // The step leaves the queue before it runs: if it opens a dialog, Tick fires again inside that
    // dialog's loop and must find the next step.
    const std::function<void()> step = std::move(m_Steps.front());
    m_Steps.pop_front();
    step();
}

}  // namespace plat::ui::testing
