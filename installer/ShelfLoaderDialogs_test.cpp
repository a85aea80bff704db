// The choice dialog's and the book-by-book dialog's models, the book list control's logic and
// the headless dialogs that run them from a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/KrgShelfLoaderDialog.h"
#include "installer/KrgShelfLoaderListCtrl.h"
#include "installer/ShelfLoaderDlg.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "platform/module/Library.h"
#include "platform/ui/HeadlessDialogs.h"
#include "platform/ui/HeadlessMessageBoxes.h"
#include "storage/TableTestSupport.h"

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using plat::ui::BookListLayout;
using plat::ui::CellEdit;
using plat::ui::ChoiceDialogContent;
using plat::ui::DialogEnd;

namespace {

// Checks the two install dialogs at three levels: the models' arithmetic, the list control's
// geometry, and whole dialogs driven by script lines. The book list tests share a fixture that
// builds a sample disk set, records actions in its swap table and opens ShelfLoaderDlg with a
// free-space callback the test controls. Expected texts are formatted from the real string table,
// so they follow its wording. Tests that replace the installed dialogs or message boxes keep the
// previous ones and put them back before the next test.
constexpr std::int64_t kMB = 1048576;
const std::string kMarker(plat::ui::kRightPartMarker);

// The library is loaded once, on the first call, from the folder of the test executable. It stays
// in a static because the returned reference points into it and is used by every later test.
const KrgStringTable& Strings() {
    static const plat::Result<KrgResourceLibrary> s_Library =
        KrgResourceLibrary::LoadFrom(plat::module::ExecutableFolder().Value());
    return s_Library.Value().Strings();
}

// ---- the choice model

TEST(ChoiceDialogTest, SizesAgainstTheFreeSpaceGiveTheRowsAndTheSelection) {
    // Sizes are in bytes, the free space in megabytes. The arrays are indexed by row: 0 default, 1
    // full, 2 compact. The selection may also be 3, the book-by-book row. The expected selection
    // is the first row that both fits and is shown, or else 3: with 150 MB free in CD-less mode
    // the compact row fits but is hidden, so the answer is 3 and not 2.
    struct Case {
        const char* m_pName;
        std::int64_t m_lDefault, m_lFull, m_lCompact;  // bytes
        double m_dFree;
        bool m_bCdless;
        bool m_bFits[3];
        bool m_bShown[3];
        std::int32_t m_lSelection;
        std::int32_t m_lSizes[3];  // the megabytes each row shows
    } cases[] = {
        {"everything fits",
         100 * kMB,
         200 * kMB,
         50 * kMB,
         1000,
         false,
         {true, true, true},
         {true, true, true},
         0,
         {100, 200, 50}},
        {"the full row does not fit",
         100 * kMB,
         200 * kMB,
         50 * kMB,
         150,
         false,
         {true, false, true},
         {true, true, true},
         0,
         {100, 200, 50}},
        {"only compact fits",
         100 * kMB,
         200 * kMB,
         50 * kMB,
         80,
         false,
         {false, false, true},
         {true, true, true},
         2,
         {100, 200, 50}},
        {"only full fits",
         300 * kMB,
         200 * kMB,
         250 * kMB,
         220,
         false,
         {false, true, false},
         {true, true, true},
         1,
         {300, 200, 250}},
        {"nothing fits: book by book",
         100 * kMB,
         200 * kMB,
         50 * kMB,
         40,
         false,
         {false, false, false},
         {true, true, true},
         3,
         {100, 200, 50}},
        {"a size equal to the free space does not fit",
         100 * kMB,
         200 * kMB,
         100 * kMB,
         100,
         false,
         {false, false, false},
         {true, true, false},
         3,
         {100, 200, 100}},
        {"full equals default: hidden",
         100 * kMB + 5,
         100 * kMB,
         50 * kMB,
         1000,
         false,
         {true, true, true},
         {true, false, true},
         0,
         {100, 100, 50}},
        {"compact equals default: hidden",
         70 * kMB,
         200 * kMB,
         70 * kMB + kMB / 2 - 1,
         1000,
         false,
         {true, true, true},
         {true, true, false},
         0,
         {70, 200, 70}},
        {"both equal: the book-by-book row follows the default",
         70 * kMB,
         70 * kMB,
         70 * kMB,
         1000,
         false,
         {true, true, true},
         {true, false, false},
         0,
         {70, 70, 70}},
        // The nearest megabyte, as the book-by-book dialog's totals round to the nearest tenth:
        // books of 2.98 MB are "3 MB" here and "3.0 MB" there.
        {"rounded to the nearest megabyte",
         3 * kMB - 21000,
         2 * kMB + kMB / 2 - 1,
         kMB + kMB / 2,
         1000,
         false,
         {true, true, true},
         {true, true, true},
         0,
         {3, 2, 2}},
        {"under a megabyte counts as one",
         0,
         kMB - 1,
         0,
         1.5,
         false,
         {true, true, true},
         {true, false, false},
         0,
         {1, 1, 1}},
        {"CD-less: default and book by book only; the default fits as the full row does",
         100 * kMB,
         200 * kMB,
         50 * kMB,
         250,
         true,
         {true, true, true},
         {true, false, false},
         0,
         {200, 200, 50}},
        {"CD-less: a default that fits by its own size but not in full is refused",
         100 * kMB,
         200 * kMB,
         50 * kMB,
         150,
         true,
         {false, false, true},
         {true, false, false},
         3,
         {200, 200, 50}},
        {"CD-less: a default that fits only in full is enabled",
         100 * kMB,
         80 * kMB,
         50 * kMB,
         90,
         true,
         {true, true, true},
         {true, false, false},
         0,
         {80, 80, 50}},
    };
    // Rows are compared with the default by the megabytes they show, not by bytes. A compact size
    // of 70.5 MB less one byte rounds to 70, equals the default's 70 and hides the row. Full and
    // compact are not compared with each other: at 3, 2 and 2 MB all the rows stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        KrgShelfLoaderDialog dialog(Strings(), c.m_bCdless);
        // In CD-less mode the default row stands for a full install: sizes of 100 and 200 MB with
        // 150 MB free show 200 MB for it and refuse it, although its own 100 MB would fit. The
        // size of the books installed now is left out here, and the expected results are those of
        // an empty product folder.
        dialog.SetSpace({c.m_lDefault, c.m_lFull, c.m_lCompact}, c.m_dFree);
        const ChoiceDialogContent content = dialog.OnInitDialog();
        for (int lRow = 0; lRow < 3; ++lRow) {
            EXPECT_EQ(content.m_Rows[lRow].m_bEnabled, c.m_bFits[lRow]) << lRow;
            EXPECT_EQ(content.m_Rows[lRow].m_bShown, c.m_bShown[lRow]) << lRow;
            // String 42 declares an integer argument, so the expected size is given as whole
            // megabytes. A size of 0 still shows "1 MB".
            EXPECT_EQ(content.m_Rows[lRow].m_SizeText, Strings().Format(42, {c.m_lSizes[lRow]}))
                << lRow;
        }
        // The book-by-book row has no size of its own to compare, so it stays open as the way on
        // when the three others are refused.
        EXPECT_TRUE(content.m_Rows[3].m_bEnabled);
        EXPECT_TRUE(content.m_Rows[3].m_bShown);
        EXPECT_EQ(content.m_lSelection, c.m_lSelection);
        // The content handed to the dialog and the model itself must agree on the selection, since
        // the model is what the caller asks after the dialog has closed.
        EXPECT_EQ(dialog.GetSelection(), c.m_lSelection);
        // Only CD-less mode replaces the default row's text. The empty text of the other mode
        // means that the model supplies none.
        EXPECT_EQ(content.m_DefaultRowText, c.m_bCdless ? Strings().Format(35, {}) : "");
        EXPECT_EQ(dialog.DefaultFits(), c.m_bFits[0]);
        EXPECT_EQ(dialog.IsFullRowShown(), c.m_bShown[1]);
    }
}

