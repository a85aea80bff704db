// SuiteSampleLibrary: the sample library written once per test suite, in a prefix of its own,
// for fixtures whose tests each work on a copy of it. Write it in SetUpTestSuite and free it in
// TearDownTestSuite; suites of one test program run one after another, so one copy at a time
// is alive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/make_sample_library/SampleLibrary.h"
#include "tools/testsupport/TestEnvironment.h"

namespace quillora::testing {

class SuiteSampleLibrary {
public:
    static void Write() {
        s_pPrefix = new ScopedPrefix();
        s_pFolder = new TempFolder();
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleLibrary(Path().string(), false, counts, error)) << error;
    }
    static void Free() {
        delete s_pFolder;
        s_pFolder = nullptr;
        delete s_pPrefix;
        s_pPrefix = nullptr;
    }
    static bool IsWritten() { return s_pFolder != nullptr; }
    // The folder the sample library was written into.
    static std::filesystem::path Path() { return s_pFolder->Path() / "sample"; }

private:
    static inline ScopedPrefix* s_pPrefix = nullptr;
    static inline TempFolder* s_pFolder = nullptr;
};

}  // namespace quillora::testing
