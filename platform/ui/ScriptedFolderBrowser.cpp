#include "platform/ui/ScriptedFolderBrowser.h"

#include <utility>

namespace plat::ui {

ScriptedFolderBrowser::ScriptedFolderBrowser(std::vector<Answer> in_Script)
    : m_Script(std::move(in_Script)) {}

ScriptedFolderBrowser::Answer ScriptedFolderBrowser::ChooseFolder(const std::string& in_Prompt) {
    m_Prompts.push_back(in_Prompt);
    if (m_lNext == m_Script.size()) {
        throw std::logic_error("folder browser script has no answer left for \"" + in_Prompt +
                               "\"");
    }
    return m_Script[m_lNext++];
}

}  // namespace plat::ui