// The free space excludes what the books take now, so a row fits by what it adds: books
// installed already make room for a row whose whole size is beyond the free space.
TEST(ChoiceDialogTest, ARowFitsByWhatItAddsToTheBooksOfNow) {
    // A row fits when its size less the installed size is strictly below the free space. With 90
    // MB installed, full adds 200 - 90 = 110, which is below 120. With 80 MB it adds exactly 120
    // and is refused. With 150 MB installed and nothing free, default adds -50 and fits, while
    // full adds 50 and does not.
    struct Case {
        const char* m_pName;
        std::int64_t m_lCurrent;
        double m_dFree;
        bool m_bFits[3];  // default 100 MB, full 200 MB, compact 50 MB
    } cases[] = {
        {"nothing installed", 0, 120, {true, false, true}},
        {"90 MB installed: full adds 110", 90 * kMB, 120, {true, true, true}},
        {"adding exactly the free space does not fit", 80 * kMB, 120, {true, false, true}},
        {"a row that frees space fits with none free", 150 * kMB, 0, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        KrgShelfLoaderDialog dialog(Strings(), false);
        // The fourth size is what the books take now. It enters only the comparison with the free
        // space, not the sizes shown.
        dialog.SetSpace({100 * kMB, 200 * kMB, 50 * kMB, c.m_lCurrent}, c.m_dFree);
        EXPECT_EQ(dialog.DefaultFits(), c.m_bFits[0]);
        EXPECT_EQ(dialog.FullFits(), c.m_bFits[1]);
        EXPECT_EQ(dialog.CompactFits(), c.m_bFits[2]);
        // The rows still show the whole size the books will take.
        EXPECT_EQ(dialog.GetFullSizeText(), Strings().Format(42, {200}));
    }
}

TEST(ChoiceDialogTest, AMissingPictureLeavesThePictureEmpty) {
    KrgShelfLoaderDialog dialog(Strings(), false);
    dialog.SetPicturePath("Q:\\no\\such\\folder\\dialog.bmp");
    dialog.SetSpace({kMB, kMB, kMB}, 10);
    // The path may or may not map to a host path; either way the content is well formed.
    const ChoiceDialogContent content = dialog.OnInitDialog();
    // exists() also answers false for an empty path, so this one check covers both a path that
    // could not be mapped and one that was mapped to a file that is not there.
    EXPECT_FALSE(fs::exists(content.m_PicturePath));
}

// ---- the book list control

TEST(BookListControlTest, FitTextToColumnWorksOutTheBlanksFromTheWidths) {
    // The marker is replaced by as many blanks as push the right part to the target, which is the
    // column width less 15, and less 18 more when the column is editable. The missing width is
    // divided by the blank's width and rounded up, and there is at least one blank. In the 20 wide
    // column the target is 5 and the left part alone takes 20, so one blank remains.
    struct Case {
        const char* m_pName;
        int m_lWidth;
        bool m_bEditable;
        int m_lBlankWidth;  // other characters are 2 wide
        std::string m_Text;
        std::string m_Expected;
    } cases[] = {
        // target 40 - 15 = 25; "ab" + "cd" = 8; 17 missing, blanks 1 wide: 17 blanks.
        {"blanks fill the column", 40, false, 1, "ab" + kMarker + "cd",
         "ab" + std::string(17, ' ') + "cd"},
        // blanks 2 wide: 17 missing -> 9 blanks (rounded up).
        {"rounded up", 40, false, 2, "ab" + kMarker + "cd", "ab" + std::string(9, ' ') + "cd"},
        // editable: target 40 - 15 - 18 = 7 < 8: one blank.
        {"editable column leaves the arrow's room", 40, true, 1, "ab" + kMarker + "cd", "ab cd"},
        {"a zero-width blank gives one blank", 400, false, 0, "ab" + kMarker + "cd", "ab cd"},
        {"the left part alone reaches the target", 20, false, 1, "abcdefghij" + kMarker + "cd",
         "abcdefghij cd"},
        {"no marker: unchanged", 400, false, 1, "plain text", "plain text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        KrgShelfLoaderListCtrl list;
        list.SetColumnWidths({c.m_lWidth});
        list.SetColumnEditable(0, c.m_bEditable);
        // A copy for the callback to capture by value, so that the measure kept by the list does
        // not depend on the loop's variable.
        const int lBlank = c.m_lBlankWidth;
        // Stands in for a font: every character but the blank is 2 wide, which makes "ab" and "cd"
        // together 8. A blank of width 0 checks that the division by the blank's width is avoided.
        list.SetMeasure([lBlank](std::string_view in_Text) {
            int lWidth = 0;
            for (char ch : in_Text) {
                lWidth += ch == ' ' ? lBlank : 2;
            }
            return lWidth;
        });
        std::string text = c.m_Text;
        // The text is changed in place, so the case's own text is copied first.
        list.FitTextToColumn(0, text);
        EXPECT_EQ(text, c.m_Expected);
    }
}

// The list highlights whole rows to its edge until told otherwise; each mode answers the one it
// replaces, and only the last mode draws no selection.
TEST(BookListControlTest, HighlightModes) {
    KrgShelfLoaderListCtrl list;
    EXPECT_EQ(list.GetHighlightMode(), KrgShelfLoaderListCtrl::kHighlightToEdge);
    int lBefore = KrgShelfLoaderListCtrl::kHighlightToEdge;
    // The modes are set out of numeric order: setting 3 must answer 1, and setting 2 must answer
    // 3. An answer worked out from the new number, instead of the mode that was stored, would fail
    // here.
    for (const int lMode : {0, 1, 3, 2}) {
        EXPECT_EQ(list.SetHighlightMode(lMode), lBefore);
        EXPECT_EQ(list.DrawsSelection(), lMode != KrgShelfLoaderListCtrl::kHighlightNone);
        lBefore = lMode;
    }
}

TEST(BookListControlTest, HitTestFindsTheRowAndColumnAndAClickOutsideFindsNothing) {
    KrgShelfLoaderListCtrl list;
    // The columns cover 0 to 100, 100 to 150 and 150 to 230. An x of 160 therefore falls in column
    // 2, and 240 lies past the last column though still inside the client area of 300.
    list.SetColumnWidths({100, 50, 80});
    list.SetColumnEditable(2, true);
    KrgShelfLoaderListCtrl::Geometry geometry;
    // The row is the top row plus the rows counted from the first row's top: y 45 gives (45 - 20)
    // / 10 = 2, so row 4. At y 55 the page still has room for a fourth row, but it would be row 5
    // of a list of 5, so nothing is hit.
    geometry.m_lTopRow = 2;
    geometry.m_lRowsPerPage = 4;
    geometry.m_lRowCount = 5;
    geometry.m_lFirstRowTop = 20;
    geometry.m_lRowHeight = 10;
    geometry.m_lClientRight = 300;
    struct Case {
        int m_lX, m_lY, m_lRow, m_lColumn;
        bool m_bEditable;
    } cases[] = {
        {5, 25, 2, 0, false},    {120, 35, 3, 1, false},
        {160, 45, 4, 2, true},   {160, 55, -1, 0, false},  // below the last row
        {160, 15, -1, 0, false},                           // in the header
        {240, 25, -1, 0, false},                           // right of every column
    };
    for (const Case& c : cases) {
        // Both outputs start with values no miss may leave behind, which shows that HitTestEx
        // writes them in every case: a miss reports column 0 and not editable.
        int lColumn = -7;
        bool bEditable = true;
        EXPECT_EQ(list.HitTestEx(geometry, c.m_lX, c.m_lY, lColumn, bEditable), c.m_lRow)
            << c.m_lX << "," << c.m_lY;
        EXPECT_EQ(lColumn, c.m_lColumn);
        EXPECT_EQ(bEditable, c.m_bEditable);
    }
}

TEST(BookListControlTest, TheDropDownSitsOverTheCellAndNeverOverANarrowColumn) {
    KrgShelfLoaderListCtrl list;
    list.SetColumnWidths({100, 9, 80});
    KrgShelfLoaderListCtrl::Geometry geometry;
    geometry.m_lTopRow = 0;
    geometry.m_lRowsPerPage = 3;
    geometry.m_lRowCount = 6;
    geometry.m_lFirstRowTop = 20;
    geometry.m_lRowHeight = 10;
    geometry.m_lClientRight = 150;

    // A placement is refused for a column too narrow to hold the control and for a row or column
    // that does not exist. Row 6 is the first past the six rows, column 3 the first past the three
    // columns.
    EXPECT_FALSE(list.PlaceInPlaceCombo(geometry, 0, 1));  // 9 pixels wide
    EXPECT_FALSE(list.PlaceInPlaceCombo(geometry, 6, 2));  // no such row
    EXPECT_FALSE(list.PlaceInPlaceCombo(geometry, 0, 3));  // no such column

    const auto placement = list.PlaceInPlaceCombo(geometry, 1, 2);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->m_lScroll, 0);
    // The columns before it take 100 + 9, and the control starts 4 further in, at 113.
    EXPECT_EQ(placement->m_lLeft, 113);
    EXPECT_EQ(placement->m_lRight, 150);  // 190 cut at the client area's edge
    // Row 1 starts at 20 + 10 = 30, and the control sits 3 above it.
    EXPECT_EQ(placement->m_lTop, 27);
    EXPECT_EQ(placement->m_lHeight, 60);

    // Row 4 is below the page: the list scrolls it into view; a cell left of the client area
    // scrolls the list.
    geometry.m_lRowLeft = -150;
    // With three rows to a page, row 4 becomes visible once row 2 is at the top. It is then the
    // third row, at 20 + 2 * 10 = 40, less 3 is 37. The cell starts at -150, so scrolling by -150
    // brings it to 0, and the control's inset makes the left edge 4.
    const auto scrolled = list.PlaceInPlaceCombo(geometry, 4, 0);
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(scrolled->m_lTopRow, 2);
    EXPECT_EQ(scrolled->m_lScroll, -150);
    EXPECT_EQ(scrolled->m_lLeft, 4);
    EXPECT_EQ(scrolled->m_lTop, 37);
}

// ---- the book list model on the sample disk set

class BookListTest : public TableTest {
protected:
    // Prepares a product folder in which some books are already installed, so that the nine books
    // cover each status from 1 to 7. The folders must be set before BuildTable, which works on the
    // disk and product they name.
    void SetUp() override {
        TableTest::SetUp();
        SampleDiskSetOptions options;
        options.m_lBooks = 9;
        options.m_bPreinstalled = true;
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleDiskSet(TempPath("set").string(), options, counts, error)) << error;
        m_Swap.SetFolders(WindowsForm(TempPath("set") / "disk1"),
                          WindowsForm(TempPath("set") / "product"));
        m_Swap.BuildTable();
        // Message boxes are process-wide. The headless ones record what is shown, and the previous
        // ones are kept for TearDown to put back.
        m_pBoxesBefore = plat::ui::InstallMessageBoxes(m_pBoxes);
    }
    // The previous boxes go back before the base class clears up, so that no later test shows its
    // messages through this fixture's boxes.
    void TearDown() override {
        plat::ui::InstallMessageBoxes(m_pBoxesBefore);
        TableTest::TearDown();
    }

    // Opens a dialog that is filled but not run, for tests that call its handlers directly. The
    // free and reserved sizes are in megabytes.
    std::unique_ptr<ShelfLoaderDlg> Open(bool in_bCdless, double in_dFree = 100000,
                                         std::int32_t in_lReserved = 0) {
        auto pDialog =
            std::make_unique<ShelfLoaderDlg>(Strings(), m_Swap, in_lReserved, in_bCdless,
                                             [this](const wstring&) -> plat::Result<double> {
                                                 // The callback reads the fixture's fields at each
                                                 // measure, not when the dialog is made, so a test
                                                 // can change the free space or let the measure fail
                                                 // while the dialog is open. A failure that is set
                                                 // takes precedence over the number. The dialog must
                                                 // not outlive the fixture, because the callback
                                                 // holds its address.
                                                 if (!m_FreeFailure.IsOk()) {
                                                     return m_FreeFailure;
                                                 }
                                                 return m_dFree;
                                             });
        // Must be set before Initialise, after which the tests expect the free-space text to show
        // this value.
        m_dFree = in_dFree;
        BookListLayout layout;
        layout.m_lFirstColumnWidth = 200;
        layout.m_lSecondColumnWidth = 250;
        layout.m_lListWidth = 800;
        pDialog->Initialise(layout);
        return pDialog;
    }

    // The record of a row as the product swap table holds it now.
    std::unique_ptr<KrdSwapDO> Stored(int in_lRow) {
        // Reads through a KrdSwap of its own, so that a change held only in the fixture's m_Swap
        // would not pass for a stored one.
        KrdSwap fresh;
        fresh.SetFolders(m_Swap.GetSourceFolder(), m_Swap.GetProductFolder());
        return fresh.GetRecordAt(in_lRow);
    }

    // The row of the first book with the status.
    int RowOfStatus(int in_lStatus) {
        // The loop ends at the first row without a record. ADD_FAILURE marks the test failed but
        // does not leave it, since a function that returns a value cannot use the fatal checks;
        // the caller then goes on with row 0. Recording an action does not change a status, so
        // repeated calls find the same row.
        for (int lRow = 0;; ++lRow) {
            std::unique_ptr<KrdSwapDO> pRecord = m_Swap.GetRecordAt(lRow);
            if (!pRecord) {
                ADD_FAILURE() << "no book with status " << in_lStatus;
                return 0;
            }
            if (pRecord->GetStatus() == in_lStatus) {
                return lRow;
            }
        }
    }

    // Builds the text a cell should hold: bytes turned into megabytes, formatted with the string,
    // then padded by the dialog's own list. Using that list gives the expected text the same
    // column width and measure as the real one.
    static std::string Fitted(const ShelfLoaderDlg& in_Dialog, int in_lString,
                              std::int64_t in_lBytes, int in_lColumn) {
        std::string text = Strings().Format(in_lString, {static_cast<double>(in_lBytes) / kMB});
        in_Dialog.List().FitTextToColumn(in_lColumn, text);
        return text;
    }

    KrdSwap m_Swap;
    double m_dFree = 100000;
    // Set: the measure of the free space fails with it.
    plat::Status m_FreeFailure;
    // Declared before m_pBoxes, whose initialiser takes it: members are constructed in this order
    // and destroyed in reverse.
    std::ostringstream m_BoxOutput;
    std::shared_ptr<plat::ui::HeadlessMessageBoxes> m_pBoxes =
        std::make_shared<plat::ui::HeadlessMessageBoxes>(m_BoxOutput,
                                                         std::vector<plat::ui::MessageAnswer>{});
    std::shared_ptr<plat::ui::MessageBoxes> m_pBoxesBefore;
};

