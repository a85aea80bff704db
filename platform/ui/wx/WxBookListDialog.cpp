#include "platform/ui/wx/WxBookListDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

#include "platform/ui/wx/WxDialogLayout.h"
#include "platform/ui/wx/WxStopWatch.h"
#include "platform/ui/wx/WxText.h"

namespace plat::ui {

namespace {

constexpr int kList = 1005;
constexpr int kFreeText = 1000;
constexpr int kCurrentText = 1001;
constexpr int kRequiredText = 1002;
constexpr int kAgainButton = 3;
constexpr int kBookListControls[] = {kList, kFreeText, kCurrentText, kRequiredText, kAgainButton};
constexpr int kColumns = 3;

// Cell geometry: texts keep a margin of two blanks' width on each side; the last 18 pixels of
// an editable cell hold the drop-down arrow; a column of 9 pixels or less opens no drop-down.
constexpr int kTextMargin = 6;
constexpr int kArrowWidth = 18;
constexpr int kNarrowestEditableColumn = 10;
// What a column gives a fitted text beyond its width: the fitting's own margin (15) and a few
// pixels for the blanks rounded up.
constexpr int kFitSlack = 20;

// Draws a cell's text on one line, cut with an ellipsis where it does not fit; the part behind
// the right-part marker is aligned to the cell's right edge; an editable cell ends in a filled
// black triangle pointing down.
class BookCellRenderer : public wxGridCellStringRenderer {
public:
    BookCellRenderer(bool in_bArrow, bool in_bSelectionDrawn)
        : m_bArrow(in_bArrow), m_bSelectionDrawn(in_bSelectionDrawn) {}

