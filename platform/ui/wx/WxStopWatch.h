// Ends an open modal dialog as Cancel once a stop is requested (Ctrl-C, SIGTERM:
// StopRequest.h). The request is a flag that the signal sets; a modal dialog's loop does not
// look at it, so the dialog looks every kStopLookMilliseconds while it is open. A dialog opened
// after the request ends at its first look.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

namespace plat::ui {

class DialogStopWatch {
public:
    // Starts looking for the request while io_Dialog lives; ends it with in_lCancelCode.
    DialogStopWatch(wxDialog& io_Dialog, int in_lCancelCode);
    ~DialogStopWatch();
    DialogStopWatch(const DialogStopWatch&) = delete;
    DialogStopWatch& operator=(const DialogStopWatch&) = delete;

    static constexpr int kStopLookMilliseconds = 100;

private:
    wxTimer m_Timer;
};

}  // namespace plat::ui
