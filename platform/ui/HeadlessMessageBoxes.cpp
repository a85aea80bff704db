#include "platform/ui/HeadlessMessageBoxes.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/fs/CodePage.h"

namespace plat::ui {

namespace {

const char* IconName(MessageIcon in_Icon) {
    switch (in_Icon) {
        case MessageIcon::Error:
            return " (error)";
        case MessageIcon::Exclamation:
            return " (warning)";
        case MessageIcon::None:
            break;
    }
    return "";
}

const char* ButtonsName(MessageButtons in_Buttons) {
    return in_Buttons == MessageButtons::YesNo ? "[Yes] [No, default]" : "[OK]";
}

}  // namespace

HeadlessMessageBoxes::HeadlessMessageBoxes(std::ostream& io_Out,
                                           std::vector<MessageAnswer> in_Script)
    : HeadlessMessageBoxes(std::make_shared<UiScript>(UiScript::FromAnswers(in_Script)), io_Out) {}

HeadlessMessageBoxes::HeadlessMessageBoxes(std::shared_ptr<UiScript> in_pScript,
                                           std::ostream& io_Out)
    : m_Out(io_Out), m_pScript(std::move(in_pScript)) {}

MessageAnswer HeadlessMessageBoxes::Show(const MessageBoxRequest& in_Request) {
    m_Shown.push_back(in_Request);
    const MessageAnswer fallback = DefaultAnswer(in_Request.m_Buttons);
    MessageAnswer answer = fallback;
    std::string note;
    const ScriptStep* pStep = m_pScript ? m_pScript->Peek() : nullptr;
    if (pStep != nullptr && pStep->IsMessageAnswer()) {
        m_pScript->Advance();
        const MessageAnswer scripted = pStep->AsMessageAnswer();
        if (OffersAnswer(in_Request.m_Buttons, scripted)) {
            answer = scripted;
        } else {
            note = std::string(" (the script's answer ") + AnswerName(scripted) +
                   " is not a button of this box: default button)";
        }
    } else if (pStep != nullptr) {
        note =
            " (the script's next step \"" + pStep->m_Line + "\" is for a dialog: default button)";
    } else if (m_pScript && !m_pScript->IsEmpty()) {
        note = " (the script is used up: default button)";
    }
    m_Out << "--- message box" << IconName(in_Request.m_Icon) << ": "
          << (in_Request.m_bUtf8 ? in_Request.m_Caption : fs::Cp1252ToUtf8(in_Request.m_Caption))
          << " ---\n"
          << (in_Request.m_bUtf8 ? in_Request.m_Text : fs::Cp1252ToUtf8(in_Request.m_Text)) << "\n"
          << "--- " << ButtonsName(in_Request.m_Buttons) << " answered " << AnswerName(answer)
          << note << " ---" << std::endl;
    return answer;
}

Result<std::vector<MessageAnswer>> ReadAnswerScript(const std::filesystem::path& in_HostFile) {
    Result<std::vector<ScriptStep>> steps = ReadUiScript(in_HostFile);
    if (!steps) {
        return steps.GetStatus();
    }
    std::vector<MessageAnswer> script;
    for (const ScriptStep& step : *steps) {
        if (!step.IsMessageAnswer()) {
            return Status::Failure(ErrorCode::InvalidName,
                                   "answer file " + in_HostFile.string() + ", line " +
                                       std::to_string(step.m_lLineNumber) + ": \"" + step.m_Line +
                                       "\" is not an answer (ok, yes or no)");
        }
        script.push_back(step.AsMessageAnswer());
    }
    return script;
}

}  // namespace plat::ui
