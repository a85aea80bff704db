// The insert-disk dialog without a window (InsertDiskDialog.h gives what it does): it prints
// its message and each step, plays the user from the script and the run's disk folders, and
// pumps the process's device watch while it waits for a disk it put into the drive.
//
// Putting a disk in points the drive's link in the prefix's drive map at the disk's folder for
// this run only: the dialog keeps each drive's link as it found it before its first change and
// puts it back when it is destroyed (the headless session ends with the run, whatever its end:
// done, failed or cancelled), so that one run never changes what the next one finds.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/InsertDiskDialog.h"
#include "platform/ui/UiScript.h"

namespace plat::ui {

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

private:
    // Puts disk in_lDisk into the controller's drive; false (printed) when it cannot.
    bool Insert(const InsertDiskController& in_Controller, int in_lDisk);

    std::ostream& m_Out;
    std::shared_ptr<UiScript> m_pScript;
    std::vector<std::string> m_DiskFolders;
    // Each drive the dialog re-linked, with its link before the first change (none: the drive
    // had no link).
    std::map<char, std::optional<std::string>> m_LinksBefore;
};

}  // namespace plat::ui
