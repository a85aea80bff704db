/*
 * Starts wxWidgets by hand instead of through its usual main loop entry, and exchanges the
 * process-wide message boxes and dialogs for windowed ones. StartWindowedSession brings the
 * toolkit up in steps and reports a failed step as a Result; only then does it create the session
 * object. That object's destructor puts the earlier dialogs back and afterwards shuts the toolkit
 * down. A flag shared by both keeps a second session from starting meanwhile.
 */
#include "platform/ui/wx/WindowedSession.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/ui/wx/WxBookListDialog.h"
#include "platform/ui/wx/WxChoiceDialog.h"
#include "platform/ui/wx/WxInsertDiskDialog.h"
#include "platform/ui/wx/WxMessageBoxes.h"
#include "platform/ui/wx/WxMessageWindows.h"
#include "platform/ui/wx/WxProgressDialog.h"

namespace plat::ui {

namespace {

// The application object: its one top window is a frame that is never shown.
class HiddenFrameApp : public wxApp {
public:
    // Does not call wxApp::OnInit, which would parse the command line by wxWidgets' own rules.
    bool OnInit() override {
        SetTopWindow(new wxFrame(nullptr, wxID_ANY, wxEmptyString));
        return true;
    }
    // The frame came from new and no pointer to it was kept, so it is fetched as the top window.
    int OnExit() override {
        if (wxWindow* pFrame = GetTopWindow()) {
            pFrame->Destroy();
        }
        return wxApp::OnExit();
    }
};

// Set once the toolkit is up and cleared last in the destructor; a failed start leaves it false,
// so another may be tried.
bool s_bSessionAlive = false;

class WindowedSession : public UiSession {
public:
    explicit WindowedSession(const DialogLayoutSource& in_Layouts)
        : m_pBefore(InstallMessageBoxes(std::make_shared<WxMessageBoxes>())),
          m_pChoiceBefore(InstallChoiceDialog(std::make_shared<WxChoiceDialog>(in_Layouts))),
          m_pBookListBefore(InstallBookListDialog(std::make_shared<WxBookListDialog>(in_Layouts))),
          m_pProgressBefore(
              InstallProgressDialogs(std::make_shared<WxProgressDialogs>(in_Layouts))),
          m_pInsertDiskBefore(
              InstallInsertDiskDialog(std::make_shared<WxInsertDiskDialog>(in_Layouts))),
          m_pMessageWindowsBefore(
              InstallMessageWindows(std::make_shared<WxMessageWindows>(in_Layouts))) {}
    // The earlier dialogs go back first, so that the session's own are let go while wxWidgets
    // still runs. OnExit is called by hand because wxEntry, which would do it, is not used; it
    // must precede wxEntryCleanup, which deletes the application object.
    ~WindowedSession() override {
        InstallMessageWindows(std::move(m_pMessageWindowsBefore));
        InstallInsertDiskDialog(std::move(m_pInsertDiskBefore));
        InstallProgressDialogs(std::move(m_pProgressBefore));
        InstallBookListDialog(std::move(m_pBookListBefore));
        InstallChoiceDialog(std::move(m_pChoiceBefore));
        InstallMessageBoxes(std::move(m_pBefore));
        wxTheApp->OnExit();
        wxEntryCleanup();
        s_bSessionAlive = false;
    }

private:
    std::shared_ptr<MessageBoxes> m_pBefore;
    std::shared_ptr<ChoiceDialog> m_pChoiceBefore;
    std::shared_ptr<BookListDialog> m_pBookListBefore;
    std::shared_ptr<ProgressDialogs> m_pProgressBefore;
    std::shared_ptr<InsertDiskDialog> m_pInsertDiskBefore;
    std::shared_ptr<MessageWindows> m_pMessageWindowsBefore;
};

}  // namespace

Result<std::unique_ptr<UiSession>> StartWindowedSession(int in_lArgc, char** in_ppArgv,
                                                        DialogLayoutSource in_Layouts) {
    // Checked before anything else, since SetInstance would replace the running application
    // object.
    if (s_bSessionAlive) {
        throw UsageError("a windowed session is started while another one is alive");
    }
    wxApp::SetInstance(new HiddenFrameApp);
    // wxEntryStart takes the count by reference and may change it.
    int lArgc = in_lArgc;
    if (!wxEntryStart(lArgc, in_ppArgv)) {
        // wxEntryStart deletes the application object it was given when it fails.
        const char* pDisplay = std::getenv("DISPLAY");
        return Status::Failure(ErrorCode::Unreachable,
                               std::string("cannot open the display \"") +
                                   (pDisplay != nullptr ? pDisplay : "") +
                                   "\" for the windows (is DISPLAY set? --ui=headless runs "
                                   "without windows)");
    }
    // The toolkit is already up here, so a failure has to take it down again.
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return Status::Failure(ErrorCode::Io, "the windowed user interface cannot start");
    }
    s_bSessionAlive = true;
    // The pointer is converted to the base type first, as the Result holds a UiSession pointer.
    return std::unique_ptr<UiSession>(std::make_unique<WindowedSession>(in_Layouts));
}

}  // namespace plat::ui
