// The installer's windowed dialogs on a virtual display (the test is started through xvfb-run):
// their layouts come from the resource library libSLRes.so beside the test, as in the
// installer. Each dialog runs modally while a step list, driven by a timer, looks at it and acts
// on it as a user would (simulated mouse clicks and keys) or through the controls' own events.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/SLRes/SLResApi.h"
#include "platform/module/Library.h"
#include "platform/ui/StopRequest.h"
#include "platform/ui/wx/WindowedSession.h"
#include "platform/ui/wx/WxBookListDialog.h"
#include "platform/ui/wx/WxChoiceDialog.h"
#include "platform/ui/wx/WxDialogLayout.h"
#include "platform/ui/wx/WxTestDriver.h"

namespace plat::ui {
namespace {

using testing::CellPoint;
using testing::ClickAt;
using testing::ClickOn;
using testing::OpenDialog;
using testing::Steps;

// The layouts of the resource library built beside this test.
class ResourceLibraryLayouts {
public:
    // Loads the library from the test executable's folder and binds the function that hands out
    // layouts. If the load fails, the expectation records it and m_pTemplate stays null, so Source
    // answers with empty documents instead of calling through a null pointer.
    ResourceLibraryLayouts() {
        const Result<std::filesystem::path> folder = module::ExecutableFolder();
        Result<module::Library> library =
            module::Library::LoadFile(folder.Value() / "libSLRes.so", "SLRes.dll");
        EXPECT_TRUE(library) << library.Message();
        if (library) {
            m_pLibrary = std::make_unique<module::Library>(std::move(library).Value());
            m_pTemplate =
                m_pLibrary->Bind<SLResDialogTemplateFunction>("SLResDialogTemplate").Value();
        }
    }
    // The returned function captures this, so the object has to outlive it. The text is copied by
    // the length the library reports, and a null answer becomes an empty string, which
    // LoadDialogLayout reports as NotFound.
    DialogLayoutSource Source() const {
        return [this](int in_lTemplate) {
            unsigned lSize = 0;
            const char* pText =
                m_pTemplate != nullptr ? m_pTemplate(in_lTemplate, &lSize) : nullptr;
            return pText != nullptr ? std::string(pText, lSize) : std::string();
        };
    }

private:
    // Holds the library for as long as m_pTemplate, which was bound through it, may be called.
    std::unique_ptr<module::Library> m_pLibrary;
    SLResDialogTemplateFunction* m_pTemplate = nullptr;
};

// One windowed session for the whole test program.
class WindowedEnvironment : public ::testing::Environment {
public:
    // The layouts are created before the session because the session is given their source. Tests
    // reach the same object through s_pLayouts.
    void SetUp() override {
        testing::PrepareWindowedTestProcess();
        s_pLayouts = new ResourceLibraryLayouts;
        // Static storage keeps the argument array valid after SetUp returns. It ends in a null
        // pointer as main's does, and the count of 1 leaves that entry out.
        static char name[] = "platform_ui_wx_dialogs_test";
        static char* argv[] = {name, nullptr};
        Result<std::unique_ptr<UiSession>> session =
            StartWindowedSession(1, argv, s_pLayouts->Source());
        ASSERT_TRUE(session) << session.Message();
        m_pSession = std::move(session).Value();
    }
    void TearDown() override {
        // The session goes first, since the layout source it was given calls into the object
        // deleted next.
        m_pSession.reset();
        delete s_pLayouts;
    }
    static ResourceLibraryLayouts* s_pLayouts;

private:
    std::unique_ptr<UiSession> m_pSession;
};
ResourceLibraryLayouts* WindowedEnvironment::s_pLayouts = nullptr;
// Registering from a static initialiser puts the environment in place before the tests run.
// GoogleTest owns the object and deletes it, so nothing here does.
const auto* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(new WindowedEnvironment);

// For use inside steps, while a dialog is open. Steps look their controls up afresh instead of
// passing pointers on, because the windows last no longer than the dialog's Run.
template <typename Control>
Control* Find(int in_lNumber) {
    return testing::FindInOpenDialog<Control>(in_lNumber);
}

// ---- layouts ---------------------------------------------------------------------------------

TEST(WxDialogLayoutTest, TheResourceLibraryCarriesBothLayoutsWithEveryNumberedControl) {
    const DialogLayoutSource source = WindowedEnvironment::s_pLayouts->Source();
    const std::vector<int> choice = {1001, 1011, 1012, 1013, 1015, 1016,
                                     1019, 1020, 1021, 1022, 1023, 1024};
    const std::vector<int> bookList = {3, 1000, 1001, 1002, 1005};
    // Pairs a template number with the control numbers that the dialog code relies on; a number
    // added to a dialog's code belongs in its list here as well.
    for (const auto& [lTemplate, controls] : {std::pair{137, choice}, std::pair{133, bookList}}) {
        SCOPED_TRACE(lTemplate);
        // A new object for each pass, as a wxDialog can be created from a layout just once.
        wxDialog dialog;
        const Status loaded = LoadDialogLayout(source, lTemplate, controls, nullptr, dialog);
        ASSERT_TRUE(loaded) << loaded.Message();
        // OK and Cancel are found by their stock wxWidgets ids and not through LayoutControlId, so
        // the numbered lists above do not cover them.
        EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
        EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    }
    // An unknown template gives an empty text and no error of its own; LoadDialogLayout depends on
    // that to tell NotFound from Corrupt.
    EXPECT_TRUE(source(999).empty());
}

// Each case gets one stage further than the one before: no text, text that does not parse, a
// resource without the dialog, and a dialog without one of the controls. The expected messages are
// fragments, so the wording around them may change.
TEST(WxDialogLayoutTest, AMissingOrBrokenLayoutIsReportedWithWhatIsWrong) {
    // The real layout serves the last case: 1011 is found in it, so the check gets past the first
    // number and fails at 4711.
    const std::string dialog137 = WindowedEnvironment::s_pLayouts->Source()(137);
    struct Case {
        const char* m_pName;
        std::string m_Document;
        std::vector<int> m_Controls;
        ErrorCode m_Code;
        const char* m_pMessage;
    };
    const std::vector<Case> cases = {
        {"none", "", {}, ErrorCode::NotFound, "dialog layout 137 is not in"},
        {"not XML", "<resource><object", {}, ErrorCode::Corrupt, "not an XML document"},
        {"no dialog",
         "<?xml version=\"1.0\"?><resource xmlns=\"http://www.wxwidgets.org/wxxrc\"/>",
         {},
         ErrorCode::Corrupt,
         "has no dialog named ID_137"},
        {"control missing", dialog137, {1011, 4711}, ErrorCode::Corrupt, "lacks control 4711"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        wxDialog dialog;
        // The source ignores the number it is asked for, so the messages name 137 whatever the
        // document holds.
        const Status loaded = LoadDialogLayout([&](int) { return test.m_Document; }, 137,
                                               test.m_Controls, nullptr, dialog);
        EXPECT_EQ(loaded.Code(), test.m_Code);
        EXPECT_NE(loaded.Message().find(test.m_pMessage), std::string::npos) << loaded.Message();
    }
}

// ---- the choice dialog -----------------------------------------------------------------------

ChoiceDialogContent FourRows() {
    // Row 3 gets no size text because the dialog has no size control for it. Fields not set here
    // keep their defaults, and tests change them on the returned copy.
    ChoiceDialogContent content;
    content.m_Rows[0].m_SizeText = "310 MB";
    content.m_Rows[1].m_SizeText = "820 MB";
    content.m_Rows[2].m_SizeText = "120 MB";
    return content;
}

// The position is relative to the parent window, so the result compares only with controls that
// have the same parent.
int Bottom(const wxWindow* in_pWindow) {
    return in_pWindow->GetPosition().y + in_pWindow->GetSize().y;
}

TEST(WxChoiceDialogTest, OpensWithTheRowsOfTheContentAndAnswersTheClickedRowOnOk) {
    ChoiceDialogContent content = FourRows();
    content.m_Rows[1].m_bShown = false;    // full row hidden: the rows below move up
    content.m_Rows[2].m_bEnabled = false;  // compact row does not fit
    // The byte E0 is "à" in code page 1252. The label is compared below with C3 A0, the same
    // letter in UTF-8, so a text passed on without conversion would fail.
    content.m_DefaultRowText = "Every book in full \xE0 la carte";
    content.m_lSelection = 3;
    // No such file exists, so ShowPicture returns early; the dialog has to open all the same.
    content.m_PicturePath = "/nonexistent/dialog.bmp";
    // The steps have to be set up before Run, which blocks until the dialog closes. They run
    // inside its modal loop, so the last one must close the dialog or the test would hang.
    Steps steps({
        [] {
            // Selection 3 is the row of button 1012, although that is not the highest button
            // number.
            EXPECT_TRUE(Find<wxRadioButton>(1012)->GetValue());
            EXPECT_FALSE(Find<wxRadioButton>(1011)->GetValue());
            // Button, text and size of row 1. All three must go, or a stray label would stay
            // behind and keep its space.
            for (const int lHidden : {1013, 1023, 1020}) {
                EXPECT_FALSE(Find<wxWindow>(lHidden)->IsShown()) << lHidden;
            }
            // Button, text and size of row 2: disabled but still visible, which shows that the two
            // flags of a row act independently.
            for (const int lDisabled : {1015, 1024, 1021}) {
                EXPECT_TRUE(Find<wxWindow>(lDisabled)->IsShown()) << lDisabled;
                EXPECT_FALSE(Find<wxWindow>(lDisabled)->IsEnabled()) << lDisabled;
            }
            EXPECT_TRUE(Find<wxWindow>(1011)->IsEnabled());
            EXPECT_TRUE(Find<wxWindow>(1012)->IsEnabled());
            EXPECT_EQ(Find<wxStaticText>(1019)->GetLabel(), "310 MB");
            EXPECT_EQ(Find<wxStaticText>(1021)->GetLabel(), "120 MB");
            EXPECT_EQ(Find<wxStaticText>(1022)->GetLabel(),
                      wxString::FromUTF8("Every book in full \xC3\xA0 la carte"));
            EXPECT_TRUE(Find<wxRadioButton>(1011)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
            // The compact row sits where the full row would have been: right under the
            // default row's text.
            const int lGap = Find<wxWindow>(1015)->GetPosition().y - Bottom(Find<wxWindow>(1022));
            // Zero or more rules out an overlap. At most 12 pixels leaves room for spacing but not
            // for a hidden row that still takes up its place.
            EXPECT_GE(lGap, 0);
            EXPECT_LE(lGap, 12);
            ClickOn(Find<wxWindow>(1011));
        },
        [] {
            // Checked in a step of its own so that the event loop can handle the simulated click
            // first.
            EXPECT_TRUE(Find<wxRadioButton>(1011)->GetValue());
            ClickOn(OpenDialog()->FindWindow(wxID_OK));
        },
    });
    const ChoiceDialogAnswer answer = ActiveChoiceDialog()->Run(content);
    // A dialog that closed too early would leave steps unrun and their expectations unchecked, so
    // this is tested apart from the answer.
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(answer.m_End, DialogEnd::Ok);
    // The run began with row 3 selected, so this answer can only come from reading the buttons
    // back after OK.
    EXPECT_EQ(answer.m_lSelection, ChoiceDialogContent::kDefaultRow);
}

TEST(WxChoiceDialogTest, WithBothSizeRowsHiddenBookByBookFollowsTheDefaultRowAndCancelCloses) {
    ChoiceDialogContent content = FourRows();
    // Hides rows 1 and 2, the two between the default row and book-by-book, so button 1012 should
    // come right under text 1022.
    content.m_Rows[1].m_bShown = false;
    content.m_Rows[2].m_bShown = false;
    content.m_lSelection = 0;
    Steps steps({
        [] {
            const int lGap = Find<wxWindow>(1012)->GetPosition().y - Bottom(Find<wxWindow>(1022));
            EXPECT_GE(lGap, 0);
            EXPECT_LE(lGap, 12);
            ClickOn(Find<wxWindow>(1012));  // changed, then cancelled
        },
        [] { ClickOn(OpenDialog()->FindWindow(wxID_CANCEL)); },
    });
    const ChoiceDialogAnswer answer = ActiveChoiceDialog()->Run(content);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(answer.m_End, DialogEnd::Cancel);
    // Button 1012 was clicked, but Run reads the buttons only after OK, so Cancel gives back the 0
    // that came in.
    EXPECT_EQ(answer.m_lSelection, 0);
}

// ---- the book-by-book dialog -----------------------------------------------------------------

// A controller that shows three books and records what the dialog asks of it. A choice writes
// the action's cell and moves the required total by the item data (a stand-in for megabytes).
class RecordingController : public BookListController {
public:
    RecordingController() {
        m_State.m_ColumnTitles = {"Book", "Installed now", "Action"};
        for (const char* pBook : {"Atlas", "Birds", "Comets"}) {
            m_State.m_Rows.push_back(
                {{pBook, std::string("Not installed") + std::string(kRightPartMarker) + "0 MB",
                  std::string("Leave as it is") + std::string(kRightPartMarker) + "0 MB"},
                 3});
        }
        m_State.m_FreeText = "Free space: 500 MB";
        m_State.m_CurrentText = "The books take 0 MB now";
        ShowRequired();
    }

    // The action column takes what the first two leave, less 4 pixels: a list of 400 with columns
    // of 150 and 120 gives it 126. The count lets a test tell that the call came once, or not at
    // all when the layout fails to load.
    void Initialise(const BookListLayout& in_Layout) override {
        m_Layout = in_Layout;
        ++m_lInitialised;
        m_State.m_ColumnWidths = {in_Layout.m_lFirstColumnWidth, in_Layout.m_lSecondColumnWidth,
                                  in_Layout.m_lListWidth - in_Layout.m_lFirstColumnWidth -
                                      in_Layout.m_lSecondColumnWidth - 4};
    }
    const BookListState& State() const override { return m_State; }
    bool IsColumnEditable(int in_lColumn) const override { return in_lColumn == 2; }
    // The request is recorded before the column is checked, so an empty m_Opened proves that the
    // dialog did not ask at all, not even for a column that has no drop-down.
    std::optional<DropDown> OpenDropDown(int in_lRow, int in_lColumn) override {
        m_Opened.emplace_back(in_lRow, in_lColumn);
        if (in_lColumn != 2) {
            return std::nullopt;
        }
        DropDown dropDown;
        dropDown.m_Items = {
            {"Install in full" + std::string(kRightPartMarker) + "40 MB", 1},
            {"Install in compact form" + std::string(kRightPartMarker) + "10 MB", 2},
            {"Leave as it is" + std::string(kRightPartMarker) + "0 MB", 3}};
        // An index into m_Items counted from 0, not an item data value: 2 is "Leave as it is",
        // whose item data is 3.
        dropDown.m_lSelected = 2;
        return dropDown;
    }
    // An edit without a text was abandoned: it is recorded, but the model stays as it is. With a
    // text, the total grows by 40 for item data 1, by 10 for 2 and by nothing for others. Choices
    // add up even on the same row, so item 1 followed by item 2 gives 50.
    void EndEdit(const CellEdit& in_Edit) override {
        m_Edits.push_back(in_Edit);
        if (in_Edit.m_Text) {
            BookListRow& row = m_State.m_Rows[static_cast<std::size_t>(in_Edit.m_lRow)];
            row.m_Cells[2] = *in_Edit.m_Text;
            m_lRequired += in_Edit.m_lItemData == 1 ? 40 : in_Edit.m_lItemData == 2 ? 10 : 0;
            ShowRequired();
        }
    }
    void UpdateFreeText() override { ++m_lFreeUpdates; }
    // Refuses the first m_lRefusals presses. With 1, the first press compares 1 > 1 and is
    // refused, the second 2 > 1 and is accepted; with 0 the first press is accepted.
    bool AcceptOk() override { return ++m_lOkPresses > m_lRefusals; }
    void PressAgain() override { ++m_lAgainPresses; }

    // Public so that tests can alter the state before Run and read the records during and after
    // it.
    BookListState m_State;
    BookListLayout m_Layout;
    int m_lInitialised = 0;
    std::vector<std::pair<int, int>> m_Opened;
    std::vector<CellEdit> m_Edits;
    int m_lRequired = 0;
    int m_lFreeUpdates = 0;
    int m_lOkPresses = 0;
    int m_lRefusals = 0;
    int m_lAgainPresses = 0;

private:
    // The text does not follow m_lRequired by itself, so this has to be called after each change
    // of the number.
    void ShowRequired() {
        m_State.m_RequiredText =
            "After the install they will take " + std::to_string(m_lRequired) + " MB";
    }
};

// Builds the value expected from GetCellValue, which still holds the marker: splitting the text is
// a matter of drawing, not of the grid's contents.
wxString RightPart(const std::string& in_Left, const std::string& in_Right) {
    return wxString::FromUTF8(in_Left + std::string(kRightPartMarker) + in_Right);
}

TEST(WxBookListDialogTest, ShowsTheModelAndAppliesAChoiceMadeInTheDropDown) {
    RecordingController controller;
    // The steps refer to the controller, so it is declared before them and destroyed after them.
    Steps steps({
        [&] {
            EXPECT_EQ(controller.m_lInitialised, 1);
            EXPECT_GT(controller.m_Layout.m_lFirstColumnWidth, 0);
            EXPECT_GT(controller.m_Layout.m_lSecondColumnWidth, 0);
            // What the list has beyond the first two columns is the room for the action column, so
            // it must be strictly wider than their sum.
            EXPECT_GT(
                controller.m_Layout.m_lListWidth,
                controller.m_Layout.m_lFirstColumnWidth + controller.m_Layout.m_lSecondColumnWidth);
            ASSERT_TRUE(controller.m_Layout.m_Measure);
            EXPECT_GT(controller.m_Layout.m_Measure("MMMM"), controller.m_Layout.m_Measure("M"));
            const wxGrid* pList = Find<wxGrid>(1005);
            // A failed ASSERT in a step leaves that step, not the test. Here it keeps the lines
            // below from using a null grid.
            ASSERT_NE(pList, nullptr);
            ASSERT_EQ(pList->GetNumberRows(), 3);
            ASSERT_EQ(pList->GetNumberCols(), 3);
            EXPECT_EQ(pList->GetColLabelValue(2), "Action");
            EXPECT_EQ(pList->GetCellValue(1, 0), "Birds");
            EXPECT_EQ(pList->GetCellValue(1, 1), RightPart("Not installed", "0 MB"));
            EXPECT_EQ(pList->GetCellValue(2, 2), RightPart("Leave as it is", "0 MB"));
            // Read-only follows the controller's IsColumnEditable, which is true for column 2
            // alone.
            EXPECT_TRUE(pList->IsReadOnly(1, 0));
            EXPECT_TRUE(pList->IsReadOnly(1, 1));
            EXPECT_FALSE(pList->IsReadOnly(1, 2));
            EXPECT_EQ(Find<wxStaticText>(1000)->GetLabel(), "Free space: 500 MB");
            EXPECT_EQ(Find<wxStaticText>(1001)->GetLabel(), "The books take 0 MB now");
            EXPECT_EQ(Find<wxStaticText>(1002)->GetLabel(),
                      "After the install they will take 0 MB");
            EXPECT_TRUE(Find<wxWindow>(3)->IsShown());
            // A click on the status cell selects the row without a drop-down.
            ClickAt(CellPoint(*pList, 0, 1));
        },
        [&] {
            const wxGrid* pList = Find<wxGrid>(1005);
            // The click went to column 1, so finding column 0 selected shows that the whole row
            // was taken.
            EXPECT_TRUE(pList->IsInSelection(0, 0));
            EXPECT_TRUE(controller.m_Opened.empty());
            EXPECT_FALSE(pList->IsCellEditControlShown());
            // A click on the action cell of the second book opens its drop-down.
            ClickAt(CellPoint(*pList, 1, 2));
        },
        [&] {
            wxGrid* pList = Find<wxGrid>(1005);
            ASSERT_EQ(controller.m_Opened.size(), 1U);
            // Row and column count from 0, so this is the second book's action cell.
            EXPECT_EQ(controller.m_Opened[0], std::make_pair(1, 2));
            ASSERT_TRUE(pList->IsCellEditControlShown());
            // GetCellEditor hands out a counted reference; the smart pointer gives it back when
            // the step ends.
            const wxGridCellEditorPtr editor(pList->GetCellEditor(1, 2));
            auto* pCombo = dynamic_cast<wxComboBox*>(editor->GetControl());
            ASSERT_NE(pCombo, nullptr);
            ASSERT_EQ(pCombo->GetCount(), 3U);
            EXPECT_EQ(pCombo->GetSelection(), 2);  // the controller's preselection
            // The user picks the compact item; the edit ends as when the drop-down loses the
            // focus.
            pCombo->SetSelection(1);
            // SetSelection sends no event, so the choice reaches the controller through the end of
            // the edit.
            pList->DisableCellEditControl();
        },
        [&] {
            const wxGrid* pList = Find<wxGrid>(1005);
            // Exactly one edit: reporting the same end twice would add the megabytes twice.
            ASSERT_EQ(controller.m_Edits.size(), 1U);
            const CellEdit& edit = controller.m_Edits[0];
            EXPECT_EQ(edit.m_lRow, 1);
            EXPECT_EQ(edit.m_lColumn, 2);
            ASSERT_TRUE(edit.m_Text.has_value());
            EXPECT_EQ(*edit.m_Text,
                      "Install in compact form" + std::string(kRightPartMarker) + "10 MB");
            // The chosen item has index 1 and item data 2, so an index passed on in place of the
            // item data would be caught here.
            EXPECT_EQ(edit.m_lItemData, 2);
            // EndEdit changed the controller's state and not the grid. The new cell and the total,
            // 0 + 10 MB, show that the dialog takes the state over again after an edit.
            EXPECT_EQ(pList->GetCellValue(1, 2), RightPart("Install in compact form", "10 MB"));
            EXPECT_EQ(Find<wxStaticText>(1002)->GetLabel(),
                      "After the install they will take 10 MB");
            ClickOn(OpenDialog()->FindWindow(wxID_CANCEL));
        },
    });
    EXPECT_EQ(ActiveBookListDialog()->Run(controller), DialogEnd::Cancel);
    EXPECT_TRUE(steps.Done());
    // Cancel must close the dialog without asking the controller to accept anything.
    EXPECT_EQ(controller.m_lOkPresses, 0);
    EXPECT_EQ(controller.m_lAgainPresses, 0);
}

TEST(WxBookListDialogTest, EscapeAndClicksOutsideTheRowsChangeNothing) {
    RecordingController controller;
    Steps steps({
        [&] {
            wxGrid* pList = Find<wxGrid>(1005);
            // Below the last row: nothing happens, not even a deselection.
            pList->SelectRow(2);
            // The point lies three row heights under the last row. With rows of 20 pixels the
            // third ends at y 59 and the point is at 119. CellToRect ignores scrolling, so the
            // position is converted to window and then to screen coordinates.
            const wxRect last = pList->CellToRect(2, 2);
            const wxPoint below =
                pList->GetGridWindow()->ClientToScreen(pList->CalcScrolledPosition(
                    wxPoint(last.x + last.width / 2, last.GetBottom() + 3 * last.height)));
            // A point beyond the grid's own window would hit something else, and the test would
            // then prove nothing about the empty area.
            ASSERT_LT(pList->GetGridWindow()->ScreenToClient(below).y,
                      pList->GetGridWindow()->GetClientSize().y);
            ClickAt(below);
        },
        [&] {
            const wxGrid* pList = Find<wxGrid>(1005);
            // Row 2 was selected by the step before and has to remain so.
            EXPECT_TRUE(pList->IsInSelection(2, 0));
            EXPECT_TRUE(controller.m_Opened.empty());
            ClickAt(CellPoint(*pList, 0, 2));
        },
        [&] {
            ASSERT_TRUE(Find<wxGrid>(1005)->IsCellEditControlShown());
            wxUIActionSimulator().Char(WXK_ESCAPE);
        },
        [&] {
            const wxGrid* pList = Find<wxGrid>(1005);
            EXPECT_FALSE(pList->IsCellEditControlShown());
            // An edit left by Escape is still reported once, but without a text, so the controller
            // learns that the drop-down has closed.
            ASSERT_EQ(controller.m_Edits.size(), 1U);
            EXPECT_FALSE(controller.m_Edits[0].m_Text.has_value());
            EXPECT_EQ(pList->GetCellValue(0, 2), RightPart("Leave as it is", "0 MB"));
            EXPECT_EQ(controller.m_lRequired, 0);
            // Escape closed the drop-down, not the dialog.
            ASSERT_NE(OpenDialog(), nullptr);
            ClickOn(OpenDialog()->FindWindow(wxID_CANCEL));
        },
    });
    EXPECT_EQ(ActiveBookListDialog()->Run(controller), DialogEnd::Cancel);
    EXPECT_TRUE(steps.Done());
}

// A title far wider than the screen: the dialog grows no wider than the screen, the status and
// action columns stay whole and on it, and the title's column takes what is left.
TEST(WxBookListDialogTest, ALongTitleGrowsTheDialogNoWiderThanTheScreen) {
    RecordingController controller;
    // Set before Run, so that the dialog already meets the long title when it works out its size
    // on opening.
    controller.m_State.m_Rows[1].m_Cells[0] = std::string(180, 'W') + " of the Birds";
    Steps steps({[&] {
        wxDialog* pDialog = OpenDialog();
        // The client area leaves out panels and task bars, which makes it a tighter limit than the
        // full display.
        const wxRect screen = wxDisplay(0U).GetClientArea();
        EXPECT_LE(pDialog->GetSize().x, screen.width);
        const wxGrid* pList = Find<wxGrid>(1005);
        // The right edge of the action column lies inside the list's window.
        const int lColumnsRight = pList->GetRowLabelSize() + pList->GetColSize(0) +
                                  pList->GetColSize(1) + pList->GetColSize(2);
        // The row label width stands on both sides and cancels out: the three columns together
        // must fit the list's client width.
        EXPECT_LE(lColumnsRight, pList->GetClientSize().x + pList->GetRowLabelSize());
        // Narrower than the measured title, so this column is the one that gave way.
        EXPECT_LT(pList->GetColSize(0),
                  controller.m_Layout.m_Measure(controller.m_State.m_Rows[1].m_Cells[0]));
        EXPECT_GE(pList->GetColSize(2), controller.m_Layout.m_Measure("Install in full"));
        // The totals move with the grown columns: the required total stays under the current
        // one, at the status column's left edge.
        const int lStatusLeft = pList->GetPosition().x + pList->GetColSize(0);
        EXPECT_EQ(Find<wxWindow>(1001)->GetPosition().x, lStatusLeft);
        EXPECT_EQ(Find<wxWindow>(1002)->GetPosition().x, lStatusLeft);
        ClickOn(pDialog->FindWindow(wxID_CANCEL));
    }});
    EXPECT_EQ(ActiveBookListDialog()->Run(controller), DialogEnd::Cancel);
    EXPECT_TRUE(steps.Done());
}

TEST(WxBookListDialogTest, OkClosesOnlyWhenTheControllerAcceptsAndAgainEndsWithAgain) {
    {
        RecordingController controller;
        // One refusal: the first OK must leave the dialog open and the second must close it.
        controller.m_lRefusals = 1;
        Steps steps({
            [] { ClickOn(OpenDialog()->FindWindow(wxID_OK)); },
            [&] {
                // This step gets to run on an open dialog because the refused press did not end
                // it.
                EXPECT_EQ(controller.m_lOkPresses, 1);  // refused: still open
                ClickOn(OpenDialog()->FindWindow(wxID_OK));
            },
        });
        EXPECT_EQ(ActiveBookListDialog()->Run(controller), DialogEnd::Ok);
        // Two presses also prove that both steps ran, so Done is not asked here.
        EXPECT_EQ(controller.m_lOkPresses, 2);
    }
    {
        RecordingController controller;
        Steps steps({[] { ClickOn(Find<wxWindow>(3)); }});
        EXPECT_EQ(ActiveBookListDialog()->Run(controller), DialogEnd::Again);
        // The controller is told of the press once, in addition to the Again that Run returns.
        EXPECT_EQ(controller.m_lAgainPresses, 1);
    }
    {
        // A preselected book-by-book run has no "choose again" button.
        RecordingController controller;
        controller.m_State.m_bAgainShown = false;
        Steps steps({[] {
            // The button is hidden and not removed, so it can still be found and asked.
            EXPECT_FALSE(Find<wxWindow>(3)->IsShown());
            ClickOn(OpenDialog()->FindWindow(wxID_CANCEL));
        }});
        EXPECT_EQ(ActiveBookListDialog()->Run(controller), DialogEnd::Cancel);
    }
}

// Ctrl-C or SIGTERM while a dialog is open ends it as Cancel does, without a click and without
// a second request; nothing the dialog holds is taken as confirmed.
TEST(WxDialogsTest, AStopRequestEndsAnOpenDialogAsCancel) {
    // Comes before the first raise, because by default either signal would end the test program.
    CatchStopRequests();
    for (const int lSignal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(lSignal);
        {
            // The signal is raised from inside the modal loop, and no step clicks anything
            // afterwards. That Run returns at all is therefore already part of the proof.
            Steps steps({[lSignal] { std::raise(lSignal); }});
            const ChoiceDialogAnswer answer = ActiveChoiceDialog()->Run(FourRows());
            EXPECT_EQ(answer.m_End, DialogEnd::Cancel);
            EXPECT_TRUE(steps.Done());
            // Clears the request, so that the next dialog opens without one pending.
            ForgetStopRequest();
        }
        {
            RecordingController controller;
            Steps steps({[lSignal] { std::raise(lSignal); }});
            EXPECT_EQ(ActiveBookListDialog()->Run(controller), DialogEnd::Cancel);
            EXPECT_TRUE(steps.Done());
            // Stopping must not pass through the OK path, where the controller could take the
            // choices as accepted.
            EXPECT_EQ(controller.m_lOkPresses, 0);
            ForgetStopRequest();
        }
    }
}

TEST(WxDialogsTest, WithoutLayoutsTheDialogsAnswerCancel) {
    ::testing::internal::CaptureStderr();
    // Constructed directly and not taken from ActiveChoiceDialog, so that it can be given a source
    // without layouts. No steps are needed: the load fails before a window is shown, and Run
    // returns at once.
    const ChoiceDialogAnswer answer =
        WxChoiceDialog([](int) { return std::string(); }).Run(FourRows());
    RecordingController controller;
    EXPECT_EQ(WxBookListDialog([](int) { return std::string(); }).Run(controller),
              DialogEnd::Cancel);
    // Ends the capture and returns what both dialogs wrote, so one text is searched for two
    // messages.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.m_End, DialogEnd::Cancel);
    EXPECT_NE(errors.find("choice dialog cannot be shown: dialog layout 137"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("book-by-book dialog cannot be shown: dialog layout 133"),
              std::string::npos)
        << errors;
    // The controller is not touched when the layout is missing, so it need not undo anything.
    EXPECT_EQ(controller.m_lInitialised, 0);
}

}  // namespace
}  // namespace plat::ui
