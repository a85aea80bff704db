#include "installer/KrgSwapCD.h"

#include "engines/KreInstallEngine.h"
#include "foundation/KruText.h"
#include "installer/CShelfLoaderApp.h"
#include "installer/KrgDiskWatch.h"
#include "installer/KrgModalInsertCD.h"
#include "installer/KrgResourceLibrary.h"
#include "platform/fs/DriveMap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StopRequest.h"

namespace {

// The give-up question: caption string 40, text string 41 with the disk name.
constexpr int kGiveUpCaptionString = 40;
constexpr int kGiveUpString = 41;

// Whether the user gives the disk up.
bool AskGiveUp(const wstring& in_DiskName) {
    plat::ui::MessageBoxRequest box;
    if (const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent()) {
        box.m_Caption = pLibrary->Strings().Format(kGiveUpCaptionString, {});
        box.m_Text = pLibrary->Strings().Format(kGiveUpString, {NarrowText(in_DiskName)});
    }
    box.m_Buttons = plat::ui::MessageButtons::YesNo;
    box.m_Icon = plat::ui::MessageIcon::Exclamation;
    return plat::ui::ShowMessageBox(box) == plat::ui::MessageAnswer::Yes;
}

}  // namespace

KrgSwapCD::KrgSwapCD(KreInstallEngine& io_Engine, KrgSwapHost* in_pFrame)
    : m_Engine(io_Engine), m_pFrame(in_pFrame) {
    m_Engine.SetSwapCallback(this);
}

KrgSwapCD::~KrgSwapCD() {
    m_Engine.SetSwapCallback(nullptr);
}

bool KrgSwapCD::RequestDisk(const wstring& in_DiskName, std::uint16_t in_wDiskNumber,
                            std::int32_t in_lFlag) {
    return OnSwapDisk(in_DiskName, in_wDiskNumber, in_lFlag);
}

bool KrgSwapCD::IsDiskInDrive(std::uint16_t in_wDiskNumber) {
    CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    if (pApp == nullptr) {
        return true;
    }
    pApp->SetExpectedDisk(static_cast<std::int16_t>(in_wDiskNumber));
    return pApp->IsRightDisk(CShelfLoaderApp::kDiskDriveKind);
}

bool KrgSwapCD::CanAskForDisks() {
    const CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    const wstring source = pApp != nullptr ? pApp->GetSourceFolder() : wstring();
    return source.size() >= 2 && source[1] == u':' &&
           plat::fs::CanHoldDisks(static_cast<char>(source[0]));
}

bool KrgSwapCD::OnSwapDisk(const wstring& in_DiskName, std::uint16_t in_wDiskNumber,
                           std::int32_t /*in_lFlag*/) {
    CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    m_bLastPromptAnswered = true;
    if (pApp == nullptr || !CanAskForDisks()) {
        return false;
    }
    pApp->SetExpectedDisk(static_cast<std::int16_t>(in_wDiskNumber));
    // The one prompt of the process: the frame's device watch opens none while this one is up.
    const KrgDiskWatch::Prompt prompt =
        KrgDiskWatch::Get().OpenPrompt(KrgDiskWatch::Owner::kSwapCallback);
    if (m_pFrame != nullptr) {
        m_pFrame->HideProgressDialog();
    }
    KrgModalInsertCD dialog;
    dialog.SetDiskSetName(in_DiskName);
    dialog.SetDrive(pApp->GetSourceFolder());
    for (;;) {
        switch (dialog.DoModal()) {
            case plat::ui::InsertDiskEnd::Ok:
            case plat::ui::InsertDiskEnd::Inserted:
                return true;
            case plat::ui::InsertDiskEnd::NotAnswered:
                // Nobody can answer the question either: asking again would never end.
                m_bLastPromptAnswered = false;
                return false;
            case plat::ui::InsertDiskEnd::Cancel:
                // Ctrl-C or SIGTERM closed the prompt: the run ends as Cancel ends it.
                if (plat::ui::IsStopRequested()) {
                    m_Engine.Cancel();
                    return false;
                }
                if (AskGiveUp(in_DiskName)) {
                    return false;
                }
                // Ctrl-C or SIGTERM closed the question: the run ends as Cancel ends it.
                if (plat::ui::IsStopRequested()) {
                    m_Engine.Cancel();
                    return false;
                }
                break;
        }
    }
}
