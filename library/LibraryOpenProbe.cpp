// A child process for the library tests: opens one library again and again, as one of several
// processes opening it at once.
//
//   library_open_probe <program folder> <user folder> <secondary data folder> <mode> <rounds>
//
// The folders are given in Windows form. Each round makes a library, opens it in the mode and
// deletes it. Prints "opened <n>" at the end, or the round that failed and why.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdLibrary.h"

int main(int argc, char** argv) {
    RegisterAllTypes();
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: library_open_probe <program> <user> <secondary> <mode> "
                     "<rounds>\n");
        return 2;
    }
    const wstring program = WidenText(argv[1]);
    const wstring user = WidenText(argv[2]);
    const wstring secondary = WidenText(argv[3]);
    const int lMode = std::atoi(argv[4]);
    const int lRounds = std::atoi(argv[5]);
    for (int i = 0; i < lRounds; ++i) {
        try {
            KrdLibrary library;
            if (!library.Open(program, user, lMode, nullptr, &secondary)) {
                std::printf("round %d failed\n", i);
                return 1;
            }
        } catch (const KruException& error) {
            std::printf("round %d: exception %d\n", i, static_cast<int>(error.GetCode()));
            return 1;
        } catch (const std::exception& error) {
            std::printf("round %d: %s\n", i, error.what());
            return 1;
        }
    }
    std::printf("opened %d\n", lRounds);
    return 0;
}
