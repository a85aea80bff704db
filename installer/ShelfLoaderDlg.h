// ShelfLoaderDlg: the book-by-book dialog's model. It lists every book of the disk set (the
// product swap table's rows: the book, its install status and the action recorded for it),
// offers each book's actions in a drop-down, writes each choice into the product swap table at
// once, keeps the current total (the space the books take now) and the required total (the
// space they will take once the recorded actions are carried out), and refuses OK while the
// books would not fit in the free space. The dialog itself (plat::ui::BookListDialog) shows
// what the model holds; DoModal runs it through the dialog installed for the process.
//
// Texts come from the resource library's strings, sizes as floating megabytes (bytes /
// 1,048,576) through its typed formatting: status cells 7, 17, 18, 8, 19, 20, 9 for statuses
// 1 to 7 with the book's present size; action cells and drop-down items 1 (full), 2 (compact),
// 3 (keep, or nothing to do), 10 (remove) with the size the book will take; totals 12 and 21;
// free space 22 (gigabytes), 11 (megabytes) or 23 (none), or 43 (the product folder, the
// cause) when it cannot be measured; the refusal 24 (needed, free) with caption 25. Cells of the
// status and action columns are fitted to their column (KrgShelfLoaderListCtrl::FitTextToColumn).
//
// Invariants: each action cell shows the action recorded in the product swap table and the
// size the book will take after it, and its row's item data is that action's string number;
// the required total is the recorded actions' results summed (KrdSwap::RequiredSize (1)).
// Only the action column is editable.
//
// Free space: the product folder's free megabytes (MeasureFreeMegabytes) less the reserved
// megabytes; tests may give another measure of the free megabytes. A free space that cannot be
// measured is shown as such, with the folder and the cause, never as none, and refuses no
// choice: the install then reports each book that does not fit.
//
// Failures: a table that cannot be opened throws KruException (code 9), for the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/WideString.h"
#include "installer/KrgShelfLoaderListCtrl.h"
#include "platform/Status.h"
#include "platform/ui/BookListDialog.h"

class KrdSwap;
class KrdSwapDO;
class KrgStringTable;

class ShelfLoaderDlg : public plat::ui::BookListController {
public:
    // The free megabytes of the volume of a folder of the system, or why they cannot be
    // measured.
    using FreeSpaceMeasure = std::function<plat::Result<double>(const wstring& in_Folder)>;

    static constexpr int kBookColumn = 0;
    static constexpr int kStatusColumn = 1;
    static constexpr int kActionColumn = 2;

    // The whole megabytes that this user may still write on the file system that holds the
    // folder (its deepest existing folder when it does not exist yet), not counting blocks
    // reserved for the administrator. The failure names the folder and the cause when the
    // file system cannot be measured (a drive that is not mapped, a folder that cannot be read).
    static plat::Result<double> MeasureFreeMegabytes(const wstring& in_Folder);

    // in_Strings and io_Swap must outlive the model. A null measure is MeasureFreeMegabytes.
    ShelfLoaderDlg(const KrgStringTable& in_Strings, KrdSwap& io_Swap,
                   std::int32_t in_lReservedMegabytes, bool in_bCdless,
                   FreeSpaceMeasure in_FreeSpace = {});

    // Option 3 came from the command line: the "choose again" button is hidden.
    void SetPreselected(bool in_bPreselected) { m_bPreselected = in_bPreselected; }
    // Set by the "choose again" button.
    bool IsAgain() const { return m_bAgain; }

    // Runs the dialog through plat::ui::ActiveBookListDialog; how it ended.
    plat::ui::DialogEnd DoModal();

    // The string number of the text of a recorded action: 1 for 2 and 6, 2 for 3 and 5, 10 for
    // 4, 3 for any other.
    static std::int32_t ActionString(int in_lAction);
    // The string number of a status's text (9 for a status outside 1 to 7).
    static std::int32_t StatusString(int in_lStatus);
    // The install level of a drop-down item's string number: 1 -> 2, 2 -> 3, 10 -> 4, else 1.
    static int LevelOfItem(std::int32_t in_lString);

    double GetCurrentTotal() const { return m_dCurrentTotal; }
    double GetRequiredTotal() const { return m_dRequiredTotal; }
    // The free megabytes as last measured (reserved megabytes taken off; may be below 0); 0
    // when they could not be measured.
    double GetFreeMegabytes() const { return m_dFreeMegabytes; }
    // Why the free space could not be measured last time; success when it was.
    const plat::Status& GetFreeSpaceFailure() const { return m_FreeSpaceFailure; }
    const KrgShelfLoaderListCtrl& List() const { return m_List; }

    // plat::ui::BookListController
    void Initialise(const plat::ui::BookListLayout& in_Layout) override;
    const plat::ui::BookListState& State() const override { return m_State; }
    bool IsColumnEditable(int in_lColumn) const override;
    std::optional<plat::ui::DropDown> OpenDropDown(int in_lRow, int in_lColumn) override;
    void EndEdit(const plat::ui::CellEdit& in_Edit) override;
    void UpdateFreeText() override;
    bool AcceptOk() override;
    void PressAgain() override { m_bAgain = true; }

private:
    // Fills the columns, the rows and the totals.
    void FillList(int in_lFirstWidth, int in_lSecondWidth, int in_lListWidth);
    void UpdateTotalTexts();
    // A string with one size in megabytes, fitted to the column.
    std::string SizedText(std::int32_t in_lString, std::uint32_t in_lBytes, int in_lColumn) const;

    const KrgStringTable& m_Strings;
    KrdSwap& m_Swap;
    std::int32_t m_lReservedMegabytes;
    bool m_bCdless;
    FreeSpaceMeasure m_FreeSpace;
    bool m_bPreselected = false;
    bool m_bAgain = false;
    double m_dFreeMegabytes = 0;
    plat::Status m_FreeSpaceFailure;
    double m_dCurrentTotal = 0;
    double m_dRequiredTotal = 0;
    KrgShelfLoaderListCtrl m_List;
    plat::ui::BookListState m_State;
};
