// The main of the tests' child processes (probes): the types the probe needs registered (the
// probe names its folder's registration, or the whole system's), the argument count checked, the
// probe run, and an exception turned into exit status 2 with a line on standard
// output saying what failed.
#pragma once

#include <cstdio>
#include <exception>

namespace quillora::testing {

// Calls in_pRegisterTypes, then runs in_pRun(argv) when the probe got in_lArguments arguments
// (its name aside); otherwise prints the usage line and answers 2.
inline int RunProbe(int in_lArgc, char** in_ppArgv, int in_lArguments, const char* in_pUsage,
                    void (*in_pRegisterTypes)(), int (*in_pRun)(char**)) {
    in_pRegisterTypes();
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
