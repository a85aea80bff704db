/*
 * Turns the swap table's records into the rows and totals of the book-by-book dialog, and turns
 * each choice made there back into a change of a record. The dialog first calls Initialise, which
 * builds the rows and measures the free space; after that OpenDropDown and EndEdit fetch the
 * record of one row afresh, and AcceptOk compares the totals with the space. A row has the same
 * index in m_State.m_Rows as in m_Swap. String numbers do double duty: they select a text, and as
 * item data they identify the choice that LevelOfItem translates for the record.
 */
#include "installer/ShelfLoaderDlg.h"

#include <algorithm>
#include <memory>

#include "foundation/KruText.h"
#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "installer/KrgFailureCause.h"
#include "installer/KrgStringTable.h"
#include "platform/fs/Volumes.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr double kBytesPerMegabyteReal = 1048576.0;
constexpr double kMegabytesPerGigabyte = 1024.0;

constexpr std::int32_t kFullString = 1;
constexpr std::int32_t kCompactString = 2;
constexpr std::int32_t kKeepString = 3;
constexpr std::int32_t kRemoveString = 10;
// Indexed by column in FillList, whose loop is bounded by m_ColumnTitles, so a further column
// title needs an entry here too.
constexpr int kTitleStrings[] = {4, 5, 6};
constexpr int kFreeMegabytesString = 11;
constexpr int kCurrentTotalString = 12;
constexpr int kRequiredTotalString = 21;
constexpr int kFreeGigabytesString = 22;
constexpr int kNoFreeSpaceString = 23;
constexpr int kRefusalString = 24;
constexpr int kRefusalCaptionString = 25;
constexpr int kFreeSpaceUnmeasuredString = 43;

// The third column leaves room for the list's border, and for a vertical scroll bar that a
// short list does not show.
constexpr int kListBorder = 4;
constexpr int kScrollBarWidth = 13;
constexpr int kRowsWithoutScrollBar = 9;

// Takes a signed count because EndEdit passes differences: -1,572,864 bytes give -1.5.
double Megabytes(std::int64_t in_lBytes) {
    return static_cast<double>(in_lBytes) / kBytesPerMegabyteReal;
}

}  // namespace

ShelfLoaderDlg::ShelfLoaderDlg(const KrgStringTable& in_Strings, KrdSwap& io_Swap,
                               std::int32_t in_lReservedMegabytes, bool in_bCdless,
                               FreeSpaceMeasure in_FreeSpace)
    : m_Strings(in_Strings),
      m_Swap(io_Swap),
      m_lReservedMegabytes(in_lReservedMegabytes),
      m_bCdless(in_bCdless),
      m_FreeSpace(std::move(in_FreeSpace)) {
    // Calling an empty std::function throws std::bad_function_call, so UpdateFreeText relies on
    // this default.
    if (!m_FreeSpace) {
        m_FreeSpace = &ShelfLoaderDlg::MeasureFreeMegabytes;
    }
}

plat::Result<double> ShelfLoaderDlg::MeasureFreeMegabytes(const wstring& in_Folder) {
    // The folder's own file system: the drive root of the folder may lie on another one (a
    // host path maps to the drive of the host's root).
    plat::Result<plat::fs::SpaceInfo> space = plat::fs::GetFreeSpace(NarrowText(in_Folder));
    if (!space) {
        return space.GetStatus();
    }
    // The shift drops the fraction, so free space is rounded down: 5,767,168 bytes (5.5 MB) count
    // as 5. Book sizes keep their fraction.
    return static_cast<double>(space->m_AvailableBytes >> 20);
}

plat::ui::DialogEnd ShelfLoaderDlg::DoModal() {
    return plat::ui::ActiveBookListDialog()->Run(*this);
}

// Names an action by the form it leaves the book in, so two actions can share one number and the
// number alone does not give the action back. The way back is LevelOfItem and the record's
// ApplyLevel.
std::int32_t ShelfLoaderDlg::ActionString(int in_lAction) {
    switch (in_lAction) {
        case KrdSwapDO::kActionFull:
        case KrdSwapDO::kActionCompactToFull:
            return kFullString;
        case KrdSwapDO::kActionCompact:
        case KrdSwapDO::kActionFullToCompact:
            return kCompactString;
        case KrdSwapDO::kActionRemove:
            return kRemoveString;
        default:
            return kKeepString;
    }
}

