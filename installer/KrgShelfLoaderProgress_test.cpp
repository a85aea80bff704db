// The progress interface and the progress dialog, on a recording progress window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engines/KreInstallEngine.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileFailure.h"
#include "installer/KrdSwapDO.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/KrgShelfLoaderProgressDlg.h"
#include "platform/module/Library.h"
#include "platform/ui/HeadlessMessageBoxes.h"
#include "platform/ui/ProgressDialog.h"

namespace {

// What the dialog did to its window.
struct WindowLog {
    std::vector<int> m_Positions;
    std::vector<int> m_Ranges;
    int m_lEventsHandled = 0;
    std::string m_Status;
    std::string m_Subject;
    // The two lines after every change of either, "status | subject".
    std::vector<std::string> m_Lines;
    bool m_bShown = false;
    std::function<void()> m_OnCancel;
};

class RecordingWindow : public plat::ui::ProgressWindow {
public:
    explicit RecordingWindow(WindowLog& io_Log) : m_Log(io_Log) {}
    void Show(bool in_bShown) override { m_Log.m_bShown = in_bShown; }
    void SetTitle(const std::string&) override {}
    void SetStatusText(const std::string& in_Text) override {
        m_Log.m_Status = in_Text;
        m_Log.m_Lines.push_back(m_Log.m_Status + " | " + m_Log.m_Subject);
    }
    void SetSubjectText(const std::string& in_Text) override {
        m_Log.m_Subject = in_Text;
        m_Log.m_Lines.push_back(m_Log.m_Status + " | " + m_Log.m_Subject);
    }
    void SetBarRange(int in_lRange) override { m_Log.m_Ranges.push_back(in_lRange); }
    void SetBarPosition(int in_lPosition) override { m_Log.m_Positions.push_back(in_lPosition); }
    void HandlePendingEvents() override { ++m_Log.m_lEventsHandled; }

private:
    WindowLog& m_Log;
};

class RecordingDialogs : public plat::ui::ProgressDialogs {
public:
    std::unique_ptr<plat::ui::ProgressWindow> Open(
        const plat::ui::ProgressWindowOptions& in_Options) override {
        m_Log.m_OnCancel = in_Options.m_OnCancel;
        return std::make_unique<RecordingWindow>(m_Log);
    }
    WindowLog m_Log;
};

class ShelfLoaderProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Result<KrgResourceLibrary> library =
            KrgResourceLibrary::LoadFrom(plat::module::ExecutableFolder().Value());
        ASSERT_TRUE(library) << library.Message();
        m_pLibrary = std::make_unique<KrgResourceLibrary>(std::move(library).Value());
        KrgResourceLibrary::SetCurrent(m_pLibrary.get());
        m_pDialogsBefore = plat::ui::InstallProgressDialogs(m_pDialogs);
        m_pBoxesBefore = plat::ui::InstallMessageBoxes(m_pBoxes);
    }
    void TearDown() override {
        plat::ui::InstallMessageBoxes(m_pBoxesBefore);
        plat::ui::InstallProgressDialogs(m_pDialogsBefore);
        KrgResourceLibrary::SetCurrent(nullptr);
    }
    const KrgStringTable& Strings() const { return m_pLibrary->Strings(); }
    WindowLog& Log() { return m_pDialogs->m_Log; }

    std::unique_ptr<KrgResourceLibrary> m_pLibrary;
    std::shared_ptr<RecordingDialogs> m_pDialogs = std::make_shared<RecordingDialogs>();
    std::shared_ptr<plat::ui::ProgressDialogs> m_pDialogsBefore;
    std::ostringstream m_BoxOutput;
    std::shared_ptr<plat::ui::HeadlessMessageBoxes> m_pBoxes =
        std::make_shared<plat::ui::HeadlessMessageBoxes>(m_BoxOutput,
                                                         std::vector<plat::ui::MessageAnswer>{});
    std::shared_ptr<plat::ui::MessageBoxes> m_pBoxesBefore;
};

// The bar's position is the share of the total in per cent; a total of 0 moves nothing; every
// report lets the interface handle its events.
TEST_F(ShelfLoaderProgressTest, ReportsMoveTheBarInPerCent) {
    KrgShelfLoaderProgressDlg dialog(nullptr, true);
    struct Case {
        std::int32_t m_lPosition, m_lTotal;
        std::vector<int> m_Positions;  // set by the report
        std::vector<int> m_Ranges;
    } cases[] = {
        {0, 10, {0}, {100}},   // a new step: the range is 0 to 100 again
        {1, 3, {33}, {100}},   //
        {5, 10, {50}, {}},     //
        {7, 0, {}, {}},        // nothing moves
        {30, 10, {300}, {}},   // beyond the total: the bar stops at its end
        {-5, 10, {0}, {100}},  // before the start
    };
    for (const Case& c : cases) {
        Log().m_Positions.clear();
        Log().m_Ranges.clear();
        const int lHandled = Log().m_lEventsHandled;
        EXPECT_TRUE(dialog.SetProgress(c.m_lPosition, c.m_lTotal, 0));
        EXPECT_EQ(Log().m_Positions, c.m_Positions) << c.m_lPosition << " of " << c.m_lTotal;
        EXPECT_EQ(Log().m_Ranges, c.m_Ranges) << c.m_lPosition << " of " << c.m_lTotal;
        EXPECT_EQ(Log().m_lEventsHandled, lHandled + 1);
    }
}

