// The insert-disk dialog without a window (InsertDiskDialog.h gives what it does): it prints
// its message and each step, plays the user from the script and the run's disk folders, and
// pumps the process's device watch while it waits for a disk it put into the drive.
//
// Putting a disk in points the drive's link in the prefix's drive map at the disk's folder for
// this run only: the dialog keeps each drive's link as it found it before its first change and
// puts it back when it is destroyed (the headless session ends with the run, whatever its end:
// done, failed, cancelled or interrupted), so that one run never changes what the next one
// finds.
//
// A run that is killed cannot put the links back. So before its first change of a drive the
// dialog writes the links it found into the prefix ("drives.before-disks", one line per drive:
// the letter, then "=" and the link, or the letter alone for a drive that had no link) and
// removes that record once it has put them back. The next run that finds a record left behind
// puts those links back (PutBackDriveMapLeftBehind) once it holds what keeps other runs of its
// product out, so that the map is again the one the killed run started from and a run that is
// refused changes nothing.
//
// One run at a time changes the drive map of a prefix: the dialog takes the prefix's drive-map
// semaphore before its first change and holds it until it has put the links back; while another
// living run holds it, no disk is put in (the prompt says so) and no record is touched. A run
// that dies gives the semaphore back with its process.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/InsertDiskDialog.h"
#include "platform/ui/UiScript.h"

namespace plat::sync {
class NamedSemaphore;
}

namespace plat::ui {

// Puts back the links that a killed run left recorded, when no living run holds the drive map,
// and removes the record (saying so on io_Out) and any staged copy of it that a run killed
// while it wrote one left. Nothing else when there is no record.
void PutBackDriveMapLeftBehind(std::ostream& io_Out);

class HeadlessInsertDiskDialog : public InsertDiskDialog {
public:
    // How long the dialog waits for the notice of a disk it put into the drive.
    static constexpr int kInsertWaitMilliseconds = 2000;

    // io_Out must outlive the object; in_pScript may be null (no script); in_DiskFolders are
    // host folders, disk 1 first.
    HeadlessInsertDiskDialog(std::ostream& io_Out, std::shared_ptr<UiScript> in_pScript,
                             std::vector<std::string> in_DiskFolders);
    // Puts back the links of the drives it changed.
    ~HeadlessInsertDiskDialog() override;
    HeadlessInsertDiskDialog(const HeadlessInsertDiskDialog&) = delete;
    HeadlessInsertDiskDialog& operator=(const HeadlessInsertDiskDialog&) = delete;
    InsertDiskEnd Run(InsertDiskController& io_Controller) override;
    bool HasDiskFolders() const override { return !m_DiskFolders.empty(); }

private:
    // Puts disk in_lDisk into the controller's drive; false (printed) when it cannot.
    bool Insert(const InsertDiskController& in_Controller, int in_lDisk);
    // Takes the prefix's drive-map semaphore for the rest of the run (a record that a killed
    // run left is put back first); false when another living run holds it or it cannot be
    // opened, with why in io_Why.
    bool HoldDriveMap(std::string& io_Why);
    // Writes m_LinksBefore into the prefix's record.
    Status WriteRecord() const;

    std::ostream& m_Out;
    std::shared_ptr<UiScript> m_pScript;
    std::vector<std::string> m_DiskFolders;
    // Each drive the dialog re-linked, with its link before the first change (none: the drive
    // had no link).
    std::map<char, std::optional<std::string>> m_LinksBefore;
    // The prefix's drive-map semaphore, held from the first change to the end.
    std::unique_ptr<sync::NamedSemaphore> m_pDriveMapLock;
};

}  // namespace plat::ui
