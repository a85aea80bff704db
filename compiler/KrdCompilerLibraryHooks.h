// The book compiler's part of the library's hooks (library/KrdLibraryHooks.h): the library
// starts a compile of a damaged book through them, since the compiler stands above it.
#pragma once

// Installs the compiler's hooks. Called once at start-up, with the registration of the
// compiler's classes.
void RegisterCompilerLibraryHooks();
