#include "platform/ui/UiOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/TestEnvironment.h"

namespace plat::ui {
namespace {

class UiOptionsTest : public quillora::testing::FileTest {};

TEST_F(UiOptionsTest, TakesTheLeadingOptionsOffAndKeepsTheProgramsArgumentsInPlace) {
    const std::string answers = TempPath("answers.txt").string();
    quillora::testing::WriteFileBytes(answers, "yes\nno\n");
    struct Case {
        std::vector<std::string> m_Arguments;
        UiKind m_Kind;
        std::size_t m_lAnswers;
        std::vector<std::string> m_Left;
    };
    const Case cases[] = {
        {{"prog"}, UiKind::Windowed, 0, {"prog"}},
        {{}, UiKind::Windowed, 0, {}},
        {{"prog", "FirstStage", "A", "B"}, UiKind::Windowed, 0, {"prog", "FirstStage", "A", "B"}},
        {{"prog", "--ui=headless", "SecondStage", "A"},
         UiKind::Headless,
         0,
         {"prog", "SecondStage", "A"}},
        {{"prog", "--ui=windowed", "X"}, UiKind::Windowed, 0, {"prog", "X"}},
        {{"prog", "--answers=" + answers, "--ui=headless"}, UiKind::Headless, 2, {"prog"}},
        // Options end at the first argument of the program's own: later "--" words are its own.
        {{"prog", "--ui=headless", "FirstStage", "--ui=windowed"},
         UiKind::Headless,
         0,
         {"prog", "FirstStage", "--ui=windowed"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.m_Arguments;
        Result<UiOptions> options = TakeUiOptions(arguments);
        ASSERT_TRUE(options) << &c - cases << ": " << options.Message();
        EXPECT_EQ(options->m_Kind, c.m_Kind) << &c - cases;
        EXPECT_EQ(options->m_Script.size(), c.m_lAnswers) << &c - cases;
        EXPECT_EQ(arguments, c.m_Left) << &c - cases;
    }
}

TEST_F(UiOptionsTest, RefusesWhatItDoesNotKnowNamingTheOptionAndTouchesNothing) {
    struct Case {
        std::vector<std::string> m_Arguments;
        ErrorCode m_Code;
        const char* m_Named;
    };
    const Case cases[] = {
        // The options the program has, as one list.
        {{"prog", "--gui", "FirstStage"},
         ErrorCode::Unsupported,
         "unknown option \"--gui\" (the options are --ui=windowed or --ui=headless, "
         "--answers=FILE and --disks=FOLDER,...)"},
        {{"prog", "--ui=text", "FirstStage"}, ErrorCode::InvalidName, "\"text\""},
        {{"prog", "--ui=", "FirstStage"}, ErrorCode::InvalidName, "--ui"},
        {{"prog", "--ui=headless", "--ui=headless"}, ErrorCode::InvalidName, "twice"},
        {{"prog", "--answers=" + TempPath("a").string()}, ErrorCode::InvalidName, "--answers"},
        {{"prog", "--ui=headless", "--answers="}, ErrorCode::InvalidName, "--answers"},
        {{"prog", "--ui=headless", "--answers=" + TempPath("none").string()},
         ErrorCode::NotFound,
         "none"},
        {{"prog", "--disks=" + TempPath("").string()}, ErrorCode::InvalidName, "--disks"},
        {{"prog", "--ui=headless", "--disks=" + TempPath("").string() + ","},
         ErrorCode::InvalidName,
         "disk 2"},
        {{"prog", "--ui=headless", "--disks=" + TempPath("missing").string()},
         ErrorCode::PathNotFound,
         "missing"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.m_Arguments;
        Result<UiOptions> options = TakeUiOptions(arguments);
        EXPECT_EQ(options.Code(), c.m_Code) << &c - cases;
        EXPECT_NE(options.Message().find(c.m_Named), std::string::npos)
            << &c - cases << ": " << options.Message();
        EXPECT_EQ(arguments, c.m_Arguments) << &c - cases;
    }
}

TEST_F(UiOptionsTest, TakesTheDiskFoldersInOrderAsAbsolutePaths) {
    std::filesystem::create_directories(TempPath("one"));
    std::filesystem::create_directories(TempPath("two"));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(TempPath(""));
    std::vector<std::string> arguments = {"prog", "--disks=one," + TempPath("two").string(),
                                          "--ui=headless", "SecondStage"};
    Result<UiOptions> options = TakeUiOptions(arguments);
    std::filesystem::current_path(before);
    ASSERT_TRUE(options) << options.Message();
    EXPECT_EQ(options->m_DiskFolders,
              (std::vector<std::string>{TempPath("one").string(), TempPath("two").string()}));
    EXPECT_EQ(arguments, (std::vector<std::string>{"prog", "SecondStage"}));
}

}  // namespace
}  // namespace plat::ui
