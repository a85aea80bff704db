// Test support for the disk prompts: a product "Alpha" and a set of three disks kept in
// folders (each with its "Setup\Product.ini"; disk 1 with an empty swap table), the drive D:
// pointing at one of them, the resource library beside the test, and the application object
// started on "SecondStage D:\ <product>" (start-up only, not the stage's flow).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "installer/CShelfLoaderApp.h"
#include "installer/KrgResourceLibrary.h"
#include "platform/fs/DriveMap.h"
#include "platform/module/Library.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdSwapTable.h"

namespace quillora::testing {

// Writes an ini file with CR LF line ends, as the files of a disk are, making its folders.
inline void WriteIni(const std::filesystem::path& in_Path, const std::string& in_Lines) {
    std::filesystem::create_directories(in_Path.parent_path());
    std::string text;
    for (char c : in_Lines) {
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    quillora::testing::WriteFileBytes(in_Path, text);
}

class DiskSetFixture : public krd::testing::TableTest {
protected:
    void SetUp() override {
        krd::testing::TableTest::SetUp();
        ResetLocationsForTest();
        ResetSettingsForTest();
        plat::Result<KrgResourceLibrary> library =
            KrgResourceLibrary::LoadFrom(plat::module::ExecutableFolder().Value());
        ASSERT_TRUE(library) << library.Message();
        m_pLibrary = std::make_unique<KrgResourceLibrary>(std::move(library).Value());
        WriteIni(TempPath("product") / "product.ini",
                 "[ProductInformation]\nProduct=Alpha\nDisk_Name=Alpha Books\n");
        for (int lDisk = 1; lDisk <= 3; ++lDisk) {
            WriteIni(Disk(lDisk) / "Setup" / "Product.ini",
                     "[ProductInformation]\nProduct=Alpha\nDiskNo=" + std::to_string(lDisk) + "\n");
        }
        std::filesystem::create_directories(Disk(1) / "Data");
        {
            KrdSwapTable table;
            table.Attach(krd::testing::WindowsForm(Disk(1) / "Data" / "swap"), 1, nullptr);
            ASSERT_TRUE(table.CreateOldTable());
        }
        krd::testing::EndThreadTables();
        Insert(1);
        m_pApp = std::make_unique<CShelfLoaderApp>(plat::module::ExecutableFolder().Value());
        ASSERT_TRUE(m_pApp->InitInstance(
            {"ShelfLoader", "SecondStage", "D:\\", TempPath("product").string()}));
        krd::testing::EndThreadTables();
    }
    void TearDown() override {
        m_pApp.reset();
        m_pLibrary.reset();
        ResetLocationsForTest();
        ResetSettingsForTest();
        krd::testing::TableTest::TearDown();
    }

    std::filesystem::path Disk(int in_lDisk) const {
        return TempPath("disk" + std::to_string(in_lDisk));
    }
    std::vector<std::string> AllDisks() const {
        return {Disk(1).string(), Disk(2).string(), Disk(3).string()};
    }
    // Points D: at a disk, as putting it into the drive.
    void Insert(int in_lDisk) {
        ASSERT_TRUE(plat::fs::MapDrive('D', Disk(in_lDisk).string()));
    }
    std::string DriveD() const { return plat::fs::DriveRoot('D').Value(); }

    std::unique_ptr<KrgResourceLibrary> m_pLibrary;
    std::unique_ptr<CShelfLoaderApp> m_pApp;
};

}  // namespace quillora::testing