    void Draw(wxGrid& io_Grid, wxGridCellAttr& io_Attr, wxDC& io_Dc, const wxRect& in_Rect,
              int in_lRow, int in_lColumn, bool in_bSelected) override {
        // The selected row in the system's selection colours, whether the list has the focus
        // or not (the grid's own drawing of an unfocused selection is white on light grey).
        wxGridCellRenderer::Draw(io_Grid, io_Attr, io_Dc, in_Rect, in_lRow, in_lColumn, false);
        SetTextColoursAndFont(io_Grid, io_Attr, io_Dc, false);
        if (in_bSelected && m_bSelectionDrawn) {
            const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
            io_Dc.SetBrush(wxBrush(background));
            io_Dc.SetPen(*wxTRANSPARENT_PEN);
            io_Dc.DrawRectangle(in_Rect);
            io_Dc.SetTextBackground(background);
            io_Dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        }
        wxDCClipper clipper(io_Dc, in_Rect);
        wxRect textRect = in_Rect;
        textRect.Deflate(kTextMargin, 0);
        if (m_bArrow) {
            textRect.width -= kArrowWidth;
        }
        const wxString value = io_Grid.GetCellValue(in_lRow, in_lColumn);
        const wxString marker = FromCp1252(kRightPartMarker);
        const int lMarker = value.Find(marker);
        if (lMarker == wxNOT_FOUND) {
            DrawLeft(io_Dc, value, textRect);
        } else {
            const wxString left = value.Left(static_cast<size_t>(lMarker));
            const wxString right = value.Mid(static_cast<size_t>(lMarker) + marker.length());
            const int lRightWidth = io_Dc.GetTextExtent(right).x;
            const int lBlank = io_Dc.GetTextExtent(" ").x;
            if (io_Dc.GetTextExtent(left).x + lBlank + lRightWidth <= textRect.width) {
                DrawLeft(io_Dc, left, textRect);
                io_Dc.DrawLabel(right, textRect, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
            } else {
                DrawLeft(io_Dc, left + " " + right, textRect);
            }
        }
        if (m_bArrow) {
            const int x = in_Rect.GetRight() + 1 - kArrowWidth;
            const int y = in_Rect.y + (in_Rect.height - 4) / 2;
            const wxPoint corners[] = {{x + 9, y}, {x + 17, y}, {x + 13, y + 4}};
            const wxColour arrow = io_Dc.GetTextForeground();
            io_Dc.SetPen(wxPen(arrow));
            io_Dc.SetBrush(wxBrush(arrow));
            io_Dc.DrawPolygon(3, corners);
        }
    }

    wxGridCellRenderer* Clone() const override {
        return new BookCellRenderer(m_bArrow, m_bSelectionDrawn);
    }

private:
    static void DrawLeft(wxDC& io_Dc, const wxString& in_Text, const wxRect& in_Rect) {
        // A text padded with blanks to reach the cell's right edge gives up blanks of its
        // widest run before anything of its words is cut.
        wxString text = in_Text;
        while (io_Dc.GetTextExtent(text).x > in_Rect.width) {
            const int lRun = text.Find("  ");
            if (lRun == wxNOT_FOUND) {
                break;
            }
            text.erase(static_cast<size_t>(lRun), 1);
        }
        const wxString shown =
            wxControl::Ellipsize(text, io_Dc, wxELLIPSIZE_END, std::max(in_Rect.width, 0));
        io_Dc.DrawLabel(shown, in_Rect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }

    bool m_bArrow;
    bool m_bSelectionDrawn;
};

// The in-place drop-down of an editable column. Before each edit the dialog gives it the
// cell's items (the given one selected) and where the end of the edit goes: once, with the
// chosen item, or with null when the edit was left with Escape. The grid never writes the cell
// itself (the controller's state does).
class ActionChoiceEditor : public wxGridCellChoiceEditor {
public:
    using EndHandler = std::function<void(const DropDownItem*)>;

    ActionChoiceEditor() : wxGridCellChoiceEditor(wxArrayString()) {}

    void Prepare(DropDown in_DropDown, EndHandler in_OnEnd) {
        m_DropDown = std::move(in_DropDown);
        m_OnEnd = std::move(in_OnEnd);
    }

    void BeginEdit(int in_lRow, int in_lColumn, wxGrid* io_pGrid) override {
        wxGridCellChoiceEditor::BeginEdit(in_lRow, in_lColumn, io_pGrid);
        wxArrayString texts;
        for (const DropDownItem& item : m_DropDown.m_Items) {
            texts.Add(FromCp1252(item.m_Text));
        }
        Combo()->Set(texts);
        if (m_DropDown.m_lSelected < m_DropDown.m_Items.size()) {
            Combo()->SetSelection(static_cast<int>(m_DropDown.m_lSelected));
        }
        m_bOpen = true;
    }

    bool EndEdit(int, int, const wxGrid*, const wxString&, wxString*) override {
        if (m_bOpen) {
            m_bOpen = false;
            const int lChosen = Combo()->GetSelection();
            End(lChosen >= 0 && static_cast<std::size_t>(lChosen) < m_DropDown.m_Items.size()
                    ? &m_DropDown.m_Items[static_cast<std::size_t>(lChosen)]
                    : nullptr);
        }
        return false;
    }

    // The grid resets the editor when the edit is left with Escape.
    void Reset() override {
        wxGridCellChoiceEditor::Reset();
        if (m_bOpen) {
            m_bOpen = false;
            End(nullptr);
        }
    }

    wxGridCellEditor* Clone() const override {
        auto* pCopy = new ActionChoiceEditor;
        pCopy->Prepare(m_DropDown, m_OnEnd);
        return pCopy;
    }

private:
    void End(const DropDownItem* in_pItem) {
        if (m_OnEnd) {
            m_OnEnd(in_pItem);
        }
    }

    DropDown m_DropDown;
    EndHandler m_OnEnd;
    bool m_bOpen = false;
};

constexpr int kAgainCode = wxID_RETRY;

class BookListWindow : public wxDialog {
public:
    explicit BookListWindow(BookListController& io_Controller) : m_Controller(io_Controller) {}

    // Prepares the loaded layout: the list's columns and events, the buttons; then lets the
    // controller fill the list for the layout's geometry.
    Status Prepare() {
        m_pList = dynamic_cast<wxGrid*>(FindLayoutControl(*this, kList));
        if (m_pList == nullptr) {
            return Status::Failure(ErrorCode::Corrupt,
                                   "control 1005 of dialog layout 133 is not a grid");
        }
        m_pList->CreateGrid(0, kColumns);
        m_pList->SetRowLabelSize(0);
        m_pList->EnableDragRowSize(false);
        m_pList->EnableDragGridSize(false);
        m_pList->SetGridLineColour(wxColour(200, 200, 200));
        m_pList->SetSelectionMode(wxGrid::wxGridSelectRows);
        // Tab moves on from the list to the buttons, as from any other control.
        m_pList->SetTabBehaviour(wxGrid::Tab_Leave);
        m_pList->GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &BookListWindow::OnListClick, this);
        m_pList->GetGridWindow()->Bind(wxEVT_LEFT_DCLICK, &BookListWindow::OnListClick, this);
        m_pList->Bind(wxEVT_GRID_EDITOR_SHOWN, [this](wxGridEvent& io_Event) {
            if (!m_bOpening) {
                io_Event.Veto();  // only a click on an editable cell opens its drop-down
            }
        });
        Bind(wxEVT_BUTTON, &BookListWindow::OnOk, this, wxID_OK);
        Bind(wxEVT_BUTTON, &BookListWindow::OnCancel, this, wxID_CANCEL);
        Bind(wxEVT_BUTTON, &BookListWindow::OnAgain, this, LayoutControlId(kAgainButton));
        Bind(wxEVT_PAINT, &BookListWindow::OnPaint, this);
        Bind(wxEVT_CHAR_HOOK, &BookListWindow::OnCharHook, this);

        Layout();
        const wxWindow* pCurrent = FindLayoutControl(*this, kCurrentText);
        BookListLayout layout;
        layout.m_lFirstColumnWidth = pCurrent->GetPosition().x - m_pList->GetPosition().x;
        layout.m_lSecondColumnWidth = pCurrent->GetSize().x;
        layout.m_lListWidth = m_pList->GetClientSize().x;
        layout.m_Measure = [font = m_pList->GetDefaultCellFont()](std::string_view in_Text) {
            wxMemoryDC dc;
            dc.SetFont(font);
            return std::max(dc.GetTextExtent(FromCp1252(in_Text)).x, 0);
        };
        m_Controller.Initialise(layout);
        // A column narrower than its widest text grows, and the list and the dialog with it,
        // as far as the screen allows; the controller then fills the list again for the wider
        // columns.
        std::array<int, kColumns> extra = ExtraColumnWidths(layout.m_Measure);
        CapToScreen(extra);
        const int lExtra = extra[0] + extra[1] + extra[2];
        if (lExtra > 0) {
            layout.m_lFirstColumnWidth += extra[0];
            layout.m_lSecondColumnWidth += extra[1];
            layout.m_lListWidth += lExtra;
            m_Controller.Initialise(layout);
            m_pList->SetMinSize(m_pList->GetMinSize() + wxSize(lExtra, 0));
            for (const auto& [lControl, lGrow] :
                 {std::pair{kFreeText, extra[0]}, std::pair{kCurrentText, extra[1]}}) {
                wxWindow* pText = FindLayoutControl(*this, lControl);
                pText->SetMinSize(pText->GetMinSize() + wxSize(lGrow, 0));
            }
            SetSize(GetSize() + wxSize(lExtra, 0));
        }
        // Which columns are editable, and whether the selection is drawn, are known once the
        // controller has filled the list.
        const bool bSelectionDrawn = m_Controller.State().m_bSelectionDrawn;
        if (!bSelectionDrawn) {
            m_pList->SetCellHighlightPenWidth(0);
            m_pList->SetCellHighlightROPenWidth(0);
        }
        for (int lColumn = 0; lColumn < kColumns; ++lColumn) {
            const bool bEditable = m_Controller.IsColumnEditable(lColumn);
            auto* pAttr = new wxGridCellAttr;
            pAttr->SetReadOnly(!bEditable);
            pAttr->SetRenderer(new BookCellRenderer(bEditable, bSelectionDrawn));
            if (bEditable) {
                // One editor for the column, owned by its attribute; each edit prepares it.
                auto* pEditor = new ActionChoiceEditor;
                pAttr->SetEditor(pEditor);
                m_Editors[static_cast<std::size_t>(lColumn)] = pEditor;
            }
            m_pList->SetColAttr(lColumn, pAttr);
        }
        ShowState();
        return Status();
    }

private:
    // Takes what would carry the dialog beyond the screen's width off the growth, from the
    // books' column first (its long titles are then cut with an ellipsis), so that the status
    // and action columns and the buttons stay on the screen.
    void CapToScreen(std::array<int, kColumns>& io_Extra) const {
        const int lDisplay = wxDisplay::GetFromWindow(this);
        const wxRect screen =
            wxDisplay(lDisplay == wxNOT_FOUND ? 0U : static_cast<unsigned>(lDisplay))
                .GetClientArea();
        int lOver = GetSize().x + io_Extra[0] + io_Extra[1] + io_Extra[2] - screen.width;
        for (int& lGrowth : io_Extra) {
            const int lCut = std::clamp(lOver, 0, lGrowth);
            lGrowth -= lCut;
            lOver -= lCut;
        }
    }

    // How much wider each column must be to show its title and every cell whole: a cell's
    // padding (or its right-part marker) counts as one blank, and the fitting margins (and an
    // editable column's arrow) are added.
    std::array<int, kColumns> ExtraColumnWidths(const TextMeasure& in_Measure) const {
        const BookListState& state = m_Controller.State();
        const int lBlank = in_Measure(" ");
        std::array<int, kColumns> extra{};
        for (int lColumn = 0; lColumn < kColumns; ++lColumn) {
            const auto lIndex = static_cast<std::size_t>(lColumn);
            const int lArrow = m_Controller.IsColumnEditable(lColumn) ? kArrowWidth : 0;
            int lNeeded = in_Measure(state.m_ColumnTitles[lIndex]) + 2 * kTextMargin;
            for (const BookListRow& row : state.m_Rows) {
                std::string text = row.m_Cells[lIndex];
                const std::size_t lMarker = text.find(kRightPartMarker);
                if (lMarker != std::string::npos) {
                    text.replace(lMarker, kRightPartMarker.size(), " ");
                }
                for (std::size_t lAt = text.find("  "); lAt != std::string::npos;
                     lAt = text.find("  ", lAt)) {
                    text.erase(lAt, 1);
                }
                lNeeded = std::max(lNeeded, in_Measure(text) + lBlank + kFitSlack + lArrow);
            }
            extra[lIndex] = std::max(lNeeded - state.m_ColumnWidths[lIndex], 0);
        }
        return extra;
    }

    void SetText(int in_lControl, const std::string& in_Text) {
        auto* pText = static_cast<wxStaticText*>(FindLayoutControl(*this, in_lControl));
        const wxString text = FromCp1252(in_Text);
        if (pText->GetLabel() != text) {
            pText->SetLabel(text);
        }
    }

    // Shows the controller's state: column titles and widths, the rows' cells and the texts.
    void ShowState() {
        const BookListState& state = m_Controller.State();
        for (int lColumn = 0; lColumn < kColumns; ++lColumn) {
            const auto lIndex = static_cast<std::size_t>(lColumn);
            m_pList->SetColLabelValue(lColumn, FromCp1252(state.m_ColumnTitles[lIndex]));
            if (state.m_ColumnWidths[lIndex] > 0) {
                m_pList->SetColSize(lColumn, state.m_ColumnWidths[lIndex]);
            }
        }
        const int lWanted = static_cast<int>(state.m_Rows.size());
        const int lHave = m_pList->GetNumberRows();
        if (lWanted > lHave) {
            m_pList->AppendRows(lWanted - lHave);
        } else if (lWanted < lHave) {
            m_pList->DeleteRows(lWanted, lHave - lWanted);
        }
        for (int lRow = 0; lRow < lWanted; ++lRow) {
            const BookListRow& row = state.m_Rows[static_cast<std::size_t>(lRow)];
            for (int lColumn = 0; lColumn < kColumns; ++lColumn) {
                m_pList->SetCellValue(lRow, lColumn,
                                      FromCp1252(row.m_Cells[static_cast<std::size_t>(lColumn)]));
            }
        }
        SetText(kFreeText, state.m_FreeText);
        SetText(kCurrentText, state.m_CurrentText);
        SetText(kRequiredText, state.m_RequiredText);
        FindLayoutControl(*this, kAgainButton)->Show(state.m_bAgainShown);
        Layout();
    }

    // A click in the list: outside every row (or column) nothing happens, not even a
    // deselection; on a row it selects and focuses it, and on an editable cell it opens the
    // cell's drop-down. The grid's own click handling is not used.
    void OnListClick(wxMouseEvent& in_Event) {
        const wxPoint point = m_pList->CalcUnscrolledPosition(in_Event.GetPosition());
        const int lRow = m_pList->YToRow(point.y);
        const int lColumn = m_pList->XToCol(point.x);
        if (lRow == wxNOT_FOUND || lColumn == wxNOT_FOUND) {
            return;
        }
        EndOpenEdit();
        m_pList->SetFocus();
        m_pList->SelectRow(lRow);
        m_pList->SetGridCursor(lRow, lColumn);
        OpenDropDown(lRow, lColumn);
    }

    // The first column whose cells can be edited; -1 when none.
    int EditableColumn() const {
        for (int lColumn = 0; lColumn < kColumns; ++lColumn) {
            if (m_Controller.IsColumnEditable(lColumn)) {
                return lColumn;
            }
        }
        return -1;
    }

    // Opens the drop-down of a cell when the cell has one.
    void OpenDropDown(int in_lRow, int in_lColumn) {
        const int lRow = in_lRow;
        const int lColumn = in_lColumn;
        ActionChoiceEditor* pEditor = m_Editors[static_cast<std::size_t>(lColumn)];
        if (pEditor == nullptr || !m_Controller.IsColumnEditable(lColumn) ||
            m_pList->GetColSize(lColumn) < kNarrowestEditableColumn) {
            return;
        }
        std::optional<DropDown> dropDown = m_Controller.OpenDropDown(lRow, lColumn);
        if (!dropDown || dropDown->m_Items.empty()) {
            return;
        }
        m_pList->MakeCellVisible(lRow, lColumn);
        pEditor->Prepare(std::move(*dropDown), [this, lRow, lColumn](const DropDownItem* in_pItem) {
            CellEdit edit;
            edit.m_lRow = lRow;
            edit.m_lColumn = lColumn;
            if (in_pItem != nullptr) {
                edit.m_Text = in_pItem->m_Text;
                edit.m_lItemData = in_pItem->m_lItemData;
            }
            // The grid is still closing its editor: the controller and the new state
            // come once it has.
            m_PendingEdit = std::move(edit);
            CallAfter(&BookListWindow::ApplyPendingEdit);
        });
        m_bOpening = true;
        m_pList->EnableCellEditControl();
        m_bOpening = false;
    }

    void ApplyPendingEdit() {
        if (!m_PendingEdit) {
            return;
        }
        const CellEdit edit = std::move(*m_PendingEdit);
        m_PendingEdit.reset();
        m_Controller.EndEdit(edit);
        ShowState();
    }

    // Ends an open drop-down as losing the focus would (its choice is applied) and applies
    // the end of the edit at once: the buttons act on the list as the user left it.
    void EndOpenEdit() {
        if (m_pList->IsCellEditControlEnabled()) {
            m_pList->DisableCellEditControl();
        }
        ApplyPendingEdit();
    }

    // Whether the key opens the drop-down of the current row: F4, Alt+Down or Space, as a
    // drop-down list of the platform opens.
    static bool IsOpenKey(const wxKeyEvent& in_Event) {
        const int lKey = in_Event.GetKeyCode();
        return lKey == WXK_F4 || lKey == WXK_SPACE ||
               ((lKey == WXK_DOWN || lKey == WXK_NUMPAD_DOWN) && in_Event.AltDown());
    }

    // Escape and Enter in an open drop-down end the edit (Escape without a choice) and never
    // reach the dialog, which would otherwise take them for Cancel and OK. With the focus on
    // the list and no drop-down open, an opening key opens the current row's drop-down.
    void OnCharHook(wxKeyEvent& io_Event) {
        const int lKey = io_Event.GetKeyCode();
        const bool bEnter = lKey == WXK_RETURN || lKey == WXK_NUMPAD_ENTER;
        if (!m_pList->IsCellEditControlShown()) {
            const wxWindow* pFocus = wxWindow::FindFocus();
            const bool bListFocused =
                pFocus != nullptr && (pFocus == m_pList || pFocus->GetParent() == m_pList);
            const int lRow = m_pList->GetGridCursorRow();
            const int lColumn = EditableColumn();
            if (bListFocused && IsOpenKey(io_Event) && lRow >= 0 && lColumn >= 0) {
                m_pList->SelectRow(lRow);
                m_pList->SetGridCursor(lRow, lColumn);
                OpenDropDown(lRow, lColumn);
                return;
            }
            io_Event.Skip();
            return;
        }
        if (lKey != WXK_ESCAPE && !bEnter) {
            io_Event.Skip();
            return;
        }
        if (!bEnter) {
            m_Editors[static_cast<std::size_t>(m_pList->GetGridCursorCol())]->Reset();
        }
        m_pList->DisableCellEditControl();
        m_pList->SetFocus();
    }

    void OnOk(wxCommandEvent&) {
        EndOpenEdit();
        const bool bAccepted = m_Controller.AcceptOk();
        ShowState();
        if (bAccepted) {
            EndModal(wxID_OK);
        }
    }

    void OnCancel(wxCommandEvent&) {
        EndOpenEdit();
        EndModal(wxID_CANCEL);
    }

    void OnAgain(wxCommandEvent&) {
        EndOpenEdit();
        m_Controller.PressAgain();
        EndModal(kAgainCode);
    }

    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        m_Controller.UpdateFreeText();
        SetText(kFreeText, m_Controller.State().m_FreeText);
    }

    BookListController& m_Controller;
    wxGrid* m_pList = nullptr;
    std::array<ActionChoiceEditor*, kColumns> m_Editors{};  // of the editable columns
    bool m_bOpening = false;
    std::optional<CellEdit> m_PendingEdit;
};

}  // namespace

DialogEnd WxBookListDialog::Run(BookListController& io_Controller) {
    BookListWindow dialog(io_Controller);
    Status loaded =
        LoadDialogLayout(m_Layouts, kTemplate, kBookListControls, wxTheApp->GetTopWindow(), dialog);
    if (loaded) {
        loaded = dialog.Prepare();
    }
    if (!loaded) {
        ReportDialogNotShown("book-by-book dialog", loaded);
        return DialogEnd::Cancel;
    }
    const DialogStopWatch stopWatch(dialog, wxID_CANCEL);
    switch (dialog.ShowModal()) {
        case wxID_OK:
            return DialogEnd::Ok;
        case kAgainCode:
            return DialogEnd::Again;
        default:
            return DialogEnd::Cancel;
    }
}

}  // namespace plat::ui
