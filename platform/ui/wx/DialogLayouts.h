// Where the windowed dialogs find their layouts: the XRC documents of the installer's resource
// library, by dialog template number (137 the choice dialog, 133 the book-by-book dialog). In a
// layout each control is named "ID_" and its number ("ID_1011"), the dialog "ID_" and the
// template number ("ID_137").
#pragma once

#include <functional>
#include <string>

namespace plat::ui {

// The XRC document (UTF-8) of a dialog template; empty when there is none.
using DialogLayoutSource = std::function<std::string(int in_lTemplate)>;

}  // namespace plat::ui
