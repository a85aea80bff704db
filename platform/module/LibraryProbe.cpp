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
    plat::Result<plat::module::Library> library = plat::module::Library::Load(argv[1]);
    if (!library) {
        std::printf("%s\n", library.Message().c_str());
        return 1;
    }
    plat::Result<const char* (*)()> place = library->Bind<const char*()>("FixturePlace");
    if (!place) {
        std::printf("%s\n", place.Message().c_str());
        return 1;
    }
    std::printf("%s %s\n", library->LoadedFrom().c_str(), (*place)());
    return 0;
}
