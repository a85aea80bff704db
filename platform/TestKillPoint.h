// The tests' hooks at fixed points of a long operation: a claim that the operation survives a
// crash (or a full disk) is tested by cutting the real process at fixed points of it and running
// the operation again.
//
// An operation names its points ("copied", "query-record", ...) and asks at each whether the
// hook of an environment variable is met there. When that variable holds "<point>" or
// "<point>:<n>", the hook is met the n-th time (default the first) the process reaches that
// point; hits are counted per variable and point over the life of the process. Without the
// variable, or with an empty one, no hook is ever met. "<point>:<n>:<value>" also gives the hook
// a number of its own (TestPointValue).
#pragma once

#include <cstdint>

namespace plat {

// Whether the hook of in_pVariable is met now at in_pPoint (counts this pass).
bool TestPointMet(const char* in_pVariable, const char* in_pPoint);

// The value of the hook of in_pVariable ("<point>:<n>:<value>"); 0 when it gives none.
std::int64_t TestPointValue(const char* in_pVariable);

// Kills the process with SIGKILL (nothing flushed, closed or unwound beyond the C streams) when
// the hook of in_pVariable is met at in_pPoint.
void KillAtTestPoint(const char* in_pVariable, const char* in_pPoint);

}  // namespace plat
