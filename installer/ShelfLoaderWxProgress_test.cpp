// The install stage's progress window as the user sees it (layout 134 from libSLRes.so, a
// virtual display under xvfb-run): the main frame runs the install engine on the sample disk set
// and a simulated click on the window's Cancel ends the run after the book in hand.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/KruText.h"
#include "installer/CMainFrame.h"
#include "installer/CShelfLoaderApp.h"
#include "installer/KrdSwapDO.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/KrgShelfLoaderProgress.h"
#include "installer/WindowedSessionTestSupport.h"
#include "installer/testsupport/SampleDiskSet.h"
#include "platform/fs/DriveMap.h"
#include "platform/module/Library.h"
#include "platform/ui/HeadlessMessageBoxes.h"
#include "platform/ui/wx/WindowedSession.h"
#include "platform/ui/wx/WxDialogLayout.h"
#include "platform/ui/wx/WxTestDriver.h"
#include "storage/TableTestSupport.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::EndThreadTables;
using krd::testing::TableTest;

fs::path ProgramFolder() {
    return plat::module::ExecutableFolder().Value();
}

const auto* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(
    new InstallerWindowedEnvironment("installer_wx_progress_test"));

// The progress window on the screen: the shown dialog that is not modal; null when none.
wxDialog* ShownProgressWindow() {
    for (wxWindow* pWindow : wxTopLevelWindows) {
        auto* pDialog = dynamic_cast<wxDialog*>(pWindow);
        if (pDialog != nullptr && !pDialog->IsModal() && pDialog->IsShownOnScreen()) {
            return pDialog;
        }
    }
    return nullptr;
}

// Lets the toolkit work until in_Done holds or a few seconds passed.
template <typename Done>
bool YieldUntil(Done in_Done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!in_Done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return in_Done();
}

// The frame as the program runs it, and a user who acts on the progress window (in_Act) as
// soon as it is on the screen, during the first book's copy.
class ActingFrame : public CMainFrame {
public:
    explicit ActingFrame(std::function<void(wxDialog&)> in_Act) : m_Act(std::move(in_Act)) {}
    bool OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t in_lA,
                    std::int32_t in_lB, std::int32_t in_lC) override {
        const bool bGoOn = CMainFrame::OnProgress(in_lPosition, in_lTotal, in_lA, in_lB, in_lC);
        if (!m_bActed && in_lPosition > 0) {
            m_bActed = true;
            wxDialog* pWindow = nullptr;
            EXPECT_TRUE(YieldUntil([&] { return (pWindow = ShownProgressWindow()) != nullptr; }));
            if (pWindow != nullptr) {
                m_StatusLine =
                    static_cast<wxStaticText*>(plat::ui::FindLayoutControl(*pWindow, 1006))
                        ->GetLabel()
                        .ToStdString();
                m_Act(*pWindow);
            }
        }
        return bGoOn;
    }
    void OnBookNotify(const KrdSwapDO& in_Record) override {
        CMainFrame::OnBookNotify(in_Record);
        m_Books.push_back(NarrowText(in_Record.GetISBN()));
    }

    std::function<void(wxDialog&)> m_Act;
    bool m_bActed = false;
    std::string m_StatusLine;
    std::vector<std::string> m_Books;
};

// A key pressed while the progress window's Cancel has the focus; answers whether the run was
// cancelled within a while.
bool CancelledByKey(wxDialog& io_Window, int in_lKey) {
    wxWindow* pCancel = io_Window.FindWindow(wxID_CANCEL);
    EXPECT_NE(pCancel, nullptr);
    if (pCancel == nullptr) {
        return false;
    }
    io_Window.Raise();
    pCancel->SetFocus();
    YieldUntil([&] { return wxWindow::FindFocus() == pCancel; });
    wxUIActionSimulator().Char(in_lKey);
    return YieldUntil([] { return KrgShelfLoaderProgress::IsCancelled(); });
}

class WxProgressTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        SampleDiskSetOptions options;
        options.m_lBooks = 6;
        options.m_lScaleMB = 12;
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleDiskSet(TempPath("set").string(), options, counts, error)) << error;
        ASSERT_TRUE(plat::fs::DriveMapFolder());
        fs::create_directory_symlink(TempPath("set") / "disk1", m_Prefix.Path() / "drives" / "d:");
        m_pBoxesBefore = plat::ui::InstallMessageBoxes(m_pBoxes);
        EndThreadTables();
    }
    void TearDown() override {
        plat::ui::InstallMessageBoxes(m_pBoxesBefore);
        TableTest::TearDown();
    }

    // The choice stage with option 1 preselected: every book in full.
    void ChooseEveryBookInFull() {
        CShelfLoaderApp app(ProgramFolder());
        std::vector<std::string> arguments = Arguments("FirstStage");
        arguments.insert(arguments.end(), {"0", "1"});
        ASSERT_TRUE(app.InitInstance(arguments));
        CMainFrame frame;
        ASSERT_EQ(frame.OnCreate(), ShelfLoaderExitStatus::kDone);
        EndThreadTables();
        // The choice ends with the one message that says what it recorded.
        ASSERT_EQ(m_pBoxes->Shown().size(), 1u) << m_BoxOutput.str();
        ASSERT_EQ(m_pBoxes->Shown()[0].m_Caption, "Choice recorded");
    }

    std::vector<std::string> Arguments(const char* in_pStage) const {
        return {"ShelfLoader", in_pStage, "D:\\", (TempPath("set") / "product").string()};
    }

    std::ostringstream m_BoxOutput;
    std::shared_ptr<plat::ui::HeadlessMessageBoxes> m_pBoxes =
        std::make_shared<plat::ui::HeadlessMessageBoxes>(m_BoxOutput,
                                                         std::vector<plat::ui::MessageAnswer>{});
    std::shared_ptr<plat::ui::MessageBoxes> m_pBoxesBefore;
};

TEST_F(WxProgressTest, CancelInTheProgressWindowEndsTheRunAfterTheBookInHand) {
    ChooseEveryBookInFull();
    CShelfLoaderApp app(ProgramFolder());
    ASSERT_TRUE(app.InitInstance(Arguments("SecondStage")));
    ActingFrame frame([](wxDialog& io_Window) {
        wxWindow* pCancel = io_Window.FindWindow(wxID_CANCEL);
        EXPECT_NE(pCancel, nullptr);
        if (pCancel != nullptr) {
            plat::ui::testing::ClickOn(pCancel);
            EXPECT_TRUE(YieldUntil([] { return KrgShelfLoaderProgress::IsCancelled(); }));
        }
    });
    EXPECT_EQ(frame.OnCreate(), ShelfLoaderExitStatus::kCancelled);
    EndThreadTables();

    EXPECT_TRUE(frame.m_bActed);
    // The window named what was being done; the run ended with the book in hand, whose copy
    // was undone without a message.
    // The status line counts the books: "Book 1 of <n>: " and the action.
    const std::string action = KrgResourceLibrary::GetCurrent()->Strings().Format(14, {});
    EXPECT_EQ(frame.m_StatusLine.rfind("Book 1 of ", 0), 0u) << frame.m_StatusLine;
    EXPECT_EQ(frame.m_StatusLine.substr(frame.m_StatusLine.size() - action.size() - 2),
              ": " + action);
    ASSERT_EQ(frame.m_Books.size(), 1u);
    EXPECT_FALSE(fs::exists(TempPath("set") / "product" / "Data" / "Books" / frame.m_Books[0]));
    EXPECT_EQ(m_pBoxes->Shown().size(), 1u) << m_BoxOutput.str();
    // The window was hidden by Cancel, and stays so once the run is over.
    EXPECT_EQ(ShownProgressWindow(), nullptr);
}

// Return pressed while the progress window has the focus (a person answering a disk prompt
// that had just closed by itself) does not cancel the install; Escape does.
TEST_F(WxProgressTest, ReturnInTheProgressWindowDoesNotCancelAndEscapeDoes) {
    ChooseEveryBookInFull();
    CShelfLoaderApp app(ProgramFolder());
    ASSERT_TRUE(app.InitInstance(Arguments("SecondStage")));
    bool bCancelledByReturn = true;
    bool bCancelledByEscape = false;
    ActingFrame frame([&](wxDialog& io_Window) {
        bCancelledByReturn = CancelledByKey(io_Window, WXK_RETURN);
        bCancelledByEscape = CancelledByKey(io_Window, WXK_ESCAPE);
    });
    EXPECT_EQ(frame.OnCreate(), ShelfLoaderExitStatus::kCancelled);
    EndThreadTables();
    EXPECT_TRUE(frame.m_bActed);
    EXPECT_FALSE(bCancelledByReturn);
    EXPECT_TRUE(bCancelledByEscape);
}

}  // namespace
