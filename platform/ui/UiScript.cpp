#include "platform/ui/UiScript.h"

#include <charconv>
#include <utility>

#include "platform/fs/CodePage.h"
#include "platform/fs/File.h"

namespace plat::ui {

namespace {

// A script is a small file; anything larger is not one.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

std::string_view Trimmed(std::string_view in_Text) {
    const std::size_t lFirst = in_Text.find_first_not_of(" \t\r");
    if (lFirst == std::string_view::npos) {
        return {};
    }
    const std::size_t lLast = in_Text.find_last_not_of(" \t\r");
    return in_Text.substr(lFirst, lLast - lFirst + 1);
}

std::vector<std::string> Words(std::string_view in_Line) {
    std::vector<std::string> words;
    std::size_t lAt = 0;
    while (lAt < in_Line.size()) {
        const std::size_t lStart = in_Line.find_first_not_of(" \t\r", lAt);
        if (lStart == std::string_view::npos) {
            break;
        }
        std::size_t lEnd = in_Line.find_first_of(" \t\r", lStart);
        if (lEnd == std::string_view::npos) {
            lEnd = in_Line.size();
        }
        words.push_back(fs::FoldCase(in_Line.substr(lStart, lEnd - lStart)));
        lAt = lEnd;
    }
    return words;
}

bool ReadNumber(const std::string& in_Word, int& io_lValue) {
    // Plain decimal digits only (no sign), few enough to fit an int.
    if (in_Word.empty() || in_Word.size() > 9 ||
        in_Word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const auto [pEnd, error] =
        std::from_chars(in_Word.data(), in_Word.data() + in_Word.size(), io_lValue);
    return error == std::errc() && pEnd == in_Word.data() + in_Word.size();
}

}  // namespace

bool ScriptStep::IsMessageAnswer() const {
    return m_Kind == Kind::Ok || m_Kind == Kind::Yes || m_Kind == Kind::No;
}

MessageAnswer ScriptStep::AsMessageAnswer() const {
    switch (m_Kind) {
        case Kind::Yes:
            return MessageAnswer::Yes;
        case Kind::No:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Ok;
    }
}

std::vector<ScriptStep> UiScript::FromAnswers(const std::vector<MessageAnswer>& in_Answers) {
    std::vector<ScriptStep> steps;
    for (const MessageAnswer answer : in_Answers) {
        ScriptStep step;
        step.m_Kind = answer == MessageAnswer::Yes  ? ScriptStep::Kind::Yes
                      : answer == MessageAnswer::No ? ScriptStep::Kind::No
                                                    : ScriptStep::Kind::Ok;
        step.m_Line = AnswerName(answer);
        steps.push_back(std::move(step));
    }
    return steps;
}

Result<ScriptStep> ParseScriptStep(std::string_view in_Line) {
    ScriptStep step;
    step.m_Line = std::string(Trimmed(in_Line));
    const std::vector<std::string> words = Words(in_Line);
    using Kind = ScriptStep::Kind;
    bool bKnown = false;
    if (words.size() == 1) {
        bKnown = true;
        if (words[0] == "ok") {
            step.m_Kind = Kind::Ok;
        } else if (words[0] == "yes") {
            step.m_Kind = Kind::Yes;
        } else if (words[0] == "no") {
            step.m_Kind = Kind::No;
        } else if (words[0] == "cancel") {
            step.m_Kind = Kind::Cancel;
        } else if (words[0] == "again") {
            step.m_Kind = Kind::Again;
        } else {
            bKnown = false;
        }
    } else if (words.size() == 2 && words[0] == "option") {
        step.m_Kind = Kind::Option;
        bKnown = ReadNumber(words[1], step.m_lFirst);
    } else if (words.size() == 2 && words[0] == "insert") {
        step.m_Kind = Kind::Insert;
        bKnown = ReadNumber(words[1], step.m_lFirst);
    } else if (words.size() == 3 && words[0] == "row" && words[2] == "escape") {
        step.m_Kind = Kind::RowEscape;
        bKnown = ReadNumber(words[1], step.m_lFirst);
    } else if (words.size() == 4 && words[0] == "row" && words[2] == "item") {
        step.m_Kind = Kind::RowItem;
        bKnown = ReadNumber(words[1], step.m_lFirst) && ReadNumber(words[3], step.m_lSecond);
    }
    if (!bKnown) {
        return Status::Failure(ErrorCode::InvalidName,
                               "\"" + step.m_Line +
                                   "\" is not a step (ok, yes, no, cancel, again, option N, "
                                   "row R item I, row R escape, insert N)");
    }
    return step;
}

Result<std::vector<ScriptStep>> ReadUiScript(const std::filesystem::path& in_HostFile) {
    Result<fs::File> file =
        fs::File::OpenHost(in_HostFile.string(), fs::Access::Read, fs::Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    Result<std::string> text = file->ReadToEnd(kMaxScriptBytes);
    if (!text) {
        return text.GetStatus();
    }
    std::vector<ScriptStep> steps;
    std::string_view rest = *text;
    for (int lLine = 1; !rest.empty(); ++lLine) {
        const std::size_t lEnd = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, lEnd));
        rest = lEnd == std::string_view::npos ? std::string_view() : rest.substr(lEnd + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        Result<ScriptStep> step = ParseScriptStep(line);
        if (!step) {
            return Status::Failure(ErrorCode::InvalidName, "answer file " + in_HostFile.string() +
                                                               ", line " + std::to_string(lLine) +
                                                               ": " + step.GetStatus().Message());
        }
        steps.push_back(std::move(step).Value());
        steps.back().m_lLineNumber = lLine;
    }
    return steps;
}

}  // namespace plat::ui
