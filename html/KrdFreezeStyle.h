// The style a frozen page keeps: the text of a <style> block, a "style" attribute or a saved
// stylesheet file.
//
// A style text is rewritten before it is checked: every "@import" rule goes (a saved page loads
// no other sheet), and each "url(...)" is handed to the caller, who answers the local name of
// the file it names (a picture saved into the folder) or "" (then the address becomes "none",
// which loads nothing). A local name is written as "url(name)", in quotes only when it needs
// them, so the style grows by no more than the name. The text is then kept only when every "url(...)" names a saved file and
// nothing else in it can fetch or run anything: no "expression", "behavior", "binding",
// "image-set", "src(", escape, script address or markup end.
//
// Both the rewrite and the check are one pass over the text, each "url(...)" read once, so a
// style of a million addresses costs time linear in its length. The rewrite asks its caller
// whether to go on every kStyleContinueEvery bytes, so a long style can be stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Bytes of a style the rewrite reads between two questions to its caller.
inline constexpr std::size_t kStyleContinueEvery = 64u << 10;

// Asked with the bytes done and the bytes in all; false stops the rewrite.
using KrdStyleContinue = std::function<bool(std::uint64_t, std::uint64_t)>;

// Writes into io_Out in_Css with its "@import" rules left out and each "url(...)" pointed
// where in_Localise says. False when in_Continue (when given) stopped it: io_Out then holds
// the style cut short, which is not to be kept.
bool RewriteFrozenStyle(std::string_view in_Css,
                        const std::function<std::string(std::string_view)>& in_Localise,
                        const KrdStyleContinue& in_Continue, std::string& io_Out);

// True when every "url(...)" of the style names a file for which in_IsSavedFile answers true,
// and nothing else in it can fetch or run anything.
bool IsSafeFrozenStyle(std::string_view in_Css,
                       const std::function<bool(std::string_view)>& in_IsSavedFile);

// True when the style holds what can run script (an "expression", a behaviour or binding, a
// script address) or an escape, which can hide any of these.
bool CanFrozenStyleRunScript(std::string_view in_Css);
