/*
 * Keeps a context's latest failure as text, code and host error number, each new one replacing the
 * last.
 */
#include "platform/xbase/Context.h"

#include <utility>

namespace plat::xbase {

namespace {

constexpr const char* kUnknownFailure = "unknown failure";

}  // namespace

bool Context::Fail(std::string in_Text) {
    m_LastError = std::move(in_Text);
    // ErrorCode() answers 0 while the text is empty, so a failure must leave some text.
    if (m_LastError.empty()) {
        m_LastError = kUnknownFailure;
    }
    m_LastCode = plat::ErrorCode::Io;
    m_lLastHostError = 0;
    return false;
}

bool Context::Fail(const Status& in_Failure) {
    Fail(in_Failure.Message());
    // Code and host error are set after the text overload, which resets them to Io and 0.
    m_LastCode = in_Failure.IsOk() ? plat::ErrorCode::Io : in_Failure.Code();
    m_lLastHostError = in_Failure.HostError();
    return false;
}

Status Context::LastFailure() const {
    return Status::Failure(m_LastCode, m_LastError.empty() ? kUnknownFailure : m_LastError,
                           m_lLastHostError);
}

}  // namespace plat::xbase
