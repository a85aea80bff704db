// The disk prompts, headless: the install engine's disk prompter (KrgSwapCD), the insert-disk
// prompt (KrgModalInsertCD) and the one disk-watch state of the process (KrgDiskWatch), over a
// product and a set of three disks kept in folders, the drive D: pointing at one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engines/KreInstallEngine.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "installer/CShelfLoaderApp.h"
#include "installer/DiskSetTestSupport.h"
#include "installer/KrgDiskWatch.h"
#include "installer/KrgMessageDlg.h"
#include "installer/KrgModalInsertCD.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/KrgSwapCD.h"
#include "installer/KrgSwapDlg.h"
#include "platform/fs/DriveMap.h"
#include "platform/module/Library.h"
#include "platform/removable/DeviceWatch.h"
#include "platform/ui/UiSession.h"

namespace {

namespace fs = std::filesystem;
using plat::ui::InsertDiskEnd;
using plat::ui::ScriptStep;

// Parses the lines in order, so the steps run in the order they are written. The result is
// unwrapped with no check, so a line here has to be one that ParseScriptStep accepts.
std::vector<ScriptStep> Script(const std::vector<std::string>& in_Lines) {
    std::vector<ScriptStep> steps;
    for (const std::string& line : in_Lines) {
        steps.push_back(plat::ui::ParseScriptStep(line).Value());
    }
    return steps;
}

// The search goes on one character after the start of each hit, so overlapping hits count too:
// "aa" is found twice in "aaa".
std::size_t Count(const std::string& in_Text, const std::string& in_What) {
    std::size_t lCount = 0;
    for (std::size_t lAt = in_Text.find(in_What); lAt != std::string::npos;
         lAt = in_Text.find(in_What, lAt + 1)) {
        ++lCount;
    }
    return lCount;
}

// Stands in for the main frame and counts the calls to hide its progress dialog, so a test can
// tell one call for a request from one call for each prompt.
class FakeFrame : public KrgSwapHost {
public:
    void HideProgressDialog() override { ++m_lHidden; }
    int m_lHidden = 0;
};

class DiskPromptTest : public quillora::testing::DiskSetFixture {
protected:
    void TearDown() override {
        // The session ends before the base fixture's teardown, because a session that ends puts
        // back the drive link its prompt changed.
        m_pSession.reset();
        DiskSetFixture::TearDown();
    }
    void StartSession(const std::vector<std::string>& in_Script,
                      const std::vector<std::string>& in_Disks) {
        m_Out.str("");
        // Assigning alone would start the new session first and end the old one afterwards, so the
        // old one would put back its drive link under the new one.
        m_pSession.reset();
        m_pSession = plat::ui::StartHeadlessSession(m_Out, Script(in_Script), in_Disks);
    }

