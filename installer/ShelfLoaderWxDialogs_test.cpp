// The book-by-book dialog as the user sees it: the windowed dialog (layout 133 from libSLRes.so)
// on the book list model over a sample disk set, on a virtual display (xvfb-run). A choice made
// in the list's drop-down is written into the product swap table at once and moves the
// required total; Cancel closes the dialog and keeps what was written.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/ShelfLoaderDlg.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "platform/module/Library.h"
#include "platform/ui/wx/WindowedSession.h"
#include "platform/ui/wx/WxTestDriver.h"
#include "platform/ui/wx/WxText.h"
#include "storage/TableTestSupport.h"

namespace {

using krd::testing::TableTest;
using krd::testing::WindowsForm;
using plat::ui::testing::CellPoint;
using plat::ui::testing::ClickAt;
using plat::ui::testing::ClickOn;
using plat::ui::testing::FindInOpenDialog;
using plat::ui::testing::OpenDialog;
using plat::ui::testing::Steps;

constexpr double kMB = 1048576.0;

// The resource library beside the test, current for the whole program, and one windowed
// session whose dialogs take their layouts from it.
class WindowedEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        plat::ui::testing::PrepareWindowedTestProcess();
        plat::Result<KrgResourceLibrary> library =
            KrgResourceLibrary::LoadFrom(plat::module::ExecutableFolder().Value());
        ASSERT_TRUE(library) << library.Message();
        m_pLibrary = std::make_unique<KrgResourceLibrary>(std::move(library).Value());
        KrgResourceLibrary::SetCurrent(m_pLibrary.get());
        static char name[] = "installer_wx_dialogs_test";
        static char* argv[] = {name, nullptr};
        plat::Result<std::unique_ptr<plat::ui::UiSession>> session =
            plat::ui::StartWindowedSession(1, argv, &KrgResourceLibrary::CurrentDialogLayout);
        ASSERT_TRUE(session) << session.Message();
        m_pSession = std::move(session).Value();
    }
    void TearDown() override {
        m_pSession.reset();
        KrgResourceLibrary::SetCurrent(nullptr);
        m_pLibrary.reset();
    }

private:
    std::unique_ptr<KrgResourceLibrary> m_pLibrary;
    std::unique_ptr<plat::ui::UiSession> m_pSession;
};
const auto* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(new WindowedEnvironment);

class WxBookListTest : public TableTest {
protected:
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
    }

    // The record of a row as the product swap table holds it now.
    std::unique_ptr<KrdSwapDO> Stored(int in_lRow) {
        KrdSwap fresh;
        fresh.SetFolders(m_Swap.GetSourceFolder(), m_Swap.GetProductFolder());
        return fresh.GetRecordAt(in_lRow);
    }

    int RowOfStatus(int in_lStatus) {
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

    KrdSwap m_Swap;
};

