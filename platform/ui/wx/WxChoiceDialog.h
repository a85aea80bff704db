// The choice dialog as a wxWidgets dialog on layout 137 of the resource library.
#pragma once

#include "platform/ui/ChoiceDialog.h"
#include "platform/ui/wx/DialogLayouts.h"

namespace plat::ui {

// Rows, by option 0 to 3: radio buttons 1011, 1013, 1015, 1012; texts 1022, 1023, 1024, 1001;
// sizes 1019, 1020, 1021 (the book-by-book row has none); the picture is control 1016 (the
// layout makes the radio buttons bold). A row that is not shown has its controls hidden, and the
// layout's sizers move the rows below it up. A layout that cannot be loaded (or lacks a control) is
// reported on standard error and answered with Cancel.
class WxChoiceDialog : public ChoiceDialog {
public:
    explicit WxChoiceDialog(DialogLayoutSource in_Layouts) : m_Layouts(std::move(in_Layouts)) {}
    ChoiceDialogAnswer Run(const ChoiceDialogContent& in_Content) override;

    static constexpr int kTemplate = 137;

private:
    DialogLayoutSource m_Layouts;
};

}  // namespace plat::ui