TEST_F(BookListTest, CellsAndDropDownsFollowTheStatusAndTheRecordedAction) {
    // The drop-down's string numbers by status, without and with CD-less mode.
    const std::map<int, std::vector<std::int32_t>> items = {
        {1, {3, 2, 10}}, {2, {3, 2, 10}},    {3, {1, 2, 10, 3}}, {4, {1, 3, 10}},
        {5, {1, 3, 10}}, {6, {1, 2, 10, 3}}, {7, {1, 2, 3}}};
    // The numbers are those of the string table: 1 full, 2 compact, 3 leave as it is, 10 remove.
    // CD-less mode drops compact for every status, and for 4 and 5 it drops "leave" as well.
    // Status 7 offers no removal in either mode.
    const std::map<int, std::vector<std::int32_t>> cdlessItems = {
        {1, {3, 10}}, {2, {3, 10}},    {3, {1, 10, 3}}, {4, {1, 10}},
        {5, {1, 10}}, {6, {1, 10, 3}}, {7, {1, 3}}};
    // The action shown: the one recorded. Without CD-less mode each book's default; in CD-less
    // mode the frame first records every book in full (action 2), so even an up-to-date book
    // shows the full install it would get, until the user keeps it.
    const std::map<int, std::int32_t> shown = {{1, 3}, {2, 3}, {3, 1}, {4, 1},
                                               {5, 3}, {6, 1}, {7, 1}};
    const std::map<int, std::int32_t> cdlessShown = {{1, 1}, {2, 1}, {3, 1}, {4, 1},
                                                     {5, 1}, {6, 1}, {7, 1}};
    // The pass with the disks must come first: the CD-less pass records a full install for every
    // book, which would overwrite the default actions the first pass checks.
    for (const bool bCdless : {false, true}) {
        SCOPED_TRACE(bCdless ? "CD-less" : "with the disks");
        if (bCdless) {
            // Recorded before the dialog is opened, because the rows show the action they find in
            // the table.
            m_Swap.SetInstallLevel(2);
        }
        const std::unique_ptr<ShelfLoaderDlg> pDialog = Open(bCdless);
        const plat::ui::BookListState& state = pDialog->State();
        ASSERT_EQ(state.m_Rows.size(), 9u);
        // No row is ever drawn highlighted in the book-by-book list.
        EXPECT_FALSE(state.m_bSelectionDrawn);
        std::map<int, int> seen;
        double dCurrent = 0;
        for (int lRow = 0; lRow < 9; ++lRow) {
            const std::unique_ptr<KrdSwapDO> pRecord = m_Swap.GetRecordAt(lRow);
            const int lStatus = pRecord->GetStatus();
            SCOPED_TRACE(lStatus);
            ++seen[lStatus];
            // The size for the present status is what the book takes now. The second column shows
            // it, and the current total is the sum of it over all the books.
            const std::uint32_t lNow = pRecord->SizeForStatus(lStatus);
            dCurrent += static_cast<double>(lNow) / kMB;
            const plat::ui::BookListRow& row = state.m_Rows[lRow];
            wstring name;
            EXPECT_EQ(row.m_Cells[0], NarrowText(pRecord->GetDisplayName(name, 0)));
            EXPECT_EQ(row.m_Cells[1],
                      Fitted(*pDialog, ShelfLoaderDlg::StatusString(lStatus), lNow, 1));
            const std::int32_t lAction = (bCdless ? cdlessShown : shown).at(lStatus);
            EXPECT_EQ(row.m_lItemData, lAction);
            EXPECT_EQ(
                row.m_Cells[2],
                Fitted(*pDialog, lAction, pRecord->SizeForStatus(pRecord->StatusAfterAction()), 2));

            // Each item shows the megabytes the book would take after that choice: the full or the
            // compact size, the present size for "leave", and 0 for a removal.
            const std::optional<plat::ui::DropDown> dropDown = pDialog->OpenDropDown(lRow, 2);
            ASSERT_TRUE(dropDown);
            std::vector<std::int32_t> numbers;
            for (const plat::ui::DropDownItem& item : dropDown->m_Items) {
                numbers.push_back(item.m_lItemData);
                const std::int64_t lBytes = item.m_lItemData == 1   ? pRecord->GetFullSize()
                                            : item.m_lItemData == 2 ? pRecord->GetCompactSize()
                                            : item.m_lItemData == 3 ? lNow
                                                                    : 0;
                EXPECT_EQ(item.m_Text, Fitted(*pDialog, item.m_lItemData, lBytes, 2));
            }
            EXPECT_EQ(numbers, (bCdless ? cdlessItems : items).at(lStatus));
            // The item of the shown action is preselected; the first when there is none.
            const auto it = std::find(numbers.begin(), numbers.end(), lAction);
            // The shown action can be absent from the list: in CD-less mode a book of status 1
            // shows 1, but its items are 3 and 10. The first item is then selected.
            EXPECT_EQ(dropDown->m_lSelected,
                      it == numbers.end() ? 0u : static_cast<std::size_t>(it - numbers.begin()));
        }
        // Without this check a sample set lacking a status would pass while leaving part of the
        // maps above untested.
        EXPECT_EQ(seen.size(), 7u);  // every status 1 to 7
        EXPECT_DOUBLE_EQ(pDialog->GetCurrentTotal(), dCurrent);
        // The dialog's running total is compared with the one the swap table works out by itself,
        // in bytes.
        EXPECT_DOUBLE_EQ(pDialog->GetRequiredTotal(),
                         static_cast<double>(m_Swap.RequiredSize(1)) / kMB);
        EXPECT_EQ(state.m_CurrentText, Strings().Format(12, {pDialog->GetCurrentTotal()}));
        EXPECT_EQ(state.m_RequiredText, Strings().Format(21, {pDialog->GetRequiredTotal()}));
        EXPECT_EQ(state.m_ColumnTitles[2], Strings().Format(6, {}));
        // 800 - 200 - 250 - 4, less 13: the swap table has 10 records (one of an earlier set).
        EXPECT_EQ(state.m_ColumnWidths[2], 346 - (m_Swap.GetRowCount() < 9 ? 13 : 0));
        // Only the action column opens a drop-down; a row outside the list opens none.
        EXPECT_FALSE(pDialog->OpenDropDown(0, 1));
        // Rows count from 0, so row 9 is the first past the nine books.
        EXPECT_FALSE(pDialog->OpenDropDown(9, 2));
        EXPECT_FALSE(pDialog->IsColumnEditable(0));
        EXPECT_FALSE(pDialog->IsColumnEditable(1));
    }
}

