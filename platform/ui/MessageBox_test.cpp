/*
 * Checks the message boxes from three sides: how headless boxes pick and print answers, how the
 * process-wide installation falls back and is swapped, and how a script file becomes a list of
 * answers. The box tests write to a string stream or captured standard error and compare the text
 * as well as the returned answer. The installation test changes process-wide state, so it puts the
 * earlier boxes back at its end.
 */
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/HeadlessMessageBoxes.h"
#include "testsupport/TestEnvironment.h"

namespace plat::ui {
namespace {

using A = MessageAnswer;

MessageBoxRequest Box(MessageButtons in_Buttons, const std::string& in_Text = "text") {
    return MessageBoxRequest{"Caption", in_Text, in_Buttons, MessageIcon::None};
}

TEST(MessageBoxTest, HeadlessBoxesAnswerFromTheScriptThenByTheirDefaultButton) {
    struct Case {
        MessageButtons m_Buttons;
        MessageAnswer m_Expected;
        const char* m_Note;  // what the printed answer line says beyond the answer
    };
    // Script: Yes, Ok, No, Yes. A Yes to an OK box and an OK to a question are not buttons of
    // those boxes; after the script, every box takes its default button (No for a question).
    std::ostringstream out;
    // An answer that does not fit is still used up: the second box takes Ok from the script and
    // falls to No, and the third then gets the scripted No. The fourth uses the last Yes, leaving
    // nothing for the last two.
    HeadlessMessageBoxes boxes(out, {A::Yes, A::Ok, A::No, A::Yes});
    const Case cases[] = {
        {MessageButtons::YesNo, A::Yes, ""},
        {MessageButtons::YesNo, A::No, "is not a button of this box"},
        {MessageButtons::YesNo, A::No, ""},
        {MessageButtons::Ok, A::Ok, "is not a button of this box"},
        {MessageButtons::YesNo, A::No, "the script is used up"},
        {MessageButtons::Ok, A::Ok, "the script is used up"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so that a note printed for an earlier box cannot satisfy this one.
        out.str("");
        EXPECT_EQ(boxes.Show(Box(c.m_Buttons)), c.m_Expected) << &c - cases;
        EXPECT_NE(out.str().find(std::string("answered ") + AnswerName(c.m_Expected)),
                  std::string::npos)
            << out.str();
        // An empty note is found in any text, so those rows rest on the answer checks above.
        EXPECT_NE(out.str().find(c.m_Note), std::string::npos) << out.str();
    }
    EXPECT_TRUE(boxes.IsFinished());
    EXPECT_EQ(boxes.Shown().size(), std::size(cases));
}

TEST(MessageBoxTest, HeadlessBoxesPrintCaptionTextAndIconInUtf8) {
    std::ostringstream out;
    HeadlessMessageBoxes boxes(out, {});
    boxes.Show({"Caf\xE9", "line one\nline \x80 two", MessageButtons::Ok, MessageIcon::Error});
    EXPECT_EQ(out.str(),
              "--- message box (error): Caf\xC3\xA9 ---\nline one\nline \xE2\x82\xAC two\n"
              "--- [OK] answered OK ---\n");
    // The recorded request keeps its code page 1252 byte; only the printed copy is converted.
    EXPECT_EQ(boxes.Shown().at(0).m_Caption, "Caf\xE9");
}

TEST(MessageBoxTest, WithoutBoxesInstalledABoxIsWrittenToStandardErrorAndTakesItsDefault) {
    // Clears the installation to reach the fallback, and keeps the earlier boxes for the last
    // line.
    std::shared_ptr<MessageBoxes> pBefore = InstallMessageBoxes(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox(Box(MessageButtons::YesNo, "Give up the disk?")), A::No);
    EXPECT_EQ(ShowMessageBox(Box(MessageButtons::Ok, "Done")), A::Ok);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Give up the disk?"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Done"), std::string::npos) << errors;

    auto pScripted = std::make_shared<HeadlessMessageBoxes>(std::cout, std::vector<A>{A::Yes});
    InstallMessageBoxes(pScripted);
    EXPECT_EQ(ShowMessageBox(Box(MessageButtons::YesNo)), A::Yes);
    // Restores the earlier boxes and, in the same call, checks that the scripted ones were handed
    // back.
    EXPECT_EQ(InstallMessageBoxes(pBefore), pScripted);
}

class AnswerScriptTest : public quillora::testing::FileTest {};

TEST_F(AnswerScriptTest, ReadsOneAnswerPerLineInAnyCase) {
    const auto file = TempPath("answers.txt");
    // Covers blanks around a word, a carriage return before the line feed, an empty line and a
    // last line without a line feed.
    quillora::testing::WriteFileBytes(file, "# the give-up question\n  YES \r\n\nno\nOk\n#end");
    Result<std::vector<A>> script = ReadAnswerScript(file);
    // Stops the test here on failure, since the next line dereferences the result.
    ASSERT_TRUE(script) << script.Message();
    EXPECT_EQ(*script, (std::vector<A>{A::Yes, A::No, A::Ok}));
}

TEST_F(AnswerScriptTest, RefusesAnUnknownWordAndAMissingFileNamingThem) {
    const auto file = TempPath("answers.txt");
    quillora::testing::WriteFileBytes(file, "yes\n\ncancel\n");
    Result<std::vector<A>> bad = ReadAnswerScript(file);
    EXPECT_EQ(bad.Code(), ErrorCode::InvalidName);
    EXPECT_NE(bad.Message().find(file.string() + ", line 3: \"cancel\""), std::string::npos)
        << bad.Message();

    Result<std::vector<A>> missing = ReadAnswerScript(TempPath("none.txt"));
    EXPECT_EQ(missing.Code(), ErrorCode::NotFound);
    EXPECT_NE(missing.Message().find("none.txt"), std::string::npos) << missing.Message();
}

}  // namespace
}  // namespace plat::ui
