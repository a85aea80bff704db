/*
 * Decodes code page 1252 bytes by explicit length, so no terminator is needed.
 */
#include "platform/ui/wx/WxText.h"

#include <wx/strconv.h>

namespace plat::ui {

wxString FromCp1252(std::string_view in_Text) {
    static wxCSConv s_Cp1252(wxFONTENCODING_CP1252);
    return wxString(in_Text.data(), s_Cp1252, in_Text.size());
}

}  // namespace plat::ui
