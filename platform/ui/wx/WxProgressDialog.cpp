/*
 * Keeps a modeless progress dialog whose texts and bar the caller updates while its own work runs.
 * No modal loop serves the window, so clicks and repaints depend on the caller calling
 * HandlePendingEvents between pieces of work. Cancel and closing the window both run the cancel
 * handler and then only hide the dialog; the dialog is destroyed with the object. After a failed
 * load the pointers stay null and the calls on the dialog and its controls do nothing.
 */
#include "platform/ui/wx/WxProgressDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ui/wx/WxDialogLayout.h"
#include "platform/ui/wx/WxText.h"

namespace plat::ui {

namespace {

// The constructor looks up these same ids after a successful load and uses the bar without a null
// check, so the list and the lookups must stay in step.
constexpr std::array<int, 3> kProgressControls = {
    WxProgressDialogs::kStatusLine, WxProgressDialogs::kSubjectLine, WxProgressDialogs::kBar};

class WxProgressWindow : public ProgressWindow {
public:
    WxProgressWindow(const DialogLayoutSource& in_Layouts, const ProgressWindowOptions& in_Options)
        : m_OnCancel(in_Options.m_OnCancel) {
        auto* pDialog = new wxDialog;
        const Status loaded =
            LoadDialogLayout(in_Layouts, WxProgressDialogs::kTemplate, kProgressControls,
                             wxTheApp->GetTopWindow(), *pDialog);
        if (!loaded) {
            ReportDialogNotShown("progress window", loaded);
            pDialog->Destroy();
            return;
        }
        m_pDialog = pDialog;
        m_pStatus = static_cast<wxStaticText*>(
            FindLayoutControl(*m_pDialog, WxProgressDialogs::kStatusLine));
        m_pSubject = static_cast<wxStaticText*>(
            FindLayoutControl(*m_pDialog, WxProgressDialogs::kSubjectLine));
        m_pBar = static_cast<wxGauge*>(FindLayoutControl(*m_pDialog, WxProgressDialogs::kBar));
        // This range holds until SetBarRange is called.
        m_pBar->SetRange(100);
        m_pBar->Show(in_Options.m_bShowBar);
        // Cancel of a modeless dialog: the handler first, then the window hides.
        m_pDialog->Bind(
            wxEVT_BUTTON,
            [this](wxCommandEvent&) {
                // The handler must not delete this object, because m_pDialog is used right after
                // it returns.
                if (m_OnCancel) {
                    m_OnCancel();
                }
                m_pDialog->Hide();
            },
            wxID_CANCEL);
        // Only an explicit act cancels: a click on Cancel, or Escape. The window has no default
        // button, and Return, Enter or Space (meant, say, for a disk prompt that has just
        // closed by itself) never press the Cancel that holds the focus.
        m_pDialog->SetDefaultItem(nullptr);
        // The hook sees a key before the focused control does. Returning without Skip consumes the
        // key; Skip lets the others, Escape among them, go on to their usual handling.
        m_pDialog->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& io_Event) {
            switch (io_Event.GetKeyCode()) {
                case WXK_RETURN:
                case WXK_NUMPAD_ENTER:
                case WXK_SPACE:
                case WXK_NUMPAD_SPACE:
                    return;
                default:
                    io_Event.Skip();
            }
        });
        // The close event is not skipped, so the dialog is hidden rather than destroyed and
        // m_pDialog stays valid for later calls.
        m_pDialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            if (m_OnCancel) {
                m_OnCancel();
            }
            m_pDialog->Hide();
        });
    }
    ~WxProgressWindow() override {
        if (m_pDialog != nullptr) {
            m_pDialog->Destroy();
        }
    }

    void Show(bool in_bShown) override {
        // Acts only on a change, so repeated calls with true do not raise the window over others
        // again.
        if (m_pDialog != nullptr && m_pDialog->IsShown() != in_bShown) {
            m_pDialog->Show(in_bShown);
            if (in_bShown) {
                m_pDialog->Raise();
            }
        }
    }
    void SetTitle(const std::string& in_Title) override {
        if (m_pDialog != nullptr) {
            m_pDialog->SetTitle(FromCp1252(in_Title));
        }
    }
    void SetStatusText(const std::string& in_Text) override { SetLine(m_pStatus, in_Text); }
    void SetSubjectText(const std::string& in_Text) override { SetLine(m_pSubject, in_Text); }
    void SetBarRange(int in_lRange) override {
        if (m_pBar != nullptr) {
            // A range of zero or less becomes 1.
            m_pBar->SetRange(std::max(in_lRange, 1));
        }
    }
    void SetBarPosition(int in_lPosition) override {
        if (m_pBar != nullptr) {
            // The position is limited by the range in force now, so set the range first: with a
            // range of 100, 130 becomes 100 and -5 becomes 0.
            m_pBar->SetValue(std::clamp(in_lPosition, 0, m_pBar->GetRange()));
        }
    }
    void HandlePendingEvents() override {
        if (wxTheApp != nullptr) {
            // With true, a call made from inside another yield returns quietly instead of raising
            // an assertion. The cancel handler can run within this call.
            wxTheApp->Yield(true);
        }
    }

private:
    void SetLine(wxStaticText* io_pLine, const std::string& in_Text) {
        if (io_pLine != nullptr) {
            io_pLine->SetLabel(FromCp1252(in_Text));
        }
    }

    std::function<void()> m_OnCancel;
    // Null when the layout failed to load; the controls below are its children and go with it.
    wxDialog* m_pDialog = nullptr;
    wxStaticText* m_pStatus = nullptr;
    wxStaticText* m_pSubject = nullptr;
    wxGauge* m_pBar = nullptr;
};

}  // namespace

// The result is never null, even when the layout could not be loaded.
std::unique_ptr<ProgressWindow> WxProgressDialogs::Open(const ProgressWindowOptions& in_Options) {
    return std::make_unique<WxProgressWindow>(m_Layouts, in_Options);
}

}  // namespace plat::ui