TEST_F(WxBookListTest, ShowsTheBooksAndWritesAChoiceMadeInTheDropDownAtOnce) {
    const KrgStringTable& strings = KrgResourceLibrary::GetCurrent()->Strings();
    ShelfLoaderDlg model(strings, m_Swap, 0, false, [](const wstring&) { return 100000.0; });
    const int lRow = RowOfStatus(KrdSwapDO::kStatusNotInstalled);
    const std::unique_ptr<KrdSwapDO> pBefore = Stored(lRow);
    double dRequiredBefore = 0;
    Steps steps({
        [&] {
            const wxGrid* pList = FindInOpenDialog<wxGrid>(1005);
            ASSERT_NE(pList, nullptr);
            const plat::ui::BookListState& state = model.State();
            ASSERT_EQ(pList->GetNumberRows(), static_cast<int>(state.m_Rows.size()));
            ASSERT_GE(pList->GetNumberRows(), 7);
            for (int lShown = 0; lShown < pList->GetNumberRows(); ++lShown) {
                for (int lColumn = 0; lColumn < 3; ++lColumn) {
                    EXPECT_EQ(pList->GetCellValue(lShown, lColumn),
                              plat::ui::FromCp1252(state.m_Rows[static_cast<std::size_t>(lShown)]
                                                       .m_Cells[static_cast<std::size_t>(lColumn)]))
                        << lShown << "," << lColumn;
                }
            }
            EXPECT_EQ(pList->GetColLabelValue(0), plat::ui::FromCp1252(strings.Format(4, {})));
            EXPECT_EQ(FindInOpenDialog<wxStaticText>(1001)->GetLabel(),
                      plat::ui::FromCp1252(strings.Format(12, {model.GetCurrentTotal()})));
            EXPECT_EQ(FindInOpenDialog<wxStaticText>(1002)->GetLabel(),
                      plat::ui::FromCp1252(strings.Format(21, {model.GetRequiredTotal()})));
            dRequiredBefore = model.GetRequiredTotal();
            ClickAt(CellPoint(*pList, lRow, ShelfLoaderDlg::kActionColumn));
        },
        [&] {
            wxGrid* pList = FindInOpenDialog<wxGrid>(1005);
            ASSERT_TRUE(pList->IsCellEditControlShown());
            const wxGridCellEditorPtr editor(
                pList->GetCellEditor(lRow, ShelfLoaderDlg::kActionColumn));
            auto* pCombo = dynamic_cast<wxComboBox*>(editor->GetControl());
            ASSERT_NE(pCombo, nullptr);
            // A book that is not installed: in full, in compact form, leave it.
            ASSERT_EQ(pCombo->GetCount(), 3U);
            EXPECT_EQ(pCombo->GetSelection(), 0);
            pCombo->SetSelection(1);
            pList->DisableCellEditControl();
        },
        [&] {
            const std::unique_ptr<KrdSwapDO> pAfter = Stored(lRow);
            EXPECT_EQ(pAfter->GetAction(), KrdSwapDO::kActionCompact);
            const double dMoved =
                (static_cast<double>(pAfter->SizeForStatus(pAfter->StatusAfterAction())) -
                 static_cast<double>(pBefore->SizeForStatus(pBefore->StatusAfterAction()))) /
                kMB;
            EXPECT_DOUBLE_EQ(model.GetRequiredTotal(), dRequiredBefore + dMoved);
            EXPECT_NE(dMoved, 0.0);
            EXPECT_EQ(FindInOpenDialog<wxStaticText>(1002)->GetLabel(),
                      plat::ui::FromCp1252(strings.Format(21, {model.GetRequiredTotal()})));
            EXPECT_EQ(
                FindInOpenDialog<wxGrid>(1005)->GetCellValue(lRow, ShelfLoaderDlg::kActionColumn),
                plat::ui::FromCp1252(model.State()
                                         .m_Rows[static_cast<std::size_t>(lRow)]
                                         .m_Cells[ShelfLoaderDlg::kActionColumn]));
            ClickOn(OpenDialog()->FindWindow(wxID_CANCEL));
        },
    });
    EXPECT_EQ(model.DoModal(), plat::ui::DialogEnd::Cancel);
    EXPECT_TRUE(steps.Done());
    EXPECT_FALSE(model.IsAgain());
    // Cancel keeps what was written.
    EXPECT_EQ(Stored(lRow)->GetAction(), KrdSwapDO::kActionCompact);
}

