// Texts between the system (code page 1252) and wxWidgets (platform/ui/wx internal).
#pragma once

#include <wx/string.h>

#include <string_view>

namespace plat::ui {

wxString FromCp1252(std::string_view in_Text);

}  // namespace plat::ui
