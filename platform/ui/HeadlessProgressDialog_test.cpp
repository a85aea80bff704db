#include "platform/ui/HeadlessProgressDialog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace plat::ui {
namespace {

// Plain lines: one per change of text, one per tenth passed; nothing while hidden; a position
// beyond the range shows as the whole.
TEST(HeadlessProgressDialog, PlainLinesForTextChangesAndTenths) {
    std::ostringstream out;
    HeadlessProgressDialogs dialogs(out, false);
    std::unique_ptr<ProgressWindow> pWindow = dialogs.Open({});
    pWindow->SetStatusText("Installing in full");
    pWindow->SetBarPosition(50);
    EXPECT_EQ(out.str(), "") << "a hidden window draws nothing";

    pWindow->Show(true);
    pWindow->SetSubjectText("A B\xe9");  // code page 1252
    pWindow->SetBarPosition(55);         // same tenth
    pWindow->SetBarPosition(61);
    pWindow->SetBarRange(3);
    pWindow->SetBarPosition(1);  // 33 per cent
    pWindow->SetBarPosition(7);  // beyond the range
    EXPECT_EQ(out.str(),
              "progress  50% Installing in full\n"
              "progress  55% Installing in full: A B\xc3\xa9\n"
              "progress  61% Installing in full: A B\xc3\xa9\n"
              "progress 100% Installing in full: A B\xc3\xa9\n"  // 61 of 3
              "progress  33% Installing in full: A B\xc3\xa9\n"
              "progress 100% Installing in full: A B\xc3\xa9\n");
}

// On a terminal one line is redrawn in place and ended when the window hides, so that the
// next output starts on a line of its own.
TEST(HeadlessProgressDialog, TerminalRedrawsOneLine) {
    std::ostringstream out;
    HeadlessProgressDialogs dialogs(out, true);
    {
        std::unique_ptr<ProgressWindow> pWindow = dialogs.Open({});
        pWindow->Show(true);
        pWindow->SetStatusText("Removing");
        pWindow->SetBarPosition(25);
        pWindow->SetBarPosition(25);  // no change, no redraw
        pWindow->Show(false);
        pWindow->Show(true);
    }
    const std::string kErase = "\x1b[K";
    EXPECT_EQ(out.str(), "\r[                    ]   0% " + kErase +                     //
                             "\r[                    ]   0% Removing" + kErase +         //
                             "\r[#####               ]  25% Removing" + kErase + "\n" +  //
                             "\r[#####               ]  25% Removing" + kErase + "\n");
}

}  // namespace
}  // namespace plat::ui
