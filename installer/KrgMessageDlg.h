// KrgMessageDlg: a message window of the installer's family (dialog template 140) that the
// flow does not use. It opens, modeless, when it is made and closes when it is destroyed. Its
// text is broken into lines of at most 400 / (average character width of the window's 8-point
// font) characters: a line feed ends a line; a full line is broken after its last blank, or at
// its full length when it has none; a blank that would begin a wrapped line is dropped. The
// window sizes itself to the lines (platform/ui/MessageWindow.h). An empty caption shows no
// title bar; an empty text shows no window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/WideString.h"

namespace plat::ui {
class MessageWindow;
}

class KrgMessageDlg {
public:
    // The width, in pixels, that a line may take.
    static constexpr int kLineWidth = 400;

    // Either text may be empty (absent).
    explicit KrgMessageDlg(const wstring& in_Caption = wstring(),
                           const wstring& in_Text = wstring());
    ~KrgMessageDlg();
    KrgMessageDlg(const KrgMessageDlg&) = delete;
    KrgMessageDlg& operator=(const KrgMessageDlg&) = delete;

    // The lines of a text (code page 1252) at most in_lMaxChars long (at least 1).
    static std::vector<std::string> BreakLines(std::string_view in_Text, std::size_t in_lMaxChars);

    const std::vector<std::string>& GetLines() const { return m_Lines; }
    // Whether the window is open.
    bool IsShown() const { return m_pWindow != nullptr; }

private:
    std::vector<std::string> m_Lines;
    std::unique_ptr<plat::ui::MessageWindow> m_pWindow;
};
