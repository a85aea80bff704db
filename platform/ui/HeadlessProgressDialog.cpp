#include "platform/ui/HeadlessProgressDialog.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/fs/CodePage.h"

namespace plat::ui {

namespace {

constexpr int kBarWidth = 20;
// On a narrow terminal (HeadlessProgressDialog.h): the bar's brackets and the blank after them,
// the percentage with its blank, the fewest bar characters worth drawing and the characters of
// the subject kept before the bar or the percentage give way.
constexpr int kBarFrame = 3;
constexpr int kPercentWidth = 5;
constexpr int kLeastBar = 5;
constexpr int kLeastSubject = 12;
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
        std::string text = m_Status;
        if (!m_Subject.empty()) {
            text += (m_Status.empty() ? "" : ": ") + m_Subject;
        }
        int lBarWidth = kBarWidth;
        bool bPercent = m_bShowBar;
        if (m_bTerminal && m_bShowBar) {
            FitBarToTerminal(text, lBarWidth, bPercent);
        }
        std::string line;
        if (m_bShowBar && lBarWidth > 0) {
            const int lFilled = lPercent * lBarWidth / 100;
            line = m_bTerminal
                       ? "[" + std::string(static_cast<std::size_t>(lFilled), '#') +
                             std::string(static_cast<std::size_t>(lBarWidth - lFilled), ' ') + "] "
                       : "progress ";
        } else if (!m_bTerminal) {
            line = "progress ";
        }
        if (bPercent) {
            const std::string percent = std::to_string(lPercent);
            line += std::string(3 - std::min<std::size_t>(3, percent.size()), ' ') + percent + "% ";
        }
        return line + text;
    }

    // On a terminal too narrow for the whole line, the bar gives way first (narrower, then
    // none), then the percentage, so that the status (the count and the action) and the
    // beginning of the subject (the title) stay on the line; FitToTerminal then cuts the title.
    void FitBarToTerminal(const std::string& in_Text, int& io_lBarWidth, bool& io_bPercent) const {
        if (m_lColumns <= 2) {
            return;
        }
        const int lRoom = m_lColumns - 1;
        int lLeast = Characters(m_Status);
        if (!m_Subject.empty()) {
            lLeast += (m_Status.empty() ? 0 : 2) + kLeastSubject;
        }
        const int lText = std::min(Characters(in_Text), lLeast) + kPercentWidth;
        if (lText + kBarFrame + kBarWidth <= lRoom) {
            return;
        }
        io_lBarWidth = lRoom - lText - kBarFrame;
        if (io_lBarWidth < kLeastBar) {
            io_lBarWidth = 0;
            io_bPercent = lText <= lRoom;
        }
    }

    // The characters of a UTF-8 text.
    static int Characters(const std::string& in_Text) {
        return static_cast<int>(std::count_if(in_Text.begin(), in_Text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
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