std::int32_t ShelfLoaderDlg::StatusString(int in_lStatus) {
    constexpr std::int32_t kStatusStrings[] = {7, 17, 18, 8, 19, 20, 9};
    // Statuses start at 1 and the array at 0: status 4 reads entry 3, string 8. The range test
    // keeps 0 or 8 from reading outside the array.
    return in_lStatus >= 1 && in_lStatus <= 7 ? kStatusStrings[in_lStatus - 1] : 9;
}

int ShelfLoaderDlg::LevelOfItem(std::int32_t in_lString) {
    switch (in_lString) {
        case kFullString:
            return 2;
        case kCompactString:
            return 3;
        case kRemoveString:
            return 4;
        // Keep lands here, and so does a number that is no choice: an unexpected item is treated
        // as keep.
        default:
            return 1;
    }
}

std::string ShelfLoaderDlg::SizedText(std::int32_t in_lString, std::uint32_t in_lBytes,
                                      int in_lColumn) const {
    std::string text = m_Strings.Format(in_lString, {Megabytes(in_lBytes)});
    // Shortens the text in place for one column, so the list must have its measure and column
    // widths before a row is built.
    m_List.FitTextToColumn(in_lColumn, text);
    return text;
}

// The order matters: the measure is set before FillList fits any cell, and FillList computes the
// totals that UpdateTotalTexts formats. SetPreselected must be called earlier, as its flag is read
// only once, at the end.
void ShelfLoaderDlg::Initialise(const plat::ui::BookListLayout& in_Layout) {
    m_List.SetMeasure(in_Layout.m_Measure);
    FillList(in_Layout.m_lFirstColumnWidth, in_Layout.m_lSecondColumnWidth, in_Layout.m_lListWidth);
    UpdateFreeText();
    UpdateTotalTexts();
    m_State.m_bAgainShown = !m_bPreselected;
}

void ShelfLoaderDlg::FillList(int in_lFirstWidth, int in_lSecondWidth, int in_lListWidth) {
    m_List.SetColumnEditable(kActionColumn, true);
    // The rows are never drawn highlighted: the book being edited shows by its drop-down.
    m_List.SetHighlightMode(KrgShelfLoaderListCtrl::kHighlightNone);
    m_State.m_bSelectionDrawn = m_List.DrawsSelection();
    int lThirdWidth = in_lListWidth - in_lFirstWidth - in_lSecondWidth - kListBorder;
    if (m_Swap.GetRowCount() < kRowsWithoutScrollBar) {
        lThirdWidth -= kScrollBarWidth;
    }
    // The clamp covers a list narrower than its first two columns: widths 120 and 90 in a list of
    // 200 would leave a negative third width.
    m_State.m_ColumnWidths = {in_lFirstWidth, in_lSecondWidth, std::max(lThirdWidth, 0)};
    m_List.SetColumnWidths({m_State.m_ColumnWidths.begin(), m_State.m_ColumnWidths.end()});
    for (std::size_t lColumn = 0; lColumn < m_State.m_ColumnTitles.size(); ++lColumn) {
        m_State.m_ColumnTitles[lColumn] = m_Strings.Format(kTitleStrings[lColumn], {});
    }

    m_State.m_Rows.clear();
    // The loop below adds to this total, so a second fill without the reset would count the books
    // twice.
    m_dCurrentTotal = 0;
    // The first row without a record ends the list. No row is skipped, which keeps row indexes
    // equal to the table's.
    for (int lRow = 0;; ++lRow) {
        const std::unique_ptr<KrdSwapDO> pRecord = m_Swap.GetRecordAt(lRow);
        if (!pRecord) {
            break;
        }
        plat::ui::BookListRow row;
        wstring name;
        row.m_Cells[kBookColumn] = NarrowText(pRecord->GetDisplayName(name, 0));
        const std::uint32_t lNow = pRecord->SizeForStatus(pRecord->GetStatus());
        row.m_Cells[kStatusColumn] =
            SizedText(StatusString(pRecord->GetStatus()), lNow, kStatusColumn);
        m_dCurrentTotal += Megabytes(lNow);
        // The action recorded for the book, with the size it leaves the book.
        row.m_lItemData = ActionString(pRecord->GetAction());
        row.m_Cells[kActionColumn] = SizedText(
            row.m_lItemData, pRecord->SizeForStatus(pRecord->StatusAfterAction()), kActionColumn);
        m_State.m_Rows.push_back(std::move(row));
    }
    // Taken from the table once per fill; from then on EndEdit keeps it current by adding
    // differences.
    m_dRequiredTotal = Megabytes(m_Swap.RequiredSize(1));
}

