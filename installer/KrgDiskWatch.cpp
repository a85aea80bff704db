/*
 * Keeps a single owner value that says which part has the insert-disk prompt open. OpenPrompt sets
 * it and returns a Prompt, whose destruction clears it, so the claim ends on each way out of the
 * scope. OnDeviceNotice ties these together: it checks whether a notice calls for a prompt, claims
 * the state, and runs the dialog.
 */
#include "installer/KrgDiskWatch.h"

#include <utility>

#include "installer/CShelfLoaderApp.h"
#include "installer/KrgModalInsertCD.h"
#include "platform/removable/DeviceWatch.h"

KrgDiskWatch::Prompt::~Prompt() {
    if (m_pWatch != nullptr) {
        m_pWatch->m_Owner = Owner::kNone;
    }
}

KrgDiskWatch::Prompt::Prompt(Prompt&& io_Other) noexcept
    : m_pWatch(std::exchange(io_Other.m_pWatch, nullptr)) {}

KrgDiskWatch::Prompt& KrgDiskWatch::Prompt::operator=(Prompt&& io_Other) noexcept {
    if (this != &io_Other) {
        // A claim held here moves into old, which releases it at the end of this block.
        Prompt old(std::move(*this));
        m_pWatch = std::exchange(io_Other.m_pWatch, nullptr);
    }
    return *this;
}

KrgDiskWatch& KrgDiskWatch::Get() {
    static KrgDiskWatch s_Watch;
    return s_Watch;
}

KrgDiskWatch::Prompt KrgDiskWatch::OpenPrompt(Owner in_Owner) {
    if (in_Owner == Owner::kNone || IsPromptOpen()) {
        return Prompt();
    }
    m_Owner = in_Owner;
    return Prompt(this);
}

// An empty in_IsRightDisk counts as a wrong disk.
bool KrgDiskWatch::CallsForPrompt(const plat::removable::DeviceNotice& /*in_Notice*/,
                                  const std::function<bool()>& in_IsRightDisk) const {
    // Arrivals and removals are the only notices there are; a wrong disk arriving and the
    // right one going away both call for the prompt.
    return !IsPromptOpen() && !(in_IsRightDisk && in_IsRightDisk());
}

KrgDiskWatch::Outcome KrgDiskWatch::OnDeviceNotice(const plat::removable::DeviceNotice& in_Notice) {
    CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    if (pApp == nullptr || !CallsForPrompt(in_Notice, [pApp] {
            return pApp->IsRightDisk(CShelfLoaderApp::kDiskDriveKind);
        })) {
        return Outcome::kIgnored;
    }
    // Held across DoModal: the dialog pumps notices, and one that comes back here must find the
    // prompt open and be ignored.
    const Prompt prompt = OpenPrompt(Owner::kFrame);
    KrgModalInsertCD dialog;
    dialog.SetDrive(pApp->GetSourceFolder());
    switch (dialog.DoModal()) {
        case plat::ui::InsertDiskEnd::Ok:
        case plat::ui::InsertDiskEnd::Inserted:
            return Outcome::kRightDisk;
        case plat::ui::InsertDiskEnd::Cancel:
        case plat::ui::InsertDiskEnd::NotAnswered:
            break;
    }
    return Outcome::kCancelled;
}
