// A child process for the preferences tests: opens the user's preferences of one table again
// and again, as one of several processes opening one library at once.
//
//   preferences_probe <Windows-form base path of the "preferences" table> <rounds>
//
// Each round makes a user preferences object, opens it (which loads every value and writes
// the server values and bookstore lists back) and deletes it. Prints "opened <n>" at the end,
// or the round that failed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/PathLibraryTestSupport.h"
#include "storage/compress/KrdCompress.h"

int main(int argc, char** argv) {
    RegisterAllTypes();
    if (argc != 3) {
        std::fprintf(stderr, "usage: preferences_probe <base> <rounds>\n");
        return 2;
    }
    krd::testing::PathLibrary library;
    library.SetKindPath(KrdLibraryKind::kPreferencesTable, WidenText(argv[1]));
    const int lRounds = std::atoi(argv[2]);
    // As the user's library does: one compressor of memo values for the whole run.
    MakeGlobalCompress(nullptr);
    try {
        for (int i = 0; i < lRounds; ++i) {
            KrdUserPreferences prefs;
            if (!prefs.Open(&library, 1)) {
                std::printf("round %d failed\n", i);
                DeleteGlobalCompress(true);
                return 1;
            }
        }
    } catch (const KruException& e) {
        std::printf("exception %d\n", static_cast<int>(e.GetCode()));
        DeleteGlobalCompress(true);
        return 1;
    }
    DeleteGlobalCompress(true);
    std::printf("opened %d\n", lRounds);
    return 0;
}
