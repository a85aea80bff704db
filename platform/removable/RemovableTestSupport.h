// Test support: a machine of the test's own for the removable-drive units. Folders of the test
// are mapped as drives and described by a mount table, a sysfs tree and a folder of label
// links that the probe (and every removable-drive library loaded afterwards) reads instead of
// the host's. No real device is needed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fs/DriveMap.h"
#include "platform/removable/DriveProbe.h"
#include "testsupport/TestEnvironment.h"

namespace quillora::testing {

struct FakeMount {
    char m_cLetter = 'E';
    std::string m_FileSystem = "vfat";
    std::string m_Options = "rw,nosuid";
    bool m_bBlockDevice = true;  // sysfs knows the device
    bool m_bRemovable = true;    // sysfs "removable"
    bool m_bMedium = true;       // sysfs "size" above 0
    std::string m_Vendor = "SanDisk ";
    std::string m_Label;
};

class FakeMachine {
public:
    explicit FakeMachine(const std::filesystem::path& in_Folder) : m_Folder(in_Folder) {
        std::filesystem::create_directories(m_Folder / "sys" / "dev" / "block");
        std::filesystem::create_directories(m_Folder / "labels");
        std::filesystem::create_directories(m_Folder / "dev");
        // The root file system, so that every other path has a mount.
        m_Table = "1 0 0:1 / / rw - ext4 rootfs rw\n";
        Apply();
    }

    // Makes the drive's root folder, maps the letter to it and describes it; answers the root.
    std::filesystem::path Mount(const FakeMount& in_Mount) {
        ++m_lDevices;
        const std::string name = std::string("sd") + static_cast<char>('a' + m_lDevices);
        const std::filesystem::path root = m_Folder / ("drive-" + name);
        std::filesystem::create_directories(root);
        EXPECT_TRUE(plat::fs::MapDrive(in_Mount.m_cLetter, root.string()));
        const std::string device = "8:" + std::to_string(16 * m_lDevices);
        const std::filesystem::path node = m_Folder / "dev" / name;
        WriteFileBytes(node, "");
        if (in_Mount.m_bBlockDevice) {
            const std::filesystem::path block = m_Folder / "sys" / "devices" / name;
            std::filesystem::create_directories(block / "device");
            WriteFileBytes(block / "removable", in_Mount.m_bRemovable ? "1\n" : "0\n");
            WriteFileBytes(block / "size", in_Mount.m_bMedium ? "2048\n" : "0\n");
            WriteFileBytes(block / "device" / "vendor", in_Mount.m_Vendor + "\n");
            std::filesystem::create_directory_symlink(block,
                                                      m_Folder / "sys" / "dev" / "block" / device);
        }
        if (!in_Mount.m_Label.empty()) {
            std::filesystem::create_symlink(node, m_Folder / "labels" / in_Mount.m_Label);
        }
        m_Table += std::to_string(10 + m_lDevices) + " 1 " + device + " / " + root.string() + " " +
                   in_Mount.m_Options + " - " + in_Mount.m_FileSystem + " " + node.string() +
                   " rw\n";
        Apply();
        return root;
    }

private:
    void Apply() {
        WriteFileBytes(m_Folder / "mountinfo", m_Table);
        plat::removable::UseSourcesForTesting({(m_Folder / "mountinfo").string(),
                                               (m_Folder / "sys").string(),
                                               (m_Folder / "labels").string()});
    }

    std::filesystem::path m_Folder;
    std::string m_Table;
    int m_lDevices = 0;
};

}  // namespace quillora::testing