TEST_F(BookListTest, AChoiceIsWrittenAtOnceAndMovesTheRequiredTotalBySigned) {
    const std::unique_ptr<ShelfLoaderDlg> pDialog = Open(false);
    // Each case picks an item by its string number and names the action the table must hold
    // afterwards. The cases run on one dialog, so the totals build up from case to case.
    const struct Case {
        int m_lStatus;
        std::int32_t m_lItem;  // string number chosen
        int m_lAction;         // recorded afterwards
    } cases[] = {
        {KrdSwapDO::kStatusFull, 10, KrdSwapDO::kActionRemove},
        {KrdSwapDO::kStatusNotInstalled, 2, KrdSwapDO::kActionCompact},
        {KrdSwapDO::kStatusCompact, 3, KrdSwapDO::kActionNone},
        {KrdSwapDO::kStatusFullNewerOnDisk, 1, KrdSwapDO::kActionFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_lStatus);
        const int lRow = RowOfStatus(c.m_lStatus);
        // The record and the total must be read before EndEdit, which changes both.
        const std::unique_ptr<KrdSwapDO> pBefore = Stored(lRow);
        const double dRequired = pDialog->GetRequiredTotal();
        const std::optional<plat::ui::DropDown> dropDown = pDialog->OpenDropDown(lRow, 2);
        ASSERT_TRUE(dropDown);
        // Points into the items of dropDown, which therefore has to stay unchanged until the last
        // use of pItem below.
        const plat::ui::DropDownItem* pItem = nullptr;
        for (const plat::ui::DropDownItem& item : dropDown->m_Items) {
            if (item.m_lItemData == c.m_lItem && pItem == nullptr) {
                pItem = &item;
            }
        }
        ASSERT_NE(pItem, nullptr);
        pDialog->EndEdit({lRow, 2, pItem->m_Text, pItem->m_lItemData});

        const std::unique_ptr<KrdSwapDO> pAfter = Stored(lRow);
        EXPECT_EQ(pAfter->GetAction(), c.m_lAction);
        // Both sizes are converted before the subtraction: they are unsigned, and a choice that
        // makes the book smaller, such as a removal, would wrap round instead of giving a negative
        // move.
        const double dMoved =
            (static_cast<double>(pAfter->SizeForStatus(pAfter->StatusAfterAction())) -
             static_cast<double>(pBefore->SizeForStatus(pBefore->StatusAfterAction()))) /
            kMB;
        EXPECT_DOUBLE_EQ(pDialog->GetRequiredTotal(), dRequired + dMoved);
        // Two independent checks: the total moved by exactly this book's difference, and it still
        // equals what the table adds up from the beginning.
        EXPECT_DOUBLE_EQ(pDialog->GetRequiredTotal(),
                         static_cast<double>(m_Swap.RequiredSize(1)) / kMB);
        // The chosen item's text is already fitted to the action column, so the cell takes it over
        // as it is.
        EXPECT_EQ(pDialog->State().m_Rows[lRow].m_Cells[2], pItem->m_Text);
        EXPECT_EQ(pDialog->State().m_Rows[lRow].m_lItemData, c.m_lItem);
        EXPECT_EQ(pDialog->State().m_RequiredText,
                  Strings().Format(21, {pDialog->GetRequiredTotal()}));
        // The next drop-down of the row preselects the item just chosen.
        const std::optional<plat::ui::DropDown> again = pDialog->OpenDropDown(lRow, 2);
        EXPECT_EQ(again->m_Items[again->m_lSelected].m_lItemData, c.m_lItem);
    }
    // A removal lowered the total: the installed full book's whole size.
    const std::unique_ptr<KrdSwapDO> pRemoved = Stored(RowOfStatus(KrdSwapDO::kStatusFull));
    // Makes sure the removal case had something to remove; with a size of 0 an unchanged total
    // would also have passed.
    EXPECT_GT(pRemoved->GetFullSize(), 0u);
}

