// A child process for the tests that kill the adder's compile road: it opens the library as
// the reader does, with its full-text control, and runs the road on one book.
//
//   compile_road_probe <program> <user> <secondary> <ISBN>
//
// The folders are given in Windows form. Exits 0 when the road answered true, 1 when it
// answered false, 2 when something on the way failed (it prints what). The road's kill hook
// (QUILLORA_COMPILE_KILL_AT) ends it with SIGKILL at the point named there.
#include <cstdio>

#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBookAdder.h"
#include "library/KrdLibrary.h"
#include "testsupport/ProbeMain.h"

namespace {

// The library's open mode of the reader, and the components of its full-text control.
constexpr int kReaderOpenMode = 8;
constexpr int kFullTextComponents = 7;

int Run(char** argv) {
    const wstring program = WidenText(argv[1]);
    const wstring secondary = WidenText(argv[3]);
    SetAppFolderFromPath(program + u"\\ShelfLoader.exe");
    KrdLibrary library;
    if (!library.Open(program, WidenText(argv[2]), kReaderOpenMode, nullptr, &secondary) ||
        !library.OpenComponents(kFullTextComponents)) {
        std::printf("the library does not open\n");
        return 2;
    }
    KrdBookAdder adder(&library);
    adder.SetBook(WidenText(argv[4]), 1);
    return adder.CompileBook(0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return quillora::testing::RunProbe(argc, argv, 4,
                                       "compile_road_probe <program> <user> <secondary> <ISBN>",
                                       &RegisterAllTypes, &Run);
}
