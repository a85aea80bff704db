// The exit statuses of the installer, ShelfLoader: the one list that main returns from.
//
// The program never ends the process itself: every road returns to main with one of these.
#pragma once

enum class ShelfLoaderExitStatus : int {
    // The stage ran to its end (or start-up succeeded and the stage had nothing to do).
    kDone = 0,
    // Start-up or a run failed: the resource library is missing or unusable, a table could not
    // be opened, the user interface could not start, a book of the install failed or was left
    // out. A message has said why.
    kFailed = 1,
    // The arguments or an option were refused: too few arguments, an unknown stage word (both
    // silently, as the program always ended on them), an unknown option, an unreadable answer
    // file, a folder argument that cannot be a path of the system, another run of the installer
    // on the same product folder, or a preselected choice
    // that does not fit in the free space or is no choice (nothing is recorded for the
    // install).
    kRefused = 2,
    // The user cancelled: the choice dialog or the book-by-book dialog (nothing is recorded
    // for the install), or the install run, by Cancel, Ctrl-C or SIGTERM (it ended after the
    // book in hand).
    kCancelled = 3,
};
