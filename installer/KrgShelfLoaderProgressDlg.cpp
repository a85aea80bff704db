/*
 * Turns progress reports into changes of one window, which the dialog opens at construction and
 * owns. SetProgress and SetPos move the bar, then handle pending events, and only then read the
 * cancel flag that OnCancel may just have set. ShowBook and the status and title methods change
 * texts without handling events, looking up numbered strings in the current resource library.
 * ShowError hides the window and puts the failure in a message box instead.
 */
#include "installer/KrgShelfLoaderProgressDlg.h"

#include <algorithm>

#include "engines/KreInstallEngine.h"
#include "foundation/KruText.h"
#include "installer/KrdSwapDO.h"
#include "installer/KrgFailureCause.h"
#include "installer/KrgResourceLibrary.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kFailedCopyString = 32;
constexpr int kFailedCopyCaption = 33;
constexpr int kIncompleteCaption = 155;
constexpr int kStoppedCaption = 29;
constexpr int kOtherFailureString = 28;

// A string of the current resource library; empty without one.
std::string LibraryText(int in_lString, std::initializer_list<KrgTextArgument> in_Arguments) {
    // Looked up at each call, so a library made current later serves the next text.
    const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent();
    return pLibrary != nullptr ? pLibrary->Strings().Format(in_lString, in_Arguments)
                               : std::string();
}

}  // namespace

KrgShelfLoaderProgressDlg::KrgShelfLoaderProgressDlg(KreInstallEngine* in_pEngine, bool in_bShowBar)
    : m_bShowBar(in_bShowBar), m_pEngine(in_pEngine) {
    plat::ui::ProgressWindowOptions options;
    options.m_bShowBar = m_bShowBar;
    // The callback holds this object's address, which stays valid while the dialog lives because
    // the base class forbids copying.
    options.m_OnCancel = [this] { OnCancel(); };
    m_pWindow = plat::ui::ActiveProgressDialogs()->Open(options);
}

// The window goes with the members, before the base destructor clears the cancel flag and the
// singleton.
KrgShelfLoaderProgressDlg::~KrgShelfLoaderProgressDlg() = default;

void KrgShelfLoaderProgressDlg::ShowWindow(bool in_bShown) {
    m_pWindow->Show(in_bShown);
}

void KrgShelfLoaderProgressDlg::HandlePendingEvents() {
    m_pWindow->HandlePendingEvents();
}

void KrgShelfLoaderProgressDlg::OnCancel() {
    // The flag makes later reports answer false even without an engine; the engine has its own
    // flag, set below.
    SetCancelled();
    if (m_pEngine != nullptr) {
        m_pEngine->Cancel();
    }
    m_pWindow->Show(false);
}

bool KrgShelfLoaderProgressDlg::SetProgress(std::int32_t in_lPosition, std::int32_t in_lTotal,
                                            std::int32_t) {
    if (in_lTotal != 0) {
        if (in_lPosition < 2) {
            // Positions 0 and 1 both count as the start of a step, so the range is set again for
            // each of them.
            m_pWindow->SetBarRange(100);
        }
        // In floating point, then as the bar takes it (a 16-bit position; beyond the total it
        // shows more than 100 and the bar stops at its end).
        const double dPercent = static_cast<double>(in_lPosition) / in_lTotal * 100;
        // Clamped before the cast, as a double beyond int's range has no defined conversion: 1 of
        // 3 gives 33, 30 of 10 gives 300, and -5 of 10 gives 0.
        m_pWindow->SetBarPosition(static_cast<int>(std::clamp(dPercent, 0.0, 65535.0)));
    }
    HandlePendingEvents();
    // Read after the events, so a Cancel pressed during this very report already answers false.
    return !IsCancelled();
}

bool KrgShelfLoaderProgressDlg::SetPos(std::int32_t in_lPosition) {
    m_pWindow->SetBarPosition(in_lPosition);
    HandlePendingEvents();
    return !IsCancelled();
}

void KrgShelfLoaderProgressDlg::SetPosition(std::int32_t in_lValue) {
    // The base keeps the value for GetPosition, which SetPos leaves unchanged; unlike SetPos, this
    // handles no events and tells nothing of a cancel.
    KrgShelfLoaderProgress::SetPosition(in_lValue);
    m_pWindow->SetBarPosition(in_lValue);
}

