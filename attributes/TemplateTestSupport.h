// Test support of the template sets: the sample library opened as a library, its installed
// set "Basic" changed key by key through the store, and a look inside a set.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "foundation/files/KruFolderTree.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleLibrary.h"
#include "library/testsupport/SuiteSampleLibrary.h"
#include "preferences/KrdPreferences.h"

// What a set keeps beyond its getters: whether a table is held, the kept plug-in answers.
class KrdTemplatePrefsTestPeer {
public:
    static bool HoldsTable(const KrdTemplatePrefs& in_Set) {
        return in_Set.m_pTemplateTable != nullptr || in_Set.m_pLanguageTable != nullptr;
    }
    static std::vector<std::uint32_t> PlayableCache(const KrdTemplatePrefs& in_Set) {
        return in_Set.m_PlayableCache;
    }
};

namespace quillora::testing {

class TemplateTest : public ConfigTest {
protected:
    // The sample library is written once per test suite, in a prefix of its own, and each
    // test works on a copy of it.
    static void SetUpTestSuite() { SuiteSampleLibrary::Write(); }
    static void TearDownTestSuite() { SuiteSampleLibrary::Free(); }

    void SetUp() override {
        ConfigTest::SetUp();
        m_Root = TempPath("sample");
        SuiteSampleLibrary::CopyTo(m_Root);
        WriteIni(m_Root / "Program" / "product.ini", "[ProductInformation]\nProduct=Alpha\n");
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        const wstring secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
        m_pLibrary = std::make_unique<KrdLibrary>();
        ASSERT_TRUE(m_pLibrary->Open(WinPath(m_Root / "Program"), WinPath(m_Root / "User"), 4,
                                     nullptr, &secondary));
    }

    // The host folder of the installed set "Basic".
    std::filesystem::path SetFolder() const {
        return m_Root / "Program" / "Data" / "Template" / "Basic";
    }
    wstring TemplateTable() const { return WinPath(SetFolder() / "preferences"); }
    wstring LanguageTable(const std::string& in_Language = "English") const {
        return WinPath(SetFolder() / in_Language / "preferences");
    }

    // Writes the values into a NAME/VALUE table of the set.
    static void Put(const wstring& in_Table,
                    const std::vector<std::pair<wstring, wstring>>& in_Values) {
        KrdPreferences table;
        ASSERT_TRUE(table.Open(in_Table));
        for (const auto& [key, value] : in_Values) {
            ASSERT_TRUE(table.SetString(key, value)) << NarrowText(key);
        }
    }
    // The stored text of a key; "<absent>" when the key is absent.
    static std::string Stored(const wstring& in_Table, const wstring& in_Key) {
        KrdPreferences table;
        EXPECT_TRUE(table.Open(in_Table));
        wstring value;
        return table.GetString(in_Key, value) ? NarrowText(value) : "<absent>";
    }
    // Deletes a table's files the way the product does, telling the table managers first so
    // that no open table is handed out again.
    static void RemoveTable(const std::filesystem::path& in_Base) {
        ASSERT_TRUE(DeleteFilesWithBaseName(WidenText(in_Base.filename().string()),
                                            WinPath(in_Base.parent_path())));
    }

    // The set "Basic" through the library's paths, loaded.
    std::unique_ptr<KrdTemplatePrefs> LoadBasic() {
        auto pSet = std::make_unique<KrdTemplatePrefs>();
        EXPECT_TRUE(pSet->Init(m_pLibrary.get(), kInstalledBookSet, nullptr, false));
        EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(*pSet));
        return pSet;
    }

    std::filesystem::path m_Root;
    std::unique_ptr<KrdLibrary> m_pLibrary;
};

}  // namespace quillora::testing
