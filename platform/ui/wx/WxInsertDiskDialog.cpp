#include "platform/ui/wx/WxInsertDiskDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <array>

#include "platform/removable/DeviceWatch.h"
#include "platform/ui/wx/WxDialogLayout.h"
#include "platform/ui/wx/WxStopWatch.h"
#include "platform/ui/wx/WxText.h"

namespace plat::ui {

InsertDiskEnd WxInsertDiskDialog::Run(InsertDiskController& io_Controller) {
    wxDialog dialog;
    constexpr std::array<int, 1> kControls = {kMessage};
    const Status loaded = LoadDialogLayout(m_Layouts, kTemplate, kControls, nullptr, dialog);
    if (!loaded) {
        ReportDialogNotShown("insert-disk dialog", loaded);
        return InsertDiskEnd::NotAnswered;
    }
    auto* pMessage = static_cast<wxStaticText*>(FindLayoutControl(dialog, kMessage));
    pMessage->SetLabel(FromCp1252(io_Controller.Message()));
    // The layout's width is the least the text takes; a longer message breaks into lines and
    // the text (then the dialog) grows to hold it whole.
    const int lLayoutWidth = pMessage->GetMinSize().GetWidth();
    pMessage->Wrap(std::max(kMaxTextWidth, lLayoutWidth));
    pMessage->SetMinSize(wxDefaultSize);
    pMessage->InvalidateBestSize();
    const wxSize best = pMessage->GetBestSize();
    pMessage->SetMinSize(wxSize(std::max(lLayoutWidth, best.GetWidth()), best.GetHeight()));
    if (wxWindow* pCancel = dialog.FindWindow(wxID_CANCEL); pCancel != nullptr) {
        pCancel->Show(io_Controller.IsCancelShown());
    }
    if (!io_Controller.IsCancelShown()) {
        dialog.SetEscapeId(wxID_NONE);  // Escape is Cancel: there is none
    }
    if (!io_Controller.IsTitleShown()) {
        dialog.SetTitle(wxEmptyString);
    }
    dialog.Layout();
    dialog.GetSizer()->Fit(&dialog);

    bool bEnded = false;
    const auto end = [&](int in_lCode) {
        if (!bEnded && dialog.IsModal()) {
            bEnded = true;
            dialog.EndModal(in_lCode);
        }
    };
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            if (io_Controller.AcceptOk()) {
                end(wxID_OK);
            }
        },
        wxID_OK);
    removable::DeviceWatch& watch = removable::DeviceWatch::Shared();
    const removable::DeviceWatch::Subscription subscription =
        watch.Subscribe([&](const removable::DeviceNotice& in_Notice) {
            if (!bEnded && io_Controller.OnDeviceNotice(in_Notice)) {
                end(kInsertedCode);
            }
        });
    // The drive is looked at once the dialog is open (a disk put in before the watch above
    // started gives no notice) and then every kLookMilliseconds.
    const auto look = [&] {
        if (!bEnded && io_Controller.IsDiskInDrive()) {
            end(kInsertedCode);
        }
    };
    dialog.Bind(wxEVT_INIT_DIALOG, [&](wxInitDialogEvent& io_Event) {
        io_Event.Skip();
        // Return goes to the button that has the focus, which would be the first in the
        // platform's order, Cancel: OK, the default button, takes it, so that Return is OK.
        if (wxWindow* pOk = dialog.FindWindow(wxID_OK); pOk != nullptr) {
            dialog.CallAfter([pOk] { pOk->SetFocus(); });
        }
        dialog.CallAfter(look);
    });
    wxTimer pump(&dialog);
    int lTicks = 0;
    dialog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        watch.Pump();
        if (++lTicks % (kLookMilliseconds / kPumpMilliseconds) == 0) {
            look();
        }
    });
    pump.Start(kPumpMilliseconds);
    const DialogStopWatch stopWatch(dialog, wxID_CANCEL);
    const int lCode = dialog.ShowModal();
    pump.Stop();
    switch (lCode) {
        case wxID_OK:
            return InsertDiskEnd::Ok;
        case kInsertedCode:
            return InsertDiskEnd::Inserted;
        default:
            return InsertDiskEnd::Cancel;
    }
}

}  // namespace plat::ui
