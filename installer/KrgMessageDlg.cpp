/*
 * Breaks a message text into lines by character count and opens a window that shows them. The
 * constructor derives the character limit from the window family's average character width, runs
 * the narrowed text through BreakLines and hands the resulting lines to the window it keeps.
 */
#include "installer/KrgMessageDlg.h"

#include <algorithm>

#include "foundation/KruText.h"
#include "platform/ui/MessageWindow.h"

std::vector<std::string> KrgMessageDlg::BreakLines(std::string_view in_Text,
                                                   std::size_t in_lMaxChars) {
    const std::size_t lMax = std::max<std::size_t>(in_lMaxChars, 1);
    std::vector<std::string> lines;
    std::string line;
    bool bWrapped = false;  // the line in hand continues a line that was broken
    for (const char c : in_Text) {
        if (c == '\n') {
            // A feed right after a line broken at its full length ends that line, no other.
            if (!(bWrapped && line.empty())) {
                lines.push_back(std::move(line));
            }
            // The string was moved from, so its content is unspecified until it is cleared.
            line.clear();
            bWrapped = false;
            continue;
        }
        if (c == ' ' && bWrapped && line.empty()) {
            continue;
        }
        line.push_back(c);
        if (line.size() < lMax) {
            continue;
        }
        // With a limit of 6, "one two" fills up at "one tw": "one " is stored and "tw" starts the
        // next line. The carried part lacks at least the blank, so it is always below the limit.
        const std::size_t lBlank = line.rfind(' ');
        std::string rest;
        if (lBlank != std::string::npos && lBlank + 1 < line.size()) {
            rest = line.substr(lBlank + 1);
            line.erase(lBlank + 1);
        }
        lines.push_back(std::move(line));
        line = std::move(rest);
        bWrapped = true;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

KrgMessageDlg::KrgMessageDlg(const wstring& in_Caption, const wstring& in_Text) {
    if (in_Text.empty()) {
        return;
    }
    const std::shared_ptr<plat::ui::MessageWindows> pWindows = plat::ui::ActiveMessageWindows();
    // At least 1, because the width divides kLineWidth below.
    const int lCharWidth = std::max(1, pWindows->AverageCharWidth());
    m_Lines = BreakLines(NarrowText(in_Text), static_cast<std::size_t>(kLineWidth / lCharWidth));
    m_pWindow = pWindows->Open({NarrowText(in_Caption), m_Lines});
}

KrgMessageDlg::~KrgMessageDlg() = default;
