/*
 * Turns a failed status into text for the user: a fixed phrase for the kind of error, followed by
 * the status's own message when it has one.
 */
#include "installer/KrgFailureCause.h"

namespace {

const char* CausePhrase(plat::ErrorCode in_Code) {
    switch (in_Code) {
        case plat::ErrorCode::NotFound:
        case plat::ErrorCode::PathNotFound:
            return "no such folder or file";
        case plat::ErrorCode::DiskFull:
            return "no space left on the disk";
        case plat::ErrorCode::ReadOnly:
            return "read-only";
        case plat::ErrorCode::AccessDenied:
            return "access denied";
        case plat::ErrorCode::InUse:
            return "in use by another program";
        case plat::ErrorCode::Cancelled:
            return "cancelled";
        // Other codes get a general phrase, so a failure always yields some text and an empty
        // result means success.
        default:
            return "the system reports a failure";
    }
}

}  // namespace

std::string DescribeFailureCause(const plat::Status& in_Cause) {
    if (in_Cause.IsOk()) {
        return {};
    }
    std::string text = CausePhrase(in_Cause.Code());
    if (!in_Cause.Message().empty()) {
        text += ": " + in_Cause.Message();
    }
    return text;
}