    std::ostringstream m_Out;
    std::unique_ptr<plat::ui::UiSession> m_pSession;
};

// Each case starts with disk 1 in the drive and requests disk 2, then checks the answer, the drive
// and how often the user was asked. With disk folders, a script that runs out ends with disk 2
// inserted; without them the prompt ends unanswered.
TEST_F(DiskPromptTest, TheDiskPrompterAnswersWhetherTheRecordsDiskIsInTheDrive) {
    KrgResourceLibrary::SetCurrent(m_pLibrary.get());
    struct Case {
        const char* m_pName;
        std::vector<std::string> m_Script;
        bool m_bDiskFolders;
        bool m_bResult;
        int m_lDriveAfter;       // the disk D: points at afterwards
        std::size_t m_lPrompts;  // how often the prompt opened
        std::size_t m_lBoxes;    // how often the give-up question was asked
        const char* m_pShown;    // a line the run printed
    } cases[] = {
        {"the disk folders insert the right disk: closed without a click",
         {},
         true,
         true,
         2,
         1,
         0,
         "closed: the disk is in the drive"},
        {"OK on a wrong disk does nothing; the right one closes the prompt",
         {"insert 3", "ok", "insert 2"},
         true,
         true,
         2,
         1,
         0,
         "OK refused"},
        {"Cancel then No asks again; Cancel then Yes gives the disk up",
         {"cancel", "no", "cancel", "yes"},
         false,
         false,
         1,
         2,
         2,
         "ended Cancel"},
        {"Cancel then No, then the disk", {"cancel", "no", "insert 2"}, true, true, 2, 2, 1, ""},
        {"a prompt nobody answers gives the disk up without asking",
         {},
         false,
         false,
         1,
         1,
         0,
         "not answered"},
        {"a disk beyond the folders is not inserted",
         {"insert 4"},
         true,
         true,
         2,
         1,
         0,
         "--disks names 3 disk folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        Insert(1);
        StartSession(c.m_Script, c.m_bDiskFolders ? AllDisks() : std::vector<std::string>{});
        KreInstallEngine engine(nullptr);
        FakeFrame frame;
        bool bResult = false;
        {
            KrgSwapCD prompter(engine, &frame);
            // The call goes through the KreDiskPrompter interface. For the script cancel, no,
            // cancel, yes, the No reopens the prompt and the Yes ends the request, giving two
            // prompts, two questions, false, and the drive still at disk 1.
            bResult = static_cast<KreDiskPrompter&>(prompter).RequestDisk(u"Alpha Two", 2, 1);
        }
        const std::string out = m_Out.str();
        EXPECT_EQ(bResult, c.m_bResult) << out;
        EXPECT_EQ(DriveD(), Disk(c.m_lDriveAfter).string()) << out;
        EXPECT_EQ(Count(out, "--- insert-disk prompt: "), c.m_lPrompts) << out;
        EXPECT_EQ(Count(out, "Give up the disk \"Alpha Two\"?"), c.m_lBoxes) << out;
        // An empty m_pShown is found at position 0, so the case that sets none passes here.
        EXPECT_NE(out.find(c.m_pShown), std::string::npos) << out;
        EXPECT_NE(out.find("Please insert the disk \"Alpha Two\" into drive D:."),
                  std::string::npos)
            << out;
        // One for the whole request, also where the prompt opens twice.
        EXPECT_EQ(frame.m_lHidden, 1);
        // The expected disk stays at 2 even when the request was given up.
        EXPECT_EQ(m_pApp->GetExpectedDisk(), 2);
        EXPECT_FALSE(KrgDiskWatch::Get().IsPromptOpen());
    }
    KrgResourceLibrary::SetCurrent(nullptr);
}

TEST_F(DiskPromptTest, ThePromptTakesItsDriveTextFromTheFolderAndOkOnlyOnTheRightDisk) {
    struct Case {
        const char16_t* m_pFolder;
        const char* m_pDrive;
    } cases[] = {
        {u"d:\\", "D:"}, {u"E:\\Setup", "E:"}, {u"x", ""}, {u"", ""}, {u"z:", "Z:"},
    };
    for (const Case& c : cases) {
        KrgModalInsertCD dialog;
        dialog.SetDrive(c.m_pFolder);
        EXPECT_EQ(dialog.GetDriveText(), c.m_pDrive);
        // For an empty drive text this reads the terminating zero, so the letter expected for "x"
        // and "" is 0.
        EXPECT_EQ(dialog.DriveLetter(), c.m_pDrive[0]);
    }
    KrgModalInsertCD dialog;
    dialog.SetDrive(u"D:\\");
    m_pApp->SetExpectedDisk(2);
    EXPECT_EQ(dialog.ExpectedDisk(), 2);
    const plat::removable::DeviceNotice arrival{plat::removable::DeviceEvent::Arrival,
                                                plat::removable::DeviceSource::DriveMap, "D:"};
    const plat::removable::DeviceNotice removal{plat::removable::DeviceEvent::Removal,
                                                plat::removable::DeviceSource::DriveMap, "D:"};
    // Disk 2 is not in the drive yet, so both OK and an arrival are turned down; after Insert(2)
    // the same two calls succeed.
    EXPECT_FALSE(dialog.AcceptOk());
    EXPECT_FALSE(dialog.OnDeviceNotice(arrival));
    Insert(2);
    EXPECT_TRUE(dialog.AcceptOk());
    EXPECT_TRUE(dialog.OnDeviceNotice(arrival));
    EXPECT_FALSE(dialog.OnDeviceNotice(removal));
    // The disk name it is given becomes the application's disk-set name.
    dialog.SetDiskSetName(u"Alpha Three");
    EXPECT_EQ(m_pApp->GetDiskSetName(), u"Alpha Three");
}

// The frame's device watch asks the disk-watch state for each notice; the frame's listener is
// subscribed before any prompt, so it hears every notice an open prompt pumps.
class FrameWatch {
public:
    // The listener captures this, so the object must stay where it was built. m_Outcomes is
    // declared before m_Subscription, so it exists before the first notice can come and outlives
    // the subscription.
    FrameWatch()
        : m_Subscription(plat::removable::DeviceWatch::Shared().Subscribe(
              [this](const plat::removable::DeviceNotice& in_Notice) {
                  // OnDeviceNotice may show a prompt that pumps further notices, which run this
                  // listener again before the outer call returns. The nested outcomes are
                  // therefore stored first and the outer one last.
                  m_Outcomes.push_back(KrgDiskWatch::Get().OnDeviceNotice(in_Notice));
              })) {}
    std::vector<KrgDiskWatch::Outcome> m_Outcomes;

private:
    plat::removable::DeviceWatch::Subscription m_Subscription;
};

TEST_F(DiskPromptTest, AtMostOnePromptIsOpenAndTheFramesCancelEndsNothingByItself) {
    KrgResourceLibrary::SetCurrent(m_pLibrary.get());
    using Outcome = KrgDiskWatch::Outcome;
    // The swap callback's prompt is open: wrong disks arriving open no second prompt.
    {
        StartSession({"insert 3", "insert 1", "insert 2"}, AllDisks());
        // Delivers notices still waiting from earlier drive changes before the frame listens;
        // otherwise they would be counted among its outcomes.
        plat::removable::DeviceWatch::Shared().Pump();
        FrameWatch frame;
        KreInstallEngine engine(nullptr);
        KrgSwapCD prompter(engine, nullptr);
        // The prompt stays open while the script inserts disks 3, 1 and 2. Each arrival reaches
        // the frame's listener and is ignored, so there are three outcomes but one prompt.
        EXPECT_TRUE(prompter.OnSwapDisk(u"Alpha Two", 2, 1)) << m_Out.str();
        EXPECT_EQ(Count(m_Out.str(), "--- insert-disk prompt: "), 1u) << m_Out.str();
        EXPECT_EQ(frame.m_Outcomes,
                  (std::vector<Outcome>{Outcome::kIgnored, Outcome::kIgnored, Outcome::kIgnored}));
    }
    // No prompt open: the frame's own prompt opens for a wrong disk (once), and its Cancel is
    // answered to the frame, which decides by stage; the right disk arriving needs no prompt.
    struct Case {
        const char* m_pName;
        std::vector<std::string> m_Script;
        int m_lArriving;
        Outcome m_Outcome;
        std::size_t m_lPrompts;
    } cases[] = {
        {"the right disk arrives", {}, 2, Outcome::kIgnored, 0},
        {"a wrong disk arrives, then the right one",
         {"insert 1", "insert 2"},
         3,
         Outcome::kRightDisk,
         1},
        {"a wrong disk arrives and the user cancels", {"cancel"}, 3, Outcome::kCancelled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        m_pApp->SetExpectedDisk(2);
        // The last case's session ends first: it puts back the drive link its prompt changed.
        m_pSession.reset();
        Insert(1);
        StartSession(c.m_Script, AllDisks());
        plat::removable::DeviceWatch::Shared().Pump();
        FrameWatch frame;
        Insert(c.m_lArriving);
        plat::removable::DeviceWatch::Shared().Pump(std::chrono::seconds(1));
        // Stops the test on an empty list, since back() on it would be undefined.
        ASSERT_FALSE(frame.m_Outcomes.empty());
        // The last entry belongs to the notice that opened the prompt. With disk 3 arriving and
        // the script inserting 1 and 2, the nested notices are ignored and stored first, then
        // kRightDisk follows when the prompt closes.
        EXPECT_EQ(frame.m_Outcomes.back(), c.m_Outcome) << m_Out.str();
        EXPECT_EQ(Count(m_Out.str(), "--- insert-disk prompt: "), c.m_lPrompts) << m_Out.str();
        EXPECT_FALSE(KrgDiskWatch::Get().IsPromptOpen());
    }
    KrgResourceLibrary::SetCurrent(nullptr);
}

TEST_F(DiskPromptTest, TheSwapDialogAsksForTheDiskByNameAndMayHaveNoCancel) {
    KrgResourceLibrary::SetCurrent(m_pLibrary.get());
    // With Cancel hidden, the scripted cancel has no effect and the ok after it ends the dialog;
    // with Cancel shown, the same step ends it at once.
    struct Case {
        bool m_bHideCancel;
        std::vector<std::string> m_Script;
        InsertDiskEnd m_End;
    } cases[] = {
        {false, {"cancel"}, InsertDiskEnd::Cancel},
        {true, {"cancel", "ok"}, InsertDiskEnd::Ok},
    };
    for (const Case& c : cases) {
        StartSession(c.m_Script, {});
        KrgSwapDlg dialog(u"Alpha Two", c.m_bHideCancel);
        EXPECT_EQ(dialog.DoModal(), c.m_End) << m_Out.str();
        EXPECT_NE(m_Out.str().find("Please insert the disk \"Alpha Two\"."), std::string::npos)
            << m_Out.str();
        EXPECT_EQ(m_Out.str().find("[no Cancel]") != std::string::npos, c.m_bHideCancel);
    }
    KrgResourceLibrary::SetCurrent(nullptr);
}

// An empty text gives no lines, while an empty line inside a text is kept. At width 5 the 16
// letters split into 5, 5, 5 and 1. A width of 0 still puts one character on a line: "a", the
// blank dropped, then "b".
TEST(MessageWindowTest, BreaksTheTextIntoLinesOfAtMostTheWidth) {
    struct Case {
        const char* m_pText;
        std::size_t m_lMax;
        std::vector<std::string> m_Lines;
    } cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"one\ntwo\n\nfour", 10, {"one", "two", "", "four"}},
        // A full line breaks after its last blank; the blank that would begin the next is
        // dropped.
        {"the quick brown fox", 10, {"the quick ", "brown fox"}},
        {"abcd efgh  ijkl", 10, {"abcd efgh ", "ijkl"}},
        // Without a blank, at its full length.
        {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
        // A feed right after a full line ends that line only.
        {"abcde\nf", 5, {"abcde", "f"}},
        {"a b", 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KrgMessageDlg::BreakLines(c.m_pText, c.m_lMax), c.m_Lines) << c.m_pText;
    }
}

TEST_F(DiskPromptTest, TheMessageWindowShowsItsLinesAndNothingForAnEmptyText) {
    StartSession({}, {});
    {
        const KrgMessageDlg empty(u"Caption", u"");
        EXPECT_FALSE(empty.IsShown());
    }
    const std::u16string text(70, u'x');
    // 66 characters take 396 pixels and a 67th would need 402, so 70 letters leave 4 for the
    // second line.
    const KrgMessageDlg untitled(u"", text);
    EXPECT_TRUE(untitled.IsShown());
    // 400 pixels of a 6-pixel font: 66 characters a line.
    EXPECT_EQ(untitled.GetLines(), (std::vector<std::string>{std::string(66, 'x'), "xxxx"}));
    // The whole output since the session began is compared, so this also proves that the empty
    // window printed nothing.
    EXPECT_EQ(m_Out.str(), "--- message window (no title bar) ---\n" + std::string(66, 'x') +
                               "\nxxxx\n--- end of message window ---\n");
}

TEST_F(DiskPromptTest, TheDiskStateHoldsOnePromptAtATime) {
    // A state of its own rather than the process's, so the test neither depends on nor disturbs
    // KrgDiskWatch::Get().
    KrgDiskWatch watch;
    {
        KrgDiskWatch::Prompt first = watch.OpenPrompt(KrgDiskWatch::Owner::kSwapCallback);
        EXPECT_TRUE(first.IsHeld());
        KrgDiskWatch::Prompt second = watch.OpenPrompt(KrgDiskWatch::Owner::kFrame);
        EXPECT_FALSE(second.IsHeld());
        EXPECT_EQ(watch.GetPromptOwner(), KrgDiskWatch::Owner::kSwapCallback);
        // The claim passes to moved, and first becomes empty. At the end of the block only moved
        // releases the state, whatever the order of destruction.
        KrgDiskWatch::Prompt moved = std::move(first);
        EXPECT_TRUE(watch.IsPromptOpen());
    }
    EXPECT_FALSE(watch.IsPromptOpen());
    EXPECT_TRUE(watch.OpenPrompt(KrgDiskWatch::Owner::kFrame).IsHeld());
}

}  // namespace
