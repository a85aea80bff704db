/*
 * Does the arithmetic of an editable list control without touching a window. Callers describe the
 * list in a Geometry, and the methods answer which cell a point hits, where an in-place combo box
 * goes and how a two-part text is padded to its column. All of them share the column widths, and
 * the editable flags decide both the hit result and the room kept for the arrow.
 */
#include "installer/KrgShelfLoaderListCtrl.h"

#include <algorithm>

namespace {

// The margin a fitted text leaves to the column's edge, and the room of the drop-down arrow.
constexpr int kFitMargin = 15;
constexpr int kArrowWidth = 18;
constexpr int kRowsOfCombo = 6;

}  // namespace

// Hands back the previous mode, so a caller can restore it later.
int KrgShelfLoaderListCtrl::SetHighlightMode(int in_lMode) {
    const int lPrevious = m_lHighlightMode;
    m_lHighlightMode = in_lMode;
    return lPrevious;
}

void KrgShelfLoaderListCtrl::SetColumnEditable(int in_lColumn, bool in_bEditable) {
    if (in_lColumn >= 0 && in_lColumn < kMaxColumns) {
        m_Editable[in_lColumn] = in_bEditable;
    }
}

// The range is tested before the array is read, so any column number may be asked about.
bool KrgShelfLoaderListCtrl::IsColumnEditable(int in_lColumn) const {
    return in_lColumn >= 0 && in_lColumn < kMaxColumns && m_Editable[in_lColumn];
}

// Without a measuring function each character counts as 1 wide. Negative widths become 0, so they
// cannot inflate the missing width.
int KrgShelfLoaderListCtrl::Measure(std::string_view in_Text) const {
    const int lWidth = m_Measure ? m_Measure(in_Text) : static_cast<int>(in_Text.size());
    return std::max(lWidth, 0);
}

// A text without the marker, or a column without a width, stays as it is. Example: an editable
// column of 100 gives a target of 100 - 15 - 18 = 67; with parts 20 and 12 wide, 35 is missing,
// and blanks of 4 make (35 + 3) / 4 = 9 of them, below the cap of 67 / 4 = 16.
void KrgShelfLoaderListCtrl::FitTextToColumn(int in_lColumn, std::string& io_Text) const {
    const std::size_t lMarker = io_Text.find(kRightPartMarker);
    if (lMarker == std::string::npos || in_lColumn < 0 ||
        in_lColumn >= static_cast<int>(m_ColumnWidths.size())) {
        return;
    }
    const std::string left = io_Text.substr(0, lMarker);
    const std::string right = io_Text.substr(lMarker + kRightPartMarker.size());
    const int lTarget =
        m_ColumnWidths[in_lColumn] - kFitMargin - (IsColumnEditable(in_lColumn) ? kArrowWidth : 0);
    const int lBlank = Measure(" ");
    const int lMissing = lTarget - Measure(left) - Measure(right);
    // One blank at least; as many as make up the missing width, rounded up; never more than
    // the column holds (a blank measured 0 wide gets the one).
    int lBlanks = 1;
    if (lBlank > 0 && lMissing > lBlank) {
        lBlanks = (lMissing + lBlank - 1) / lBlank;
        lBlanks = std::min(lBlanks, std::max(lTarget / lBlank, 1));
    }
    io_Text = left + std::string(static_cast<std::size_t>(lBlanks), ' ') + right;
}

