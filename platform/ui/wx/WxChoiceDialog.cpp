/*
 * Runs one modal choice between four rows and turns the radio button that is set into an answer.
 * Run loads the layout first, because the later lookups by control number are mostly used without
 * a null test and rely on the load having found the numbers in kChoiceControls. It then writes the
 * content into the controls, fits the window to what stays visible and, after OK, reads the
 * buttons back in row order.
 */
#include "platform/ui/wx/WxChoiceDialog.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <array>
#include <filesystem>

#include "platform/ui/wx/WxDialogLayout.h"
#include "platform/ui/wx/WxStopWatch.h"
#include "platform/ui/wx/WxText.h"

namespace plat::ui {

namespace {

// These tables are indexed by row, so their order matters: row 3 is button 1012 with text 1001.
// kSizes is one shorter, as row 3 has no size.
constexpr std::array<int, 4> kButtons = {1011, 1013, 1015, 1012};
constexpr std::array<int, 4> kTexts = {1022, 1023, 1024, 1001};
constexpr std::array<int, 3> kSizes = {1019, 1020, 1021};
constexpr int kPicture = 1016;
// A control looked up below must be listed here too, or a layout without it passes the load and
// the lookup yields null.
constexpr std::array<int, 12> kChoiceControls = {1011, 1013, 1015, 1012, 1022, 1023,
                                                 1024, 1001, 1019, 1020, 1021, kPicture};

// The controls of one row: its button, its text and (rows 0 to 2) its size.
std::array<wxWindow*, 3> RowControls(const wxDialog& in_Dialog, std::size_t in_lRow) {
    // For row 3 the last entry is null, so callers have to test for it.
    return {FindLayoutControl(in_Dialog, kButtons[in_lRow]),
            FindLayoutControl(in_Dialog, kTexts[in_lRow]),
            in_lRow < kSizes.size() ? FindLayoutControl(in_Dialog, kSizes[in_lRow]) : nullptr};
}

void ShowPicture(wxDialog& io_Dialog, const std::string& in_Path) {
    std::error_code error;
    if (in_Path.empty() || !std::filesystem::is_regular_file(in_Path, error)) {
        return;
    }
    wxInitAllImageHandlers();
    wxLogNull noLogWindows;  // an unreadable picture leaves the control empty, silently
    wxImage image;
    if (image.LoadFile(wxString::FromUTF8(in_Path)) && image.IsOk()) {
        auto* pPicture = static_cast<wxStaticBitmap*>(FindLayoutControl(io_Dialog, kPicture));
        pPicture->SetBitmap(wxBitmap(image));
    }
}

}  // namespace

ChoiceDialogAnswer WxChoiceDialog::Run(const ChoiceDialogContent& in_Content) {
    // Both early returns hand the incoming selection back unchanged.
    ChoiceDialogAnswer answer{DialogEnd::Cancel, in_Content.m_lSelection};
    wxDialog dialog;
    const Status loaded =
        LoadDialogLayout(m_Layouts, kTemplate, kChoiceControls, wxTheApp->GetTopWindow(), dialog);
    if (!loaded) {
        ReportDialogNotShown("choice dialog", loaded);
        return answer;
    }
    ShowPicture(dialog, in_Content.m_PicturePath);
    for (std::size_t lRow = 0; lRow < kButtons.size(); ++lRow) {
        const ChoiceRow& row = in_Content.m_Rows[lRow];
        if (lRow < kSizes.size()) {
            static_cast<wxStaticText*>(FindLayoutControl(dialog, kSizes[lRow]))
                ->SetLabel(FromCp1252(row.m_SizeText));
        }
        for (wxWindow* pControl : RowControls(dialog, lRow)) {
            if (pControl != nullptr) {
                pControl->Enable(row.m_bEnabled);
                pControl->Show(row.m_bShown);
            }
        }
    }
    if (!in_Content.m_DefaultRowText.empty()) {
        static_cast<wxStaticText*>(FindLayoutControl(dialog, kTexts[0]))
            ->SetLabel(FromCp1252(in_Content.m_DefaultRowText));
    }
    // The cast turns a negative selection into a huge number, so this one comparison rejects -1 as
    // well as 4.
    const std::size_t lSelection = static_cast<std::size_t>(in_Content.m_lSelection);
    if (lSelection < kButtons.size()) {
        static_cast<wxRadioButton*>(FindLayoutControl(dialog, kButtons[lSelection]))
            ->SetValue(true);
    }
    // Follows the hiding and the new labels, since the fitted size depends on both.
    dialog.Layout();
    dialog.GetSizer()->Fit(&dialog);
    const DialogStopWatch stopWatch(dialog, wxID_CANCEL);
    if (dialog.ShowModal() != wxID_OK) {
        return answer;
    }
    answer.m_End = DialogEnd::Ok;
    for (std::size_t lRow = 0; lRow < kButtons.size(); ++lRow) {
        if (static_cast<wxRadioButton*>(FindLayoutControl(dialog, kButtons[lRow]))->GetValue()) {
            answer.m_lSelection = static_cast<std::int32_t>(lRow);
        }
    }
    return answer;
}

}  // namespace plat::ui
