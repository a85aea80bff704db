// The book-by-book dialog as a wxWidgets dialog on layout 133 of the resource library.
#pragma once

#include "platform/ui/BookListDialog.h"
#include "platform/ui/wx/DialogLayouts.h"

namespace plat::ui {

// Controls: the book list 1005 (a wxGrid), the free, current and required texts 1000, 1001 and
// 1002, the "choose again" button 3, OK and Cancel.
//
// The list is a grid without row labels and with grey grid lines. A click on a row selects it;
// a click on a cell of an editable column opens an in-place choice with the controller's
// drop-down items over the cell, and its end (a choice, Escape, or the focus going elsewhere)
// goes to the controller with the chosen item's text and item data; a click outside the rows
// does nothing. The grid's own ways of starting an edit (typing, double clicks) are not used.
// The cells of an editable column end in a drop-down arrow; a text holding the right-part
// marker is drawn with the part behind the marker aligned to the cell's right edge. A layout
// that cannot be loaded is reported on standard error and answered with Cancel.
class WxBookListDialog : public BookListDialog {
public:
    explicit WxBookListDialog(DialogLayoutSource in_Layouts) : m_Layouts(std::move(in_Layouts)) {}
    DialogEnd Run(BookListController& io_Controller) override;

    static constexpr int kTemplate = 133;

private:
    DialogLayoutSource m_Layouts;
};

}  // namespace plat::ui
