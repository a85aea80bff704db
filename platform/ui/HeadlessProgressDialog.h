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
#pragma once

#include <memory>
#include <ostream>

#include "platform/ui/ProgressDialog.h"

namespace plat::ui {

class HeadlessProgressDialogs : public ProgressDialogs {
public:
    // io_Out must outlive every window; in_bTerminal chooses the redrawn line.
    HeadlessProgressDialogs(std::ostream& io_Out, bool in_bTerminal);
    std::unique_ptr<ProgressWindow> Open(const ProgressWindowOptions& in_Options) override;

    // Whether the process's standard output is a terminal.
    static bool IsStandardOutputTerminal();

private:
    std::ostream& m_Out;
    bool m_bTerminal;
};

}  // namespace plat::ui
