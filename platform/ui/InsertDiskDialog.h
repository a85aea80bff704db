// The insert-disk dialog: a message asking for a disk, OK and (unless hidden) Cancel. It can
// close by itself: while it is open it pumps the process's device watch
// (platform/removable/DeviceWatch.h) and hands every notice to its controller, which may end it.
//
// The dialog is a view; an InsertDiskController (the installer's prompt) decides:
// - OK calls AcceptOk and ends with Ok only when it answers true (else the controller has
//   told the user why, and the dialog keeps asking);
// - a device notice calls OnDeviceNotice and ends with Inserted when it answers true;
// - the windowed dialog also looks at the drive itself (IsDiskInDrive) right after it opens,
//   so that a disk put in before its watch started is not missed, and again every second
//   while it is open, and ends with Inserted when the disk is there;
// - Cancel, or closing the window, ends with Cancel.
// A dialog that cannot be shown (no layout) or cannot be answered (a headless run whose script
// is used up and that has no disk to insert) ends with NotAnswered, so that a caller never asks
// again in a loop that nobody can end.
//
// Headless, the dialog plays the user: it takes the steps "ok", "cancel" and "insert N" from
// the script (UiScript.h); "insert N", or, when the script has no step for it, the run's disk
// folders (--disks, UiOptions.h), put disk N in the drive by re-linking the controller's drive
// to the N-th disk folder (platform/fs/DriveMap.h), then wait for the notice (a drive that held
// that disk already gives none: the disk folders' answer then presses OK, which the controller
// accepts only with the right disk in the drive). The re-links last for the run only (see
// HeadlessInsertDiskDialog.h). A drive mapped to
// the host's root or the system drive C: is never re-linked: that would move every path on it.
//
// The windowed session installs the toolkit's dialog (layout 141 of the resource library,
// message in control 1026); a headless session installs HeadlessInsertDiskDialog. While none
// is installed, a headless dialog without a script is used: it prints on standard error and
// answers NotAnswered.
#pragma once

#include <memory>
#include <string>

namespace plat::removable {
struct DeviceNotice;
}

namespace plat::ui {

enum class InsertDiskEnd {
    Ok,           // OK, accepted by the controller
    Cancel,       // Cancel or the window closed
    Inserted,     // closed by itself on a device notice
    NotAnswered,  // not shown, or nobody could answer it
};

// "OK", "Cancel", "inserted", "not answered".
const char* InsertDiskEndName(InsertDiskEnd in_End);

class InsertDiskController {
public:
    virtual ~InsertDiskController() = default;

    // The message (code page 1252), read when the dialog opens.
    virtual std::string Message() const = 0;
    // Whether the dialog shows its Cancel button, and its window title.
    virtual bool IsCancelShown() const { return true; }
    virtual bool IsTitleShown() const { return true; }
    // OK was pressed: true ends the dialog.
    virtual bool AcceptOk() = 0;
    // A device notice while the dialog is open: true ends it (Inserted).
    virtual bool OnDeviceNotice(const removable::DeviceNotice& in_Notice) = 0;
    // Whether the disk asked for is in the drive now (asked without any notice; a controller
    // that cannot tell answers false).
    virtual bool IsDiskInDrive() { return false; }
    // For a run that plays the user: the drive the disk goes into ('\0' none) and the disk
    // the prompt waits for (0 none).
    virtual char DriveLetter() const { return '\0'; }
    virtual int ExpectedDisk() const { return 0; }
};

class InsertDiskDialog {
public:
    virtual ~InsertDiskDialog() = default;

    // Shows the dialog modally until it ends (see the file comment).
    virtual InsertDiskEnd Run(InsertDiskController& io_Controller) = 0;
    // Whether the dialog answers a prompt by putting disks into the drive from the run's disk
    // folders (--disks), so that a prompt left unanswered means a folder did not hold the disk
    // asked for, rather than that no one could answer.
    virtual bool HasDiskFolders() const { return false; }
};

// The insert-disk dialog installed for the process (never null; see the file comment).
std::shared_ptr<InsertDiskDialog> ActiveInsertDiskDialog();
// Installs in_pDialog (nullptr: none) and returns the one installed before.
std::shared_ptr<InsertDiskDialog> InstallInsertDiskDialog(
    std::shared_ptr<InsertDiskDialog> in_pDialog);

}  // namespace plat::ui
