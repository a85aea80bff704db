// The progress window without a window: the bar drawn as text on a stream (UTF-8).
//
// On a terminal the window is one line redrawn in place at every change:
//   [##########          ]  50% Installing in full: A Book
// Elsewhere (a file, a pipe) it writes plain lines: one when it is shown, one at the first
// position after the status or the subject changed, and one each time the bar passes another
// tenth of its range:
//   progress  50% Installing in full: A Book
// A hidden window draws nothing; hiding or destroying it ends a line left open on a terminal,
// so that what is printed next starts on a line of its own. A headless window has no Cancel.
// A new subject starts the bar anew (at 0), so that the line never shows the bar of the step
// before beside the next step's subject. On a terminal the line is cut to one character less
// than the terminal's width, so that it never wraps (a wrapped line is not redrawn in place);
// on a narrow one the bar gives way first (narrower, then none), then the percentage, so that
// the status and the beginning of the subject stay: in 40 columns
//   Book 1 of 9: Installing in full: A Boo…
// The summary (ShowSummary) is printed on a line of its own, shown or hidden.
#pragma once

#include <memory>
#include <ostream>

#include "platform/ui/ProgressDialog.h"

namespace plat::ui {

class HeadlessProgressDialogs : public ProgressDialogs {
public:
    // io_Out must outlive every window; in_bTerminal chooses the redrawn line, in_lColumns is
    // the terminal's width (0: not known, the line is not cut).
    HeadlessProgressDialogs(std::ostream& io_Out, bool in_bTerminal, int in_lColumns = 0);
    std::unique_ptr<ProgressWindow> Open(const ProgressWindowOptions& in_Options) override;

    // Whether the process's standard output is a terminal.
    static bool IsStandardOutputTerminal();
    // The width in characters of the terminal of the standard output; 0 when it has none.
    static int StandardOutputColumns();

private:
    std::ostream& m_Out;
    bool m_bTerminal;
    int m_lColumns;
};

}  // namespace plat::ui
