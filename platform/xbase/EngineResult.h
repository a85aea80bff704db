// The engine's results. Every engine operation answers with a result; the engine never
// throws for a bad file and never writes an error report of its own. On kFailed the engine
// context (Context) holds a text that names the file at fault.
#pragma once

#include <cstdint>

namespace plat::xbase {

enum class EngineResult : std::int16_t {
    kOk = 0,
    kEof = 3,      // moved past the last record: no record is current
    kBof = 4,      // moved before the first record: the first record stays current
    kLocked = 50,  // a lock is held by another handle or process
    kFailed = -1,  // see Context::LastError
};

}  // namespace plat::xbase
