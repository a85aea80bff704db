/*
 * The stop flag is polled from a timer whose events go to the dialog; binding by the timer's id
 * leaves the dialog's other timers to their own handlers.
 */
#include "platform/ui/wx/WxStopWatch.h"

#include "platform/ui/StopRequest.h"

namespace plat::ui {

DialogStopWatch::DialogStopWatch(wxDialog& io_Dialog, int in_lCancelCode) : m_Timer(&io_Dialog) {
    io_Dialog.Bind(
        wxEVT_TIMER,
        [&io_Dialog, in_lCancelCode](wxTimerEvent&) {
            // EndModal needs a running modal loop, so ticks outside one do nothing.
            if (IsStopRequested() && io_Dialog.IsModal()) {
                io_Dialog.EndModal(in_lCancelCode);
            }
        },
        m_Timer.GetId());
    m_Timer.Start(kStopLookMilliseconds);
}

DialogStopWatch::~DialogStopWatch() {
    m_Timer.Stop();
}

}  // namespace plat::ui
