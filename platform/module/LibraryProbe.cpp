// Test helper: loads the library named by its first argument as the system would and prints
// the file it came from and the answer of its FixturePlace entry, or the loader's error.
// The tests run it with the library path they want in its environment.
#include <cstdio>

#include "platform/module/Library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: platform_module_probe <library name>\n");
        return 2;
    }
    try {
        plat::module::Library library(argv[1]);
        std::printf("%s %s\n", library.LoadedFrom().c_str(),
                    library.Bind<const char*()>("FixturePlace")());
        return 0;
    } catch (const plat::module::LibraryError& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
}
