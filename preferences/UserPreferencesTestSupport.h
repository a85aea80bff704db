// Test support of the settings objects: a fixture with the product's configuration (program folder,
// distribution disk, registry) in the test's prefix, a fresh table state, and a library whose
// tables lie where the test puts them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/config/ConfigTestSupport.h"
#include "preferences/PathLibraryTestSupport.h"
#include "preferences/PreferencesTestSupport.h"

namespace krd::testing {

// The program folder's "product.ini" of the product "Alpha".
inline constexpr char kAlphaProgramIni[] =
    "[ProductInformation]\nProduct=Alpha\nDisk_Name=Alpha Disk\n";

class UserPreferencesFixture : public quillora::testing::ConfigTest {
protected:
    // The program folder of "Alpha", and an empty "preferences" table that the library
    // locates as its kind 19.
    void SetUp() override {
        ConfigTest::SetUp();
        ResetThreadTableState(false);
        InstallProgram(kAlphaProgramIni);
        CreatePreferencesTable(Base("preferences"));
        m_Library.SetKindPath(KrdLibraryKind::kPreferencesTable, Base("preferences"));
    }
    void TearDown() override {
        EndThreadTables();
        ConfigTest::TearDown();
    }

    wstring Base(const std::string& in_Name) const { return WindowsForm(TempPath(in_Name)); }

    PathLibrary m_Library;
};

}  // namespace krd::testing
