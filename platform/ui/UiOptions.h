// The options a program of the system takes before its own arguments, which choose its user
// interface:
//
//   --ui=windowed    the windows a user sees (the default)
//   --ui=headless    no window: message boxes and dialogs are printed on standard output and
//                    answered from the answer file, else by their default buttons or Cancel
//                    (HeadlessMessageBoxes.h, HeadlessDialogs.h)
//   --answers=FILE   the answer file of a headless run (UiScript.h gives its form)
//   --disks=FOLDER,FOLDER,...
//                    the disks of a disk set kept in folders (host paths, disk 1 first), which
//                    a headless run's insert-disk prompt puts into the drive when it asks for
//                    a disk (InsertDiskDialog.h)
//
// They come first, right after the program's name, and end at the first argument that does not
// begin with "--"; TakeUiOptions takes them off, so that the program reads its own arguments by
// position as if they had never been there.
#pragma once

#include <string>
#include <vector>

#include "platform/Status.h"
#include "platform/ui/UiScript.h"

namespace plat::ui {

enum class UiKind { Windowed, Headless };

struct UiOptions {
    UiKind m_Kind = UiKind::Windowed;
    // The steps of the answer file, read when the options are taken.
    std::vector<ScriptStep> m_Script;
    // The disk folders of --disks, as absolute host paths, disk 1 first.
    std::vector<std::string> m_DiskFolders;
};

// Takes the leading options off io_Arguments (entry 0, the program's name, stays) and answers
// what they choose. A refusal leaves io_Arguments as it was and names the option at fault:
// Unsupported for an option not listed above, InvalidName for a value not listed, a repeated
// option, an answer file or disk folders without --ui=headless, an empty disk folder or one
// that is no folder; a failure to read the answer file is
// answered as ReadUiScript answers it.
Result<UiOptions> TakeUiOptions(std::vector<std::string>& io_Arguments);

}  // namespace plat::ui
