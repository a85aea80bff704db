// The test fixture of the configuration units: a private prefix with a program folder on C:,
// distribution disks mounted as drives, and the process-wide places forgotten around each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "platform/fs/DriveMap.h"
#include "platform/registry/Registry.h"
#include "testsupport/TestEnvironment.h"

namespace quillora::testing {

// The registry key of the product "Alpha" that the configuration tests install.
inline constexpr char kAlphaProductKey[] = "SOFTWARE\\Quillora Ltd\\Quillora\\Alpha";

class ConfigTest : public FileTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::fs::DriveMapFolder());
        ResetLocationsForTest();
        ResetSettingsForTest();
    }
    void TearDown() override {
        ResetLocationsForTest();
        ResetSettingsForTest();
    }

    // The host path of a name on the prefix's C: drive.
    std::filesystem::path DriveC(const std::string& in_Name) const {
        return m_Prefix.Path() / "drive_c" / in_Name;
    }

    // Writes a file with CR LF line ends (as the files of a distribution disk are), making its
    // folders.
    static void WriteIni(const std::filesystem::path& in_Path, const std::string& in_Lines) {
        std::filesystem::create_directories(in_Path.parent_path());
        std::string text;
        for (char c : in_Lines) {
            if (c == '\n') {
                text += '\r';
            }
            text += c;
        }
        WriteFileBytes(in_Path, text);
    }

    // Writes a file, making its folders.
    static void WriteFile(const std::filesystem::path& in_Path, const std::string& in_Bytes) {
        std::filesystem::create_directories(in_Path.parent_path());
        WriteFileBytes(in_Path, in_Bytes);
    }

    // A registry key, made with its parents when missing, straight through the registry layer.
    static plat::registry::Key MakeRegistryKey(plat::registry::Root in_Root,
                                               const std::string& in_Path) {
        plat::Result<plat::registry::Key> key = plat::registry::Key::Create(in_Root, in_Path);
        EXPECT_TRUE(key) << key.Message();
        return key ? *key : *plat::registry::Key::Open(in_Root, "");
    }

    // Sets a string value of a registry key, making the key when missing.
    static void SetRegistryText(plat::registry::Root in_Root, const std::string& in_Path,
                                const std::string& in_Name, const std::string& in_Text) {
        EXPECT_TRUE(MakeRegistryKey(in_Root, in_Path)
                        .SetValue(in_Name, plat::registry::Value::String(in_Text)))
            << in_Path << " " << in_Name;
    }

    // The program's folder "C:\Program Files\Quillora\" with its "product.ini".
    void InstallProgram(const std::string& in_ProductIni) {
        std::filesystem::create_directories(DriveC("Program Files/Quillora"));
        if (!in_ProductIni.empty()) {
            WriteIni(DriveC("Program Files/Quillora/product.ini"), in_ProductIni);
        }
        SetAppFolderFromPath(u"C:\\Program Files\\Quillora\\ShelfLoader.exe");
    }

    // A distribution disk: a folder of the test holding "Setup\Product.ini", mounted as the
    // drive.
    std::filesystem::path MountDisk(char in_cDrive, const std::string& in_Name,
                                    const std::string& in_SetupIni) {
        const std::filesystem::path disk = m_Temp.Path() / in_Name;
        WriteIni(disk / "Setup" / "Product.ini", in_SetupIni);
        EXPECT_TRUE(plat::fs::MapDrive(in_cDrive, disk.string()));
        return disk;
    }
};

}  // namespace quillora::testing
