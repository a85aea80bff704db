// Message boxes without a window, for headless runs and tests: each box is printed (caption,
// text and the answer given) and answered from a script of answers, in order; once the script
// is used up, or where its next answer is not a button of the box, the box takes its default
// button (MessageBox.h) and says so in what it prints. The script may be shared with the
// headless dialogs (UiScript.h): a step meant for a dialog is left for it, and the box takes
// its default button.
//
// Printed text is UTF-8 (the texts of the system are code page 1252).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/Status.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"

namespace plat::ui {

class HeadlessMessageBoxes : public MessageBoxes {
public:
    // io_Out must outlive the object.
    HeadlessMessageBoxes(std::ostream& io_Out, std::vector<MessageAnswer> in_Script);
    // On a script shared with the headless dialogs; in_pScript may be null (no script).
    HeadlessMessageBoxes(std::shared_ptr<UiScript> in_pScript, std::ostream& io_Out);

    MessageAnswer Show(const MessageBoxRequest& in_Request) override;

    // The boxes shown so far, in order.
    const std::vector<MessageBoxRequest>& Shown() const { return m_Shown; }
    // True when every answer of the script was used.
    bool IsFinished() const { return !m_pScript || m_pScript->IsFinished(); }

private:
    std::ostream& m_Out;
    std::shared_ptr<UiScript> m_pScript;
    std::vector<MessageBoxRequest> m_Shown;
};

// Reads a script of answers from a host file: one answer per line, "ok", "yes" or "no" in any
// letter case, blanks around it ignored; empty lines and lines starting with "#" are skipped.
// NotFound (or the host's failure) when the file cannot be read; InvalidName naming the file
// and the line for any other word.
Result<std::vector<MessageAnswer>> ReadAnswerScript(const std::filesystem::path& in_HostFile);

}  // namespace plat::ui
