/*
 * Runs the registrations through the compiler first, then the installer's own.
 */
#include "installer/KrdRegisterAllTypes.h"

#include "compiler/KrdRegisterCompilerTypes.h"
#include "installer/KrdRegisterInstallerTypes.h"

void RegisterAllTypes() {
    RegisterTypesThroughCompiler();
    RegisterInstallerTypes();
}