TEST_F(BookListTest, EscapeAndEditsOutsideTheActionColumnChangeNothing) {
    const std::unique_ptr<ShelfLoaderDlg> pDialog = Open(false);
    const int lRow = RowOfStatus(KrdSwapDO::kStatusNotInstalled);
    // A copy, to be compared with the dialog's state after the edits.
    const plat::ui::BookListState before = pDialog->State();
    const double dRequired = pDialog->GetRequiredTotal();
    const int lAction = Stored(lRow)->GetAction();
    // The missing text alone marks the edit as abandoned: the item number 2 passed with it would
    // be a valid choice for this book.
    pDialog->EndEdit({lRow, 2, std::nullopt, 2});       // Escape
    pDialog->EndEdit({lRow, 1, std::string("x"), 10});  // not editable
    pDialog->EndEdit({99, 2, std::string("x"), 10});    // no such row
    EXPECT_EQ(Stored(lRow)->GetAction(), lAction);
    EXPECT_EQ(pDialog->GetRequiredTotal(), dRequired);
    // All the rows are compared, not only the edited one, so an edit that landed on another row
    // would show.
    for (std::size_t lIndex = 0; lIndex < before.m_Rows.size(); ++lIndex) {
        EXPECT_EQ(pDialog->State().m_Rows[lIndex].m_Cells, before.m_Rows[lIndex].m_Cells);
        EXPECT_EQ(pDialog->State().m_Rows[lIndex].m_lItemData, before.m_Rows[lIndex].m_lItemData);
    }
}

