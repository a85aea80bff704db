// KrgModalInsertCD: the insert-disk prompt (dialog template 141) that asks for the expected
// disk of the current application (CShelfLoaderApp) and closes itself once it is in the drive.
//
// The message is string 39 formatted with the application's disk-set name and the drive text
// (the source folder's drive letter, upper-cased, and ":"; empty for a source folder shorter
// than two characters). OK ends the prompt only when the right disk is in the drive
// (CShelfLoaderApp::IsRightDisk(4)); otherwise a message box says which disk the drive holds
// (or that it holds none of the set) and which one is wanted, and the prompt keeps asking. A
// device arrival with the right disk in the drive ends it by itself (InsertDiskEnd::Inserted),
// and so does the right disk found when the dialog looks at the drive (IsDiskInDrive). Cancel
// ends it with Cancel. Without a current application no disk is ever the right one.
//
// The prompt is shown through the insert-disk dialog of the process
// (platform/ui/InsertDiskDialog.h), which pumps the device notices while it is open.
#pragma once

#include <string>

#include "foundation/WideString.h"
#include "platform/ui/InsertDiskDialog.h"

class KrgModalInsertCD : public plat::ui::InsertDiskController {
public:
    // Template 141, both texts empty.
    KrgModalInsertCD() = default;

    // The drive text from a folder (see the file comment).
    void SetDrive(const wstring& in_Folder);
    // Sets the application's disk-set name (CShelfLoaderApp::SetDiskSetName).
    void SetDiskSetName(const wstring& in_Name);

    const std::string& GetDriveText() const { return m_DriveText; }
    // The message as the dialog shows it (filled when it opens; code page 1252).
    const std::string& GetMessage() const { return m_Message; }

    // Shows the prompt modally until it ends.
    plat::ui::InsertDiskEnd DoModal();

    // The dialog's view of the prompt.
    std::string Message() const override;
    bool AcceptOk() override;
    bool OnDeviceNotice(const plat::removable::DeviceNotice& in_Notice) override;
    bool IsDiskInDrive() override;
    // The message box's text for OK pressed with the wrong disk (code page 1252).
    std::string WrongDiskText() const;
    char DriveLetter() const override;
    int ExpectedDisk() const override;

private:
    // Whether the expected disk is in the drive now.
    static bool IsRightDisk();

    std::string m_DriveText;
    std::string m_Message;
};
