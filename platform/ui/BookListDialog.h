// The book-by-book dialog: a list of every book of a disk set (columns: book, status, action),
// the free space, the space the books take now and the space they will take, and the buttons
// OK, Cancel and "choose again". Each book's action is chosen in a drop-down over its action
// cell.
//
// The dialog is a view: everything it shows and everything a user's act does comes from a
// BookListController, which the installer's book list model implements. An implementation:
// 1. calls Initialise once, before showing anything, with its list geometry and a measure of
//    texts in the list's font, then shows State();
// 2. on a click, hit-tests the list itself: a click outside every row does nothing; a click
//    on a row selects and focuses it; a click on an editable column (IsColumnEditable) of a
//    row asks OpenDropDown and, when that gives items, drops them down with the given
//    selection;
// 3. when the drop-down closes, calls EndEdit with the row, the column and the chosen item's
//    text and item data, or with no text when it was left with Escape (Escape closes only the
//    drop-down, never the dialog); then shows State() again (cells and texts);
// 4. on OK calls AcceptOk and ends with Ok only when it answers true (a refusal has already
//    been shown as a message box); on "choose again" calls PressAgain and ends with Again;
//    Cancel or closing the window ends with Cancel;
// 5. while the dialog is painted it may call UpdateFreeText.
// Cell texts may hold the marker kRightPartMarker; the text behind it is shown aligned to the
// right edge of the cell (the controller has already padded it with blanks for a font of the
// given measure; an implementation may instead right-align the part itself).
//
// The windowed session installs the toolkit's dialog (layout 133 of the resource library);
// a headless session installs HeadlessDialogs.h. While none is installed, a headless dialog
// without a script is used: it prints on standard error and answers Cancel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/DialogEnd.h"

namespace plat::ui {

inline constexpr std::string_view kRightPartMarker = "right_justifyed_separator";

// The width of a text in pixels in the list's font (8-point); never negative.
using TextMeasure = std::function<int(std::string_view)>;

// What the dialog's layout gives the controller when it opens.
struct BookListLayout {
    int m_lFirstColumnWidth = 0;   // the left edge of the current-total text (control 1001)
    int m_lSecondColumnWidth = 0;  // the width of the current-total text
    int m_lListWidth = 0;          // the list window's width
    TextMeasure m_Measure;         // null: every character one pixel wide
};

struct BookListRow {
    std::array<std::string, 3> m_Cells;  // book, status, action; code page 1252
    std::int32_t m_lItemData = 0;        // the string number of the action's text
};

// Everything the dialog shows.
struct BookListState {
    std::array<std::string, 3> m_ColumnTitles;
    std::array<int, 3> m_ColumnWidths{};
    std::vector<BookListRow> m_Rows;
    std::string m_FreeText;      // control 1000
    std::string m_CurrentText;   // control 1001
    std::string m_RequiredText;  // control 1002
    bool m_bAgainShown = true;   // the "choose again" button (control 3)
    // Whether the selected row is drawn highlighted (and the focused cell framed); false: every
    // row is drawn alike, the selection only moves the place of the next edit.
    bool m_bSelectionDrawn = true;
};

struct DropDownItem {
    std::string m_Text;
    std::int32_t m_lItemData = 0;
};

struct DropDown {
    std::vector<DropDownItem> m_Items;  // never empty
    std::size_t m_lSelected = 0;        // index into m_Items
};

// The end of an edit in a cell.
struct CellEdit {
    int m_lRow = 0;
    int m_lColumn = 0;
    std::optional<std::string> m_Text;  // none: left with Escape
    std::int32_t m_lItemData = 0;       // the chosen item's
};

class BookListController {
public:
    virtual ~BookListController() = default;

    // Fills the list and the texts for the layout (the dialog's initialisation).
    virtual void Initialise(const BookListLayout& in_Layout) = 0;
    virtual const BookListState& State() const = 0;
    virtual bool IsColumnEditable(int in_lColumn) const = 0;
    // The drop-down of a cell; none for a row or column out of range or a column that is not
    // editable.
    virtual std::optional<DropDown> OpenDropDown(int in_lRow, int in_lColumn) = 0;
    // Applies the end of an edit (with a text: the cell and the book take the choice at once;
    // without: nothing changes).
    virtual void EndEdit(const CellEdit& in_Edit) = 0;
    // Recomputes the free-space text.
    virtual void UpdateFreeText() = 0;
    // The space test of OK: true to close; false after showing the refusal.
    virtual bool AcceptOk() = 0;
    // The "choose again" button was pressed.
    virtual void PressAgain() = 0;
};

class BookListDialog {
public:
    virtual ~BookListDialog() = default;

    // Shows the dialog modally until the user ends it (see the file comment).
    virtual DialogEnd Run(BookListController& io_Controller) = 0;
};

// The book-by-book dialog installed for the process (never null; see BookListDialog above).
std::shared_ptr<BookListDialog> ActiveBookListDialog();
// Installs in_pDialog (nullptr: none) and returns the one installed before.
std::shared_ptr<BookListDialog> InstallBookListDialog(std::shared_ptr<BookListDialog> in_pDialog);

}  // namespace plat::ui
