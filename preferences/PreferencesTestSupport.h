// Test support of the preferences: NAME/VALUE tables made in the test's folder, and the bytes
// of a table's files for checks that nothing was written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "storage/TableTestSupport.h"
#include "storage/tables/KrdPreferencesTable.h"

namespace krd::testing {

class PreferencesTest : public TableTest {
protected:
    // Creates an empty NAME/VALUE table at the Windows-form base path and closes it.
    static void CreatePreferencesTable(const wstring& in_Base) {
        KrdPreferencesTable table;
        table.Attach(in_Base, 1, nullptr);
        ASSERT_TRUE(table.CreateTable());
    }

    // The bytes of the table's three files, by extension.
    static std::map<std::string, std::string> TableFiles(const std::filesystem::path& in_Base) {
        std::map<std::string, std::string> files;
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            std::filesystem::path path = in_Base;
            path += pExtension;
            files[pExtension] = quillora::testing::ReadFileBytes(path);
        }
        return files;
    }
};

}  // namespace krd::testing
