// SuiteSampleLibrary: the sample library written once per test suite, in a prefix of its own,
// for fixtures whose tests each work on a copy of it. Write it in SetUpTestSuite and free it in
// TearDownTestSuite; suites of one test program run one after another, so one copy at a time
// is alive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "library/testsupport/SampleLibrary.h"
#include "testsupport/TestEnvironment.h"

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
    // Replaces whatever is at in_Root with a fresh copy of the sample library, and makes the
    // process forget the locations and settings it read before, so that the copy is read anew.
    static void CopyTo(const std::filesystem::path& in_Root) {
        ASSERT_TRUE(IsWritten());
        std::filesystem::remove_all(in_Root);
        std::filesystem::copy(Path(), in_Root, std::filesystem::copy_options::recursive);
        ResetLocationsForTest();
        ResetSettingsForTest();
    }

private:
    static inline ScopedPrefix* s_pPrefix = nullptr;
    static inline TempFolder* s_pFolder = nullptr;
};

}  // namespace quillora::testing
