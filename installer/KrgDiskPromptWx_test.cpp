// The insert-disk prompt as the user sees it (layout 141 from libSLRes.so) on a virtual
// display (xvfb-run): OK with a wrong disk in the drive says which disk is there and leaves it
// open, pointing the drive at the right disk closes it without a click (also at once after it
// opens, and before), and the whole message is inside the dialog.
#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "installer/DiskSetTestSupport.h"
#include "installer/KrgMessageDlg.h"
#include "installer/KrgModalInsertCD.h"
#include "installer/KrgSwapDlg.h"
#include "installer/WindowedSessionTestSupport.h"
#include "platform/removable/DeviceWatch.h"
#include "platform/ui/HeadlessMessageBoxes.h"
#include "platform/ui/wx/WindowedSession.h"
#include "platform/ui/wx/WxTestDriver.h"

namespace {

using plat::ui::InsertDiskEnd;
using plat::ui::testing::ClickOn;
using plat::ui::testing::FindInOpenDialog;
using plat::ui::testing::OpenDialog;
using plat::ui::testing::Steps;

const auto* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(
    new InstallerWindowedEnvironment("installer_wx_disks_test"));

class WxDiskPromptTest : public quillora::testing::DiskSetFixture {
protected:
    void SetUp() override {
        DiskSetFixture::SetUp();
        KrgResourceLibrary::SetCurrent(m_pLibrary.get());
        // The prompt's own message boxes are recorded, not shown.
        m_pBoxesBefore = plat::ui::InstallMessageBoxes(m_pBoxes);
    }
    void TearDown() override {
        plat::ui::InstallMessageBoxes(m_pBoxesBefore);
        KrgResourceLibrary::SetCurrent(nullptr);
        DiskSetFixture::TearDown();
    }

    std::ostringstream m_BoxOutput;
    std::shared_ptr<plat::ui::HeadlessMessageBoxes> m_pBoxes =
        std::make_shared<plat::ui::HeadlessMessageBoxes>(m_BoxOutput,
                                                         std::vector<plat::ui::MessageAnswer>{});
    std::shared_ptr<plat::ui::MessageBoxes> m_pBoxesBefore;
};

TEST_F(WxDiskPromptTest, OkOnAWrongDiskSaysWhichIsThereAndTheRightDiskClosesThePrompt) {
    m_pApp->SetExpectedDisk(2);
    KrgModalInsertCD dialog;
    dialog.SetDiskSetName(u"Alpha Two");
    dialog.SetDrive(u"D:\\");
    std::string message;
    const Steps steps({
        [&] {
            message = FindInOpenDialog<wxStaticText>(1026)->GetLabel().utf8_string();
            ClickOn(OpenDialog()->FindWindow(wxID_OK));
        },
        [&] {
            EXPECT_NE(OpenDialog(), nullptr) << "OK closed the prompt on a wrong disk";
            ASSERT_EQ(m_pBoxes->Shown().size(), 1u) << "OK on a wrong disk said nothing";
            EXPECT_EQ(m_pBoxes->Shown()[0].m_Text,
                      "Drive D: holds disk 1; the installation needs disk 2 (\"Alpha Two\"). "
                      "Please insert disk 2 and press OK.");
            Insert(3);
        },
        [&] {
            EXPECT_NE(OpenDialog(), nullptr) << "a wrong disk closed the prompt";
            Insert(2);
        },
    });
    EXPECT_EQ(dialog.DoModal(), InsertDiskEnd::Inserted);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(message, "Please insert the disk \"Alpha Two\" into drive D:.");
}

// The drive is re-pointed at the right disk just before the prompt opens (its notice taken
// before the prompt's watch starts), and 0.1 s and 0.5 s after: each time the prompt closes by
// itself, well before the steps run out.
TEST_F(WxDiskPromptTest, ADiskChangeAtTheMomentThePromptOpensIsSeen) {
    m_pApp->SetExpectedDisk(2);
    for (const int lDelay : {0, 100, 500}) {
        SCOPED_TRACE(lDelay);
        Insert(1);
        KrgModalInsertCD dialog;
        dialog.SetDrive(u"D:\\");
        wxTimer later;
        later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { Insert(2); });
        if (lDelay == 0) {
            // The notice of the change goes to whoever pumps first (the main frame, during
            // the install): the prompt gets none.
            Insert(2);
            plat::removable::DeviceWatch::Shared().Pump();
        } else {
            later.StartOnce(lDelay);
        }
        const Steps steps({[] {}, [] {}, [] {}});
        EXPECT_EQ(dialog.DoModal(), InsertDiskEnd::Inserted);
    }
}

