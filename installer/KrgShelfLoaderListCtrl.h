// KrgShelfLoaderListCtrl: what the book list control does that is not drawing: which columns
// are editable, fitting a two-part text to its column, finding the row and column under a
// point, and placing the in-place drop-down (KrgInPlaceList) over a cell.
//
// Geometry is in pixels of the list's client area. Texts are measured through the measure the
// dialog's layout gives (the width in the list's 8-point font).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BookListDialog.h"

class KrgShelfLoaderListCtrl {
public:
    static constexpr int kMaxColumns = 30;
    // A text's part behind this marker is aligned to the right edge of its column.
    static constexpr std::string_view kRightPartMarker = plat::ui::kRightPartMarker;
    // The drop-down never opens over a column this wide or narrower.
    static constexpr int kNarrowestComboColumn = 9;

    // Where the rows are (report view: one row per line, columns side by side).
    struct Geometry {
        bool m_bReportView = true;
        int m_lTopRow = 0;       // the first visible row
        int m_lRowsPerPage = 0;  // the rows that fit in the client area
        int m_lRowCount = 0;     // the rows of the list
        int m_lFirstRowTop = 0;  // the top of the first visible row
        int m_lRowHeight = 0;    // > 0
        int m_lRowLeft = 0;      // the left edge of the rows (less the horizontal scroll)
        int m_lClientRight = 0;  // the client area's right edge
    };

    // Where the drop-down goes.
    struct ComboPlacement {
        int m_lScroll = 0;  // horizontal scroll the list makes first (0: none)
        int m_lTopRow = 0;  // the first visible row once the row is made visible
        int m_lLeft = 0;
        int m_lRight = 0;
        int m_lTop = 0;
        int m_lHeight = 0;
    };

    // How a selected row is drawn: 0 its label only, 1 the whole row up to the last column, 2 the
    // whole row up to the list's right edge (the mode at construction), 3 never highlighted
    // (the row's place as mode 2, no focus frame).
    static constexpr int kHighlightLabel = 0;
    static constexpr int kHighlightRow = 1;
    static constexpr int kHighlightToEdge = 2;
    static constexpr int kHighlightNone = 3;

    // Stores the mode and answers the one it replaces; the list is drawn anew with it (the
    // dialog hands DrawsSelection to the list it shows).
    int SetHighlightMode(int in_lMode);
    int GetHighlightMode() const { return m_lHighlightMode; }
    // Whether a selected row is drawn highlighted: every mode but kHighlightNone.
    bool DrawsSelection() const { return m_lHighlightMode != kHighlightNone; }

    // Columns 0 to kMaxColumns - 1; others are never editable and are ignored.
    void SetColumnEditable(int in_lColumn, bool in_bEditable);
    bool IsColumnEditable(int in_lColumn) const;

    void SetColumnWidths(std::vector<int> in_Widths) { m_ColumnWidths = std::move(in_Widths); }
    const std::vector<int>& GetColumnWidths() const { return m_ColumnWidths; }
    // null: every character one pixel wide.
    void SetMeasure(plat::ui::TextMeasure in_Measure) { m_Measure = std::move(in_Measure); }

    // A text holding the marker becomes the part before it, blanks, and the part after it, so
    // that the whole is at least as wide as the column's width less 15 (less 18 more for an
    // editable column): the number of blanks is worked out from the widths, at least one and
    // never more than the column holds. A text without the marker, or for a column that does
    // not exist, stays as it is.
    void FitTextToColumn(int in_lColumn, std::string& io_Text) const;

    // The row under the point, or -1; with the column and whether it is editable. Outside
    // report view the row alone counts (column 0, not editable). Only the visible rows count;
    // a point beside every column gives -1.
    int HitTestEx(const Geometry& in_Geometry, int in_lX, int in_lY, int& io_lColumn,
                  bool& io_bEditable) const;

    // The drop-down's place over cell (row, column), the row being made visible first; none
    // for a row or column that does not exist or a column of kNarrowestComboColumn pixels or
    // less. The drop-down is six rows high and starts 3 pixels above the row.
    std::optional<ComboPlacement> PlaceInPlaceCombo(const Geometry& in_Geometry, int in_lRow,
                                                    int in_lColumn) const;

private:
    int Measure(std::string_view in_Text) const;

    std::array<bool, kMaxColumns> m_Editable{};
    int m_lHighlightMode = kHighlightToEdge;
    std::vector<int> m_ColumnWidths;
    plat::ui::TextMeasure m_Measure;
};
