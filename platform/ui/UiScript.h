// The script of a headless run: the answers that message boxes and dialogs take, in order.
//
// One step per line, words in any letter case, blanks around and between words free; empty
// lines and lines starting with "#" are skipped:
//   ok | yes | no       a message box's button; "ok" also confirms a dialog
//   cancel              ends a dialog with Cancel
//   again               the book-by-book dialog's "choose again" button
//   option N            selects row N (0 to 3) of the choice dialog
//   row R item I        opens the drop-down of book R's action (rows from 0) and chooses its
//                       item I (from 0)
//   row R escape        opens the drop-down of book R's action and leaves it with Escape
//   insert N            puts disk N of the run's disk folders into the drive the insert-disk
//                       prompt waits on (disks from 1)
// A message box takes the next step when it is a button word; a dialog's step is left for the
// dialog (the box then takes its default button). Each dialog takes steps until one ends it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/ui/MessageBox.h"

namespace plat::ui {

struct ScriptStep {
    enum class Kind { Ok, Yes, No, Cancel, Again, Option, RowItem, RowEscape, Insert };
    Kind m_Kind = Kind::Ok;
    int m_lFirst = 0;       // the option, the row, or the disk
    int m_lSecond = 0;      // the item
    std::string m_Line;     // as written, for what a run prints
    int m_lLineNumber = 0;  // in the script file; 0 for a step made otherwise

    // Whether the step is a message box's button, and which.
    bool IsMessageAnswer() const;
    MessageAnswer AsMessageAnswer() const;
};

// One line's step; InvalidName naming the line for anything else (a number must be a plain
// decimal number that fits an int).
Result<ScriptStep> ParseScriptStep(std::string_view in_Line);

// Reads a script file: NotFound (or the host's failure) when it cannot be read; InvalidName
// naming the file and the line for a line that is no step.
Result<std::vector<ScriptStep>> ReadUiScript(const std::filesystem::path& in_HostFile);

// The steps of a run, shared by the headless message boxes and dialogs.
class UiScript {
public:
    explicit UiScript(std::vector<ScriptStep> in_Steps) : m_Steps(std::move(in_Steps)) {}
    // A script of message box answers only.
    static std::vector<ScriptStep> FromAnswers(const std::vector<MessageAnswer>& in_Answers);

    // The next step, or null when the script is used up.
    const ScriptStep* Peek() const {
        return m_lNext < m_Steps.size() ? &m_Steps[m_lNext] : nullptr;
    }
    void Advance() {
        if (m_lNext < m_Steps.size()) {
            ++m_lNext;
        }
    }
    bool IsEmpty() const { return m_Steps.empty(); }
    bool IsFinished() const { return m_lNext == m_Steps.size(); }

private:
    std::vector<ScriptStep> m_Steps;
    std::size_t m_lNext = 0;
};

}  // namespace plat::ui
