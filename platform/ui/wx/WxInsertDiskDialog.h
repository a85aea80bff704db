// The insert-disk dialog as a wxWidgets dialog on layout 141 of the resource library
// (InsertDiskDialog.h gives what it does). It has no owner window. While it is open a timer of
// the toolkit's loop pumps the process's device watch every kPumpMilliseconds, so that a disk
// put into the drive closes it without a click; the drive itself is looked at once the dialog
// is open and every kLookMilliseconds. The dialog sizes itself to its message: lines longer
// than kMaxTextWidth pixels break at spaces, and the dialog grows to the whole text.
#pragma once

#include "platform/ui/InsertDiskDialog.h"
#include "platform/ui/wx/DialogLayouts.h"

namespace plat::ui {

class WxInsertDiskDialog : public InsertDiskDialog {
public:
    static constexpr int kTemplate = 141;
    static constexpr int kMessage = 1026;
    static constexpr int kPumpMilliseconds = 100;
    static constexpr int kLookMilliseconds = 1000;
    static constexpr int kMaxTextWidth = 420;
    // The code the dialog ends with when it closes by itself (neither OK nor Cancel).
    static constexpr int kInsertedCode = 141;

    explicit WxInsertDiskDialog(DialogLayoutSource in_Layouts) : m_Layouts(std::move(in_Layouts)) {}
    InsertDiskEnd Run(InsertDiskController& io_Controller) override;

private:
    DialogLayoutSource m_Layouts;
};

}  // namespace plat::ui
