// The script of a headless run and the headless dialogs that share it with the message boxes.
#include "platform/ui/UiScript.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "platform/ui/HeadlessDialogs.h"
#include "platform/ui/HeadlessMessageBoxes.h"
#include "platform/ui/UiSession.h"
#include "testsupport/TestEnvironment.h"

namespace plat::ui {
namespace {

using Kind = ScriptStep::Kind;

// Every row is parsed by itself. For a refused row the last three columns are fill-ins that the
// loop leaves unchecked. The accepted rows pin down that letter case, outer blanks and tabs or
// repeated blanks between words make no difference.
TEST(UiScriptTest, ParsesEveryStepAndRefusesAnythingElse) {
    struct Case {
        const char* m_pLine;
        bool m_bValid;
        // Kind and numbers are compared for valid rows only; a step that takes no number is
        // expected to hold 0 in both.
        Kind m_Kind;
        int m_lFirst, m_lSecond;
    } cases[] = {
        {"OK", true, Kind::Ok, 0, 0},
        {" yes ", true, Kind::Yes, 0, 0},
        {"No", true, Kind::No, 0, 0},
        {"cancel", true, Kind::Cancel, 0, 0},
        {"Again", true, Kind::Again, 0, 0},
        {"option 3", true, Kind::Option, 3, 0},
        {"  row 2\titem   1 ", true, Kind::RowItem, 2, 1},
        {"ROW 0 ESCAPE", true, Kind::RowEscape, 0, 0},
        {"insert 2", true, Kind::Insert, 2, 0},
        {"insert", false, Kind::Ok, 0, 0},
        {"insert 2 3", false, Kind::Ok, 0, 0},
        {"option", false, Kind::Ok, 0, 0},
        {"option x", false, Kind::Ok, 0, 0},
        {"option -1", false, Kind::Ok, 0, 0},
        {"option 1234567890", false, Kind::Ok, 0, 0},
        {"row 1 item", false, Kind::Ok, 0, 0},
        {"row 1 item 2 3", false, Kind::Ok, 0, 0},
        {"ok ok", false, Kind::Ok, 0, 0},
        {"jump", false, Kind::Ok, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pLine);
        Result<ScriptStep> step = ParseScriptStep(c.m_pLine);
        // ASSERT, since the checks below dereference the step, which must not happen without a
        // value. It ends the whole test at the first wrong row, and the trace above names that
        // row's text.
        ASSERT_EQ(static_cast<bool>(step), c.m_bValid);
        if (!c.m_bValid) {
            EXPECT_EQ(step.Code(), ErrorCode::InvalidName);
            continue;
        }
        EXPECT_EQ(step->m_Kind, c.m_Kind);
        EXPECT_EQ(step->m_lFirst, c.m_lFirst);
        EXPECT_EQ(step->m_lSecond, c.m_lSecond);
    }
}

class UiScriptFileTest : public quillora::testing::FileTest {};

TEST_F(UiScriptFileTest, ReadsAFileNamingTheLineAtFault) {
    const auto file = TempPath("script.txt");
    // The comment and the empty line give no step, and the \r of the second line must not spoil
    // its number. Three steps remain.
    quillora::testing::WriteFileBytes(file, "# choice\noption 3\r\n\nrow 1 item 0\nok\n");
    Result<std::vector<ScriptStep>> steps = ReadUiScript(file);
    ASSERT_TRUE(steps) << steps.Message();
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[1].m_Kind, Kind::RowItem);
    EXPECT_EQ((*steps)[1].m_lLineNumber, 4);

    quillora::testing::WriteFileBytes(file, "ok\nrow one item 0\n");
    Result<std::vector<ScriptStep>> bad = ReadUiScript(file);
    EXPECT_EQ(bad.Code(), ErrorCode::InvalidName);
    EXPECT_NE(bad.Message().find(file.string() + ", line 2"), std::string::npos) << bad.Message();
}

// Builds a script from its text lines. Only valid lines belong here, since Value() is taken
// without looking at the parse result first.
std::vector<ScriptStep> Steps(const std::vector<std::string>& in_Lines) {
    std::vector<ScriptStep> steps;
    for (const std::string& line : in_Lines) {
        steps.push_back(ParseScriptStep(line).Value());
    }
    return steps;
}

TEST(UiScriptTest, MessageBoxesLeaveADialogsStepsForTheDialog) {
    std::ostringstream out;
    // The session must be held in a variable: its destructor takes the headless dialogs out again.
    // The stream is declared before it and so outlives it.
    const std::unique_ptr<UiSession> session =
        StartHeadlessSession(out, Steps({"option 1", "yes", "ok"}));
    // The box meets the dialog's step: default button, the step stays.
    MessageBoxRequest question;
    question.m_Text = "Give up?";
    question.m_Buttons = MessageButtons::YesNo;
    EXPECT_EQ(ShowMessageBox(question), MessageAnswer::No);

    ChoiceDialogContent content;
    // Disabled only to see the mark in the printed rows; the script never selects this row.
    content.m_Rows[2].m_bEnabled = false;
    const ChoiceDialogAnswer answer = ActiveChoiceDialog()->Run(content);
    // "option 1" selects, "yes" is refused, "ok" confirms.
    EXPECT_EQ(answer.m_End, DialogEnd::Ok);
    EXPECT_EQ(answer.m_lSelection, 1);
    const std::string text = out.str();
    EXPECT_NE(text.find("is for a dialog: default button"), std::string::npos) << text;
    EXPECT_NE(text.find("\"yes\" refused"), std::string::npos) << text;
    EXPECT_NE(text.find("2 compact [disabled]"), std::string::npos) << text;

    // With the script used up the dialog ends with Cancel and its first selection.
    const ChoiceDialogAnswer cancelled = ActiveChoiceDialog()->Run(content);
    EXPECT_EQ(cancelled.m_End, DialogEnd::Cancel);
    EXPECT_EQ(cancelled.m_lSelection, 0);
}

TEST(UiScriptTest, TheSessionPutsBackTheDialogsItReplaced) {
    // Needs no script, because the dialog is never run: the test compares pointers only.
    auto pMine = std::make_shared<HeadlessChoiceDialog>(std::cerr, nullptr);
    const auto before = InstallChoiceDialog(pMine);
    {
        std::ostringstream out;
        // Steps({}) rather than a bare {} picks the overload that takes steps; {} would fit the
        // vector of answers as well.
        const std::unique_ptr<UiSession> session = StartHeadlessSession(out, Steps({}));
        EXPECT_NE(ActiveChoiceDialog(), pMine);
    }
    EXPECT_EQ(ActiveChoiceDialog(), pMine);
    // Leaves the process-wide dialog as this test found it, for the tests that run after it.
    InstallChoiceDialog(before);
}

}  // namespace
}  // namespace plat::ui
