// Message boxes without a window, for headless runs and tests: each box is printed (caption,
// text and the answer given) and answered from a script of answers, in order; once the script
// is used up, or where its next answer is not a button of the box, the box takes its default
// button (MessageBox.h) and says so in what it prints.
//
// Printed text is UTF-8 (the texts of the system are code page 1252).
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/Status.h"
#include "platform/ui/MessageBox.h"

namespace plat::ui {

class HeadlessMessageBoxes : public MessageBoxes {
public:
    // io_Out must outlive the object.
    HeadlessMessageBoxes(std::ostream& io_Out, std::vector<MessageAnswer> in_Script);

    MessageAnswer Show(const MessageBoxRequest& in_Request) override;

    // The boxes shown so far, in order.
    const std::vector<MessageBoxRequest>& Shown() const { return m_Shown; }
    // True when every answer of the script was used.
    bool IsFinished() const { return m_lNext == m_Script.size(); }

private:
    std::ostream& m_Out;
    std::vector<MessageAnswer> m_Script;
    std::size_t m_lNext = 0;
    std::vector<MessageBoxRequest> m_Shown;
};

// Reads a script of answers from a host file: one answer per line, "ok", "yes" or "no" in any
// letter case, blanks around it ignored; empty lines and lines starting with "#" are skipped.
// NotFound (or the host's failure) when the file cannot be read; InvalidName naming the file
// and the line for any other word.
Result<std::vector<MessageAnswer>> ReadAnswerScript(const std::filesystem::path& in_HostFile);

}  // namespace plat::ui