void ShelfLoaderDlg::UpdateTotalTexts() {
    m_State.m_CurrentText = m_Strings.Format(kCurrentTotalString, {m_dCurrentTotal});
    m_State.m_RequiredText = m_Strings.Format(kRequiredTotalString, {m_dRequiredTotal});
}

void ShelfLoaderDlg::UpdateFreeText() {
    const wstring& folder = m_Swap.GetProductFolder();
    const plat::Result<double> measured = m_FreeSpace(folder);
    // Stored on success too, which clears an earlier failure before AcceptOk looks at it.
    m_FreeSpaceFailure = measured.GetStatus();
    if (!measured) {
        // "0 MB" or "no free space" would read as a full disk.
        m_dFreeMegabytes = 0;
        m_State.m_FreeText =
            m_Strings.Format(kFreeSpaceUnmeasuredString,
                             {NarrowText(folder), DescribeFailureCause(m_FreeSpaceFailure)});
        return;
    }
    // Example: 1500 measured less 200 reserved is 1300, shown as about 1.27 gigabytes; exactly
    // 1024 already counts as gigabytes. Zero or less gives the text for no free space.
    m_dFreeMegabytes = *measured - m_lReservedMegabytes;
    if (m_dFreeMegabytes >= kMegabytesPerGigabyte) {
        m_State.m_FreeText =
            m_Strings.Format(kFreeGigabytesString, {m_dFreeMegabytes / kMegabytesPerGigabyte});
    } else if (m_dFreeMegabytes > 0) {
        m_State.m_FreeText = m_Strings.Format(kFreeMegabytesString, {m_dFreeMegabytes});
    } else {
        m_State.m_FreeText = m_Strings.Format(kNoFreeSpaceString, {});
    }
}

bool ShelfLoaderDlg::IsColumnEditable(int in_lColumn) const {
    return m_List.IsColumnEditable(in_lColumn);
}

// Builds the items from the book's present status, not from its recorded action, so the same
// choices come back after an edit. The action only decides which item is preselected.
std::optional<plat::ui::DropDown> ShelfLoaderDlg::OpenDropDown(int in_lRow, int in_lColumn) {
    if (!IsColumnEditable(in_lColumn) || in_lRow < 0 ||
        in_lRow >= static_cast<int>(m_State.m_Rows.size())) {
        return std::nullopt;
    }
    const std::unique_ptr<KrdSwapDO> pRecord = m_Swap.GetRecordAt(in_lRow);
    if (!pRecord) {
        return std::nullopt;
    }
    const int lStatus = pRecord->GetStatus();
    const std::uint32_t lNow = pRecord->SizeForStatus(lStatus);
    bool bWhole = false;
    const std::uint32_t lFull = pRecord->GetCopySize(m_bCdless, bWhole);
    plat::ui::DropDown dropDown;
    // The string number is stored as item data because positions vary with status and mode;
    // EndEdit identifies the choice by it.
    const auto add = [&](std::int32_t in_lString, std::uint32_t in_lBytes) {
        dropDown.m_Items.push_back({SizedText(in_lString, in_lBytes, in_lColumn), in_lString});
    };
    using D = KrdSwapDO;
    // Keep replaces the form the book already has. Outside CD-less mode a compact book gets full,
    // keep, remove (1, 3, 10), and a book not installed gets full, compact, keep (1, 2, 3).
    if (lStatus == D::kStatusFull || lStatus == D::kStatusFullOlderOnDisk) {
        add(kKeepString, lNow);
    } else {
        add(kFullString, lFull);
    }
    if (!m_bCdless) {
        if (lStatus == D::kStatusCompact || lStatus == D::kStatusCompactOlderOnDisk) {
            add(kKeepString, lNow);
        } else {
            add(kCompactString, pRecord->GetCompactSize());
        }
    }
    if (lStatus == D::kStatusNotInstalled) {
        add(kKeepString, 0);
    } else {
        add(kRemoveString, 0);
    }
    // A status of this kind matched neither keep branch above, so keep comes last: 1, 2, 10, 3
    // outside CD-less mode.
    if (lStatus == D::kStatusFullNewerOnDisk || lStatus == D::kStatusCompactNewerOnDisk) {
        add(kKeepString, lNow);
    }
    // The item of the row's action is preselected, wherever it stands; the first otherwise.
    const std::int32_t lItemData = m_State.m_Rows[in_lRow].m_lItemData;
    const auto it = std::find_if(dropDown.m_Items.begin(), dropDown.m_Items.end(),
                                 [lItemData](const plat::ui::DropDownItem& in_Item) {
                                     return in_Item.m_lItemData == lItemData;
                                 });
    dropDown.m_lSelected =
        it == dropDown.m_Items.end() ? 0 : static_cast<std::size_t>(it - dropDown.m_Items.begin());
    return dropDown;
}