int KrgShelfLoaderProgressDlg::ActionString(int in_lAction) {
    switch (in_lAction) {
        case 2:
            return 14;
        case 3:
            return 15;
        case 4:
            return 16;
        case 5:
            return 36;
        case 6:
            return 37;
        default:
            // 0 stands for "no status line", which ShowBook takes as its cue to leave the window
            // alone.
            return 0;
    }
}

void KrgShelfLoaderProgressDlg::ShowBook(const KrdSwapDO& in_Record) {
    const int lString = ActionString(in_Record.GetAction());
    if (lString == 0) {
        return;
    }
    wstring name;
    m_StatusText = LibraryText(lString, {});
    m_BookText = NarrowText(in_Record.GetDisplayName(name, 0));
    // Counted only past the check above: after SetBookCount(3), records with actions 2, 1 and 4
    // show as books 1 and 2, the middle one being passed over.
    ++m_lBookNumber;
    // The last book's title goes first: a window drawn between the two lines never pairs this
    // book's number with the title before it.
    m_pWindow->SetSubjectText(std::string());
    // The count is put in front for the window only; m_StatusText, and so GetStatusText, keeps the
    // bare action text.
    m_pWindow->SetStatusText(m_lBookCount > 0
                                 ? "Book " + std::to_string(m_lBookNumber) + " of " +
                                       std::to_string(m_lBookCount) + ": " + m_StatusText
                                 : m_StatusText);
    m_pWindow->SetSubjectText(m_BookText);
}

void KrgShelfLoaderProgressDlg::SetBookCount(int in_lBooks) {
    m_lBookCount = in_lBooks;
    m_lBookNumber = 0;
}

void KrgShelfLoaderProgressDlg::ShowSummary(const std::string& in_Summary) {
    m_pWindow->ShowSummary(in_Summary);
}

void KrgShelfLoaderProgressDlg::ShowError(std::uint8_t in_Message, const wstring& in_Name,
                                          const plat::Status& in_Cause) {
    // The engine's message number doubles as the string number unless a case below replaces it:
    // 150 shows string 150 under caption 33, while 99 falls to string 28 under caption 29.
    int lString = in_Message;
    int lCaption = kStoppedCaption;
    switch (in_Message) {
        case KreInstallEngine::kMessageBookFailed:
            lString = kFailedCopyString;
            lCaption = kFailedCopyCaption;
            break;
        case KreInstallEngine::kMessageBookLeftOut:
        case KreInstallEngine::kMessageBookNotShelved:
            lCaption = kFailedCopyCaption;
            break;
        case KreInstallEngine::kMessageBookIncomplete:
            lCaption = kIncompleteCaption;
            break;
        case KreInstallEngine::kMessageRunStopped:
        case KreInstallEngine::kMessageLibraryNotOpened:
        case KreInstallEngine::kMessageBookDamaged:
            break;
        default:
            lString = kOtherFailureString;
            break;
    }
    plat::ui::MessageBoxRequest box;
    // The general failure text is formatted without arguments, so the book's name is not passed to
    // it.
    box.m_Text = lString == kOtherFailureString ? LibraryText(lString, {})
                                                : LibraryText(lString, {NarrowText(in_Name)});
    // The cause follows the message in a paragraph of its own, as the message is the
    // library's own text.
    if (const std::string cause = DescribeFailureCause(in_Cause); !cause.empty()) {
        box.m_Text += "\n\nCause: " + cause + ".";
    }
    box.m_Caption = LibraryText(lCaption, {});
    box.m_Buttons = plat::ui::MessageButtons::Ok;
    box.m_Icon = plat::ui::MessageIcon::Error;
    // The box stands alone; the next report shows the window again.
    m_pWindow->Show(false);
    plat::ui::ShowMessageBox(box);
}

void KrgShelfLoaderProgressDlg::SetStatusText(const std::string& in_Text) {
    m_StatusText = in_Text;
    // Replaces the whole line, any "Book 1 of 3" in front included; the count itself is untouched
    // and goes on with the next ShowBook.
    m_pWindow->SetStatusText(m_StatusText);
}

void KrgShelfLoaderProgressDlg::SetStatusTextId(int in_lString) {
    SetStatusText(LibraryText(in_lString, {}));
}

void KrgShelfLoaderProgressDlg::SetTitleId(int in_lString) {
    SetTitle(LibraryText(in_lString, {}));
}

void KrgShelfLoaderProgressDlg::SetTitle(const std::string& in_Text) {
    m_pWindow->SetTitle(in_Text);
}
