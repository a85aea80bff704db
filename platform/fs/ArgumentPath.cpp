/*
 * Turns a path argument into a full Windows path. An argument such as E:\books is converted to
 * code page 1252 and completed; one such as /home/books is mapped from its host form. Both ways
 * share one failure for unrepresentable characters, which gains advice for the user.
 */
#include "platform/fs/ArgumentPath.h"

#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace plat::fs {

namespace {

constexpr char kWayRound[] =
    ". The system's paths hold only the letters of code page 1252 (Western European): rename "
    "that folder, or map a drive letter to the folder (a link in the drive map of the prefix) "
    "and give the folder as that drive, for instance E:\\";

bool IsDrivePath(std::string_view in_Argument) {
    return in_Argument.size() >= 2 && in_Argument[1] == ':' &&
           ((in_Argument[0] >= 'A' && in_Argument[0] <= 'Z') ||
            (in_Argument[0] >= 'a' && in_Argument[0] <= 'z'));
}

}  // namespace

Result<std::string> ArgumentWindowsPath(std::string_view in_Argument) {
    // Stays in place when a drive path fails to convert, since nothing then assigns the result.
    Result<std::string> folder = Status::Failure(ErrorCode::NoCodePageForm,
                                                 "it holds a character that no path of the "
                                                 "system can");
    if (IsDrivePath(in_Argument)) {
        std::string windowsForm;
        if (Utf8ToCp1252(in_Argument, windowsForm)) {
            folder = FullWindowsPath(windowsForm);
        }
    } else {
        folder = ToWindowsPath(in_Argument);
    }
    // Failures with other codes pass through unchanged, as the advice would not help there.
    if (!folder && folder.GetStatus().Code() == ErrorCode::NoCodePageForm) {
        return Status::Failure(ErrorCode::NoCodePageForm, folder.Message() + kWayRound);
    }
    return folder;
}

}  // namespace plat::fs