TEST_F(BookListTest, OkIsRefusedOnlyWhenTheBooksNeedMoreThanIsFree) {
    // Every book kept: nothing more is needed, accepted with no free space, even with more
    // reserved than free.
    m_Swap.SetInstallLevel(5);
    // Reserved megabytes are taken off the free space, and the result stops at zero: 10 - 50 shows
    // "No free space". OK is still accepted, because the required and current totals are equal.
    for (const auto& [dFree, lReserved] : {std::pair{0.0, 0}, std::pair{10.0, 50}}) {
        const std::unique_ptr<ShelfLoaderDlg> pDialog = Open(false, dFree, lReserved);
        EXPECT_DOUBLE_EQ(pDialog->GetRequiredTotal(), pDialog->GetCurrentTotal());
        EXPECT_EQ(pDialog->State().m_FreeText, Strings().Format(23, {}));
        EXPECT_TRUE(pDialog->AcceptOk());
    }
    EXPECT_TRUE(m_pBoxes->Shown().empty());

    // Every book in full: the books need more.
    m_Swap.SetInstallLevel(2);
    // Measures what a full install adds with the sample books, since the cases below are set just
    // above and below it. The dialog is gone again before the first case opens its own.
    const double dNeeded = [this] {
        const std::unique_ptr<ShelfLoaderDlg> pDialog = Open(false);
        return pDialog->GetRequiredTotal() - pDialog->GetCurrentTotal();
    }();
    // Keeps the case of dNeeded - 0.1 above 0.05 MB free, so that it is expected to show a number
    // and not the text for no space.
    ASSERT_GT(dNeeded, 0.15);
    // The third case has 99.9 MB more than needed, but 100 are reserved, which leaves it 0.1
    // short. The fourth has over 2048 MB left and is shown in gigabytes, that is divided by 1024.
    const struct Case {
        double m_dFree;
        std::int32_t m_lReserved;
        bool m_bAccepted;
        int m_lFreeString;
    } cases[] = {
        {dNeeded + 1, 0, true, 11},
        {dNeeded - 0.1, 0, false, 11},
        {dNeeded + 99.9, 100, false, 11},
        {2048 + dNeeded, 0, true, 22},
        {10, 50, false, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_dFree);
        const double dFreeShown = std::max(c.m_dFree - c.m_lReserved, 0.0);
        // The recorded boxes add up over the cases, so each case compares with the count before
        // it.
        const std::size_t lBoxes = m_pBoxes->Shown().size();
        const std::unique_ptr<ShelfLoaderDlg> pDialog = Open(false, c.m_dFree, c.m_lReserved);
        EXPECT_EQ(pDialog->AcceptOk(), c.m_bAccepted);
        if (c.m_lFreeString == 22) {
            EXPECT_EQ(pDialog->State().m_FreeText, Strings().Format(22, {dFreeShown / 1024}));
        } else if (c.m_lFreeString == 11) {
            EXPECT_EQ(pDialog->State().m_FreeText, Strings().Format(11, {dFreeShown}));
        } else {
            EXPECT_EQ(pDialog->State().m_FreeText, Strings().Format(23, {}));
        }
        if (c.m_bAccepted) {
            EXPECT_EQ(m_pBoxes->Shown().size(), lBoxes);
        } else {
            ASSERT_EQ(m_pBoxes->Shown().size(), lBoxes + 1);
            const plat::ui::MessageBoxRequest& box = m_pBoxes->Shown().back();
            // The refusal names the megabytes the choice adds, not the whole required total, and
            // the free space after the reserve has been taken off.
            EXPECT_EQ(box.m_Text, Strings().Format(
                                      24, {pDialog->GetRequiredTotal() - pDialog->GetCurrentTotal(),
                                           dFreeShown}));
            EXPECT_EQ(box.m_Caption, Strings().Format(25, {}));
            EXPECT_EQ(box.m_Buttons, plat::ui::MessageButtons::Ok);
        }
    }
}

