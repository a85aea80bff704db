// The one way the settings objects open their store: the library locates the NAME/VALUE table
// of a library kind at a location (with the existence test), and a new store opens on it.
#pragma once

#include <cstdint>
#include <memory>

#include "preferences/KrdPreferences.h"

class KrdLibraryPaths;

// False when the library has no such table; otherwise io_pStore holds a new store (kept even
// when it does not open) and the answer is whether it opened. A table file that exists but
// cannot be opened throws KruException code 9.
bool OpenLibraryStore(KrdLibraryPaths& io_Library, std::int32_t in_lKind, std::int32_t in_lLocation,
                      std::unique_ptr<KrdPreferences>& io_pStore);
