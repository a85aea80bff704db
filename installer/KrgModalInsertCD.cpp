/*
 * Asks for a disk and decides when the asking may stop. DoModal hands this object to the process's
 * insert-disk dialog as its controller, and the dialog's questions come back through the
 * overridden methods. Confirming, a device arrival and a look at the drive all rest on the same
 * test, IsRightDisk. The disk-set name and the expected disk live in the current application, so
 * only the drive text and the last message are kept here.
 */
#include "installer/KrgModalInsertCD.h"

#include <cctype>
#include <string>

#include "foundation/KruText.h"
#include "installer/CShelfLoaderApp.h"
#include "installer/KrgResourceLibrary.h"
#include "platform/removable/DeviceWatch.h"
#include "platform/ui/MessageBox.h"

namespace {

// String 39: the disk-set name and the drive.
constexpr int kInsertDiskString = 39;
}  // namespace

// Clearing first means that a folder too short to name a drive also removes an earlier drive text.
// A folder "d:\books" gives "D:". The cast to unsigned char is needed because toupper is undefined
// for negative char values, which code page 1252 letters above 127 can be.
void KrgModalInsertCD::SetDrive(const wstring& in_Folder) {
    m_DriveText.clear();
    if (in_Folder.size() < 2) {
        return;
    }
    const std::string first = NarrowText(in_Folder.substr(0, 1));
    m_DriveText.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(first[0]))));
    m_DriveText.push_back(':');
}

void KrgModalInsertCD::SetDiskSetName(const wstring& in_Name) {
    if (CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent()) {
        pApp->SetDiskSetName(in_Name);
    }
}

// The message is stored before the dialog runs, so GetMessage already answers the text of this
// opening while the prompt is up.
plat::ui::InsertDiskEnd KrgModalInsertCD::DoModal() {
    m_Message = Message();
    return plat::ui::ActiveInsertDiskDialog()->Run(*this);
}

std::string KrgModalInsertCD::Message() const {
    const KrgResourceLibrary* pLibrary = KrgResourceLibrary::GetCurrent();
    const CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    if (pLibrary == nullptr) {
        return {};
    }
    const std::string diskSet = pApp != nullptr ? NarrowText(pApp->GetDiskSetName()) : "";
    return pLibrary->Strings().Format(kInsertDiskString, {diskSet, m_DriveText});
}

// Returning false keeps the prompt open after the message box has been dismissed.
bool KrgModalInsertCD::AcceptOk() {
    if (IsRightDisk()) {
        return true;
    }
    plat::ui::ShowMessageBox({"Wrong disk", WrongDiskText(), plat::ui::MessageButtons::Ok,
                              plat::ui::MessageIcon::Exclamation});
    return false;
}

bool KrgModalInsertCD::IsDiskInDrive() {
    return IsRightDisk();
}

std::string KrgModalInsertCD::WrongDiskText() const {
    CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    if (pApp == nullptr) {
        return {};
    }
    // The disk-set name is the name of the disk asked for (the swap record's), not the
    // product's: it names what is wanted, the drive's own files what is there.
    const std::string drive =
        m_DriveText.empty() ? std::string("The drive") : "Drive " + m_DriveText;
    const std::string wanted = "disk " + std::to_string(pApp->GetExpectedDisk());
    return drive + " holds " + pApp->DescribeDiskInDrive(CShelfLoaderApp::kDiskDriveKind) +
           "; the installation needs " + wanted + " (\"" + NarrowText(pApp->GetDiskSetName()) +
           "\"). Please insert " + wanted + " and press OK.";
}

// The event is tested first, so notices other than arrivals never cause a look at the drive.
bool KrgModalInsertCD::OnDeviceNotice(const plat::removable::DeviceNotice& in_Notice) {
    return in_Notice.m_Event == plat::removable::DeviceEvent::Arrival && IsRightDisk();
}

char KrgModalInsertCD::DriveLetter() const {
    return m_DriveText.empty() ? '\0' : m_DriveText[0];
}

// 0 stands for no current application.
int KrgModalInsertCD::ExpectedDisk() const {
    const CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    return pApp != nullptr ? pApp->GetExpectedDisk() : 0;
}

bool KrgModalInsertCD::IsRightDisk() {
    CShelfLoaderApp* pApp = CShelfLoaderApp::GetCurrent();
    return pApp != nullptr && pApp->IsRightDisk(CShelfLoaderApp::kDiskDriveKind);
}
