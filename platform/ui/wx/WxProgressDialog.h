// The progress window as a modeless wxWidgets dialog on layout 134 of the resource library.
#pragma once

#include "platform/ui/ProgressDialog.h"
#include "platform/ui/wx/DialogLayouts.h"

namespace plat::ui {

// Controls: the status line 1006, the subject line 1007, the bar 1008 (a wxGauge) and Cancel.
// Cancel calls the window's cancel handler and hides the window. Pending events are handled
// by yielding to the toolkit's event loop (timers, input and repaints, nothing waited for).
// A layout that cannot be loaded is reported on standard error; the window then shows nothing.
class WxProgressDialogs : public ProgressDialogs {
public:
    explicit WxProgressDialogs(DialogLayoutSource in_Layouts) : m_Layouts(std::move(in_Layouts)) {}
    std::unique_ptr<ProgressWindow> Open(const ProgressWindowOptions& in_Options) override;

    static constexpr int kTemplate = 134;
    static constexpr int kStatusLine = 1006;
    static constexpr int kSubjectLine = 1007;
    static constexpr int kBar = 1008;

private:
    DialogLayoutSource m_Layouts;
};

}  // namespace plat::ui
