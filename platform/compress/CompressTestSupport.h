// Test support: keeps the two copies of the compression library loaded for the life of the
// test process.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "platform/module/Library.h"

namespace quillora::testing {

// Keeps both copies of the compression library loaded until the test process ends, as the
// program does: their file layer keeps caches for the life of the process, which would read
// as leaks once a copy is unloaded. Call from a suite's set-up; a load that fails is a fatal
// test failure.
inline void KeepCompressionLibrariesLoaded() {
    static plat::module::Library* s_pKeptLibraries[2] = {};
    const char* const names[2] = {"DaRuvor.dll", "DaRuvor2.dll"};
    for (int i = 0; i < 2 && s_pKeptLibraries[i] == nullptr; ++i) {
        plat::Result<plat::module::Library> library = plat::module::Library::Load(names[i]);
        ASSERT_TRUE(library) << library.Message();
        s_pKeptLibraries[i] = new plat::module::Library(std::move(library).Value());
    }
}

}  // namespace quillora::testing
