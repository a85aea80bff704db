// The main of the tests' child processes (probes): every type registered, the argument count
// checked, the probe run, and an exception turned into exit status 2 with a line on standard
// output saying what failed.
#pragma once

#include <cstdio>
#include <exception>

#include "installer/KrdRegisterAllTypes.h"

namespace quillora::testing {

// Runs in_pRun(argv) when the probe got in_lArguments arguments (its name aside); otherwise
// prints the usage line and answers 2.
inline int RunProbe(int in_lArgc, char** in_ppArgv, int in_lArguments, const char* in_pUsage,
                    int (*in_pRun)(char**)) {
    RegisterAllTypes();
    if (in_lArgc != in_lArguments + 1) {
        std::printf("usage: %s\n", in_pUsage);
        return 2;
    }
    try {
        return in_pRun(in_ppArgv);
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        return 2;
    }
}

}  // namespace quillora::testing
