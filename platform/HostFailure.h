// The failure for a host error number: the mapping of errno onto the codes of plat::Status, and
// the message that names the action and the path. Only the code that calls the host needs it,
// so it stands apart from Status.h, which nearly every file includes.
#pragma once

#include <string>

#include "platform/Status.h"

namespace plat {

// Builds the failure for a host error number (errno) met while doing in_Action on in_Path:
// "<action> <path>: <host error text>", with the code that fits the error number.
Status HostFailure(int in_lErrno, const std::string& in_Action, const std::string& in_Path);
// The code that fits a host error number.
ErrorCode CodeForErrno(int in_lErrno);

}  // namespace plat
