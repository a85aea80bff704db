// The exit statuses of the installer, ShelfLoader: the one list that main returns from.
//
// The program never ends the process itself: every road returns to main with one of these.
#pragma once

enum class ShelfLoaderExitStatus : int {
    // The stage ran to its end (or start-up succeeded and the stage had nothing to do).
    kDone = 0,
    // Start-up or a run failed: the resource library is missing or unusable, a table could not
    // be opened, the user interface could not start. A message has said why.
    kFailed = 1,
    // The arguments or an option were refused: too few arguments, an unknown stage word (both
    // silently, as the program always ended on them), an unknown option, an unreadable answer
    // file or a folder argument that cannot be a path of the system.
    kRefused = 2,
};