// A free space that cannot be measured is said to be so, with the product folder and the cause,
// never as none (which reads as a full disk), and refuses no choice; measured again, it counts
// as before. The real measure fails so on a drive that is not mapped, naming the drive.
TEST_F(BookListTest, AFreeSpaceThatCannotBeMeasuredIsShownWithItsCause) {
    // Calls the real measure, not the fixture's callback, with a drive letter that no folder is
    // mapped to.
    const plat::Result<double> unmapped = ShelfLoaderDlg::MeasureFreeMegabytes(u"Q:\\Books");
    ASSERT_FALSE(unmapped);
    EXPECT_EQ(unmapped.GetStatus().Code(), plat::ErrorCode::PathNotFound);
    EXPECT_NE(unmapped.Message().find("Q:"), std::string::npos) << unmapped.Message();

    // Every book in full: the books need more than they take now.
    m_Swap.SetInstallLevel(2);
    m_FreeFailure = plat::Status::Failure(
        plat::ErrorCode::AccessDenied, "cannot measure the free space of /srv/books: denied", 13);
    // With 0 MB free and 40 reserved this choice would be refused if the space could be measured,
    // so accepting it below is due to the failure alone.
    const std::unique_ptr<ShelfLoaderDlg> pDialog = Open(false, 0, 40);
    const std::string folder = NarrowText(m_Swap.GetProductFolder());
    // String 43 takes the product folder and the status's message, in which the words for the
    // error code come before the text given above.
    EXPECT_EQ(pDialog->State().m_FreeText,
              "The free space of " + folder +
                  " could not be measured: access denied: cannot measure the free space of "
                  "/srv/books: denied");
    EXPECT_EQ(pDialog->GetFreeSpaceFailure().Code(), plat::ErrorCode::AccessDenied);
    EXPECT_GT(pDialog->GetRequiredTotal(), pDialog->GetCurrentTotal());
    EXPECT_TRUE(pDialog->AcceptOk());
    EXPECT_TRUE(m_pBoxes->Shown().empty());

    // Clears the failure while the dialog stays open, so that the callback answers with a number
    // again.
    m_FreeFailure = plat::Status();
    m_dFree = 0;
    // AcceptOk measures the space anew. This call has to come before the checks below, since it is
    // what clears the stored failure, replaces the text and shows the one box.
    EXPECT_FALSE(pDialog->AcceptOk());
    EXPECT_TRUE(pDialog->GetFreeSpaceFailure().IsOk());
    EXPECT_EQ(pDialog->State().m_FreeText, Strings().Format(23, {}));
    EXPECT_EQ(m_pBoxes->Shown().size(), 1U);
}

// ---- the headless dialogs

