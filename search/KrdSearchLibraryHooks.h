// The full-text search's part of the library's hooks (library/KrdLibraryHooks.h): the library
// and its books make the full-text control, ask the engine for its languages and have a book's
// collection optimised through them, since the search stands above the library.
#pragma once

// Installs the search's hooks. Called once at start-up, with the registration of the search's
// classes.
void RegisterSearchLibraryHooks();
