/*
 * Builds failed statuses, refusing the code None because IsOk tests only the code and would take
 * such a failure for success.
 */
#include "platform/Status.h"

namespace plat {

Status Status::Failure(ErrorCode in_Code, std::string in_Message, int in_lHostError) {
    if (in_Code == ErrorCode::None) {
        throw UsageError("a failure needs an error code: " + in_Message);
    }
    Status status;
    status.m_Code = in_Code;
    status.m_Message = std::move(in_Message);
    status.m_lHostError = in_lHostError;
    return status;
}

}  // namespace plat