std::shared_ptr<plat::ui::UiScript> Script(const std::vector<std::string>& in_Lines) {
    // Each line becomes one step. The script is shared, so a test can keep its own pointer and ask
    // afterwards whether all the steps were used.
    std::vector<plat::ui::ScriptStep> steps;
    for (const std::string& line : in_Lines) {
        steps.push_back(plat::ui::ParseScriptStep(line).Value());
    }
    return std::make_shared<plat::ui::UiScript>(std::move(steps));
}

TEST(HeadlessChoiceDialogTest, RunsFromAScriptAndRefusesRowsThatCannotBeChosen) {
    KrgShelfLoaderDialog model(Strings(), false);
    // With 80 MB free, default and full at 100 MB are refused and compact at 50 MB is selected.
    // The model therefore starts at row 2.
    model.SetSpace({100 * kMB, 100 * kMB, 50 * kMB}, 80);  // full hidden, only compact fits
    struct Case {
        std::vector<std::string> m_Script;
        bool m_bOk;
        std::int32_t m_lSelection;
    } cases[] = {
        {{"option 0", "option 1", "option 3", "ok"}, true, 3},
        {{"option 9", "ok"}, true, 2},
        {{"option 3", "cancel"}, false, 2},
        {{"row 1 item 0"}, false, 2},
        {{}, false, 2},
    };
    // Refused steps leave the selection alone: 0 does not fit, 1 is hidden as well, and 9 does not
    // exist. Cancel gives up the choice of row 3 and returns to 2. A script that runs out without
    // "ok" ends like a cancel.
    for (const Case& c : cases) {
        std::ostringstream out;
        const auto before = plat::ui::InstallChoiceDialog(
            std::make_shared<plat::ui::HeadlessChoiceDialog>(out, Script(c.m_Script)));
        // A copy for each case, so that a selection made by one script does not become the start
        // of the next.
        KrgShelfLoaderDialog dialog = model;
        EXPECT_EQ(dialog.DoModal(), c.m_bOk) << out.str();
        EXPECT_EQ(dialog.GetSelection(), c.m_lSelection) << out.str();
        plat::ui::InstallChoiceDialog(before);
        // The headless dialog lists a hidden row too, with its state, which lets the output show
        // that the row was both refused and hidden.
        EXPECT_NE(out.str().find("1 full: " + Strings().Format(42, {100}) + " [disabled] [hidden]"),
                  std::string::npos)
            << out.str();
    }
}

TEST_F(BookListTest, TheHeadlessDialogRunsTheBookListFromAScript) {
    const int lNotInstalled = RowOfStatus(KrdSwapDO::kStatusNotInstalled);
    const int lFull = RowOfStatus(KrdSwapDO::kStatusFull);
    const std::string notInstalled = std::to_string(lNotInstalled);
    const std::string full = std::to_string(lFull);
    // Compact for a new book, Escape on an installed one, OK refused (no free space, the
    // refusal box takes the script's "ok"), then "again": the choice stays written.
    std::ostringstream out;
    // Item positions count from 0, so "item 1" is the second entry, the compact install. "option
    // 2" belongs to the choice dialog and is refused without ending this one.
    auto pScript = Script({"row " + notInstalled + " item 1", "row " + full + " escape", "option 2",
                           "ok", "ok", "again"});
    // Replaces the fixture's boxes so that the refusal is written to the same output as the
    // dialog's own lines. They are put back below, before out goes away.
    const auto boxesBefore =
        plat::ui::InstallMessageBoxes(std::make_shared<plat::ui::HeadlessMessageBoxes>(
            out, std::vector<plat::ui::MessageAnswer>{}));
    const auto before = plat::ui::InstallBookListDialog(
        std::make_shared<plat::ui::HeadlessBookListDialog>(out, pScript));
    m_dFree = 0;
    // Initialise is not called here, unlike in Open: DoModal is run on a newly made dialog.
    ShelfLoaderDlg dialog(Strings(), m_Swap, 0, false, [this](const wstring&) { return m_dFree; });
    // A check that does not end the test, because returning here would skip the two calls that put
    // the dialogs and boxes back.
    EXPECT_EQ(dialog.DoModal(), DialogEnd::Again) << out.str();
    plat::ui::InstallBookListDialog(before);
    plat::ui::InstallMessageBoxes(boxesBefore);
    EXPECT_TRUE(dialog.IsAgain());
    // Shows that each "ok" was used up, one by the button and one by the refusal box, and that
    // "again" ended the dialog.
    EXPECT_TRUE(pScript->IsFinished());
    // Read from the table after the dialog has closed: leaving with "again" does not undo a
    // choice, and the escaped edit recorded nothing.
    EXPECT_EQ(Stored(lNotInstalled)->GetAction(), KrdSwapDO::kActionCompact);
    EXPECT_EQ(Stored(lFull)->GetAction(), KrdSwapDO::kActionNone);
    const std::string text = out.str();
    EXPECT_NE(text.find("refused: not a step of the book-by-book dialog"), std::string::npos);
    EXPECT_NE(text.find("OK refused"), std::string::npos) << text;
    EXPECT_NE(text.find("ended Again"), std::string::npos);
    EXPECT_NE(text.find("[OK] [Cancel] [Again]"), std::string::npos);

    // Preselected: the again button is hidden and "again" is refused; OK with room closes.
    std::ostringstream second;
    const auto before2 = plat::ui::InstallBookListDialog(
        std::make_shared<plat::ui::HeadlessBookListDialog>(second, Script({"again", "ok"})));
    // Room enough for the compact install still recorded from the first run, so OK is accepted
    // this time.
    m_dFree = 1e6;
    ShelfLoaderDlg preselected(Strings(), m_Swap, 0, false,
                               [this](const wstring&) { return m_dFree; });
    // Must be set before DoModal, since it decides whether the again button is offered while the
    // dialog runs.
    preselected.SetPreselected(true);
    EXPECT_EQ(preselected.DoModal(), DialogEnd::Ok) << second.str();
    EXPECT_FALSE(preselected.IsAgain());
    plat::ui::InstallBookListDialog(before2);
}

}  // namespace
