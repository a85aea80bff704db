// The windowed user interface: wxWidgets 3.2 on GTK.
//
// A windowed session starts wxWidgets with an application object whose only top window is a
// hidden frame (it is never shown; it keeps the toolkit's idea of a running application and is
// where the program's windows will hang), and installs message boxes that open as the
// toolkit's message dialogs and the installer's choice and book-by-book dialogs, built from
// the layouts that a DialogLayoutSource gives when they open. One windowed session may exist at
// a time in a process.
//
// This library is the one place that links wxWidgets: the rest of the system, and every
// program or test that needs no window, stays free of it.
#pragma once

#include <memory>

#include "platform/Status.h"
#include "platform/ui/UiSession.h"
#include "platform/ui/wx/DialogLayouts.h"

namespace plat::ui {

// Starts the toolkit with the program's arguments (it reads its own, such as --display).
// Unreachable when no display can be opened (the message names the DISPLAY it tried). Starting
// a second session while one is alive is misuse (UsageError). The dialogs ask in_Layouts for
// their layouts each time they open (none: they cannot be shown and answer Cancel).
Result<std::unique_ptr<UiSession>> StartWindowedSession(int in_lArgc, char** in_ppArgv,
                                                        DialogLayoutSource in_Layouts = {});

}  // namespace plat::ui