void ShelfLoaderDlg::EndEdit(const plat::ui::CellEdit& in_Edit) {
    // An edit left with Escape carries no text and changes neither the cell nor the book.
    if (!in_Edit.m_Text || !IsColumnEditable(in_Edit.m_lColumn) || in_Edit.m_lRow < 0 ||
        in_Edit.m_lRow >= static_cast<int>(m_State.m_Rows.size())) {
        return;
    }
    std::unique_ptr<KrdSwapDO> pRecord = m_Swap.GetRecordAt(in_Edit.m_lRow);
    if (!pRecord) {
        return;
    }
    plat::ui::BookListRow& row = m_State.m_Rows[in_Edit.m_lRow];
    row.m_Cells[in_Edit.m_lColumn] = *in_Edit.m_Text;
    row.m_lItemData = in_Edit.m_lItemData;
    // Sizes are unsigned bytes; their difference is signed (a removal lowers the total).
    const std::int64_t lBefore = pRecord->SizeForStatus(pRecord->StatusAfterAction());
    // The size before must be read ahead of this call, since the action it changes decides
    // StatusAfterAction. Going from keep to remove on a 50 MB book gives 50 before and 0 after, so
    // the required total falls by 50.
    pRecord->ApplyLevel(LevelOfItem(in_Edit.m_lItemData));
    const std::int64_t lAfter = pRecord->SizeForStatus(pRecord->StatusAfterAction());
    // The change was made on the record object held here; this call puts it into the table, where
    // the next OpenDropDown reads it.
    m_Swap.UpdateRecordByRow(*pRecord, in_Edit.m_lRow);
    m_dRequiredTotal += Megabytes(lAfter - lBefore);
    UpdateTotalTexts();
}

bool ShelfLoaderDlg::AcceptOk() {
    // Only growth counts, since the books' present space is already missing from the free space.
    // With 100 MB now and 160 required, 60 are needed; with 70 required the result is -30, which
    // fits even a full disk.
    const double dNeeded = m_dRequiredTotal - m_dCurrentTotal;
    // Measured again because the free space may have changed while the dialog was open; this also
    // refreshes the text shown.
    UpdateFreeText();
    // A shortage that was not measured refuses nothing; the dialog says why it is unknown.
    if (!m_FreeSpaceFailure.IsOk()) {
        return true;
    }
    // Free space below none (more reserved than free) counts as none: a choice that needs no
    // more space than the books take now is always accepted.
    const double dFree = std::max(m_dFreeMegabytes, 0.0);
    if (dNeeded <= dFree) {
        return true;
    }
    plat::ui::MessageBoxRequest box;
    box.m_Text = m_Strings.Format(kRefusalString, {dNeeded, dFree});
    box.m_Caption = m_Strings.Format(kRefusalCaptionString, {});
    box.m_Buttons = plat::ui::MessageButtons::Ok;
    plat::ui::ShowMessageBox(box);
    // A refusal undoes nothing: the rows and the recorded actions stay as chosen, ready for
    // further edits.
    return false;
}
