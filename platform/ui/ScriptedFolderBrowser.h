// A folder browser without a window, for tests and headless runs: it answers each browse
// with the next answer of a script the test gives it, and keeps the prompts it was shown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/FolderBrowser.h"

namespace plat::ui {

class ScriptedFolderBrowser : public FolderBrowser {
public:
    // One answer per browse, in order: a host folder path the "user" picks, or nothing for a
    // cancel.
    using Answer = std::optional<std::filesystem::path>;

    explicit ScriptedFolderBrowser(std::vector<Answer> in_Script);

    // The next answer of the script. Throws std::logic_error naming the prompt when the
    // script is used up: the code under test browsed more often than the test expected.
    Answer ChooseFolder(const std::string& in_Prompt) override;

    // The prompts shown so far, in order.
    const std::vector<std::string>& Prompts() const { return m_Prompts; }
    // True when every answer of the script was given.
    bool IsFinished() const { return m_lNext == m_Script.size(); }

private:
    std::vector<Answer> m_Script;
    std::size_t m_lNext = 0;
    std::vector<std::string> m_Prompts;
};

}  // namespace plat::ui
