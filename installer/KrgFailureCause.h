// The cause of a failed book, as the installer's messages tell it to the user.
#pragma once

#include <string>

#include "platform/Status.h"

// "<what happened>: <the failure's message>", e.g. "no space left on the disk: the disk of
// Z:\Books has 3 MB free, 12 MB are needed" or "read-only: cannot create ...". Empty for a
// success (no cause known).
std::string DescribeFailureCause(const plat::Status& in_Cause);