// The prompt grows to its message: a long disk-set name is shown whole, every line inside the
// text control and the control inside the dialog.
TEST_F(WxDiskPromptTest, TheWholeMessageIsInsideThePrompt) {
    m_pApp->SetExpectedDisk(2);
    KrgModalInsertCD dialog;
    dialog.SetDiskSetName(u"Quillora Sample Disk Set of the Collected Works and Their Notes");
    dialog.SetDrive(u"D:\\");
    wxString label;
    bool bChecked = false;
    const Steps steps({[&] {
        wxDialog* pDialog = OpenDialog();
        auto* pText = FindInOpenDialog<wxStaticText>(1026);
        label = pText->GetLabel();
        const wxRect client(wxPoint(0, 0), pDialog->GetClientSize());
        const wxRect text = pText->GetRect();
        EXPECT_TRUE(client.Contains(text))
            << "text " << text.x << "," << text.y << " " << text.width << "x" << text.height
            << " in " << client.width << "x" << client.height;
        int lLines = 0;
        int lLineHeight = 0;
        for (const wxString& line : wxSplit(label, '\n', '\0')) {
            const wxSize extent = pText->GetTextExtent(line.empty() ? wxString(" ") : line);
            EXPECT_LE(extent.GetWidth(), text.width) << line;
            lLineHeight = std::max(lLineHeight, extent.GetHeight());
            ++lLines;
        }
        EXPECT_LE(lLines * lLineHeight, text.height);
        bChecked = true;
        ClickOn(pDialog->FindWindow(wxID_CANCEL));
    }});
    EXPECT_EQ(dialog.DoModal(), InsertDiskEnd::Cancel);
    ASSERT_TRUE(bChecked);
    wxString joined = label;
    joined.Replace("\n", " ");
    EXPECT_EQ(joined.utf8_string(),
              "Please insert the disk \"Quillora Sample Disk Set of the Collected Works and Their "
              "Notes\" into drive D:.");
}

// Return with a wrong disk in the drive is OK, not Cancel: the prompt says which disk is there
// and stays open, as after a click on OK; the right disk then closes it.
TEST_F(WxDiskPromptTest, ReturnWithAWrongDiskIsOkAndLeavesThePromptOpen) {
    m_pApp->SetExpectedDisk(2);
    Insert(1);
    KrgModalInsertCD dialog;
    dialog.SetDrive(u"D:\\");
    const Steps steps({
        [] {
            wxUIActionSimulator simulator;
            simulator.MouseMove(OpenDialog()->GetScreenRect().GetPosition() + wxPoint(20, 20));
            wxYield();
            simulator.Char(WXK_RETURN);
        },
        [&] {
            EXPECT_NE(OpenDialog(), nullptr) << "Return closed the prompt on a wrong disk";
            ASSERT_EQ(m_pBoxes->Shown().size(), 1u) << "Return on a wrong disk said nothing";
            EXPECT_NE(m_pBoxes->Shown()[0].m_Text.find("Drive D: holds disk 1;"),
                      std::string::npos);
            Insert(2);
        },
    });
    EXPECT_EQ(dialog.DoModal(), InsertDiskEnd::Inserted);
    EXPECT_TRUE(steps.Done());
}

TEST_F(WxDiskPromptTest, CancelEndsThePromptAndTheDiskDialogWithoutCancelHasOnlyOk) {
    m_pApp->SetExpectedDisk(2);
    {
        KrgModalInsertCD dialog;
        dialog.SetDrive(u"D:\\");
        const Steps steps({[&] { ClickOn(OpenDialog()->FindWindow(wxID_CANCEL)); }});
        EXPECT_EQ(dialog.DoModal(), InsertDiskEnd::Cancel);
    }
    // The family's disk dialog without Cancel has no title and no Cancel button.
    KrgSwapDlg swap(u"Alpha Two", true);
    bool bCancelShown = true;
    std::string title = "?";
    const Steps steps({[&] {
        bCancelShown = OpenDialog()->FindWindow(wxID_CANCEL)->IsShown();
        title = OpenDialog()->GetTitle().utf8_string();
        ClickOn(OpenDialog()->FindWindow(wxID_OK));
    }});
    EXPECT_EQ(swap.DoModal(), InsertDiskEnd::Ok);
    EXPECT_FALSE(bCancelShown);
    EXPECT_EQ(title, "");
}

// The prompt's buttons stand in the platform's order (Cancel before OK here), as in the
// choice and book-by-book dialogs.
TEST_F(WxDiskPromptTest, ThePromptsButtonsStandInThePlatformsOrder) {
    m_pApp->SetExpectedDisk(2);
    KrgModalInsertCD dialog;
    dialog.SetDrive(u"D:\\");
    int lOk = 0;
    int lCancel = 0;
    const Steps steps({[&] {
        wxWindow* pDialog = OpenDialog();
        lOk = pDialog->FindWindow(wxID_OK)->GetScreenPosition().x;
        lCancel = pDialog->FindWindow(wxID_CANCEL)->GetScreenPosition().x;
        ClickOn(pDialog->FindWindow(wxID_CANCEL));
    }});
    EXPECT_EQ(dialog.DoModal(), InsertDiskEnd::Cancel);
    EXPECT_LT(lCancel, lOk);
}

TEST_F(WxDiskPromptTest, TheMessageWindowOpensModelessSizedToItsLines) {
    const KrgMessageDlg window(u"Note", u"first line\nsecond, a longer line");
    ASSERT_TRUE(window.IsShown());
    wxWindow* pShown = nullptr;
    for (wxWindow* pTop : wxTopLevelWindows) {
        if (pTop->IsShown() && pTop->GetLabel() == "Note") {
            pShown = pTop;
        }
    }
    ASSERT_NE(pShown, nullptr);
    auto* pText = dynamic_cast<wxStaticText*>(pShown->FindWindow(XRCID("ID_1025")));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->GetLabel(), "first line\nsecond, a longer line");
    EXPECT_EQ(pText->GetPosition(), wxPoint(26, 33));
    const wxSize client = pShown->GetClientSize();
    EXPECT_EQ(client.GetWidth(), pText->GetSize().GetWidth() + 50);
    EXPECT_EQ(client.GetHeight(), pText->GetSize().GetHeight() + 74);
}

}  // namespace
