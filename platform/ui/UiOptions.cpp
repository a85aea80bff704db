#include "platform/ui/UiOptions.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/ui/HeadlessMessageBoxes.h"

namespace plat::ui {

namespace {

constexpr std::string_view kUiOption = "--ui=";
constexpr std::string_view kAnswersOption = "--answers=";
constexpr std::string_view kDisksOption = "--disks=";

Status Refused(ErrorCode in_Code, const std::string& in_Reason) {
    return Status::Failure(in_Code, in_Reason);
}

// The folders of --disks, each made absolute; every one must be a folder now.
Result<std::vector<std::string>> ReadDiskFolders(UiKind in_Kind, std::string_view in_Value) {
    if (in_Kind != UiKind::Headless) {
        return Refused(ErrorCode::InvalidName,
                       "option --disks: disk folders are only inserted with --ui=headless");
    }
    std::vector<std::string> folders;
    std::size_t lAt = 0;
    while (true) {
        const std::size_t lEnd = in_Value.find(',', lAt);
        const std::string folder(in_Value.substr(lAt, lEnd - lAt));
        if (folder.empty()) {
            return Refused(
                ErrorCode::InvalidName,
                "option --disks: disk " + std::to_string(folders.size() + 1) + " names no folder");
        }
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (error || !std::filesystem::is_directory(absolute, error)) {
            return Refused(ErrorCode::PathNotFound,
                           "option --disks: \"" + folder + "\" is not a folder");
        }
        folders.push_back(absolute.lexically_normal().string());
        if (lEnd == std::string_view::npos) {
            break;
        }
        lAt = lEnd + 1;
    }
    return folders;
}

}  // namespace

Result<UiOptions> TakeUiOptions(std::vector<std::string>& io_Arguments) {
    UiOptions options;
    std::optional<std::string> kind;
    std::optional<std::string> answersFile;
    std::optional<std::string> disks;
    std::size_t lFirstOwn = 1;
    for (; lFirstOwn < io_Arguments.size(); ++lFirstOwn) {
        const std::string_view argument = io_Arguments[lFirstOwn];
        if (!argument.starts_with("--")) {
            break;
        }
        std::optional<std::string>* pTarget = nullptr;
        std::string_view value;
        if (argument.starts_with(kUiOption)) {
            pTarget = &kind;
            value = argument.substr(kUiOption.size());
        } else if (argument.starts_with(kAnswersOption)) {
            pTarget = &answersFile;
            value = argument.substr(kAnswersOption.size());
        } else if (argument.starts_with(kDisksOption)) {
            pTarget = &disks;
            value = argument.substr(kDisksOption.size());
        } else {
            return Refused(ErrorCode::Unsupported,
                           "unknown option \"" + std::string(argument) +
                               "\" (the options are --ui=windowed or --ui=headless, "
                               "--answers=FILE and --disks=FOLDER,...)");
        }
        if (pTarget->has_value()) {
            return Refused(ErrorCode::InvalidName,
                           "option \"" + std::string(argument) + "\" is given twice");
        }
        *pTarget = std::string(value);
    }

    if (kind && *kind == "headless") {
        options.m_Kind = UiKind::Headless;
    } else if (kind && *kind != "windowed") {
        return Refused(ErrorCode::InvalidName, "option --ui: \"" + *kind +
                                                   "\" is not a user interface (windowed or "
                                                   "headless)");
    }
    if (answersFile) {
        if (options.m_Kind != UiKind::Headless) {
            return Refused(ErrorCode::InvalidName,
                           "option --answers: an answer file is only read with --ui=headless");
        }
        if (answersFile->empty()) {
            return Refused(ErrorCode::InvalidName, "option --answers: no file is named");
        }
        Result<std::vector<ScriptStep>> script = ReadUiScript(*answersFile);
        if (!script) {
            return script.GetStatus();
        }
        options.m_Script = std::move(script).Value();
    }
    if (disks) {
        Result<std::vector<std::string>> folders = ReadDiskFolders(options.m_Kind, *disks);
        if (!folders) {
            return folders.GetStatus();
        }
        options.m_DiskFolders = std::move(folders).Value();
    }
    if (lFirstOwn > 1) {
        io_Arguments.erase(io_Arguments.begin() + 1,
                           io_Arguments.begin() + static_cast<std::ptrdiff_t>(lFirstOwn));
    }
    return options;
}

}  // namespace plat::ui
