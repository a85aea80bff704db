// A child process for the tests of the book adder: it copies a disk's book into the library
// and kills itself with SIGKILL once half of the bytes are copied, as a process that dies in
// the middle of an install.
//
//   book_copy_probe <program> <user> <secondary> <ISBN>
//
// The folders are given in Windows form. Prints "copying" before the copy starts; it never
// returns from the copy unless the copy ends before half of the bytes (then it prints
// "finished" and exits 1) or something fails on the way (it prints what and exits 2).
#include <csignal>
#include <cstdint>
#include <cstdio>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/KruFileUtils.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBookAdder.h"
#include "library/KrdLibrary.h"
#include "testsupport/ProbeMain.h"

namespace {

std::int32_t g_lHalf = 0;

bool KillAtHalf(std::int32_t in_lCopied, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    if (in_lCopied >= g_lHalf && in_lCopied > 0) {
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
    return true;
}

int Run(char** argv) {
    const wstring secondary = WidenText(argv[3]);
    SetAppFolderFromPath(WidenText(argv[1]) + u"\\ShelfLoader.exe");
    KrdLibrary library;
    if (!library.Open(WidenText(argv[1]), WidenText(argv[2]), 4, nullptr, &secondary)) {
        std::printf("the library does not open\n");
        return 2;
    }
    wstring source;
    library.GetBookKindPath(source, KrdLibraryKind::kBookFolder, WidenText(argv[4]),
                            KrdPathLocation::kSecondaryOnly, true);
    KrdBookAdder adder(&library);
    adder.SetArchive(false);
    adder.SetProgress(&KillAtHalf);
    if (!adder.Begin(&source)) {
        std::printf("Begin failed\n");
        return 2;
    }
    adder.FindBookInLibrary(1);
    const std::uint32_t lTotal = FolderTreeSize(source);
    g_lHalf = static_cast<std::int32_t>(lTotal / 2);
    std::printf("copying\n");
    std::fflush(stdout);
    std::int32_t lCounter = 0;
    adder.CopyBookFolder(true, lTotal, &lCounter);
    std::printf("finished\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    return quillora::testing::RunProbe(argc, argv, 4,
                                       "book_copy_probe <program> <user> <secondary> <ISBN>",
                                       &RegisterAllTypes, &Run);
}
