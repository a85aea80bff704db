#include "platform/ui/HeadlessProgressDialog.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/fs/CodePage.h"

namespace plat::ui {

namespace {

constexpr int kBarWidth = 20;
// One character, in UTF-8.
constexpr char kEllipsis[] = "\xE2\x80\xA6";

class HeadlessProgressWindow : public ProgressWindow {
public:
    HeadlessProgressWindow(std::ostream& io_Out, bool in_bTerminal, int in_lColumns,
                           bool in_bShowBar)
        : m_Out(io_Out),
          m_bTerminal(in_bTerminal),
          m_lColumns(in_lColumns),
          m_bShowBar(in_bShowBar) {}
    ~HeadlessProgressWindow() override { EndLine(); }

    void Show(bool in_bShown) override {
        if (in_bShown == m_bShown) {
            return;
        }
        m_bShown = in_bShown;
        if (m_bShown) {
            m_lLastTenth = -1;
            Draw(false);
        } else {
            EndLine();
        }
    }
    void SetTitle(const std::string&) override {}
    void SetStatusText(const std::string& in_Text) override { SetText(m_Status, in_Text); }
    void SetSubjectText(const std::string& in_Text) override {
        if (fs::Cp1252ToUtf8(in_Text) != m_Subject) {
            m_lPosition = 0;
        }
        SetText(m_Subject, in_Text);
    }
    void SetBarRange(int in_lRange) override {
        m_lRange = std::max(in_lRange, 1);
        Draw(false);
    }
    void SetBarPosition(int in_lPosition) override {
        m_lPosition = in_lPosition;
        Draw(false);
    }
    void HandlePendingEvents() override {}
    void ShowSummary(const std::string& in_Summary) override {
        EndLine();
        m_Out << fs::Cp1252ToUtf8(in_Summary) << "\n" << std::flush;
    }

private:
    void SetText(std::string& io_Field, const std::string& in_Text) {
        const std::string text = fs::Cp1252ToUtf8(in_Text);
        if (text != io_Field) {
            io_Field = text;
            Draw(true);
        }
    }

    int Percent() const {
        const int lPosition = std::clamp(m_lPosition, 0, m_lRange);
        return static_cast<int>(static_cast<long long>(lPosition) * 100 / m_lRange);
    }

    std::string Line() const {
        const int lPercent = Percent();
        std::string line;
        if (m_bShowBar) {
            const int lFilled = lPercent * kBarWidth / 100;
            line = m_bTerminal
                       ? "[" + std::string(static_cast<std::size_t>(lFilled), '#') +
                             std::string(static_cast<std::size_t>(kBarWidth - lFilled), ' ') + "] "
                       : "progress ";
            const std::string percent = std::to_string(lPercent);
            line += std::string(3 - std::min<std::size_t>(3, percent.size()), ' ') + percent + "% ";
        } else if (!m_bTerminal) {
            line = "progress ";
        }
        line += m_Status;
        if (!m_Subject.empty()) {
            line += (m_Status.empty() ? "" : ": ") + m_Subject;
        }
        return line;
    }

    // Draws the line when shown: always after a change of text (in_bTextChanged), otherwise on
    // a terminal when the percentage changed and in plain lines when another tenth was passed.
    void Draw(bool in_bTextChanged) {
        if (!m_bShown) {
            return;
        }
        const int lPercent = Percent();
        if (m_bTerminal) {
            if (!in_bTextChanged && lPercent == m_lLastPercent && m_bLineOpen) {
                return;
            }
            m_Out << "\r" << FitToTerminal(Line()) << "\x1b[K" << std::flush;
            m_bLineOpen = true;
        } else {
            // A new text waits for the bar's next position (a new step starts its bar anew),
            // unless there is no bar to wait for.
            if (in_bTextChanged && m_bShowBar) {
                m_lLastTenth = -1;
                return;
            }
            const int lTenth = lPercent / 10;
            if (!in_bTextChanged && (!m_bShowBar || lTenth == m_lLastTenth)) {
                return;
            }
            m_lLastTenth = lTenth;
            m_Out << Line() << "\n" << std::flush;
        }
        m_lLastPercent = lPercent;
    }

    // The line kept to one character less than the terminal's width (UTF-8 characters counted,
    // not bytes), so that the cursor stays on the line; a line cut ends with an ellipsis in its
    // last place, so that a cut title does not pass for a whole one.
    std::string FitToTerminal(const std::string& in_Line) const {
        if (m_lColumns <= 2) {
            return in_Line;
        }
        int lCharacters = 0;
        std::size_t lLastKept = 0;
        for (std::size_t i = 0; i < in_Line.size(); ++i) {
            if ((static_cast<unsigned char>(in_Line[i]) & 0xC0) == 0x80) {
                continue;
            }
            ++lCharacters;
            if (lCharacters == m_lColumns - 1) {
                lLastKept = i;
            } else if (lCharacters == m_lColumns) {
                return in_Line.substr(0, lLastKept) + kEllipsis;
            }
        }
        return in_Line;
    }

    void EndLine() {
        if (m_bLineOpen) {
            m_Out << "\n" << std::flush;
            m_bLineOpen = false;
        }
    }

    std::ostream& m_Out;
    bool m_bTerminal;
    int m_lColumns;
    bool m_bShowBar;
    bool m_bShown = false;
    bool m_bLineOpen = false;
    int m_lRange = 100;
    int m_lPosition = 0;
    int m_lLastPercent = -1;
    int m_lLastTenth = -1;
    std::string m_Status;
    std::string m_Subject;
};

}  // namespace

HeadlessProgressDialogs::HeadlessProgressDialogs(std::ostream& io_Out, bool in_bTerminal,
                                                 int in_lColumns)
    : m_Out(io_Out), m_bTerminal(in_bTerminal), m_lColumns(in_lColumns) {}

std::unique_ptr<ProgressWindow> HeadlessProgressDialogs::Open(
    const ProgressWindowOptions& in_Options) {
    return std::make_unique<HeadlessProgressWindow>(m_Out, m_bTerminal, m_lColumns,
                                                    in_Options.m_bShowBar);
}

bool HeadlessProgressDialogs::IsStandardOutputTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

int HeadlessProgressDialogs::StandardOutputColumns() {
    struct winsize size {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

}  // namespace plat::ui
