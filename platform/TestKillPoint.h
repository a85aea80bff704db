// The tests' kill hook: a claim that a long operation survives a crash is tested by killing the
// real process at fixed points of it and running the operation again.
//
// An operation names its points ("copied", "query-record", ...) and calls KillAtTestPoint at
// each with the environment variable of its hook. When that variable holds "<point>" or
// "<point>:<n>", the process kills itself with SIGKILL (nothing flushed, closed or unwound) the
// n-th time (default the first) it reaches that point; hits are counted per variable and point
// over the life of the process. Without the variable, or with an empty one, nothing happens.
#pragma once

namespace plat {

void KillAtTestPoint(const char* in_pVariable, const char* in_pPoint);

}  // namespace plat
