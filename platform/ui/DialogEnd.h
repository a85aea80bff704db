// How a modal dialog of the installer ended.
#pragma once

namespace plat::ui {

enum class DialogEnd {
    Ok,      // confirmed
    Cancel,  // cancelled, closed, or the dialog could not be shown
    Again,   // the book list's "choose again" button: the caller starts the choice anew
};

// "OK", "Cancel", "Again".
const char* DialogEndName(DialogEnd in_End);

}  // namespace plat::ui
