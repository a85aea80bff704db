// The user interface of one run of a program.
//
// main starts one session before the program's own work and keeps it until that work is done:
// starting installs the interface's message boxes (and, as they come, its dialogs) for the
// process; destroying the session puts back what was installed before and closes the
// interface. The program itself never ends the process: it returns to main, which destroys
// the session and returns the program's exit status.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"

namespace plat::ui {

class UiSession {
public:
    virtual ~UiSession() = default;
};

// A session without windows: message boxes and the installer's dialogs are printed on io_Out
// (which must outlive the session) and answered from in_Script, one script for all of them,
// then by their default buttons or Cancel (HeadlessMessageBoxes.h, HeadlessDialogs.h); the
// insert-disk prompt puts the disks of in_DiskFolders into the drive (InsertDiskDialog.h).
std::unique_ptr<UiSession> StartHeadlessSession(std::ostream& io_Out,
                                                std::vector<ScriptStep> in_Script,
                                                std::vector<std::string> in_DiskFolders = {});
// The same with a script of message box answers only.
std::unique_ptr<UiSession> StartHeadlessSession(std::ostream& io_Out,
                                                std::vector<MessageAnswer> in_Answers);

}  // namespace plat::ui
