// The style a frozen page keeps: the text of a <style> block, a "style" attribute or a saved
// stylesheet file.
//
// A style text is rewritten before it is checked: every "@import" rule goes (a saved page loads
// no other sheet), and each "url(...)" is handed to the caller, who answers the local name of
// the file it names (a picture saved into the folder) or "" (then the address becomes "none",
// which loads nothing). The text is then kept only when every "url(...)" names a saved file and
// nothing else in it can fetch or run anything: no "expression", "behavior", "binding",
// "image-set", "src(", escape, script address or markup end.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// in_Css with its "@import" rules left out and each "url(...)" pointed where in_Localise says.
std::string RewriteFrozenStyle(std::string_view in_Css,
                               const std::function<std::string(std::string_view)>& in_Localise);

// True when every "url(...)" of the style names a file for which in_IsSavedFile answers true,
// and nothing else in it can fetch or run anything.
bool IsSafeFrozenStyle(std::string_view in_Css,
                       const std::function<bool(std::string_view)>& in_IsSavedFile);
