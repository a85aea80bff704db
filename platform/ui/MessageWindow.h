// A message window: a modeless window that shows lines of text, without buttons, for as long
// as the object that opened it lives. The caller breaks the text into lines; the window sizes
// itself to them (the widest line plus a margin of 25 on each side, the lines plus 35 above and
// below and 4 more), places the text at (26, 33), shows itself centred on the screen and
// comes to the front. An empty caption shows no title bar. An empty text opens no window.
//
// The windowed session installs the toolkit's window (layout 140 of the resource library,
// text in control 1025); a headless session installs one that prints the caption and the
// lines when it opens. While none is installed, the headless one prints on standard error.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace plat::ui {

struct MessageWindowContent {
    std::string m_Caption;             // code page 1252; empty: no title bar
    std::vector<std::string> m_Lines;  // code page 1252
};

// Open while it lives.
class MessageWindow {
public:
    virtual ~MessageWindow() = default;
};

class MessageWindows {
public:
    virtual ~MessageWindows() = default;
    // The average character width, in pixels, of the window's text font (8 points).
    virtual int AverageCharWidth() const = 0;
    // Opens a window for the content; null when there are no lines.
    virtual std::unique_ptr<MessageWindow> Open(const MessageWindowContent& in_Content) = 0;
};

// Prints each window it opens on io_Out (which must outlive it).
class HeadlessMessageWindows : public MessageWindows {
public:
    // The width it answers: that of the 8-point sans-serif font of the system's dialogs.
    static constexpr int kAverageCharWidth = 6;

    explicit HeadlessMessageWindows(std::ostream& io_Out) : m_Out(io_Out) {}
    int AverageCharWidth() const override { return kAverageCharWidth; }
    std::unique_ptr<MessageWindow> Open(const MessageWindowContent& in_Content) override;

private:
    std::ostream& m_Out;
};

// The message windows installed for the process (never null; see the file comment).
std::shared_ptr<MessageWindows> ActiveMessageWindows();
// Installs in_pWindows (nullptr: none) and returns the ones installed before.
std::shared_ptr<MessageWindows> InstallMessageWindows(std::shared_ptr<MessageWindows> in_pWindows);

}  // namespace plat::ui
