#include "platform/ui/HeadlessMessageBoxes.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"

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

std::string_view Trimmed(std::string_view in_Text) {
    const std::size_t lFirst = in_Text.find_first_not_of(" \t\r");
    if (lFirst == std::string_view::npos) {
        return {};
    }
    const std::size_t lLast = in_Text.find_last_not_of(" \t\r");
    return in_Text.substr(lFirst, lLast - lFirst + 1);
}

// An answer script is a small file; anything larger is not one.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

}  // namespace

HeadlessMessageBoxes::HeadlessMessageBoxes(std::ostream& io_Out,
                                           std::vector<MessageAnswer> in_Script)
    : m_Out(io_Out), m_Script(std::move(in_Script)) {}

MessageAnswer HeadlessMessageBoxes::Show(const MessageBoxRequest& in_Request) {
    m_Shown.push_back(in_Request);
    const MessageAnswer fallback = DefaultAnswer(in_Request.m_Buttons);
    MessageAnswer answer = fallback;
    std::string note;
    if (m_lNext < m_Script.size()) {
        const MessageAnswer scripted = m_Script[m_lNext++];
        if (OffersAnswer(in_Request.m_Buttons, scripted)) {
            answer = scripted;
        } else {
            note = std::string(" (the script's answer ") + AnswerName(scripted) +
                   " is not a button of this box: default button)";
        }
    } else if (!m_Script.empty()) {
        note = " (the script is used up: default button)";
    }
    m_Out << "--- message box" << IconName(in_Request.m_Icon) << ": "
          << fs::Cp1252ToUtf8(in_Request.m_Caption) << " ---\n"
          << fs::Cp1252ToUtf8(in_Request.m_Text) << "\n"
          << "--- " << ButtonsName(in_Request.m_Buttons) << " answered " << AnswerName(answer)
          << note << " ---" << std::endl;
    return answer;
}

Result<std::vector<MessageAnswer>> ReadAnswerScript(const std::filesystem::path& in_HostFile) {
    Result<fs::File> file =
        fs::File::OpenHost(in_HostFile.string(), fs::Access::Read, fs::Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    Result<std::string> text = file->ReadToEnd(kMaxScriptBytes);
    if (!text) {
        return text.GetStatus();
    }
    std::vector<MessageAnswer> script;
    std::string_view rest = *text;
    for (int lLine = 1; !rest.empty(); ++lLine) {
        const std::size_t lEnd = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, lEnd));
        rest = lEnd == std::string_view::npos ? std::string_view() : rest.substr(lEnd + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string word = fs::FoldCase(line);
        if (word == "ok") {
            script.push_back(MessageAnswer::Ok);
        } else if (word == "yes") {
            script.push_back(MessageAnswer::Yes);
        } else if (word == "no") {
            script.push_back(MessageAnswer::No);
        } else {
            return Status::Failure(ErrorCode::InvalidName,
                                   "answer file " + in_HostFile.string() + ", line " +
                                       std::to_string(lLine) + ": \"" + std::string(line) +
                                       "\" is not an answer (ok, yes or no)");
        }
    }
    return script;
}

}  // namespace plat::ui