// Cancel sets the engine's cancel flag and hides the window; every later report answers false
// (a total of 0 as well) until the last instance of the interface goes.
TEST_F(ShelfLoaderProgressTest, CancelReachesTheEngineAndStaysUntilTheLastInstanceGoes) {
    KreInstallEngine engine(nullptr);
    {
        KrgShelfLoaderProgressDlg dialog(&engine, true);
        EXPECT_EQ(KrgShelfLoaderProgress::GetInstance(), &dialog);
        KrgShelfLoaderProgress other;  // a second instance is not the singleton
        EXPECT_EQ(KrgShelfLoaderProgress::GetInstance(), &dialog);
        dialog.ShowWindow(true);
        ASSERT_TRUE(Log().m_OnCancel);
        Log().m_OnCancel();  // the user's press, handled among the pending events
        EXPECT_TRUE(engine.IsCancelled());
        EXPECT_FALSE(Log().m_bShown);
        EXPECT_FALSE(dialog.SetProgress(1, 2, 0));
        EXPECT_FALSE(dialog.SetProgress(1, 0, 0));
        EXPECT_FALSE(dialog.SetPos(3));
        EXPECT_TRUE(other.SetProgress(1, 2, 0));  // the interface's default does nothing
    }
    EXPECT_EQ(KrgShelfLoaderProgress::GetInstance(), nullptr);
    EXPECT_FALSE(KrgShelfLoaderProgress::IsCancelled());
    KrgShelfLoaderProgressDlg next(nullptr, true);
    EXPECT_TRUE(next.SetProgress(1, 2, 0));
}

// The status line names the record's action; an action without a text leaves both lines.
TEST_F(ShelfLoaderProgressTest, ShowBookNamesTheActionAndTheBook) {
    KrgShelfLoaderProgressDlg dialog(nullptr, true);
    const struct {
        int m_lAction;
        int m_lString;  // 0: the lines stay as they were
    } cases[] = {{2, 14}, {3, 15}, {4, 16}, {5, 36}, {6, 37}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        KrdSwapDO record;
        record.SetName(u"Tides " + WidenText(std::to_string(c.m_lAction)));
        record.SetAction(c.m_lAction);
        dialog.SetStatusText("before");
        Log().m_Subject = "before";
        dialog.ShowBook(record);
        EXPECT_EQ(Log().m_Status, c.m_lString != 0 ? Strings().Format(c.m_lString, {}) : "before")
            << c.m_lAction;
        EXPECT_EQ(Log().m_Subject,
                  c.m_lString != 0 ? "Tides " + std::to_string(c.m_lAction) : "before")
            << c.m_lAction;
    }
}

// The number of a book never stands beside the title of the book before it, not even between
// the window's two changes.
TEST_F(ShelfLoaderProgressTest, ABooksNumberIsNeverShownWithThePreviousTitle) {
    KrgShelfLoaderProgressDlg dialog(nullptr, true);
    dialog.SetBookCount(2);
    for (const char16_t* pTitle : {u"First Title", u"Second Title"}) {
        KrdSwapDO record;
        record.SetName(pTitle);
        record.SetAction(2);
        dialog.ShowBook(record);
    }
    for (const std::string& line : Log().m_Lines) {
        EXPECT_FALSE(line.find("Book 2 of 2") != std::string::npos &&
                     line.find("First Title") != std::string::npos)
            << line;
    }
    EXPECT_EQ(Log().m_Subject, "Second Title");
}

// Each trouble of the engine is a message box with the book's name; a failed copy is string 32.
TEST_F(ShelfLoaderProgressTest, ShowErrorBoxesNameTheBook) {
    KrgShelfLoaderProgressDlg dialog(nullptr, true);
    const struct {
        std::uint8_t m_Message;
        int m_lString;
        int m_lCaption;
    } cases[] = {
        {KreInstallEngine::kMessageBookFailed, 32, 33},
        {KreInstallEngine::kMessageBookLeftOut, 150, 33},
        {KreInstallEngine::kMessageBookIncomplete, 151, 155},
        {KreInstallEngine::kMessageRunStopped, 152, 29},
    };
    for (const auto& c : cases) {
        dialog.ShowError(c.m_Message, u"Winter Birds", {});
        const plat::ui::MessageBoxRequest& box = m_pBoxes->Shown().back();
        EXPECT_EQ(box.m_Text, Strings().Format(c.m_lString, {"Winter Birds"}));
        EXPECT_EQ(box.m_Caption, Strings().Format(c.m_lCaption, {}));
    }
    dialog.ShowError(99, u"Winter Birds", {});
    EXPECT_EQ(m_pBoxes->Shown().back().m_Text, Strings().Format(28, {}));
}

// A cause the engine knows follows the library's message in a paragraph of its own.
TEST_F(ShelfLoaderProgressTest, ShowErrorAddsTheCause) {
    KrgShelfLoaderProgressDlg dialog(nullptr, true);
    const struct {
        plat::Status m_Cause;
        std::string m_Expected;
    } cases[] = {
        {NotEnoughSpace("Z:\\Books", 12u << 20, 3u << 20),
         "no space left on the disk: the disk of Z:\\Books has 3 MB free, 12 MB are needed"},
        {plat::Status::Failure(plat::ErrorCode::PathNotFound, "D:\\BOOKS\\0123"),
         "no such folder or file: D:\\BOOKS\\0123"},
        {plat::Status::Failure(plat::ErrorCode::ReadOnly,
                               "cannot create /x: Read-only file system"),
         "read-only: cannot create /x: Read-only file system"},
        {plat::Status::Failure(plat::ErrorCode::InUse, "cannot lock /x"),
         "in use by another program: cannot lock /x"},
    };
    for (const auto& c : cases) {
        dialog.ShowError(KreInstallEngine::kMessageBookFailed, u"Winter Birds", c.m_Cause);
        EXPECT_EQ(m_pBoxes->Shown().back().m_Text,
                  Strings().Format(32, {"Winter Birds"}) + "\n\nCause: " + c.m_Expected + ".");
    }
}

}  // namespace
