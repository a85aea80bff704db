/*
 * Opens modeless message dialogs sized from their own text. Open loads the layout, measures each
 * converted line in the font that AverageCharWidth also measures, fixes the text control and
 * client area to the result, then centres and shows the dialog. The handle it returns owns the
 * dialog, so the window stays up until the caller releases the handle.
 */
#include "platform/ui/wx/WxMessageWindows.h"

#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>

#include "platform/ui/wx/WxDialogLayout.h"
#include "platform/ui/wx/WxText.h"

namespace plat::ui {

namespace {

constexpr int kMarginX = 25;
constexpr int kMarginY = 35;
constexpr int kExtraHeight = 4;

wxFont MessageFont() {
    return wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS));
}

// The window while it is open; destroyed with the object.
class WxMessageWindow : public MessageWindow {
public:
    // Takes over a dialog that must not be null, since the destructor uses it unchecked.
    explicit WxMessageWindow(wxDialog* in_pDialog) : m_pDialog(in_pDialog) {}
    ~WxMessageWindow() override { m_pDialog->Destroy(); }
    WxMessageWindow(const WxMessageWindow&) = delete;
    WxMessageWindow& operator=(const WxMessageWindow&) = delete;

private:
    wxDialog* m_pDialog;
};

}  // namespace

int WxMessageWindows::AverageCharWidth() const {
    wxScreenDC dc;
    dc.SetFont(MessageFont());
    const wxSize letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Adding 51 before dividing by 52 rounds up: a width of 416 gives 8, 417 gives 9. The result
    // is at least 1.
    return std::max(1, (letters.GetWidth() + 51) / 52);
}

std::unique_ptr<MessageWindow> WxMessageWindows::Open(const MessageWindowContent& in_Content) {
    if (in_Content.m_Lines.empty()) {
        return nullptr;
    }
    auto* pDialog = new wxDialog;
    constexpr std::array<int, 1> kControls = {kText};
    const Status loaded = LoadDialogLayout(m_Layouts, kTemplate, kControls, nullptr, *pDialog);
    if (!loaded) {
        // No handle owns the dialog yet, so the failure path has to destroy it here.
        pDialog->Destroy();
        ReportDialogNotShown("message window", loaded);
        return nullptr;
    }
    if (in_Content.m_Caption.empty()) {
        // An empty caption removes the title bar along with its menu and close box; the layout's
        // other style bits stay.
        pDialog->SetWindowStyleFlag(pDialog->GetWindowStyleFlag() &
                                    ~(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX));
    } else {
        pDialog->SetTitle(FromCp1252(in_Content.m_Caption));
    }
    auto* pText = static_cast<wxStaticText*>(FindLayoutControl(*pDialog, kText));
    pText->SetFont(MessageFont());
    wxString text;
    int lWidest = 0;
    int lLineHeight = 0;
    for (const std::string& line : in_Content.m_Lines) {
        const wxString shown = FromCp1252(line);
        // An empty line is measured as one space so that it still yields a line height.
        const wxSize extent = pText->GetTextExtent(shown.empty() ? wxString(" ") : shown);
        lWidest = std::max(lWidest, extent.GetWidth());
        lLineHeight = std::max(lLineHeight, extent.GetHeight());
        text += (text.empty() ? wxString() : wxString("\n")) + shown;
    }
    const int lLines = static_cast<int>(in_Content.m_Lines.size());
    pText->SetLabel(text);
    // The layout's sizer puts the text at (26, 33).
    pText->SetMinSize(wxSize(lWidest, lLines * lLineHeight));
    pText->SetSize(lWidest, lLines * lLineHeight);
    pDialog->SetClientSize(lWidest + 2 * kMarginX,
                           lLines * lLineHeight + 2 * kMarginY + kExtraHeight);
    pDialog->Layout();
    pDialog->Centre(wxBOTH);
    pDialog->Show();
    pDialog->Raise();
    return std::make_unique<WxMessageWindow>(pDialog);
}

}  // namespace plat::ui