int KrgShelfLoaderListCtrl::HitTestEx(const Geometry& in_Geometry, int in_lX, int in_lY,
                                      int& io_lColumn, bool& io_bEditable) const {
    io_lColumn = 0;
    io_bEditable = false;
    // Points above the first row must be turned away here: integer division rounds toward zero, so
    // a point slightly above would otherwise count as the top row. The height test prevents a
    // division by zero.
    if (in_Geometry.m_lRowHeight <= 0 || in_lY < in_Geometry.m_lFirstRowTop) {
        return -1;
    }
    // The end of the page or of the list, whichever comes first, so the empty area below a short
    // list is no hit.
    const int lLastRow =
        std::min(in_Geometry.m_lTopRow + in_Geometry.m_lRowsPerPage, in_Geometry.m_lRowCount);
    const int lRow =
        in_Geometry.m_lTopRow + (in_lY - in_Geometry.m_lFirstRowTop) / in_Geometry.m_lRowHeight;
    if (lRow < in_Geometry.m_lTopRow || lRow >= lLastRow) {
        return -1;
    }
    // Outside the report view the horizontal position is ignored and the column stays 0, not
    // editable.
    if (!in_Geometry.m_bReportView) {
        return lRow;
    }
    int lLeft = in_Geometry.m_lRowLeft;
    for (int lColumn = 0; lColumn < static_cast<int>(m_ColumnWidths.size()); ++lColumn) {
        const int lRight = lLeft + m_ColumnWidths[lColumn];
        // The left edge belongs to the column and the right edge to the next one, so neighbours
        // never both match and a column of width 0 is never hit.
        if (in_lX >= lLeft && in_lX < lRight) {
            io_lColumn = lColumn;
            io_bEditable = IsColumnEditable(lColumn);
            return lRow;
        }
        lLeft = lRight;
    }
    return -1;
}

std::optional<KrgShelfLoaderListCtrl::ComboPlacement> KrgShelfLoaderListCtrl::PlaceInPlaceCombo(
    const Geometry& in_Geometry, int in_lRow, int in_lColumn) const {
    if (in_lRow < 0 || in_lRow >= in_Geometry.m_lRowCount || in_lColumn < 0 ||
        in_lColumn >= static_cast<int>(m_ColumnWidths.size()) ||
        m_ColumnWidths[in_lColumn] <= kNarrowestComboColumn) {
        // A column exactly kNarrowestComboColumn wide is still too narrow.
        return std::nullopt;
    }
    ComboPlacement placement;
    // Made visible: the list scrolls just enough for the row to be on the page.
    placement.m_lTopRow = in_Geometry.m_lTopRow;
    if (in_lRow < placement.m_lTopRow) {
        placement.m_lTopRow = in_lRow;
    } else if (in_Geometry.m_lRowsPerPage > 0 &&
               in_lRow >= placement.m_lTopRow + in_Geometry.m_lRowsPerPage) {
        // Puts the row last on the page: with 10 rows per page and top row 5, row 17 gives 17 - 10
        // + 1 = 8, and rows 8 to 17 show.
        placement.m_lTopRow = in_lRow - in_Geometry.m_lRowsPerPage + 1;
    }
    int lCellLeft = in_Geometry.m_lRowLeft;
    for (int lColumn = 0; lColumn < in_lColumn; ++lColumn) {
        lCellLeft += m_ColumnWidths[lColumn];
    }
    // A cell that starts outside the client area is scrolled to its left edge: a start of -30
    // gives a scroll of -30 and a new start of 0.
    if (lCellLeft < 0 || lCellLeft > in_Geometry.m_lClientRight) {
        placement.m_lScroll = lCellLeft;
        lCellLeft -= placement.m_lScroll;
    }
    // Counts from the new top row, because the position must hold after the list has scrolled.
    const int lRowTop =
        in_Geometry.m_lFirstRowTop + (in_lRow - placement.m_lTopRow) * in_Geometry.m_lRowHeight;
    placement.m_lLeft = lCellLeft + 4;
    // Measured from the shifted left edge: a cell at 50 that is 100 wide gives 54 and 151, cut to
    // the client area.
    placement.m_lRight =
        std::min(placement.m_lLeft + m_ColumnWidths[in_lColumn] - 3, in_Geometry.m_lClientRight);
    placement.m_lTop = lRowTop - 3;
    placement.m_lHeight = kRowsOfCombo * in_Geometry.m_lRowHeight;
    return placement;
}
