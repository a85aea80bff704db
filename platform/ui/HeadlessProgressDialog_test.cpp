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

// A new subject starts its bar at 0: the next book never shows beside the finished bar of the
// one before. On a narrow terminal the line is cut short of the width (characters, not bytes),
// so that it never wraps; the summary ends the open line and stands on its own.
TEST(HeadlessProgressDialog, ANewSubjectStartsItsBarAndTheLineKeepsToTheTerminal) {
    const std::string kErase = "\x1b[K";
    {
        std::ostringstream out;
        HeadlessProgressDialogs dialogs(out, true);
        std::unique_ptr<ProgressWindow> pWindow = dialogs.Open({});
        pWindow->Show(true);
        pWindow->SetSubjectText("One");
        pWindow->SetBarPosition(100);
        out.str("");
        pWindow->SetSubjectText("Two");
        EXPECT_EQ(out.str(), "\r[                    ]   0% Two" + kErase);
    }
    {
        std::ostringstream out;
        HeadlessProgressDialogs dialogs(out, true, 40);
        std::unique_ptr<ProgressWindow> pWindow = dialogs.Open({});
        pWindow->Show(true);
        pWindow->SetStatusText("Book 1 of 9: Installing in full");
        pWindow->SetSubjectText("A Book With \xe9 Long Title");  // code page 1252
        pWindow->SetBarPosition(50);
        pWindow->ShowSummary("9 books installed.");
        // No room for the bar and the percentage beside the count, the action and the title:
        // they give way, and the title is cut to the 39th character, an ellipsis.
        const std::string line = "Book 1 of 9: Installing in full: A Boo\xE2\x80\xA6";
        ASSERT_EQ(line.size(), 38u + 3u);
        EXPECT_EQ(out.str().substr(out.str().size() - (line.size() + kErase.size() + 21)),
                  "\r" + line + kErase + "\n9 books installed.\n");
        std::size_t lAt = 0;
        while ((lAt = out.str().find('\r', lAt)) != std::string::npos) {
            const std::size_t lEnd = out.str().find("\x1b", lAt);
            std::string drawn = out.str().substr(lAt + 1, lEnd - lAt - 1);
            std::size_t lCharacters = 0;
            for (char c : drawn) {
                lCharacters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
            }
            EXPECT_LT(lCharacters, 40u) << drawn;
            ++lAt;
        }
    }
    {
        // Wider terminals keep what fits: a narrower bar, or the whole bar and the whole text.
        struct Case {
            int m_lColumns;
            std::string m_Line;
        };
        const Case cases[] = {
            {60, "[###   ]  50% Book 1 of 9: Installing in full: A Book With\xE2\x80\xA6"},
            {46, "Book 1 of 9: Installing in full: A Book With\xE2\x80\xA6"},
            {80,
             "[##########          ]  50% Book 1 of 9: Installing in full: A Book With "
             "\xC3\xA9 Lon\xE2\x80\xA6"},
            {100,
             "[##########          ]  50% Book 1 of 9: Installing in full: A Book With \xC3\xA9 "
             "Long Title"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.m_lColumns);
            std::ostringstream out;
            HeadlessProgressDialogs dialogs(out, true, c.m_lColumns);
            std::unique_ptr<ProgressWindow> pWindow = dialogs.Open({});
            pWindow->Show(true);
            pWindow->SetStatusText("Book 1 of 9: Installing in full");
            pWindow->SetSubjectText("A Book With \xe9 Long Title");
            pWindow->SetBarPosition(50);
            const std::string drawn = out.str();
            const std::size_t lLast = drawn.rfind('\r');
            EXPECT_EQ(drawn.substr(lLast + 1, drawn.size() - lLast - 1 - kErase.size()), c.m_Line);
        }
    }
    {
        // Plain lines: the summary is a line of its own as well.
        std::ostringstream out;
        HeadlessProgressDialogs dialogs(out, false);
        std::unique_ptr<ProgressWindow> pWindow = dialogs.Open({});
        pWindow->ShowSummary("1 book installed.");
        EXPECT_EQ(out.str(), "1 book installed.\n");
    }
}

}  // namespace
}  // namespace plat::ui