// Every cell's whole text fits its column at the dialog's default size (the column grows to
// its widest text): the padding between a text and its size counts as one blank, the margins
// on both sides and an editable cell's arrow are added.
TEST_F(WxBookListTest, EveryColumnShowsItsWholeText) {
    const KrgStringTable& strings = KrgResourceLibrary::GetCurrent()->Strings();
    ShelfLoaderDlg model(strings, m_Swap, 0, false, [](const wstring&) { return 100000.0; });
    bool bChecked = false;
    Steps steps({[&] {
        wxGrid* pList = FindInOpenDialog<wxGrid>(1005);
        wxClientDC dc(pList->GetGridWindow());
        dc.SetFont(pList->GetDefaultCellFont());
        const int lBlank = dc.GetTextExtent(" ").x;
        for (int lRow = 0; lRow < pList->GetNumberRows(); ++lRow) {
            for (int lColumn = 0; lColumn < 3; ++lColumn) {
                wxString text = pList->GetCellValue(lRow, lColumn);
                while (text.Replace("  ", " ") > 0) {
                }
                const int lArrow = lColumn == ShelfLoaderDlg::kActionColumn ? 18 : 0;
                EXPECT_LE(dc.GetTextExtent(text).x + 12 + lArrow + lBlank,
                          pList->GetColSize(lColumn))
                    << lRow << "," << lColumn << ": " << text;
            }
        }
        // The list still fits in the dialog.
        EXPECT_LE(pList->GetRect().GetRight(), OpenDialog()->GetClientSize().x);
        bChecked = true;
        ClickOn(OpenDialog()->FindWindow(wxID_CANCEL));
    }});
    EXPECT_EQ(model.DoModal(), plat::ui::DialogEnd::Cancel);
    EXPECT_TRUE(bChecked);
}

// The keyboard road through the dialog: with the list focused F4 opens the current row's
// action list, Return takes the choice, Tab leaves the list for the buttons and reaches OK,
// and Return there ends the dialog with OK.
TEST_F(WxBookListTest, AKeyboardRoadLeadsThroughTheListToOk) {
    const KrgStringTable& strings = KrgResourceLibrary::GetCurrent()->Strings();
    ShelfLoaderDlg model(strings, m_Swap, 0, false, [](const wstring&) { return 100000.0; });
    const int lRow = RowOfStatus(KrdSwapDO::kStatusNotInstalled);
    wxUIActionSimulator keys;
    int lTabs = 0;
    Steps steps({
        [&] {
            wxGrid* pList = FindInOpenDialog<wxGrid>(1005);
            pList->SetFocus();
            pList->SetGridCursor(lRow, 0);
            keys.Char(WXK_F4);
        },
        [&] {
            wxGrid* pList = FindInOpenDialog<wxGrid>(1005);
            ASSERT_TRUE(pList->IsCellEditControlShown()) << "F4 opened no action list";
            EXPECT_EQ(pList->GetGridCursorCol(), ShelfLoaderDlg::kActionColumn);
            const wxGridCellEditorPtr editor(
                pList->GetCellEditor(lRow, ShelfLoaderDlg::kActionColumn));
            auto* pCombo = dynamic_cast<wxComboBox*>(editor->GetControl());
            ASSERT_NE(pCombo, nullptr);
            pCombo->SetSelection(1);
            keys.Char(WXK_RETURN);
        },
        [&] {
            EXPECT_EQ(Stored(lRow)->GetAction(), KrdSwapDO::kActionCompact);
            ASSERT_NE(OpenDialog(), nullptr) << "Return in the action list ended the dialog";
            FindInOpenDialog<wxGrid>(1005)->SetFocus();
            keys.Char(WXK_TAB);
        },
        // Tab on until OK has the focus (the list, then at most the other buttons).
        [&] {
            for (; lTabs < 4 && wxWindow::FindFocus() != OpenDialog()->FindWindow(wxID_OK);
                 ++lTabs) {
                keys.Char(WXK_TAB);
                wxYield();
            }
            ASSERT_EQ(wxWindow::FindFocus(), OpenDialog()->FindWindow(wxID_OK))
                << "Tab never reached OK";
            keys.Char(WXK_RETURN);
        },
    });
    EXPECT_EQ(model.DoModal(), plat::ui::DialogEnd::Ok);
    EXPECT_TRUE(steps.Done());
}

}  // namespace
