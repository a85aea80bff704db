// The insert-disk prompt as the user sees it (layout 141 from libSLRes.so) on a virtual
// display (xvfb-run): OK with a wrong disk in the drive leaves it open, and pointing the drive
// at the right disk closes it without a click.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <string>

#include "installer/DiskSetTestSupport.h"
#include "installer/KrgMessageDlg.h"
#include "installer/KrgModalInsertCD.h"
#include "installer/KrgSwapDlg.h"
#include "installer/WindowedSessionTestSupport.h"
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
    }
    void TearDown() override {
        KrgResourceLibrary::SetCurrent(nullptr);
        DiskSetFixture::TearDown();
    }
};

TEST_F(WxDiskPromptTest, OkDoesNothingOnAWrongDiskAndTheRightDiskClosesThePrompt) {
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

TEST_F(WxDiskPromptTest, OkWithTheRightDiskAndCancelEndThePrompt) {
    Insert(2);
    m_pApp->SetExpectedDisk(2);
    for (const int lButton : {wxID_OK, wxID_CANCEL}) {
        KrgModalInsertCD dialog;
        dialog.SetDrive(u"D:\\");
        const Steps steps({[&] { ClickOn(OpenDialog()->FindWindow(lButton)); }});
        EXPECT_EQ(dialog.DoModal(), lButton == wxID_OK ? InsertDiskEnd::Ok : InsertDiskEnd::Cancel);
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
