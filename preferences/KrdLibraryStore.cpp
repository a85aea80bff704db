/*
 * Asks the library for the path of an existing table and opens a new store on it; a failed lookup
 * leaves the caller's store untouched.
 */
#include "preferences/KrdLibraryStore.h"

#include "preferences/KrdLibraryPaths.h"

bool OpenLibraryStore(KrdLibraryPaths& io_Library, std::int32_t in_lKind, std::int32_t in_lLocation,
                      std::unique_ptr<KrdPreferences>& io_pStore) {
    wstring path;
    if (!io_Library.GetKindPath(path, in_lKind, in_lLocation, false)) {
        return false;
    }
    io_pStore = std::make_unique<KrdPreferences>();
    return io_pStore->Open(path);
}
