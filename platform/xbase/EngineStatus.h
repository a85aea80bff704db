// How the engine's internals answer a failure: with the platform's one status type
// (plat::Status, plat::Result<T>; platform/Status.h). Only the engine's own interface (the
// result numbers of EngineResult.h, with the text in the Context) maps a status to a number,
// at its edge.
//
// Stored data that is damaged or not of the expected format is ErrorCode::Corrupt; a
// failure of the host keeps the code and the error number the file layer gave it.
#pragma once

#include <string>
#include <utility>

#include "platform/Status.h"

namespace plat::xbase {

// A damaged, hostile or foreign file: in_Message names the file and what is wrong.
inline Status CorruptFile(std::string in_Message) {
    return Status::Failure(ErrorCode::Corrupt, std::move(in_Message));
}

// The same failure told with another message (code and host error number kept), for a
// caller that puts the cause into its own words.
inline Status Restate(const Status& in_Cause, std::string in_Message) {
    return Status::Failure(in_Cause.Code(), std::move(in_Message), in_Cause.HostError());
}

}  // namespace plat::xbase
