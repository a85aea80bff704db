// Runs on a virtual display (the test is started through xvfb-run). The boxes are native GTK
// dialogs; the test answers them as a user would, with the pointer on the dialog (which opens
// at the top left corner of a screen without a window manager, and takes the keyboard where
// the pointer is) and a press of Return, the key of the default button.
#include "platform/ui/wx/WindowedSession.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/ui/StopRequest.h"

namespace plat::ui {
namespace {

void AssertToStandardError(const wxString& in_File, int in_lLine, const wxString& in_Function,
                           const wxString& in_Condition, const wxString& in_Message) {
    std::fprintf(stderr, "wx assertion %s:%d %s: %s %s\n", in_File.utf8_str().data(), in_lLine,
                 in_Function.utf8_str().data(), in_Condition.utf8_str().data(),
                 in_Message.utf8_str().data());
}

// Presses Return with the pointer on the open dialog, every 300 ms until the box is answered
// (the first presses may come before the dialog is on the screen).
class ReturnPresser {
public:
    ReturnPresser() {
        m_Timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            wxUIActionSimulator simulator;
            simulator.MouseMove(8, 8);
            wxYield();
            simulator.Char(WXK_RETURN);
            ++m_lPresses;
        });
        m_Timer.Start(300);
    }
    int Presses() const { return m_lPresses; }

private:
    wxTimer m_Timer;
    int m_lPresses = 0;
};

TEST(WindowedSessionTest, MessageBoxesOpenAsDialogsAndCloseOnTheirDefaultButton) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    wxSetAssertHandler(&AssertToStandardError);
    char name[] = "platform_ui_wx_test";
    char* argv[] = {name, nullptr};
    Result<std::unique_ptr<UiSession>> session = StartWindowedSession(1, argv);
    ASSERT_TRUE(session) << session.Message();
    ASSERT_NE(wxTheApp, nullptr);
    ASSERT_NE(wxTheApp->GetTopWindow(), nullptr);
    EXPECT_FALSE(wxTheApp->GetTopWindow()->IsShown());  // the frame stays hidden
    EXPECT_THROW((void)StartWindowedSession(1, argv), UsageError);

    {
        ReturnPresser presser;
        EXPECT_EQ(ShowMessageBox({"ShelfLoader", "The table C:\\Data\\swap cannot be opened.",
                                  MessageButtons::Ok, MessageIcon::Error}),
                  MessageAnswer::Ok);
        EXPECT_GE(presser.Presses(), 1);
    }
    {
        // Return on a question answers No: the default button of a Yes/No box.
        ReturnPresser presser;
        EXPECT_EQ(ShowMessageBox({"Disk 2",
                                  "Give up disk \xAB"
                                  "Books 2\xBB?",
                                  MessageButtons::YesNo, MessageIcon::Exclamation}),
                  MessageAnswer::No);
    }

    {
        // Ctrl-C or SIGTERM while a question is open closes it with its default answer, as
        // closing its window does, without a press: the caller ends as Cancel ends.
        CatchStopRequests();
        for (const int lSignal : {SIGINT, SIGTERM}) {
            wxTimer raiser;
            raiser.Bind(wxEVT_TIMER, [lSignal](wxTimerEvent&) { std::raise(lSignal); });
            raiser.StartOnce(300);
            EXPECT_EQ(ShowMessageBox({"Disk not inserted", "Give up the disk \"Books 2\"?",
                                      MessageButtons::YesNo, MessageIcon::Exclamation}),
                      MessageAnswer::No)
                << lSignal;
            EXPECT_TRUE(IsStopRequested());
            ForgetStopRequest();
        }
    }

    session->reset();
    // The session put back what was installed before it: no boxes, so a box goes to standard
    // error unseen by any window.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox({"c", "after the session", MessageButtons::Ok, MessageIcon::None}),
              MessageAnswer::Ok);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("after the session"),
              std::string::npos);
}

}  // namespace
}  // namespace plat::ui
